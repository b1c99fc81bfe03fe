// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Replace All run on the document: the whole text whatever is selected, in
// its own frame ("Replacing", then "Idle" and the normal cursor, also when
// the editor cannot take the result).
#include <gtest/gtest.h>

#include "CleanupTestSupport.h"
#include "cleanup/ReplaceAll.h"
#include "core/Errors.h"

namespace varnel {
namespace {

using test::Escaped;

// Every case starts from a fresh bench, so panel 1 holds only this call's entries. In the ^p^p
// case the two line ends after a become one, and the three after b lose one pair to a single ^p
// and stay two. c, which has no final line end, gets one.
TEST(ReplaceAllInDocument, WholeTextWhateverIsSelected) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t selStart, selLength;
        const char *find, *replace;
        Match match;
        std::string after;
    } cases[] = {
        {"a selection plays no part", "one-\r\ntwo\r\nthree-\r\nfour\r\n", 0, 3, "-^p", "", Match::IgnoreCase,
         "onetwo\r\nthreefour\r\n"},
        {"^p^p to ^p halves runs of line ends", "a\r\n\r\nb\r\n\r\n\r\nc", 0, 0, "^p^p", "^p",
         Match::IgnoreCase, "a\r\nb\r\n\r\nc\r\n"},
        {"^t in the replacement is a tab", "a b\r\n", 0, 0, " ", "^t", Match::Exact, "a\tb\r\n"},
        {"match case finds only The", "The the THE\r\n", 0, 0, "The", "X", Match::Exact, "X the THE\r\n"},
        {"without match case every letter case", "The the THE\r\n", 0, 0, "The", "X", Match::IgnoreCase,
         "X X X\r\n"},
        {"an empty find changes nothing but the line ends", "a\nb", 0, 0, "", "x", Match::IgnoreCase,
         "a\r\nb\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::CommandBench bench;
        bench.editor.SetText(c.text);
        bench.editor.Select(c.selStart, c.selLength);
        // The selection set above covers only "one", which holds no match, so the changed text in
        // the first case shows that the whole document is searched.
        ReplaceAllInDocument(bench.doc, c.find, c.replace, c.match);
        EXPECT_EQ(Escaped(bench.editor.Text()), Escaped(c.after));
        // Exactly two entries mean the frame opens once and closes once per call.
        EXPECT_EQ(bench.status.panels[1], (std::vector<std::string>{"Replacing", "Idle"}));
        EXPECT_FALSE(bench.editor.Busy());
        EXPECT_EQ(bench.editor.UpdateDepth(), 0);
    }
}

TEST(ReplaceAllInDocument, TextTooLongForTheEditorLeavesItAndEndsTheFrame) {
    test::CommandBench bench;
    bench.editor.SetText("aaaa\r\n");
    bench.editor.SetCapacity(10);
    // Each a turns into bbb, so the 6-character text would grow to 14, which is past the capacity
    // of 10.
    EXPECT_THROW(ReplaceAllInDocument(bench.doc, "a", "bbb", Match::IgnoreCase), EOutOfCapacity);
    EXPECT_EQ(bench.editor.Text(), "aaaa\r\n");
    // Only the last entry is checked: even after the throw, the frame must still end on Idle.
    EXPECT_EQ(bench.status.panels[1].back(), "Idle");
    EXPECT_FALSE(bench.editor.Busy());
    EXPECT_EQ(bench.editor.UpdateDepth(), 0);
}

}  // namespace
}  // namespace varnel
