// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Removing and adding empty lines. An empty line has length 0; a line of
// spaces or tabs is not empty. None of these reports progress.

#include "core/CommandTable.h"

namespace varnel {

// Remove Blank Lines: every empty line goes.
void RemoveBlankLines(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

// Remove Extra Blank Lines: every run of two or more empty lines shrinks to
// one, at the start and the end of the list too; a single empty line stays.
void RemoveExtraBlankLines(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

// Add CR After Paragraph: every line, empty lines and the last one included,
// is followed by one more empty line (the result of doubling every CR LF of
// the joined text). REQUIRES: no line holds CR, LF or NUL, which a working
// list never does.
void AddCRAfterParagraph(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

}  // namespace varnel
