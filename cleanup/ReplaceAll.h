// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Replace All of the Replace dialog, without the dialog.

#include <string>
#include <string_view>

#include "core/Document.h"
#include "core/Regex.h"
#include "core/TextRules.h"

namespace varnel {

// The find and replace texts' escapes: every "^t" becomes a tab, then every
// "^p" becomes CR LF (letter case ignored, so "^T" and "^P" work too).
std::string ExpandEscapes(std::string_view text);

// The whole text relined, every occurrence of the expanded `find` replaced by
// the expanded `replace` (left to right, not overlapping, replaced text not
// searched again), and relined again. An empty `find` changes nothing.
// Throws EOutOfCapacity, before building it, when the result would be
// longer than `limit` (the editor's capacity).
std::string ReplaceAllInText(std::string_view text, std::string_view find, std::string_view replace,
                             Match match, std::size_t limit = static_cast<std::size_t>(-1));

// Replace All as the Replace dialog runs it: busy cursor and "Replacing" in
// panel 1, ReplaceAllInText of the editor's whole text (the selection plays
// no part), the result set as the whole text, then "Idle" and the normal
// cursor, also when it fails (the text is then unchanged). Reports nothing.
void ReplaceAllInDocument(Document& doc, std::string_view find, std::string_view replace, Match match);

// Replace All with a regular expression (core/Regex.h), as the Replace dialog
// runs it with its "Regular expression" box on and as varnel-batch's
// --replace-regex runs it: "Replacing" in panel 1, every match of the whole
// text replaced, the result set as the whole text (one undo step) when
// anything was replaced. Returns the number of replacements. Throws
// ERegexTooComplex and EOutOfCapacity with the text unchanged.
std::size_t ReplaceRegexInDocument(Document& doc, const Regex& regex, const RegexReplacement& replacement);

}  // namespace varnel
