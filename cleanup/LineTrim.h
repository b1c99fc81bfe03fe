// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Cleaning the ends of lines and removing page numbers. A digit is one of
// 0-9 (codes 48-57) and nothing else; white space is every code 32 or less.
// Empty lines are left alone. None of these reports progress.

#include "core/CommandTable.h"

namespace varnel {

// Trim Spaces: every line loses its trailing white space; a line of white
// space alone becomes empty and stays in the list.
void TrimSpaces(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

// Remove Numeric: every line that TryParseInteger takes as a whole goes
// (leading spaces, a sign, a decimal or hex number in 32 bits, nothing
// after). A number with anything else beside it stays.
void RemoveNumericLines(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

// Delete Initial Numeric: the digits at the start of every line go; a line
// of digits alone becomes empty and stays.
void DeleteInitialNumeric(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

// Delete Trailing Numeric: the digits at the end of every line go, with no
// trimming first, so a trailing space protects them.
void DeleteTrailingNumeric(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

}  // namespace varnel
