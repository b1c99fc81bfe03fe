// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/FileIO.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "core/Errors.h"
#include "core/Memory.h"

namespace varnel {

namespace {

// Temporary files being written, removed by the handler of SIGINT, SIGTERM
// and SIGHUP when the process is stopped mid-write. Fixed slots of plain
// characters, so the handler touches nothing but async-signal-safe calls.
constexpr int kTempSlots = 8;
constexpr std::size_t kTempPathMax = 4096;
char g_tempPath[kTempSlots][kTempPathMax];
std::atomic<bool> g_tempUsed[kTempSlots];
std::once_flag g_handlersOnce;

extern "C" void RemoveTempFilesAndDie(int sig) {
    for (int i = 0; i < kTempSlots; ++i)
        if (g_tempUsed[i].load()) ::unlink(g_tempPath[i]);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void InstallHandlers() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        // A handler the program set itself (or an ignored signal) stays.
        if (old.sa_handler != SIG_DFL) continue;
        struct sigaction sa {};
        sa.sa_handler = RemoveTempFilesAndDie;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
}

// Registers a temporary file for removal on SIGINT/SIGTERM/SIGHUP while it
// lives, and removes it on destruction unless Keep() was called.
class TempFileGuard {
public:
    explicit TempFileGuard(const std::string& path) : path_(path) {
        if (path.size() >= kTempPathMax) return;
        for (int i = 0; i < kTempSlots; ++i) {
            bool expected = false;
            if (g_tempUsed[i].load() || slot_ >= 0) continue;
            std::memcpy(g_tempPath[i], path.c_str(), path.size() + 1);
            if (g_tempUsed[i].compare_exchange_strong(expected, true)) slot_ = i;
        }
    }
    ~TempFileGuard() {
        if (!kept_) ::unlink(path_.c_str());
        if (slot_ >= 0) g_tempUsed[slot_].store(false);
    }
    void Keep() { kept_ = true; }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

private:
    std::string path_;
    int slot_ = -1;
    bool kept_ = false;
};

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now; false (errno set) when the close reports a failure.
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

private:
    int fd_;
};

// Writes `parts` one after another, many at a time (a PalmDoc book has
// thousands), from where they are. False (errno set) on a failure.
bool WriteParts(int fd, std::span<const std::string_view> parts) {
    std::size_t next = 0;  // the first part not wholly written
    std::size_t done = 0;  // bytes of that part already written
    while (next < parts.size()) {
        iovec pieces[256];
        int count = 0;
        for (std::size_t i = next; i < parts.size() && count < 256; ++i) {
            const std::size_t skip = i == next ? done : 0;
            if (parts[i].size() == skip) continue;
            pieces[count++] = {const_cast<char*>(parts[i].data()) + skip, parts[i].size() - skip};
        }
        if (count == 0) break;
        ssize_t n = ::writev(fd, pieces, count);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) errno = EIO;
            return false;
        }
        // Move past the bytes written.
        auto left = static_cast<std::size_t>(n);
        while (next < parts.size() && left >= parts[next].size() - done) {
            left -= parts[next].size() - done;
            done = 0;
            ++next;
        }
        done += left;
    }
    return true;
}

// Opens `path` for reading without blocking (a FIFO would wait for a
// writer) and takes regular files only. Returns the descriptor and sets
// `size` to the file's size.
int OpenRegularFile(const std::string& path, std::size_t& size) {
    auto fail = [&path](const char* reason) {
        return EFOpenError(Format("Cannot open file \"%s\". %s", {path, reason}));
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw fail(std::strerror(errno));
    struct stat st {};
    const char* problem = nullptr;
    if (::fstat(fd, &st) != 0)
        problem = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        problem = std::strerror(EISDIR);
    else if (!S_ISREG(st.st_mode))
        problem = "Not a regular file";
    if (problem) {
        ::close(fd);
        throw fail(problem);
    }
    size = static_cast<std::size_t>(st.st_size);
    return fd;
}

std::size_t ReadSome(int fd, char* out, std::size_t n, const std::string& shownName) {
    for (;;) {
        ssize_t got = ::read(fd, out, n);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw EFOpenError(Format("Cannot open file \"%s\". %s", {shownName, std::strerror(errno)}));
    }
}

// True when this process may write to the file `st` describes. Root may
// write anything, but a file nobody may write to is refused to root too, as
// editors do: its owner marked it read-only.
bool MayWrite(const std::string& path, const struct stat& st) {
    if (::geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return ::access(path.c_str(), W_OK) == 0;
}

// Writes a file's bytes to `fd` from the start; false (errno set) on a
// failure. `written` receives how many bytes were written.
using FileBytesWriter = std::function<bool(int fd, std::size_t& written)>;

FileBytesWriter PartsWriter(std::span<const std::string_view> parts) {
    return [parts](int fd, std::size_t& written) {
        written = 0;
        for (auto part : parts) written += part.size();
        return WriteParts(fd, parts);
    };
}

// Writes over the file in place: used only when its folder does not let a
// temporary file be created. Not atomic: a failure midway leaves the file
// cut short, which DESIGN.md states.
void WriteInPlace(const std::string& target, const FileBytesWriter& write, const std::string& shown) {
    Fd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    auto fail = [&shown](int err) {
        return EWriteError(Format("Unable to write to %s", {shown}), std::strerror(err));
    };
    if (fd.get() < 0) throw fail(errno);
    std::size_t total = 0;
    if (!write(fd.get(), total) || ::ftruncate(fd.get(), static_cast<off_t>(total)) != 0 ||
        ::fsync(fd.get()) != 0 || !fd.Close())
        throw fail(errno);
}

std::string ReadAll(int fd, std::size_t sizeHint, const std::string& shownName, std::size_t limit,
                    std::size_t spare) {
    // Read straight into the result: one more byte than the size expected
    // lets the end of the file show without growing the buffer. Spare
    // capacity is only reserved: no page of it is touched until it is used.
    std::string data;
    data.reserve(sizeHint + 1 + spare);
    PreferHugePages(data.data(), data.capacity());
    data.resize(sizeHint + 1);
    std::size_t have = 0;
    while (have < data.size()) {
        const std::size_t got = ReadSome(fd, data.data() + have, data.size() - have, shownName);
        if (got == 0) {
            data.resize(have);
            return data;
        }
        have += got;
    }
    if (have > limit) throw EOutOfCapacity();
    // More than expected (a pipe): pieces of their own, joined once at the
    // end. Growing one buffer would keep every outgrown size in the heap
    // (core/Memory.h), and stopping past `limit` costs at most one piece
    // more than the limit.
    constexpr std::size_t kPiece = std::size_t{16} << 20;
    std::vector<std::string> pieces;
    pieces.push_back(std::move(data));
    for (;;) {
        std::string piece(kPiece, '\0');
        std::size_t filled = 0;
        while (filled < kPiece) {
            const std::size_t got = ReadSome(fd, piece.data() + filled, kPiece - filled, shownName);
            if (got == 0) break;
            filled += got;
            have += got;
            if (have > limit) throw EOutOfCapacity();
        }
        piece.resize(filled);
        const bool ended = filled < kPiece;
        pieces.push_back(std::move(piece));
        if (ended) break;
    }
    std::string out;
    out.reserve(have);
    PreferHugePages(out.data(), out.capacity());
    for (std::string& piece : pieces) {
        out += piece;
        piece = std::string();
    }
    return out;
}

}  // namespace

std::string ReadFileBytes(const std::string& path, bool roomToGrow) {
    std::size_t size = 0;
    Fd fd(OpenRegularFile(path, size));
    return ReadAll(fd.get(), size, path, static_cast<std::size_t>(-1), roomToGrow ? size / 16 + 64 : 0);
}

std::string ReadAllFrom(int fd, std::size_t sizeHint, const std::string& shownName, std::size_t limit) {
    return ReadAll(fd, sizeHint, shownName, limit, 0);
}

void ReadFilePieces(const std::string& path, const std::function<void(std::size_t)>& size,
                    const std::function<bool(std::string_view)>& piece) {
    std::size_t fileSize = 0;
    Fd fd(OpenRegularFile(path, fileSize));
    size(fileSize);
    // Pieces small enough to stay in the processor's cache between the read
    // and their use.
    constexpr std::size_t kPiece = 1 << 17;
    std::unique_ptr<char[]> buffer(new char[kPiece]);
    for (;;) {
        const std::size_t got = ReadSome(fd.get(), buffer.get(), kPiece, path);
        if (got == 0 || !piece(std::string_view(buffer.get(), got))) break;
    }
}

std::string ResolveSymlinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0) return current;
        target.resize(static_cast<std::size_t>(n));
        current =
            (target.starts_with('/') || FolderOf(current).empty()) ? target : FolderOf(current) + target;
    }
    return current;
}

namespace {
std::atomic<AtomicWriteHook> g_writeHook{nullptr};
std::atomic<bool> g_deferNewSyncs{false};
}  // namespace

void DeferNewFileSyncs(bool on) {
    g_deferNewSyncs.store(on);
}

std::string SyncFileSystemsOf(const std::vector<std::string>& paths) {
    std::vector<dev_t> synced;
    std::set<std::string> seen;  // folders looked at: most paths share a few
    for (const std::string& path : paths) {
        const std::string folder = FolderOf(path).empty() ? "." : FolderOf(path);
        if (!seen.insert(folder).second) continue;
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0) return std::strerror(errno);
        if (std::find(synced.begin(), synced.end(), st.st_dev) != synced.end()) continue;
        Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0 || ::syncfs(fd.get()) != 0) return std::strerror(errno);
        synced.push_back(st.st_dev);
    }
    return {};
}

void SetAtomicWriteHook(AtomicWriteHook hook) {
    g_writeHook.store(hook);
}

namespace {

// The atomic write of WriteFileAtomic (core/FileIO.h), whatever makes the bytes.
void WriteAtomic(const std::string& path, const FileBytesWriter& write) {
    auto fail = [&path](int err) {
        return EWriteError(Format("Unable to write to %s", {path}), err ? std::strerror(err) : "");
    };
    // Saving over a symbolic link writes its target; the link stays.
    const std::string target = ResolveSymlinks(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // A link that leads nowhere but to itself (ELOOP), a folder on the way
    // that cannot be searched: the system's reason, nothing written.
    if (!exists && errno != ENOENT) throw fail(errno);
    if (exists) {
        if (S_ISDIR(st.st_mode)) throw fail(EISDIR);
        if (!S_ISREG(st.st_mode))
            throw EWriteError(Format("Unable to write to %s", {path}), "Not a regular file");
        if (!MayWrite(target, st)) throw fail(EACCES);
    }
    // A short temporary name, so a target name near the file system's
    // 255-byte limit still has room.
    const std::string folder = FolderOf(target).empty() ? "./" : FolderOf(target);
    std::string tmp = folder + ".vnl.XXXXXX";
    // The temporary file is created and registered for removal with the
    // stopping signals held back, so no signal can fall between the two.
    std::call_once(g_handlersOnce, InstallHandlers);
    sigset_t stopping, saved;
    sigemptyset(&stopping);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopping, sig);
    pthread_sigmask(SIG_BLOCK, &stopping, &saved);
    int raw = ::mkstemp(tmp.data());
    int err = errno;
    std::optional<TempFileGuard> guard;
    if (raw >= 0) guard.emplace(tmp);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (raw < 0) {
        if (exists && (err == EACCES || err == EPERM)) {
            WriteInPlace(target, write, path);
            return;
        }
        throw fail(err);
    }
    Fd fd(raw);
    // The permission bits of the file it replaces, without setuid and
    // setgid; its owner and group where the process may set them.
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 0777;
        if (::fchown(fd.get(), st.st_uid, st.st_gid) != 0)
            (void)!::fchown(fd.get(), static_cast<uid_t>(-1), st.st_gid);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd.get(), mode) != 0) throw fail(errno);
    std::size_t written = 0;
    if (!write(fd.get(), written)) throw fail(errno);
    if (const AtomicWriteHook hook = g_writeHook.load()) hook(tmp);
    if (!exists && g_deferNewSyncs.load(std::memory_order_relaxed)) {
        // The name must still be free; where it is taken meanwhile, or the
        // file system cannot say, the file is synced and renamed as below.
        if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            guard->Keep();
            if (!fd.Close()) throw fail(errno);
            return;
        }
        if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) throw fail(errno);
    }
    if (::fsync(fd.get()) != 0) throw fail(errno);
    if (!fd.Close()) throw fail(errno);
    if (std::rename(tmp.c_str(), target.c_str()) != 0) throw fail(errno);
    guard->Keep();
}

}  // namespace

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    WriteFileAtomic(path, std::span<const std::string_view>(&bytes, 1));
}

void WriteFileAtomic(const std::string& path, std::span<const std::string_view> parts) {
    WriteAtomic(path, PartsWriter(parts));
}

void WriteFileAtomic(const std::string& path, const std::function<void(const PieceWriter&)>& produce) {
    WriteAtomic(path, [&](int fd, std::size_t& written) {
        written = 0;
        const PieceWriter piece = [&](std::string_view bytes) {
            if (!WriteParts(fd, std::span<const std::string_view>(&bytes, 1)))
                throw EWriteError(Format("Unable to write to %s", {path}), std::strerror(errno));
            written += bytes.size();
        };
        produce(piece);
        return true;
    });
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string FileNameOf(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderOf(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

}  // namespace varnel
