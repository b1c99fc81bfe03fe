// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "CleanupTestSupport.h"
#include "cleanup/BlankLines.h"
#include "cleanup/Indent.h"

namespace varnel {
namespace {

using test::Apply;
using test::Show;

using test::CheckTable;

// Only lines of length zero count as blank. The two-space line in the first row survives while the
// empty line after it goes. A list of nothing but empty lines ends as an empty list, not as one
// empty line.
TEST(RemoveBlankLines, Cases) {
    CheckTable(RemoveBlankLines,
               {
                   {"a line of spaces is not empty", {"A", "  ", "", "B"}, {"A", "  ", "B"}},
                   {"runs, start and end", {"", "", "A", "", "", "B", ""}, {"A", "B"}},
                   {"only empty lines", {"", "", ""}, {}},
                   {"no lines", {}, {}},
               });
}

// Each Apply returns a new list, so the inner result is the outer input. In the reverse order the
// two-space line would survive, as the first RemoveBlankLines table shows.
TEST(RemoveBlankLines, AfterUnIndentWhiteSpaceLinesGoToo) {
    // UnIndent first turns the line of spaces into an empty line.
    EXPECT_EQ(Apply(RemoveBlankLines, Apply(UnIndentLines, {"A", "  ", "", "B"})), (Lines{"A", "B"}));
}

// Unlike RemoveBlankLines, a run of empty lines shrinks to one line instead of vanishing, at the
// start and end too. Three empty lines leave one, while an empty list stays empty.
TEST(RemoveExtraBlankLines, Cases) {
    CheckTable(RemoveExtraBlankLines,
               {
                   {"runs shrink to one", {"A", "", "", "", "B", "", "C"}, {"A", "", "B", "", "C"}},
                   {"runs at the start and the end shrink too", {"", "", "A", "", ""}, {"", "A", ""}},
                   {"a single empty line between text lines stays",
                    {"A", "B", "", "C", "D"},
                    {"A", "B", "", "C", "D"}},
                   {"white-space lines are not empty", {"A", "", " ", "", "B"}, {"A", "", " ", "", "B"}},
                   {"only empty lines leave one", {"", "", ""}, {""}},
                   {"no lines", {}, {}},
               });
}

// One empty line goes in after every line, empty or not. So the blank line between A and B ends up
// with an inserted line on each side: A, "", "", "", B, "".
TEST(AddCRAfterParagraph, Cases) {
    CheckTable(AddCRAfterParagraph,
               {
                   {"every line gets an empty line after it", {"A", "B"}, {"A", "", "B", ""}},
                   {"empty lines too", {"A", ""}, {"A", "", "", ""}},
                   {"separated paragraphs get three empty lines between",
                    {"A", "", "B"},
                    {"A", "", "", "", "B", ""}},
                   {"no lines", {}, {}},
               });
}

// Add CR After Paragraph means: double every CR LF of the joined text and split
// again. The list form must agree with it.
TEST(AddCRAfterParagraph, SameAsDoublingEveryLineEnd) {
    Lines in = SplitLines(test::MakeBook(5000, 9));
    // The expected list comes from the text form: join, double each CR LF literally, split again.
    // The list version must match it on a large generated input.
    Lines expected = SplitLines(ReplaceAll(JoinLines(in), "\r\n", "\r\n\r\n", Match::Exact));
    EXPECT_EQ(Apply(AddCRAfterParagraph, in), expected);
}

}  // namespace
}  // namespace varnel
