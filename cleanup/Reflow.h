// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Reflow Book: the pages of a printed book, as a PDF converter, an OCR
// program or a copy from a viewer gives them, turned back into paragraphs.
//
// Everything is decided from evidence in the text itself, never from a list
// of words:
//  - Page furniture: lines at the top or bottom of pages (pages end at form
//    feeds; without form feeds, lines that recur at a steady interval mark
//    them) that recur across pages once numbers are masked (arabic, roman,
//    and digits misread as l, I, O, o), within an edit distance of 2 for OCR
//    slips; odd and even heads are two such classes. A class whose every
//    member differs in its number is a numbered head or a page number; a
//    class that carries the current chapter's title keeps the first line of
//    each new title as a heading when no copy of it stands below on the
//    same page. A lone occurrence (a title page) stays.
//  - Split words: a hyphen at a line or page end followed by a lower-case
//    letter. The book's own mid-line use of the joined or the hyphenated
//    form (or of their inflected forms) decides; else the word lists
//    (`known`, which also know a known stem with a common ending); what
//    neither decides is guessed from how the book combines the halves with
//    other words (solid or hyphenated) and reported as undecided. A dash at
//    a line end ("--", U+2014) joins without a space.
//  - Paragraphs: a blank line, a first-line indent (the book's commonest
//    indent when enough lines carry it), or a last line short enough that
//    the next line's first word would have fitted, measured against the
//    book's own measure and the slack its own continued lines show.
//  - Lines that stay lines: headings ("Chapter 12", "CHAPTER XII", all
//    capitals, centred), runs of two or more lines indented deeper than the
//    paragraph indent or of three or more short lines opening with capitals
//    (verse, letters), and lists.
//
// A text that shows no hard wrapping (most lines far below a common measure,
// or few lines continuing a sentence in lower case) keeps its lines; only
// its page furniture goes. The result of Reflow Book, run again, comes back
// unchanged. All work is linear in the text's size.
//
// Text is UTF-8 (or any ASCII-compatible single-byte code); only ASCII
// letters, digits and punctuation are read, and widths count characters.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ActionReport.h"
#include "core/Lines.h"

namespace varnel {

enum class ReflowMode {
    Book,        // furniture, split words, paragraphs, lines that stay lines
    Furniture,   // only heads, page numbers, form feeds; the other lines stay
    SplitWords,  // only words split at line ends; the second half moves up
};

using ReflowNote = ActionNote;
using ReflowReport = ActionReport;

// Whether a lower-case ASCII word is in the word lists.
using KnownWord = std::function<bool(std::string_view word)>;

// The lines reflowed as `mode` says. `known` may be empty (no word lists:
// every split word the book does not decide is undecided). `report`, when
// given, receives one note per removed line, per form-feed line, per split
// word and per heading and verse line kept, in input order.
Lines Reflow(const Lines& lines, ReflowMode mode, const KnownWord& known, ReflowReport* report);

// The same over a text (lines split as SplitLines does, joined with CR LF).
std::string ReflowText(std::string_view text, ReflowMode mode, const KnownWord& known,
                       ReflowReport* report = nullptr);

}  // namespace varnel
