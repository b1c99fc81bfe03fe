// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Reflow Book, Remove Page Furniture and Join Split Words as command-table
// transformations: cleanup/Reflow.h over the working list, with the data
// folder's english.dic and user.dic as the word lists (either may be
// missing), the notes going to ctx.report when it is set.

#include "core/CommandTable.h"

namespace varnel {

void ReflowBook(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);
void RemovePageFurniture(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);
void JoinSplitWords(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

}  // namespace varnel
