#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
"""Whole-process benchmarks of varnel-batch, beside a peer where one does
the same job, printed as one Markdown table.

Each case is a row of CASES: a name, our command, the peer's command (or
None) and the input it reads. hyperfine times ours and the peer's together,
every run starting from a flushed disk (--prepare sync), as a book saved a
while ago is; /usr/bin/time takes our peak memory from one more run. A case
that runs a text command is also set beside a plain copy of its input
(read and write only), so the table shows what the command adds.

    bench/run.py                       # every case, 5 runs each
    bench/run.py --runs 3 'pdb|Case'   # the cases whose names match
    bench/run.py --list                # the case names

Needs a Release build (build/ or --build DIR, with varnel-batch, palmdoc_tool
and the data files), hyperfine, /usr/bin/time and the peers (txt2pdbdoc,
coreutils, sed, pandoc). Run it under the build lock, or niced, on a quiet machine:
    flock /tmp/varnel-build.lock bench/run.py
"""

import argparse
import json
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


@dataclass
class Case:
    name: str
    ours: str  # "{batch}" is varnel-batch, "{in}" the input
    peer: str | None  # a shell command; "{in}" the input
    input: str  # a file made by one of INPUTS
    data: str | None = None  # a --data folder made by one of DATA
    peer_label: str | None = None  # the peer's name in the table (default: its program)
    prepare: str | None = None  # a shell command run before each run, untimed (as the disk is synced)


def run(caption, extra=""):
    """Our command for a text command of the table, by its caption."""
    return f"{{batch}} -q {extra}--run {shlex.quote(caption)} {{in}} out.txt"


# The tag tables of the Tags cases: tag k's marks are "[tk]" and "[/tk]".
def tag_ini(n):
    return (["[Tag Names]"] + [f"Tag {k + 1}=Tag{k}" for k in range(n)]
            + ["[HTML Tags]"] + [f'Tag{k}_On=<span class="t{k}">\r\nTag{k}_Off=</span>' for k in range(n)]
            + ["[RTF Tags]"] + [f'Tag{k}_On="{{\\cs{k} "\r\nTag{k}_Off=}}' for k in range(n)]
            + ["[TXT Tags]"] + [f"Tag{k}_On=[t{k}]\r\nTag{k}_Off=[/t{k}]" for k in range(n)])

CASES = [
    # Files: reading, writing, the PalmDoc codec.
    Case("txt -> pdb", "{batch} -q {in} out.pdb", "txt2pdbdoc -b Book {in} peer.pdb", "book.txt"),
    Case("pdb -> txt", "{batch} -q {in} out.txt", "txt2pdbdoc -d {in} peer.txt", "book.pdb"),
    Case("txt -> txt", "{batch} -q {in} out.txt", "cat {in} > peer.txt", "book.txt"),
    Case("txt -> txt, Windows-1252 book", "{batch} -q {in} out.txt", "cat {in} > peer.txt", "cp1252.txt"),
    Case("txt -> txt, UTF-8 book", "{batch} -q {in} out.txt", "cat {in} > peer.txt", "utf8.txt"),
    # Line and letter commands; the peer is the nearest one-line tool.
    Case("Join Lines", run("Join Lines"), None, "book.txt"),
    Case("To Uppercase", run("To Uppercase"), "tr a-z A-Z < {in} > peer.txt", "book.txt"),
    Case("To Lowercase", run("To Lowercase"), "tr A-Z a-z < {in} > peer.txt", "book.txt"),
    Case("To Sentence Case", run("To Sentence Case"), None, "book.txt"),
    Case("Invert Case", run("Invert Case"), "tr a-zA-Z A-Za-z < {in} > peer.txt", "book.txt"),
    # The Characters menu, Conv Extended Ascii with a 200-entry chars.ext.
    Case("Conv Extended Ascii, 200 entries", run("Conv Extended Ascii", "--data chars "), None, "book.txt", "chars"),
    Case("Delete Extended Ascii", run("Delete Extended Ascii", "--data chars "),
         "LC_ALL=C tr -d '\\200-\\377' < {in} > peer.txt", "book.txt", "chars"),
    Case("Remove Extra Spaces", run("Remove Extra Spaces", "--data chars "),
         "tr -s ' ' < {in} > peer.txt", "book.txt", "chars"),
    Case("Single 2 Double Quotes", run("Single 2 Double Quotes", "--data chars "),
         "tr \"'\" '\"' < {in} > peer.txt", "book.txt", "chars"),
    # The Tags menu on ordinary and on hostile markup.
    Case("Strip HTML Tags: html page", run("Strip HTML Tags", "--data tags "),
         "sed 's/<[^>]*>//g' {in} > peer.txt", "html.txt", "tags"),
    Case("Strip HTML Tags: < repeated", run("Strip HTML Tags", "--data tags "), None, "lt.txt", "tags"),
    Case("Strip HTML Tags: &# repeated", run("Strip HTML Tags", "--data tags "), None, "amphash.txt", "tags"),
    Case("Strip HTML Tags: 1M references", run("Strip HTML Tags", "--data tags "), None, "refs.txt", "tags"),
    Case("Strip RTF Tags: nested groups", run("Strip RTF Tags", "--data tags "), None, "nested.txt", "tags"),
    Case("Strip RTF Tags: unclosed groups", run("Strip RTF Tags", "--data tags "), None, "unclosed.txt", "tags"),
    Case("Strip RTF Tags: 1M control words", run("Strip RTF Tags", "--data tags "), None, "words.txt", "tags"),
    Case("Text 2 Html: 20 tags", run("Text 2 Html", "--data tags "), None, "marked.txt", "tags"),
    Case("Strip Text Tags: 20 tags", run("Strip Text Tags", "--data tags "),
         "sed 's/\\[\\/\\?t[0-9]*\\]//g' {in} > peer.txt", "marked.txt", "tags"),
    Case("Text 2 Html: 10,000 tags", run("Text 2 Html", "--data tags10k "), None, "marked10k.txt", "tags10k"),
    Case("Strip Text Tags: 10,000 tags", run("Strip Text Tags", "--data tags10k "),
         "sed 's/\\[\\/\\?t[0-9]*\\]//g' {in} > peer.txt", "marked10k.txt", "tags10k"),
    Case("Text 2 Html: 16,000 tags", run("Text 2 Html", "--data tags16k "), None, "marked16k.txt", "tags16k"),
    Case("Strip Text Tags: 16,000 tags", run("Strip Text Tags", "--data tags16k "),
         "sed 's/\\[\\/\\?t[0-9]*\\]//g' {in} > peer.txt", "marked16k.txt", "tags16k"),
    # Spelling.
    Case("check-spelling", "{batch} -q --check-spelling {in} > out.txt", None, "book.txt"),
    Case("check-spelling --suggest, 3 misspellings", "{batch} -q --check-spelling {in} --suggest > out.txt",
         None, "short.txt"),
    # Regular expressions: a replacement on every line of a UTF-8 book.
    Case("Regex Replace on every line", "{batch} -q --replace-regex '^(\\w+) (\\d+):(\\d+)' '$1 $2.$3' {in} out.txt",
         "LC_ALL=C.UTF-8 sed -E 's/^([[:alnum:]_]+) ([0-9]+):([0-9]+)/\\1 \\2.\\3/' {in} > peer.txt", "verse.txt",
         peer_label="sed -E"),
    # Checks on a real novel (repeated to the size), and on hostile inputs.
    *[Case(f"check {kind}", f"{{batch}} -q --check {kind} {{in}} > out.txt", None, "novel.txt")
      for kind in ("quotes", "scannos", "hyphens", "encoding", "spelling")],
    Case("check quotes: nothing but quotes", "{batch} -q --check quotes {in} > out.txt", None, "quotes.txt"),
    Case("check spelling: one long line", "{batch} -q --check spelling {in} > out.txt", None, "oneline.txt"),
    Case("check encoding: random bytes", "{batch} -q --check encoding {in} > out.txt", None, "random.txt"),
    Case("check scannos: no letters", "{batch} -q --check scannos {in} > out.txt", None, "noletters.txt"),
    # Recipes: the dry run of a recipe on a book, diff included; 200 books of
    # 25 KB with --jobs 2 beside --jobs 1 (at most 0.6 on two idle cores).
    Case("recipe --dry-run", "{batch} -q --recipe tidy.recipe --dry-run {in} out.txt > out.diff 2> counts.txt",
         None, "book.txt"),
    Case("200 books, --jobs 2 (peer: --jobs 1)",
         "{batch} -q -r --recipe tidy.recipe --to txt --out-dir out2 --jobs 2 {in}",
         "{batch} -q -r --recipe tidy.recipe --to txt --out-dir out1 --jobs 1 {in}", "books",
         peer_label="varnel-batch --jobs 1", prepare="rm -rf out1 out2 && mkdir out1 out2"),
    # Reflow Book with its report on paged text and on the inputs that
    # could make it slow.
    *[Case(f"Reflow Book: {name}", "{batch} -q --run 'Reflow Book' --report r.tsv {in} out.txt", None, f)
      for name, f in (("paged book", "paged.txt"), ("one long line", "oneline-x.txt"),
                      ("form feeds only", "formfeeds.txt"), ("one page of short lines", "longpage.txt"),
                      ("every line a number", "numbers.txt"))],
    # EPUB: the novel (a chapter every few pages) as a book and back; a
    # 1 MiB book beside pandoc making one from the same text with its
    # chapter headings marked; hostile books, each refused (exit 1).
    Case("txt -> epub", "{batch} -q --title Novel --author Bench {in} out.epub", None, "novel.txt"),
    Case("epub -> txt", "{batch} -q {in} out.txt", None, "novel.epub"),
    Case("txt -> epub, 1 MiB", "{batch} -q --title Novel {in} out.epub",
         "sed 's/^Chapter /# Chapter /' {in} | pandoc -f markdown -t epub3 --metadata title=Novel -o peer.epub",
         "novel-1m.txt", peer_label="pandoc -t epub3"),
    *[Case(f"epub refused: {name}", "{batch} -q {in} out.txt 2>/dev/null; test $? -eq 1", None, f)
      for name, f in (("a chapter of 1.1 GiB", "bomb.epub"), ("a million entries", "million.epub"),
                      ("entity expansion", "laughs.epub"))],
]
# Every text command on nothing but line ends (ten million empty lines at
# 10 MiB): the worst case for the list of lines the commands work on. Made
# from varnel-batch --list when the runner starts.
LINE_ENDS_PREFIX = "line ends only: "


def make_inputs(work, batch, tool, size):
    """Makers of the inputs, by file name; each runs once, when first needed."""
    def book():
        subprocess.run([tool, "book", str(size), "book.txt"], cwd=work, check=True)

    def pdb():
        need("book.txt")
        subprocess.run([batch, "-q", "book.txt", "book.pdb"], cwd=work, check=True)

    def encodings():
        need("book.txt")
        text = (work / "book.txt").read_bytes().decode("cp1252").replace("\n", "\r\n")
        chars = list(text)
        for i, c in enumerate(chars):
            if "a" <= c <= "z":
                if i % 53 == 0:
                    chars[i] = "\u00e9"
                elif i % 89 == 0:
                    chars[i] = "\u201c"
                elif i % 131 == 0:
                    chars[i] = "\u201d"
        text = "".join(chars).replace(" and ", " \u0438 ")
        (work / "utf8.txt").write_bytes(text.encode("utf-8"))
        (work / "cp1252.txt").write_bytes(text.replace("\u0438", "&#1080;").encode("cp1252"))

    def repeat(name, unit):
        def make():
            (work / name).write_bytes((unit * (size // len(unit) + 1))[:size])
        return make

    def html():
        need("book.txt")
        lines = [line for line in (work / "book.txt").read_bytes().split(b"\n") if line]
        page, total = [b"<html><head><title>Book</title></head><body>"], 0
        for line in lines:
            p = b'<p class="body">' + line + b" <i>so</i> &amp; caf&#233;&hellip;</p>"
            page.append(p)
            total += len(p) + 2
            if total > size:
                break
        page.append(b"</body></html>")
        (work / "html.txt").write_bytes(b"\r\n".join(page) + b"\r\n")

    def nested():
        (work / "nested.txt").write_bytes(b"{" * (size // 2) + b"}" * (size // 2))

    def marked(name, tags):
        def make():
            need("book.txt")
            lines = [line for line in (work / "book.txt").read_bytes().split(b"\n") if line]
            out = []
            for k, line in enumerate(lines):
                n = str(k % tags).encode()
                out.append(b"[t" + n + b"]" + line + b"[/t" + n + b"]")
            (work / name).write_bytes(b"\r\n".join(out)[:size] + b"\r\n")
        return make

    def short():
        (work / "short.txt").write_bytes(b"Teh quick brown fox jumpd over the lazy dog.\nThe wrod of the Lord.\n")

    def line_ends():
        (work / "lf.txt").write_bytes(b"\n" * size)

    def verse():
        need("book.txt")
        lines = (work / "book.txt").read_bytes().decode("cp1252").splitlines()
        out, total = [], 0
        for n, line in enumerate(lines):
            row = f"Gen\u00e8se {n // 30 + 1}:{n % 30 + 1} {line}\r\n".encode()
            total += len(row)
            if total > size:
                break
            out.append(row)
        (work / "verse.txt").write_bytes(b"".join(out))

    def repeated_file(name, source):
        def make():
            unit = source.read_bytes()
            (work / name).write_bytes((unit * (size // len(unit) + 1))[:size])
        return make

    def oneline():
        need("novel.txt")
        (work / "oneline.txt").write_bytes((work / "novel.txt").read_bytes().replace(b"\r", b"").replace(b"\n", b" "))

    def books():
        folder = work / "books"
        for sub in ("a", "b"):
            (folder / sub).mkdir(parents=True)
        subprocess.run([tool, "book", "25600", "one.txt"], cwd=work, check=True)
        one = (work / "one.txt").read_bytes()
        for i in range(1, 201):  # each a little different
            (folder / ("a" if i % 2 == 0 else "b") / f"book{i}.txt").write_bytes(f"Book {i}\r\n".encode() + one)

    def numbers():
        out, n, total = [], 1, 0
        while total < size:
            row = f"{n}\n".encode()
            out.append(row)
            total += len(row)
            n += 1
        (work / "numbers.txt").write_bytes(b"".join(out)[:size])

    def novel_epub():
        need("novel.txt")
        subprocess.run([batch, "-q", "--title", "Novel", "novel.txt", "novel.epub"], cwd=work, check=True)

    def novel_1m():
        text = (ROOT / "tests/fixtures/books/pride-and-prejudice-1-24.txt").read_bytes()
        text = (text * ((1 << 20) // len(text) + 1))[:1 << 20]
        (work / "novel-1m.txt").write_bytes(text[:text.rfind(b"\n") + 1])

    def hostile_epubs():
        import zipfile
        container = ('<container xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>'
                     '<rootfile full-path="book.opf"/></rootfiles></container>')
        opf = ('<package xmlns="http://www.idpf.org/2007/opf"><metadata/><manifest><item id="c" '
               'href="c.xhtml" media-type="application/xhtml+xml"/></manifest><spine><itemref idref="c"/>'
               '</spine></package>')
        with zipfile.ZipFile(work / "bomb.epub", "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip", zipfile.ZIP_STORED)
            z.writestr("META-INF/container.xml", container)
            z.writestr("book.opf", opf)
            with z.open("c.xhtml", "w", force_zip64=True) as f:
                for _ in range(1126):  # 1.1 GiB of spaces, about a megabyte in the file
                    f.write(b" " * (1 << 20))
        with zipfile.ZipFile(work / "million.epub", "w", zipfile.ZIP_STORED) as z:
            z.writestr("mimetype", "application/epub+zip")
            for i in range(1000000):
                z.writestr(str(i), b"")
        laughs = '<?xml version="1.0"?><!DOCTYPE p [<!ENTITY a "' + "a" * 100 + '">'
        for k in range(1, 10):
            laughs += '<!ENTITY e%d "%s">' % (k, ("&e%d;" % (k - 1) if k > 1 else "&a;") * 10)
        laughs += ']><package xmlns="http://www.idpf.org/2007/opf"><metadata><title>&e9;</title></metadata></package>'
        with zipfile.ZipFile(work / "laughs.epub", "w") as z:
            z.writestr("mimetype", "application/epub+zip")
            z.writestr("META-INF/container.xml", container)
            z.writestr("book.opf", laughs)

    makers = {
        "book.txt": book, "book.pdb": pdb, "utf8.txt": encodings, "cp1252.txt": encodings,
        "html.txt": html, "lt.txt": repeat("lt.txt", b"<"), "amphash.txt": repeat("amphash.txt", b"&#"),
        "refs.txt": repeat("refs.txt", b"&#65;word\r\n"), "nested.txt": nested,
        "unclosed.txt": repeat("unclosed.txt", b"{a"), "words.txt": repeat("words.txt", b"\\i1 wordy "),
        "marked.txt": marked("marked.txt", 20), "marked10k.txt": marked("marked10k.txt", 10000),
        "marked16k.txt": marked("marked16k.txt", 16000), "short.txt": short, "lf.txt": line_ends, "verse.txt": verse,
        "novel.txt": repeated_file("novel.txt", ROOT / "tests/fixtures/books/pride-and-prejudice-1-24.txt"),
        "quotes.txt": repeat("quotes.txt", b'"'), "oneline.txt": oneline, "books": books,
        "paged.txt": repeated_file("paged.txt", ROOT / "tests/fixtures/reflow/emma-layout.txt"),
        "oneline-x.txt": repeat("oneline-x.txt", b"x"), "formfeeds.txt": repeat("formfeeds.txt", b"\f"),
        "longpage.txt": repeat("longpage.txt", b"a short line of a very long page\n"), "numbers.txt": numbers,
        "random.txt": lambda: (work / "random.txt").write_bytes(os.urandom(size).replace(b"\0", b"\1")),
        "noletters.txt": repeat("noletters.txt", b"12.5, (3) 7777777"),
        "novel.epub": novel_epub, "novel-1m.txt": novel_1m,
        "bomb.epub": hostile_epubs, "million.epub": hostile_epubs, "laughs.epub": hostile_epubs,
    }

    def need(name):
        if not (work / name).exists():
            makers[name]()

    return need


def make_data(work, name):
    """The --data folders: "chars" holds a 200-entry chars.ext, "tags" a
    varnel.ini with a 20-tag table, "tags10k" and "tags16k" ones with 10,000
    and 16,000 tags."""
    folder = work / name
    if folder.exists():
        return
    folder.mkdir()
    if name == "chars":
        lines = []
        for i in range(200):  # over the code range, none for NUL, CR or LF
            a, b = (i * 37 + 11) % 256, (i * 53 + 7) % 256
            lines.append(f"{200 if a in (0, 10, 13) else a}={201 if b in (0, 10, 13) else b}\r\n")
        (folder / "chars.ext").write_text("".join(lines))
    elif name in ("tags", "tags10k", "tags16k"):
        ini = tag_ini({"tags": 20, "tags10k": 10000, "tags16k": 16000}[name])
        (folder / "varnel.ini").write_bytes(("\r\n".join(ini) + "\r\n").encode())


def hyperfine(work, commands, runs, warmup, prepare=None):
    """Medians in seconds of the named shell commands, timed together."""
    args = ["hyperfine", "--style", "none", "--warmup", str(warmup), "--runs", str(runs),
            "--prepare", f"{prepare} && sync" if prepare else "sync", "--export-json", "times.json"]
    for name, command in commands:
        args += ["-n", name, command]
    subprocess.run(args, cwd=work, check=True, stdout=subprocess.DEVNULL)
    results = json.loads((work / "times.json").read_text())["results"]
    return {r["command"]: r["median"] for r in results}


def peak_mb(work, command):
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", "mem.txt", "sh", "-c", command],
                   cwd=work, check=True, stdout=subprocess.DEVNULL)
    # The last line: time adds a line of its own before it when the command fails.
    return int((work / "mem.txt").read_text().split()[-1]) / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pattern", nargs="?", default="",
                        help="run only the cases whose names match this regular expression")
    parser.add_argument("--runs", type=int, default=5, help="timed runs a command (default 5)")
    parser.add_argument("--warmup", type=int, default=1, help="untimed runs first (default 1)")
    parser.add_argument("--bytes", type=int, default=10 << 20, help="size of the inputs (default 10 MiB)")
    parser.add_argument("--build", default=os.environ.get("VARNEL_BUILD", ROOT / "build"),
                        help="the build folder (default build/ or $VARNEL_BUILD)")
    parser.add_argument("--list", action="store_true", help="print the case names and stop")
    args = parser.parse_args()

    bin_dir = Path(args.build).resolve() / "bin"
    batch, tool = bin_dir / "varnel-batch", bin_dir / "palmdoc_tool"
    if not (batch.is_file() and tool.is_file()):
        sys.exit(f"build varnel-batch and palmdoc_tool first (looked in {bin_dir})")

    captions = subprocess.run([batch, "--list"], check=True, capture_output=True, text=True).stdout.split("\n")
    cases = CASES + [Case(LINE_ENDS_PREFIX + c, run(c), None, "lf.txt") for c in captions if c]
    chosen = [c for c in cases if re.search(args.pattern, c.name)]
    if args.list:
        print("\n".join(c.name for c in chosen))
        return
    if not chosen:
        sys.exit(f"no case matches {args.pattern!r}; see --list")
    # A peer that is varnel-batch itself (another --jobs) needs nothing more.
    missing = [t for t in ["hyperfine", "/usr/bin/time"] + [c.peer.split()[0] for c in chosen if c.peer]
               if "=" not in t and t != "{batch}" and not shutil.which(t)]
    if missing:
        sys.exit("needs " + ", ".join(sorted(set(missing))))

    rows = []
    with tempfile.TemporaryDirectory(prefix="varnel-bench.") as tmp:
        work = Path(tmp)
        need = make_inputs(work, batch, tool, args.bytes)
        (work / "tidy.recipe").write_text('Trim Spaces\nReplace All "-^p" ""\nRemove Extra Blank Lines\nJoin Lines\n')
        copies = {}  # (input, data) -> median of a plain copy
        for case in chosen:
            need(case.input)
            if case.data:
                make_data(work, case.data)
            ours = case.ours.format(batch=shlex.quote(str(batch)), **{"in": case.input})
            commands = [("ours", ours)]
            if case.peer:
                commands.append(("peer", case.peer.format(batch=shlex.quote(str(batch)), **{"in": case.input})))
            key = (case.input, case.data)
            if "--run" in ours and key not in copies:
                data = f"--data {case.data} " if case.data else ""
                commands.append(("copy", f"{shlex.quote(str(batch))} -q {data}{case.input} copy.txt"))
            print(f"{case.name} ...", file=sys.stderr, flush=True)
            medians = hyperfine(work, commands, args.runs, args.warmup, case.prepare)
            if "copy" in medians:
                copies[key] = medians["copy"]
            rows.append((case, medians["ours"], medians.get("peer"),
                         copies.get(key) if "--run" in ours else None, peak_mb(work, ours)))
        sizes = {name: sum(f.stat().st_size for f in (work / name).rglob("*") if f.is_file())
                 if (work / name).is_dir() else (work / name).stat().st_size
                 for name in {c.input for c in chosen}}

    print(f"\nvarnel-batch, {args.runs} runs a command, medians in seconds; "
          f"peer / ours above 1 means varnel-batch is faster; "
          f"x copy is the command's time over a plain copy of the same input.\n")
    print("| case | input | varnel-batch s | peak MB | peer | peer s | peer / ours | x copy |")
    print("|---|---|--:|--:|---|--:|--:|--:|")
    for case, ours, peer, copy, mb in rows:
        peer_name = (f"`{case.peer_label or case.peer.split(' <')[0].split(' {')[0]}`" if case.peer else "")
        print(f"| {case.name} | {case.input} ({sizes[case.input] / (1 << 20):.1f} MiB) | {ours:.3f} | {mb:.0f} | "
              f"{peer_name} | {'' if peer is None else f'{peer:.3f}'} | "
              f"{'' if peer is None else f'{peer / ours:.2f}'} | {'' if copy is None else f'{ours / copy:.2f}'} |")


if __name__ == "__main__":
    main()
