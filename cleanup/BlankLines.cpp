// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "cleanup/BlankLines.h"

#include <algorithm>

namespace varnel {

void RemoveBlankLines(Lines& lines, const CommandContext&, const ProgressFn&) {
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
}

void RemoveExtraBlankLines(Lines& lines, const CommandContext&, const ProgressFn&) {
    // Of a run of empty lines the last one stays: an empty line is kept when
    // the line below it is not empty, or when there is none.
    const std::size_t n = lines.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (lines[i].empty() && i + 1 < n && lines[i + 1].empty()) continue;
        if (kept != i) lines[kept] = std::move(lines[i]);
        ++kept;
    }
    lines.resize(kept);
}

void AddCRAfterParagraph(Lines& lines, const CommandContext&, const ProgressFn&) {
    Lines out;
    out.reserve(lines.size() * 2);
    for (auto& line : lines) {
        out.push_back(std::move(line));
        out.emplace_back();
    }
    lines = std::move(out);
}

}  // namespace varnel
