// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Join Lines and Join Quotes: rebuilding paragraphs from hard-wrapped lines.
//
// Both join a lower line to an upper one by the same rule: the upper line
// loses its trailing white space (codes 32 and below); if it then ends with
// "-", that hyphen goes and the lower line follows directly, otherwise one
// space goes between. The lower line is appended as it is, its leading white
// space included.
//
// Both produce the list that joining in place, one line at a time, would
// produce, but build it in one linear pass.

#include "core/CommandTable.h"

namespace varnel {

// Join Lines. Pass 1, top down: a line whose trimmed text ends with ",", "-"
// or a letter a-z takes the next line, unless that line is empty or begins
// with a double quote or a digit 0-9; the joined line is tested again
// against its new successor. Pass 2, bottom up: every line that begins with
// a letter a-z is joined to the line above, whatever that line ends with; an
// empty or white-space-only upper line is kept untrimmed and unspaced, so a
// lower-case line climbs over empty lines to the nearest text above.
// Progress: pass 1 reports (i, 2(count-2)) after each step and pass 2
// (2(count-2)-j, 2(count-2)), count being the number of lines at that step.
void JoinWrappedLines(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

// Join Quotes. Top down: while a line holds an odd number of straight double
// quotes (code 34), the next line, whatever it holds, is joined to it.
// A last line with an odd count stays as it is.
// Progress: (i, count-1) after each step.
void JoinQuotedLines(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

}  // namespace varnel
