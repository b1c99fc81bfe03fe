// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The command table: every command of the main window, one row each. The
// editor builds its actions, menus and tool bar from it; varnel-batch finds
// text commands in it by caption. This header holds the table's types, lookup
// and `RunTextCommand`; the rows, which bind the feature folders'
// transformations, are in commands/CommandRows.cpp. Adding a text command is
// one row there plus its transformation.

#include <span>
#include <string>
#include <string_view>

#include "core/ActionReport.h"
#include "core/Document.h"
#include "core/Settings.h"

namespace varnel {

// The compiled user script that the letter-case commands call. The script
// host implements it; the editor's window and varnel-batch own it.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;
    // Calls the script function `name` without arguments on `doc`: all its
    // writes to the working text make one undo step, and when it fails the
    // text, the selection and Modified are put back as they were before the
    // call. Throws Error with the script's message (also "No script
    // available: ..." when there is no program).
    virtual void CallFunction(Document& doc, const char* name) = 0;
};

// What a text command may read besides its lines.
struct CommandContext {
    const TConfig& settings;
    // The data folder (varnel.ini, chars.ext, header files, word lists).
    const std::string& dataDir;
    // The editor, for commands that read display lines.
    Editor& editor;
    // The user script, for the script commands; nullptr when none was loaded.
    ScriptRunner* script = nullptr;
    // Where a command that reports what it did (Reflow Book) adds its notes;
    // nullptr when nobody reads them.
    ActionReport* report = nullptr;
};

// Transforms the working list in place, reporting progress after each step.
using ListTransform = void (*)(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);
// Builds the list to write back without a working list (Split Lines).
using ListBuilder = Lines (*)(const CommandContext& ctx, const ProgressFn& progress);

struct CommandDef {
    const char* name;      // "Action10"
    const char* category;  // "Paragraphs"
    const char* caption;   // "&Join Lines"; "&" marks the menu letter
    const char* hint;      // text before a "|" is the tool tip
    const char* shortcut;  // "Ctrl+J", or ""
    int picture;           // index into the pictures, or -1
    bool checkable;
    bool checkedAtStart;
    int radioGroup;         // 0: none
    const char* stateWord;  // panel 1 while a text command runs
    ListTransform transform;
    ListBuilder build;
    // The user script's function the command calls ("ToUpper"), or nullptr.
    // A script command sets its own state words through the script.
    const char* scriptFunction = nullptr;

    bool IsTextCommand() const {
        return (stateWord != nullptr && (transform || build)) || scriptFunction != nullptr;
    }
};

// Every row, in menu order (defined in commands/CommandRows.cpp).
std::span<const CommandDef> CommandTable();

// The row with this action name, or nullptr.
const CommandDef* FindCommand(std::string_view name);

// The row whose caption equals `caption` with "&" removed and letter case
// ignored, or nullptr.
const CommandDef* FindCommandByCaption(std::string_view caption);

// The caption without its "&" marks.
std::string PlainCaption(std::string_view caption);

// Runs a text command in the operation frame of `doc`; a script command
// calls its function through ctx.script. Throws Error("No script
// available") for a script command without a script.
void RunTextCommand(Document& doc, const CommandDef& command, const CommandContext& ctx);

}  // namespace varnel
