// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The settings record and varnel.ini, the settings file in the data folder.

#include <string>
#include <vector>

namespace varnel {

class ProfileFile;

struct TConfig {
    // Folder in which Open and Save As start; ends with '/'.
    std::string CurrentPath;
    // The Open dialog's starting filter, from 1: text, Palm, HTML, RTF.
    int DefaultExt = 0;
    // Indent puts NumSpaces spaces in front of a line when true, a tab when false.
    bool UseSpaces = false;
    int NumSpaces = 0;
    // Tag k is TagNames[k]; its on and off texts are entries 2k and 2k+1 of
    // each pair list.
    std::vector<std::string> TagNames;
    std::vector<std::string> HtmlTags;
    std::vector<std::string> RtfTags;
    std::vector<std::string> TxtTags;

    bool operator==(const TConfig&) const = default;
};

// dataDir + "varnel.ini".
std::string SettingsPath(const std::string& dataDir);

// Fills `settings` from varnel.ini in `dataDir`. A missing or unreadable
// file is no error: every value takes its default and the tag table is empty.
// The tag list ends at the first missing or empty "Tag n" key.
void ReadSettings(TConfig& settings, const std::string& dataDir);
// The same from a profile already read (`dataDir` gives CurrentPath's default).
void ReadSettingsFrom(TConfig& settings, const ProfileFile& ini, const std::string& dataDir);

// Writes `settings` to varnel.ini in `dataDir`, keeping sections and keys it
// does not know. Throws EWriteError("Unable to write to %s") with the file's
// path; the previous file is then left whole.
void WriteSettings(const TConfig& settings, const std::string& dataDir);
// The same into `ini`, which is not saved.
void WriteSettingsTo(const TConfig& settings, ProfileFile& ini);

}  // namespace varnel
