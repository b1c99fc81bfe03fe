// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/Settings.h"

#include "core/FileIO.h"
#include "core/ProfileFile.h"

namespace varnel {

namespace {

// A pair section's name and the TConfig member that holds its list; each tag owns two entries in
// it, the on text and then the off text.
struct PairSection {
    const char* name;
    std::vector<std::string> TConfig::*list;
};

// The three pair sections, read and written in this order; adding one here adds it to both reading
// and writing.
constexpr PairSection kPairSections[] = {
    {"HTML Tags", &TConfig::HtmlTags},
    {"RTF Tags", &TConfig::RtfTags},
    {"TXT Tags", &TConfig::TxtTags},
};

// Key of the n-th tag name, counted from 1: TagKey(3) gives "Tag 3".
std::string TagKey(std::size_t n) {
    return "Tag " + std::to_string(n);
}

}  // namespace

std::string SettingsPath(const std::string& dataDir) {
    return JoinPath(dataDir, "varnel.ini");
}

void ReadSettings(TConfig& s, const std::string& dataDir) {
    ReadSettingsFrom(s, ProfileFile(SettingsPath(dataDir)), dataDir);
}

void ReadSettingsFrom(TConfig& s, const ProfileFile& ini, const std::string& dataDir) {
    std::string folder = dataDir;
    // The default CurrentPath ends with '/': "data" becomes "data/", and an empty dataDir gives
    // "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    s.CurrentPath = ini.ReadString("General", "CurrentPath", folder);
    s.DefaultExt = ini.ReadInteger("General", "DefaultExt", 1);
    // Stored as UseTabs, so UseSpaces is its negation; a missing key gives UseSpaces true.
    s.UseSpaces = !ini.ReadBool("Indent", "UseTabs", false);
    s.NumSpaces = ini.ReadInteger("Indent", "NumSpaces", 2);

    // Cleared first, so a reused record holds only this file's tags.
    s.TagNames.clear();
    for (const auto& sec : kPairSections) (s.*sec.list).clear();
    for (std::size_t n = 1;; ++n) {
        std::string name = ini.ReadString("Tag Names", TagKey(n), "");
        // The first missing or empty name ends the list, so a gap at "Tag 2" drops "Tag 3" and
        // everything after it.
        if (name.empty()) break;
        s.TagNames.push_back(std::move(name));
    }
    for (const auto& name : s.TagNames) {
        // Tag k fills entries 2k and 2k+1 of each list; a missing key gives "".
        for (const auto& sec : kPairSections) {
            (s.*sec.list).push_back(ini.ReadString(sec.name, name + "_On", ""));
            (s.*sec.list).push_back(ini.ReadString(sec.name, name + "_Off", ""));
        }
    }
}

void WriteSettings(const TConfig& s, const std::string& dataDir) {
    ProfileFile ini(SettingsPath(dataDir));
    WriteSettingsTo(s, ini);
    // Nothing reaches the disk until Save; WriteSettingsTo alone changes only the profile in
    // memory.
    ini.Save();
}

void WriteSettingsTo(const TConfig& s, ProfileFile& ini) {
    ini.WriteString("General", "CurrentPath", s.CurrentPath);
    ini.WriteInteger("General", "DefaultExt", s.DefaultExt);
    ini.WriteBool("Indent", "UseTabs", !s.UseSpaces);
    // Also written, though reading uses only UseTabs.
    ini.WriteBool("Indent", "UseSpaces", s.UseSpaces);
    ini.WriteInteger("Indent", "NumSpaces", s.NumSpaces);

    // Erased before writing, so tags removed since the last save leave no stale keys.
    ini.EraseSection("Tag Names");
    for (const auto& sec : kPairSections) ini.EraseSection(sec.name);
    // Section by section: each new section is the file's last, so every key
    // is added at the end and writing stays linear in the number of tags.
    // The file is the same as writing the tags one by one across sections.
    for (std::size_t n = 1; n <= s.TagNames.size(); ++n)
        ini.WriteString("Tag Names", TagKey(n), s.TagNames[n - 1]);
    for (const auto& sec : kPairSections) {
        const auto& list = s.*sec.list;
        // A list shorter than twice the tag count gives "" for the missing entries instead of
        // reading past its end.
        auto entry = [&list](std::size_t i) { return i < list.size() ? list[i] : std::string(); };
        for (std::size_t n = 1; n <= s.TagNames.size(); ++n) {
            const std::string& name = s.TagNames[n - 1];
            // Tag n, counted from 1, takes entries 2n-2 and 2n-1: tag 1 takes entries 0 and 1.
            ini.WriteString(sec.name, name + "_On", entry(2 * n - 2));
            ini.WriteString(sec.name, name + "_Off", entry(2 * n - 1));
        }
    }
}

}  // namespace varnel
