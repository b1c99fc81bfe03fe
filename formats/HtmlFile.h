// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// HTML pages: read as text (UTF-8, UTF-16 or Windows-1252) and made
// editable; written as TextToHtml renders the text under header.htm
// (formats/Renderers.h), in Windows-1252 with "&#N;" for what it lacks. The
// format's row is kHtmlFormat (formats/Format.h).

#include <string>

namespace varnel {

// An HTML document made editable. `s` is the file's lines joined with CR LF.
// Everything up to the end of the body start tag goes (without a body tag,
// everything up to and including the first ">"); from "</BODY" on all goes
// but the last character (a line feed); every CR LF goes; "<p>" goes; "</p>"
// becomes two line ends and "<BR>" one (tags in any letter case). Every other
// tag and entity stays, for Strip HTML Tags.
std::string HtmlToEditorText(std::string s);

}  // namespace varnel
