// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "cleanup/LineTrim.h"

#include <cstdint>
#include <string_view>

namespace varnel {

namespace {

bool IsDigitAscii(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void TrimSpaces(Lines& lines, const CommandContext&, const ProgressFn&) {
    MapLines(lines, [](std::string_view line) { return TrimRightWhite(line); });
}

void RemoveNumericLines(Lines& lines, const CommandContext&, const ProgressFn&) {
    KeepLines(lines, [](std::string_view line) {
        std::int32_t value;
        // Empty lines are kept without calling TryParseInteger. The parsed value is never used;
        // only whether the parse succeeded matters.
        return line.empty() || !TryParseInteger(line, value);
    });
}

void DeleteInitialNumeric(Lines& lines, const CommandContext&, const ProgressFn&) {
    MapLines(lines, [](std::string_view line) {
        std::size_t n = 0;
        while (n < line.size() && IsDigitAscii(line[n])) ++n;
        // n counts the leading digits, so "12abc" gives n = 2 and "abc". When every byte is a
        // digit, n equals the size and substr(n) yields an empty view without throwing.
        return line.substr(n);
    });
}

void DeleteTrailingNumeric(Lines& lines, const CommandContext&, const ProgressFn&) {
    MapLines(lines, [](std::string_view line) {
        std::size_t n = line.size();
        while (n > 0 && IsDigitAscii(line[n - 1])) --n;
        return line.substr(0, n);
    });
}

}  // namespace varnel
