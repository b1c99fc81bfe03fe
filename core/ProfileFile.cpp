// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/ProfileFile.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/TextRules.h"

namespace varnel {

namespace {

// ReadString cuts a value to this many bytes, after trimming and unquoting; a longer value stays
// whole in its line and in Text().
constexpr std::size_t kMaxValue = 2047;

// Only spaces and tabs are taken off, from both ends, and the result is a view into `s`; an
// all-blank string gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// The trimmed text decides the kind: a leading '[' names a section by what lies up to the first
// ']' (or to the end), so "[ Misc ]x" names "Misc". A line starting with ';', or one without '=',
// is neither kind and is kept only as text. The untrimmed text is stored, so Text() writes every
// line back as it was read.
ProfileFile::Line ProfileFile::Parse(std::string text) {
    Line line;
    std::string_view t = TrimBlanks(text);
    if (!t.empty() && t.front() == '[') {
        auto close = t.find(']');
        line.isSection = true;
        line.name =
            std::string(TrimBlanks(t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1)));
    } else if (!t.empty() && t.front() != ';') {
        auto eq = t.find('=');
        if (eq != std::string_view::npos) {
            line.isKey = true;
            line.name = std::string(TrimBlanks(t.substr(0, eq)));
        }
    }
    // `text` is moved only after the last use of `t`, a view into it.
    line.text = std::move(text);
    return line;
}

// Only EFOpenError is caught: a file that cannot be opened leaves the list empty, so every read
// gives its default. Any other error from the read propagates.
ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(path_);
    } catch (const EFOpenError&) {
        return;
    }
    for (std::string_view l : SplitLines(bytes)) lines_.push_back(Parse(std::string(l)));
}

ProfileFile::ProfileFile(std::string path, std::string_view text) : path_(std::move(path)) {
    for (std::string_view l : SplitLines(text)) lines_.push_back(Parse(std::string(l)));
}

// lastHeader_ is reset so that keys standing before the first header are never indexed, and so can
// never be read.
void ProfileFile::Index() const {
    if (indexed_) return;
    sections_.clear();
    keys_.clear();
    lastHeader_ = static_cast<std::size_t>(-1);
    indexed_ = true;
    for (std::size_t i = 0; i < lines_.size(); ++i) IndexLine(i);
}

void ProfileFile::IndexLine(std::size_t i) const {
    const Line& l = lines_[i];
    if (l.isSection) {
        lastHeader_ = i;
        sections_.try_emplace(UpperCaseAnsi(l.name), i);
    } else if (l.isKey && lastHeader_ != static_cast<std::size_t>(-1)) {
        // Only keys of a section's first occurrence are ever looked up.
        const std::string section = UpperCaseAnsi(lines_[lastHeader_].name);
        if (sections_.at(section) == lastHeader_)
            keys_.try_emplace(section + "\n" + UpperCaseAnsi(l.name), i);
    }
}

std::size_t ProfileFile::FindSection(std::string_view section) const {
    Index();
    auto it = sections_.find(UpperCaseAnsi(section));
    return it == sections_.end() ? std::string::npos : it->second;
}

std::size_t ProfileFile::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && !lines_[i].isSection) ++i;
    return i;
}

// `header` must be a header line the index knows; its own name is folded again to build the
// "section\nkey" entry.
std::size_t ProfileFile::FindKey(std::size_t header, std::string_view key) const {
    Index();
    auto it = keys_.find(UpperCaseAnsi(lines_[header].name) + "\n" + UpperCaseAnsi(key));
    return it == keys_.end() ? std::string::npos : it->second;
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view def) const {
    std::size_t header = FindSection(section);
    if (header == std::string::npos) return std::string(def);
    std::size_t at = FindKey(header, key);
    if (at == std::string::npos) return std::string(def);
    std::string_view text = lines_[at].text;
    // The value starts after the first '=', so it may hold further '=': "k = a=b" reads "a=b".
    std::string_view value = TrimBlanks(text.substr(text.find('=') + 1));
    // Only one pair of matching marks is removed: "\"x'" keeps both.
    if (value.size() >= 2 &&
        ((value.front() == '"' && value.back() == '"') || (value.front() == '\'' && value.back() == '\'')))
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, kMaxValue));
}

std::int32_t ProfileFile::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t def) const {
    std::string v = ReadString(section, key, "");
    // The size test leaves a bare "0x" as it is, so it goes to TryParseInteger unchanged.
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) v = "$" + v.substr(2);
    std::int32_t out;
    return TryParseInteger(v, out) ? out : def;
}

bool ProfileFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // `def` goes in as 1 or 0, so a missing or non-integer value gives it back; any other integer,
    // such as -1, reads as true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void ProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // A value that begins or ends with a blank, or is enclosed in quotes,
    // would not read back as written: it is written in one more pair of
    // double quotes, which ReadString takes off again.
    const bool blankEdge = !value.empty() && TrimBlanks(value).size() != value.size();
    const bool quoted =
        value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'');
    // For the value ' a' this writes k=" a"; ReadString trims to "\" a\"" and then strips the
    // quotes to get ' a'.
    std::string text = std::string(key) + "=";
    if (blankEdge || quoted)
        text.append("\"").append(value).append("\"");
    else
        text.append(value);
    std::size_t header = FindSection(section);
    // FindSection has built the index, so the new header and key can each be recorded at once.
    if (header == std::string::npos) {
        std::string header("[");
        header.append(section).append("]");
        lines_.push_back(Parse(std::move(header)));
        IndexLine(lines_.size() - 1);
        lines_.push_back(Parse(std::move(text)));
        IndexLine(lines_.size() - 1);
        return;
    }
    std::size_t at = FindKey(header, key);
    if (at != std::string::npos) {
        // Replacing in place moves no line, so the index stays valid.
        lines_[at] = Parse(std::move(text));
        return;
    }
    // After the section's last non-blank line. The file's last section ends
    // with the file: no need to walk its lines.
    std::size_t end = (indexed_ && header == lastHeader_) ? lines_.size() : SectionEnd(header);
    while (end > header + 1 && TrimBlanks(lines_[end - 1].text).empty()) --end;
    const bool atEnd = end == lines_.size();
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), Parse(std::move(text)));
    // A key added at the end of the file moves no other line: the index
    // stays valid. Anywhere else it is rebuilt at the next lookup.
    if (atEnd)
        IndexLine(end);
    else
        indexed_ = false;
}

void ProfileFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void ProfileFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void ProfileFile::EraseSection(std::string_view section) {
    std::size_t header;
    // The loop repeats because a name may head several sections. Each pass erases the first
    // section left with that name and marks the index stale, so the next FindSection rebuilds it.
    while ((header = FindSection(section)) != std::string::npos) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
        indexed_ = false;
    }
}

// Every line, the last included, ends with CR LF, so a file without a final line end gains one.
std::string ProfileFile::Text() const {
    std::string out;
    for (const auto& l : lines_) {
        out += l.text;
        out += "\r\n";
    }
    return out;
}

void ProfileFile::Save() const {
    WriteFileAtomic(path_, Text());
}

}  // namespace varnel
