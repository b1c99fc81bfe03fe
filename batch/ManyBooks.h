// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Many books at once for varnel-batch: the inputs found (folders walked with
// -r), each mapped to its output under --out-dir, then run N at a time in N
// worker processes, so one book's failure, crash or memory never touches
// another's result. Every book is one independent job; the same outputs come
// out for any N.

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchJob.h"

namespace varnel {

struct BookJob {
    std::string input, output;
    // Why the book is not run (a clash of outputs, not a regular file), or "".
    std::string refused;
    // Refused in another book's message (a clash of outputs is reported
    // once, for the first of its inputs): no line of its own.
    bool reportedWithAnother = false;
    // Its folder listed the input as a plain file, not a link.
    bool listedAsFile = false;
};

// What one book gave.
struct BookResult {
    int status = 0;  // 0 ok, 1 failed, 2 a usage error for this book
    std::string reason;
    std::uint64_t bytesIn = 0, bytesOut = 0;
    std::string out;  // for standard output (a dry run's diff)
    std::string err;  // for standard error, line by line (a dry run's counts)
};

struct BookListRequest {
    std::vector<std::string> inputs;  // files, and folders with `recursive`
    bool recursive = false;
    std::string outDir;
    std::optional<FileFormat> to;  // none: each output keeps its input's extension
};

// The books of the request, in the order given, a folder's files in name
// order, each with its output: `outDir` + the path relative to the folder
// given (a file given by itself: its name), with the extension of `to`.
// Walking takes files with a book extension (.txt .pdb .htm .html .rtf),
// does not follow links to folders (`notes` says so) and never enters
// `outDir`, so a run does not read its own outputs. Refused before anything
// runs: a folder without `recursive`, anything not a regular file (a FIFO, a
// device, a socket), two inputs whose outputs are one file (each of them),
// an output that is one of the inputs.
std::vector<BookJob> ListBooks(const BookListRequest& request, std::vector<std::string>& notes);

struct ManyBooksOptions {
    unsigned jobs = 1;
    bool progress = false;                               // a progress line on standard error
    std::string summary;                                 // a TSV file, or ""
    const volatile sig_atomic_t* interrupted = nullptr;  // stop starting books when set
    // Each book in a process of its own, forked from a state no book has
    // touched. Needed when a book's run can leave state behind (the script
    // engine's globals); otherwise the --jobs worker processes run their
    // books themselves, which spares a fork and its page copies a book.
    bool processPerBook = true;
    // The books are written to their outputs (not a dry run). Without a
    // process a book, the outputs written to new names are synced once,
    // when every book has run, before the run ends.
    bool writesOutputs = true;
};

// Runs `run` on every book not refused, up to `jobs` at a time, in `jobs`
// worker processes (a book that crashes its process fails alone, and the
// rest go on in a new worker); reports each failure on standard error as it comes
// ("varnel-batch: INPUT: REASON"), writes each book's `out` to standard
// output and `err` to standard error in the order of the books, and the
// summary (a header, then input, output, ok or failed, reason, bytes in,
// bytes out, seconds for each book in order). Returns the highest status of
// any book (0, 1, 2), or 130 when interrupted.
int RunManyBooks(const std::vector<BookJob>& books, const ManyBooksOptions& options,
                 const std::function<BookResult(const BookJob&)>& run);

}  // namespace varnel
