// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "cleanup/LineTrim.h"

#include <algorithm>
#include <cstdint>

namespace varnel {

namespace {

bool IsDigitAscii(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void TrimSpaces(Lines& lines, const CommandContext&, const ProgressFn&) {
    for (auto& line : lines) line.resize(TrimRightWhite(line).size());
}

void RemoveNumericLines(Lines& lines, const CommandContext&, const ProgressFn&) {
    std::erase_if(lines, [](const std::string& line) {
        std::int32_t value;
        return !line.empty() && TryParseInteger(line, value);
    });
}

void DeleteInitialNumeric(Lines& lines, const CommandContext&, const ProgressFn&) {
    for (auto& line : lines) {
        auto end = std::find_if_not(line.begin(), line.end(), IsDigitAscii);
        line.erase(line.begin(), end);
    }
}

void DeleteTrailingNumeric(Lines& lines, const CommandContext&, const ProgressFn&) {
    for (auto& line : lines) {
        std::size_t n = line.size();
        while (n > 0 && IsDigitAscii(line[n - 1])) --n;
        line.resize(n);
    }
}

}  // namespace varnel
