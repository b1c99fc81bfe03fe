// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "CleanupTestSupport.h"
#include "cleanup/Indent.h"

namespace varnel {
namespace {

using test::Apply;
using test::Show;

// Builds settings carrying the two fields Indent reads; every other field keeps TConfig's default.
TConfig IndentSettings(bool useSpaces, int numSpaces) {
    TConfig settings;
    settings.UseSpaces = useSpaces;
    settings.NumSpaces = numSpaces;
    return settings;
}

// IndentLines strips every leading byte up to 32, control codes included. It then puts one prefix
// in front: NumSpaces spaces when UseSpaces is set, otherwise a single tab. A count of zero or
// below adds nothing, so with -3 the line "  a" becomes "a". Bytes above 127 count as text.
TEST(Indent, Cases) {
    struct Case {
        const char* name;
        bool useSpaces;
        int numSpaces;
        Lines in, out;
    } cases[] = {
        {"spaces replace a tab", true, 2, {"\tText"}, {"  Text"}},
        {"an empty line becomes the prefix", true, 2, {""}, {"  "}},
        {"deeper indentation is replaced", true, 2, {"     x"}, {"  x"}},
        {"all leading white space goes, control codes too", true, 2, {" \t\x01\x1Fy  "}, {"  y  "}},
        {"a white-space line becomes the prefix", true, 2, {" \t "}, {"  "}},
        {"a tab replaces spaces", false, 2, {"  Text", "", "x"}, {"\tText", "\t", "\tx"}},
        {"no spaces: leading white space only goes", true, 0, {"  a", "\tb", ""}, {"a", "b", ""}},
        {"negative count is no spaces", true, -3, {"  a"}, {"a"}},
        {"already indented stays", true, 4, {"    a"}, {"    a"}},
        {"letters above 127 are no white space", true, 1, {"\xA0\xE9"}, {" \xA0\xE9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lines got = Apply(IndentLines, c.in, IndentSettings(c.useSpaces, c.numSpaces));
        EXPECT_EQ(got, c.out) << "got " << Show(got);
        // Indenting the output again must change nothing, because the prefix replaces the old
        // indentation instead of adding to it.
        EXPECT_EQ(Apply(IndentLines, got, IndentSettings(c.useSpaces, c.numSpaces)), got) << "twice";
    }
}

// The command reads the settings each time it runs, so changing bench.settings between runs
// switches from three spaces to a tab.
TEST(Indent, ReadsTheSettingsAtEachRun) {
    test::CommandBench bench;
    bench.editor.SetText("a\r\n b\r\n");
    bench.settings = IndentSettings(true, 3);
    EXPECT_EQ(bench.Run("Indent"), "   a\r\n   b\r\n");
    bench.settings = IndentSettings(false, 3);
    EXPECT_EQ(bench.Run("Indent"), "\ta\r\n\tb\r\n");
}

// UnIndentLines takes no settings and only removes leading white space. Trailing blanks and byte
// 160 stay.
TEST(UnIndent, Cases) {
    struct Case {
        const char* name;
        Lines in, out;
    } cases[] = {
        {"leading white space goes, trailing stays", {" \tText "}, {"Text "}},
        {"a white-space line becomes empty", {"  \t"}, {""}},
        {"empty and flush lines stay", {"", "x"}, {"", "x"}},
        {"a no-break space (160) stays", {"\xA0x"}, {"\xA0x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Apply(UnIndentLines, c.in), c.out);
    }
}

}  // namespace
}  // namespace varnel
