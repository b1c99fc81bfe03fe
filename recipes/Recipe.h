// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Recipe files: a chain of text commands kept in a plain UTF-8 file (".recipe"),
// one step a line, run in the order of the file. docs/formats/recipe.md has
// the format. This folder reads and writes recipes; commands/RecipeRunner.h
// runs them.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/CommandTable.h"
#include "core/Errors.h"
#include "core/Regex.h"

namespace varnel {

// A recipe that cannot be read or holds a bad line. The message names the
// line number and what is wrong, one line per bad line of the file.
class ERecipeError : public Error {
public:
    using Error::Error;
};

struct RecipeStep {
    enum class Kind { Command, ReplaceAll, ReplaceRegex };
    Kind kind = Kind::Command;
    const CommandDef* command = nullptr;  // Kind::Command: a text command of the table
    std::string find, replace;            // the replace kinds' texts, ^p and ^t unexpanded
    bool matchCase = false;
    // Kind::ReplaceRegex: `find` and `replace` compiled (a pattern and its
    // replacement); letter case is the pattern's business ((?i)).
    std::shared_ptr<const RegexReplacer> regex;
    bool enabled = true;   // a switched-off step is written as a comment
    std::size_t line = 0;  // 1-based line of its file; 0 when not read from one

    // The caption, or "Replace All" (or "Regex Replace") with its texts
    // (shortened), for messages.
    std::string Describe() const;
    // The step as a line of a recipe file, without a line end ("# " in front
    // when switched off). ParseRecipeLine reads it back to an equal step.
    std::string ToLine() const;
};

// The file extension of recipes and the folder of the data folder that holds
// the editor's listed recipes.
inline constexpr const char* kRecipeExtension = ".recipe";
inline constexpr const char* kRecipeFolder = "recipes";
// A recipe file longer than this is refused unread.
inline constexpr std::size_t kMaxRecipeBytes = 1 << 20;

// One line, without its line end: the step it holds; a comment line whose
// text after "#" is a step gives that step switched off. Returns false for a
// blank line or any other comment. Throws ERecipeError with what is wrong
// (no line number) for a bad line.
bool ParseRecipeLine(std::string_view line, RecipeStep& step);

// Every step of the recipe text, switched-off ones included, in order. Lines
// end in LF, CR LF or CR; a UTF-8 byte-order mark is skipped. Throws
// ERecipeError naming each bad line ("line 3: ...", at most 20 of them) when
// any line is bad, and when the text is not UTF-8 or holds a NUL byte. An
// empty text gives no steps.
std::vector<RecipeStep> ParseRecipe(std::string_view text);

// ParseRecipe of the file's bytes; the messages start with the path. Throws
// ERecipeError for a file over kMaxRecipeBytes without reading it, and what
// ReadFileBytes throws (EFOpenError) for a file that cannot be read.
std::vector<RecipeStep> ReadRecipeFile(const std::string& path);

// The steps as a recipe file's text: one line each (ToLine), LF line ends.
std::string RecipeText(const std::vector<RecipeStep>& steps);

}  // namespace varnel
