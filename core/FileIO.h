// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace varnel {

// The whole file as bytes. Throws EFOpenError("Cannot open file "%s". %s")
// with the path and the system's reason when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// The file read from start to end in pieces: `size` is called first with the
// file's size (0 when it is not known), then `piece` with each piece in turn
// until the file ends or `piece` returns false. Throws as ReadFileBytes.
void ReadFilePieces(const std::string& path, const std::function<void(std::size_t)>& size,
                    const std::function<bool(std::string_view)>& piece);

// Writes `bytes` to a temporary file in the target's folder and renames it
// over `path`, so the previous file is either replaced whole or left as it
// was. An existing file keeps its permission bits. Throws
// EWriteError("Unable to write to %s") with `path` on any failure, after
// removing the temporary file.
void WriteFileAtomic(const std::string& path, std::string_view bytes);
// The same for a file made of `parts` one after another, written from where
// they are (no joined copy).
void WriteFileAtomic(const std::string& path, std::span<const std::string_view> parts);

// True when `path` names an existing file or folder.
bool FileExists(const std::string& path);

// The last component of `path` (after the last '/').
std::string FileNameOf(std::string_view path);
// `path` up to and including its last '/', or "" when it has none.
std::string FolderOf(std::string_view path);
// Joins a folder and a file name with exactly one '/' between them.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace varnel
