// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Regular expressions (core/Regex.h) on generated 1 MB and 10 MB books: the
// dialogs' live count and Replace All with a replacement on every line.
#include <benchmark/benchmark.h>

#include "TestSupport.h"
#include "core/Regex.h"
#include "core/TextRules.h"

namespace {

using namespace varnel;

// The generated book with "Book C:V " before every line (blank ones too),
// so `^(\w+) (\d+):(\d+)` matches once a line.
std::string VerseBook(std::size_t bytes) {
    const std::string prose = test::MakeBook(bytes, 1);
    std::string out;
    out.reserve(prose.size() + prose.size() / 5);
    std::size_t line = 0, at = 0;
    while (at < prose.size() && out.size() < bytes) {
        const std::size_t end = prose.find("\r\n", at);
        out += "Gen\xC3\xA8se " + std::to_string(line / 30 + 1) + ":" + std::to_string(line % 30 + 1) + " ";
        out.append(prose, at, end - at + 2);
        at = end + 2;
        ++line;
    }
    return out;
}

const std::string& Book(std::int64_t megabytes) {
    static std::string one = VerseBook(1 << 20);
    static std::string ten = VerseBook(10 << 20);
    return megabytes == 1 ? one : ten;
}

void Count(benchmark::State& state, const char* pattern, bool ignoreCase) {
    const std::string& book = Book(state.range(0));
    const Regex regex(pattern, ignoreCase);
    std::size_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(n = regex.Count(book));
    state.counters["matches"] = static_cast<double>(n);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

// The live count as the dialog runs it: a verse reference, a word ignoring
// case, a pattern that never matches but must try every word.
void BM_RegexCountVerse(benchmark::State& state) {
    Count(state, "^(\\w+) (\\d+):(\\d+)", false);
}
void BM_RegexCountWord(benchmark::State& state) {
    Count(state, "\\bthe\\b", true);
}
void BM_RegexCountNone(benchmark::State& state) {
    Count(state, "\\w+q\\b", false);
}

void BM_RegexReplaceVerse(benchmark::State& state) {
    const std::string& book = Book(state.range(0));
    const Regex regex("^(\\w+) (\\d+):(\\d+)");
    const RegexReplacement replacement(regex, "$1 $2.$3");
    for (auto _ : state) benchmark::DoNotOptimize(RegexReplaceAll(book, regex, replacement));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

void BM_RegexReplaceCase(benchmark::State& state) {
    const std::string& book = Book(state.range(0));
    const Regex regex("\\b(\\w)(\\w*)");
    const RegexReplacement replacement(regex, "\\U$1\\E$2");
    for (auto _ : state) benchmark::DoNotOptimize(RegexReplaceAll(book, regex, replacement));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

BENCHMARK(BM_RegexCountVerse)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexCountWord)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexCountNone)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexReplaceVerse)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexReplaceCase)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
