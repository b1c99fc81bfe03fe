// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Tag conversion and Strip Text Tags: the order rules of SwapTagPair, the
// table rules of the commands, the fast conversion against the step-by-step
// one on random tables, and the commands read from varnel.ini.
#include "markup/TagConvert.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/MemoryEditor.h"
#include "markup/ReferenceMarkup.h"

namespace varnel {
namespace {

using test::Escaped;

TEST(SwapTagPair, OrderOfTheTwoReplacements) {
    struct Case {
        const char* name;
        std::string text, findOn, findOff, replaceOn, replaceOff, out;
    };
    const std::vector<Case> cases = {
        {"plain pair", "a [b]x[/b] c", "[b]", "[/b]", "<b>", "</b>", "a <b>x</b> c"},
        {"equal on and off texts: every mark becomes the off replacement", "*a* b *c*", "*", "*", "<b>", "</b>",
         "</b>a</b> b </b>c</b>"},
        {"on is a prefix of off: off first, the rest become on", "@x@1 @", "@", "@1", "ON", "OFF",
         "ONxOFF ON"},
        {"on longer than off: on first", "<<a> <", "<<", "<", "[", "]", "[a> ]"},
        {"one mark inside the other: the longer goes first, so the inner one is not taken from it", "<b>x</b>",
         "b>", "</b>", "[", "]", "<[x]"},
        {"the second replacement sees what the first inserted", "x_", "_", "x", "ON", "_", "ONON"},
        {"capitals match small letters, replacement as written", "<i>a</I> <I>b</i>", "<I>", "</i>", "\\I ",
         "\\i0 ", "\\I a\\i0  \\I b\\i0 "},
        {"accented letters fold through the code page", "\xE9t\xC9", "\xC9", "\xE9T", "[", "]", "]["},
        {"empty replacements remove", "[b]x[/b]", "[b]", "[/b]", "", "", "x"},
        {"no match leaves the text", "plain", "[b]", "[/b]", "<b>", "</b>", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Escaped(SwapTagPair(c.text, c.findOn, c.findOff, c.replaceOn, c.replaceOff)), Escaped(c.out));
    }
}

struct Table {
    std::vector<std::string> names, html, rtf, txt;
};

// Bold, italic, a tag with no text marks, a tag with only a text on mark.
Table Sample() {
    return {{"Bold", "Italic", "Under", "Half"},
            {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<s>", "</s>"},
            {"{\\b ", "}", "{\\i ", "}", "{\\ul ", "}", "", ""},
            {"*", "*", "_", "_", "", "", "~", ""}};
}

TEST(ConvertTags, TableRules) {
    struct Case {
        const char* name;
        Lines in;
        std::vector<std::string> Table::*source;
        std::vector<std::string> Table::*target;
        Lines out;
    };
    const std::vector<Case> cases = {
        {"text to html: equal marks give the off mark; a tag with an empty source mark is skipped",
         {"*bold* and _it_ ~x~"},
         &Table::txt,
         &Table::html,
         {"</b>bold</b> and </i>it</i> ~x~"}},
        {"html to rtf, capitals in the text", {"<B>x</B> <u>y</U>"}, &Table::html, &Table::rtf, {"{\\b x} {\\ul y}"}},
        {"rtf to html: the shared off text } is all taken by the first tag", {"{\\b x} {\\i y}"}, &Table::rtf,
         &Table::html, {"<b>x</b> <i>y</b>"}},
        {"html to text: an empty target removes", {"<u>x</u> <s>y</s>"}, &Table::html, &Table::txt, {"x ~y"}},
        {"no matching text: unchanged", {"plain", "", "lines"}, &Table::html, &Table::rtf, {"plain", "", "lines"}},
        {"nothing to convert", {}, &Table::txt, &Table::html, {}},
    };
    const Table t = Sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines lines = c.in;
        ConvertTags(lines, t.names, t.*c.source, t.*c.target);
        EXPECT_EQ(lines, c.out);
        EXPECT_EQ(test::ReferenceConvert(c.in, t.names, t.*c.source, t.*c.target), c.out);
    }
}

TEST(ConvertTags, LaterTagsWorkOnEarlierResultsAndLineBreaksMakeLines) {
    // Tag 2's source marks are what tag 1 produces.
    const std::vector<std::string> names{"one", "two"};
    const std::vector<std::string> source{"_", "_", "<i>", "</i>"};
    const std::vector<std::string> target{"<i>", "</i>", "[x]", "[/x]"};
    Lines lines{"_a_"};
    ConvertTags(lines, names, source, target);
    EXPECT_EQ(lines, Lines{"[/x]a[/x]"});

    // A lone LF, a lone CR and a CR LF in replacements each end a line.
    const std::vector<std::string> breaks{"\n", "\r", "-\r\n-", "x"};
    const std::vector<std::string> breakNames{"br", "hr"};
    lines = {"a<br>b</p>c<hr>d</hr>"};
    ConvertTags(lines, breakNames, {"<br>", "</p>", "<hr>", "</hr>"}, breaks);
    const Lines expected{"a", "b", "c-", "-dx"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(test::ReferenceConvert({"a<br>b</p>c<hr>d</hr>"}, breakNames, {"<br>", "</p>", "<hr>", "</hr>"},
                                     breaks),
              expected);

    // A missing entry (a table shorter than its names) counts as empty.
    lines = {"*a*"};
    ConvertTags(lines, {"a", "b"}, {"*", "*", "#"}, {"<b>"});
    EXPECT_EQ(lines, Lines{"a"});
}

TEST(StripTextTags, RemovesEveryTextMark) {
    const Table t = Sample();
    EXPECT_EQ(Escaped(StripTextTags("*bold* _it_ ~x~ <b>\r\n", t.names, t.txt)), Escaped("bold it ~x~ <b>\r\n"));
    EXPECT_EQ(StripTextTags("*x*", {}, {}), "*x*");
    EXPECT_EQ(StripTextTags("", t.names, t.txt), "");
}

// The case-insensitive search the conversions run on, against a plain
// folded comparison at every position, on texts thick and thin with the
// needle's bytes (the search takes another road when they come thick).
TEST(ConvertTags, SearchFindsEveryOccurrenceLeftToRight) {
    std::mt19937 rng(3);
    const std::vector<std::string> needles = {"<b>", "[/T1]", "{\\B ", "\xE9<", "a<a", "<<", "x", "<", "q9"};
    for (int round = 0; round < 400; ++round) {
        const std::string& needle = needles[round % needles.size()];
        const std::string alphabet = round % 2 ? "<>[]bB/tT1\xC9\xE9" "a{" : "abcdefghijklmnop <";
        std::string text;
        const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 3000)(rng);
        for (std::size_t i = 0; i < n; ++i) {
            if (rng() % 50 == 0) text += needle;
            text += alphabet[rng() % alphabet.size()];
        }
        std::vector<std::size_t> expected;
        for (std::size_t p = 0; p + needle.size() <= text.size();) {
            if (SameTextAnsi(std::string_view(text).substr(p, needle.size()), needle)) {
                expected.push_back(test::Ansi(text.substr(0, p)).size());  // in the UTF-8 below
                p += needle.size();
            } else {
                ++p;
            }
        }
        // The text and needle as the editor holds them.
        const std::string text8 = test::Ansi(text), needle8 = test::Ansi(needle);
        std::vector<std::size_t> found;
        for (std::size_t p = FindFrom(text8, needle8, 0); p != std::string::npos;
             p = FindFrom(text8, needle8, p + needle8.size()))
            found.push_back(p);
        ASSERT_EQ(found, expected) << Escaped(needle) << " in " << Escaped(text);
    }
}

// Random tables of short marks over a small alphabet (so marks overlap,
// prefix each other and meet text inserted by earlier tags), line breaks
// included, on random texts.
TEST(ConvertTags, MatchesTheStepByStepVersionOnRandomTables) {
    std::mt19937 rng(7);
    const std::string alphabet = "ab<>/*_\r\nA";
    auto word = [&](std::size_t maxLen) {
        std::string s;
        const std::size_t n = std::uniform_int_distribution<std::size_t>(0, maxLen)(rng);
        for (std::size_t i = 0; i < n; ++i)
            s += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
        return s;
    };
    for (int i = 0; i < 5000; ++i) {
        const std::size_t tags = std::uniform_int_distribution<std::size_t>(0, 5)(rng);
        std::vector<std::string> names(tags, "t"), source, target;
        for (std::size_t k = 0; k < 2 * tags; ++k) {
            source.push_back(word(3));
            target.push_back(word(4));
        }
        const Lines in = SplitLines(word(40));
        Lines fast = in;
        ConvertTags(fast, names, source, target);
        ASSERT_EQ(fast, test::ReferenceConvert(in, names, source, target)) << Escaped(JoinLines(in));
        const std::string text = JoinLines(in);
        ASSERT_EQ(StripTextTags(text, names, source), test::ReferenceStripTextTags(text, names, source));
    }
}

TEST(TagCommands, ATableThatGrowsTheTextPastTheEditorsCapacityIsRefused) {
    MemoryEditor editor;
    editor.SetCapacity(1000);
    test::NullStatus status;
    Document doc(editor, status);
    TConfig settings;
    settings.TagNames = {"a", "b"};
    settings.TxtTags = {"a", "b", "a", "y"};
    settings.HtmlTags = {std::string(20, 'a'), "b", std::string(20, 'x'), "y"};
    const std::string dataDir;
    const std::string text = "ab ab ab\r\nx y\r\n";
    editor.SetText(text);
    // Tag a turns each a into 20; tag b then turns each of those into 20 x.
    EXPECT_THROW(RunTextCommand(doc, *FindCommandByCaption("Text 2 Html"), CommandContext{settings, dataDir, editor}),
                 EOutOfCapacity);
    EXPECT_EQ(editor.Text(), text);
    editor.SetCapacity(100000);
    RunTextCommand(doc, *FindCommandByCaption("Text 2 Html"), CommandContext{settings, dataDir, editor});
    EXPECT_EQ(editor.Text().size(), 3u * (20 * 20 + 1) + 2 + 2 + 3 + 2);
}

// The commands on the tag table read from varnel.ini, as the window and
// varnel-batch read it.
TEST(TagCommands, UseTheTableOfTheSettingsFile) {
    test::TempDir dir;
    WriteFileAtomic(dir.File("varnel.ini"),
                    "[Tag Names]\r\nTag 1=Bold\r\nTag 2=Italic\r\n"
                    "[HTML Tags]\r\nBold_On=<b>\r\nBold_Off=</b>\r\nItalic_On=<i>\r\nItalic_Off=</i>\r\n"
                    "[RTF Tags]\r\nBold_On=\"{\\b \"\r\nBold_Off=}\r\nItalic_On=\"\\i \"\r\nItalic_Off=\"\\i0 \"\r\n"
                    "[TXT Tags]\r\nBold_On=**\r\nBold_Off=**\r\nItalic_On=_\r\nItalic_Off=_\r\n");
    TConfig settings;
    ReadSettings(settings, dir.path());
    const std::string dataDir = dir.path();
    struct Step {
        const char* caption;
        std::string out;
    };
    const std::vector<Step> steps = {
        {"Text 2 Html", "</b>bold</b> and </i>it</i>\r\n"},
        {"Html 2 Rtf", "}bold} and \\i0 it\\i0 \r\n"},
        {"Rtf 2 Text", "**bold** and _it_\r\n"},
        {"Text 2 Rtf", "}bold} and \\i0 it\\i0 \r\n"},
        {"Rtf 2 Html", "</b>bold</b> and </i>it</i>\r\n"},
        {"Html 2 Text", "**bold** and _it_\r\n"},
        {"Strip Text Tags", "bold and it\r\n"},
    };
    MemoryEditor editor;
    test::NullStatus status;
    Document doc(editor, status);
    editor.SetText("**bold** and _it_");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.caption);
        const CommandDef* command = FindCommandByCaption(s.caption);
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->IsTextCommand());
        EXPECT_STREQ(command->stateWord, "Removing");
        RunTextCommand(doc, *command, CommandContext{settings, dataDir, editor});
        EXPECT_EQ(Escaped(editor.Text()), Escaped(s.out));
    }
}

}  // namespace
}  // namespace varnel
