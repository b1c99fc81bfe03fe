// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Reflow Book in the core on 1 MB and 10 MB of paged text (the emma-layout
// fixture, pages with form feeds, odd and even heads, split words, verse,
// repeated), and on the bad inputs at 10 MB: one line, nothing but form
// feeds, one page of short lines, every line a number.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <unordered_set>

#include "cleanup/Reflow.h"
#include "core/FileIO.h"
#include "core/TextRules.h"

namespace varnel {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

const std::string& Input(std::int64_t kind, std::int64_t megabytes) {
    static std::map<std::pair<std::int64_t, std::int64_t>, std::string> inputs;
    auto key = std::make_pair(kind, megabytes);
    auto it = inputs.find(key);
    if (it != inputs.end()) return it->second;
    const std::size_t size = static_cast<std::size_t>(megabytes) * kMiB;
    std::string text;
    switch (kind) {
        case 0: {
            const std::string book = ReadFileBytes(VARNEL_BENCH_FIXTURES "/reflow/emma-layout.txt");
            while (text.size() < size) text += book;
            break;
        }
        case 1:
            text.assign(size, 'x');
            break;
        case 2:
            text.assign(size, '\f');
            break;
        case 3:
            while (text.size() < size) text += "a short line of a very long page\n";
            break;
        default:
            for (int i = 1; text.size() < size; ++i) text += std::to_string(i % 100000) + "\n";
    }
    return inputs.emplace(key, std::move(text)).first->second;
}

const std::unordered_set<std::string>& Words() {
    static const std::unordered_set<std::string> words = [] {
        std::unordered_set<std::string> w;
        for (std::string_view l : SplitLines(ReadFileBytes(VARNEL_BENCH_DATA_DIR "/english.dic")))
            w.emplace(l);
        return w;
    }();
    return words;
}

void BM_Reflow(benchmark::State& state) {
    const Lines lines = SplitLines(Input(state.range(0), state.range(1)));
    const auto& words = Words();
    const KnownWord known = [&](std::string_view w) { return words.count(std::string(w)) > 0; };
    for (auto _ : state) {
        ReflowReport report;
        Lines out = Reflow(lines, ReflowMode::Book, known, &report);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(lines.TextSize()));
}
// Arguments: the input (0 paged book, 1 one line, 2 form feeds, 3 one long
// page, 4 every line a number) and its size in MiB.
BENCHMARK(BM_Reflow)
    ->Args({0, 1})
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({2, 10})
    ->Args({3, 10})
    ->Args({4, 10})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel
