// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// What a text command did, line by line, for commands that report it
// (Reflow Book and its halves): the editor's results panel lists it and
// varnel-batch --report writes it.

#include <cstddef>
#include <string>
#include <vector>

namespace varnel {

struct ActionNote {
    std::size_t inputLine = 0;   // 1-based, in the lines the command was given
    const char* action = "";     // "head", "page-number", "joined-word", ...
    std::string text;            // the line removed, or the word as decided
    std::size_t outputLine = 0;  // 0-based, in the lines the command wrote back
    std::size_t column = 0;      // byte offset in that line
    std::size_t length = 0;      // bytes to select there (0: just the place)
};

using ActionReport = std::vector<ActionNote>;

// The report as TSV: "line<TAB>action<TAB>text" a line, tabs and line breaks
// in the text shown as spaces, each line ended by "\n".
std::string ReportTsv(const ActionReport& report);

}  // namespace varnel
