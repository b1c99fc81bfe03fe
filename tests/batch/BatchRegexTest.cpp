// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// varnel-batch --replace-regex end to end: steps in order with the others,
// the book's characters whatever its file's encoding, and the errors that
// write nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "TestSupport.h"
#include "core/FileIO.h"

namespace varnel {
namespace {

using test::Escaped;
using test::TempDir;

// Each case runs the real executable in a fresh folder whose OUTPUT already holds `kept`.
// Comparing the whole OUTPUT afterwards shows that a run ending in status 1 or 2 left those bytes
// in place.
TEST(Batch, ReplaceRegex) {
    // The bytes every case's OUTPUT starts with. The error cases expect these bytes back
    // unchanged.
    const std::string kept = "an earlier OUTPUT\r\n";
    struct Case {
        const char* name;
        std::string input;
        // The loop appends INPUT and OUTPUT after these, so a case lists only options and their
        // values.
        std::vector<std::string> args;  // before INPUT and OUTPUT
        int status;
        // For the error cases this is `kept`, the OUTPUT as it was before the run.
        std::string output;  // the OUTPUT file afterwards
        // Empty means standard error must be empty; otherwise it must contain this text anywhere.
        std::string err;     // a part of standard error
    } cases[] = {
        {"footers out, then split words joined",
         "The wor-\r\nld is\r\nPage 5 of 423\r\nround.\r\n",
         {"--replace-regex", "^Page \\d+ of \\d+\\n", "", "--replace-regex", "(\\w)-\\n(\\w)", "$1$2"},
         0,
         "The world is\r\nround.\r\n",
         ""},
        {"in order with --run: the empty line made first is then removed",
         "axb\r\n",
         {"--replace-regex", "x", "\\n\\n", "--run", "Remove Blank Lines"},
         0,
         "a\r\nb\r\n",
         ""},
        {"the bench's verse numbers",
         "Gen 1:1 In the\r\n",
         {"--replace-regex", "^(\\w+) (\\d+):(\\d+)", "$1 $2.$3"},
         0,
         "Gen 1.1 In the\r\n",
         ""},
        {"a UTF-8 book: é is one letter",
         "caf\xC3\xA9 \xC3\xA9t\xC3\xA9\r\n",
         {"--replace-regex", "(\\w+)", "<\\U$1>"},
         0,
         "<CAF\xC3\x89> <\xC3\x89T\xC3\x89>\r\n",
         ""},
        {"a Windows-1252 book: é is one letter, written back in Windows-1252",
         "caf\xE9 x\r\n",
         {"--replace-regex", "^\\w+$|\\w{4}", "[$0]"},
         0,
         "[caf\xE9] x\r\n",
         ""},
        {"a bad pattern is a usage error saying where and why",
         "a\r\n",
         {"--replace-regex", "(ab", "x"},
         2,
         kept,
         "--replace-regex PATTERN \"(ab\": missing closing parenthesis at offset 3"},
        {"a bad replacement is a usage error",
         "a\r\n",
         {"--replace-regex", "(a)", "$2"},
         2,
         kept,
         "REPLACEMENT \"$2\": the replacement refers to group 2, which the pattern does not have at offset "
         "0"},
        {"a runaway pattern fails the book and writes nothing",
         std::string(5000, 'a') + "!\r\n",
         {"--replace-regex", "^(\\w+\\s?)*$", ""},
         1,
         kept,
         "The pattern is too complex for this text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The input is written byte for byte, so CR LF line ends and single Windows-1252 bytes
        // such as \xE9 reach the program as given.
        WriteFileAtomic(dir.File("in.txt"), c.input);
        WriteFileAtomic(dir.File("out.txt"), kept);
        std::vector<std::string> args = c.args;
        args.push_back(dir.File("in.txt"));
        args.push_back(dir.File("out.txt"));
        // Unlike the other batch tests, this one calls RunProgram with the absolute paths directly
        // instead of through @names.
        const test::Outcome o = test::RunProgram(VARNEL_BATCH_EXE, args);
        EXPECT_EQ(o.status, c.status) << o.err;
        // The full file is compared, so for the failing cases this is the check that nothing was
        // written.
        EXPECT_EQ(Escaped(ReadFileBytes(dir.File("out.txt"))), Escaped(c.output));
        // A successful case must print nothing at all, so no stray warning or progress text passes
        // unnoticed.
        if (c.err.empty())
            EXPECT_EQ(o.err, "");
        else
            EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
}

// A recipe's Regex Replace steps run as --replace-regex does, and --dry-run
// counts their replacements.
TEST(Batch, RecipeRegexReplace) {
    // One recipe is run twice: once for real to standard output, and once with --dry-run to read
    // its report.
    TempDir dir;
    // The C++ escapes leave single backslashes in the file, so the recipe holds the patterns \d
    // and \n just as they would be typed on the command line.
    WriteFileAtomic(
        dir.File("scan.recipe"),
        "Regex Replace \"^Page \\d+ of \\d+\\n\" \"\"\nRegex Replace \"(\\w)-\\n(\\w)\" \"$1$2\"\n");
    // Two footer lines, Page 5 and Page 6, so the first step matches twice. The second footer ends
    // the text, which checks that a match at the very end is removed too.
    WriteFileAtomic(dir.File("in.txt"), "The wor-\r\nld is\r\nPage 5 of 423\r\nround.\r\nPage 6 of 423\r\n");
    // "-" as OUTPUT sends the result to standard output, which is compared whole below.
    const test::Outcome run =
        test::RunProgram(VARNEL_BATCH_EXE, {"--recipe", dir.File("scan.recipe"), dir.File("in.txt"), "-"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Escaped(run.out), Escaped("The world is\r\nround.\r\n"));
    // Only INPUT is given: a dry run writes no OUTPUT and reports each step on standard error.
    const test::Outcome dry = test::RunProgram(
        VARNEL_BATCH_EXE, {"--recipe", dir.File("scan.recipe"), "--dry-run", dir.File("in.txt")});
    // Each of the two matches ends in \n and the replacement is empty, which accounts for "2 lines
    // out, 0 in".
    EXPECT_NE(dry.err.find("Regex Replace \"^Page \\d+ of \\d+\\n\" by \"\": 2 replaced, 2 lines out, 0 in"),
              std::string::npos)
        << dry.err;
}

}  // namespace
}  // namespace varnel
