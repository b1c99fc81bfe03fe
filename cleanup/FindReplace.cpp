// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "cleanup/FindReplace.h"

#include "cleanup/ReplaceAll.h"

namespace varnel {

namespace {

// Searches from the 1-based `start` and selects the match.
bool SearchAndSelect(Editor& editor, std::string_view find, std::size_t start, Match match) {
    const std::string expanded = ExpandEscapes(find);
    const std::size_t p = SearchForward(editor.Text(), expanded, start, match);
    if (p == 0) return false;
    editor.Select(p - 1, expanded.size());
    return true;
}

}  // namespace

bool FindNextInEditor(Editor& editor, std::string_view find, Match match) {
    const std::size_t length = editor.SelLength();
    const std::size_t start = length == 0 ? 1 : editor.SelStart() + length + 1;
    return SearchAndSelect(editor, find, start, match);
}

bool ReplaceInEditor(Editor& editor, std::string_view find, std::string_view replace, Match match) {
    std::size_t start = 1;
    if (editor.SelLength() != 0) {
        const std::string expanded = ExpandEscapes(replace);
        const std::size_t at = editor.SelStart();
        editor.ReplaceSelection(expanded);
        start = at + expanded.size() + 1;
    }
    return SearchAndSelect(editor, find, start, match);
}

std::string NotFoundMessage(std::string_view find) {
    return "\"" + std::string(find) + "\" Not Found!";
}

std::string ReplacedMessage(std::size_t count) {
    return "Replaced " + std::to_string(count) + (count == 1 ? " occurrence." : " occurrences.");
}

}  // namespace varnel
