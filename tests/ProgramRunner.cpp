// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "ProgramRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "TestSupport.h"
#include "core/FileIO.h"

extern char** environ;

namespace varnel::test {

Outcome RunProgram(const std::string& program, const std::vector<std::string>& args, const char* stderrPath,
                   const char* stdinPath, const std::string& workDir) {
    // The capture files live in a temporary folder that is removed when this function returns,
    // after they have been read back.
    TempDir capture;
    const std::string outFile = capture.File("stdout"), errFile = capture.File("stderr");
    // argv[0] is the program path itself, followed by `args`.
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // posix_spawn takes non-const char pointers; `words` owns the strings and must outlive the
    // spawn.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A given stderrPath is opened read-write without creating or truncating it, and O_NOCTTY
    // keeps it from becoming the child's controlling terminal.
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath ? stderrPath : errFile.c_str(),
                                     stderrPath ? O_RDWR | O_NOCTTY : O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t pid = 0;
    Outcome o;
    // posix_spawn returns an error number instead of setting errno, which is why `spawned` is
    // passed to strerror.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
        return o;
    }
    int wstatus = 0;
    struct rusage usage {};
    // wait4 is retried when a signal interrupts it.
    while (wait4(pid, &wstatus, 0, &usage) < 0 && errno == EINTR) {
    }
    // On Linux ru_maxrss is in kilobytes.
    o.peakBytes = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
    // For example, a child killed by SIGKILL (9) reports 137.
    o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    o.out = ReadFileBytes(outFile);
    if (!stderrPath) o.err = ReadFileBytes(errFile);
    return o;
}

}  // namespace varnel::test
