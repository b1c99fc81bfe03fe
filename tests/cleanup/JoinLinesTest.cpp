// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>

#include "CleanupTestSupport.h"
#include "cleanup/JoinLines.h"

namespace varnel {
namespace {

using test::Apply;
using test::ProgressLog;
using test::Show;

using test::CheckTable;

// Pass 1 joins a line to the next one when its trimmed end is a comma, a hyphen or a lower-case
// ASCII letter. It does not join when the next line is empty or starts with a double quote or a
// digit. Pass 2 then pulls every line that starts with a lower-case letter onto the line above. A
// final hyphen is dropped with no space put in, trailing white space goes, and the lower line
// keeps its indentation.
TEST(JoinLinesCommand, Cases) {
    CheckTable(
        JoinWrappedLines,
        {
            {"a hard-wrapped paragraph becomes one line",
             {"The quick brown", "fox jumps over the", "lazy dog.", "Next para"},
             {"The quick brown fox jumps over the lazy dog.", "Next para"}},
            {"a final hyphen is dropped, no space put in", {"a well-", "known fact."}, {"a wellknown fact."}},
            {"trailing white space does not stop the join and goes", {"word   \t", "next"}, {"word next"}},
            {"comma then upper-case letter joins", {"said,", "Then"}, {"said, Then"}},
            {"lower line keeps its indentation", {"ends here", "   more"}, {"ends here    more"}},
            {"lower line beginning with a tab is joined", {"word,", "\tNext"}, {"word, \tNext"}},
            {"double quote stops the join", {"He said,", "\"Hello.\""}, {"He said,", "\"Hello.\""}},
            {"digit stops the join", {"Item 1,", "2 more"}, {"Item 1,", "2 more"}},
            {"empty lower line stops the join", {"word,", "", "Next"}, {"word,", "", "Next"}},
            {"white-space line does not stop pass 1", {"the", "   ", "end"}, {"the end"}},
            {"full stop, then lower case: pass 2 joins",
             {"It was dark.", "and stormy"},
             {"It was dark. and stormy"}},
            {"upper-case end, lower case: pass 2 joins", {"I saw NASA", "launch"}, {"I saw NASA launch"}},
            {"upper-case end, upper case: apart", {"I saw NASA", "Today"}, {"I saw NASA", "Today"}},
            {"semicolon before upper case: apart", {"one;", "Two"}, {"one;", "Two"}},
            {"colon before upper case: apart", {"one:", "Two"}, {"one:", "Two"}},
            {"letters above 127 neither open nor climb",
             {"caf\xE9", "Next.", "\xE9t\xE9"},
             {"caf\xE9", "Next.", "\xE9t\xE9"}},
            {"...but a lower-case line still climbs onto it", {"caf\xE9", "next"}, {"caf\xE9 next"}},
            {"lower-case line climbs over an empty line",
             {"The end.", "", "next part"},
             {"The end. next part"}},
            {"...and over several", {"The end.", "", "", "", "next"}, {"The end. next"}},
            {"...but stops at a white-space line, which stays untrimmed",
             {"End.", "  ", "next"},
             {"End.", "  next"}},
            {"a chain of lower-case lines ends as one line",
             {"Start.", "one", "two", "three"},
             {"Start. one two three"}},
            {"pass 2 drops the hyphen of the upper line", {"co-", "operate"}, {"cooperate"}},
            {"a lower-case first line has nothing above to join",
             {"lower first.", "Next."},
             {"lower first.", "Next."}},
            {"no lines", {}, {}},
            {"one line is left alone", {"ends with comma,"}, {"ends with comma,"}},
        });
}

// A line whose trimmed text holds an odd number of straight double quotes takes in the next line,
// again and again, until the count is even or no line is left. Typographic quotes and apostrophes
// are not counted.
TEST(JoinQuotesCommand, Cases) {
    CheckTable(JoinQuotedLines,
               {
                   {"odd count joins until even",
                    {"\"Hello,", "he said.", "Goodbye.\"", "Next"},
                    {"\"Hello, he said. Goodbye.\"", "Next"}},
                   {"two quotes are left alone", {"\"Hi,\" he said.", "Next"}, {"\"Hi,\" he said.", "Next"}},
                   {"three quotes join", {"\"a\" \"b", "c\"", "d"}, {"\"a\" \"b c\"", "d"}},
                   {"empty lines are taken in", {"\"Wait", "", "She left."}, {"\"Wait She left."}},
                   {"a last line with an odd count stays", {"ok", "odd \""}, {"ok", "odd \""}},
                   {"the joining rule drops a final hyphen", {"\"well-  ", "known\""}, {"\"wellknown\""}},
                   {"typographic and single quotes do not count",
                    {"\x93Hi,", "it's\x94", "x"},
                    {"\x93Hi,", "it's\x94", "x"}},
                   {"no lines", {}, {}},
               });
}

// The plain way to join: in place, deleting the lower line each time,
// with a progress report after every step. The transformations must give the
// same lists and the same reports.
using Reports = std::vector<std::pair<std::int64_t, std::int64_t>>;

// ASCII only, so a byte above 127, as in "caf\xE9", is never lower case here.
bool Lower(char c) {
    return c >= 'a' && c <= 'z';
}

// This is the reference for Join Lines. Pass 1 walks down with i, joins into l[i] and erases
// l[i+1] without moving on, so "a," "b," "c" collapses into one line in place.
void InPlaceJoinLines(std::vector<std::string>& l, Reports& reports) {
    std::int64_t i = 0;
    auto count = [&] { return static_cast<std::int64_t>(l.size()); };
    // count() is read again on every loop because erase shortens the list. The signed count makes
    // count() - 1 equal -1 for an empty list, so the loop never runs on zero or one line.
    while (i < count() - 1) {
        // The test and the join both use the trimmed upper line, so trailing white space goes
        // before the lower line is appended.
        std::string s(TrimRightWhite(l[i]));
        if (!s.empty() && (s.back() == ',' || s.back() == '-' || Lower(s.back()))) {
            // A final hyphen is cut with no space added. Any other ending gets one space before
            // the lower line.
            std::string upper = s.back() == '-' ? s.substr(0, s.size() - 1) : s + " ";
            const std::string& n = l[i + 1];
            // The lower line is used untrimmed. If it is empty or starts with '"' or a digit, the
            // join stops and i moves on.
            if (n.empty() || n[0] == '"' || (n[0] >= '0' && n[0] <= '9')) {
                ++i;
            } else {
                l[i] = upper + n;
                l.erase(l.begin() + i + 1);
            }
        } else {
            ++i;
        }
        // Each step reports (i, 2*(count()-2)). A join shrinks count(), so the total falls as
        // lines go: four lines joined at 0 report (0, 4).
        reports.emplace_back(i, 2 * (count() - 2));
    }
    // Pass 2 runs bottom up so that a chain like "Start." "one" "two" "three" folds upward into
    // one line, one step per line.
    for (std::int64_t j = count() - 1; j >= 1; --j) {
        const std::string t = l[j];
        // Only a lower-case ASCII first letter climbs. The upper line may be empty or blank, so a
        // line climbs over empty lines one step at a time.
        if (!t.empty() && Lower(t[0])) {
            std::string p(TrimRightWhite(l[j - 1]));
            // An empty trimmed upper line gets no space and keeps its own bytes. "End." "  "
            // "next" therefore gives "  next", and the climb stops there because the blank prefix
            // does not start lower case.
            if (!p.empty() && p.back() == '-')
                l[j - 1] = p.substr(0, p.size() - 1);
            else if (!p.empty())
                l[j - 1] = p + " ";
            l[j - 1] += t;
            l.erase(l.begin() + j);
        }
        // Pass 2 reports carry on from pass 1 against the same total, with done = 2*(count()-2) -
        // j.
        reports.emplace_back(2 * (count() - 2) - j, 2 * (count() - 2));
    }
}

// This is the reference for Join Quotes: it joins l[i+1] onto l[i] while the trimmed l[i] holds an
// odd count of '"', and reports (i, count()-1) after every step.
void InPlaceJoinQuotes(std::vector<std::string>& l, Reports& reports) {
    std::int64_t i = 0;
    auto count = [&] { return static_cast<std::int64_t>(l.size()); };
    while (i < count() - 1) {
        std::string s(TrimRightWhite(l[i]));
        if (std::count(s.begin(), s.end(), '"') % 2 == 1) {
            // s holds at least one quote here, so it is not empty when back() is read. The lower
            // line goes on untrimmed, which is how "\"Wait" "" "She left." becomes "\"Wait She
            // left." over two steps.
            std::string upper = s.back() == '-' ? s.substr(0, s.size() - 1) : s + " ";
            l[i] = upper + l[i + 1];
            l.erase(l.begin() + i + 1);
        } else {
            ++i;
        }
        reports.emplace_back(i, count() - 1);
    }
}

// Draws lists of 0 to 40 lines from a pool of edge cases: empty and blank lines, comma and hyphen
// ends, quotes, digits, capitals, semicolons, colons and a byte above 127.
Lines RandomLines(std::mt19937& rng) {
    static const char* const kPool[] = {"",     "",       "   ",   " \t", "Text.",   "ends,",      "well-",
                                        "-",    "a-  ",   "lower", "x",   "UPPER",   "NASA",       "\"q",
                                        "\"",   "a\"b\"", "12 x",  "9",   "caf\xE9", "  indented", "\tTab",
                                        "end;", "said: ", "co-op", "!",   "z "};
    std::uniform_int_distribution<int> pick(0, sizeof kPool / sizeof *kPool - 1);
    std::uniform_int_distribution<int> length(0, 40);
    Lines lines;
    for (int n = length(rng); n > 0; --n) lines.push_back(kPool[pick(rng)]);
    return lines;
}

// Seed 5 makes the 3000 rounds the same on every run. Each list goes through both transforms, and
// each must match its in-place reference in the final lines and in every progress report.
TEST(JoinLinesCommand, SameAsJoiningInPlaceOnSeededLists) {
    std::mt19937 rng(5);
    for (int round = 0; round < 3000; ++round) {
        Lines in = RandomLines(rng);
        SCOPED_TRACE(Show(in));
        for (ListTransform transform : {JoinWrappedLines, JoinQuotedLines}) {
            std::vector<std::string> reference = test::Strings(in);
            Reports expectedReports;
            if (transform == JoinWrappedLines)
                InPlaceJoinLines(reference, expectedReports);
            else
                InPlaceJoinQuotes(reference, expectedReports);
            const Lines expected = test::ListOf(reference);

            ProgressLog log;
            Lines got = in;
            // These empty settings, directory and editor only fill the CommandContext the
            // transform signature needs.
            MemoryEditor editor;
            TConfig settings;
            std::string dir;
            transform(got, CommandContext{settings, dir, editor}, log.Fn());
            ASSERT_EQ(got, expected) << (transform == JoinWrappedLines ? "Join Lines" : "Join Quotes");
            // The sequence of (done, total) pairs must match exactly, not just the final lines.
            ASSERT_EQ(log.calls, expectedReports);
        }
    }
}

// Through the frame, the status bar shows each figure once, in the order the
// reports give them, and ends on the last one.
TEST(JoinLinesCommand, StatusBarShowsEachFigureOnce) {
    // The expected text and reports come from the in-place reference on the same book. Each report
    // becomes a percent, and a repeat of the previous figure is dropped, so each figure shown
    // appears once.
    test::CommandBench bench;
    std::string book = test::MakeBook(20000, 3);
    bench.editor.SetText(book);

    std::vector<std::string> expected = test::Strings(SplitLines(book));
    Reports reports;
    InPlaceJoinLines(expected, reports);
    std::vector<std::string> figures;
    for (auto [done, total] : reports) {
        std::string figure = std::to_string(PercentOf(done, total)) + "%";
        if (figures.empty() || figures.back() != figure) figures.push_back(figure);
    }

    EXPECT_EQ(bench.Run("Join Lines"), JoinLines(test::ListOf(expected)));
    // Status panel 2 must hold exactly those figures, and the bar must be pumped once per figure,
    // so a repeated percent is neither shown nor pumped again.
    EXPECT_EQ(bench.status.panels[2], figures);
    EXPECT_EQ(bench.status.pumps, static_cast<int>(figures.size()));
    // 0 to 100 percent once in each of the two passes gives at most 202 figures.
    EXPECT_LE(figures.size(), 2u * 101u);
}

}  // namespace
}  // namespace varnel
