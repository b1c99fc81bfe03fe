// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The letter-case commands through the real varnel-batch: funcs.scp from
// --data, a failing script writes nothing, Ctrl+C stops a runaway script.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/FileIO.h"

namespace varnel {
namespace {

using test::Escaped;
using test::TempDir;

// Result of one child run: status is the exit code, or 128 plus the signal number when the child
// was ended by a signal, and stays -1 when the pipe could not be made; err holds everything the
// child wrote to standard error.
struct Outcome {
    int status = -1;
    std::string err;
};

// Runs varnel-batch with `args`; `whenErr` is called with each piece of
// standard error as it arrives, with the child's id.
Outcome RunBatch(std::vector<std::string> args,
                 const std::function<void(const std::string&, pid_t)>& whenErr = {}) {
    // If the pipe fails, the default Outcome (status -1, empty err) comes back, so every status
    // assertion of the caller fails instead of the test hanging.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    // argv points into the strings of `args`, which is local and not changed again, so the
    // pointers stay valid until execv.
    args.insert(args.begin(), VARNEL_BATCH_EXE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    // In the child, standard error becomes the pipe's write end; both original descriptors are
    // closed so fd 2 is the only writer left, and a failed execv exits with 127.
    if (pid == 0) {
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must drop its own write end, or read would never see end of file while the parent
    // itself still held a writer.
    close(pipeFds[1]);
    Outcome o;
    char buf[4096];
    // Reads until end of file or an error; the callback receives the whole text gathered so far,
    // not only the newest chunk, so a search also finds words split across two reads.
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) {
        o.err.append(buf, static_cast<std::size_t>(n));
        if (whenErr) whenErr(o.err, pid);
    }
    close(pipeFds[0]);
    int status = 0;
    // Waiting only after the pipe is drained keeps a child that fills the pipe from blocking
    // forever. A child stopped by SIGINT (2) gives 128 + 2 = 130, and so does a child that exits
    // with 130 itself.
    waitpid(pid, &status, 0);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
}

// Read once when the program starts; each case copies it as funcs.scp into a fresh folder, because
// --data points varnel-batch at that folder.
const std::string kShipped = ReadFileBytes(std::string(VARNEL_TEST_DATA_DIR) + "/funcs.scp");

// Runs all four captions in turn on the same input in one folder; out.txt is written again by each
// case and checked before the next one.
TEST(ScriptBatch, TheFourCommandsRunFuncsScpFromTheDataFolder) {
    TempDir dir;
    WriteFileAtomic(dir.File("funcs.scp"), kShipped);
    WriteFileAtomic(dir.File("in.txt"), "caf\xE9 cr\xE8me. \xE9t\xE9 \x9C\r\n");
    struct Case {
        const char* caption;
        const char* expected;
    };
    const Case cases[] = {
        {"To Uppercase", "CAF\xC9 CR\xC8ME. \xC9T\xC9 \x8C\r\n"},
        {"to lowercase", "caf\xE9 cr\xE8me. \xE9t\xE9 \x9C\r\n"},
        {"To Sentence Case", "Caf\xE9 cr\xE8me. \xC9t\xE9 \x9C\r\n"},
        {"Invert Case", "CAF\xC9 CR\xC8ME. \xC9T\xC9 \x8C\r\n"},
    };
    // Each case is labelled with its caption, so a failure shows which command produced it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Outcome o = RunBatch(
            {"-q", "--data", dir.path(), "--run", c.caption, dir.File("in.txt"), dir.File("out.txt")});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(Escaped(ReadFileBytes(dir.File("out.txt"))), Escaped(c.expected));
    }
}

// For each way the script can fail, the run must exit with 1, report the error, and leave no
// output file at all.
TEST(ScriptBatch, AFailingScriptWritesNothing) {
    struct Case {
        const char* name;
        const char* script;  // funcs.scp, or nullptr for none
        const char* message;
    };
    const Case cases[] = {
        {"no funcs.scp", nullptr, "To Uppercase: No script available: Cannot open file"},
        {"does not compile", "function ToUpper(",
         "To Uppercase: No script available: funcs.scp:2: <name> or '...' expected near <eof>"},
        {"runtime error", "function ToUpper() TextBox = 'x' error('broken') end",
         "To Uppercase: funcs.scp:1: broken"},
        {"os.execute", "function ToUpper() os.execute('true') end",
         "To Uppercase: funcs.scp:1: attempt to index a nil value (global 'os')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // A null script leaves the folder without funcs.scp, which gives the "Cannot open file"
        // case.
        if (c.script) WriteFileAtomic(dir.File("funcs.scp"), c.script);
        WriteFileAtomic(dir.File("in.txt"), "text\r\n");
        Outcome o = RunBatch(
            {"-q", "--data", dir.path(), "--run", "To Uppercase", dir.File("in.txt"), dir.File("out.txt")});
        EXPECT_EQ(o.status, 1);
        if (c.message) {
            EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        }
        // The file must not exist at all, neither empty nor partly written, even where the script
        // assigned TextBox before failing.
        EXPECT_FALSE(FileExists(dir.File("out.txt")));
    }
}

// The first Ctrl+C stops the script wherever it loops: in the function, in a
// pcall that would catch an ordinary error, in the program's main chunk.
TEST(ScriptBatch, CtrlCStopsARunawayScriptAndEndsTheRun) {
    // Each script prints "looping" before it spins, which is the cue to send the signal; five
    // cases cover loops and backtracking in the called function and in the main chunk.
    struct Case {
        const char* name;
        const char* script;
        const char* message;
    } cases[] = {
        {"a loop in the function", "function ToUpper() print('looping') TextBox = 'x' while true do end end",
         "a.txt: To Uppercase: Script stopped by the user"},
        {"a loop inside pcall",
         "function ToUpper() print('looping') TextBox = 'x' "
         "while true do pcall(function() while true do end end) end end",
         "a.txt: To Uppercase: Script stopped by the user"},
        // Long work inside one library call, where the engine's hook never runs.
        {"a pattern that backtracks",
         "function ToUpper() print('looping') TextBox = 'x' string.rep('a', 100000):find('.-.-.-.-.-.-b') "
         "end",
         "a.txt: To Uppercase: Script stopped by the user"},
        // Stopped before any book starts: the run ends naming the program.
        {"a loop in the main chunk", "print('looping') while true do end function ToUpper() end",
         "funcs.scp: Script stopped by the user"},
        {"a pattern that backtracks in the main chunk",
         "print('looping') string.rep('a', 100000):find('.-.-.-.-.-.-b') function ToUpper() end",
         "funcs.scp: Script stopped by the user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFileAtomic(dir.File("funcs.scp"), c.script);
        WriteFileAtomic(dir.File("a.txt"), "a\r\n");
        WriteFileAtomic(dir.File("b.txt"), "b\r\n");
        // Two inputs and an output folder: the second input shows whether the run goes on after
        // the first Ctrl+C.
        mkdir(dir.File("out").c_str(), 0700);
        // Counts the signals sent. The scripts loop without end, so a run that never sees
        // "looping" on standard error would not finish by itself.
        int sent = 0;
        Outcome o = RunBatch({"-q", "--data", dir.path(), "--run", "To Uppercase", "--to", "txt", "--out-dir",
                              dir.File("out"), dir.File("a.txt"), dir.File("b.txt")},
                             [&](const std::string& err, pid_t pid) {
                                 // Because the callback gets the whole text so far, "looping"
                                 // stays found on every later read; `!sent` keeps it to a single
                                 // SIGINT.
                                 if (!sent && err.find("looping\n") != std::string::npos) {
                                     kill(pid, SIGINT);
                                     ++sent;
                                 }
                             });
        EXPECT_EQ(sent, 1);
        // Together with the message check below, this shows the program handled SIGINT itself and
        // reported the stop, instead of only being ended by the signal.
        EXPECT_EQ(o.status, 130) << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        // b.txt must not even be named on standard error: it was never started.
        EXPECT_EQ(o.err.find("b.txt"), std::string::npos) << "the run ends at the first Ctrl+C";
        // No output is written for either book, though the script had already set TextBox to 'x'.
        EXPECT_FALSE(FileExists(dir.File("out/a.txt")));
        EXPECT_FALSE(FileExists(dir.File("out/b.txt")));
    }
}

}  // namespace
}  // namespace varnel
