// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The limits varnel-batch promises, on the paths where they used to break:
// each case runs the real program and checks its exit status, its message,
// that nothing was written, and its peak memory (the child's getrusage).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "TestSupport.h"
#include "core/FileIO.h"

namespace varnel {
namespace {

using test::Outcome;
using test::TempDir;

// Peak bounds below are written as multiples of this, so 64 * kMiB is 67,108,864 bytes, the unit
// in which the child's peak is compared.
constexpr std::size_t kMiB = std::size_t{1} << 20;

// One run of the program, given as data. setUp builds the case's folder before the run and check
// inspects it afterwards; either may be null and is then skipped.
struct LimitCase {
    const char* name;
    std::function<void(const TempDir&)> setUp;
    std::vector<std::string> args;  // "@x" is the file x of the case's folder
    // The file the child reads as standard input. Any '@' in it is expanded, so the standard-input
    // case names the shared nul.txt here.
    std::string input = "/dev/null";
    int status;
    std::string err;        // standard error, exactly ("@" is the folder)
    std::size_t peakBound;  // the program's largest resident set stays below
    std::function<void(const TempDir&)> check = nullptr;
};

// Every '@' in s is replaced by the folder's path, not only a leading one, so a message naming
// both the input and the output has both expanded.
std::string Expanded(const std::string& s, const TempDir& dir) {
    std::string out;
    for (char c : s) out += c == '@' ? dir.path() : std::string(1, c);
    return out;
}

// Parent folders are made first, so names such as "data/chars.ext" or "in7/book.txt" can be
// written into a fresh folder.
void Put(const TempDir& dir, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
    WriteFileAtomic(dir.File(name), bytes);
}

TEST(BatchLimits, EachLimitHoldsWithItsMessageAndBoundedMemory) {
    const std::vector<LimitCase> cases = {
        {"a character table that doubles every line end stops at the capacity",
         [](const TempDir& d) {
             Put(d, "in.txt", "abc\r\nde\r\n");
             std::string table;
             // The same two entries are repeated 40 times, 80 lines in all. The run must stop with
             // the capacity message while its peak stays under 1700 MiB.
             for (int i = 0; i < 40; ++i) table += "10=13\r\n13=10\r\n";
             Put(d, "data/chars.ext", table);
         },
         {"--data", "@data", "--run", "Conv Extended Ascii", "@in.txt", "@out.txt"},
         "/dev/null",
         1,
         "varnel-batch: @in.txt: Conv Extended Ascii: Text exceeds memo capacity\n",
         1700 * kMiB},
        {"endless standard input stops at the capacity with the file's message",
         nullptr,
         {"-", "@out.txt"},
         "/dev/zero",
         1,
         "varnel-batch: -: Text exceeds memo capacity\n",
         1200 * kMiB},
        {"a symbolic link loop as OUTPUT fails with the system's reason; the links stay",
         [](const TempDir& d) {
             Put(d, "in.txt", "text\r\n");
             // Each link points at the other, so resolving either one never ends and the system
             // reports too many levels of symbolic links.
             ASSERT_EQ(symlink("loop2", d.File("loop1").c_str()), 0);
             ASSERT_EQ(symlink("loop1", d.File("loop2").c_str()), 0);
         },
         {"@in.txt", "@loop1"},
         "/dev/null",
         1,
         "varnel-batch: @in.txt: Unable to write to @loop1: Too many levels of symbolic links\n",
         64 * kMiB,
         [](const TempDir& d) {
             // lstat looks at the link itself rather than following it, so this checks that loop1
             // is still a link after the failed write.
             struct stat st {};
             ASSERT_EQ(lstat(d.File("loop1").c_str(), &st), 0);
             EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
         }},
        {"a book with NUL bytes is refused, saying how many and where",
         [](const TempDir& d) { Put(d, "in.txt", std::string("abc\0def\0\0\r\n", 11)); },
         {"@in.txt", "@out.txt"},
         "/dev/null",
         1,
         "varnel-batch: @in.txt: The file holds 3 NUL bytes, the first at offset 3; it may not be a text "
         "file (--drop-nul reads it without them)\n",
         64 * kMiB},
        {"--drop-nul reads the whole book without its NULs",
         // The last line ends, so the output's does too (a last line
         // without a line end stays so).
         [](const TempDir& d) { Put(d, "in.txt", std::string("abc\0def\r\n\0gh\r\n", 14)); },
         {"--drop-nul", "@in.txt", "@out.txt"},
         "/dev/null",
         0,
         "",
         64 * kMiB,
         [](const TempDir& d) { EXPECT_EQ(ReadFileBytes(d.File("out.txt")), "abcdef\r\ngh\r\n"); }},
        {"NUL bytes on standard input are refused too",
         nullptr,
         {"-", "@out.txt"},
         "@nul.txt",
         1,
         "varnel-batch: -: The file holds 1 NUL byte, the first at offset 1; it may not be a text file "
         "(--drop-nul reads it without them)\n",
         64 * kMiB},
        {"a name clash among many inputs is one line with a count",
         [](const TempDir& d) {
             // A file not named book.txt, so that the output folder exists before the run.
             Put(d, "o/keep", "");
             // There are 300 inputs, all named book.txt in different folders, so with --out-dir o
             // every one would map to o/book.txt.
             for (int i = 0; i < 300; ++i) Put(d, "in" + std::to_string(i) + "/book.txt", "x\r\n");
         },
         {},  // filled below: --out-dir o --to txt in0/book.txt ... in299/book.txt
         "/dev/null",
         1,
         "varnel-batch: @in0/book.txt: @o/book.txt would hold each of 300 inputs (@in0/book.txt, "
         "@in1/book.txt, ...); none is written\n",
         64 * kMiB},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // This file is written for every case because the standard-input case has no setUp. Its
        // single NUL sits at offset 1, which matches that case's message.
        Put(dir, "nul.txt", std::string("a\0b\r\n", 5));
        if (c.setUp) c.setUp(dir);
        std::vector<std::string> args;
        // Only an argument starting with '@' becomes a path, through dir.File, unlike Expanded,
        // which replaces every '@'.
        for (const auto& a : c.args) args.push_back(a[0] == '@' ? dir.File(a.substr(1)) : a);
        // Empty args marks the name-clash case, whose 300 paths are built here rather than listed
        // in the table.
        if (args.empty()) {
            args = {"--out-dir", dir.File("o"), "--to", "txt"};
            for (int i = 0; i < 300; ++i) args.push_back(dir.File("in" + std::to_string(i) + "/book.txt"));
        }
        const std::string input = Expanded(c.input, dir);
        const Outcome o = test::RunProgram(VARNEL_BATCH_EXE, args, nullptr, input.c_str());
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, Expanded(c.err, dir));
        // The bound is compared in bytes; the message divides by kMiB, so a peak of 70,000,000
        // bytes prints as "66 MiB".
        EXPECT_LT(o.peakBytes, c.peakBound) << "peak " << o.peakBytes / kMiB << " MiB";
        // Both outputs are checked for every failing case, whichever output that case names.
        if (c.status != 0) {
            EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt"))) << "a failed run wrote its OUTPUT";
            EXPECT_FALSE(std::filesystem::exists(dir.File("o/book.txt")));
        }
        if (c.check) c.check(dir);
    }
}

}  // namespace
}  // namespace varnel
