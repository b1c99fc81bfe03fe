// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Indent and UnIndent: leading white space (every code 32 or less). Neither
// reports progress.

#include <string>

#include "core/CommandTable.h"

namespace varnel {

// The text Indent puts in front of every line: NumSpaces spaces when
// UseSpaces is set (nothing when NumSpaces <= 0), else one tab.
std::string IndentPrefix(const TConfig& settings);

// Indent: every line, empty lines included, loses its leading white space
// and gets IndentPrefix(ctx.settings) in front. Reads the settings at each
// run, so indenting twice gives the same text as indenting once.
void IndentLines(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

// UnIndent: every line loses its leading white space; trailing white space
// stays, and a line of white space alone becomes empty.
void UnIndentLines(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

}  // namespace varnel
