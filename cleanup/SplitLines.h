// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Split Lines: the editor's soft word-wrap becomes hard line ends.

#include "core/CommandTable.h"

namespace varnel {

// Builds the list to write back from ctx.editor's display lines, one line
// per display line, each with the text the editor reports for it.
//
// Without a selection: every display line. With one: the display lines from
// the one holding the selection's first character to the one holding its
// last, cut to the selection, so characters of those display lines outside
// the selection are not touched. A selection that ends with CR LF gets an
// empty last line, which the write-back consumes, so the line end after the
// selection stays.
//
// Progress: first the editor's layout of its display lines, then
// (k, last-first) after display line k of the range first..last.
Lines SplitAtDisplayLines(const CommandContext& ctx, const ProgressFn& progress);

}  // namespace varnel
