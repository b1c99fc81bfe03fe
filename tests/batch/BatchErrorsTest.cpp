// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// varnel-batch end to end: usage errors, files that cannot be read or
// written, the messages, --list, --help and --version, and the progress
// line on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "batch/BatchCases.h"
#include "core/CommandTable.h"
#include "core/FileIO.h"

namespace varnel {
namespace {

using namespace test;

// ---- usage errors: exit 2, nothing written, an existing OUTPUT survives ----
std::vector<Case> UsageErrorCases() {
    // Rows that put this in out.txt rely on RunCases' check that the given files come back
    // unchanged: a refused run must not empty or replace OUTPUT.
    const std::string keep = kEarlierOutput;
    // "@b" and "@c" do not exist, yet that run ends as a usage error about the argument count.
    // Captions match regardless of case, so "preferences" is refused like Preferences.
    // "99999999999999999999999" overflows and is rejected as malformed START:LENGTH, not as
    // outside the text. In the outside row "abc\r\n" has 5 characters and 3:3 would reach 6.
    // --data must name an existing folder; a file gives "no such folder".
    std::vector<Case> cases = {
        {"no arguments", {}, {}, 2, "", {}, {"INPUT and OUTPUT", "--help"}},
        {"INPUT without OUTPUT", {{"in.txt", "a\r\n"}}, {"@in.txt"}, 2, "", {}, {"INPUT and OUTPUT"}},
        {"three files without --out-dir",
         {{"in.txt", "a\r\n"}},
         {"@in.txt", "@b", "@c"},
         2,
         "",
         {},
         {"INPUT and OUTPUT"}},
        {"an unknown option",
         {{"in.txt", "a\r\n"}},
         {"--frob", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"'--frob'"}},
        {"an unknown format",
         {{"in.txt", "a\r\n"}},
         {"--to", "doc", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"'doc'"}},
        {"an unknown caption lists the near ones",
         {{"in.txt", "a\r\n"}, {"out.txt", keep}},
         {"--run", "Join Lnes", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"'Join Lnes'", "  Join Lines\n"}},
        {"a command that needs a dialog is refused",
         {{"in.txt", "a\r\n"}},
         {"--run", "Find", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"'Find'", "does not run here", "  Join Lines\n"}},
        {"Preferences is refused",
         {{"in.txt", "a\r\n"}},
         {"--run", "preferences", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"'preferences'"}},
        {"Replace is refused, pointing at --replace-all",
         {{"in.txt", "a\r\n"}},
         {"--run", "Replace", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"--replace-all"}},
        {"--select without a colon",
         {{"in.txt", "a\r\n"}},
         {"--select", "5", "@in.txt", "-"},
         2,
         "",
         {},
         {"START:LENGTH"}},
        {"--select with a negative start",
         {{"in.txt", "a\r\n"}},
         {"--select", "-1:2", "@in.txt", "-"},
         2,
         "",
         {},
         {"START:LENGTH"}},
        {"--select with a number beyond any size",
         {{"in.txt", "a\r\n"}},
         {"--select", "99999999999999999999999:0", "@in.txt", "-"},
         2,
         "",
         {},
         {"START:LENGTH"}},
        {"--select outside the text: the OUTPUT there survives",
         {{"in.txt", "abc\r\n"}, {"out.txt", keep}},
         {"--select", "3:3", "--run", "Join Lines", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"in.txt: --select 3:3 lies outside the text (5 characters)"},
         1},
        {"--match-case alone",
         {{"in.txt", "a\r\n"}},
         {"--match-case", "@in.txt", "-"},
         2,
         "",
         {},
         {"--match-case goes right after"}},
        {"--replace-all with FIND only",
         {{"in.txt", "a\r\n"}},
         {"@in.txt", "-", "--replace-all", "a"},
         2,
         "",
         {},
         {"FIND and REPLACE"}},
        {"--out-dir without --to",
         {{"in.txt", "a\r\n"}, {"o/", ""}},
         {"--out-dir", "@o", "@in.txt"},
         2,
         "",
         {},
         {"--to"}},
        {"--out-dir that does not exist",
         {{"in.txt", "a\r\n"}},
         {"--out-dir", "@nowhere", "--to", "txt", "@in.txt"},
         2,
         "",
         {},
         {"no such folder"}},
        {"--data that does not exist",
         {{"in.txt", "a\r\n"}},
         {"--data", "@nowhere", "@in.txt", "-"},
         2,
         "",
         {},
         {"no such folder"}},
        {"--data that names a file",
         {{"in.txt", "a\r\n"}, {"out.txt", keep}},
         {"--data", "@in.txt", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"no such folder"}},
    };
    // Unlike the other rows, the --select outside row checks the loaded text, so its one message
    // line names the input and the text's length, yet it still exits with status 2.
    return cases;
}

// ---- files that cannot be read or written: exit 1, one line naming the file ----
std::vector<Case> FileErrorCases() {
    // Each row expects status 1, nothing on standard output and exactly one line of standard error
    // naming the failing file.
    const std::string keep = kEarlierOutput;
    // A missing input adds the system's reason; a cut Doc file read to "-" writes nothing to
    // standard output at all; an OUTPUT that cannot be made is reported under the INPUT's name,
    // with the OUTPUT's path after "Unable to write to ".
    std::vector<Case> cases = {
        {"a missing INPUT",
         {},
         {"@gone.txt", "@out.txt"},
         1,
         "",
         {},
         {"gone.txt: Cannot open file", "No such file or directory"},
         1},
        {"a .pdb that is no Palm database: the OUTPUT there survives",
         {{"bad.pdb", "not a database at all"}, {"out.txt", keep}},
         {"@bad.pdb", "@out.txt"},
         1,
         "",
         {},
         {"bad.pdb: Not a Palm database or database corrupt"},
         1},
        {"a Palm database of another type",
         {{"other.pdb", WrongTypeDoc()}},
         {"@other.pdb", "@out.txt"},
         1,
         "",
         {},
         {"other.pdb: Not a valid Doc file"},
         1},
        {"a Doc file cut in half: nothing on standard output, and how much is missing",
         {{"cut.pdb", CutDoc()}},
         {"@cut.pdb", "-"},
         1,
         "",
         {},
         {"cut.pdb: Doc file cut short: 2 of 3 text records (4558 bytes of text) are missing"},
         1},
        {"an OUTPUT whose folder does not exist",
         {{"in.txt", "a\r\n"}},
         {"@in.txt", "@nowhere/out.pdb"},
         1,
         "",
         {},
         {"in.txt: Unable to write to ", "nowhere/out.pdb"},
         1},
        {"an OUTPUT that is a folder",
         {{"in.txt", "a\r\n"}, {"out.htm/", ""}},
         {"@in.txt", "@out.htm"},
         1,
         "",
         {},
         {"Unable to write to ", "out.htm"},
         1},
    };
    return cases;
}

// ro.txt is made read-only so writing the result fails on permission; the whole line is
// "varnel-batch: INPUT: Unable to write to OUTPUT: reason", and the old bytes stay.
TEST(Batch, MessagesCarryTheReasonAndShortTexts) {
    TempDir dir;
    Put(dir, "in.txt", "abc\r\n");
    Put(dir, "ro.txt", "old\r\n");
    chmod(dir.File("ro.txt").c_str(), 0444);
    Outcome o = RunBatch({"@in.txt", "@ro.txt"}, dir);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "varnel-batch: " + dir.File("in.txt") + ": Unable to write to " + dir.File("ro.txt") +
                         ": Permission denied\n");
    EXPECT_EQ(ReadFileBytes(dir.File("ro.txt")), "old\r\n");
    // A .pdb INPUT that cannot be opened is reported with the Palm database message plus the
    // system's reason, not with "Cannot open file" as for gone.txt.
    o = RunBatch({"@missing.pdb", "@out.txt"}, dir);
    EXPECT_EQ(o.err, "varnel-batch: " + dir.File("missing.pdb") +
                         ": Not a Palm database or database corrupt: No such file or directory\n");
}

TEST(Batch, UsageErrors) {
    RunCases(UsageErrorCases());
}
TEST(Batch, FilesThatCannotBeReadOrWritten) {
    RunCases(FileErrorCases());
}

TEST(Batch, ListHelpVersion) {
    TempDir dir;
    std::string captions;
    // The expected --list is built from the command table itself, in table order, keeping only
    // text commands and their captions through PlainCaption.
    for (const CommandDef& c : CommandTable())
        if (c.IsTextCommand()) captions += PlainCaption(c.caption) + "\n";
    Outcome list = RunBatch({"--list"}, dir);
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, captions) << "every text command of the table, one a line";
    // Without this, a table with no text commands would give an empty list that still matches.
    EXPECT_NE(captions.find("Join Lines\n"), std::string::npos);

    for (const char* word : {"--list", "--help", "--version"}) {
        SCOPED_TRACE(word);
        Outcome o = RunBatch({word}, dir);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        EXPECT_FALSE(o.out.empty());
    }
    EXPECT_NE(RunBatch({"--help"}, dir).out.find("--replace-all FIND REPLACE"), std::string::npos);
    // rfind from position 0 matches only at the start, so the version line must begin with
    // "varnel-batch ".
    EXPECT_EQ(RunBatch({"--version"}, dir).out.rfind("varnel-batch ", 0), 0u);
}

// Reads a pseudo-terminal's master side until the child has ended and
// everything it wrote has been read.
std::string RunWithTerminalStderr(const std::vector<std::string>& args, int& status) {
    // posix_openpt opens the master; grantpt and unlockpt must both succeed before the slave side
    // can be opened by name.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "cannot open a pseudo-terminal";
        return {};
    }
    // ptsname returns a buffer a later call may overwrite, so the name is copied at once.
    const std::string slaveName = ptsname(master);
    // Held open here too, so the master never reads a hang-up before the
    // child has opened its side.
    const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    std::atomic<bool> ended{false};
    std::string seen;
    std::thread reader([&] {
        char buf[4096];
        for (;;) {
            // A 100 ms wait: a timeout before the child has ended just waits again, one after
            // `ended` means all output has been read.
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                if (ended) break;  // the child has ended and nothing is left
                continue;
            }
            ssize_t n = ::read(master, buf, sizeof buf);
            // A read of zero bytes or an error, as on a hang-up, also ends the loop.
            if (n <= 0) break;
            seen.append(buf, static_cast<std::size_t>(n));
        }
    });
    // RunProgram gets the slave's path, so what the child writes there reaches the reader; it
    // returns after the child has ended.
    Outcome o = RunProgram(kBatch, args, slaveName.c_str());
    status = o.status;
    ::close(slave);
    // Set only after the child has ended and the slave is closed, so the reader stops at its next
    // quiet wait and not before the last output.
    ended = true;
    // Joined before the master is closed, since the reader still polls and reads it.
    reader.join();
    ::close(master);
    return seen;
}

TEST(Batch, ProgressOnlyOnATerminalAndNotWithQ) {
    // This skips even under CI, unlike VARNEL_SKIP_UNLESS_CI.
    if (int probe = posix_openpt(O_RDWR | O_NOCTTY); probe < 0)
        GTEST_SKIP() << "no pseudo-terminals here";
    else
        ::close(probe);
    TempDir dir;
    // The same seed gives the same book on every run; the checks below expect progress for
    // loading, joining and saving it.
    Put(dir, "book.txt", test::MakeBook(200000, 5));
    int status = -1;
    const std::string shown =
        RunWithTerminalStderr({"--run", "Join Lines", dir.File("book.txt"), dir.File("out.pdb")}, status);
    EXPECT_EQ(status, 0);
    for (const char* part : {"book.txt: Loading", "book.txt: Joining [", "book.txt: Saving [", "100%"})
        EXPECT_NE(shown.find(part), std::string::npos) << part << "\n" << Escaped(shown);
    // The run must end with a carriage return and the ANSI erase-to-end-of-line sequence, leaving
    // the terminal line blank; a failure shows at most the last 40 bytes.
    EXPECT_TRUE(shown.size() >= 4 && shown.compare(shown.size() - 4, 4, "\r\033[K") == 0)
        << "the line is wiped at the end: "
        << Escaped(shown.substr(shown.size() > 40 ? shown.size() - 40 : 0));

    // With -q nothing at all reaches the terminal, not even the final wipe.
    const std::string quiet = RunWithTerminalStderr(
        {"-q", "--run", "Join Lines", dir.File("book.txt"), dir.File("out.pdb")}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Escaped(quiet), "");
    // Not a terminal: standard error stays empty (every successful run of
    // the tables above checks it too).
    Outcome piped = RunBatch({"--run", "Join Lines", "@book.txt", "@out.pdb"}, dir);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
}

}  // namespace
}  // namespace varnel
