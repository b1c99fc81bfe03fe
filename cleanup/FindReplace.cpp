// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "cleanup/FindReplace.h"

#include <algorithm>

#include "cleanup/ReplaceAll.h"

namespace varnel {

namespace {

// Searches from the 1-based `start` and selects the match.
bool SearchAndSelect(Editor& editor, std::string_view find, std::size_t start, Match match) {
    // The escapes are expanded before searching, so the selection takes the expanded length and a
    // "^p" match selects both bytes of the line end.
    const std::string expanded = ExpandEscapes(find);
    const std::size_t p = SearchForward(editor.Text(), expanded, start, match);
    // SearchForward gives a 1-based position, with 0 meaning no match, while Select is 0-based;
    // hence p - 1.
    if (p == 0) return false;
    editor.Select(p - 1, expanded.size());
    return true;
}

}  // namespace

bool FindNextInEditor(Editor& editor, std::string_view find, Match match) {
    const std::size_t length = editor.SelLength();
    // The 1-based start is the byte just past the selection: a selection at 0-based 4 of length 3
    // gives start 8. A caret alone restarts at 1.
    const std::size_t start = length == 0 ? 1 : editor.SelStart() + length + 1;
    return SearchAndSelect(editor, find, start, match);
}

bool ReplaceInEditor(Editor& editor, std::string_view find, std::string_view replace, Match match) {
    std::size_t start = 1;
    if (editor.SelLength() != 0) {
        const std::string expanded = ExpandEscapes(replace);
        // The selection's start is read before ReplaceSelection changes it.
        const std::size_t at = editor.SelStart();
        editor.ReplaceSelection(expanded);
        // This is the 1-based position just past the inserted text: inserting 2 bytes at 0-based
        // 10 gives 13.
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

namespace {

bool SelectRegexFrom(Editor& editor, const std::string& text, std::size_t from, const Regex& regex) {
    const auto m = regex.Find(text, from, true);
    if (!m) return false;
    editor.Select(m->start, m->end - m->start);
    return true;
}

}  // namespace

bool FindNextRegexInEditor(Editor& editor, const Regex& regex) {
    const std::size_t length = editor.SelLength();
    const std::string text = editor.Text();
    // Regex positions are 0-based, so the search starts at SelStart + length with no + 1, unlike
    // the plain search.
    return SelectRegexFrom(editor, text, length == 0 ? 0 : editor.SelStart() + length, regex);
}

bool ReplaceRegexInEditor(Editor& editor, const Regex& regex, const RegexReplacement& replacement) {
    const std::size_t start = editor.SelStart(), length = editor.SelLength();
    if (length == 0) return SelectRegexFrom(editor, editor.Text(), 0, regex);
    const std::string text = editor.Text();
    const auto m = regex.Find(text, start, true);
    // Only a selection that is exactly the match found at its start gets replaced. Otherwise the
    // text stays and the search goes on from the selection's start.
    if (!m || m->start != start || m->end != start + length)
        return SelectRegexFrom(editor, text, start, regex);
    std::string inserted;
    // The line end "\r\n" is passed so replacement line ends use the editor's CR LF.
    replacement.AppendTo(inserted, text, *m, "\r\n");
    editor.ReplaceSelection(inserted);
    const std::string after = editor.Text();
    // What now stands where the match was (the editor keeps CR LF, so a
    // lone line end in the replacement became two characters).
    const std::size_t end = start + (after.size() + length - text.size());
    return SelectRegexFrom(editor, after, std::min(end, after.size()), regex);
}

RegexCount CountRegexInEditor(const Editor& editor, const Regex& regex) {
    const std::string text = editor.Text();
    const std::size_t start = editor.SelStart(), length = editor.SelLength();
    if (length != 0 &&
        std::string_view(text).substr(start, length).find_first_of("\r\n") != std::string_view::npos)
        return {regex.Count(text, start, start + length), true};
    return {regex.Count(text), false};
}

}  // namespace varnel
