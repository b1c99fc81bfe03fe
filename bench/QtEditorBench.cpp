// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Writing a book into the real editor widget and reading it back, as every
// command's working list and write-back does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>

#include "TestSupport.h"
#include "core/Memory.h"
#include "app/main/TextBoxAdapter.h"
#include "core/CommandTable.h"
#include "core/Document.h"
#include "formats/PalmDocFile.h"

namespace {

using namespace varnel;
using test::NullStatus;

// The real editor widget, shown at a fixed size, with the document on top.
struct EditorRig {
    QPlainTextEdit edit;
    TextBoxAdapter adapter{&edit};
    NullStatus status;
    Document doc{adapter, status};
    EditorRig() {
        edit.resize(800, 600);
        edit.show();
    }
};

// Whole text into the editor (as PutWorkingText without a selection), then
// the working list back out (GetWorkingLines).
void BM_EditorPutThenGet(benchmark::State& state) {
    std::string book = test::MakeBook(static_cast<std::size_t>(state.range(0)) << 20, 1);
    std::string other = test::MakeBook(static_cast<std::size_t>(state.range(0)) << 20, 2);
    EditorRig rig;
    Document& doc = rig.doc;
    bool flip = false;
    for (auto _ : state) {
        doc.PutWorkingText((flip = !flip) ? book : other);
        benchmark::DoNotOptimize(doc.GetWorkingLines());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

// A selection of half the book replaced and read back.
void BM_EditorSelectionRoundTrip(benchmark::State& state) {
    std::string book = test::MakeBook(static_cast<std::size_t>(state.range(0)) << 20, 1);
    EditorRig rig;
    TextBoxAdapter& adapter = rig.adapter;
    Document& doc = rig.doc;
    adapter.SetText(book);
    for (auto _ : state) {
        adapter.Select(book.size() / 4, book.size() / 2);
        Lines lines = doc.GetWorkingLines();
        doc.PutWorkingText(JoinLines(lines));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size() / 2));
}

// A whole text command on the whole book in the real editor: working list,
// transformation and write-back as one undo step. The book is put back
// between iterations, outside the timing.
void BM_CommandInEditor(benchmark::State& state, const char* caption) {
    std::string book = test::MakeBook(static_cast<std::size_t>(state.range(0)) << 20, 1);
    EditorRig rig;
    TextBoxAdapter& adapter = rig.adapter;
    Document& doc = rig.doc;
    TConfig settings;
    settings.UseSpaces = true;
    settings.NumSpaces = 2;
    std::string dataDir;
    CommandContext ctx{settings, dataDir, adapter};
    const CommandDef* command = FindCommandByCaption(caption);
    for (auto _ : state) {
        state.PauseTiming();
        adapter.SetText(book);
        state.ResumeTiming();
        RunTextCommand(doc, *command, ctx);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

// Opening a PalmDoc book into the editor: read, decode, and set as a new
// document (no undo step), as File > Open does.
void BM_OpenPdbIntoEditor(benchmark::State& state) {
    std::string book = test::MakeBook(static_cast<std::size_t>(state.range(0)) << 20, 1);
    test::TempDir dir;
    std::string path = dir.File("book.pdb");
    if (!SaveAsPalmDoc(path, book, {})) state.SkipWithError("could not write the book");
    EditorRig rig;
    TextBoxAdapter& adapter = rig.adapter;
    for (auto _ : state) {
        state.PauseTiming();
        adapter.LoadText("");
        state.ResumeTiming();
        adapter.LoadText(LoadPalmDocFile(path));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

}  // namespace

BENCHMARK(BM_OpenPdbIntoEditor)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_CommandInEditor, JoinLines, "Join Lines")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_CommandInEditor, RemoveExtraBlankLines, "Remove Extra Blank Lines")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_CommandInEditor, Indent, "Indent")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_CommandInEditor, TrimSpaces, "Trim Spaces")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_CommandInEditor, RemoveNumeric, "Remove Numeric")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_CommandInEditor, SplitLines, "Split Lines")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorPutThenGet)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorSelectionRoundTrip)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    KeepLargeBuffers();  // as the editor does
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
