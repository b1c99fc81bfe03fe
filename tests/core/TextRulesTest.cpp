// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/TextRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "TestSupport.h"
#include "core/Errors.h"

namespace varnel {
namespace {

using test::Escaped;

TEST(SplitLines, Cases) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    } cases[] = {
        {"empty text gives no lines", "", {}},
        {"no line end", "abc", {"abc"}},
        {"final CR LF starts no empty line", "abc\r\n", {"abc"}},
        {"CR LF, lone CR and lone LF all end lines", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"LF CR is two line ends with an empty line between", "a\n\rb", {"a", "", "b"}},
        {"blank lines are kept", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
        {"a lone line end is one empty line", "\r\n", {""}},
        {"NUL ends the text", std::string("ab\0cd\r\nef", 9), {"ab"}},
        {"NUL at the start gives no lines", std::string("\0abc", 4), {}},
        {"bytes above 127 pass through", "caf\xE9\r\n\x81\x9D", {"caf\xE9", "\x81\x9D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitLines(c.text), c.lines) << Escaped(c.text);
    }
}

TEST(JoinLines, EveryLineEndsWithCrLf) {
    EXPECT_EQ(JoinLines({}), "");
    EXPECT_EQ(JoinLines({""}), "\r\n");
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinLines(SplitLines("x\ny\rz")), "x\r\ny\r\nz\r\n");
}

TEST(CaseFolding, Windows1252Letters) {
    EXPECT_EQ(UpperAnsi('a'), 'A');
    EXPECT_EQ(UpperAnsi(0xE9), 0xC9);  // e acute
    EXPECT_EQ(UpperAnsi(0x9A), 0x8A);  // s caron
    EXPECT_EQ(UpperAnsi(0xFF), 0x9F);  // y diaeresis
    EXPECT_EQ(UpperAnsi(0xF7), 0xF7);  // division sign is no letter
    EXPECT_EQ(UpperAnsi(0xDF), 0xDF);  // sharp s has no capital here
    EXPECT_EQ(LowerAnsi(0xC9), 0xE9);
    EXPECT_EQ(LowerAnsi(0xD7), 0xD7);  // multiplication sign
    for (int c = 0; c < 256; ++c) {
        unsigned char u = UpperAnsi(static_cast<unsigned char>(c));
        if (u != c) {
            EXPECT_EQ(LowerAnsi(u), c) << c;
        }
    }
    EXPECT_TRUE(SameTextAnsi("Caf\xC9", "cAF\xE9"));
    EXPECT_FALSE(SameTextAnsi("ab", "abc"));
}

TEST(ReplaceAll, Rule) {
    struct Case {
        const char* name;
        std::string source, find, replace;
        Match match;
        std::string result;
    } cases[] = {
        {"every occurrence, case ignored", "Abc abc ABC", "abc", "x", Match::IgnoreCase, "x x x"},
        {"exact match leaves other cases", "Abc abc ABC", "abc", "x", Match::Exact, "Abc x ABC"},
        {"occurrences do not overlap", "aaaa", "aa", "b", Match::IgnoreCase, "bb"},
        {"odd run leaves the tail", "aaa", "aa", "b", Match::IgnoreCase, "ba"},
        {"replacement is not searched again", "ab", "a", "aa", Match::IgnoreCase, "aab"},
        {"replacement containing find does not loop", "xx", "x", "xx", Match::Exact, "xxxx"},
        {"empty find changes nothing", "abc", "", "z", Match::IgnoreCase, "abc"},
        {"empty source gives empty", "", "a", "b", Match::IgnoreCase, ""},
        {"accented letters fold", "caf\xE9 CAF\xC9", "caf\xC9", "tea", Match::IgnoreCase, "tea tea"},
        {"deleting", "a\r\n\r\nb", "\r\n", "", Match::Exact, "ab"},
        {"find longer than source", "ab", "abc", "x", Match::IgnoreCase, "ab"},
        {"match at the very end", "xyzab", "AB", "!", Match::IgnoreCase, "xyz!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplaceAll(c.source, c.find, c.replace, c.match), c.result);
    }
}

TEST(Search, ForwardLastAndCount) {
    EXPECT_EQ(SearchForward("abcabc", "bc", 1), 2u);
    EXPECT_EQ(SearchForward("abcabc", "bc", 3), 5u);
    EXPECT_EQ(SearchForward("abcabc", "BC", 1, Match::Exact), 0u);
    EXPECT_EQ(SearchForward("abcabc", "BC", 1, Match::IgnoreCase), 2u);
    EXPECT_EQ(SearchForward("abc", "c", 3), 3u);
    EXPECT_EQ(SearchForward("abc", "c", 4), 0u) << "start beyond the text";
    EXPECT_EQ(SearchForward("", "c", 1), 0u);
    EXPECT_EQ(SearchForward("abc", "", 1), 0u);
    EXPECT_EQ(SearchLast("a.b.c", "."), 4u);
    EXPECT_EQ(SearchLast("abc", "x"), 0u);
    EXPECT_EQ(SearchLast("ABab", "ab", Match::Exact), 3u);
    EXPECT_EQ(SearchLast("ABxx", "ab"), 1u);
    EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2u);
    EXPECT_EQ(CountOccurrences("\"a\" \"b", "\""), 3u);
    EXPECT_EQ(CountOccurrences("abc", ""), 0u);
}

TEST(Search, CaseInsensitiveAgreesWithNaiveSearch) {
    // Horspool over folded bytes against a plain scan, on texts where shifts matter.
    std::string text = test::MakeBook(20000, 7);
    for (const char* needle : {"the", "THE", "Darcy.", "caf\xC9", "e", "  ", "\r\n\r\n    ", "zzz"}) {
        std::string n = needle;
        std::string up = UpperCaseAnsi(text), upN = UpperCaseAnsi(n);
        std::size_t expected = 0;
        for (std::size_t p = up.find(upN); p != std::string::npos; p = up.find(upN, p + upN.size()))
            ++expected;
        EXPECT_EQ(CountOccurrences(text, n), expected) << needle;
    }
}

TEST(Search, CaseInsensitiveOnRepetitiveTextsAgreesWithNaiveSearch) {
    // Texts and needles over "aAb" make Horspool's comparisons outgrow its
    // budget, so the linear search takes over midway; every occurrence and
    // every replacement must stay the same.
    std::mt19937 rng(17);
    auto word = [&rng](std::size_t n, int bRate) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += (static_cast<int>(rng() % 100) < bRate) ? 'b' : (rng() % 2 ? 'a' : 'A');
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        std::string text = word(200 + rng() % 3000, round % 3 == 0 ? 0 : 2);
        std::string needle = word(1 + rng() % 1200, round % 2 ? 1 : 0);
        if (round % 5 == 0) needle = std::string(700, 'a') + "b" + std::string(5, 'A');
        // "<" has no other case: the search starts from it with memchr.
        if (round % 3 == 1) {
            std::replace(text.begin(), text.end(), 'b', '<');
            std::replace(needle.begin(), needle.end(), 'b', '<');
        }
        std::string up = UpperCaseAnsi(text), upN = UpperCaseAnsi(needle);
        std::size_t from = rng() % (text.size() + 1);
        std::size_t expected = up.find(upN, from);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        EXPECT_EQ(FindFrom(text, needle, from), expected);
        std::string replaced;
        std::size_t last = 0;
        for (std::size_t p = up.find(upN); p != std::string::npos; p = up.find(upN, p + upN.size())) {
            replaced += text.substr(last, p - last) + "#";
            last = p + upN.size();
        }
        replaced += text.substr(last);
        EXPECT_EQ(ReplaceAll(text, needle, "#"), replaced);
    }
}

TEST(WhiteSpace, EveryCodeUpTo32) {
    EXPECT_EQ(TrimRightWhite("ab \t\x01\x1F "), "ab");
    EXPECT_EQ(TrimLeftWhite(" \t\x05x "), "x ");
    EXPECT_EQ(TrimWhite("\x20\xA0\x20"), "\xA0") << "no-break space (160) is not white";
    EXPECT_EQ(TrimWhite("   "), "");
}

TEST(ParseInteger, AcceptedAndRefusedForms) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    } cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"   42", true, 42},
        {"+7", true, 7},
        {"-7", true, -7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"$FF", true, 255},
        {"0x1f", true, 31},
        {"0X1F", true, 31},
        {"x10", true, 16},
        {"X10", true, 16},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"$000000000FF", true, 255},
        {"$100000000", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"+", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"\t5", false, 0},
        {"5 ", false, 0},
        {"+-5", false, 0},
        {"--5", false, 0},
        {"12a", false, 0},
        {"1.0", false, 0},
        {"0012", true, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        std::int32_t v = 12345;
        EXPECT_EQ(TryParseInteger(c.text, v), c.ok);
        if (c.ok) EXPECT_EQ(v, c.value);
        else EXPECT_EQ(v, 12345) << "a refused text leaves the value alone";
    }
    try {
        ParseInteger("12 ");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12 ' is not a valid integer value");
    }
}

}  // namespace
}  // namespace varnel
