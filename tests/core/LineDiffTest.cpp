// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Line differences: the changed regions are a correct edit, and the unified
// diff is what `patch` turns back into the new bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "TestSupport.h"
#include "core/FileIO.h"
#include "core/LineDiff.h"

namespace varnel {
namespace {

using test::Escaped;

// Applies `changes` to the old lines: the new text.
std::string Applied(std::string_view oldText, std::string_view newText,
                    const std::vector<LineChange>& changes) {
    // Rebuilds the new text by copying old lines up to each change, then that change's newCount
    // new lines, then skipping its oldCount old lines. This relies on the changes being in
    // ascending, non-overlapping order. Lines keep their ends, so joining them reproduces the
    // bytes exactly.
    const auto a = LinesWithEnds(oldText);
    const auto b = LinesWithEnds(newText);
    std::string out;
    std::size_t i = 0;
    for (const LineChange& c : changes) {
        for (; i < c.oldStart; ++i) out += a[i];
        for (std::size_t n = 0; n < c.newCount; ++n) out += b[c.newStart + n];
        i = c.oldStart + c.oldCount;
    }
    for (; i < a.size(); ++i) out += a[i];
    return out;
}

struct Pair {
    const char* name;
    std::string before, after;
};

// Fixed cases covering empty texts, gained or lost final line ends, moves and repeats, followed by
// six seeded random edits.
std::vector<Pair> Pairs() {
    std::vector<Pair> pairs = {
        {"equal", "a\nb\n", "a\nb\n"},
        {"from empty", "", "a\r\nb"},
        {"to empty", "a\nb\n", ""},
        {"last line loses its line end", "a\nb\n", "a\nb"},
        {"last line gains one", "a\nb", "a\nb\n"},
        {"one line changed in the middle", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nfive\n6\n7\n8\n9\n"},
        {"changes far apart make two hunks", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n",
         "one\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\ntwelve\n"},
        {"only repeated lines", "\r\n\r\n\r\nx\r\n\r\n", "\r\nx\r\n"},
        {"lines moved", "a\nb\nc\nd\n", "c\nd\na\nb\n"},
        {"CR LF lines joined", "one\r\ntwo\r\n\r\nthree\r\nfour\r\n", "one two\r\n\r\nthree four\r\n"},
    };
    // Seeded random edits of a book with many repeated lines.
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        std::vector<std::string> lines;
        // 300 lines drawn from only 40 values, so most lines repeat many times.
        for (int i = 0; i < 300; ++i) lines.push_back(std::to_string(random() % 40) + "\r\n");
        std::string before, after;
        for (const auto& l : lines) before += l;
        for (const auto& l : lines) {
            // Each line has a one-in-six chance of being dropped, changed or doubled, and a
            // one-in-two chance of being kept.
            switch (random() % 6) {
                case 0:
                    break;  // dropped
                case 1:
                    after += "new " + l;
                    break;  // changed
                case 2:
                    after += l + l;
                    break;  // doubled
                default:
                    after += l;
            }
        }
        // Removing the last byte strips the final LF, so the last line ends in a lone CR.
        if (round % 2) after.pop_back();  // no final LF
        pairs.push_back({"seeded random edit", before, after});
    }
    return pairs;
}

TEST(LineDiff, ChangesTurnTheOldTextIntoTheNew) {
    for (const Pair& p : Pairs()) {
        SCOPED_TRACE(p.name);
        const auto changes = DiffLines(LinesWithEnds(p.before), LinesWithEnds(p.after));
        EXPECT_EQ(Escaped(Applied(p.before, p.after, changes)), Escaped(p.after));
        if (p.before == p.after) {
            EXPECT_TRUE(changes.empty());
        }
    }
    // A changed line among unique ones is exactly one change of one line.
    const auto one = DiffLines(LinesWithEnds("1\n2\n3\n4\n5\n"), LinesWithEnds("1\n2\nthree\n4\n5\n"));
    ASSERT_EQ(one.size(), 1u);
    // Indices are zero-based, so 2 is the line "3".
    EXPECT_EQ(one[0].oldStart, 2u);
    EXPECT_EQ(one[0].oldCount, 1u);
    EXPECT_EQ(one[0].newCount, 1u);
}

TEST(LineDiff, UnifiedDiffReadsAsExpected) {
    EXPECT_EQ(UnifiedDiff("a\nb\n", "a\nb\n", "x", "y"), "");
    EXPECT_EQ(UnifiedDiff("1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nfive\n6\n7\n8\n9", "in.txt", "out.txt"),
              "--- in.txt\n+++ out.txt\n"
              "@@ -2,8 +2,8 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n-9\n+9\n\\ No newline at end of file\n");
    // An empty old text is written as range 0,0.
    EXPECT_EQ(UnifiedDiff("", "a\n", "in", "out"), "--- in\n+++ out\n@@ -0,0 +1,1 @@\n+a\n");
}

TEST(LineDiff, PatchAppliedToTheOldBytesGivesTheNew) {
    test::TempDir dir;
    for (const Pair& p : Pairs()) {
        SCOPED_TRACE(p.name);
        // Equal texts give an empty diff, so there is nothing for patch to apply.
        if (p.before == p.after) continue;  // no diff to apply
        WriteFileAtomic(dir.File("old"), p.before);
        WriteFileAtomic(dir.File("diff"), UnifiedDiff(p.before, p.after, "old", "new"));
        // -o writes the result to a new file and leaves the old file unchanged; -s keeps patch
        // quiet unless it fails.
        const auto r = test::RunProgram("/usr/bin/patch",
                                        {"-s", "-o", dir.File("new"), dir.File("old"), dir.File("diff")});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(Escaped(ReadFileBytes(dir.File("new"))), Escaped(p.after));
    }
}

}  // namespace
}  // namespace varnel
