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

}  // namespace varnel
