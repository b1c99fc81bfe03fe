// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Runs the steps of a recipe (recipes/Recipe.h) on a document, as the
// editor's window runs each command, and counts what each step changed.

#include <optional>
#include <string>
#include <vector>

#include "core/CommandTable.h"
#include "recipes/Recipe.h"

namespace varnel {

// What one step changed.
struct StepCount {
    std::string step;                              // RecipeStep::Describe()
    std::optional<std::size_t> replacements;       // the replace kinds: how many were replaced
    std::size_t linesRemoved = 0, linesAdded = 0;  // lines of the text, by DiffLines

    // "Join Lines: 120 lines out, 40 in"; "Replace All ...: 7 replaced, 7
    // lines out, 7 in"; "...: no change".
    std::string Text() const;
};

// Runs `step` on `doc` in the operation frame, as the editor runs the same
// command or Replace All (the replace kinds work on the whole text; a
// command on the selection or the whole text). A switched-off step is run
// all the same: the caller skips it. Throws Error with the step's
// description in front of the command's own message when it fails (and
// "...: Out of memory"); the text is then as the failed command left it.
// `replaced`, when given, receives a Regex Replace's number of replacements.
void RunRecipeStep(Document& doc, const RecipeStep& step, const CommandContext& ctx,
                   std::size_t* replaced = nullptr);

// RunRecipeStep, then what it changed: the lines before and after compared,
// and for the replace kinds the occurrences replaced.
StepCount RunCountedStep(Document& doc, const RecipeStep& step, const CommandContext& ctx);

// A recipe run on a copy of a text, for the editor's preview.
struct RecipeOutcome {
    std::string before, after;
    std::vector<StepCount> counts;  // the switched-on steps, in order
};

// Runs the switched-on steps on `text` in an editor of its own, each on the
// whole text, counting each (RunCountedStep). Throws what the failing step
// throws; the caller's text is never touched.
RecipeOutcome RunRecipeOnText(std::string text, const std::vector<RecipeStep>& steps, const TConfig& settings,
                              const std::string& dataDir, ScriptRunner* script);

}  // namespace varnel
