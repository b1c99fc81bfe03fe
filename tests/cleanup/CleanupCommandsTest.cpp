// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The twelve paragraph and line commands as the user runs them: by caption,
// through the command table and the document frame, on a selection or on the
// whole text.

#include <gtest/gtest.h>

#include "CleanupTestSupport.h"

namespace varnel {
namespace {

using test::Escaped;

// All twelve commands run on one text holding a comma line, a trailing quote, a blank line and a
// number. Only Join Lines, Join Quotes and Split Lines may write to panel 2. Every command must
// post its word then Idle in panel 1 and leave the editor not busy.
TEST(CleanupCommands, StateWordsAndProgress) {
    struct Case {
        const char* caption;
        const char* word;
        bool reportsProgress;
    } cases[] = {
        {"Join Lines", "Joining", true},
        {"Join Quotes", "Joining", true},
        {"Split Lines", "Splitting", true},
        {"Remove Blank Lines", "Removing", false},
        {"Remove Extra Blank Lines", "Removing", false},
        {"Indent", "Removing", false},
        {"UnIndent", "Trimming", false},
        {"Add CR After Paragraph", "Adding", false},
        {"Trim Spaces", "Trimming", false},
        {"Remove Numeric", "Trimming", false},
        {"Delete Initial Numeric", "Trimming", false},
        {"Delete Trailing Numeric", "Trimming", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        test::CommandBench bench;
        bench.editor.SetText("one,\r\ntwo \"\r\n\r\n12\r\n");
        bench.Run(c.caption);
        EXPECT_EQ(bench.status.panels[1], (std::vector<std::string>{c.word, "Idle"}));
        EXPECT_EQ(!bench.status.panels[2].empty(), c.reportsProgress);
        EXPECT_FALSE(bench.editor.Busy());
    }
}

// selStart and selLength are byte offsets. In the Join Lines row, 6 and 14 select
// "two,\r\nthree,\r\n", which joins to "two, three,\r\n" while the lines outside stay. In the Trim
// Spaces row, 0 and 5 select "ab   ", which loses its spaces so cd follows directly.
TEST(CleanupCommands, OnSelection) {
    struct Case {
        const char* name;
        const char* caption;
        std::string text;
        std::size_t selStart, selLength;
        std::string result;
    } cases[] = {
        // A selection inside a line: only the selected characters are the line.
        {"Trim Spaces trims the selected part only", "Trim Spaces", "ab   cd  \r\n", 0, 5, "abcd  \r\n"},
        {"Delete Trailing Numeric inside a line", "Delete Trailing Numeric", "Page 12 of 30\r\n", 0, 7,
         "Page  of 30\r\n"},
        {"Delete Initial Numeric inside a line", "Delete Initial Numeric", "No. 12 here\r\n", 4, 7,
         "No.  here\r\n"},
        {"Indent inside a line", "Indent", "ab  cd\r\n", 2, 4, "ab  cd\r\n"},
        {"Join Lines joins only inside the selection", "Join Lines", "one,\r\ntwo,\r\nthree,\r\nfour\r\n", 6,
         14, "one,\r\ntwo, three,\r\nfour\r\n"},
        // A selection ending with CR LF keeps the line end after it.
        {"Remove Blank Lines", "Remove Blank Lines", "A\r\n\r\nB\r\nC\r\n", 0, 8, "A\r\nB\r\nC\r\n"},
        {"Remove Blank Lines on a selected empty line deletes it", "Remove Blank Lines", "A\r\n\r\nB\r\n", 3,
         2, "A\r\nB\r\n"},
        {"Remove Extra Blank Lines keeps a single empty last line", "Remove Extra Blank Lines",
         "A\r\n\r\nB\r\n\r\nC\r\n", 0, 10, "A\r\n\r\nB\r\n\r\nC\r\n"},
        {"Remove Extra Blank Lines shrinks a run at the end", "Remove Extra Blank Lines",
         "A\r\n\r\n\r\n\r\nC\r\n", 0, 9, "A\r\n\r\nC\r\n"},
        {"Indent leaves the next line alone", "Indent", "a\r\nb\r\nc\r\n", 0, 6, "  a\r\n  b\r\nc\r\n"},
        {"Add CR After Paragraph adds no extra line after", "Add CR After Paragraph", "A\r\nB\r\nC\r\n", 0, 6,
         "A\r\n\r\nB\r\n\r\nC\r\n"},
        {"Join Quotes does not take the line end", "Join Quotes", "say \"hi\r\nAfter\r\n", 0, 9,
         "say \"hi\r\nAfter\r\n"},
        {"Join Lines does not take the line end", "Join Lines", "one,\r\ntwo,\r\nthree\r\n", 0, 12,
         "one, two,\r\nthree\r\n"},
        {"Remove Numeric removing every line deletes the selection", "Remove Numeric", "x\r\n1\r\n2\r\ny\r\n",
         3, 6, "x\r\ny\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::CommandBench bench;
        bench.editor.SetText(c.text);
        // Select takes a start and a length, so 3 and 2 in the empty-line row cover exactly the CR
        // LF at offsets 3 and 4.
        bench.editor.Select(c.selStart, c.selLength);
        std::string got = bench.Run(c.caption);
        // Escaped shows the CR and LF bytes when the texts differ.
        EXPECT_EQ(got, c.result) << Escaped(got);
    }
}

// Without a selection the whole text is the input. A non-empty result ends in CR LF even where the
// input did not, as the Join Lines and Add CR After Paragraph rows show. Two empty lines removed
// leave nothing at all.
TEST(CleanupCommands, OnWholeText) {
    struct Case {
        const char* caption;
        std::string text, result;
    } cases[] = {
        {"Join Lines", "The quick\r\nbrown fox.\r\n\r\nNext", "The quick brown fox.\r\n\r\nNext\r\n"},
        {"Remove Extra Blank Lines", "A\r\n\r\n\r\nB\r\n\r\n\r\n", "A\r\n\r\nB\r\n\r\n"},
        {"Trim Spaces", "a \r\n\t\r\n", "a\r\n\r\n"},
        {"Add CR After Paragraph", "A\r\nB", "A\r\n\r\nB\r\n\r\n"},
        {"Remove Blank Lines", "\r\n\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        test::CommandBench bench;
        bench.editor.SetText(c.text);
        std::string got = bench.Run(c.caption);
        EXPECT_EQ(got, c.result) << Escaped(got);
    }
}

// A command that changes nothing on a text that already ends with CR LF
// writes nothing back, so the text is not marked as changed.
TEST(CleanupCommands, UnchangedTextStaysUnmodified) {
    // One bench serves all five commands, and Modified is never reset between them. A write-back
    // by any one of them would fail its own check and every later one.
    test::CommandBench bench;
    bench.editor.SetText("Clean line.\r\n");
    bench.doc.Modified = false;
    // Split Lines and Join Lines are in the list too, so even commands that report progress must
    // not write back when the text is unchanged.
    for (const char* caption : {"Join Lines", "Trim Spaces", "Remove Numeric", "UnIndent", "Split Lines"}) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(bench.Run(caption), "Clean line.\r\n");
        EXPECT_FALSE(bench.doc.Modified);
    }
}

}  // namespace
}  // namespace varnel
