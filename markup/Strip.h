// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Strip HTML Tags and Strip RTF Tags: plain scanners that turn marked-up text
// back into text. Neither parses the markup: a tag is whatever lies between
// "<" and the next ">", an RTF group goes with everything inside it. Both run
// in one forward pass and write their result once, so their cost is linear in
// the text whatever it holds.

#include <string>
#include <string_view>

#include "core/CommandTable.h"

namespace varnel {

// The text without HTML tags and with a few references decoded, in three
// phases, each working on the result of the one before:
// 1. Every "<" with the characters through the next ">" goes. A "<" with no
//    ">" after it takes the rest of the text with it; a "<" that is the last
//    character stays.
// 2. "&nbsp;" goes, then "&quot;" becomes '"', "&amp;" '&', "&mdash;" '-' and
//    "&hellip;" "...", each replaced throughout (letter case ignored) before
//    the next, so "&amp;mdash;" ends up as "-". No other entity is decoded.
// 3. "&#" with one to three decimal digits and ";" whose value is 1 to 255
//    becomes the byte of that value, which is itself looked at again (a
//    decoded '&' may start the next reference). Any other "&#" is passed
//    over with everything through the first ";" after it, unchanged; with no
//    ";" after it the rest of the text stays as it is.
// `progress` is told the share done: phase 1 covers 0 to 50, phase 3 50 to 100.
std::string StripHtml(std::string_view text, const ProgressFn& progress = {});

// The text without RTF control words, groups and closing braces. Scanning
// from the start for "\" or "{" (a last character is never looked at):
// - "{" opens a group, scanned while counting braces until the "}" that
//   closes it; the group goes with everything in it. The scan never looks at
//   the text's last character: when it stops short of that without the
//   group closed, the last character it looked at decides. If that is a "}",
//   everything from the "{" through it goes; otherwise nothing goes and the
//   scan of the text ends there.
// - "\" with the run of ASCII letters and digits after it (never the last
//   character), and one space or hyphen after the run, goes. With an empty
//   run (a control symbol) that is the backslash, and a space or hyphen
//   after it.
// Finally every "}" left in the text goes.
// `progress` is told the position reached after each removal.
std::string StripRtf(std::string_view text, const ProgressFn& progress = {});

// The commands: the working list joined, stripped, and split again.
void StripHtmlTags(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);
void StripRtfTags(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

}  // namespace varnel
