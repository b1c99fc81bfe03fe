// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "batch/ManyBooks.h"

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <set>

#include "core/FileIO.h"
#include "core/TextRules.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

// A key that is the same for two spellings of one path ("out/a.txt",
// "./out/../out/a.txt").
std::string SamePlace(const std::string& path) {
    std::error_code error;
    fs::path place = fs::weakly_canonical(path, error);
    return error ? path : place.string();
}

bool HasBookExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 && ParseBookFormat(std::string_view(name).substr(dot + 1));
}

std::string WithExtension(const std::string& relative, const std::optional<FileFormat>& to) {
    if (!to) return relative;
    const std::string name = FileNameOf(relative);
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    return relative.substr(0, relative.size() - name.size()) + stem + BookExtension(*to);
}

struct Walker {
    const BookListRequest& request;
    std::vector<std::string>& notes;
    std::vector<BookJob>& books;
    struct stat outDirInfo {};
    bool haveOutDir = false;

    void Add(const std::string& input, const std::string& relative, const std::string& refused = {}) {
        books.push_back({input, JoinPath(request.outDir, WithExtension(relative, request.to)), refused});
    }

    // The folder's entries in name order, so every run lists the same books.
    void Walk(const std::string& folder, const std::string& relative) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            Add(folder, relative.empty() ? FileNameOf(folder) : relative,
                std::string("Cannot read the folder: ") + std::strerror(errno));
            return;
        }
        std::vector<std::string> names;
        while (dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = JoinPath(folder, name);
            const std::string rel = relative.empty() ? name : relative + "/" + name;
            struct stat link {
            }, info{};
            if (::lstat(path.c_str(), &link) != 0) continue;  // gone since it was listed
            const bool followed = ::stat(path.c_str(), &info) == 0;
            if (followed && S_ISDIR(info.st_mode)) {
                if (S_ISLNK(link.st_mode)) {
                    notes.push_back(path + ": a link to a folder; not followed");
                } else if (!(haveOutDir && info.st_dev == outDirInfo.st_dev &&
                             info.st_ino == outDirInfo.st_ino)) {
                    Walk(path, rel);
                }
                continue;
            }
            if (!HasBookExtension(name)) continue;
            if (followed && !S_ISREG(info.st_mode))
                Add(path, rel, "Not a regular file (a FIFO, a device or a socket); not read");
            else
                Add(path, rel);  // a broken link fails when it is read, with the reason
        }
    }
};

}  // namespace

std::vector<BookJob> ListBooks(const BookListRequest& request, std::vector<std::string>& notes) {
    std::vector<BookJob> books;
    Walker walker{request, notes, books};
    walker.haveOutDir = ::stat(request.outDir.c_str(), &walker.outDirInfo) == 0;
    for (const std::string& input : request.inputs) {
        struct stat info {};
        const bool exists = ::stat(input.c_str(), &info) == 0;
        if (exists && S_ISDIR(info.st_mode)) {
            if (request.recursive)
                walker.Walk(input, "");
            else
                walker.Add(input, FileNameOf(input), "A folder; -r walks folders");
        } else if (exists && !S_ISREG(info.st_mode)) {
            walker.Add(input, FileNameOf(input),
                       "Not a regular file (a FIFO, a device or a socket); not read");
        } else {
            walker.Add(input, FileNameOf(input));
        }
    }
    // Two inputs that map to one output would overwrite each other, and an
    // output that is an input would destroy it: none of them is written.
    std::map<std::string, std::vector<BookJob*>> byOutput;
    std::set<std::string> inputs;
    for (BookJob& book : books) {
        byOutput[SamePlace(book.output)].push_back(&book);
        inputs.insert(SamePlace(book.input));
    }
    for (auto& [place, claimants] : byOutput) {
        if (claimants.size() > 1) {
            // Reported once for the output, with a count and the first two
            // names: naming every claimant for each one grew as the square
            // of their number (800 MB of messages for 10,000 "book.txt").
            BookJob& first = *claimants[0];
            const std::string message = first.output + " would hold each of " +
                                        std::to_string(claimants.size()) + " inputs (" + first.input + ", " +
                                        claimants[1]->input + (claimants.size() > 2 ? ", ..." : "") +
                                        "); none is written";
            for (BookJob* b : claimants) {
                if (!b->refused.empty()) continue;
                b->refused = b == &first ? message : first.output + " clashes with " + first.input;
                b->reportedWithAnother = b != &first;
            }
        } else if (inputs.count(place) && claimants[0]->refused.empty()) {
            claimants[0]->refused = claimants[0]->output + " is one of the inputs; not overwritten";
        }
    }
    return books;
}

namespace {

// A book's result through a pipe: five numbers, then the three texts.
void PutNumber(std::string& out, std::uint64_t n) {
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
}

std::string Packed(const BookResult& r) {
    std::string out;
    PutNumber(out, static_cast<std::uint64_t>(r.status));
    PutNumber(out, r.bytesIn);
    PutNumber(out, r.bytesOut);
    for (const std::string* s : {&r.reason, &r.out, &r.err}) {
        PutNumber(out, s->size());
        out += *s;
    }
    return out;
}

bool Unpacked(std::string_view in, BookResult& r) {
    auto number = [&](std::uint64_t& n) {
        if (in.size() < sizeof n) return false;
        std::memcpy(&n, in.data(), sizeof n);
        in.remove_prefix(sizeof n);
        return true;
    };
    std::uint64_t status = 0;
    if (!number(status) || !number(r.bytesIn) || !number(r.bytesOut)) return false;
    r.status = static_cast<int>(status);
    for (std::string* s : {&r.reason, &r.out, &r.err}) {
        std::uint64_t size = 0;
        if (!number(size) || in.size() < size) return false;
        s->assign(in.substr(0, size));
        in.remove_prefix(size);
    }
    return in.empty();
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// A TSV field: backslash, tab, CR and LF written as \\ \t \r \n.
std::string Field(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

struct Running {
    pid_t pid;
    std::size_t book;
    int fd;
    std::string received;
    std::chrono::steady_clock::time_point started;
};

}  // namespace

int RunManyBooks(const std::vector<BookJob>& books, const ManyBooksOptions& options,
                 const std::function<BookResult(const BookJob&)>& run) {
    std::vector<BookResult> results(books.size());
    std::vector<double> seconds(books.size(), 0.0);
    std::vector<bool> done(books.size(), false);
    std::size_t next = 0, finished = 0, shown = 0;
    std::vector<Running> running;
    std::string progressDrawn;
    auto stopped = [&] { return options.interrupted && *options.interrupted; };

    bool forwarded = false;
    std::vector<std::size_t> stoppedBooks;  // failed after Ctrl+C
    auto report = [&](std::size_t i) {
        const BookResult& r = results[i];
        if (r.status == 0) return;
        if (stopped()) return stoppedBooks.push_back(i);
        if (!progressDrawn.empty()) std::fputs("\r\033[K", stderr);
        progressDrawn.clear();
        std::fprintf(stderr, "varnel-batch: %s: %s\n", books[i].input.c_str(), r.reason.c_str());
    };
    // Standard output and the counts on standard error in the books' order.
    auto flushInOrder = [&] {
        while (shown < books.size() && done[shown]) {
            const BookResult& r = results[shown];
            if (!r.err.empty()) {
                if (!progressDrawn.empty()) std::fputs("\r\033[K", stderr);
                progressDrawn.clear();
                std::fwrite(r.err.data(), 1, r.err.size(), stderr);
            }
            std::fwrite(r.out.data(), 1, r.out.size(), stdout);
            ++shown;
        }
        std::fflush(stdout);
    };
    auto drawProgress = [&](const std::string& current) {
        if (!options.progress) return;
        std::string line =
            "[" + std::to_string(finished) + "/" + std::to_string(books.size()) + "] " + current;
        if (line == progressDrawn) return;
        std::fprintf(stderr, "\r\033[K%s", line.c_str());
        std::fflush(stderr);
        progressDrawn = line;
    };

    // Refused books are reported at once, before any book runs.
    for (std::size_t i = 0; i < books.size(); ++i) {
        if (books[i].refused.empty()) continue;
        results[i].status = 1;
        results[i].reason = books[i].refused;
        done[i] = true;
        ++finished;
        if (!books[i].reportedWithAnother) report(i);
    }
    std::fflush(stdout);
    std::fflush(stderr);

    while (true) {
        while (!stopped() && running.size() < std::max(1u, options.jobs) && next < books.size()) {
            const std::size_t i = next++;
            if (done[i]) continue;
            int fds[2];
            if (::pipe(fds) != 0) {
                results[i] = {1, std::string("Cannot start the book: ") + std::strerror(errno), 0, 0, {}, {}};
                done[i] = true, ++finished;
                report(i);
                continue;
            }
            const auto started = std::chrono::steady_clock::now();
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                BookResult r;
                try {
                    r = run(books[i]);
                } catch (const std::bad_alloc&) {
                    r.status = 1;
                    r.reason = "Out of memory";
                } catch (const std::exception& e) {
                    r.status = 1;
                    r.reason = e.what();
                }
                WriteAll(fds[1], Packed(r));
                ::_exit(0);
            }
            ::close(fds[1]);
            if (pid < 0) {
                ::close(fds[0]);
                results[i] = {1, std::string("Cannot start the book: ") + std::strerror(errno), 0, 0, {}, {}};
                done[i] = true, ++finished;
                report(i);
                continue;
            }
            running.push_back({pid, i, fds[0], {}, started});
            drawProgress(books[i].input);
        }
        if (running.empty()) break;
        // Ctrl+C reaches this process only when it was sent to it alone:
        // the books still running are stopped too.
        if (stopped() && !forwarded) {
            forwarded = true;
            for (const Running& r : running) ::kill(r.pid, SIGINT);
        }
        std::vector<pollfd> polls;
        for (const Running& r : running) polls.push_back({r.fd, POLLIN, 0});
        if (::poll(polls.data(), polls.size(), 200) <
            0) {  // a Ctrl+C between the check and the wait is seen soon
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t k = running.size(); k-- > 0;) {
            if (!(polls[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Running& r = running[k];
            char buffer[65536];
            const ssize_t n = ::read(r.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                r.received.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // The end of the pipe: the child has finished, one way or another.
            ::close(r.fd);
            int wait = 0;
            while (::waitpid(r.pid, &wait, 0) < 0 && errno == EINTR) {
            }
            BookResult result;
            if (!Unpacked(r.received, result)) {
                result = {};
                result.status = 1;
                result.reason = stopped() ? std::string("Stopped")
                                : WIFSIGNALED(wait)
                                    ? "The book's process ended by signal " + std::to_string(WTERMSIG(wait))
                                    : std::string("The book's process ended without a result");
            }
            results[r.book] = std::move(result);
            seconds[r.book] =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - r.started).count();
            done[r.book] = true;
            ++finished;
            report(r.book);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
        }
        flushInOrder();
        drawProgress(running.empty() ? std::string() : books[running.back().book].input);
    }
    flushInOrder();
    if (!progressDrawn.empty()) std::fputs("\r\033[K", stderr);
    // After Ctrl+C the run ends: of the books it stopped, the first is named.
    if (!stoppedBooks.empty()) {
        const std::size_t first = *std::min_element(stoppedBooks.begin(), stoppedBooks.end());
        std::fprintf(stderr, "varnel-batch: %s: %s\n", books[first].input.c_str(),
                     results[first].reason.c_str());
    } else if (stopped()) {
        // Ctrl+C before any running book saw it: say so, not nothing.
        const auto notRun = static_cast<std::size_t>(std::count(done.begin(), done.end(), false));
        std::fprintf(stderr, "varnel-batch: Stopped by the user: %zu of %zu books not run\n", notRun,
                     books.size());
    }

    int status = 0;
    for (std::size_t i = 0; i < books.size(); ++i)
        if (done[i]) status = std::max(status, results[i].status);
    if (!options.summary.empty()) {
        std::string tsv = "input\toutput\tstatus\treason\tbytes_in\tbytes_out\tseconds\n";
        for (std::size_t i = 0; i < books.size(); ++i) {
            const BookResult& r = results[i];
            char time[32];
            std::snprintf(time, sizeof time, "%.3f", seconds[i]);
            tsv += Field(books[i].input) + '\t' + Field(books[i].output) + '\t' +
                   (!done[i]        ? "failed"
                    : r.status == 0 ? "ok"
                                    : "failed") +
                   '\t' + Field(!done[i] ? "Not run: stopped" : r.reason) + '\t' + std::to_string(r.bytesIn) +
                   '\t' + std::to_string(r.bytesOut) + '\t' + time + '\n';
        }
        try {
            WriteFileAtomic(options.summary, tsv);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "varnel-batch: %s\n", MessageWithReason(e).c_str());
            status = std::max(status, 1);
        }
    }
    if (stopped()) return 130;
    return status;
}

}  // namespace varnel
