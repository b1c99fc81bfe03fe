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
#include <deque>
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

// SamePlace for many paths, most of them in a few folders: each folder is
// resolved once, and a file's own name only looked at (a link is followed).
// `notLink`: the path is known not to be a link (its folder listed it as a
// plain file).
class Places {
public:
    std::string Of(const std::string& path, bool notLink = false) {
        const std::string name = FileNameOf(path);
        if (name.empty() || name == "." || name == "..") return SamePlace(path);
        const std::string folder = FolderOf(path);
        auto known = folders_.find(folder);
        if (known == folders_.end()) {
            Folder f;
            std::error_code error;
            f.place = fs::weakly_canonical(folder.empty() ? "." : folder, error).string();
            if (error) f.place.clear();  // resolved with the name, as SamePlace does
            while (f.place.size() > 1 && f.place.back() == '/') f.place.pop_back();
            struct stat st {};
            f.exists = ::stat(folder.empty() ? "." : folder.c_str(), &st) == 0;
            known = folders_.emplace(folder, std::move(f)).first;
        }
        const Folder& f = known->second;
        // A name in a folder that does not exist is no link (nor anything).
        struct stat link {};
        if (f.place.empty() ||
            (!notLink && f.exists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)))
            return SamePlace(path);
        return f.place == "/" ? "/" + name : f.place + "/" + name;
    }

private:
    struct Folder {
        std::string place;  // "": not resolved
        bool exists = false;
    };
    std::map<std::string, Folder> folders_;
};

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

    void Add(const std::string& input, const std::string& relative, const std::string& refused = {},
             bool listedAsFile = false) {
        books.push_back({input, JoinPath(request.outDir, WithExtension(relative, request.to)), refused, false,
                         listedAsFile});
    }

    // The folder's entries in name order, so every run lists the same books.
    void Walk(const std::string& folder, const std::string& relative) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            Add(folder, relative.empty() ? FileNameOf(folder) : relative,
                std::string("Cannot read the folder: ") + std::strerror(errno));
            return;
        }
        // Each name with whether the folder says it is a plain file (no
        // link), which needs no look of its own.
        std::vector<std::pair<std::string, bool>> names;
        while (dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.emplace_back(name, e->d_type == DT_REG);
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        for (const auto& [name, plainFile] : names) {
            const std::string path = JoinPath(folder, name);
            const std::string rel = relative.empty() ? name : relative + "/" + name;
            if (plainFile) {
                if (HasBookExtension(name)) Add(path, rel, {}, true);
                continue;
            }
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
    Places places;
    for (BookJob& book : books) {
        byOutput[places.Of(book.output)].push_back(&book);
        inputs.insert(places.Of(book.input, book.listedAsFile));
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

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReadNumber(int fd, std::uint64_t& n) {
    char* at = reinterpret_cast<char*>(&n);
    std::size_t left = sizeof n;
    while (left > 0) {
        const ssize_t got = ::read(fd, at, left);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        left -= static_cast<std::size_t>(got);
    }
    return true;
}

// What a worker sends back for each book: whether the book's process could
// be started (0, or the errno of fork), how it ended (waitpid's status), and
// the packed result it wrote (empty when it died first).
struct Reply {
    std::uint64_t forkError = 0;
    std::uint64_t wait = 0;
    std::string packed;
};
constexpr std::size_t kReplyHead = 3 * sizeof(std::uint64_t);

// One book run, its exceptions turned into its failure.
BookResult Guarded(const std::function<BookResult(const BookJob&)>& run, const BookJob& book) {
    BookResult result;
    try {
        result = run(book);
    } catch (const std::bad_alloc&) {
        result.status = 1;
        result.reason = "Out of memory";
    } catch (const std::exception& e) {
        result.status = 1;
        result.reason = e.what();
    }
    return result;
}

volatile sig_atomic_t workerStopped = 0;
void OnWorkerInterrupt(int) {
    workerStopped = 1;
}

// SIGINT held back, so that a Ctrl+C between a fork and the new process's
// own handler is not lost: it waits for the handler. Returns the mask to
// put back.
sigset_t HoldInterrupts() {
    sigset_t hold, old;
    ::sigemptyset(&hold);
    ::sigaddset(&hold, SIGINT);
    ::sigprocmask(SIG_BLOCK, &hold, &old);
    return old;
}

// One book in a child process of the worker's, Ctrl+C passed on to it.
Reply RunInChild(int request, int reply, const BookJob& book,
                 const std::function<BookResult(const BookJob&)>& run, const struct sigaction& programs,
                 const sigset_t& unheld) {
    Reply r;
    int fds[2];
    if (::pipe(fds) != 0) {
        r.forkError = static_cast<std::uint64_t>(errno);
        return r;
    }
    HoldInterrupts();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::sigaction(SIGINT, &programs, nullptr);
        ::sigprocmask(SIG_SETMASK, &unheld, nullptr);
        ::close(fds[0]);
        ::close(request);
        ::close(reply);
        WriteAll(fds[1], Packed(Guarded(run, book)));
        ::_exit(0);
    }
    ::sigprocmask(SIG_SETMASK, &unheld, nullptr);
    ::close(fds[1]);
    if (pid < 0) {
        r.forkError = static_cast<std::uint64_t>(errno);
        ::close(fds[0]);
        return r;
    }
    bool forwarded = false;
    while (true) {
        // Ctrl+C sent to the parent alone reaches the book through its
        // worker.
        if (workerStopped && !forwarded) {
            forwarded = true;
            ::kill(pid, SIGINT);
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, 200);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char buffer[65536];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        r.packed.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int wait = 0;
    while (::waitpid(pid, &wait, 0) < 0 && errno == EINTR) {
    }
    r.wait = static_cast<std::uint64_t>(wait);
    return r;
}

// A worker: takes book numbers from `request` until it is closed, runs each
// book and sends back its Reply on `reply`. With `processPerBook` each book
// runs in a child process of its own, forked from the worker, which never
// runs a book itself: every book starts from the state the program had
// before any book ran. Without it the worker runs the books itself, one
// after another (the caller says so only when no book can leave state
// behind that changes another's result); a book that crashes then ends its
// worker, and only that book fails.
[[noreturn]] void WorkerLoop(int request, int reply, const std::vector<BookJob>& books,
                             const std::function<BookResult(const BookJob&)>& run, bool processPerBook,
                             bool writesOutputs, const sigset_t& unheld) {
    // A relaying worker only passes Ctrl+C on to the book it runs: it never
    // ends by it, so the book's process always has somebody to report to. (A
    // second Ctrl+C ends the parent and the book; the worker then ends at its
    // next write.)
    struct sigaction relay {
    }, programs{};
    if (processPerBook) {
        relay.sa_handler = OnWorkerInterrupt;
        ::sigaction(SIGINT, &relay, &programs);
    } else if (writesOutputs) {
        // The books it writes to new names are synced all at once by the
        // parent when the run ends (RunManyBooks): a sync a book was most of
        // a small book's time, and two workers' syncs wait for each other.
        DeferNewFileSyncs(true);
    }
    ::sigprocmask(SIG_SETMASK, &unheld, nullptr);
    std::uint64_t book = 0;
    while (ReadNumber(request, book)) {
        if (book >= books.size()) ::_exit(1);
        const Reply r = processPerBook ? RunInChild(request, reply, books[book], run, programs, unheld)
                                       : Reply{0, 0, Packed(Guarded(run, books[book]))};
        std::string head;
        PutNumber(head, r.forkError);
        PutNumber(head, r.wait);
        PutNumber(head, r.packed.size());
        if (!WriteAll(reply, head) || !WriteAll(reply, r.packed)) ::_exit(1);
    }
    ::_exit(0);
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

// Why a book gave no result: stopped by Ctrl+C, ended by a signal (how its
// process ended, as waitpid tells), or neither.
std::string NoResultReason(bool stopped, int waitStatus) {
    if (stopped) return "Stopped";
    if (WIFSIGNALED(waitStatus))
        return "The book's process ended by signal " + std::to_string(WTERMSIG(waitStatus));
    return "The book's process ended without a result";
}

std::string CannotStartReason(int error) {
    return std::string("Cannot start the book: ") + std::strerror(error);
}

struct Worker {
    pid_t pid = -1;
    int request = -1;               // book numbers to the worker
    int reply = -1;                 // Replies from it
    std::deque<std::size_t> books;  // handed to it, not yet answered; the first runs now
    bool ended = false;             // its request pipe is broken: it takes no more books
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
    std::vector<Worker> workers;
    std::string progressDrawn;
    // The progress line, when one is drawn, rubbed out before other output.
    auto clearProgress = [&] {
        if (!progressDrawn.empty()) std::fputs("\r\033[K", stderr);
        progressDrawn.clear();
    };
    auto stopped = [&] { return options.interrupted && *options.interrupted; };

    bool forwarded = false;
    std::vector<std::size_t> stoppedBooks;  // failed after Ctrl+C
    auto report = [&](std::size_t i) {
        const BookResult& r = results[i];
        if (r.status == 0) return;
        if (stopped()) return stoppedBooks.push_back(i);
        clearProgress();
        std::fprintf(stderr, "varnel-batch: %s: %s\n", books[i].input.c_str(), r.reason.c_str());
    };
    // Standard output and the counts on standard error in the books' order.
    auto flushInOrder = [&] {
        while (shown < books.size() && done[shown]) {
            const BookResult& r = results[shown];
            if (!r.err.empty()) {
                clearProgress();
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

    // A worker whose reader has gone gets an error, not a signal, from its
    // next write; the books' own processes get the program's usual handling.
    struct sigaction ignorePipe {
    }, oldPipe{};
    ignorePipe.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignorePipe, &oldPipe);
    const std::function<BookResult(const BookJob&)> runBook = [&](const BookJob& book) {
        ::sigaction(SIGPIPE, &oldPipe, nullptr);
        return run(book);
    };

    auto startWorker = [&]() -> Worker* {
        int request[2], reply[2];
        if (::pipe(request) != 0) return nullptr;
        if (::pipe(reply) != 0) {
            const int error = errno;
            ::close(request[0]);
            ::close(request[1]);
            errno = error;
            return nullptr;
        }
        std::fflush(stdout);
        const sigset_t unheld = HoldInterrupts();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only its own ends: a worker holding another's request pipe
            // would keep that one from seeing the end of its books.
            ::close(request[1]);
            ::close(reply[0]);
            for (const Worker& w : workers) {
                if (w.pid < 0) continue;
                ::close(w.request);
                ::close(w.reply);
            }
            WorkerLoop(request[0], reply[1], books, runBook, options.processPerBook, options.writesOutputs,
                       unheld);
        }
        const int error = errno;
        ::sigprocmask(SIG_SETMASK, &unheld, nullptr);
        ::close(request[0]);
        ::close(reply[1]);
        if (pid < 0) {
            ::close(request[1]);
            ::close(reply[0]);
            errno = error;
            return nullptr;
        }
        workers.push_back({pid, request[1], reply[0], {}, false, {}, {}});
        return &workers.back();
    };
    // A worker that cannot take books any more (it ended, or its pipe
    // broke): its pipes closed and the process waited for.
    auto retire = [&](Worker& w) {
        ::close(w.request);
        ::close(w.reply);
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        w.pid = -1;
        return status;
    };
    auto finish = [&](std::size_t i, BookResult result, double took) {
        results[i] = std::move(result);
        seconds[i] = took;
        done[i] = true;
        ++finished;
        report(i);
    };
    auto cannotStart = [&](std::size_t i, int error) {
        finish(i, {1, CannotStartReason(error), 0, 0, {}, {}}, 0.0);
    };
    auto since = [](std::chrono::steady_clock::time_point started) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };

    // A worker that runs its books itself gets the next one before it has
    // answered for the last, so it never waits for this process between
    // books; a relaying worker gets one at a time, so a Ctrl+C leaves no
    // book queued behind the one it stops.
    const std::size_t depth = options.processPerBook ? 1 : 2;
    std::deque<std::size_t> again;  // handed to a worker that ended before running them
    // The book to hand out next: one handed back first, then the list's next.
    auto takeNext = [&] {
        if (again.empty()) return next++;
        const std::size_t i = again.front();
        again.pop_front();
        return i;
    };
    while (true) {
        // Hand out books: to an idle worker, to a new one while fewer than
        // --jobs run, then to one with room in its queue.
        while (!stopped() && (!again.empty() || next < books.size())) {
            if (again.empty() && done[next]) {
                ++next;
                continue;
            }
            Worker* chosen = nullptr;
            std::size_t alive = 0;
            for (Worker& w : workers) {
                if (w.pid < 0) continue;
                ++alive;
                if (!w.ended && (!chosen || w.books.size() < chosen->books.size())) chosen = &w;
            }
            bool fresh = false;
            if ((!chosen || !chosen->books.empty()) && alive < std::max(1u, options.jobs)) {
                chosen = startWorker();
                fresh = true;
                if (!chosen) {
                    const int error = errno;
                    cannotStart(takeNext(), error);
                    continue;
                }
            }
            if (!chosen || chosen->books.size() >= depth) break;
            const std::size_t i = takeNext();
            std::string number;
            PutNumber(number, i);
            if (!WriteAll(chosen->request, number)) {
                // The worker has ended (a book it ran crashed it): the book
                // goes to another, and the ended worker's own books are
                // settled when its reply pipe closes.
                const int error = errno;
                chosen->ended = true;
                if (fresh) {
                    retire(*chosen);
                    cannotStart(i, error);
                } else {
                    if (chosen->books.empty()) retire(*chosen);
                    again.push_front(i);
                }
                continue;
            }
            if (chosen->books.empty()) chosen->started = std::chrono::steady_clock::now();
            chosen->books.push_back(i);
            drawProgress(books[i].input);
        }
        std::vector<Worker*> busy;
        for (Worker& w : workers)
            if (w.pid > 0 && !w.books.empty()) busy.push_back(&w);
        if (busy.empty()) break;
        // Ctrl+C reaches this process only when it was sent to it alone:
        // the books still running are stopped too, through their workers.
        if (stopped() && !forwarded) {
            forwarded = true;
            for (const Worker* w : busy) ::kill(w->pid, SIGINT);
        }
        std::vector<pollfd> polls;
        for (const Worker* w : busy) polls.push_back({w->reply, POLLIN, 0});
        if (::poll(polls.data(), polls.size(), 200) <
            0) {  // a Ctrl+C between the check and the wait is seen soon
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t k = 0; k < busy.size(); ++k) {
            if (!(polls[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = *busy[k];
            char buffer[65536];
            const ssize_t n = ::read(w.reply, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // The worker ended before the book's reply: a book it ran
                // itself crashed it. The books queued behind it go to
                // another worker.
                const std::size_t i = w.books.front();
                for (std::size_t q = w.books.size(); q-- > 1;) again.push_front(w.books[q]);
                const auto started = w.started;
                const int status = retire(w);
                finish(i, {1, NoResultReason(stopped(), status), 0, 0, {}, {}}, since(started));
                continue;
            }
            w.received.append(buffer, static_cast<std::size_t>(n));
            std::size_t used = 0;
            while (!w.books.empty() && w.received.size() - used >= kReplyHead) {
                std::uint64_t head[3];
                std::memcpy(head, w.received.data() + used, sizeof head);
                if (w.received.size() - used - kReplyHead < head[2]) break;
                const std::string_view packed(w.received.data() + used + kReplyHead, head[2]);
                used += kReplyHead + head[2];
                const int wait = static_cast<int>(head[1]);
                BookResult result;
                if (head[0] != 0) {
                    result.status = 1;
                    result.reason = CannotStartReason(static_cast<int>(head[0]));
                } else if (!Unpacked(packed, result)) {
                    result = {};
                    result.status = 1;
                    result.reason = NoResultReason(stopped(), wait);
                }
                const std::size_t i = w.books.front();
                w.books.pop_front();
                finish(i, std::move(result), since(w.started));
                w.started = std::chrono::steady_clock::now();
            }
            w.received.erase(0, used);
        }
        flushInOrder();
        std::string current;
        for (const Worker& w : workers)
            if (w.pid > 0 && !w.books.empty()) current = books[w.books.front()].input;
        drawProgress(current);
    }
    // No more books: each worker sees the end of its requests and ends.
    for (Worker& w : workers)
        if (w.pid > 0) retire(w);
    ::sigaction(SIGPIPE, &oldPipe, nullptr);
    // The books the workers wrote to new names are on disk before the run
    // says how it ended (also those of a worker that crashed later).
    bool syncFailed = false;
    if (!options.processPerBook && options.writesOutputs) {
        std::vector<std::string> written;
        for (std::size_t i = 0; i < books.size(); ++i)
            if (done[i] && results[i].status == 0 && books[i].refused.empty())
                written.push_back(books[i].output);
        if (const std::string reason = SyncFileSystemsOf(written); !reason.empty()) {
            flushInOrder();
            clearProgress();
            std::fprintf(stderr, "varnel-batch: Cannot sync the books written to disk: %s\n", reason.c_str());
            syncFailed = true;
        }
    }
    flushInOrder();
    clearProgress();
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

    int status = syncFailed ? 1 : 0;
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
