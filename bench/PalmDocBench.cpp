// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// PalmDoc codec speed: encode and decode MB/s on generated books and on the
// encoder's hard cases, and a whole save and open of a 10 MB book.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "TestSupport.h"
#include "core/FileIO.h"
#include "formats/DocFile.h"

namespace varnel {
namespace {

std::string LfBook(std::size_t bytes) {
    std::string s = test::MakeBook(bytes);
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

std::string RandomBytes(std::size_t n, std::string_view alphabet = {}) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(1, 255);
    std::string s(n, ' ');
    if (alphabet.empty()) {
        for (char& c : s) c = static_cast<char>(byte(rng));
    } else {
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        for (char& c : s) c = alphabet[pick(rng)];
    }
    return s;
}

// The inputs, by benchmark argument.
const std::string& Input(int which) {
    static const std::string inputs[] = {
        LfBook(1'000'000),      LfBook(10'000'000),           std::string(10'000'000, 'e'),
        RandomBytes(1'000'000), RandomBytes(1'000'000, "ab"),
    };
    return inputs[which];
}
const char* const kInputNames[] = {"book 1 MB", "book 10 MB", "one byte 10 MB", "random bytes 1 MB",
                                   "two letters 1 MB"};

std::vector<DataBuffer> Compressed(const std::string& text) {
    std::vector<DataBuffer> records;
    for (std::size_t at = 0; at < text.size(); at += TDocFile::kRecordTextSize)
        records.push_back(
            TDocFile::CompressRecord(std::string_view(text).substr(at, TDocFile::kRecordTextSize)));
    return records;
}

void BM_PalmDocEncode(benchmark::State& state) {
    const std::string& text = Input(static_cast<int>(state.range(0)));
    state.SetLabel(kInputNames[state.range(0)]);
    std::size_t out = 0;
    for (auto _ : state) {
        out = 0;
        for (std::size_t at = 0; at < text.size(); at += TDocFile::kRecordTextSize) {
            DataBuffer r =
                TDocFile::CompressRecord(std::string_view(text).substr(at, TDocFile::kRecordTextSize));
            out += r.size();
            benchmark::DoNotOptimize(r.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["ratio"] = static_cast<double>(out) / static_cast<double>(text.size());
}
BENCHMARK(BM_PalmDocEncode)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_PalmDocDecode(benchmark::State& state) {
    const std::string& text = Input(static_cast<int>(state.range(0)));
    state.SetLabel(kInputNames[state.range(0)]);
    const std::vector<DataBuffer> records = Compressed(text);
    std::string out;
    for (auto _ : state) {
        out.clear();
        for (const auto& r : records) TDocFile::Decompress(r, out);
        benchmark::DoNotOptimize(out.data());
    }
    if (out != text) state.SkipWithError("decoded text differs");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PalmDocDecode)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The whole save and open of a 10 MB book with CR LF line ends, file
// writing and reading included. The save runs with 1 and 2 encoding
// threads (wall time: the second thread's work counts).
void BM_PalmDocSaveBook(benchmark::State& state) {
    static const std::string book = test::MakeBook(10'000'000);
    test::TempDir dir;
    for (auto _ : state) {
        TDocFile doc = TDocFile::CreateNew(dir.File("b.pdb"), "Book", true);
        doc.EncodeThreads = static_cast<unsigned>(state.range(0));
        doc.SaveText(book);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.size()));
}
BENCHMARK(BM_PalmDocSaveBook)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same save as the PalmDoc format's row does it for Save, Save As and
// varnel-batch: the book's bytes made in memory (TDocFile::TextBytes), then
// written whole. Against BM_PalmDocSaveBook it shows what joining the
// records into one buffer costs.
void BM_PalmDocSaveBookBytes(benchmark::State& state) {
    static const std::string book = test::MakeBook(10'000'000);
    test::TempDir dir;
    for (auto _ : state) {
        TDocFile doc = TDocFile::CreateNew(dir.File("b.pdb"), "Book", true);
        doc.EncodeThreads = static_cast<unsigned>(state.range(0));
        WriteFileAtomic(dir.File("b.pdb"), doc.TextBytes(book));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.size()));
}
BENCHMARK(BM_PalmDocSaveBookBytes)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PalmDocOpenBook(benchmark::State& state) {
    static const std::string book = test::MakeBook(10'000'000);
    test::TempDir dir;
    TDocFile::CreateNew(dir.File("b.pdb"), "Book", true).SaveText(book);
    for (auto _ : state) {
        std::string text = TDocFile::CreateFromFile(dir.File("b.pdb")).GetText();
        if (text.size() != book.size()) state.SkipWithError("read text differs");
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.size()));
}
BENCHMARK(BM_PalmDocOpenBook)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel
