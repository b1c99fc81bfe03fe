// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The Characters menu's commands through the real varnel-batch, with
// chars.ext read from the folder --data names.

#include <gtest/gtest.h>

#include <filesystem>

#include "ProgramRunner.h"
#include "TestSupport.h"
#include "core/Errors.h"
#include "core/FileIO.h"

namespace varnel {
namespace {

using test::Escaped;

// Runs varnel-batch with `args`; returns the exit status, standard error in
// `err`.
int RunBatch(const std::vector<std::string>& args, const test::TempDir&, std::string& err) {
    // -q goes in front of the caller's arguments on every run, so each case lists only its own
    // options and files.
    std::vector<std::string> all{"-q"};
    all.insert(all.end(), args.begin(), args.end());
    const test::Outcome o = test::RunProgram(VARNEL_BATCH_EXE, all);
    // Standard output is dropped; standard error is handed back so that a failed status check can
    // print it.
    err = o.err;
    return o.status;
}

TEST(BatchCharCommands, RunWithTheTableOfTheDataFolder) {
    struct Case {
        const char* caption;
        std::string result;
    } cases[] = {
        {"Conv Extended Ascii", "He said, 'no'  and \"left\"-caf\xE9 aA\r\n"},
        {"Delete Extended Ascii", "He said, 'no'  and  left  caf  aA\r\n"},
        {"Remove Extra Spaces",
         "He said, 'no' and \x93left\x94\x96"
         "caf\xE9 aA\r\n"},
        {"Single 2 Double Quotes",
         "He said, \"no\"  and \x93left\x94\x96"
         "caf\xE9 aA\r\n"},
    };
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("data"));
    // Each table line pairs a byte value with its replacement; the Conv Extended Ascii case
    // expects the three listed bytes changed, while \xE9, which has no line, stays as it is.
    WriteFileAtomic(dir.File("data/chars.ext"), "147=34\r\n148=34\r\n150=45\r\n");
    // The input mixes a single-quoted word, a double space, the three table bytes and \xE9, so
    // each command changes a different part of the same line.
    WriteFileAtomic(dir.File("in.txt"),
                    "He said, 'no'  and \x93left\x94\x96"
                    "caf\xE9 aA\r\n");
    // All cases read the same in.txt and overwrite out.txt in turn, so each expected result stands
    // for that one command alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        std::string err;
        EXPECT_EQ(RunBatch({"--data", dir.File("data"), "--run", c.caption, dir.File("in.txt"),
                            dir.File("out.txt")},
                           dir, err),
                  0)
            << err;
        EXPECT_EQ(Escaped(ReadFileBytes(dir.File("out.txt"))), Escaped(c.result));
    }
}

TEST(BatchCharCommands, BadTableFailsAndWritesNothing) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("data"));
    // The second key is "65 " with a trailing space, which the expected message shows is rejected
    // rather than trimmed, even after a valid first line.
    WriteFileAtomic(dir.File("data/chars.ext"), "147=34\r\n65 =66\r\n");
    WriteFileAtomic(dir.File("in.txt"), "A\x93\r\n");
    std::string err;
    EXPECT_EQ(RunBatch({"--data", dir.File("data"), "--run", "Conv Extended Ascii", dir.File("in.txt"),
                        dir.File("out.txt")},
                       dir, err),
              1);
    EXPECT_NE(err.find("'65 ' is not a valid integer value"), std::string::npos) << err;
    // A status of 1 must leave no output file behind, so a bad table produces nothing at all.
    EXPECT_FALSE(FileExists(dir.File("out.txt")));
}

}  // namespace
}  // namespace varnel
