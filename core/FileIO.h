// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace varnel {

// The whole file as bytes. Throws EFOpenError("Cannot open file "%s". %s")
// with the path and the system's reason when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// Writes `bytes` to a temporary file in the target's folder and renames it
// over `path`, so the previous file is either replaced whole or left as it
// was. An existing file keeps its permission bits. Throws
// EWriteError("Unable to write to %s") with `path` on any failure, after
// removing the temporary file.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// True when `path` names an existing file or folder.
bool FileExists(const std::string& path);

// The last component of `path` (after the last '/').
std::string FileNameOf(std::string_view path);
// `path` up to and including its last '/', or "" when it has none.
std::string FolderOf(std::string_view path);
// Joins a folder and a file name with exactly one '/' between them.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace varnel
