// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "CleanupTestSupport.h"
#include "cleanup/SplitLines.h"

namespace varnel {
namespace {

using test::Escaped;

// With a wrap width of 10, MemoryEditor shows the first line as three
// display lines: "aaaa bbbb ", "cccc dddd ", "eeee ffff".
const std::string kText = "aaaa bbbb cccc dddd eeee ffff\r\nnext line\r\n";

// In kText the display lines span positions 0–9, 10–19 and 20–28, the line end is at 29–30 and
// "next line" is at 31–39. A selection of 0 and 20 covers the first two display lines whole, so
// only the soft break at 10 becomes a line end. A selection of 5 and 12 reaches from inside the
// first display line into the second, so it also splits at 10. A selection of 0 and 31 takes in
// the CR LF, so both breaks split.
TEST(SplitLinesCommand, Cases) {
    struct Case {
        const char* name;
        int wrapWidth;
        std::size_t selStart, selLength;
        std::string text, result;
    } cases[] = {
        {"word wrap off gives the same text", 0, 0, 0, kText, kText},
        {"word wrap off adds the missing final line end", 0, 0, 0, "a\r\nb", "a\r\nb\r\n"},
        {"every soft break becomes a line end", 10, 0, 0, kText,
         "aaaa bbbb \r\ncccc dddd \r\neeee ffff\r\nnext line\r\n"},
        {"two whole display lines split only between them", 10, 0, 20, kText,
         "aaaa bbbb \r\ncccc dddd eeee ffff\r\nnext line\r\n"},
        {"selection inside display lines: the parts outside stay", 10, 5, 12, kText,
         "aaaa bbbb \r\ncccc dddd eeee ffff\r\nnext line\r\n"},
        {"selection within one display line changes nothing", 10, 11, 3, kText, kText},
        {"selection across a line end keeps it", 10, 25, 8, kText, kText},
        {"selection ending with CR LF keeps the line end after it", 10, 0, 31, kText,
         "aaaa bbbb \r\ncccc dddd \r\neeee ffff\r\nnext line\r\n"},
        {"selection of a line end alone changes nothing", 10, 29, 2, kText, kText},
        {"selection of the last line without its line end", 10, 31, 9, kText, kText},
        {"selection of a wrapped last line without a final line end", 10, 0, 14, "aaaa bbbb cccc",
         "aaaa bbbb \r\ncccc"},
        {"empty editor stays empty", 10, 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::CommandBench bench;
        bench.editor.SetText(c.text);
        bench.editor.SetWrapWidth(c.wrapWidth);
        bench.editor.Select(c.selStart, c.selLength);
        // Run gives back the editor's text after the named command, and that text is compared
        // whole.
        std::string got = bench.Run("Split Lines");
        EXPECT_EQ(got, c.result) << Escaped(got);
    }
}

TEST(SplitLinesCommand, ReportsDisplayLineOfRange) {
    MemoryEditor editor(kText);
    editor.SetWrapWidth(10);
    TConfig settings;
    std::string dir;
    test::ProgressLog log;

    // Without a selection all four display lines come back: the three wrapped parts and "next
    // line". Each row gets one progress report, paired with 3, the index of the last row.
    Lines all = SplitAtDisplayLines(CommandContext{settings, dir, editor}, log.Fn());
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(log.calls, (decltype(log.calls){{0, 3}, {1, 3}, {2, 3}, {3, 3}}));

    // Display lines 1 to 3: steps count from the range's first row, so the
    // figures run from 0% to 100% however far down the selection lies.
    log.calls.clear();
    // Positions 12 to 36 start two characters into the second display line and end six characters
    // into "next line". The returned lines are therefore cut to the selection and carry no line
    // ends.
    editor.Select(12, 25);
    Lines part = SplitAtDisplayLines(CommandContext{settings, dir, editor}, log.Fn());
    EXPECT_EQ(part, (Lines{"cc dddd ", "eeee ffff", "next l"}));
    EXPECT_EQ(log.calls, (decltype(log.calls){{0, 2}, {1, 2}, {2, 2}}));
}

}  // namespace
}  // namespace varnel
