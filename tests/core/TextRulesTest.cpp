// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "TestSupport.h"
#include "core/Errors.h"
#include "core/TextRules.h"
#include "core/Unicode.h"

namespace varnel {
namespace {

using test::Escaped;

// A CR LF, a lone CR and a lone LF each end a line, and LF then CR is two ends. A final line end
// adds no empty line, and a NUL ends the whole text, so the bytes after it are dropped.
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

// Texts of every mix of line ends, against the rule written the plain way:
// the list sizes its room from a count of CR and LF bytes, and mixed ends
// ("\n\r" gives two lines from two bytes) must grow it on the way.
TEST(SplitLines, AgreesWithAPlainSplitOnRandomLineEnds) {
    // The reference split takes bytes up to the next CR or LF, then steps over two bytes for CR LF
    // and one otherwise. It stops when the last piece reaches the end, so a final line end adds no
    // empty line. It has no NUL rule, and no text here holds a NUL.
    auto plain = [](std::string_view text) {
        std::vector<std::string> lines;
        std::size_t p = 0;
        while (p < text.size()) {
            std::size_t q = p;
            while (q < text.size() && text[q] != '\r' && text[q] != '\n') ++q;
            lines.emplace_back(text.substr(p, q - p));
            if (q == text.size()) break;
            p = q + (text[q] == '\r' && q + 1 < text.size() && text[q + 1] == '\n' ? 2 : 1);
        }
        return lines;
    };
    std::mt19937 rng(11);
    // CR and LF each appear twice in the pool, so two bytes in three are line ends.
    const char pool[] = {'a', 'b', '\r', '\n', '\n', '\r'};
    // Half the texts are CR LF lines with now and then a pair of lone ends
    // ("\n\r", "\r" ... "\n"): as many CRs as LFs, as in the editor's text,
    // and still not CR LF throughout.
    const char* const pieces[] = {"a", "bb", "\r\n", "\r\n", "\r\n", "\n\r", "\r", "\n"};
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        if (round % 2 == 0) {
            text.assign(std::uniform_int_distribution<int>(0, 200)(rng), ' ');
            for (char& c : text) c = pool[std::uniform_int_distribution<int>(0, 5)(rng)];
        } else {
            // In about two odd rounds out of three only the first five pieces are drawn, so every
            // line end is CR LF; otherwise the lone ends "\n\r", "\r" and "\n" join in.
            const int lone = std::uniform_int_distribution<int>(0, 2)(rng) == 0 ? 8 : 5;
            for (int k = std::uniform_int_distribution<int>(0, 60)(rng); k > 0; --k)
                text += pieces[std::uniform_int_distribution<int>(0, lone - 1)(rng)];
        }
        const Lines got = SplitLines(text);
        const std::vector<std::string> want = plain(text);
        // Lines is copied into a vector for comparison, and its Text() must be every line followed
        // by CR LF.
        ASSERT_EQ(std::vector<std::string>(got.begin(), got.end()), want) << Escaped(text);
        std::string joined;
        for (const auto& line : want) joined += line + "\r\n";
        ASSERT_EQ(got.Text(), joined) << Escaped(text);
    }
}

// The list built line by line, changed at its end, copied and moved.
TEST(LinesList, BuildingAndChangingAtTheEnd) {
    Lines lines;
    lines.push_back("one");
    lines.emplace_back();
    lines.push_back("two  ");
    lines.AppendToLast("more");
    EXPECT_EQ(lines.Text(), "one\r\n\r\ntwo  more\r\n");
    // ResizeLast cuts "two  more" to its first three bytes.
    lines.ResizeLast(3);
    EXPECT_EQ(lines, (Lines{"one", "", "two"}));
    lines.pop_back();
    EXPECT_EQ(lines.back(), "");
    // pop_back removed "two", so the long line becomes the third.
    lines.push_back(std::string(5000, 'x'));  // past the first room
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].size(), 5000u);

    Lines copy = lines;
    // MutableLine gives write access to a line's bytes, and changing the copy must leave the
    // original alone.
    copy.MutableLine(0)[0] = 'O';
    EXPECT_EQ(copy.front(), "One");
    EXPECT_EQ(lines.front(), "one") << "a copy has its own text";
    Lines moved = std::move(copy);
    EXPECT_EQ(moved.front(), "One");
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from list is empty
    EXPECT_EQ(copy.Text(), "");
    copy.push_back("again");
    EXPECT_EQ(copy, (Lines{"again"}));
}

// Every line, the last included, gets CR LF, so one empty line is "\r\n" and no lines is the empty
// string; any mix of line ends comes back as CR LF.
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
    // Every byte whose upper case differs must map back through LowerAnsi, so the two tables agree
    // in both directions.
    for (int c = 0; c < 256; ++c) {
        unsigned char u = UpperAnsi(static_cast<unsigned char>(c));
        if (u != c) {
            EXPECT_EQ(LowerAnsi(u), c) << c;
        }
    }
    EXPECT_TRUE(SameTextAnsi("Caf\xC9", "cAF\xE9"));
    // Texts of different length are never the same.
    EXPECT_FALSE(SameTextAnsi("ab", "abc"));
}

// After a match the scan resumes past it, so "aaaa" gives two matches and "aaa" leaves one a over.
// Replacements are never searched again, and an empty find changes nothing. Sources, finds and
// results go through test::Ansi; the replacement is used as written.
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
        EXPECT_EQ(ReplaceAll(test::Ansi(c.source), test::Ansi(c.find), c.replace, c.match),
                  test::Ansi(c.result));
    }
}

// A growing result is built in one buffer of its final size (counted
// first), so its peak is the source plus the result; past the limit it
// stops before building anything.
TEST(ReplaceAll, GrowingResultIsSizedOnceAndStopsAtTheLimit) {
    const std::string source(100000, 'a');
    const std::string out = ReplaceAll(source, "a", "bcd");
    EXPECT_EQ(out.size(), 300000u);
    // A capacity equal to the size shows the 300000 bytes were sized once from the count, not
    // grown.
    EXPECT_EQ(out.capacity(), out.size()) << "the result outgrew its buffer";
    EXPECT_EQ(ReplaceAll(source, "a", "bcd", Match::IgnoreCase, 300000).size(), 300000u);
    // The limit bounds the result size: 300000 is allowed, and one byte less throws
    // EOutOfCapacity.
    EXPECT_THROW(ReplaceAll(source, "a", "bcd", Match::IgnoreCase, 299999), EOutOfCapacity);
}

TEST(Search, ForwardLastAndCount) {
    // Positions are 1-based and 0 means not found: "bc" sits at 2 and 5, so a start of 3 finds it
    // at 5. A start past the text, an empty text or an empty find gives 0. Matching ignores case
    // unless Match::Exact is passed.
    EXPECT_EQ(SearchForward("abcabc", "bc", 1), 2u);
    EXPECT_EQ(SearchForward("abcabc", "bc", 3), 5u);
    EXPECT_EQ(SearchForward("abcabc", "BC", 1, Match::Exact), 0u);
    EXPECT_EQ(SearchForward("abcabc", "BC", 1, Match::IgnoreCase), 2u);
    EXPECT_EQ(SearchForward("abc", "c", 3), 3u);
    EXPECT_EQ(SearchForward("abc", "c", 4), 0u) << "start beyond the text";
    EXPECT_EQ(SearchForward("", "c", 1), 0u);
    EXPECT_EQ(SearchForward("abc", "", 1), 0u);
    // SearchLast gives the 1-based start of the last occurrence, so in "ABxx" the default,
    // case-ignoring search finds "AB" at 1.
    EXPECT_EQ(SearchLast("a.b.c", "."), 4u);
    EXPECT_EQ(SearchLast("abc", "x"), 0u);
    EXPECT_EQ(SearchLast("ABab", "ab", Match::Exact), 3u);
    EXPECT_EQ(SearchLast("ABxx", "ab"), 1u);
    // Counted occurrences do not overlap, so "aa" appears twice in "aaaa", and an empty find
    // counts 0.
    EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2u);
    EXPECT_EQ(CountOccurrences("\"a\" \"b", "\""), 3u);
    EXPECT_EQ(CountOccurrences("abc", ""), 0u);
}

TEST(Search, CaseInsensitiveAgreesWithNaiveSearch) {
    // Horspool over folded bytes against a plain scan, on texts where shifts matter.
    std::string text = test::Ansi(test::MakeBook(20000, 7));
    for (const char* needle : {"the", "THE", "Darcy.", "caf\xC9", "e", "  ", "\r\n\r\n    ", "zzz"}) {
        std::string n = test::Ansi(needle);
        std::string up = UpperCaseText(text), upN = UpperCaseText(n);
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
        for (std::size_t i = 0; i < n; ++i)
            s += (static_cast<int>(rng() % 100) < bRate) ? 'b' : (rng() % 2 ? 'a' : 'A');
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        // Every third round the text has no 'b' at all, and every fifth round the needle is 700
        // a's, a 'b' and 5 A's, so long runs of the needle match before a comparison fails.
        std::string text = word(200 + rng() % 3000, round % 3 == 0 ? 0 : 2);
        std::string needle = word(1 + rng() % 1200, round % 2 ? 1 : 0);
        if (round % 5 == 0) needle = std::string(700, 'a') + "b" + std::string(5, 'A');
        // "<" has no other case: the search starts from it with memchr.
        if (round % 3 == 1) {
            std::replace(text.begin(), text.end(), 'b', '<');
            std::replace(needle.begin(), needle.end(), 'b', '<');
        }
        std::string up = UpperCaseAnsi(text), upN = UpperCaseAnsi(needle);
        // The start is any offset from 0 to the text's length, and the reference is
        // std::string::find on upper-cased copies, so FindFrom is expected to return npos when
        // there is no match.
        std::size_t from = rng() % (text.size() + 1);
        std::size_t expected = up.find(upN, from);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        EXPECT_EQ(FindFrom(text, needle, from), expected);
        std::string replaced;
        std::size_t last = 0;
        // The expected replacement puts "#" for each non-overlapping occurrence, found the same
        // way.
        for (std::size_t p = up.find(upN); p != std::string::npos; p = up.find(upN, p + upN.size())) {
            replaced += text.substr(last, p - last) + "#";
            last = p + upN.size();
        }
        replaced += text.substr(last);
        EXPECT_EQ(ReplaceAll(text, needle, "#"), replaced);
    }
}

TEST(WhiteSpace, EveryCodeUpTo32) {
    // Codes 1 to 32 count as white, so tab, 0x01 and 0x1F are trimmed along with spaces.
    EXPECT_EQ(TrimRightWhite("ab \t\x01\x1F "), "ab");
    EXPECT_EQ(TrimLeftWhite(" \t\x05x "), "x ");
    EXPECT_EQ(TrimWhite("\x20\xA0\x20"), "\xA0") << "no-break space (160) is not white";
    EXPECT_EQ(TrimWhite("   "), "");
}

// Leading spaces are allowed, but a tab or a trailing blank is not. Hex is written with $, 0x or
// x, and 32 bits of hex wrap to a negative value, so $FFFFFFFF is -1, while $100000000 is refused.
// Leading zeros are skipped, so $000000000FF is 255.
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
        // The value starts at 12345, so a refused text can be seen to leave it unchanged.
        std::int32_t v = 12345;
        EXPECT_EQ(TryParseInteger(c.text, v), c.ok);
        if (c.ok)
            EXPECT_EQ(v, c.value);
        else
            EXPECT_EQ(v, 12345) << "a refused text leaves the value alone";
    }
    try {
        // ParseInteger throws EConvertError instead, quoting the text with its trailing blank.
        ParseInteger("12 ");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12 ' is not a valid integer value");
    }
}

}  // namespace
}  // namespace varnel
