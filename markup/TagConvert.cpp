// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "markup/TagConvert.h"

namespace varnel {

namespace {

std::string_view Entry(const TagList& list, std::size_t i) {
    return i < list.size() ? std::string_view(list[i]) : std::string_view();
}

bool HoldsLineBreak(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::string SwapTagPair(std::string_view text, std::string_view findOn, std::string_view findOff,
                        std::string_view replaceOn, std::string_view replaceOff) {
    if (findOn.size() > findOff.size()) return ReplaceAll(ReplaceAll(text, findOn, replaceOn), findOff, replaceOff);
    return ReplaceAll(ReplaceAll(text, findOff, replaceOff), findOn, replaceOn);
}

std::string StripTextTags(std::string_view text, const TagList& tagNames, const TagList& txtTags) {
    std::string result(text);
    for (std::size_t k = 0; k < tagNames.size(); ++k) {
        const std::string_view on = Entry(txtTags, 2 * k), off = Entry(txtTags, 2 * k + 1);
        if (on.empty() || off.empty()) continue;
        result = SwapTagPair(result, on, off, {}, {});
    }
    return result;
}

void ConvertTags(Lines& lines, const TagList& tagNames, const TagList& source, const TagList& target) {
    // The list is joined once and split once. Joining and splitting between
    // tags would change the text only where a line end that is not CR LF (or a
    // NUL) came in, which takes a find or replace text holding one.
    std::string text = JoinLines(lines);
    bool changed = false;
    for (std::size_t k = 0; k < tagNames.size(); ++k) {
        const std::string_view findOn = Entry(source, 2 * k), findOff = Entry(source, 2 * k + 1);
        if (findOn.empty() || findOff.empty()) continue;
        const std::string_view replaceOn = Entry(target, 2 * k), replaceOff = Entry(target, 2 * k + 1);
        text = SwapTagPair(text, findOn, findOff, replaceOn, replaceOff);
        if (HoldsLineBreak(findOn) || HoldsLineBreak(findOff) || HoldsLineBreak(replaceOn) ||
            HoldsLineBreak(replaceOff))
            text = Relined(text);
        changed = true;
    }
    if (!changed) return;
    lines.clear();
    SplitLinesInto(text, lines);
}

namespace {

void Convert(Lines& lines, const TConfig& s, const TagList TConfig::*source, const TagList TConfig::*target) {
    ConvertTags(lines, s.TagNames, s.*source, s.*target);
}

}  // namespace

void ConvertRtfToHtml(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    Convert(lines, ctx.settings, &TConfig::RtfTags, &TConfig::HtmlTags);
}
void ConvertHtmlToRtf(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    Convert(lines, ctx.settings, &TConfig::HtmlTags, &TConfig::RtfTags);
}
void ConvertRtfToText(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    Convert(lines, ctx.settings, &TConfig::RtfTags, &TConfig::TxtTags);
}
void ConvertHtmlToText(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    Convert(lines, ctx.settings, &TConfig::HtmlTags, &TConfig::TxtTags);
}
void ConvertTextToHtml(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    Convert(lines, ctx.settings, &TConfig::TxtTags, &TConfig::HtmlTags);
}
void ConvertTextToRtf(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    Convert(lines, ctx.settings, &TConfig::TxtTags, &TConfig::RtfTags);
}

void StripTextTagsInLines(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    std::string text = StripTextTags(JoinLines(lines), ctx.settings.TagNames, ctx.settings.TxtTags);
    lines.clear();
    SplitLinesInto(text, lines);
}

}  // namespace varnel
