// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The spell checker on the generated english.dic and on generated 1 MB and
// 10 MB books: loading the main list (file read, letter index and word set),
// building the word set alone, listing every unlisted word of a book (what
// varnel-batch --check-spelling does after loading), and the dialog's step
// to the next unlisted word when that word is at the very end of the book.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "TestSupport.h"
#include "core/FileIO.h"
#include "spell/kivSpeller.h"

namespace varnel {
namespace {

const std::string kMainList = std::string(VARNEL_BENCH_DATA_DIR) + "/english.dic";

const std::string& Book(std::int64_t megabytes) {
    static std::map<std::int64_t, std::string> books;
    auto it = books.find(megabytes);
    if (it == books.end())
        it = books.emplace(megabytes, test::MakeBook(static_cast<std::size_t>(megabytes) << 20, 7)).first;
    return it->second;
}

void BM_LoadMainDictionary(benchmark::State& state) {
    for (auto _ : state) {
        TkivSpeller s;
        s.LoadMainDictionary(kMainList);
        benchmark::DoNotOptimize(s.MainDictionary.data());
    }
}
BENCHMARK(BM_LoadMainDictionary)->Unit(benchmark::kMillisecond);

void BM_BuildWordSet(benchmark::State& state) {
    const std::string list = ReadFileBytes(kMainList);
    for (auto _ : state) {
        WordSet set;
        set.Build(list);
        benchmark::DoNotOptimize(set.size());
    }
}
BENCHMARK(BM_BuildWordSet)->Unit(benchmark::kMillisecond);

void BM_UnlistedWords(benchmark::State& state) {
    const std::string& book = Book(state.range(0));
    TkivSpeller s;
    s.LoadMainDictionary(kMainList);
    std::size_t found = 0;
    for (auto _ : state) found = s.UnlistedWords(book).size();
    state.counters["unlisted"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(book.size()));
}
BENCHMARK(BM_UnlistedWords)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A dialog that only records that a word was shown.
struct CountingView : SpellerView {
    int shown = 0;
    void SetAddVisible(bool) override {}
    void ShowWord(const std::string&, const std::string&) override { ++shown; }
    std::string EditText() const override { return {}; }
    void SetEditText(const std::string&) override {}
    void CloseOk() override {}
    bool Execute() override { return true; }
};

void BM_StepToNextUnlistedWord(benchmark::State& state) {
    // Only listed words, then one unlisted word at the end: the step scans the
    // whole book.
    TkivSpeller s;
    s.LoadMainDictionary(kMainList);
    std::string book;
    while (book.size() < (static_cast<std::size_t>(state.range(0)) << 20))
        book += "The cat sat on the mat.\r\n";
    book += "wrod\r\n";
    CountingView view;
    s.Dialog = &view;
    for (auto _ : state) {
        state.PauseTiming();
        s.CheckText = book;
        s.WordStart = s.WordEnd = 0;
        state.ResumeTiming();
        s.FindNextUnknown();
    }
    s.Dialog = nullptr;
    if (view.shown != static_cast<int>(state.iterations())) state.SkipWithError("the word was not found");
}
BENCHMARK(BM_StepToNextUnlistedWord)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel
