// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The results panel with a full list: a book with an open quotation on every
// line gives the quote check its 100,000 findings (and more left out).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTreeView>

#include "TestSupport.h"
#include "app/main/TextBoxAdapter.h"
#include "app/panels/ChecksPanel.h"
#include "core/Document.h"

namespace {

using namespace varnel;

// `mib` MiB of lines each with a quotation left open.
std::string OpenQuotes(std::size_t mib) {
    const std::string line = "He said \"yes, and went on his way to the town.\r\n";
    std::string text;
    text.reserve((mib << 20) + line.size());
    while (text.size() < (mib << 20)) text += line;
    return text;
}

struct PanelRig {
    QPlainTextEdit edit;
    TextBoxAdapter adapter{&edit};
    test::NullStatus status;
    Document doc{adapter, status};
    ChecksPanel panel{doc, adapter, &edit, VARNEL_DATA_DIR};
    PanelRig() {
        edit.resize(800, 400);
        edit.show();
        panel.resize(800, 300);
    }
};

const CheckDef& Quotes() {
    return *FindCheck("quotes");
}

// Check, placing, filling the list and drawing the panel once.
void BM_QuoteCheckIntoPanel(benchmark::State& state) {
    PanelRig rig;
    rig.adapter.SetText(OpenQuotes(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        rig.panel.RunCheck(Quotes());
        rig.panel.View()->viewport()->repaint();
    }
    if (state.range(0) >= 10 && rig.panel.Findings().Size() != kMaxFindings)
        state.SkipWithError("the list is not full");
    state.counters["findings"] = static_cast<double>(rig.panel.Findings().Size());
}

// One character typed at the top of the 10 MB book with the list full
// (every finding moves), or, with 0, with the list empty.
void BM_TypingAboveAFullList(benchmark::State& state) {
    PanelRig rig;
    rig.adapter.SetText(OpenQuotes(10));
    if (state.range(0)) rig.panel.RunCheck(Quotes());
    for (auto _ : state) {
        rig.adapter.Select(0, 0);
        rig.adapter.ReplaceSelection("x");
    }
    if (rig.panel.Findings().Size() != (state.range(0) ? kMaxFindings : 0)) state.SkipWithError("wrong list");
}

// Sorting the full list by message, as a click on the heading does.
void BM_SortFullListByMessage(benchmark::State& state) {
    PanelRig rig;
    rig.adapter.SetText(OpenQuotes(10));
    rig.panel.RunCheck(Quotes());
    bool descending = false;
    for (auto _ : state) {
        rig.panel.View()->sortByColumn(3, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
    }
}

}  // namespace

BENCHMARK(BM_QuoteCheckIntoPanel)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypingAboveAFullList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortFullListByMessage)->Unit(benchmark::kMillisecond);
