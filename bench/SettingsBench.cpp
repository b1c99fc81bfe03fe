// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Reading and writing varnel.ini with a large tag table (varnel-batch reads
// it on every run).
#include <benchmark/benchmark.h>

#include "TestSupport.h"
#include "core/Settings.h"

namespace {

using namespace varnel;

// Each of the n entries adds one name to TagNames and an opening and a closing tag to each of
// HtmlTags, RtfTags and TxtTags, so n = 1000 gives 1000 names and 2000 entries in each tag list.
TConfig ManyTags(std::size_t n) {
    TConfig s;
    for (std::size_t i = 0; i < n; ++i) {
        s.TagNames.push_back("Tag name " + std::to_string(i));
        s.HtmlTags.push_back("<b" + std::to_string(i) + ">");
        s.HtmlTags.push_back("</b" + std::to_string(i) + ">");
        s.RtfTags.push_back("{\\b ");
        s.RtfTags.push_back("}");
        s.TxtTags.push_back("*");
        s.TxtTags.push_back("*");
    }
    return s;
}

// The file is written once before the loop, so every timed iteration reads the same file into a
// fresh TConfig; DoNotOptimize keeps the unused result from being dropped.
void BM_ReadSettingsWithTags(benchmark::State& state) {
    test::TempDir dir;
    WriteSettings(ManyTags(static_cast<std::size_t>(state.range(0))), dir.path());
    for (auto _ : state) {
        TConfig s;
        ReadSettings(s, dir.path());
        benchmark::DoNotOptimize(s);
    }
}

void BM_WriteSettingsWithTags(benchmark::State& state) {
    test::TempDir dir;
    TConfig s = ManyTags(static_cast<std::size_t>(state.range(0)));
    // This untimed first write means every timed write finds the file already there.
    WriteSettings(s, dir.path());
    for (auto _ : state) WriteSettings(s, dir.path());
}

BENCHMARK(BM_ReadSettingsWithTags)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSettingsWithTags)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
