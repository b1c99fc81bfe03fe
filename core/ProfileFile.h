// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// A profile (INI) file: "[Section]" lines open sections, "key=value" lines
// inside them give values. Section and key names are compared without
// regard to case; values are read up to 2047 characters; sections and keys
// the program does not know, and comment lines, are kept where they stand.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace varnel {

class ProfileFile {
public:
    // Reads `path`; a missing or unreadable file reads as empty.
    explicit ProfileFile(std::string path);
    // The file's text given here, not read; Save writes `path`.
    ProfileFile(std::string path, std::string_view text);

    // The value with surrounding blanks removed and one pair of enclosing
    // quotation marks taken off, cut to 2047 characters; `def` when missing.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // More than two characters beginning "0x" or "0X": hexadecimal;
    // otherwise a decimal integer; missing or no integer gives `def`.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    // An integer: 0 false, any other true; missing or no integer gives `def`.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Replaces the value where the key stands, or adds the key at the end of
    // its section; a missing section is added at the end of the file. A value
    // that begins or ends with a blank or is enclosed in quotes is written in
    // double quotes, so that ReadString gives it back as written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    // Removes the section with all its keys.
    void EraseSection(std::string_view section);

    // Writes the file whole (temporary file and rename). Throws
    // EWriteError("Unable to write to %s") with the path; the previous file
    // then stays as it was.
    void Save() const;

    std::string Text() const;
    const std::string& path() const { return path_; }

private:
    struct Line {
        std::string text;
        bool isSection = false;
        std::string name;  // section name, or key for a key line
        bool isKey = false;
    };
    // Index of the section's header line, or npos.
    std::size_t FindSection(std::string_view section) const;
    // Index one past the section's last line.
    std::size_t SectionEnd(std::size_t header) const;
    std::size_t FindKey(std::size_t header, std::string_view key) const;
    static Line Parse(std::string text);

    // Builds the index of sections and keys when it is stale.
    void Index() const;
    // Records line `i` in a valid index (a line added at the end).
    void IndexLine(std::size_t i) const;

    std::string path_;
    std::vector<Line> lines_;
    // Folded section name -> its first header line; folded "section\nkey"
    // -> the key's first line in that section. Lookups are constant time, so
    // reading a file of many tags is linear.
    mutable std::unordered_map<std::string, std::size_t> sections_;
    mutable std::unordered_map<std::string, std::size_t> keys_;
    mutable bool indexed_ = false;
    // The section the last header line belongs to, for IndexLine.
    mutable std::size_t lastHeader_ = static_cast<std::size_t>(-1);
};

}  // namespace varnel
