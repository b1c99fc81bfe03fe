// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The one-pass tag conversion: it gives the step-by-step result whenever it
// answers, and declines exactly where the steps see each other's work.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/TextRules.h"
#include "markup/ReferenceMarkup.h"
#include "markup/TagConvert.h"
#include "markup/TagScan.h"

namespace varnel {
namespace {

using test::Escaped;

struct Step {
    std::string find, replace;
};

std::string StepByStep(std::string text, const std::vector<Step>& steps) {
    for (const Step& s : steps) text = ReplaceAll(text, s.find, s.replace);
    return text;
}

// Runs the pass; when it answers, its answer must be the chain's.
bool OnePass(const std::string& text, const std::vector<Step>& steps, std::string& out,
             std::size_t limit = std::string::npos) {
    std::vector<TagStep> views;
    for (const Step& s : steps) views.push_back({s.find, s.replace});
    const bool taken = ReplaceStepsInOnePass(text, views, limit, out);
    if (taken) {
        EXPECT_EQ(out, StepByStep(text, steps)) << Escaped(text);
    }
    return taken;
}

TEST(TagScan, TakesThePassOnlyWhereTheStepsCannotSeeEachOther) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Step> steps;
        bool taken;
    } cases[] = {
        {"marks of a tag table, letter case ignored",
         "[b]Bold[/B] and [i]it[/i], [B]again[/b].",
         {{"[/b]", "</b>"}, {"[b]", "<b>"}, {"[/i]", "</i>"}, {"[i]", "<i>"}},
         true},
        {"the same off mark for every tag: the first tag takes them all",
         "<span class=\"a\">x</span><span class=\"b\">y</span>",
         {{"<span class=\"a\">", "[a]"},
          {"</span>", "[/a]"},
          {"<span class=\"b\">", "[b]"},
          {"</span>", "[/b]"}},
         true},
        {"a later mark inside an earlier replacement", "[b]x", {{"[b]", "<i>"}, {"<i>", "I"}}, false},
        {"a later mark inside an earlier replacement of the same text",
         "aXa",
         {{"a", "bab"}, {"a", "c"}},
         false},
        {"an earlier mark inside a later replacement is not searched again",
         "<i>x",
         {{"[b]", "B"}, {"<i>", "[b]"}},
         true},
        {"a removal that joins a later mark", "[[a]b]", {{"[a]", ""}, {"[b]", "B"}}, false},
        {"a removal that joins an earlier mark", "[[a]b]", {{"[b]", "B"}, {"[a]", ""}}, true},
        {"a replacement that ends with the start of a later mark",
         "[x]b]",
         {{"[x]", "["}, {"[b]", "B"}},
         false},
        {"a mark that holds another", "<b>", {{"<b>", "B"}, {"b", "x"}}, false},
        {"a mark that ends with the start of another", "abc", {{"ab", "1"}, {"bc", "2"}}, false},
        {"a mark that ends with its own start", "***", {{"**", "<b>"}}, false},
        {"a line end in a replacement", "[p]x", {{"[p]", "\r\n"}}, false},
        {"a mark beyond ASCII", "\xC3\xA9t\xC3\xA9", {{"\xC3\xA9", "e"}}, false},
        {"a text without marks", "plain text", {{"[b]", "<b>"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(OnePass(c.text, c.steps, out), c.taken);
    }
}

// The pass refuses a table whose steps would grow the text past the limit,
// measured after each step as the steps measure it: here the first step
// grows past it and the second would shrink back.
TEST(TagScan, DeclinesWhereAStepWouldPassTheLimit) {
    std::string out;
    const std::vector<Step> steps = {{"[a]", "[aaaaaa]"}, {"[aaaaaa]", "[a]"}};
    EXPECT_FALSE(OnePass("[a][a][a]", steps, out, 20));
    EXPECT_TRUE(OnePass("[a][a][a]", {{"[a]", "[aaaaaa]"}}, out, 24));
    EXPECT_FALSE(OnePass("[a][a][a]", {{"[a]", "[aaaaaa]"}}, out, 23));
}

// Random tables of bracketed marks (the shape real tag tables have) over
// texts made of the same marks, their pieces and letters, so marks meet at
// removals and replacements hold marks of other tags. The conversion and
// Strip Text Tags must equal the step-by-step versions, whichever way they
// run; the pass must have answered for a good part of them.
TEST(TagScan, MatchesTheStepByStepVersionOnRandomBracketTables) {
    std::mt19937 rng(11);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const std::string letters = "abAB";
    auto mark = [&] {
        std::string s = pick(2) ? "[" : "[/";
        for (std::size_t i = 0, n = 1 + pick(2); i < n; ++i) s += letters[pick(letters.size())];
        return s + "]";
    };
    int taken = 0;
    const int rounds = 3000;
    for (int round = 0; round < rounds; ++round) {
        const std::size_t tags = 1 + pick(5);
        std::vector<std::string> names(tags, "t"), source, target;
        for (std::size_t k = 0; k < 2 * tags; ++k) {
            source.push_back(mark());
            const std::size_t kind = pick(4);
            target.push_back(kind == 0 ? "" : kind == 1 ? mark() : kind == 2 ? "<" + mark() + ">" : "x");
        }
        std::string text;
        for (std::size_t i = 0, n = pick(12); i < n; ++i) {
            const std::size_t kind = pick(4);
            text += kind == 0 ? source[pick(source.size())] : kind == 1 ? "[" : kind == 2 ? "]" : "ab";
        }
        SCOPED_TRACE(Escaped(text));
        const Lines in = SplitLines(text);
        Lines fast = in;
        ConvertTags(fast, names, source, target);
        ASSERT_EQ(fast, test::ReferenceConvert(in, names, source, target));
        ASSERT_EQ(StripTextTags(text, names, source), test::ReferenceStripTextTags(text, names, source));

        std::vector<Step> steps;
        for (std::size_t k = 0; k < tags; ++k) {
            const bool onFirst = source[2 * k].size() > source[2 * k + 1].size();
            const std::size_t first = onFirst ? 2 * k : 2 * k + 1, second = onFirst ? 2 * k + 1 : 2 * k;
            steps.push_back({source[first], target[first]});
            steps.push_back({source[second], target[second]});
        }
        std::string out;
        taken += OnePass(text, steps, out);
    }
    EXPECT_GT(taken, rounds / 3);
}

}  // namespace
}  // namespace varnel
