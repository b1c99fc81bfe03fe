// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "commands/EpubSave.h"

#include "core/FileIO.h"
#include "core/TextRules.h"
#include "markup/Strip.h"
#include "markup/TagConvert.h"

namespace varnel {

std::string EpubBookBytes(std::string_view text, const std::string& dataDir, const std::string& titleName,
                          const EpubInfo* epub) {
    const EpubInfo none;
    const EpubInfo& info = epub ? *epub : none;
    BookDetails details = info.details;
    if (info.package && IsEpubText(text)) return RewriteEpub(*info.package, text, details);
    if (details.title.empty()) {
        std::string title = FileNameOf(titleName);
        if (const auto dot = title.rfind('.'); dot != std::string::npos && dot > 0) title.resize(dot);
        details.title = title == "-" ? "" : title;
    }
    const std::string css =
        FileExists(JoinPath(dataDir, kEpubStyleFile)) ? ReadFileBytes(JoinPath(dataDir, kEpubStyleFile)) : "";
    EpubWriteOptions options;
    options.html = info.html || IsEpubText(text);
    options.css = css;
    options.cover = info.cover ? &*info.cover : nullptr;
    if (info.settings && !options.html) {
        const TConfig& settings = *info.settings;
        options.convertMarks = [&settings](std::string escaped) {
            Lines lines = SplitLines(escaped);
            ConvertTags(lines, settings.TagNames, settings.TxtTags, settings.HtmlTags);
            return std::string(lines.Text());
        };
    }
    if (info.rtf) return WriteEpub(StripRtf(text), details, options);
    return WriteEpub(text, details, options);
}

}  // namespace varnel
