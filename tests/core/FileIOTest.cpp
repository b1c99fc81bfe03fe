// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The atomic write and the reader, checked in ways that hold for any user,
// root included (as CI runs).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "TestSupport.h"
#include "core/Errors.h"
#include "core/FileIO.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` in a child process as an unprivileged user when the tests run
// as root (permissions bind root only through that), else in this process.
// Returns the child's exit code, or the code `body` returns.
int AsOrdinaryUser(const std::function<int()>& body) {
    if (geteuid() != 0) return body();
    pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST(AtomicWrite, ReplacesWithANewFileAndNeverTouchesTheOldBytes) {
    TempDir dir;
    const std::string path = dir.File("book.txt");
    WriteFileAtomic(path, "old text");
    // A second name for the old file: a write in place would change it.
    ASSERT_EQ(link(path.c_str(), dir.File("old-inode").c_str()), 0);
    struct stat before {};
    stat(path.c_str(), &before);
    WriteFileAtomic(path, "new text, longer");
    struct stat after {};
    stat(path.c_str(), &after);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(ReadFileBytes(path), "new text, longer");
    EXPECT_EQ(ReadFileBytes(dir.File("old-inode")), "old text") << "hard links are split, the old bytes stay";
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"book.txt", "old-inode"}));
}

// While it lives, the file size limit makes write() fail past 64 KiB: a
// disk filling up.
struct DiskFullPast64KiB {
    DiskFullPast64KiB() {
        getrlimit(RLIMIT_FSIZE, &saved);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 1 << 16;
        set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~DiskFullPast64KiB() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    struct rlimit saved {};
    void (*oldHandler)(int) = nullptr;
    bool set = false;
};

TEST(AtomicWrite, AWriteFailingMidwayLeavesTheTargetWholeAndNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.File("book.txt");
    const std::string old(100000, 'o');
    WriteFileAtomic(path, old);
    std::string reason;
    try {
        const DiskFullPast64KiB full;
        ASSERT_TRUE(full.set);
        WriteFileAtomic(path, std::string(1 << 20, 'n'));
        ADD_FAILURE() << "the write should fail";
    } catch (const EWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
        reason = e.Reason();
    }
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"book.txt"});
}

// A file written piece by piece as it is made: the pieces in order, and a
// maker that fails midway (an encoder out of memory, a write failing) leaves
// the old file whole and no temporary file, its error passed on.
TEST(AtomicWrite, PiecesMadeOnTheWayOutAndAMakerFailingMidway) {
    TempDir dir;
    const std::string path = dir.File("book.txt");
    WriteFileAtomic(path, [](const PieceWriter& write) {
        for (const char* piece : {"one ", "", "two ", "three"}) write(piece);
    });
    EXPECT_EQ(ReadFileBytes(path), "one two three");
    EXPECT_THROW(WriteFileAtomic(path,
                                 [](const PieceWriter& write) {
                                     write(std::string(1 << 20, 'n'));
                                     throw EOutOfCapacity();
                                 }),
                 EOutOfCapacity);
    EXPECT_EQ(ReadFileBytes(path), "one two three");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"book.txt"});
    // A piece that cannot be written: the disk full after 64 KiB.
    int piecesAfterTheFailure = -1;
    std::string reason;
    try {
        const DiskFullPast64KiB full;
        ASSERT_TRUE(full.set);
        WriteFileAtomic(path, [&](const PieceWriter& write) {
            for (int i = 0; i < 16; ++i) {
                write(std::string(1 << 14, 'n'));
                if (piecesAfterTheFailure >= 0) ++piecesAfterTheFailure;
                if (i == 3) piecesAfterTheFailure = 0;
            }
        });
        ADD_FAILURE() << "the write should fail";
    } catch (const EWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
        reason = e.Reason();
    }
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(piecesAfterTheFailure, 0) << "the first piece past the limit stops the maker";
    EXPECT_EQ(ReadFileBytes(path), "one two three");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"book.txt"});
}

TEST(AtomicWrite, FollowsASymbolicLinkAndKeepsIt) {
    TempDir dir;
    fs::create_directory(dir.File("real"));
    WriteFileAtomic(dir.File("real/book.txt"), "old");
    fs::create_symlink("real/book.txt", dir.File("link.txt"));
    WriteFileAtomic(dir.File("link.txt"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
    EXPECT_EQ(ReadFileBytes(dir.File("real/book.txt")), "new");
    EXPECT_EQ(Entries(dir.File("real")), std::vector<std::string>{"book.txt"});
}

TEST(AtomicWrite, PermissionBitsWithoutSetuidAndAReadOnlyFileRefused) {
    TempDir dir;
    const std::string path = dir.File("tool.txt");
    WriteFileAtomic(path, "x");
    chmod(path.c_str(), 06755);
    WriteFileAtomic(path, "y");
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0755u) << "setuid and setgid are not copied";

    // A file nobody may write to is refused, for root too, and stays.
    chmod(path.c_str(), 0444);
    try {
        WriteFileAtomic(path, "z");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const EWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
        EXPECT_EQ(e.Reason(), "Permission denied");
    }
    EXPECT_EQ(ReadFileBytes(path), "y");
}

TEST(AtomicWrite, KeepsTheOwnerWhereTheProcessMay) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
    TempDir dir;
    const std::string path = dir.File("book.txt");
    WriteFileAtomic(path, "x");
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    WriteFileAtomic(path, "y");
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

TEST(AtomicWrite, ANameOf255BytesCanBeSaved) {
    TempDir dir;
    const std::string path = dir.File(std::string(251, 'n') + ".txt");
    WriteFileAtomic(path, "text");
    WriteFileAtomic(path, "again");
    EXPECT_EQ(ReadFileBytes(path), "again");
}

TEST(AtomicWrite, AWritableFileInAFolderThatIsNotWritableIsWrittenInPlace) {
    TempDir dir;
    fs::create_directory(dir.File("locked"));
    const std::string path = dir.File("locked/book.txt");
    WriteFileAtomic(path, "old text that is longer");
    chmod(path.c_str(), 0666);
    chmod(dir.File("locked").c_str(), 0555);
    chmod(dir.path().c_str(), 0755);
    int code = AsOrdinaryUser([&path]() {
        try {
            WriteFileAtomic(path, "new");
        } catch (const std::exception&) {
            return 1;
        }
        return 0;
    });
    chmod(dir.File("locked").c_str(), 0755);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFileBytes(path), "new");
    EXPECT_EQ(Entries(dir.File("locked")), std::vector<std::string>{"book.txt"});
}

// The writer is stopped at a fixed point, the bytes in the temporary file
// and the rename still to come: the hook in the child tells the parent the
// temporary file's name through a pipe and waits to be stopped.
int g_stopPipe = -1;

TEST(AtomicWrite, AnInterruptedWriteLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.File("book.txt");
    WriteFileAtomic(path, "the old text");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        g_stopPipe = fds[1];
        SetAtomicWriteHook([](const std::string& temporary) {
            const std::string line = temporary + "\n";
            (void)!write(g_stopPipe, line.data(), line.size());
            for (;;) pause();
        });
        WriteFileAtomic(path, std::string(std::size_t(1) << 20, 'x'));
        _exit(0);
    }
    close(fds[1]);
    std::string temporary;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') temporary += c;
    close(fds[0]);
    ASSERT_FALSE(temporary.empty()) << "the writer ended before the hook";
    EXPECT_EQ(ReadFileBytes(temporary).size(), std::size_t(1) << 20) << "the bytes are in the temporary file";
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"book.txt"}) << "the temporary file is removed";
    EXPECT_EQ(ReadFileBytes(path), "the old text");
}

// With the syncs of new files put off (a run over many books), a new name
// is taken only while it is free: a file that appears there meanwhile is
// replaced as any write replaces a file, synced first, and a file that was
// there before keeps its old bytes until the new ones are complete.
std::string g_appearing;
TEST(AtomicWrite, NewFilesWithTheSyncPutOff) {
    TempDir dir;
    DeferNewFileSyncs(true);
    WriteFileAtomic(dir.File("new.txt"), "first");
    WriteFileAtomic(dir.File("new.txt"), "second, replacing");
    g_appearing = dir.File("raced.txt");
    SetAtomicWriteHook([](const std::string&) {
        int fd = open(g_appearing.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) (void)!write(fd, "somebody else's", 15), close(fd);
    });
    WriteFileAtomic(dir.File("raced.txt"), "ours");
    SetAtomicWriteHook(nullptr);
    DeferNewFileSyncs(false);
    EXPECT_EQ(ReadFileBytes(dir.File("new.txt")), "second, replacing");
    EXPECT_EQ(ReadFileBytes(dir.File("raced.txt")), "ours");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"new.txt", "raced.txt"}))
        << "no temporary file left";
    EXPECT_EQ(SyncFileSystemsOf({dir.File("new.txt"), dir.File("raced.txt"), "relative.txt"}), "");
    EXPECT_EQ(SyncFileSystemsOf({dir.File("no-such-folder/book.txt")}), "No such file or directory");
}

TEST(ReadFileBytes, OnlyRegularFilesAndNeverWaits) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("fifo.txt").c_str(), 0644), 0);
    for (const std::string& path : {dir.File("fifo.txt"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        try {
            ReadFileBytes(path);
            ADD_FAILURE() << "read";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". Not a regular file");
        }
    }
}

}  // namespace
}  // namespace varnel
