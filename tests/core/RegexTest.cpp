// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/Regex.h"

namespace varnel {
namespace {

using test::Escaped;

// The result of replacing every match of `pattern` in `input`, or "!" and
// the error's message.
std::string Replaced(const char* pattern, const char* replacement, const std::string& input) {
    // Any Error raised while compiling the pattern, building the replacement or replacing is
    // turned into "!" and its message, so the table below can give errors as expected outputs.
    try {
        Regex regex(pattern);
        // The replacement is built with the compiled regex, and the error cases below show its
        // group references being checked against the pattern's groups.
        RegexReplacement r(regex, replacement);
        return RegexReplaceAll(input, regex, r);
    } catch (const Error& e) {
        return std::string("!") + e.what();
    }
}

// In these cases ^ and $ work at each line, $ falls before the CR of a CR LF, and \n in a pattern
// matches one CR LF or one LF. In a replacement, \n writes whichever line end the text uses.
TEST(Regex, ReplaceTable) {
    struct Case {
        const char* name;
        const char* pattern;
        const char* replacement;
        std::string input, output;
    } cases[] = {
        // letter case of the match
        {"case-sensitive by default", "cat", "dog", "cat Cat", "dog Cat"},
        {"(?i) ignores case", "(?i)cat", "dog", "cat Cat CAT", "dog dog dog"},
        {"(?i) folds letters beyond ASCII", "(?i)école", "x", "ÉCOLE École", "x x"},
        // lines
        {"^ at every line, CR LF", "^", "> ", "a\r\nb\r\n", "> a\r\n> b\r\n"},
        {"^ at every line, LF", "^", "> ", "a\nb\n", "> a\n> b\n"},
        {"$ at every line end, before the CR", "$", ";", "a\r\nb", "a;\r\nb;"},
        {"$ at every line end, LF", "$", ";", "a\nb", "a;\nb;"},
        {". never crosses a line end", "a.b", "X", "a\r\nb a\nb a-b", "a\r\nb a\nb X"},
        {".+ stops at each line end", ".+", "X", "ab\r\ncd\nef", "X\r\nX\nX"},
        {"\\n matches CR LF", "-\\n", "", "hyph-\r\nen\r\n", "hyphen\r\n"},
        {"\\n matches LF", "-\\n", "", "hyph-\nen\n", "hyphen\n"},
        {"\\n matches one line end, not two", "a\\nb", "X", "a\r\n\r\nb a\r\nb", "a\r\n\r\nb X"},
        {"\\n in a class stands for CR and LF", "[^\\n]+", "X", "ab\r\ncd\n", "X\r\nX\n"},
        {"escaped backslash before n is no line end", "\\\\n", "X", "a\\nb", "aXb"},
        {"\\Q...\\E keeps \\n literal", "\\Q\\n\\E", "X", "a\\n\r\nb", "aX\r\nb"},
        {"\\n in the replacement writes CR LF in CR LF text", "; ", "\\n", "a; b\r\n", "a\r\nb\r\n"},
        {"\\n in the replacement writes LF in LF text", "; ", "\\n", "a; b\n", "a\nb\n"},
        {"page footers removed with their line end", "^Page \\d+ of \\d+\\n", "",
         "text\r\nPage 5 of 423\r\nmore\r\n", "text\r\nmore\r\n"},
        // replacement syntax
        {"numbered groups", "^(\\w+) (\\d+):(\\d+)", "$1 $2.$3", "Gen 1:1 In\r\nExo 2:3\r\n",
         "Gen 1.1 In\r\nExo 2.3\r\n"},
        {"${name}, \\1, $$, ${2} and $0", "(?<w>\\w+)@(\\d)", "${w}-\\1-$$-${2}0-$0", "ab@3",
         "ab-ab-$-30-ab@3"},
        {"a group that took no part is empty", "(a)|b", "[$1]", "ab", "[a][]"},
        {"escaped punctuation and a tab", "x", "\\$\\\\\\t", "x", "$\\\t"},
        {"\\U...\\E with full mappings", "(\\w+) (\\w+)", "\\U$1\\E $2", "straße élan", "STRASSE élan"},
        {"\\L...\\E", "(\\w+)", "\\L$1\\E!", "ÉCOLE", "école!"},
        {"\\u and \\l: one character", "(\\w+) (\\w+)", "\\u$1 \\l$2", "élan ÉCOLE", "Élan éCOLE"},
        {"\\u\\L: lower case, first letter capital", "\\w+", "\\u\\L$0", "hELLO wORLD", "Hello World"},
        {"\\U over literal text", "b", "\\Ux\\Ey", "abc", "aXyc"},
        // characters
        {"é is one character", "^.$", "X", "é\r\nab\r\n", "X\r\nab\r\n"},
        {"\\w knows letters beyond ASCII", "\\w+", "<$0>", "naïve café", "<naïve> <café>"},
        {"a character outside the BMP is one character", "a.b", "X",
         "a\xF0\x9F\x98\x80"
         "b",
         "X"},
        {"a stray byte that is no UTF-8 matches nothing", "t", "T", "\xE9t\xE9", "\xE9T\xE9"},
        // empty matches as Perl finds them
        {"empty match after a non-empty one", "x*", "-", "axc", "-a--c-"},
        {"empty pattern between every character", "", "-", "aé", "-a-é-"},
        {"empty matches step over CR LF as one", "x*", "-", "a\r\nb", "-a-\r\n-b-"},
        {"\\b", "\\b", "|", "ab cd", "|ab| |cd|"},
        // errors
        {"unclosed group", "(ab", "", "ab", "!missing closing parenthesis at offset 3"},
        {"error offset counts characters", "é(", "", "", "!missing closing parenthesis at offset 2"},
        {"error offset after a \\n", "\\n)", "", "", "!unmatched closing parenthesis at offset 2"},
        {"quantifier on nothing", "a|*", "", "", "!quantifier does not follow a repeatable item at offset 2"},
        {"replacement names a missing group", "(a)", "x$2", "",
         "!the replacement refers to group 2, which the pattern does not have at offset 1"},
        {"replacement names a missing group by name", "(a)", "${nope}", "",
         "!the pattern has no group named \"nope\" at offset 0"},
        {"replacement with an unknown escape", "a", "é\\q", "",
         "!unknown escape \\q in the replacement at offset 1"},
        {"replacement with a lone $", "a", "5$", "",
         "!a $ in the replacement must be followed by a group or another $ at offset 1"},
        {"nested quantifiers on a long line", "^(\\w+\\s?)*$", "", std::string(40, 'a') + "!",
         "!The pattern is too complex for this text"},
    };
    // Empty matches follow the Perl way: in "axc" the pattern x* matches empty at 0, then "x",
    // then empty again at 2 right after it, then empty at the end, giving "-a--c-". Error offsets
    // count the characters of the pattern as typed, so "é(" reports 2 rather than its byte length
    // 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Escaped(Replaced(c.pattern, c.replacement, c.input)), Escaped(c.output))
            << Escaped(c.input);
    }
}

TEST(Regex, FindCountAndOptions) {
    const std::string text = "One one\r\nONE two\r\none";
    Regex exact("one");
    Regex folded("one", true);
    // Only the two lowercase "one" match exactly; folding adds "One" and "ONE".
    EXPECT_EQ(exact.Count(text), 2u);
    EXPECT_EQ(folded.Count(text), 4u);
    // A range: only matches lying wholly inside count; ^ still sees the text
    // before the range.
    EXPECT_EQ(folded.Count(text, 4, 12), 2u);  // "one", "ONE"
    // From offset 4 the line starts are at 9 and 18, and only the "one" at 18 is lowercase, so
    // there is one match; offset 4 itself is no line start because the text before it is seen.
    EXPECT_EQ(Regex("^one").Count(text, 4), 1u);
    // Find from an offset, with the groups' offsets.
    auto m = Regex("(t)(x)?wo").Find(text, 3);
    // "two" lies at bytes 13 to 16. groups holds a start and an end per group after those of the
    // whole match, so index 2 is group 1's start and index 4 is group 2's start, npos since (x)?
    // took no part.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->start, 13u);
    EXPECT_EQ(m->end, 16u);
    EXPECT_EQ(m->groups[2], 13u);
    EXPECT_EQ(m->groups[4], std::string_view::npos);
    // From offset 20 only the final "e" is left, so nothing is found.
    EXPECT_FALSE(exact.Find(text, 20));
    // The error keeps PCRE2's message and the offset apart for the dialog.
    try {
        // The unclosed class is reported at offset 3, the end of the pattern, with the message
        // kept apart from the offset.
        Regex bad("ab[");
        ADD_FAILURE() << "no error";
    } catch (const ERegexSyntax& e) {
        EXPECT_EQ(e.Why(), "missing terminating ] for character class");
        EXPECT_EQ(e.Offset(), 3u);
    }
}

}  // namespace
}  // namespace varnel
