// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/CommandTable.h"

#include "core/Errors.h"
#include "core/TextRules.h"

namespace varnel {

const CommandDef* FindCommand(std::string_view name) {
    // Linear search in menu order with an exact match; the first row with the name wins.
    for (const auto& c : CommandTable())
        if (name == c.name) return &c;
    return nullptr;
}

// Drops every "&": "&Join Lines" gives "Join Lines".
std::string PlainCaption(std::string_view caption) {
    std::string out;
    for (char c : caption)
        if (c != '&') out += c;
    return out;
}

const CommandDef* FindCommandByCaption(std::string_view caption) {
    std::string wanted = PlainCaption(caption);
    // Both captions are stripped before the case-blind compare, so "join lines" finds "&Join
    // Lines".
    for (const auto& c : CommandTable())
        if (SameTextAnsi(PlainCaption(c.caption), wanted)) return &c;
    return nullptr;
}

void RunTextCommand(Document& doc, const CommandDef& command, const CommandContext& ctx) {
    // A script function takes precedence over a builder, a builder over a transformation; a row
    // with none of them does nothing.
    if (command.scriptFunction) {
        if (!ctx.script) throw Error("No script available");
        ctx.script->CallFunction(doc, command.scriptFunction);
    } else if (command.build) {
        // A builder makes its list without reading the text; its result still replaces the
        // selection, or the whole text without one.
        doc.RunOperationOwnList(command.stateWord,
                                [&](const ProgressFn& progress) { return command.build(ctx, progress); });
    } else if (command.transform) {
        doc.RunOperation(command.stateWord, [&](Lines& lines, const ProgressFn& progress) {
            command.transform(lines, ctx, progress);
        });
    }
}

}  // namespace varnel
