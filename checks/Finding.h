// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// What a check reports: places in a UTF-8 text, each with a message, and how
// a place is shown (line, column, the words around it).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Unicode.h"

namespace varnel {

// One place a check found: text[offset, offset + length) in bytes of the
// UTF-8 text the check ran on.
struct Finding {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string message;
};

// Findings in text order, plus notes about the run itself (a line of
// scannos.txt that was skipped, a list that was missing).
// A check lists at most this many findings; past it a book has a fault
// everywhere (10 MB of quotes) and the rest only costs memory.
inline constexpr std::size_t kMaxFindings = 100000;

struct CheckResult {
    std::vector<Finding> findings;
    std::vector<std::string> notes;
    std::size_t dropped = 0;  // findings past kMaxFindings, not listed

    bool Full() const { return findings.size() >= kMaxFindings; }
    void Add(Finding f) {
        if (Full())
            ++dropped;
        else
            findings.push_back(std::move(f));
    }
};

// A finding placed for the reader. Lines and columns count from 1; lines end
// at CR LF, a lone CR or a lone LF. Positions and columns count characters
// (code points; CR and LF one each), as the editor's positions do.
struct LocatedFinding {
    std::size_t line = 0;
    std::size_t column = 0;
    std::size_t position = 0;  // characters before the finding
    std::size_t length = 0;    // characters in it
    std::size_t offset = 0;    // bytes before it: the editor's position of it
    std::size_t bytes = 0;     // bytes in it
    std::string message;
    std::string context;  // the words around it on its line, tabs as blanks
};

// Sorts `findings` by offset (stable) and places each in `text`, in one pass.
std::vector<LocatedFinding> LocateFindings(std::string_view text, std::vector<Finding> findings);

// "LINE<TAB>COLUMN<TAB>KIND<TAB>MESSAGE<TAB>CONTEXT", without the line end.
std::string FormatFinding(const LocatedFinding& f, std::string_view kind);

// ---- UTF-8 helpers the checks share ----

// The code point at text[i] and its byte length in `len`. A byte that starts
// no valid sequence (overlong, surrogate, above U+10FFFF, cut short) gives
// U+FFFD with length 1, so every text can be walked.
char32_t DecodeUtf8At(std::string_view text, std::size_t i, std::size_t& len);
// The code point that ends just before text[i] (i > 0), and its length.
char32_t DecodeUtf8Before(std::string_view text, std::size_t i, std::size_t& len);

// True for letters: ASCII letters and every code point from U+00C0 on that
// is not punctuation, a symbol or a space of the ranges a book uses
// (General Punctuation, U+00D7, U+00F7, U+2000..U+2BFF, U+3000..U+303F).
bool IsLetterish(char32_t c);

}  // namespace varnel
