// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Strip HTML, Strip RTF and the tag conversion on 10 MB inputs, the ordinary
// ones and the ones that cost the most: a page of HTML, "<" and "&#"
// repeated, a million numeric references, nested and unclosed RTF groups, a
// million RTF control words, and tables of 20 and of 10,000 tags converted
// over a book.
// "Core/..." times the routine on the joined text (or ConvertTags on the
// working list); "Command/..." the whole command through the document frame
// on a MemoryEditor. bench/run.py 'Tags|Html' times varnel-batch on the same
// inputs as a whole process.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "TestSupport.h"
#include "core/CommandTable.h"
#include "core/MemoryEditor.h"
#include "markup/Strip.h"
#include "markup/TagConvert.h"

namespace varnel {
namespace {

constexpr std::size_t kSize = 10u << 20;

std::string Repeat(const std::string& unit, std::size_t size = kSize) {
    std::string s;
    s.reserve(size + unit.size());
    while (s.size() < size) s += unit;
    return s;
}

// A book with every line made a paragraph with markup and references.
std::string HtmlPage() {
    const std::string book = test::MakeBook(kSize * 3 / 4, 5);
    std::string s = "<html><head><title>Book</title></head><body>\r\n";
    std::size_t from = 0;
    while (from < book.size() && s.size() < kSize) {
        const std::size_t end = book.find("\r\n", from);
        const std::string line = book.substr(from, end - from);
        from = end + 2;
        if (line.empty()) continue;
        s += "<p class=\"body\">" + line + " <i>so</i> &amp; caf&#233;&hellip;</p>\r\n";
    }
    return s + "</body></html>\r\n";
}

// Tag k's text marks are "[tk]" and "[/tk]"; every line of the book is set
// in one of them.
TConfig Tags(int count) {
    TConfig s;
    for (int k = 0; k < count; ++k) {
        const std::string n = std::to_string(k);
        s.TagNames.push_back("Tag" + n);
        s.TxtTags.insert(s.TxtTags.end(), {"[t" + n + "]", "[/t" + n + "]"});
        s.HtmlTags.insert(s.HtmlTags.end(), {"<span class=\"t" + n + "\">", "</span>"});
        s.RtfTags.insert(s.RtfTags.end(), {"{\\cs" + n + " ", "}"});
    }
    return s;
}

std::string MarkedBook(int tags) {
    const std::string book = test::MakeBook(kSize * 9 / 10, 9);
    std::string s;
    std::size_t from = 0;
    int k = 0;
    while (from < book.size()) {
        const std::size_t end = book.find("\r\n", from);
        const std::string n = std::to_string(k++ % tags);
        s += "[t" + n + "]" + book.substr(from, end - from) + "[/t" + n + "]\r\n";
        from = end + 2;
    }
    return s;
}

const std::string& Input(const std::string& name) {
    static std::map<std::string, std::string> inputs;
    auto it = inputs.find(name);
    if (it != inputs.end()) return it->second;
    std::string s;
    if (name == "html") s = HtmlPage();
    if (name == "lt") s = Repeat("<");
    if (name == "amphash") s = Repeat("&#");
    if (name == "refs") s = Repeat("&#65;word\r\n");  // 1,048,576 references
    if (name == "nested") s = std::string(kSize / 2, '{') + std::string(kSize / 2, '}');
    if (name == "unclosed") s = Repeat("{a");
    if (name == "words") s = Repeat("\\i1 wordy ");  // 1,048,576 control words
    if (name == "book") s = MarkedBook(20);
    if (name == "book10000") s = MarkedBook(10000);
    return inputs.emplace(name, std::move(s)).first->second;
}

const ProgressFn kNoProgress = [](std::int64_t, std::int64_t) {};

void CoreStripHtml(benchmark::State& state, const std::string& name) {
    const std::string& text = Input(name);
    for (auto _ : state) benchmark::DoNotOptimize(StripHtml(text, kNoProgress));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void CoreStripRtf(benchmark::State& state, const std::string& name) {
    const std::string& text = Input(name);
    for (auto _ : state) benchmark::DoNotOptimize(StripRtf(text, kNoProgress));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void CoreConvert(benchmark::State& state, int tagCount, const std::string& name) {
    const Lines source = SplitLines(Input(name));
    const TConfig tags = Tags(tagCount);
    for (auto _ : state) {
        state.PauseTiming();
        Lines lines = source;
        state.ResumeTiming();
        ConvertTags(lines, tags.TagNames, tags.TxtTags, tags.HtmlTags);
        benchmark::DoNotOptimize(lines.Text().data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Input(name).size()));
}

// The whole command in the frame: working list, routine, write-back.
void Command(benchmark::State& state, const char* caption, const std::string& name, int tagCount = 20) {
    const std::string& text = Input(name);
    const TConfig settings = Tags(tagCount);
    const std::string dir = "./";
    MemoryEditor editor;
    test::NullStatus status;
    Document doc(editor, status);
    const CommandDef& command = *FindCommandByCaption(caption);
    for (auto _ : state) {
        state.PauseTiming();
        editor.SetText(text);
        state.ResumeTiming();
        RunTextCommand(doc, command, CommandContext{settings, dir, editor});
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

#define VARNEL_MARKUP_BENCH(fn, label, ...) \
    BENCHMARK_CAPTURE(fn, label, __VA_ARGS__)->Unit(benchmark::kMillisecond)->MinTime(0.5)

VARNEL_MARKUP_BENCH(CoreStripHtml, html_page, std::string("html"));
VARNEL_MARKUP_BENCH(CoreStripHtml, lt_repeated, std::string("lt"));
VARNEL_MARKUP_BENCH(CoreStripHtml, amp_hash_repeated, std::string("amphash"));
VARNEL_MARKUP_BENCH(CoreStripHtml, million_references, std::string("refs"));
VARNEL_MARKUP_BENCH(CoreStripRtf, nested_groups, std::string("nested"));
VARNEL_MARKUP_BENCH(CoreStripRtf, unclosed_groups, std::string("unclosed"));
VARNEL_MARKUP_BENCH(CoreStripRtf, million_control_words, std::string("words"));
VARNEL_MARKUP_BENCH(CoreConvert, twenty_tags_text_2_html, 20, std::string("book"));
VARNEL_MARKUP_BENCH(CoreConvert, ten_thousand_tags_text_2_html, 10000, std::string("book10000"));

VARNEL_MARKUP_BENCH(Command, strip_html_page, "Strip HTML Tags", std::string("html"));
VARNEL_MARKUP_BENCH(Command, strip_html_million_references, "Strip HTML Tags", std::string("refs"));
VARNEL_MARKUP_BENCH(Command, strip_rtf_million_control_words, "Strip RTF Tags", std::string("words"));
VARNEL_MARKUP_BENCH(Command, text_2_html_twenty_tags, "Text 2 Html", std::string("book"));
VARNEL_MARKUP_BENCH(Command, strip_text_tags_twenty_tags, "Strip Text Tags", std::string("book"));
VARNEL_MARKUP_BENCH(Command, text_2_html_ten_thousand_tags, "Text 2 Html", std::string("book10000"), 10000);
VARNEL_MARKUP_BENCH(Command, strip_text_tags_ten_thousand_tags, "Strip Text Tags", std::string("book10000"),
                    10000);

}  // namespace
}  // namespace varnel
