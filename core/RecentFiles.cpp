// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/RecentFiles.h"

#include <algorithm>

#include "core/ProfileFile.h"
#include "core/Settings.h"

namespace varnel {

namespace {

constexpr const char* kWindowSection = "Window";
// The longest value a name may take; with the two extra characters Keepable counts on top of the
// name, a name of up to 2045 bytes is kept.
constexpr std::size_t kMaxValue = 2047;

std::string FileKey(std::size_t n) {
    return "File" + std::to_string(n);
}

bool Keepable(const std::string& path) {
    // A name is kept only when it is not empty, fits kMaxValue with two characters to spare, and
    // holds no CR or LF.
    return !path.empty() && path.size() + 2 <= kMaxValue && path.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

std::vector<std::string> ReadRecentFiles(const std::string& dataDir, const char* section) {
    ProfileFile ini(SettingsPath(dataDir));
    std::vector<std::string> files;
    // Keys File1 to File8 are read in order, so File1 comes first; a missing or empty key is
    // skipped, and a name seen twice keeps only its first, newest place.
    for (std::size_t n = 1; n <= kMaxRecentFiles; ++n) {
        std::string path = ini.ReadString(section, FileKey(n), "");
        if (!path.empty() && std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(std::move(path));
    }
    return files;
}

void WriteRecentFiles(const std::vector<std::string>& files, const std::string& dataDir, const char* section) {
    ProfileFile ini(SettingsPath(dataDir));
    // Erasing first means no key from a longer earlier list is left behind when fewer names are
    // written.
    ini.EraseSection(section);
    std::size_t n = 0;
    for (const auto& path : files) {
        // A name left out uses no key number, so the keys stay File1, File2, … without gaps; the
        // ninth keepable name stops the loop.
        if (!Keepable(path)) continue;
        if (++n > kMaxRecentFiles) break;
        ini.WriteString(section, FileKey(n), path);
    }
    ini.Save();
}

void AddRecentFile(std::vector<std::string>& files, const std::string& path) {
    // Removing before inserting keeps each name once; a full list of 8 without `path` grows to 9
    // and loses its oldest entry to the resize.
    RemoveRecentFile(files, path);
    files.insert(files.begin(), path);
    if (files.size() > kMaxRecentFiles) files.resize(kMaxRecentFiles);
}

void RemoveRecentFile(std::vector<std::string>& files, const std::string& path) {
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
}

std::optional<WindowPlace> ReadWindowPlace(const std::string& dataDir) {
    ProfileFile ini(SettingsPath(dataDir));
    WindowPlace p;
    p.left = ini.ReadInteger(kWindowSection, "Left", 0);
    p.top = ini.ReadInteger(kWindowSection, "Top", 0);
    p.width = ini.ReadInteger(kWindowSection, "Width", 0);
    p.height = ini.ReadInteger(kWindowSection, "Height", 0);
    p.maximized = ini.ReadBool(kWindowSection, "Maximized", false);
    // Missing keys read as 0, so a section never written gives width 0 and nullopt.
    if (p.width <= 0 || p.height <= 0) return std::nullopt;
    return p;
}

void WriteWindowPlace(const WindowPlace& place, const std::string& dataDir) {
    ProfileFile ini(SettingsPath(dataDir));
    ini.WriteInteger(kWindowSection, "Left", place.left);
    ini.WriteInteger(kWindowSection, "Top", place.top);
    ini.WriteInteger(kWindowSection, "Width", place.width);
    ini.WriteInteger(kWindowSection, "Height", place.height);
    ini.WriteBool(kWindowSection, "Maximized", place.maximized);
    ini.Save();
}

WindowPlace FitWindowPlace(WindowPlace place, const WindowPlace& screen, int minWidth, int minHeight) {
    // With no usable screen size there is nothing to fit against, and `place` comes back
    // unchanged.
    if (screen.width <= 0 || screen.height <= 0) return place;
    // The size first, within the screen; then the least move onto it.
    auto fit = [](int& start, int& size, int screenStart, int screenSize, int minSize) {
        // For example, size 1200 on a 1000-wide screen with minimum 300 gives max(1000, 300) =
        // 1000; a minimum larger than the screen is cut to the screen, so size never exceeds
        // screenSize.
        size = std::max(std::min(size, screenSize), std::min(minSize, screenSize));
        // Because size is at most screenSize, the upper bound is never below screenStart; a
        // 400-wide window at 900 on a screen from 0 to 1000 moves to 600.
        start = std::clamp(start, screenStart, screenStart + screenSize - size);
    };
    fit(place.left, place.width, screen.left, screen.width, minWidth);
    fit(place.top, place.height, screen.top, screen.height, minHeight);
    return place;
}

}  // namespace varnel
