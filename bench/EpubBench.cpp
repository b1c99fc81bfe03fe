// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// EPUB: a generated book written as an EPUB, and an EPUB opened.
#include <benchmark/benchmark.h>

#include "TestSupport.h"
#include "formats/Epub.h"

namespace varnel {
namespace {

// Cuts a generated book into 50,000-byte pieces and puts a "Chapter n" heading between blank lines
// before each piece. A 1 MiB book of 1,048,576 bytes therefore gets 21 chapters, and a cut may
// fall inside a line.
std::string Chaptered(std::size_t bytes) {
    const std::string book = test::MakeBook(bytes);
    std::string text;
    std::size_t chapter = 0;
    for (std::size_t at = 0; at < book.size(); at += 50000) {
        text += "\r\n\r\nChapter " + std::to_string(++chapter) + "\r\n\r\n";
        text += book.substr(at, 50000);
    }
    return text;
}

// Times WriteEpub on the chaptered text. Throughput counts the text's bytes.
void BM_WriteEpub(benchmark::State& state) {
    const std::string text = Chaptered(static_cast<std::size_t>(state.range(0)));
    EpubWriteOptions options;
    for (auto _ : state) benchmark::DoNotOptimize(WriteEpub(text, {"Bench", "Varnel", "en", ""}, options));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WriteEpub)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

// Writes the EPUB once, outside the loop, and then times only ReadEpub. Throughput counts the
// EPUB's bytes, not the text's.
void BM_ReadEpub(benchmark::State& state) {
    EpubWriteOptions options;
    const std::string bytes =
        WriteEpub(Chaptered(static_cast<std::size_t>(state.range(0))), {"Bench", "Varnel", "en", ""}, options);
    for (auto _ : state) benchmark::DoNotOptimize(ReadEpub(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadEpub)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel
