// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The four letter-case commands with the shipped funcs.scp in the real
// editor widget: TextBox read from the widget, the script, the write-back as
// one undo step. The book is put back between iterations, outside the
// timing. (Linked into varnel_qt_bench, whose main is in QtEditorBench.cpp.)
#include <benchmark/benchmark.h>

#include <QPlainTextEdit>

#include "TestSupport.h"
#include "app/main/TextBoxAdapter.h"
#include "core/CommandTable.h"
#include "core/FileIO.h"
#include "script/ScriptHost.h"

namespace varnel {
namespace {

void BM_CaseCommandInEditor(benchmark::State& state, const char* caption) {
    const std::string book = test::MakeBook(static_cast<std::size_t>(state.range(0)) << 20, 1);
    QPlainTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    TextBoxAdapter adapter(&edit);
    test::NullStatus status;
    Document doc(adapter, status);
    TScriptHost host;
    if (!host.Start(Relined(ReadFileBytes(std::string(VARNEL_DATA_DIR) + "/funcs.scp"))))
        state.SkipWithError(host.Problem().c_str());
    TConfig settings;
    const std::string dataDir;
    const CommandContext ctx{settings, dataDir, adapter, &host};
    const CommandDef* command = FindCommandByCaption(caption);
    for (auto _ : state) {
        state.PauseTiming();
        adapter.LoadText(book);
        state.ResumeTiming();
        RunTextCommand(doc, *command, ctx);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

}  // namespace

BENCHMARK_CAPTURE(BM_CaseCommandInEditor, ToUppercase, "To Uppercase")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CaseCommandInEditor, ToLowercase, "To Lowercase")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CaseCommandInEditor, ToSentenceCase, "To Sentence Case")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CaseCommandInEditor, InvertCase, "Invert Case")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace varnel
