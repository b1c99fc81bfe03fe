// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "commands/RecipeRunner.h"

#include <new>

#include "cleanup/ReplaceAll.h"
#include "core/LineDiff.h"
#include "core/MemoryEditor.h"
#include "core/TextRules.h"

namespace varnel {

std::string StepCount::Text() const {
    std::string out = step + ": ";
    // The count appears only when set, which RunCountedStep does for the replace kinds, so a
    // replace that found nothing reads "...: 0 replaced, no change".
    if (replacements) out += std::to_string(*replacements) + " replaced, ";
    if (linesRemoved == 0 && linesAdded == 0) return out + "no change";
    // Only "line" takes the singular: 1 removed and 3 added gives "...: 1 line out, 3 in".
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
                // Only the regex kind reports a count, and only to a caller that passed
                // `replaced`.
                const std::size_t n = ReplaceRegexInDocument(doc, step.regex->regex, step.regex->replacement);
                if (replaced) *replaced = n;
                return;
            }
        }
    } catch (const std::bad_alloc&) {
        throw Error(step.Describe() + ": Out of memory");
    } catch (const Error& e) {
        // An Error keeps its Reason in the new Error; other exceptions pass on only their text.
        throw Error(step.Describe() + ": " + e.what(), e.Reason());
    } catch (const std::exception& e) {
        throw Error(step.Describe() + ": " + e.what());
    }
}

StepCount RunCountedStep(Document& doc, const RecipeStep& step, const CommandContext& ctx) {
    StepCount count;
    count.step = step.Describe();
    // The text is copied before the step runs, as the base for both the occurrence count and the
    // line diff.
    const std::string before = doc.editor().Text();
    if (step.kind == RecipeStep::Kind::ReplaceAll) {
        const std::string find = ExpandEscapes(step.find);
        // Replace All gives back no count here, so occurrences are counted before it runs, in the
        // relined text with the escapes expanded; an empty search counts 0.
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
    // Each changed range adds its old and new line counts: three lines replaced by one add 3 to
    // linesRemoved and 1 to linesAdded.
    for (const LineChange& c : DiffLines(a, b)) {
        count.linesRemoved += c.oldCount;
        count.linesAdded += c.newCount;
    }
    return count;
}

namespace {

// Drops the panel, type mark and caption updates the preview's document makes.
struct QuietStatus final : StatusView {
    void SetPanel(int, const std::string&) override {}
    void SetDocTypeMark(DocType) override {}
    void SetCaption(const std::string&) override {}
};

}  // namespace

RecipeOutcome RunRecipeOnText(std::string text, const std::vector<RecipeStep>& steps, const TConfig& settings,
                              const std::string& dataDir, ScriptRunner* script) {
    RecipeOutcome outcome;
    outcome.before = text;
    MemoryEditor editor;
    editor.SetText(text);
    QuietStatus status;
    Document doc(editor, status);
    // No report is given, so the notes of reporting commands are dropped here.
    const CommandContext ctx{settings, dataDir, editor, script};
    for (const RecipeStep& step : steps) {
        // A switched-off step gets no count, so `counts` lines up with the switched-on steps only.
        if (!step.enabled) continue;
        outcome.counts.push_back(RunCountedStep(doc, step, ctx));
        // Collapsing the selection keeps the next step on the whole text, since the document takes
        // a selection as its working text whenever one exists.
        editor.Select(editor.SelStart(), 0);
    }
    outcome.after = editor.Text();
    return outcome;
}

}  // namespace varnel
