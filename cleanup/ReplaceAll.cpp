// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "cleanup/ReplaceAll.h"

namespace varnel {

std::string ExpandEscapes(std::string_view text) {
    return ReplaceAll(ReplaceAll(text, "^t", "\t"), "^p", "\r\n");
}

std::string ReplaceAllInText(std::string_view text, std::string_view find, std::string_view replace,
                             Match match, std::size_t limit) {
    std::string expandedFind = ExpandEscapes(find);
    if (expandedFind.empty()) return Relined(text);
    return Relined(ReplaceAll(Relined(text), expandedFind, ExpandEscapes(replace), match, limit));
}

void ReplaceAllInDocument(Document& doc, std::string_view find, std::string_view replace, Match match) {
    StateScope state(doc, "Replacing");
    doc.SetWholeText(ReplaceAllInText(doc.editor().Text(), find, replace, match, doc.editor().Capacity()));
}

}  // namespace varnel
