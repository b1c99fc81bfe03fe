// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Tag conversion through the tag table of the settings: the marks of one
// notation (HTML, RTF or plain text) replaced by those of another, tag by tag
// in table order, and the plain-text marks removed. Purely textual: marks are
// matched without regard to letter case (the Windows-1252 folding of
// core/TextRules.h) and replacements are inserted exactly as written.

#include <string>
#include <string_view>
#include <vector>

#include "core/CommandTable.h"

namespace varnel {

using TagList = std::vector<std::string>;

// The text with every `findOn` replaced by `replaceOn` and every `findOff` by
// `replaceOff`: the longer find text first, `findOff` first when both are
// equally long. Each replacement is the replace-all rule (left to right, no
// overlaps, inserted text not searched again by the same replacement); the
// second works on the result of the first, so it also sees text the first
// inserted. An empty find text replaces nothing.
std::string SwapTagPair(std::string_view text, std::string_view findOn, std::string_view findOff,
                        std::string_view replaceOn, std::string_view replaceOff);

// The text with the on and off marks of every plain-text tag removed: for
// each tag k of `tagNames` in order whose entries 2k and 2k+1 of `txtTags` are
// both non-empty, SwapTagPair with empty replacements. A missing entry counts
// as empty.
std::string StripTextTags(std::string_view text, const TagList& tagNames, const TagList& txtTags);

// A conversion on the working list: for each tag k in order whose `source`
// entries 2k and 2k+1 are both non-empty, SwapTagPair with `target`'s entries
// 2k and 2k+1, the list re-split after each tag (so a line end inserted by one
// tag is a CR LF for the next). A missing entry counts as empty. Throws
// EOutOfCapacity, leaving `lines` as they were, when a replacement would make
// the text longer than `limit` (the editor's capacity, for the commands).
void ConvertTags(Lines& lines, const TagList& tagNames, const TagList& source, const TagList& target,
                 std::size_t limit = std::string::npos);

// The commands, on the tag table of `ctx.settings`.
void ConvertRtfToHtml(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);
void ConvertHtmlToRtf(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);
void ConvertRtfToText(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);
void ConvertHtmlToText(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);
void ConvertTextToHtml(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);
void ConvertTextToRtf(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);
// Strip Text Tags: the list joined, StripTextTags, split again.
void StripTextTagsInLines(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

}  // namespace varnel
