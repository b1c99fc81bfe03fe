// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Recipe files: every kind of line read, each kind of bad line named with its
// number before anything runs, and what the editor writes read back equal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/FileIO.h"
#include "recipes/Recipe.h"

namespace varnel {
namespace {

using test::Escaped;

// A step as one comparable line: "on|Join Lines" or "off|RA|find|replace|case".
std::string Shown(const RecipeStep& s) {
    // The number after "@" is the step's line in the recipe, counted from 1 with blank and comment
    // lines included. This lets the cases check that line numbers follow the source.
    std::string out = std::string(s.enabled ? "on" : "off") + "@" + std::to_string(s.line) + "|";
    // A command step is shown by its caption as PlainCaption returns it, so the expected strings
    // compare captions without the menu's &.
    if (s.kind == RecipeStep::Kind::Command) return out + PlainCaption(s.command->caption);
    // A Regex Replace step carries no case part, because a recipe line refuses "match case" after
    // it.
    if (s.kind == RecipeStep::Kind::ReplaceRegex) return out + "RR|" + s.find + "|" + s.replace;
    return out + "RA|" + s.find + "|" + s.replace + (s.matchCase ? "|case" : "");
}

// Each case parses one recipe text and compares every step's shown form, including whether it is
// on or off and its line number.
TEST(Recipe, GoodLinesGiveTheirSteps) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases = {
        {"empty text: no steps", "", {}},
        {"blank lines and comments only", "\n   \n# tidy a scan\n\t\n#\n", {}},
        {"a caption as --list prints it", "Join Lines\n", {"on@1|Join Lines"}},
        {"captions ignore letter case and the menu's &; blanks around are trimmed",
         "  join LINES \t\r\nRemove Blank Lines",
         {"on@1|Join Lines", "on@2|Remove Blank Lines"}},
        {"Replace All with ^p kept unexpanded", "Replace All \"-^p\" \"\"\n", {"on@1|RA|-^p|"}},
        {"match case after the texts, any letter case",
         "replace all \"a\" \"b\"  Match Case\n",
         {"on@1|RA|a|b|case"}},
        {"escapes: \\\" and \\\\; another backslash stands for itself",
         "Replace All \"say \\\"hi\\\"\" \"a\\\\b\\d\"\n",
         {"on@1|RA|say \"hi\"|a\\b\\d"}},
        {"no blank needed between the texts", "Replace All\"x\"\"y\"", {"on@1|RA|x|y"}},
        {"a commented step is a step switched off",
         "# Join Lines\n#Replace All \"a\" \"b\"\n",
         {"off@1|Join Lines", "off@2|RA|a|b"}},
        {"a comment that is no step stays a comment", "# Join Lines first, then...\n", {}},
        {"CR, LF and CR LF line ends and a UTF-8 byte-order mark",
         "\xEF\xBB\xBFTrim Spaces\rJoin Lines\nIndent\r\nUnIndent",
         {"on@1|Trim Spaces", "on@2|Join Lines", "on@3|Indent", "on@4|UnIndent"}},
        {"Regex Replace: a pattern and its replacement, backslashes as they are",
         "Regex Replace \"^Page \\d+ of \\d+\\n\" \"\"\nregex replace \"(\\w)-\\n\" \"$1\"\n# Regex Replace "
         "\"a\" \"b\"\n",
         {"on@1|RR|^Page \\d+ of \\d+\\n|", "on@2|RR|(\\w)-\\n|$1", "off@3|RR|a|b"}},
        {"UTF-8 inside the texts", "Replace All \"\xE2\x80\x9C\" \"\\\"\"", {"on@1|RA|\xE2\x80\x9C|\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        for (const RecipeStep& s : ParseRecipe(c.text)) got.push_back(Shown(s));
        EXPECT_EQ(got, c.steps);
    }
}

// ParseRecipe reports every bad line in one ERecipeError, one "line N:" entry per bad line joined
// by LF. A NUL byte refuses the whole text with no line number. In the UTF-8 case, "Replace All
// \"" takes 13 bytes, so \xE9 is byte 14 counted from 1.
TEST(Recipe, BadLinesAreNamedByNumberAndWhatIsWrong) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"unknown step", "Join Lines\nJion Lines\n",
         "line 2: unknown step 'Jion Lines' (varnel-batch --list shows the commands)"},
        {"a command that needs the window", "\n\nFind\n",
         "line 3: 'Find' needs the editor's window and is no recipe step"},
        {"unclosed quote", "Replace All \"a\" \"b\n",
         "line 1: Replace All's replace text has no closing quote"},
        {"quote escaped at the end stays open", "Replace All \"a\\\"",
         "line 1: Replace All's find text has no closing quote"},
        {"texts without quotes", "Replace All a b",
         "line 1: Replace All's find text must be in double quotes"},
        {"one text only", "Replace All \"a\"",
         "line 1: Replace All's replace text is missing (write it in double quotes)"},
        {"something after the texts", "Replace All \"a\" \"b\" matchcase",
         "line 1: after Replace All's two texts only \"match case\" may follow, not 'matchcase'"},
        {"empty find text", "Replace All \"\" \"b\"", "line 1: Replace All's find text is empty"},
        {"a bad pattern, where and why", "Regex Replace \"(ab\" \"x\"",
         "line 1: Regex Replace's pattern: missing closing parenthesis at offset 3"},
        {"a bad replacement", "Regex Replace \"a\" \"$1\"",
         "line 1: Regex Replace's replacement: the replacement refers to group 1, which the pattern does not "
         "have at offset 0"},
        {"match case does not follow Regex Replace", "Regex Replace \"a\" \"b\" match case",
         "line 1: after Regex Replace's two texts nothing may follow (letter case: (?i) in the pattern), not "
         "'match case'"},
        {"every bad line, good ones between", "Join Lines\nfoo\nIndent\nReplace All \"x\n",
         "line 2: unknown step 'foo' (varnel-batch --list shows the commands)\n"
         "line 4: Replace All's find text has no closing quote"},
        {"not UTF-8", "Join Lines\nReplace All \"\xE9\" \"e\"\n",
         "line 2: not UTF-8 text (byte 14 of the line)"},
        {"binary: a NUL byte", std::string("Join Lines\n\0\x01\x02", 14),
         "not a recipe: the file holds a NUL byte (a binary file?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ParseRecipe(c.text);
            ADD_FAILURE() << "no error for " << Escaped(c.text);
        } catch (const ERecipeError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(Recipe, ManyBadLinesAreCutAfterTwenty) {
    std::string text;
    for (int i = 0; i < 25; ++i) text += "nonsense\n";
    try {
        ParseRecipe(text);
        FAIL();
    } catch (const ERecipeError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("line 20: unknown step"), std::string::npos);
        EXPECT_EQ(m.find("line 21:"), std::string::npos);
        EXPECT_NE(m.find("... and 5 more bad lines"), std::string::npos);
    }
}

// RecipeText writes each step in the form ParseRecipe reads. A switched-off step is written after
// "# ", quotes and backslashes are escaped again, and ^p and ^t stay unexpanded. Parsing the
// written text gives the same shown steps, line numbers included.
TEST(Recipe, WrittenStepsReadBackEqual) {
    std::vector<RecipeStep> steps = ParseRecipe(
        "Trim Spaces\n# Join Lines\nReplace All \"q\\\"uote\\\\\" \"^p^t\" match case\n# Replace All \"a\" "
        "\"\"\nRegex Replace \"(\\\\w)\\\"\" \"\\\\u$1\"\n");
    const std::string text = RecipeText(steps);
    EXPECT_EQ(text,
              "Trim Spaces\n# Join Lines\nReplace All \"q\\\"uote\\\\\" \"^p^t\" match case\n# Replace All "
              "\"a\" \"\"\nRegex Replace \"(\\\\w)\\\"\" \"\\\\u$1\"\n");
    std::vector<std::string> before, after;
    for (const auto& s : steps) before.push_back(Shown(s));
    for (const auto& s : ParseRecipe(text)) after.push_back(Shown(s));
    EXPECT_EQ(before, after);
}

// ReadRecipeFile puts the file's path before the parser's message. A missing file and a folder
// both throw EFOpenError.
TEST(Recipe, FilesThatAreNoRecipes) {
    test::TempDir dir;
    WriteFileAtomic(dir.File("empty.recipe"), "");
    EXPECT_TRUE(ReadRecipeFile(dir.File("empty.recipe")).empty());

    // 10 MB of valid lines is refused before it is read.
    std::string big;
    while (big.size() < 10'000'000) big += "Join Lines\n";
    WriteFileAtomic(dir.File("big.recipe"), big);
    try {
        ReadRecipeFile(dir.File("big.recipe"));
        ADD_FAILURE() << "a 10 MB recipe was read";
    } catch (const ERecipeError& e) {
        EXPECT_NE(std::string(e.what()).find("big.recipe: too long for a recipe"), std::string::npos)
            << e.what();
    }

    WriteFileAtomic(dir.File("bad.recipe"), "Join Lines\nfoo\n");
    try {
        ReadRecipeFile(dir.File("bad.recipe"));
        ADD_FAILURE();
    } catch (const ERecipeError& e) {
        EXPECT_EQ(
            std::string(e.what()),
            dir.File("bad.recipe") + ": line 2: unknown step 'foo' (varnel-batch --list shows the commands)");
    }
    EXPECT_THROW(ReadRecipeFile(dir.File("missing.recipe")), EFOpenError);
    EXPECT_THROW(ReadRecipeFile(dir.path()), EFOpenError);  // a folder
}

}  // namespace
}  // namespace varnel
