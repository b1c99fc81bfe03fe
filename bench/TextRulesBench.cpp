// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The shared text rules on generated 1 MB and 10 MB books.
#include <benchmark/benchmark.h>

#include "TestSupport.h"
#include "core/TextRules.h"

namespace {

using namespace varnel;

// Both books are generated on the first call and kept for the whole run; any argument other than 1
// returns the 10 MB book.
const std::string& Book(std::int64_t megabytes) {
    static std::string one = test::MakeBook(1 << 20, 1);
    static std::string ten = test::MakeBook(10 << 20, 1);
    return megabytes == 1 ? one : ten;
}

void BM_SplitLines(benchmark::State& state) {
    const std::string& book = Book(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(SplitLines(book));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

void BM_JoinLines(benchmark::State& state) {
    // The book is split once outside the loop, so only the join is timed; the byte count uses the
    // book's size, not the lines'.
    Lines lines = SplitLines(Book(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(JoinLines(lines));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Book(state.range(0)).size()));
}

void BM_ReplaceAllExact(benchmark::State& state) {
    const std::string& book = Book(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(book, "Darcy", "Bingley", Match::Exact));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

void BM_ReplaceAllIgnoreCase(benchmark::State& state) {
    const std::string& book = Book(state.range(0));
    // The needle is lower case, so its matches on a capitalised "Darcy" come only through case
    // folding.
    for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(book, "darcy", "Bingley", Match::IgnoreCase));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

void BM_ReplaceAllLineEnds(benchmark::State& state) {
    const std::string& book = Book(state.range(0));
    // Every line end matches, so one replacement is made per line and the result is one long line.
    for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(book, "\r\n", " ", Match::Exact));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

void BM_CountIgnoreCase(benchmark::State& state) {
    const std::string& book = Book(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(CountOccurrences(book, "the"));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

}  // namespace

// The worst case of case-insensitive search: a 5,002-byte needle of "a"
// with one "b" over 10 MiB of "a" (quadratic under Horspool's rule alone).
void BM_ReplaceAllIgnoreCaseRepetitive(benchmark::State& state) {
    // The needle is 5000 'a' then "ba", 5002 bytes; the text holds no 'b', so no match is ever
    // found and every position is tried.
    static const std::string text(10 << 20, 'a');
    const std::string needle = std::string(5000, 'a') + "ba";
    // Argument 1 times the case-insensitive search and 0 the exact one, on the same text and
    // needle.
    const Match match = state.range(0) ? Match::IgnoreCase : Match::Exact;
    for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(text, needle, "x", match));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_ReplaceAllIgnoreCaseRepetitive)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitLines)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinLines)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllExact)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllIgnoreCase)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllLineEnds)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountIgnoreCase)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
