#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
"""Makes the book of the window benchmark: Jane Austen's six novels
(public domain, hard-wrapped at about 70 columns as Project Gutenberg set
them; Debian's r-cran-janeaustenr ships them) one after the other, again and
again, cut after a blank line once the book reaches SIZE bytes (default
10,500,000: about 190,000 lines). Plain text, LF line ends, UTF-8. The
novels' straight quotes become curly ones (double quotes alternate open and
close within a paragraph; an apostrophe between letters becomes U+2019), as
most books have them, so the characters beyond ASCII take their real paths;
and every third line of text ends in a space, as in many a book that went
through a word processor, so Trim Spaces has work.

    python3 bench/make-window-book.py OUT [SIZE]

Reads the novels as tests/fixtures/reflow/make-fixtures.py does (it fetches
the package with apt-get download)."""
import importlib.util
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, '..', 'tests', 'fixtures', 'reflow', 'make-fixtures.py')


def curly(paragraph):
    """The paragraph (its lines joined by newlines) with curly quotes."""
    parts = paragraph.split('"')
    out = parts[0]
    for k, part in enumerate(parts[1:]):
        out += ('\u201c' if k % 2 == 0 else '\u201d') + part
    return re.sub(r"(?<=[A-Za-z])'(?=[A-Za-z])", '\u2019', out)


def dressed(lines):
    """A novel's lines with curly quotes and a space after every third line."""
    text = '\n'.join(lines)
    lines = '\n\n'.join(curly(p) for p in text.split('\n\n')).split('\n')
    return [line + ' ' if line and k % 3 == 0 else line for k, line in enumerate(lines)]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    out = sys.argv[1]
    size = int(sys.argv[2]) if len(sys.argv) == 3 else 10_500_000
    spec = importlib.util.spec_from_file_location('fixtures', FIXTURES)
    fixtures = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(fixtures)
    novels = {name: dressed(lines) for name, lines in fixtures.novels().items()}
    order = ['pride', 'sense', 'emma', 'mansfield', 'northanger', 'persuasion']
    lines, length = [], 0
    while length < size:
        for name in order:
            for line in novels[name] + ['', '']:
                lines.append(line)
                length += len(line.encode('utf-8')) + 1
                if length >= size and line == '':
                    break
            if length >= size:
                break
    with open(out, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')
    print(f'{out}: {length} bytes, {len(lines)} lines')


if __name__ == '__main__':
    main()
