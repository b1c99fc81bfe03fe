// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Runs a program of the build (varnel-batch, above all) as a separate
// process, for the tests that check it end to end.

#include <cstddef>
#include <string>
#include <vector>

namespace varnel::test {

struct Outcome {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out, err;
    std::size_t peakBytes = 0;  // the program's largest resident set (getrusage)
};

// Runs `program` with `args`, standard input from `stdinPath`, standard
// output and standard error into files read back into the outcome;
// `stderrPath` replaces the latter when given (a terminal, for the progress
// display), and `err` then stays empty. `workDir`, when given, is the
// program's working folder. A program that cannot be started is a test
// failure.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const char* stderrPath = nullptr, const char* stdinPath = "/dev/null",
                   const std::string& workDir = {});

}  // namespace varnel::test
