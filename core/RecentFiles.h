// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// What the editor remembers between runs beside the settings record, each in
// a varnel.ini section of its own that ReadSettings and WriteSettings leave
// alone: the books last opened or saved ("Recent Files": "File1" newest to
// "File8") and the window's place ("Window": "Left", "Top", "Width",
// "Height", "Maximized").

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace varnel {

inline constexpr std::size_t kMaxRecentFiles = 8;

// The list, newest first: at most kMaxRecentFiles names, no empty name, no
// name twice. A missing file or section gives an empty list.
// `section` names another list kept the same way ("Recent Recipes").
std::vector<std::string> ReadRecentFiles(const std::string& dataDir, const char* section = "Recent Files");

// Replaces the section with `files`. A name is written in quotation marks, so
// blanks at its ends survive; a name that cannot be kept (a line end in it,
// or longer than a value may be) is left out. Throws EWriteError("Unable to
// write to %s") as WriteSettings does.
void WriteRecentFiles(const std::vector<std::string>& files, const std::string& dataDir,
                      const char* section = "Recent Files");

// `path` first, an earlier entry of it removed, the oldest beyond
// kMaxRecentFiles dropped.
void AddRecentFile(std::vector<std::string>& files, const std::string& path);

// The list without `path`.
void RemoveRecentFile(std::vector<std::string>& files, const std::string& path);

// The window's normal (not maximized) frame in screen pixels, and whether it
// was maximized.
struct WindowPlace {
    int left = 0, top = 0, width = 0, height = 0;
    bool maximized = false;
    bool operator==(const WindowPlace&) const = default;
};

// The place written last; nullopt when there is none or its size is not
// positive.
std::optional<WindowPlace> ReadWindowPlace(const std::string& dataDir);
// Throws EWriteError("Unable to write to %s").
void WriteWindowPlace(const WindowPlace& place, const std::string& dataDir);

// `place` made to fit inside `screen` (given as a place too): no larger than
// the screen, nor smaller than minWidth by minHeight, and moved the least
// distance that puts it wholly on the screen.
WindowPlace FitWindowPlace(WindowPlace place, const WindowPlace& screen, int minWidth, int minHeight);

}  // namespace varnel
