// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The four letter-case commands with the shipped funcs.scp on generated 1 MB
// and 10 MB books, through the command table on a MemoryEditor as
// varnel-batch runs them (TextBox read, the script, the write-back).
#include <benchmark/benchmark.h>

#include <string>

#include "TestSupport.h"
#include "core/CommandTable.h"
#include "core/FileIO.h"
#include "core/MemoryEditor.h"
#include "script/ScriptHost.h"

namespace varnel {
namespace {

void BM_CaseCommand(benchmark::State& state, const char* caption) {
    const std::string book = test::MakeBook(static_cast<std::size_t>(state.range(0)) << 20, 7);
    TScriptHost host;
    if (!host.Start(Relined(ReadFileBytes(std::string(VARNEL_DATA_DIR) + "/funcs.scp"))))
        state.SkipWithError(host.Problem().c_str());
    MemoryEditor editor;
    test::NullStatus status;
    Document doc(editor, status);
    TConfig settings;
    const std::string dataDir;
    const CommandContext ctx{settings, dataDir, editor, &host};
    const CommandDef* command = FindCommandByCaption(caption);
    for (auto _ : state) {
        state.PauseTiming();
        editor.SetText(book);
        state.ResumeTiming();
        RunTextCommand(doc, *command, ctx);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

}  // namespace

BENCHMARK_CAPTURE(BM_CaseCommand, ToUppercase, "To Uppercase")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaseCommand, ToLowercase, "To Lowercase")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaseCommand, ToSentenceCase, "To Sentence Case")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaseCommand, InvertCase, "Invert Case")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace varnel
