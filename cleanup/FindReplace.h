// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Find Next and Replace of the Find and Replace dialogs, without the
// dialogs: they search the editor's bytes (CR LF line ends, positions
// counting CR and LF one each) with the forward search rule and carry the
// search position in the editor's selection. Replace All is in
// cleanup/ReplaceAll.h.

#include <string>
#include <string_view>

#include "core/Editor.h"
#include "core/Regex.h"
#include "core/TextRules.h"

namespace varnel {

// Find Next: searches from just after the selection (from the start of the
// text when nothing is selected; the caret does not count) for the find
// text with its escapes expanded (ExpandEscapes), and selects the match, so
// a "^p" match covers both characters of the line end. Returns false, with
// the selection unchanged, when there is none (also for an empty find text
// or a selection that reaches the end of the text). Never wraps round.
bool FindNextInEditor(Editor& editor, std::string_view find, Match match);

// Replace: puts the expanded replace text in place of the selection,
// whatever it holds, then finds the next match from just after the inserted
// text, as FindNextInEditor. Without a selection it only finds, from the
// start of the text. Returns false when no next match was found.
bool ReplaceInEditor(Editor& editor, std::string_view find, std::string_view replace, Match match);

// The message of a failed search: the find text as typed, escapes not
// expanded, in double quotes, then " Not Found!".
std::string NotFoundMessage(std::string_view find);

// What Replace All says when it has replaced `count` (at least 1)
// occurrences: "Replaced 1 occurrence." or "Replaced N occurrences.".
std::string ReplacedMessage(std::size_t count);

// ---- with the "Regular expression" box on (core/Regex.h) ----

// Find Next: the first non-empty match from just after the selection (from
// the start of the text when nothing is selected), selected. An empty match
// selects nothing, so Find Next and Replace pass over them; Replace All
// replaces them. Returns false, the selection unchanged, when there is none.
// Throws ERegexTooComplex.
bool FindNextRegexInEditor(Editor& editor, const Regex& regex);

// Replace: when the selection is exactly a match (as Find Next selects it),
// puts the replacement for that match in its place; then finds the next
// match from just after the replacement (from the selection's start when
// the selection was no match, from the start of the text without one).
// Returns false when no next match was found. Throws ERegexTooComplex, with
// the text unchanged when the replacement had not yet been made.
bool ReplaceRegexInEditor(Editor& editor, const Regex& regex, const RegexReplacement& replacement);

// The count the dialogs show beside the find text: the matches of the
// selection when it holds a line end (a block of lines chosen to work in),
// else those of the whole text; a selection within a line, such as the
// match Find Next selected, does not narrow it. Throws ERegexTooComplex.
struct RegexCount {
    std::size_t matches = 0;
    bool inSelection = false;
};
RegexCount CountRegexInEditor(const Editor& editor, const Regex& regex);

}  // namespace varnel
