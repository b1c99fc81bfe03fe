// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// varnel-batch end to end: text commands by caption, Replace All, many
// inputs at once, and results beyond the editor's capacity.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "batch/BatchCases.h"
#include "core/FileIO.h"

namespace varnel {
namespace {

using namespace test;

// ---- commands ----
std::vector<Case> CommandCases() {
    // Every row writes its result to standard output ("-"), so `written` stays empty, and its
    // empty errHas also demands an empty standard error. --select START:LENGTH counts characters,
    // CR and LF one each: in "aaa\r\nbbb\r\nccc\r\nddd\r\n", 5:8 starts at the first b and covers
    // "bbb\r\nccc", so only that break is joined. With 3:3 on "ab\r\ncd\r\n" the selection starts
    // at the LF: the CR before it stays and the LF alone goes.
    std::vector<Case> cases = {
        {"--run by caption, & and letter case ignored",
         {{"in.txt", "aaa\r\nbbb\r\n"}},
         {"--run", "&join LINES", "@in.txt", "-"},
         0,
         "aaa bbb\r\n",
         {},
         {}},
        {"--select: the first command works on the selection only",
         {{"in.txt", "aaa\r\nbbb\r\nccc\r\nddd\r\n"}},
         {"--select", "5:8", "--run", "Join Lines", "@in.txt", "-"},
         0,
         "aaa\r\nbbb ccc\r\nddd\r\n",
         {},
         {}},
        {"--select: afterwards nothing is selected, the second command takes the whole text",
         {{"in.txt", "aaa\r\nbbb\r\n\r\nccc\r\n"}},
         {"--select", "0:3", "--run", "Remove Blank Lines", "--run", "Join Lines", "@in.txt", "-"},
         0,
         "aaa bbb ccc\r\n",
         {},
         {}},
        {"--select between CR and LF is taken literally",
         {{"in.txt", "ab\r\ncd\r\n"}},
         {"--select", "3:3", "--run", "Join Lines", "@in.txt", "-"},
         0,
         "ab\rcd\r\n",
         {},
         {}},
        {"several --run steps in the order given (blank lines out, then one after each)",
         {{"in.txt", "a\r\n\r\nb\r\n"}},
         {"--run", "Remove Blank Lines", "--run", "Add CR After Paragraph", "@in.txt", "-"},
         0,
         "a\r\n\r\nb\r\n\r\n",
         {},
         {}},
        {"several --run steps in the order given (the other order)",
         {{"in.txt", "a\r\n\r\nb\r\n"}},
         {"--run", "Add CR After Paragraph", "--run", "Remove Blank Lines", "@in.txt", "-"},
         0,
         "a\r\nb\r\n",
         {},
         {}},
        {"Indent reads varnel.ini from --data",
         {{"data/varnel.ini", "[Indent]\r\nUseTabs=1\r\n"}, {"in.txt", " a\r\n"}},
         {"--data", "@data", "--run", "Indent", "@in.txt", "-"},
         0,
         "\ta\r\n",
         {},
         {}},
    };
    // The two ordering rows differ only in order: removing blank lines first leaves "a\r\nb\r\n"
    // for Add CR After Paragraph to double, while adding first makes blank lines the removal then
    // takes out again. The Indent row takes its setting from varnel.ini in the --data folder.
    return cases;
}

// ---- Replace All ----
std::vector<Case> ReplaceAllCases() {
    // ^p stands for a line end; "^p^p" by "^p" replaces pairs left to right without overlap, so a
    // run of two becomes one and a run of three becomes two. FIND and REPLACE are the two words
    // after --replace-all even when they begin with "-". --match-case binds to the step before it:
    // "the" by X then matches only the lowercase word, giving "The X THE", and the case-blind
    // "THE" by Y catches both others.
    std::vector<Case> cases = {
        {"--replace-all -^p by nothing: FIND may begin with -",
         {{"in.txt", "wor-\r\nld\r\n"}},
         {"--replace-all", "-^p", "", "@in.txt", "-"},
         0,
         "world\r\n",
         {},
         {}},
        {"--replace-all ^p^p by ^p halves the runs of line ends",
         {{"in.txt", "a\r\n\r\nb\r\n\r\n\r\nc\r\n"}},
         {"--replace-all", "^p^p", "^p", "@in.txt", "-"},
         0,
         "a\r\nb\r\n\r\nc\r\n",
         {},
         {}},
        {"--replace-all REPLACE may look like an option",
         {{"in.txt", "a x\r\n"}},
         {"--replace-all", "x", "--run", "@in.txt", "-"},
         0,
         "a --run\r\n",
         {},
         {}},
        {"--match-case right after applies to that step only",
         {{"in.txt", "The the THE\r\n"}},
         {"--replace-all", "the", "X", "--match-case", "--replace-all", "THE", "Y", "@in.txt", "-"},
         0,
         "Y X Y\r\n",
         {},
         {}},
        {"without --match-case letter case is ignored",
         {{"in.txt", "The the\r\n"}},
         {"--replace-all", "The", "X", "@in.txt", "-"},
         0,
         "X X\r\n",
         {},
         {}},
        {"Replace All among the --run steps, in order (doubled line ends, then blank lines out)",
         {{"in.txt", "a\r\n\r\nb\r\n"}},
         {"--replace-all", "^p", "^p^p", "--run", "Remove Blank Lines", "@in.txt", "-"},
         0,
         "a\r\nb\r\n",
         {},
         {}},
    };
    // Replace All is one more step in the same ordered list as --run: "^p" by "^p^p" first doubles
    // each line end, then Remove Blank Lines takes the added ones out.
    return cases;
}

// ---- many inputs ----
std::vector<Case> ManyInputCases() {
    // With --out-dir each OUTPUT is the INPUT's base name with the --to format's extension,
    // whatever the input's own extension or its case ("b.HTM" gives "o/b.pdb"). A failing file
    // gets one line of standard error while the others are still written: two inputs that would
    // share a name are both dropped (status 1), and --select outside one text gives status 2,
    // since 0:12 fits the 12 characters of "aaaa\r\nbbbb\r\n" but not "b\r\n".
    std::vector<Case> cases = {
        {"--out-dir: every INPUT under its own name with the format's extension",
         {{"a.txt", "aaa\r\n"}, {"b.HTM", "<body>bbb<br></body>\n"}, {"o/", ""}},
         {"--out-dir", "@o", "--to", "pdb", "@a.txt", "@b.HTM"},
         0,
         "",
         {{"o/a.pdb", "aaa\r\n", true}, {"o/b.pdb", "bbb\r\n\r\n", true}},
         {}},
        {"--out-dir: one bad file among good ones is reported, the rest go on",
         {{"a.txt", "aaa\r\n"}, {"bad.pdb", "junk"}, {"c.txt", "ccc\r\n"}, {"o/", ""}},
         {"--out-dir", "@o", "--to", "txt", "--run", "Join Lines", "@a.txt", "@bad.pdb", "@c.txt"},
         1,
         "",
         {{"o/a.txt", "aaa\r\n"}, {"o/c.txt", "ccc\r\n"}},
         {"bad.pdb: Not a Palm database or database corrupt"},
         1},
        {"--out-dir: two inputs of one name are both refused, the rest go on",
         {{"x/a.txt", "1\r\n"}, {"y/a.htm", "<body>2</body>\n"}, {"b.txt", "3\r\n"}, {"o/", ""}},
         {"--out-dir", "@o", "--to", "txt", "@x/a.txt", "@y/a.htm", "@b.txt"},
         1,
         "",
         {{"o/b.txt", "3\r\n"}},
         {"x/a.txt: ", "o/a.txt would hold each of 2 inputs (", "x/a.txt, ", "y/a.htm); none is written"},
         1},
        {"--out-dir: --select outside one book's text, the others are written",
         {{"a.txt", "aaaa\r\nbbbb\r\n"}, {"b.txt", "b\r\n"}, {"o/", ""}},
         {"--out-dir", "@o", "--to", "txt", "--select", "0:12", "--run", "Join Lines", "@a.txt", "@b.txt"},
         2,
         "",
         {{"o/a.txt", "aaaa bbbb\r\n"}},
         {"b.txt: --select 0:12 lies outside the text (3 characters)"},
         1},
    };
    return cases;
}

TEST(Batch, ResultsBeyondTheEditorsCapacityStopAtOnce) {
    // 10,000 replacements of 130,000 characters (1.3 GB), and an indent of
    // 2,147,483,647 spaces: each stops before building its result, nothing
    // is written, and the message cuts the long text.
    TempDir dir;
    Put(dir, "in.txt", std::string(10000, 'a') + "\r\n");
    Put(dir, "data/varnel.ini", "[Indent]\r\nUseSpaces=1\r\nNumSpaces=2147483647\r\n");
    const std::string longText(130000, 'r');
    Outcome o = RunBatch({"--replace-all", "a", longText, "@in.txt", "@out.txt"}, dir);
    EXPECT_EQ(o.status, 1);
    // The message names the input, the step and FIND, but only the first 40 characters of REPLACE,
    // followed by "...".
    EXPECT_EQ(o.err, "varnel-batch: " + dir.File("in.txt") + ": Replace All \"a\" by \"" +
                         std::string(40, 'r') + "...\": Text exceeds memo capacity\n");
    // The same input indented by the NumSpaces read from --data fails the same way, under the step
    // name Indent.
    o = RunBatch({"--data", "@data", "--run", "Indent", "@in.txt", "@out.txt"}, dir);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "varnel-batch: " + dir.File("in.txt") + ": Indent: Text exceeds memo capacity\n");
    // Only the two files put there remain: neither run left out.txt or a temporary beside it.
    EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"in.txt", "data/varnel.ini"}));
}

TEST(Batch, Commands) {
    RunCases(CommandCases());
}
TEST(Batch, ReplaceAll) {
    RunCases(ReplaceAllCases());
}

TEST(Batch, ManyInputs) {
    RunCases(ManyInputCases());
}

}  // namespace
}  // namespace varnel
