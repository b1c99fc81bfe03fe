// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Open and Save As of a generated book in plain text, HTML and RTF, through
// the same functions the file commands call; and reading the RTF document for
// the rich-text view.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "TestSupport.h"
#include "core/FileIO.h"
#include "formats/OpenSave.h"
#include "formats/Renderers.h"
#include "markup/RtfReader.h"

namespace varnel {
namespace {

// The numeric value is passed as benchmark argument 0 and picks the branch in Save and Load; kTxt
// has no case of its own and reaches the default branch.
enum Format { kTxt, kHtm, kRtf };

// One temporary directory, shared by every benchmark, that holds the header files and the saved
// books; generated books are cached by size so each size is built once.
struct Fixture {
    test::TempDir dir;
    std::map<int, std::string> books;  // by size in MB
    Fixture() {
        // The headers go into the directory that Save later receives as dataDir, so the HTML and
        // RTF saves run with header files present.
        WriteFileAtomic(dir.File("header.htm"), "<HTML>\r\n<HEAD><TITLE></TITLE></HEAD>\r\n");
        WriteFileAtomic(dir.File("header.rtf"),
                        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\r\n");
    }
    // The entry that operator[] creates is empty, so the first call builds the book: mb = 10 gives
    // 10 << 20 = 10,485,760 bytes. Later calls return the cached string.
    const std::string& Book(int mb) {
        auto& b = books[mb];
        if (b.empty()) b = test::MakeBook(static_cast<std::size_t>(mb) << 20);
        return b;
    }
    // Each format and size gets its own file, for example format 2 and 10 MB give "book2_10", so
    // Open reads a file written in its own format.
    std::string Name(int format, int mb) const {
        return dir.File("book" + std::to_string(format) + "_" + std::to_string(mb));
    }
};

// A function-local static, so the fixture is built on first use and then shared by all benchmarks.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

bool Save(int format, const std::string& name, const std::string& text, const std::string& dataDir) {
    switch (format) {
        case kHtm:
            return SaveAsHtml(name, text, dataDir);
        case kRtf:
            return SaveAsRtf(name, text, dataDir);
        default:
            return SaveAsText(name, text);
    }
}

std::string Load(int format, const std::string& name) {
    switch (format) {
        case kHtm:
            return LoadHtmlFile(name);
        case kRtf:
            return LoadRtfFile(name);
        default:
            return LoadTextFile(name);
    }
}

void BM_Save(benchmark::State& state) {
    Fixture& f = Shared();
    const int format = static_cast<int>(state.range(0));
    const int mb = static_cast<int>(state.range(1));
    const std::string& book = f.Book(mb);
    const std::string name = f.Name(format, mb);
    for (auto _ : state) {
        if (!Save(format, name, book, f.dir.path())) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(book.size()));
}

void BM_Open(benchmark::State& state) {
    Fixture& f = Shared();
    const int format = static_cast<int>(state.range(0));
    const int mb = static_cast<int>(state.range(1));
    const std::string& book = f.Book(mb);
    const std::string name = f.Name(format, mb);
    // The file is written once, before timing, so each timed load reads a file in its own format.
    if (!Save(format, name, book, f.dir.path())) state.SkipWithError("save failed");
    for (auto _ : state) {
        std::string text = Load(format, name);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(book.size()));
}

void BM_ReadRtfForView(benchmark::State& state) {
    Fixture& f = Shared();
    // The RTF text is built once, outside the loop, and throughput counts RTF bytes, not book
    // bytes.
    const std::string rtf = TextToRtf(f.Book(static_cast<int>(state.range(0))), f.dir.path());
    for (auto _ : state) {
        RtfDocument doc = ReadRtf(rtf);
        benchmark::DoNotOptimize(doc.paragraphs.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
}

// Gives six cases per benchmark (three formats times 1 and 10 MB), timed by wall clock so disk
// waits count.
void FormatsAndSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"format", "MB"});
    for (int format : {kTxt, kHtm, kRtf})
        for (int mb : {1, 10}) b->Args({format, mb});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Save)->Apply(FormatsAndSizes);
BENCHMARK(BM_Open)->Apply(FormatsAndSizes);
BENCHMARK(BM_ReadRtfForView)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel
