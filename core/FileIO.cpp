// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/FileIO.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <optional>
#include <cstdio>
#include <cstring>

#include "core/Errors.h"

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

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// True when this process may write to the file `st` describes. Root may
// write anything, but a file nobody may write to is refused to root too, as
// editors do: its owner marked it read-only.
bool MayWrite(const std::string& path, const struct stat& st) {
    if (::geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return ::access(path.c_str(), W_OK) == 0;
}

// Writes over the file in place: used only when its folder does not let a
// temporary file be created. Not atomic: a failure midway leaves the file
// cut short, which DESIGN.md states.
void WriteInPlace(const std::string& target, std::string_view bytes, const std::string& shown) {
    Fd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    auto fail = [&shown](int err) {
        return EWriteError(Format("Unable to write to %s", {shown}), std::strerror(err));
    };
    if (fd.get() < 0) throw fail(errno);
    if (!WriteAll(fd.get(), bytes) || ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0 ||
        ::fsync(fd.get()) != 0 || !fd.Close())
        throw fail(errno);
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
    auto fail = [&path](const char* reason) {
        return EFOpenError(Format("Cannot open file \"%s\". %s", {path, reason}));
    };
    // Non-blocking, so a FIFO does not wait for a writer; only regular files
    // are read (a device such as /dev/zero would never end).
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) throw fail(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw fail(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw fail(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode)) throw fail("Not a regular file");
    return ReadAllFrom(fd.get(), static_cast<std::size_t>(st.st_size), path);
}

std::string ReadAllFrom(int fd, std::size_t sizeHint, const std::string& shownName) {
    std::string data;
    if (sizeHint > 0) data.reserve(sizeHint);
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EFOpenError(Format("Cannot open file \"%s\". %s", {shownName, std::strerror(errno)}));
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    return data;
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
        current = (target.starts_with('/') || FolderOf(current).empty()) ? target
                                                                          : FolderOf(current) + target;
    }
    return current;
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    auto fail = [&path](int err) {
        return EWriteError(Format("Unable to write to %s", {path}), err ? std::strerror(err) : "");
    };
    // Saving over a symbolic link writes its target; the link stays.
    const std::string target = ResolveSymlinks(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) throw fail(EISDIR);
        if (!S_ISREG(st.st_mode)) throw EWriteError(Format("Unable to write to %s", {path}), "Not a regular file");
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
            WriteInPlace(target, bytes, path);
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
        if (::fchown(fd.get(), st.st_uid, st.st_gid) != 0) (void)!::fchown(fd.get(), static_cast<uid_t>(-1), st.st_gid);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd.get(), mode) != 0) throw fail(errno);
    if (!WriteAll(fd.get(), bytes)) throw fail(errno);
    if (::fsync(fd.get()) != 0) throw fail(errno);
    if (!fd.Close()) throw fail(errno);
    if (std::rename(tmp.c_str(), target.c_str()) != 0) throw fail(errno);
    guard->Keep();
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
