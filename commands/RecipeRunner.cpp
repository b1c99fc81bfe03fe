// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "commands/RecipeRunner.h"

#include <new>

#include "cleanup/ReplaceAll.h"
#include "core/LineDiff.h"
#include "core/TextRules.h"

namespace varnel {

std::string StepCount::Text() const {
    std::string out = step + ": ";
    if (replacements) out += std::to_string(*replacements) + " replaced, ";
    if (linesRemoved == 0 && linesAdded == 0) return out + "no change";
    return out + std::to_string(linesRemoved) + (linesRemoved == 1 ? " line out, " : " lines out, ") +
           std::to_string(linesAdded) + " in";
}

void RunRecipeStep(Document& doc, const RecipeStep& step, const CommandContext& ctx, std::size_t* replaced) {
    try {
        switch (step.kind) {
            case RecipeStep::Kind::Command:
                RunTextCommand(doc, *step.command, ctx);
                return;
            case RecipeStep::Kind::ReplaceAll:
                ReplaceAllInDocument(doc, step.find, step.replace,
                                     step.matchCase ? Match::Exact : Match::IgnoreCase);
                return;
            case RecipeStep::Kind::ReplaceRegex: {
                const std::size_t n = ReplaceRegexInDocument(doc, step.regex->regex, step.regex->replacement);
                if (replaced) *replaced = n;
                return;
            }
        }
    } catch (const std::bad_alloc&) {
        throw Error(step.Describe() + ": Out of memory");
    } catch (const Error& e) {
        throw Error(step.Describe() + ": " + e.what(), e.Reason());
    } catch (const std::exception& e) {
        throw Error(step.Describe() + ": " + e.what());
    }
}

StepCount RunCountedStep(Document& doc, const RecipeStep& step, const CommandContext& ctx) {
    StepCount count;
    count.step = step.Describe();
    const std::string before = doc.editor().Text();
    if (step.kind == RecipeStep::Kind::ReplaceAll) {
        const std::string find = ExpandEscapes(step.find);
        count.replacements =
            find.empty()
                ? 0
                : CountOccurrences(Relined(before), find, step.matchCase ? Match::Exact : Match::IgnoreCase);
    }
    std::size_t replaced = 0;
    RunRecipeStep(doc, step, ctx, &replaced);
    if (step.kind == RecipeStep::Kind::ReplaceRegex) count.replacements = replaced;
    const std::string after = doc.editor().Text();
    const auto a = LinesWithEnds(before);
    const auto b = LinesWithEnds(after);
    for (const LineChange& c : DiffLines(a, b)) {
        count.linesRemoved += c.oldCount;
        count.linesAdded += c.newCount;
    }
    return count;
}

}  // namespace varnel
