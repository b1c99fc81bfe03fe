// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "batch/ManyBooks.h"
#include "core/FileIO.h"

namespace varnel {
namespace {

using test::TempDir;

// Bumped by every book a process runs: a book that sees another book's
// count was run after it in the same process.
int booksRunHere = 0;

BookResult RunTestBook(const BookJob& book) {
    if (book.input == "crash") ::raise(SIGKILL);
    if (book.input == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(100));
    BookResult r;
    r.bytesOut = static_cast<std::uint64_t>(++booksRunHere);
    r.out = book.input + "\n";
    return r;
}

struct Ran {
    int status = 0;
    std::string out;                // standard output
    std::vector<std::string> rows;  // the summary, without its header
};

Ran RunBooks(const std::vector<std::string>& names, unsigned jobs, bool processPerBook) {
    TempDir dir;
    std::vector<BookJob> books;
    for (const std::string& name : names) books.push_back({name, name + ".out", {}, false});
    ManyBooksOptions options;
    options.jobs = jobs;
    options.summary = dir.File("summary.tsv");
    options.processPerBook = processPerBook;

    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int file = ::open(dir.File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
    Ran run;
    run.status = RunManyBooks(books, options, RunTestBook);
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);

    run.out = ReadFileBytes(dir.File("stdout"));
    const std::string tsv = ReadFileBytes(options.summary);
    for (std::size_t at = tsv.find('\n') + 1, end; at < tsv.size(); at = end + 1) {
        end = tsv.find('\n', at);
        // input, output, status, reason, bytes in, bytes out: the seconds vary.
        const std::string row = tsv.substr(at, end - at);
        run.rows.push_back(row.substr(0, row.rfind('\t')));
    }
    return run;
}

// A book that kills its process fails alone, named with the signal; the
// books after it still run, and standard output keeps the books' order
// though a slow first book finishes last.
TEST(ManyBooks, ACrashedBookFailsAloneAndOutputKeepsTheBooksOrder) {
    for (const bool processPerBook : {false, true}) {
        for (const unsigned jobs : {1u, 2u}) {
            SCOPED_TRACE(std::string(processPerBook ? "a process a book" : "books run by the workers") +
                         ", --jobs " + std::to_string(jobs));
            const Ran run = RunBooks({"slow", "crash", "b", "c", "d"}, jobs, processPerBook);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "slow\nb\nc\nd\n");
            ASSERT_EQ(run.rows.size(), 5u);
            EXPECT_EQ(run.rows[1], "crash\tcrash.out\tfailed\tThe book's process ended by signal 9\t0\t0");
            for (const std::size_t i : {0u, 2u, 3u, 4u})
                EXPECT_NE(run.rows[i].find("\tok\t\t0\t"), std::string::npos) << run.rows[i];
        }
    }
}

// With a process a book, every book starts from the state the program had
// before any book ran, however many books each worker hands out.
TEST(ManyBooks, AProcessABookStartsEveryBookFromTheProgramsOwnState) {
    for (const unsigned jobs : {1u, 2u}) {
        SCOPED_TRACE(jobs);
        const Ran run = RunBooks({"a", "b", "c", "d", "e"}, jobs, true);
        EXPECT_EQ(run.status, 0);
        for (const std::string& row : run.rows) EXPECT_EQ(row.substr(row.size() - 4), "\t0\t1") << row;
    }
    EXPECT_EQ(booksRunHere, 0) << "a book ran in the test's own process";
}

}  // namespace
}  // namespace varnel
