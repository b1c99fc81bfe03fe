// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// RTF documents: read in Windows-1252 and made editable; written as
// TextToRtf renders the text under header.rtf (formats/Renderers.h), in
// Windows-1252 with "\uN?" for what it lacks. The format's row is
// kRtfFormat (formats/Format.h).

#include <string>

namespace varnel {

// An RTF document made editable. `s` is the file's lines joined with CR LF.
// The opening brace, the control words after it and the groups that follow
// them (font table, colour table ...) go with the line ends between them;
// the text starts at the first control word or character after the last of
// those groups. A leading line feed goes, the last "}" goes, and "\par"
// before a line end (any letter case) becomes the line end alone. Other
// control words stay, for Strip RTF Tags. A text whose opening group holds
// no group at all (no RTF header, or no RTF) loses only its first "{".
std::string RtfToEditorText(std::string s);

}  // namespace varnel
