// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "cleanup/ReplaceAll.h"

#include "core/LineEnds.h"

namespace varnel {

std::string ExpandEscapes(std::string_view text) {
    return ReplaceAll(ReplaceAll(text, "^t", "\t"), "^p", "\r\n");
}

std::string ReplaceAllInText(std::string_view text, std::string_view find, std::string_view replace,
                             Match match, std::size_t limit) {
    // The text as relined, without a copy when it is already so (the
    // editor's text with its last line end): a result near the capacity
    // then costs the text and the result, nothing more.
    std::string relined;
    std::string_view source = text;
    if (!IsEditorText(text) || (!text.empty() && text.back() != '\n')) source = relined = Relined(text);
    std::string expandedFind = ExpandEscapes(find);
    if (expandedFind.empty()) return relined.empty() ? std::string(source) : std::move(relined);
    std::string result = ReplaceAll(source, expandedFind, ExpandEscapes(replace), match, limit);
    // Only a find or replace text with a CR, LF or NUL can leave the result
    // other than relined.
    if (IsEditorText(result) && (result.empty() || result.back() == '\n')) return result;
    return Relined(result);
}

void ReplaceAllInDocument(Document& doc, std::string_view find, std::string_view replace, Match match) {
    StateScope state(doc, "Replacing");
    Editor& editor = doc.editor();
    std::string copy;
    const std::string* text = editor.HeldText();
    if (!text) text = &(copy = editor.Text());
    std::string result = ReplaceAllInText(*text, find, replace, match, editor.Capacity());
    copy = std::string();
    doc.AdoptWholeText(std::move(result));
}

std::size_t ReplaceRegexInDocument(Document& doc, const Regex& regex, const RegexReplacement& replacement) {
    StateScope state(doc, "Replacing");
    std::size_t count = 0;
    std::string result =
        RegexReplaceAll(doc.editor().Text(), regex, replacement, &count, doc.editor().Capacity());
    // A replacement may hold a lone CR or LF of its own; the editor keeps CR LF.
    if (count != 0) doc.SetWholeText(IsEditorText(result) ? result : Relined(result));
    return count;
}

}  // namespace varnel
