// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/Errors.h"
#include "core/Memory.h"

namespace varnel {

namespace {

// A file opened for reading, closed when the object goes.
class InputFile {
public:
    explicit InputFile(const std::string& path) : path_(path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw Fail(errno);
        struct stat st {};
        const int err = ::fstat(fd_, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
        if (err != 0) {
            ::close(fd_);
            throw Fail(err);
        }
        if (S_ISREG(st.st_mode) && st.st_size > 0) size_ = static_cast<std::size_t>(st.st_size);
    }
    ~InputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The size fstat gave for a regular file, else 0.
    std::size_t SizeHint() const { return size_; }

    // Up to `n` bytes into `out`; 0 at the end of the file.
    std::size_t Read(char* out, std::size_t n) {
        for (;;) {
            ssize_t got = ::read(fd_, out, n);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) throw Fail(errno);
        }
    }

private:
    EFOpenError Fail(int err) const {
        return EFOpenError(Format("Cannot open file \"%s\". %s", {path_, std::strerror(err)}));
    }

    const std::string& path_;
    int fd_ = -1;
    std::size_t size_ = 0;
};

}  // namespace

std::string ReadFileBytes(const std::string& path) {
    InputFile file(path);
    // Read straight into the result: one more byte than the size expected
    // lets the end of the file show without growing the buffer.
    std::string data;
    data.reserve(file.SizeHint() + 1);
    PreferHugePages(data.data(), data.capacity());
    data.resize(file.SizeHint() + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == data.size()) data.resize(data.size() < 4096 ? 65536 : 2 * data.size());
        const std::size_t got = file.Read(data.data() + have, data.size() - have);
        if (got == 0) break;
        have += got;
    }
    data.resize(have);
    return data;
}

void ReadFilePieces(const std::string& path, const std::function<void(std::size_t)>& size,
                    const std::function<bool(std::string_view)>& piece) {
    InputFile file(path);
    size(file.SizeHint());
    // Pieces small enough to stay in the processor's cache between the read
    // and their use.
    constexpr std::size_t kPiece = 1 << 17;
    std::unique_ptr<char[]> buffer(new char[kPiece]);
    for (;;) {
        const std::size_t got = file.Read(buffer.get(), kPiece);
        if (got == 0 || !piece(std::string_view(buffer.get(), got))) break;
    }
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    WriteFileAtomic(path, std::span<const std::string_view>(&bytes, 1));
}

void WriteFileAtomic(const std::string& path, std::span<const std::string_view> parts) {
    const EWriteError failure(Format("Unable to write to %s", {path}));
    std::string tmp = JoinPath(FolderOf(path).empty() ? "." : FolderOf(path),
                               "." + FileNameOf(path) + ".XXXXXX");
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) throw failure;
    auto abandon = [&]() {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw failure;
    };
    struct stat st {};
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) abandon();
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) abandon();
    // The parts go out many at a time (a PalmDoc book has thousands).
    std::size_t next = 0;   // the first part not wholly written
    std::size_t done = 0;   // bytes of that part already written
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
            abandon();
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
    if (::fsync(fd) != 0) abandon();
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        throw failure;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        throw failure;
    }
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
