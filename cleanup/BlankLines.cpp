// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "cleanup/BlankLines.h"

#include <string_view>

namespace varnel {

void RemoveBlankLines(Lines& lines, const CommandContext&, const ProgressFn&) {
    KeepLines(lines, [](std::string_view line) { return !line.empty(); });
}

void RemoveExtraBlankLines(Lines& lines, const CommandContext&, const ProgressFn&) {
    // Of a run of empty lines the last one stays: an empty line is kept when
    // the line below it is not empty, or when there is none.
    const std::size_t n = lines.size();
    Lines out;
    out.reserve(n, lines.TextSize());
    for (std::size_t i = 0; i < n; ++i) {
        if (lines[i].empty() && i + 1 < n && lines[i + 1].empty()) continue;
        out.push_back(lines[i]);
    }
    lines = std::move(out);
}

void AddCRAfterParagraph(Lines& lines, const CommandContext&, const ProgressFn&) {
    Lines out;
    out.reserve(lines.size() * 2, lines.TextSize());
    for (std::string_view line : lines) {
        out.push_back(line);
        out.emplace_back();
    }
    lines = std::move(out);
}

}  // namespace varnel
