// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The HTML and RTF renderers: the edited text wrapped into a complete
// document under the user's header template. Saving as HTML or RTF writes
// their output and the Preview page shows it.

#include <string>
#include <string_view>

#include "core/TextRules.h"

namespace varnel {

// The header templates, files in the data folder.
inline constexpr const char* kHtmlHeaderFile = "header.htm";
inline constexpr const char* kRtfHeaderFile = "header.rtf";

// The lines of the header template `fileName` in `dataDir`, read afresh.
// A file that does not exist is a header with no lines. Throws
// EFOpenError("Cannot open file "%s". %s") when the file exists but cannot
// be read, so a document is never written with its header silently missing.
Lines ReadHeaderLines(const std::string& dataDir, const char* fileName);

// The text wrapped into HTML under header.htm: "<BODY>", paragraphs "<P>" ..
// "</P>" at every blank line, "<BR>" at every other line end, then
// "</BODY></HTML>". A text holding "<P>" in any letter case is taken as HTML
// already and goes in unchanged. Every "~" of a text without "<P>" becomes a
// line end. Nothing in the text is escaped. Every line of the result, the last
// one included, ends in CR LF.
// Throws EFOpenError as ReadHeaderLines.
std::string TextToHtml(std::string_view text, const std::string& dataDir);

// The text wrapped into RTF under header.rtf: the text's first line continues
// the header's last line, every line end of the document (the header's own
// included) gets "\par" in front of it, and a last line "}" closes the
// document. Nothing in the text is escaped. Every line ends in CR LF.
// Throws EFOpenError as ReadHeaderLines.
std::string TextToRtf(std::string_view text, const std::string& dataDir);

}  // namespace varnel
