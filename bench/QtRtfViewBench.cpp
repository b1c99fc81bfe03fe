// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The rich-text view's document for a generated book: the book as RTF (what
// the Preview page shows for the RTF type) and as plain text (the TXT type).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextDocument>

#include "TestSupport.h"
#include "app/main/AnsiCodec.h"
#include "app/panels/RtfView.h"
#include "formats/Renderers.h"

namespace varnel {
namespace {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "varnel_qt_bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

void BM_RenderRichText(benchmark::State& state) {
    EnsureApplication();
    const bool asRtf = state.range(0) == 1;
    const std::string book = test::MakeBook(static_cast<std::size_t>(state.range(1)) << 20);
    test::TempDir dir;  // no header file: the bare text with \par marks
    const std::string text = asRtf ? "{\\rtf1 " + TextToRtf(book, dir.path()) : book;
    for (auto _ : state) {
        QTextDocument doc;
        RenderRichText(doc, text);
        benchmark::DoNotOptimize(doc.blockCount());
    }
}

void BM_DecodeAnsi(benchmark::State& state) {
    const std::string book = test::MakeBook(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        QString s = DecodeAnsi(book);
        benchmark::DoNotOptimize(s.data());
        std::string back = EncodeAnsi(s);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(book.size()));
}

BENCHMARK(BM_RenderRichText)
    ->ArgNames({"rtf", "MB"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 10})
    ->Args({1, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DecodeAnsi)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel
