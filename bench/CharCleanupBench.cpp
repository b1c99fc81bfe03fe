// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The Characters menu's commands on generated 1 MB and 10 MB books: each
// transformation alone in the core ("Core/...", the working list given),
// Conv Extended Ascii with a 200-entry table (and with one entry for CR in
// the middle, which takes the relining path), and Remove Extra Spaces as a
// whole command on 10 MB of spaces.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "TestSupport.h"
#include "cleanup/CharCleanup.h"
#include "core/CommandTable.h"
#include "core/FileIO.h"
#include "core/MemoryEditor.h"

namespace varnel {
namespace {

const std::string& Book(std::int64_t megabytes) {
    static std::map<std::int64_t, std::string> books;
    auto it = books.find(megabytes);
    if (it == books.end())
        it = books.emplace(megabytes, test::MakeBook(static_cast<std::size_t>(megabytes) << 20, 7)).first;
    return it->second;
}

const ProgressFn kNoProgress = [](std::int64_t, std::int64_t) {};

// 200 entries over the whole code range, each a real conversion of one code
// into another (letters included, so both letter cases take part).
std::string TableOf200(bool withCR) {
    std::string table;
    for (int i = 0; i < 200; ++i) {
        int from = (i * 37 + 11) % 256;
        int to = (i * 53 + 7) % 256;
        if (from == 0 || from == 10 || from == 13) from = 200;
        if (to == 0 || to == 10 || to == 13) to = 201;
        if (withCR && i == 100) from = 13, to = 32;
        table += std::to_string(from) + "=" + std::to_string(to) + "\r\n";
    }
    return table;
}

void CoreCommand(benchmark::State& state, const char* caption, const char* table) {
    const std::string& book = Book(state.range(0));
    const Lines source = SplitLines(book);
    test::TempDir dir;
    if (table) WriteFileAtomic(dir.File(kCharTableName), table);
    const TConfig settings;
    const std::string dataDir = dir.path();
    MemoryEditor editor;
    const CommandContext ctx{settings, dataDir, editor};
    const CommandDef* command = FindCommandByCaption(caption);
    for (auto _ : state) {
        state.PauseTiming();
        Lines lines = source;
        state.ResumeTiming();
        command->transform(lines, ctx, kNoProgress);
        benchmark::DoNotOptimize(lines.Text().data());
        state.PauseTiming();
        lines = Lines();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

// Remove Extra Spaces as the user runs it (working list, transformation,
// write-back) on 10 MB of spaces in lines of 1000.
void SpacesCommand(benchmark::State& state) {
    std::string spaces;
    while (spaces.size() < (std::size_t{10} << 20)) spaces += std::string(1000, ' ') + "\r\n";
    const TConfig settings;
    const std::string dataDir = "./";
    MemoryEditor editor;
    test::NullStatus status;
    Document doc(editor, status);
    const CommandContext ctx{settings, dataDir, editor};
    const CommandDef* command = FindCommandByCaption("Remove Extra Spaces");
    for (auto _ : state) {
        state.PauseTiming();
        editor.SetText(spaces);
        state.ResumeTiming();
        RunTextCommand(doc, *command, ctx);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(spaces.size()));
}

const std::string kTable200 = TableOf200(false);
const std::string kTable200CR = TableOf200(true);

}  // namespace

BENCHMARK_CAPTURE(CoreCommand, ConvExtendedAscii200, "Conv Extended Ascii", kTable200.c_str())
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CoreCommand, ConvExtendedAscii200WithCR, "Conv Extended Ascii", kTable200CR.c_str())
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CoreCommand, DeleteExtendedAscii, "Delete Extended Ascii", nullptr)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CoreCommand, RemoveExtraSpaces, "Remove Extra Spaces", nullptr)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CoreCommand, SingleToDoubleQuotes, "Single 2 Double Quotes", nullptr)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SpacesCommand)->Unit(benchmark::kMillisecond);

}  // namespace varnel
