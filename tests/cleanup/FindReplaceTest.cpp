// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Find Next and Replace of the dialogs on the editor without a widget.

#include <gtest/gtest.h>

#include "CleanupTestSupport.h"
#include "cleanup/FindReplace.h"

namespace varnel {
namespace {

using test::Escaped;

// A selection as start and length; the defaulted == lets one EXPECT_EQ compare the editor's
// selection with the expected pair.
struct Selection {
    std::size_t start, length;
    bool operator==(const Selection&) const = default;
};

// Each case sets a selection, runs Find Next once, then checks the result, the new selection and
// the unchanged text. The search starts at the selection's end, or at 0 when the selection is
// empty wherever the caret stands, and it never wraps: in "the cat the", {0,3} finds {8,3}, and
// from {8,3} nothing is found and the selection stays.
TEST(FindNext, Table) {
    struct Case {
        const char* name;
        std::string text;
        Selection before;
        const char* find;
        Match match;
        bool found;
        Selection after;
    } cases[] = {
        {"nothing selected: from the start, wherever the caret is",
         "the cat the",
         {5, 0},
         "the",
         Match::IgnoreCase,
         true,
         {0, 3}},
        {"after the selection", "the cat the", {0, 3}, "the", Match::IgnoreCase, true, {8, 3}},
        {"a match right after the selection", "aa", {0, 1}, "a", Match::IgnoreCase, true, {1, 1}},
        {"case ignored", "x THE", {0, 0}, "the", Match::IgnoreCase, true, {2, 3}},
        {"match case", "the The", {0, 0}, "The", Match::Exact, true, {4, 3}},
        {"^p^p selects both line ends", "a\r\nb\r\n\r\nc", {0, 0}, "^p^p", Match::IgnoreCase, true, {4, 4}},
        {"^t is a tab, ^P works too", "a\t\r\nc", {0, 0}, "^t^Pc", Match::IgnoreCase, true, {1, 4}},
        {"not found after the last match: selection stays",
         "the cat the",
         {8, 3},
         "the",
         Match::IgnoreCase,
         false,
         {8, 3}},
        {"a selection reaching the end", "abc", {1, 2}, "b", Match::IgnoreCase, false, {1, 2}},
        {"an empty find text", "abc", {0, 0}, "", Match::IgnoreCase, false, {0, 0}},
        {"an empty document", "", {0, 0}, "a", Match::IgnoreCase, false, {0, 0}},
        {"no wrap to the top", "b a b", {2, 1}, "a", Match::IgnoreCase, false, {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryEditor editor(c.text);
        editor.Select(c.before.start, c.before.length);
        EXPECT_EQ(FindNextInEditor(editor, c.find, c.match), c.found);
        // The extra parentheses keep the braced initializer's comma from splitting the macro's
        // arguments.
        EXPECT_EQ((Selection{editor.SelStart(), editor.SelLength()}), c.after);
        // Find Next must leave the text as it was, whether or not it finds a match.
        EXPECT_EQ(editor.Text(), c.text);
    }
}

// With an empty selection Replace only finds. Otherwise the selection is replaced whatever it
// holds, and the search goes on from the end of the inserted text. In "aXa" with {1,1}, "X"
// becomes "a" and the next match is at 2, not 1. When nothing follows, the selection closes after
// the insert: "one two" with {3,1} becomes "one\r\ntwo" and {5,0}, since ^p is two bytes.
TEST(Replace, Table) {
    struct Case {
        const char* name;
        std::string text;
        Selection before;
        const char *find, *replace;
        bool found;
        std::string result;
        Selection after;
    } cases[] = {
        {"nothing selected: only finds", "a-b-", {1, 0}, "-", "+", true, "a-b-", {1, 1}},
        {"the selection is replaced whatever it holds",
         "xyz abc abc",
         {0, 3},
         "abc",
         "Q",
         true,
         "Q abc abc",
         {2, 3}},
        {"a match replaced, the next one found",
         "one-\r\ntwo-\r\nthree",
         {3, 3},
         "-^p",
         "",
         true,
         "onetwo-\r\nthree",
         {6, 3}},
        {"the search starts after the inserted text", "aXa", {1, 1}, "a", "a", true, "aaa", {2, 1}},
        {"^p in the replacement, then not found", "one two", {3, 1}, " ", "^p", false, "one\r\ntwo", {5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryEditor editor(c.text);
        editor.Select(c.before.start, c.before.length);
        // The result says whether a further match was found, not whether a replacement happened.
        EXPECT_EQ(ReplaceInEditor(editor, c.find, c.replace, Match::IgnoreCase), c.found);
        // Escaped makes the line-end bytes visible when the texts differ.
        EXPECT_EQ(Escaped(editor.Text()), Escaped(c.result));
        EXPECT_EQ((Selection{editor.SelStart(), editor.SelLength()}), c.after);
    }
}

// The message quotes the find text as typed, with ^ codes not expanded.
TEST(FindNext, NotFoundMessageShowsTheTextAsTyped) {
    EXPECT_EQ(NotFoundMessage("^p"), "\"^p\" Not Found!");
    EXPECT_EQ(NotFoundMessage("The"), "\"The\" Not Found!");
}

}  // namespace
}  // namespace varnel
