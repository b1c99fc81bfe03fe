// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Find Next and Replace All of the dialogs in the real editor widget, on a
// generated book whose last line holds the only match.
#include <benchmark/benchmark.h>

#include <QPlainTextEdit>

#include "TestSupport.h"
#include "app/main/TextBoxAdapter.h"
#include "cleanup/FindReplace.h"
#include "cleanup/ReplaceAll.h"
#include "core/Document.h"

namespace {

using namespace varnel;

struct SearchRig {
    QPlainTextEdit edit;
    TextBoxAdapter adapter{&edit};
    test::NullStatus status;
    Document doc{adapter, status};
    SearchRig() {
        edit.resize(800, 600);
        edit.show();
    }
};

// Find Next from the top to the last line: the whole text read from the
// widget, searched, and the match selected and scrolled into view.
// With `edited`, a character is typed at the top before each search (outside
// the timing), so the search reads the widget's text afresh; without, the
// text read for the search before is still valid, as when the user presses
// Find Next again.
void BM_FindNextToLastLine(benchmark::State& state, Match match, bool edited) {
    std::string book = test::MakeBook(static_cast<std::size_t>(state.range(0)) << 20, 1) + "Zyzzyva\r\n";
    SearchRig rig;
    rig.adapter.SetText(book);
    for (auto _ : state) {
        state.PauseTiming();
        if (edited) {
            rig.adapter.Select(0, 1);
            rig.adapter.ReplaceSelection(" ");
        }
        rig.adapter.Select(0, 0);
        state.ResumeTiming();
        if (!FindNextInEditor(rig.adapter, "Zyzzyva^p", match)) state.SkipWithError("not found");
    }
    if (rig.adapter.SelStart() != book.size() - 9) state.SkipWithError("wrong match");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

// Replace All of a common word in the whole book, as one undo step.
void BM_ReplaceAllInEditor(benchmark::State& state) {
    std::string book = test::MakeBook(static_cast<std::size_t>(state.range(0)) << 20, 1);
    SearchRig rig;
    for (auto _ : state) {
        state.PauseTiming();
        rig.adapter.SetText(book);
        state.ResumeTiming();
        ReplaceAllInDocument(rig.doc, "the", "THE", Match::IgnoreCase);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

}  // namespace

BENCHMARK_CAPTURE(BM_FindNextToLastLine, IgnoreCase, Match::IgnoreCase, false)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindNextToLastLine, MatchCase, Match::Exact, false)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindNextToLastLine, AfterAnEdit, Match::IgnoreCase, true)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllInEditor)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);
