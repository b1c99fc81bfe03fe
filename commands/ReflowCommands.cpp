// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "commands/ReflowCommands.h"

#include "cleanup/Reflow.h"
#include "core/FileIO.h"
#include "spell/kivSpeller.h"

namespace varnel {

namespace {

void Run(Lines& lines, const CommandContext& ctx, const ProgressFn& progress, ReflowMode mode) {
    WordSet main, user;
    // Both lists are read afresh on every call; a missing file leaves its set empty instead of
    // failing.
    for (auto [set, name] : {std::pair{&main, "english.dic"}, std::pair{&user, "user.dic"}}) {
        const std::string path = JoinPath(ctx.dataDir, name);
        if (FileExists(path)) set->Build(ReadFileBytes(path));
    }
    // A word counts as known when either list holds it.
    const KnownWord known = [&](std::string_view word) { return main.Contains(word) || user.Contains(word); };
    // Reflow takes no progress callback, so the figure goes from 0 straight to 100 around the
    // single pass.
    if (progress) progress(0, 1);
    lines = Reflow(lines, mode, known, ctx.report);
    if (progress) progress(1, 1);
}

}  // namespace

// The three commands differ only in the mode they pass.
void ReflowBook(Lines& lines, const CommandContext& ctx, const ProgressFn& progress) {
    Run(lines, ctx, progress, ReflowMode::Book);
}
void RemovePageFurniture(Lines& lines, const CommandContext& ctx, const ProgressFn& progress) {
    Run(lines, ctx, progress, ReflowMode::Furniture);
}
void JoinSplitWords(Lines& lines, const CommandContext& ctx, const ProgressFn& progress) {
    Run(lines, ctx, progress, ReflowMode::SplitWords);
}

}  // namespace varnel
