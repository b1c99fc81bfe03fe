// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The commands whose meaning once rested on Windows-1252 bytes (extended
// characters, letter case, letters, spelling words) on UTF-8 text beyond
// that code page, through the real varnel-batch and the command table.

#include <gtest/gtest.h>

#include <filesystem>

#include "ProgramRunner.h"
#include "TestSupport.h"
#include "core/FileIO.h"

namespace varnel {
namespace {

using test::Escaped;

// "élan Ωmega straße. āb ÉTÉ? «ω»": É, Ω, ß and ā, a capital and a small
// letter each outside ASCII, some outside Windows-1252.
const std::string kText = "\u00E9lan \u03A9mega stra\u00DFe. \u0101b \u00C9T\u00C9? \u00AB\u03C9\u00BB\r\n";

TEST(BatchUtf8Commands, CharacterCommandsOnTextBeyondWindows1252) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // before INPUT
        bool writes;                    // OUTPUT written, else standard output
        std::string result;
    } cases[] = {
        {"extended characters: every non-ASCII character is one space",
         {"--run", "Delete Extended Ascii"},
         true,
         " lan  mega stra e.  b  T ?    \r\n"},
        {"extended characters: U+ and code entries of chars.ext",
         {"--run", "Conv Extended Ascii"},
         true,
         "elan Omega stra\u1E9Ee. ab eTe? \"O\"\r\n"},
        {"case: upper, sharp s has no single capital",
         {"--run", "To Uppercase"},
         true,
         "\u00C9LAN \u03A9MEGA STRA\u00DFE. \u0100B \u00C9T\u00C9? \u00AB\u03A9\u00BB\r\n"},
        {"case: lower",
         {"--run", "To Lowercase"},
         true,
         "\u00E9lan \u03C9mega stra\u00DFe. \u0101b \u00E9t\u00E9? \u00AB\u03C9\u00BB\r\n"},
        {"case: inverted",
         {"--run", "Invert Case"},
         true,
         "\u00C9LAN \u03C9MEGA STRA\u00DFE. \u0100B \u00E9t\u00E9? \u00AB\u03A9\u00BB\r\n"},
        {"letters: sentence case finds each sentence's first letter",
         {"--run", "To Sentence Case"},
         true,
         "\u00C9lan \u03A9mega stra\u00DFe. \u0100b \u00C9T\u00C9? \u00AB\u03A9\u00BB\r\n"},
        {"spelling words: whole words of any letters, columns in characters",
         {"--check-spelling"},
         false,
         "1:6: \u03A9mega\n1:20: \u0101b\n1:23: \u00C9T\u00C9\n1:29: \u03C9\n"},
    };
    test::TempDir dir;
    const std::string data = dir.File("data");
    std::filesystem::create_directory(data);
    std::filesystem::copy_file(std::string(VARNEL_TEST_DATA_DIR) + "/funcs.scp", dir.File("data/funcs.scp"));
    // é and É become e, Ω and ω O, ā a, ß the capital sharp s, « and » a quote.
    WriteFileAtomic(dir.File("data/chars.ext"),
                    "U+03C9=79\r\n233=101\r\nU+0101=97\r\n223=U+1E9E\r\n171=34\r\n187=34\r\n");
    WriteFileAtomic(dir.File("data/english.dic"), "\u00E9lan\r\nstra\u00DFe\r\n");
    WriteFileAtomic(dir.File("in.txt"), kText);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"-q", "--data", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(dir.File("in.txt"));
        if (c.writes) args.push_back(dir.File("out.txt"));
        const test::Outcome o = test::RunProgram(VARNEL_BATCH_EXE, args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(Escaped(c.writes ? ReadFileBytes(dir.File("out.txt")) : o.out), Escaped(c.result));
    }
}

}  // namespace
}  // namespace varnel
