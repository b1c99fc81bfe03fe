// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "commands/EpubSave.h"

#include "core/TextRules.h"
#include "markup/Strip.h"
#include "markup/TagConvert.h"

namespace varnel {

void SetEpubMarkup(EpubInfo& info, const TConfig& settings) {
    // Captures `settings` by reference, so each call reads the tag table as it is then: the
    // escaped text is split into lines, their tags converted in place, and the lines joined back.
    info.convertMarks = [&settings](std::string escaped) {
        Lines lines = SplitLines(escaped);
        ConvertTags(lines, settings.TagNames, settings.TxtTags, settings.HtmlTags);
        return std::string(lines.Text());
    };
    info.stripRtf = [](std::string_view text) { return StripRtf(text); };
}

}  // namespace varnel
