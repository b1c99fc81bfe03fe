// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// What reading and writing UTF-8 costs: a generated 10 MB book with accented
// letters, typographic quotes and Cyrillic words, opened and saved through
// the functions Open and Save As call, beside the same book in Windows-1252
// (the editor's text is UTF-8 for both); and the conversions alone, ASCII
// text beside accented text (the fast paths).
#include <benchmark/benchmark.h>

#include "TestSupport.h"
#include "core/FileIO.h"
#include "core/LineEnds.h"
#include "core/Unicode.h"
#include "formats/OpenSave.h"
#include "formats/TextEncoding.h"

namespace varnel {
namespace {

struct Books {
    test::TempDir dir;
    std::string ascii;  // the book before its accents, quotes and Cyrillic
    std::string ansi;   // the book as a Windows-1252 file
    std::string utf8;   // the same as a UTF-8 file, a Cyrillic word in it
    std::string text;   // the editor's text of the Windows-1252 file
    Books() {
        ascii = ansi = test::MakeBook(std::size_t{10} << 20);
        for (char& c : ascii) c = static_cast<char>(c & 0x7F);
        for (std::size_t i = 0; i < ansi.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(ansi[i]);
            if (c < 'a' || c > 'z') continue;
            if (i % 53 == 0)
                ansi[i] = '\xE9';
            else if (i % 89 == 0)
                ansi[i] = '\x93';
            else if (i % 131 == 0)
                ansi[i] = '\x94';
        }
        text = Cp1252ToUtf8(ansi);
        utf8 = ReplaceAll(text, " and ", " \xD0\xB8 ", Match::Exact);  // a Cyrillic word
        WriteFileAtomic(dir.File("ansi.txt"), ansi);
        WriteFileAtomic(dir.File("utf8.txt"), utf8);
    }
};

Books& Shared() {
    static Books books;
    return books;
}

void BM_OpenText(benchmark::State& state) {
    Books& b = Shared();
    const std::string name = b.dir.File(state.range(0) ? "utf8.txt" : "ansi.txt");
    for (auto _ : state) {
        FileEncoding found;
        benchmark::DoNotOptimize(LoadTextFile(name, &found));
    }
    state.SetLabel(state.range(0) ? "UTF-8 file" : "Windows-1252 file");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.ansi.size()));
}
BENCHMARK(BM_OpenText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SaveText(benchmark::State& state) {
    Books& b = Shared();
    const FileEncoding encoding{state.range(0) ? Encoding::Utf8 : Encoding::Windows1252, false};
    for (auto _ : state) benchmark::DoNotOptimize(SaveAsText(b.dir.File("out"), b.text, nullptr, encoding));
    state.SetLabel(state.range(0) ? "as UTF-8" : "as Windows-1252");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.ansi.size()));
}
BENCHMARK(BM_SaveText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The conversions alone: detection on a Windows-1252 book (what every open
// of such a book now pays: the whole book when it is ASCII only, up to the
// first accented letter otherwise), decoding and encoding a UTF-8 book.
void BM_DetectWindows1252(benchmark::State& state) {
    Books& b = Shared();
    const std::string& book = state.range(0) ? b.ansi : b.ascii;
    for (auto _ : state) benchmark::DoNotOptimize(IsUtf8WithMultiByte(book));
    state.SetLabel(state.range(0) ? "accented" : "ASCII only");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.size()));
}
BENCHMARK(BM_DetectWindows1252)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeUtf8(benchmark::State& state) {
    Books& b = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        std::string bytes = b.utf8;
        state.ResumeTiming();
        benchmark::DoNotOptimize(DetectAndDecode(std::move(bytes)));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.utf8.size()));
}
BENCHMARK(BM_DecodeUtf8)->Unit(benchmark::kMillisecond);

void BM_EncodeCp1252(benchmark::State& state) {
    Books& b = Shared();
    const std::string& text = state.range(0) ? b.text : b.ascii;
    for (auto _ : state) benchmark::DoNotOptimize(EncodeCp1252(text, ReferenceStyle::Html));
    state.SetLabel(state.range(0) ? "accented" : "ASCII only");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EncodeCp1252)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Decoding a Windows-1252 book as Open does: in the buffer it was read into
// (with room to grow), and into a new one.
void BM_DecodeCp1252(benchmark::State& state) {
    Books& b = Shared();
    const std::string& book = state.range(0) ? b.ansi : b.ascii;
    for (auto _ : state) {
        state.PauseTiming();
        std::string bytes;
        bytes.reserve(book.size() + book.size() / 16);
        bytes = book;
        state.ResumeTiming();
        if (state.range(1))
            Cp1252ToUtf8InPlace(bytes);
        else
            benchmark::DoNotOptimize(bytes = Cp1252ToUtf8(bytes));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetLabel(std::string(state.range(0) ? "accented" : "ASCII only") +
                   (state.range(1) ? ", in place" : ", copied"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.size()));
}
BENCHMARK(BM_DecodeCp1252)->Args({0, 1})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMillisecond);

// What every open, command and save of the editor's text pays once or twice:
// the check that its lines all end in CR LF and it holds no NUL.
void BM_IsEditorText(benchmark::State& state) {
    Books& b = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(IsEditorText(b.text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.text.size()));
}
BENCHMARK(BM_IsEditorText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel
