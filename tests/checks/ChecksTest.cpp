// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The checks' rules and exceptions, a table of small texts each.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "checks/EncodingCheck.h"
#include "checks/HyphenCheck.h"
#include "checks/QuoteCheck.h"
#include "checks/ScannoCheck.h"

namespace varnel {
namespace {

using test::Escaped;

// "LINE:COLUMN" of every finding, blank-separated.
std::string Places(std::string_view text, const CheckResult& r) {
    std::string s;
    // LocateFindings turns each finding's byte offset into a line and a column; the first entry
    // gets no leading blank, so a run with no findings gives an empty string, which the tables
    // below use to mean "nothing reported".
    for (const LocatedFinding& f : LocateFindings(text, r.findings))
        s += (s.empty() ? "" : " ") + std::to_string(f.line) + ':' + std::to_string(f.column);
    return s;
}

// The messages are joined with " | " so that a row's expected phrase can be searched for as a
// substring of the whole run's messages.
std::string Messages(const CheckResult& r) {
    std::string s;
    for (const Finding& f : r.findings) s += (s.empty() ? "" : " | ") + f.message;
    return s;
}

// One row of a check's table: places is the exact Places string expected, empty when the check
// must report nothing; messageHas is only looked for when places is non-empty, and its default
// empty string is found in any message.
struct Case {
    const char* name;
    std::string text;
    std::string places;
    std::string messageHas = {};
};

// Each text is checked on its own by CheckQuotes; CRLF line ends and blank lines mark the
// paragraphs that the rows about speech going on depend on.
TEST(QuoteCheck, RulesAndExceptions) {
    const Case cases[] = {
        {"balanced speech", "\"Yes,\" said he. \"I will.\"", ""},
        {"closing quote missing at the paragraph's end", "\"Yes, I will.\r\nHe went.", "1:1", "not closed"},
        {"opening quote missing", "Yes,\" said he.", "1:5", "no quotation open"},
        {"a quote opening inside an open one", "\"Yes, said he, \"I will.\"", "1:16", "already open"},
        {"closing and opening quotes both missing around the speaker", "\"Yes, said he, I will.\"", "1:5",
         "attribution"},
        {"the speaker's name after the verb", "\"I think, cried Mrs. Bennet, that you are right.\"", "1:9",
         "attribution"},
        {"reported speech inside a quotation is no fault", "\"He came, he said, to see us.\"", ""},
        {"a character quoting himself is no fault", "\"Well, said I, all is lost.\"", ""},
        {"speech going on into the next paragraph", "\"I went on and on.\r\n\"And on,\" he sighed.", ""},
        {"the next paragraph opens with another speaker", "\"I went on and on.\r\n\"No,\" said she.", "1:1",
         "another speaker"},
        {"apostrophes inside and at the ends of words",
         "\"Don't you know 'tis o' the Smiths' house, an' 'em too?\" said he.", ""},
        {"an abbreviation's possessive", "\"Mr. E.'s friend,\" said she.", ""},
        {"a decade", "In the '90s it was \"new.\"", ""},
        {"nested single quotes", "\"He said 'go' to me.\"", ""},
        {"a nested single quotation left open", "\"He said 'Go to me.\"", "1:10", "before the one around it"},
        {"curly quotes facing the right way",
         "\xE2\x80\x9CYes,\xE2\x80\x9D said he, \xE2\x80\x98"
         "and don\xE2\x80\x99t.\xE2\x80\x99",
         ""},
        {"a curly opening quote where a closing one belongs", "\xE2\x80\x9CYes,\xE2\x80\x9C said he.", "1:6",
         "wrong way"},
        {"a curly closing quote where an opening one belongs", "\xE2\x80\x9DYes,\xE2\x80\x9D said he.", "1:1",
         "wrong way"},
        {"a curly opening single quote as an apostrophe", "I don\xE2\x80\x98t know.", "1:6", "apostrophe"},
        {"a curly elision", "\xE2\x80\x99Tis true.", ""},
        {"an inch mark", "A board 12\" long.", ""},
        {"a wrapped text: a paragraph is a block between blank lines",
         "\"One line\r\nand the next.\"\r\n\r\nAnother \"block\r\nhere.\"\r\n", ""},
        {"a wrapped text's unclosed quotation is reported once, at its opening",
         "\"One line\r\nand the next.\r\n\r\nAnother block.\r\n", "1:1"},
        {"the mark repeated at each line of a wrapped quotation",
         "He wrote:\r\n\r\n\"Dear Sir,\r\n\"I am well.\r\n\"Yours.\"\r\n", ""},
        {"a quotation goes on through indented verse",
         "\"He read,\r\n\r\n    Blest leaf! whose gales\r\n    To Templars sense.\r\n\r\nAnd that is "
         "all.\"\r\n",
         ""},
        {"a book whose speech is in single quotes", "'Yes,' said he. 'I was goin' home.'\r\n'No,' said she.",
         ""},
        {"single-quote speech left open", "'Yes,' said he. 'I was going.\r\nHe went.\r\n'No,' said she.",
         "1:17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckResult r = CheckQuotes(c.text);
        // On a mismatch the escaped text and every message are printed, so the failing row can be
        // read without a debugger.
        EXPECT_EQ(Places(c.text, r), c.places) << Escaped(c.text) << "\n" << Messages(r);
        if (!c.places.empty()) {
            EXPECT_NE(Messages(r).find(c.messageHas), std::string::npos) << Messages(r);
        }
    }
}

// The std::less<> comparator makes the set transparent, so count can take the string_view the
// lookup receives without building a std::string.
TEST(ScannoCheck, RulesAndExceptions) {
    const std::set<std::string, std::less<>> listed = {
        "the", "time",   "like",  "he",  "said", "and",  "of",  "house", "cat", "dog",
        "end", "modern", "clews", "sat", "a",    "it",   "may", "be",    "was", "there",
        "you", "will",   "had",   "bad", "day",  "came", "in",  "so",    "dam", "xii"};
    const WordListLookup lookup = [&](std::string_view w) { return listed.count(w) != 0; };
    // Each pair is wrong word, then right word; "be" and "he" are both listed, so that pair can
    // only be judged by the book's usage, while "cf" and "arid" are not listed at all.
    const std::vector<ScannoPair> pairs = {{"be", "he"}, {"cf", "of"}, {"arid", "and"}};
    // "he said" forty times, "be said" after "may" only: the book's own usage.
    std::string usage;
    // Each pass adds two "he said" and one "be so", so "be" is common but never stands before
    // "said" except in the single "may be said" added below.
    for (int i = 0; i < 20; ++i) usage += "Then he said so. And he said it. It will be so. ";
    usage += "It may be said. And he came. And he came. ";
    const std::string planted = usage + "And be said it.";
    // The text is one ASCII line, so its column is the byte offset of the last "be said" plus one,
    // columns being 1-based.
    const std::string plantedAt = "1:" + std::to_string(planted.rfind("be said") + 1);
    // Worked column: in "the cat and tbe dog", "tbe" starts at byte 12, which is column 13.
    const Case cases[] = {
        {"tb for th", "the cat and tbe dog", "1:13", "probably \"the\""},
        {"rn for m", "in time, in tirne", "1:13", "\"time\""},
        {"a capital kept in the suggestion", "the end. Tbe end.", "1:10", "\"The\""},
        {"digits for letters, on the lists' word alone", "I 1ike it", "1:3", "\"like\""},
        {"a word of the lists the book never uses is no guess", "the dews fell", ""},
        {"Roman numerals", "CHAPTER XII. CHAPTER XLI.", ""},
        {"the ends of contractions", "you'll see it", ""},
        // Italics hold foreign words; outside them the same word is judged.
        {"a word set in italics with underscores", "the cat _a tbe_ dog\r\ntbe end", "2:1", "\"the\""},
        {"a word the book uses often stays unless the other is far more common",
         "Clarn came. Clarn sat. Clarn came. dam dam", ""},
        {"a real word of a pair judged by the book's usage", planted, plantedAt, "probably \"he\" here"},
        {"a real word the book uses so", usage + "It may be said.", ""},
        {"the wrong word of a pair that is no word", "a lot cf time, of time", "1:7", "\"of\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row is checked against the same word set and the same three pairs.
        const CheckResult r = CheckScannos(c.text, lookup, pairs);
        EXPECT_EQ(Places(c.text, r), c.places) << Messages(r);
        if (!c.places.empty()) {
            EXPECT_NE(Messages(r).find(c.messageHas), std::string::npos) << Messages(r);
        }
    }
}

// Lines: 1 comment, 2 "arid and", 3 empty, 4 "be he" with a trailing comment, 5 to 8 no pair; the
// trailing comment is dropped, and CRLF and LF both end a line.
TEST(ScannoCheck, ScannosFileLinesThatAreNoPairAreSkippedWithANote) {
    std::vector<std::string> notes;
    const auto pairs =
        ParseScannos("# comment\r\narid and\r\n\r\nbe he # trailing\nonly\na b c\nsame same\nx1 y\n", notes);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].wrong, "be");
    EXPECT_EQ(pairs[1].right, "he");
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0], "scannos.txt, line 5: not two different words of letters; skipped");
    notes.clear();
    std::string many;
    for (int i = 0; i < 9; ++i) many += "bad\n";
    // Nine bad lines give six notes: five naming their lines, then one that counts the other four.
    ParseScannos(many, notes);
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes.back(), "scannos.txt: 4 more lines skipped");
}

// Every place of every form is reported, not just the rarer form: in "To-day or today, today." the
// words start at bytes 0, 10 and 17, which are columns 1, 11 and 18, and the message counts each
// form in lower case.
TEST(HyphenCheck, FormsOfOneWord) {
    const Case cases[] = {
        {"hyphenated and closed", "To-day or today, today.", "1:1 1:11 1:18",
         "written in 2 forms: \"to-day\" 1, \"today\" 2"},
        {"open and closed, of the words books write open", "any one and anyone", "1:1 1:13",
         "\"anyone\" 1, \"any one\" 1"},
        {"hyphenated and open", "a well-known man, well known", "1:3 1:19",
         "\"well-known\" 1, \"well known\" 1"},
        {"all three forms", "to-day, today,\r\nto day", "1:1 1:9 2:1", "3 forms"},
        {"open and closed of other words are no variants", "often, of ten", ""},
        {"a hyphen at a line end is not counted", "to-\r\nday and today", ""},
        {"one form only", "today and today", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each text is checked on its own by CheckHyphens, with no word list.
        const CheckResult r = CheckHyphens(c.text);
        EXPECT_EQ(Places(c.text, r), c.places) << Messages(r);
        if (!c.places.empty()) {
            EXPECT_NE(Messages(r).find(c.messageHas), std::string::npos) << Messages(r);
        }
    }
}

// In the last row, the two leading two-byte characters make the column differ from the byte
// offset: the finding starts at byte 8 but at column 7.
TEST(EncodingCheck, FindsMojibakeControlsAndLostCharacters) {
    const Case cases[] = {
        {"UTF-8 read as Windows-1252", "Caf\xC3\x83\xC2\xA9 noir", "1:4", "is \"\xC3\xA9\""},
        {"curly quotes read as Windows-1252", "\xC3\xA2\xE2\x82\xAC\xC5\x93Hi\xC3\xA2\xE2\x82\xAC\xC2\x9D",
         "1:1 1:6", "is \"\xE2\x80\x9C\""},
        {"encoded twice", "Caf\xC3\x83\xC6\x92\xC3\x82\xC2\xA9", "1:4", "is \"\xC3\xA9\""},
        {"a Windows-1252 byte read as a control character", "He said \xC2\x93Hi", "1:9", "U+0093"},
        {"a replacement character", "lost \xEF\xBF\xBD here", "1:6", "U+FFFD"},
        {"a byte that is no UTF-8", "bad \xFF byte", "1:5", "0xFF is not UTF-8"},
        {"good text with accents, dashes and quotes",
         "Caf\xC3\xA9 na\xC3\xAFve \xE2\x80\x94 \xE2\x80\x9Cquoted\xE2\x80\x9D \xC2\xA3"
         "5 \xC3\x80 la",
         ""},
        {"columns count characters", "\xC3\xA9\xC3\xA9 Caf\xC3\x83\xC2\xA9", "1:7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each text is checked on its own by CheckEncoding.
        const CheckResult r = CheckEncoding(c.text);
        EXPECT_EQ(Places(c.text, r), c.places) << Messages(r);
        if (!c.places.empty()) {
            EXPECT_NE(Messages(r).find(c.messageHas), std::string::npos) << Messages(r);
        }
    }
}

// Rows give the input, the expected output, and how many places the repair changed.
TEST(EncodingCheck, RepairUndoesDoubleEncodingAndLeavesGoodTextAlone) {
    const struct {
        const char* name;
        std::string in, out;
        std::size_t places;
    } rows[] = {
        {"mojibake", "Caf\xC3\x83\xC2\xA9 \xC3\xA2\xE2\x82\xAC\xC5\x93Hi\xC3\xA2\xE2\x82\xAC\xC2\x9D",
         "Caf\xC3\xA9 \xE2\x80\x9CHi\xE2\x80\x9D", 3},
        {"encoded twice", "Caf\xC3\x83\xC6\x92\xC3\x82\xC2\xA9", "Caf\xC3\xA9", 1},
        {"a lone control character gets its Windows-1252 meaning", "\xC2\x93Hi\xC2\x94",
         "\xE2\x80\x9CHi\xE2\x80\x9D", 2},
        {"good text stays byte for byte", "Caf\xC3\xA9 \xC3\x83 \xE2\x80\x94 \xEF\xBF\xBD \xFF \xC2\x81",
         "Caf\xC3\xA9 \xC3\x83 \xE2\x80\x94 \xEF\xBF\xBD \xFF \xC2\x81", 0},
        {"line ends stay", "a\r\nCaf\xC3\x83\xC2\xA9\r\n", "a\r\nCaf\xC3\xA9\r\n", 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The count starts at 99, so a call that never stores it fails the count check.
        std::size_t places = 99;
        // The "good text" row holds bytes that CheckEncoding reports, yet RepairEncoding leaves
        // every one of them as it is.
        EXPECT_EQ(Escaped(RepairEncoding(r.in, &places)), Escaped(r.out));
        EXPECT_EQ(places, r.places);
        // Repairing a repaired text changes nothing; this call passes no counter.
        EXPECT_EQ(Escaped(RepairEncoding(r.out)), Escaped(r.out)) << "a repaired text is left alone";
    }
}

TEST(Findings, LinesColumnsAndContext) {
    const std::string text = "one\r\ntwo\rthree\n\xC3\xA9t\xC3\xA9\tx";
    // The findings are given out of text order; the asserts below show that LocateFindings returns
    // them sorted by offset.
    std::vector<Finding> f = {{21, 1, "x"}, {0, 3, "a"}, {5, 3, "b"}, {9, 5, "c"}};
    const auto l = LocateFindings(text, f);
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0].line, 1u);
    EXPECT_EQ(l[1].line, 2u);
    EXPECT_EQ(l[2].line, 3u);
    EXPECT_EQ(l[3].line, 4u);
    EXPECT_EQ(l[3].column, 5u);
    // Trace: "one\r\n" is 5, "two\r" 9, "three\n" 15, then three characters and a tab make 19
    // before x, which sits at byte 21.
    EXPECT_EQ(l[3].position, 19u) << "positions count characters, CR and LF one each";
    EXPECT_EQ(l[3].offset, 21u) << "the editor's position is the byte offset";
    EXPECT_EQ(l[3].bytes, 1u);
    // The fields are line, column, kind, message and context, split by tabs; the tab inside the
    // line shows as a space in the context so the fields stay apart.
    EXPECT_EQ(FormatFinding(l[3], "kind"), "4\t5\tkind\tx\t\xC3\xA9t\xC3\xA9 x");
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

TEST(Findings, AtMostTheLimitAreListedAndTheRestCounted) {
    // A run of nothing but double quotes, longer than twice the cap, gives more findings than
    // kMaxFindings.
    const std::string quotes(2 * kMaxFindings + 10, '"');
    const CheckResult r = CheckQuotes(quotes);
    EXPECT_EQ(r.findings.size(), kMaxFindings);
    EXPECT_GT(r.dropped, 0u);
}

}  // namespace
}  // namespace varnel
