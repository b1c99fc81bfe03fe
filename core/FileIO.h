// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// The whole file as bytes. Throws EFOpenError("Cannot open file "%s". %s")
// with the path and the system's reason when it cannot be opened or read,
// and with the reason "Not a regular file" for anything but a regular file
// (a FIFO, a device, a folder), without waiting on it. With `roomToGrow`
// the buffer has spare capacity of a sixteenth of the size beyond it
// (reserved, not touched), so a text decoded in place (Windows-1252 to
// UTF-8) mostly grows without moving.
std::string ReadFileBytes(const std::string& path, bool roomToGrow = false);

// Everything readable from `fd` until its end (standard input, say).
// `sizeHint` reserves room up front. Throws EFOpenError naming `shownName`,
// and EOutOfCapacity as soon as more than `limit` bytes come (having read
// at most one buffer past it).
std::string ReadAllFrom(int fd, std::size_t sizeHint, const std::string& shownName,
                        std::size_t limit = static_cast<std::size_t>(-1));

// `path` with every symbolic link along its last component followed (up to
// 40 links): the file a save must replace so the link itself stays.
std::string ResolveSymlinks(const std::string& path);

// The file read from start to end in pieces: `size` is called first with the
// file's size (0 when it is not known), then `piece` with each piece in turn
// until the file ends or `piece` returns false. Throws as ReadFileBytes.
void ReadFilePieces(const std::string& path, const std::function<void(std::size_t)>& size,
                    const std::function<bool(std::string_view)>& piece);

// Writes `bytes` to a temporary file in the target's folder and renames it
// over `path`, so the previous file is either replaced whole or left as it
// was. A symbolic link is followed and its target replaced; the link stays
// (a hard link is split: the other names keep the old text). An existing
// file keeps its permission bits (without setuid and setgid) and, where the
// process may set them, its owner and group. A file nobody may write to
// (mode 0444, say) is refused, also for root. When the folder does not let
// a temporary file be created but the file itself is writable, the file is
// written in place: the one case that is not atomic. The temporary file is
// removed on any failure and when SIGINT, SIGTERM or SIGHUP stops the
// process mid-write. Throws EWriteError("Unable to write to %s") with `path`
// and the system's reason (Error::Reason) on any failure.
void WriteFileAtomic(const std::string& path, std::string_view bytes);
// The same for a file made of `parts` one after another, written from where
// they are (no joined copy).
void WriteFileAtomic(const std::string& path, std::span<const std::string_view> parts);

// Hands one piece of a file being written to the file; throws EWriteError as
// WriteFileAtomic does when it cannot be written.
using PieceWriter = std::function<void(std::string_view piece)>;
// The same for a file whose bytes `produce` makes on the way out: it hands
// them, piece after piece in order, to the writer it is given, which writes
// each before it returns. A file encoded as it is written (Windows-1252 from
// the editor's UTF-8) so needs no buffer of its size. Whatever `produce`
// throws ends the write as a failure of the write does (the temporary file
// removed, the previous file left as it was) and is passed on.
void WriteFileAtomic(const std::string& path, const std::function<void(const PieceWriter&)>& produce);

// Called by WriteFileAtomic with the temporary file's name once the bytes are
// in it, before it is synced and renamed; null (the default) calls nothing.
// For tests that stop a write at that point.
using AtomicWriteHook = void (*)(const std::string& temporaryPath);
void SetAtomicWriteHook(AtomicWriteHook hook);

// For runs over many books: while on, a file written where no file was is
// moved to its name without a sync of its own (the name is taken only if it
// is still free, so nothing that appeared meanwhile is replaced unsynced);
// a file replacing another is synced first as always. The run then makes
// all of them durable at once with SyncFileSystemsOf before it reports its
// end. Off by default; per process.
void DeferNewFileSyncs(bool on);

// Syncs the file systems that hold `paths` (one syncfs for each, found from
// each path's folder). Returns an empty string, or the system's reason for
// the first that failed.
std::string SyncFileSystemsOf(const std::vector<std::string>& paths);

// True when `path` names an existing file or folder.
bool FileExists(const std::string& path);

// The last component of `path` (after the last '/').
std::string FileNameOf(std::string_view path);
// `path` up to and including its last '/', or "" when it has none.
std::string FolderOf(std::string_view path);
// Joins a folder and a file name with exactly one '/' between them.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace varnel
