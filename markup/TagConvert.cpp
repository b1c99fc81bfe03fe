// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "markup/TagConvert.h"

#include "core/Unicode.h"
#include "core/Errors.h"
#include "markup/TagScan.h"

namespace varnel {

namespace {

std::string_view Entry(const TagList& list, std::size_t i) {
    return i < list.size() ? std::string_view(list[i]) : std::string_view();
}

bool HoldsLineBreak(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Throws EOutOfCapacity when replacing every `find` in `text` by `replace`
// would make it longer than `limit`: a table whose marks grow the text many
// times over ends with a message, not with all the memory taken.
void CheckGrowth(std::string_view text, std::string_view find, std::string_view replace, std::size_t limit) {
    if (find.empty() || replace.size() <= find.size()) return;
    const std::size_t growth = replace.size() - find.size();
    if (text.size() <= limit && text.size() / find.size() <= (limit - text.size()) / growth) return;
    const std::size_t n = CountOccurrences(text, find);
    if (text.size() > limit || n > (limit - text.size()) / growth) throw EOutOfCapacity();
}

// SwapTagPair on `text` in place, `spare` holding the other buffer: the two
// buffers take turns, so a table of many tags allocates no more memory after
// its first tags.
void SwapTagPairIn(std::string& text, std::string& spare, std::string_view findOn, std::string_view findOff,
                   std::string_view replaceOn, std::string_view replaceOff,
                   std::size_t limit = std::string::npos) {
    const bool onFirst = findOn.size() > findOff.size();
    const std::string_view find1 = onFirst ? findOn : findOff, replace1 = onFirst ? replaceOn : replaceOff;
    const std::string_view find2 = onFirst ? findOff : findOn, replace2 = onFirst ? replaceOff : replaceOn;
    CheckGrowth(text, find1, replace1, limit);
    if (ReplaceAllInto(text, find1, replace1, spare)) text.swap(spare);
    CheckGrowth(text, find2, replace2, limit);
    if (ReplaceAllInto(text, find2, replace2, spare)) text.swap(spare);
}

}  // namespace

std::string SwapTagPair(std::string_view text, std::string_view findOn, std::string_view findOff,
                        std::string_view replaceOn, std::string_view replaceOff) {
    if (findOn.size() > findOff.size())
        return ReplaceAll(ReplaceAll(text, findOn, replaceOn), findOff, replaceOff);
    return ReplaceAll(ReplaceAll(text, findOff, replaceOff), findOn, replaceOn);
}

namespace {

// The replace-all steps of a table, in the order the conversion takes them:
// tag by tag, the longer find text of each first (the off text when both are
// equally long).
std::vector<TagStep> StepsOf(const TagList& tagNames, const TagList& source, const TagList* target) {
    std::vector<TagStep> steps;
    for (std::size_t k = 0; k < tagNames.size(); ++k) {
        const std::string_view on = Entry(source, 2 * k), off = Entry(source, 2 * k + 1);
        if (on.empty() || off.empty()) continue;
        const std::string_view replaceOn = target ? Entry(*target, 2 * k) : std::string_view();
        const std::string_view replaceOff = target ? Entry(*target, 2 * k + 1) : std::string_view();
        if (on.size() > off.size()) {
            steps.push_back({on, replaceOn});
            steps.push_back({off, replaceOff});
        } else {
            steps.push_back({off, replaceOff});
            steps.push_back({on, replaceOn});
        }
    }
    return steps;
}

}  // namespace

std::string StripTextTags(std::string_view text, const TagList& tagNames, const TagList& txtTags) {
    std::string result;
    if (ReplaceStepsInOnePass(text, StepsOf(tagNames, txtTags, nullptr), std::string::npos, result))
        return result;
    result.assign(text);
    std::string spare;
    for (std::size_t k = 0; k < tagNames.size(); ++k) {
        const std::string_view on = Entry(txtTags, 2 * k), off = Entry(txtTags, 2 * k + 1);
        if (on.empty() || off.empty()) continue;
        SwapTagPairIn(result, spare, on, off, {}, {});
    }
    return result;
}

void ConvertTags(Lines& lines, const TagList& tagNames, const TagList& source, const TagList& target,
                 std::size_t limit) {
    // The list is joined once and split once. Joining and splitting between
    // tags would change the text only where a line end that is not CR LF (or a
    // NUL) came in, which takes a find or replace text holding one.
    const std::vector<TagStep> steps = StepsOf(tagNames, source, &target);
    if (steps.empty()) return;
    std::string spare;
    std::size_t replaced = 0;
    // The list's buffer is the joined text: read where it lies, and a text
    // without any tag stays as it is.
    if (ReplaceStepsInOnePass(lines.Text(), steps, limit, spare, &replaced)) {
        if (replaced) lines = SplitLines(spare);
        return;
    }
    std::string text(lines.Text());
    bool changed = false;
    for (std::size_t k = 0; k < tagNames.size(); ++k) {
        const std::string_view findOn = Entry(source, 2 * k), findOff = Entry(source, 2 * k + 1);
        if (findOn.empty() || findOff.empty()) continue;
        const std::string_view replaceOn = Entry(target, 2 * k), replaceOff = Entry(target, 2 * k + 1);
        SwapTagPairIn(text, spare, findOn, findOff, replaceOn, replaceOff, limit);
        if (HoldsLineBreak(findOn) || HoldsLineBreak(findOff) || HoldsLineBreak(replaceOn) ||
            HoldsLineBreak(replaceOff))
            text = Relined(text);
        changed = true;
    }
    if (!changed) return;
    lines = SplitLines(text);
}

namespace {

// The settings hold the tags as varnel.ini's Windows-1252 bytes; the text
// is UTF-8.
TagList InText(const TagList& tags) {
    TagList out;
    out.reserve(tags.size());
    for (const std::string& t : tags) out.push_back(Cp1252ToUtf8(t));
    return out;
}

void Convert(Lines& lines, const CommandContext& ctx, const TagList TConfig::*source,
             const TagList TConfig::*target) {
    const TConfig& s = ctx.settings;
    ConvertTags(lines, InText(s.TagNames), InText(s.*source), InText(s.*target), ctx.editor.Capacity());
}

}  // namespace

void ConvertRtfToHtml(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    Convert(lines, ctx, &TConfig::RtfTags, &TConfig::HtmlTags);
}
void ConvertHtmlToRtf(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    Convert(lines, ctx, &TConfig::HtmlTags, &TConfig::RtfTags);
}
void ConvertRtfToText(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    Convert(lines, ctx, &TConfig::RtfTags, &TConfig::TxtTags);
}
void ConvertHtmlToText(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    Convert(lines, ctx, &TConfig::HtmlTags, &TConfig::TxtTags);
}
void ConvertTextToHtml(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    Convert(lines, ctx, &TConfig::TxtTags, &TConfig::HtmlTags);
}
void ConvertTextToRtf(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    Convert(lines, ctx, &TConfig::TxtTags, &TConfig::RtfTags);
}

void StripTextTagsInLines(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    std::string text = StripTextTags(lines.Text(), InText(ctx.settings.TagNames), InText(ctx.settings.TxtTags));
    lines = SplitLines(text);
}

}  // namespace varnel
