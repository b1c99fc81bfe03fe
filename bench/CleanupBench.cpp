// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The paragraph and line clean-up commands on generated 1 MB and 10 MB
// books, and on 10 MiB of bare LF (argument 0: ten million empty lines, the
// worst case for a list of lines): each transformation alone in the core
// ("Core/..."), and each whole command through the document frame on a
// MemoryEditor ("Command/...": working list, transformation, write-back).

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "TestSupport.h"
#include "cleanup/SplitLines.h"
#include "core/CommandTable.h"
#include "core/MemoryEditor.h"
#include "core/Settings.h"

namespace varnel {
namespace {

// Split Lines reads display lines; at this width most book lines wrap once.
constexpr int kWrapWidth = 50;

// Each book is built on first request and kept in a function-local map keyed by the argument, so
// every benchmark with the same argument shares one string. Argument 0 gives 10 << 20 bytes of
// '\n', which is 10,485,760 empty lines. Any other n gives a generated book of n << 20 bytes, so
// 10 gives 10,485,760 bytes. The returned reference stays valid because std::map nodes do not move
// on later emplaces.
const std::string& Book(std::int64_t megabytes) {
    static std::map<std::int64_t, std::string> books;
    auto it = books.find(megabytes);
    if (it == books.end())
        it = books
                 .emplace(megabytes, megabytes == 0 ? std::string(std::size_t{10} << 20, '\n')
                                                    : test::MakeBook(static_cast<std::size_t>(megabytes) << 20, 7))
                 .first;
    return it->second;
}

// These settings are used by all three runners: UseSpaces is true and NumSpaces is 2, so every run
// of a command sees the same values.
TConfig BenchSettings() {
    TConfig settings;
    settings.UseSpaces = true;
    settings.NumSpaces = 2;
    return settings;
}

const ProgressFn kNoProgress = [](std::int64_t, std::int64_t) {};

using test::NullStatus;

// Times only the in-place transformation. The working list is split from the book once; each
// iteration then copies it and later frees the result with timing paused, so neither the copy nor
// the freeing is measured. DoNotOptimize on the text keeps the result from being discarded. Bytes
// processed is the book size per iteration, so throughput is in input bytes.
void CoreTransform(benchmark::State& state, ListTransform transform) {
    const std::string& book = Book(state.range(0));
    const Lines source = SplitLines(book);
    const TConfig settings = BenchSettings();
    const std::string dir = "./";
    MemoryEditor editor;
    const CommandContext ctx{settings, dir, editor};
    for (auto _ : state) {
        state.PauseTiming();
        Lines lines = source;
        state.ResumeTiming();
        transform(lines, ctx, kNoProgress);
        benchmark::DoNotOptimize(lines.Text().data());
        state.PauseTiming();
        lines = Lines();  // freeing the result is not the transformation's work
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

// Runs the commands that have a builder instead of a transform. The builder gets the editor
// through the context, and the editor holds the book laid out at kWrapWidth. The editor is never
// changed in the loop, so every iteration builds from the same text.
void CoreBuild(benchmark::State& state, ListBuilder build) {
    const std::string& book = Book(state.range(0));
    const TConfig settings = BenchSettings();
    const std::string dir = "./";
    MemoryEditor editor(book);
    editor.SetWrapWidth(kWrapWidth);
    editor.DisplayLineCount();  // lay the text out once, as the editor has
    const CommandContext ctx{settings, dir, editor};
    for (auto _ : state) {
        Lines lines = build(ctx, kNoProgress);
        benchmark::DoNotOptimize(lines.Text().data());
        state.PauseTiming();
        lines = Lines();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

// Runs the command as the user would, through RunTextCommand on a Document over the MemoryEditor.
// Each iteration reloads the book with timing paused, because the command's write-back has
// replaced the editor's text.
void WholeCommand(benchmark::State& state, const CommandDef* command) {
    const std::string& book = Book(state.range(0));
    const TConfig settings = BenchSettings();
    const std::string dir = "./";
    MemoryEditor editor;
    editor.SetWrapWidth(kWrapWidth);
    NullStatus status;
    Document doc(editor, status);
    const CommandContext ctx{settings, dir, editor};
    for (auto _ : state) {
        state.PauseTiming();
        editor.SetText("");
        editor.SetText(book);
        state.ResumeTiming();
        RunTextCommand(doc, *command, ctx);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

// Each caption is looked up in the command table. A caption that is not found, or that is not a
// text command, is skipped and gets no benchmark.
const char* const kCaptions[] = {"Join Lines",
                                 "Join Quotes",
                                 "Split Lines",
                                 "Remove Blank Lines",
                                 "Remove Extra Blank Lines",
                                 "Add CR After Paragraph",
                                 "Indent",
                                 "UnIndent",
                                 "Trim Spaces",
                                 "Remove Numeric",
                                 "Delete Initial Numeric",
                                 "Delete Trailing Numeric"};

// Drops the spaces from the caption, so "Core" and "Join Lines" give "Core/JoinLines".
std::string BenchName(const char* kind, const char* caption) {
    std::string name = std::string(kind) + "/";
    for (const char* c = caption; *c; ++c)
        if (*c != ' ') name += *c;
    return name;
}

// Registers the benchmarks during static initialization, before the benchmark main runs; the bool
// only gives the lambda a place to run. The first loop registers every Core benchmark, and the
// second then registers every Command benchmark, each at arguments 1, 10 and 0.
const bool kRegistered = [] {
    for (const char* caption : kCaptions) {
        const CommandDef* command = FindCommandByCaption(caption);
        if (!command || !command->IsTextCommand()) continue;
        // A command with a transform is timed by CoreTransform; otherwise its builder is timed by
        // CoreBuild.
        if (command->transform) {
            benchmark::RegisterBenchmark(BenchName("Core", caption).c_str(), CoreTransform,
                                         command->transform)
                ->Arg(1)
                ->Arg(10)
                ->Arg(0)
                ->Unit(benchmark::kMillisecond);
        } else {
            benchmark::RegisterBenchmark(BenchName("Core", caption).c_str(), CoreBuild, command->build)
                ->Arg(1)
                ->Arg(10)
                ->Arg(0)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const char* caption : kCaptions) {
        const CommandDef* command = FindCommandByCaption(caption);
        if (!command || !command->IsTextCommand()) continue;
        benchmark::RegisterBenchmark(BenchName("Command", caption).c_str(), WholeCommand, command)
            ->Arg(1)
            ->Arg(10)
            ->Arg(0)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace varnel
