// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Line differences between two texts: the changed regions, and a unified
// diff that `patch` applies to the old bytes to give the new ones exactly.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// `bytes` cut after every LF: each line keeps its line end (CR LF, LF), the
// last one has none when the text does not end in LF. An empty text has no
// lines.
std::vector<std::string_view> LinesWithEnds(std::string_view bytes);

// A changed region: oldCount lines from oldStart of the old text became
// newCount lines from newStart of the new one (0-based).
struct LineChange {
    std::size_t oldStart = 0, oldCount = 0, newStart = 0, newCount = 0;
};

// The changed regions, in order, not touching each other; the lines between
// them are equal. Lines that occur once in each text anchor the match
// (common lines at both ends first); a region with no such line is one
// change. The result is a correct edit, not always the shortest: near-linear
// time on whole books, where a shortest edit would be quadratic for a
// command that changes most lines.
std::vector<LineChange> DiffLines(std::span<const std::string_view> oldLines,
                                  std::span<const std::string_view> newLines);

// Where two lines differ: `start` bytes are equal at the front and the
// rest from `oldLength` (old) and `newLength` (new) bytes on are equal too.
struct ChangedPart {
    std::size_t start = 0, oldLength = 0, newLength = 0;
};
ChangedPart ChangedPartOf(std::string_view oldLine, std::string_view newLine);

// A unified diff from `oldBytes` to `newBytes` with `context` lines of
// context, headed "--- oldName" and "+++ newName"; "" when the bytes are
// equal. A last line without LF is followed by "\ No newline at end of
// file", so `patch` gives `newBytes` byte for byte.
std::string UnifiedDiff(std::string_view oldBytes, std::string_view newBytes, std::string_view oldName,
                        std::string_view newName, std::size_t context = 3);

}  // namespace varnel
