// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "cleanup/Indent.h"

#include "core/Errors.h"

namespace varnel {

namespace {

std::size_t LeadingWhite(std::string_view line) {
    return line.size() - TrimLeftWhite(line).size();
}

}  // namespace

std::string IndentPrefix(const TConfig& settings) {
    if (!settings.UseSpaces) return "\t";
    return std::string(settings.NumSpaces > 0 ? static_cast<std::size_t>(settings.NumSpaces) : 0, ' ');
}

void IndentLines(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    // The indented text's length, before anything is built: a NumSpaces of
    // two thousand million must stop at once, not fill the memory.
    const std::size_t width = ctx.settings.UseSpaces && ctx.settings.NumSpaces > 0
                                  ? static_cast<std::size_t>(ctx.settings.NumSpaces)
                                  : (ctx.settings.UseSpaces ? 0 : 1);
    std::size_t size = 0;
    for (std::string_view line : lines) {
        size += line.size() - LeadingWhite(line) + 2;
        if (width > ctx.editor.Capacity() || size + width > ctx.editor.Capacity()) throw EOutOfCapacity();
        size += width;
    }
    const std::string prefix = IndentPrefix(ctx.settings);
    Lines out;
    out.reserve(lines.size(), size - 2 * lines.size());
    for (std::string_view line : lines) {
        out.push_back(prefix);
        out.AppendToLast(line.substr(LeadingWhite(line)));
    }
    lines = std::move(out);
}

void UnIndentLines(Lines& lines, const CommandContext&, const ProgressFn&) {
    MapLines(lines, [](std::string_view line) { return line.substr(LeadingWhite(line)); });
}

}  // namespace varnel
