// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The scannos check: words that scanning misread.
//
// A non-word (in neither word list, lower-cased) is reported when one of
// OCR's typical confusions turns it into a word of the lists or of the book:
// rn/m, li/h, cl/d, tb/th, b/h, c/e, 1/l/I, 0/O, each way, one place at a
// time (digits all at once: "wi11", "0f"). A word the book uses often is
// left alone unless the word it turns into is at least four times as common
// in the book; a name (always capitalised) only when the other word is in the
// book.
//
// Real words that scanning makes of other words ("stealth" scannos: arid for
// and, be for he) come from the pairs of scannos.txt, and are judged by the
// book's own usage: every occurrence is reported when the book has the
// other word a hundred times as often; otherwise an occurrence is reported
// when the words on either side
// make the other word of its pair at least 50 times as likely, and each side
// at least twice (the book's word pairs, the occurrence itself left out,
// smoothed by each word's frequency). A side counts only where the book has
// the other word beside that neighbour twice or more, or beside words of the
// neighbour's ending ("-ed") three times or more. A wrong word of a pair that is no word of the lists is
// reported as a non-word.

#include <string>
#include <string_view>
#include <vector>

#include "checks/Finding.h"
#include "checks/Words.h"

namespace varnel {

struct ScannoPair {
    std::string wrong, right;  // lower-case ASCII letters
};

// The pairs of a scannos.txt: one "WRONG RIGHT" a line (blanks between), '#'
// starts a comment, blank lines are skipped. A line that is not two words of
// 1 to 40 ASCII letters is skipped with a note ("scannos.txt, line 3: ...";
// the first five, then how many more). Letters are lower-cased.
std::vector<ScannoPair> ParseScannos(std::string_view file, std::vector<std::string>& notes);

CheckResult CheckScannos(std::string_view text, const WordListLookup& listed,
                         const std::vector<ScannoPair>& pairs);

}  // namespace varnel
