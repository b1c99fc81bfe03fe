// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// What a text command works on for a given selection, and what a command
// that changes nothing leaves: one table run against every editor (the
// in-memory one and the editor widget's adapter).

#include <cstddef>
#include <string>
#include <vector>

#include "core/TextRules.h"

namespace varnel::test {

struct SelectionCase {
    const char* name;
    std::string text;
    std::size_t selStart, selLength;
    Lines lines;                // the working list
    std::string afterIdentity;  // the text after a command that changes nothing
};

inline std::vector<SelectionCase> SelectionCases() {
    return {
        {"no selection: the whole text", "a\r\nb\r\n", 0, 0, {"a", "b"}, "a\r\nb\r\n"},
        {"no selection, no final line end: one is added", "a", 0, 0, {"a"}, "a\r\n"},
        {"empty editor: empty list, stays empty", "", 0, 0, {}, ""},
        {"selection inside a line", "hello world\r\n", 6, 3, {"wor"}, "hello world\r\n"},
        {"selection ending with CR LF gets an empty line", "abc\r\nxyz", 0, 5, {"abc", ""}, "abc\r\nxyz"},
        {"a selection of CR LF alone", "a\r\nb", 1, 2, {"", ""}, "a\r\nb"},
        {"selection without line end", "abc\r\nxyz", 0, 3, {"abc"}, "abc\r\nxyz"},
    };
}

}  // namespace varnel::test
