// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The HTML Preview page of a generated book: the page Save As HTML writes,
// put into the preview's text browser by Qt's HTML reader (setHtml) and by
// our own reading of the page into a fresh document that the browser then
// shows, until the browser has shown it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextBrowser>
#include <QTextDocument>

#include "TestSupport.h"
#include "app/main/AnsiCodec.h"
#include "app/panels/HtmlView.h"
#include "formats/Renderers.h"

namespace varnel {
namespace {

void BM_HtmlPreview(benchmark::State& state) {
    const bool own = state.range(0) == 1;
    const std::string book = test::MakeBook(static_cast<std::size_t>(state.range(1)) << 20);
    test::TempDir dir;  // no header file: the page starts at its body
    const std::string dataDir = dir.path();
    QTextBrowser browser;
    browser.resize(800, 600);
    browser.show();
    QApplication::processEvents();
    for (auto _ : state) {
        // The text as the page shows it: renderer and decoding included.
        const QString html = DecodeAnsi(TextToHtml(book, dataDir));
        if (!own)
            browser.setHtml(html);
        else {
            // As the Preview page does: a fresh document, swapped in.
            auto* doc = new QTextDocument(&browser);
            doc->setDefaultFont(browser.document()->defaultFont());
            if (!RenderSimpleHtml(*doc, html)) state.SkipWithError("page not read by our reader");
            browser.setDocument(doc);
        }
        QApplication::processEvents();
        benchmark::DoNotOptimize(browser.document()->blockCount());
    }
}
BENCHMARK(BM_HtmlPreview)
    ->ArgNames({"own", "MB"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 10})
    ->Args({1, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace varnel
