// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The quotes check: straight and curly, double and single quotes, paragraph
// by paragraph.
//
// A paragraph is a line of a joined text, or a block between blank lines of a
// wrapped text (one that has blank lines and almost no line longer than 100
// characters). Reported:
// - a quotation left open at the end of its paragraph, unless the next
//   paragraph opens with a quote of the same kind (speech that goes on) and
//   not with a short speech and its own speaker ('"No," said she');
//   a quotation open before an indented block (verse, a letter) goes on
//   through it;
// - inside an open quotation, a quote at the start of a line is the mark
//   old books repeat on every line of a quotation, not a new one;
// - a closing quote with no quotation open;
// - a quote that opens while a quotation of its kind is already open;
// - a curly quote that faces the wrong way ("“" closing, "”" opening, "‘" as
//   an apostrophe);
// - a quotation that holds a speech attribution between commas ("Yes, said
//   he, I will."): its closing and the next opening quote are both missing.
// Apostrophes are no quotes: one between letters (don't), before a digit
// ('90s), an elision at a word's start ('tis, 'em, 'twas) and one at a word's
// end (o', the Smiths') while no single quotation is open. A straight double
// quote after a digit with nothing open is an inch mark.
// The book's speech marks are the double quotes unless more paragraphs open
// with a single quote than with a double one.

#include "checks/Finding.h"

namespace varnel {

CheckResult CheckQuotes(std::string_view text);

}  // namespace varnel
