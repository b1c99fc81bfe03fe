// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "prefs/PrefsData.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/TextRules.h"

namespace varnel {

namespace {

// The longest value varnel.ini reads back whole.
constexpr std::size_t kMaxName = 2047;

}  // namespace

// Each check returns at the first problem found, so a name breaking several rules gets only the
// earliest message.
std::string TagNameProblem(std::string_view name, const std::vector<std::string>& existing) {
    if (name.empty()) return "A tag needs a name.";
    if (IsWhite(static_cast<unsigned char>(name.front())) || IsWhite(static_cast<unsigned char>(name.back())))
        return "A tag name cannot begin or end with a space.";
    if (name.find_first_of("\r\n") != std::string_view::npos) return "A tag name cannot hold a line end.";
    if (name.find('=') != std::string_view::npos) return "A tag name cannot hold \"=\".";
    if (name.front() == '[' || name.front() == ';') return "A tag name cannot begin with \"[\" or \";\".";
    // Only a matching pair of the same quote at both ends is refused: "\"x\"" is, "\"x" and "\"x'"
    // are not.
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        return "A tag name cannot be enclosed in quotation marks.";
    if (name.size() > kMaxName) return "A tag name can be at most 2047 characters long.";
    // The comparison ignores letter case, so "Bold" is refused when "BOLD" exists.
    for (const std::string& other : existing)
        if (SameTextAnsi(name, other))
            return "There is already a tag named \"" + other +
                   "\" (capitals and small letters count as the same).";
    return "";
}

std::string ReadHeaderEdit(const std::string& path) {
    if (!FileExists(path)) return "";
    Lines lines = SplitLines(ReadFileBytes(path));
    std::string text;
    // Lines are joined with "\n" between them and none after the last: lines {"a", "b"} give
    // "a\nb".
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    return text;
}

std::string HeaderFileBytes(std::string_view editText) {
    // An empty edit writes an empty file, which ReadHeaderEdit reads back as "".
    if (editText.empty()) return "";
    // The edit's last line ends where the text ends; a final "\n" ends a
    // line and starts an empty one.
    std::string text(editText);
    text += '\n';
    return JoinLines(SplitLines(text));
}

void ApplyGeneralPrefs(TConfig& s, const std::string& lastDir, int defaultExt, bool useSpaces,
                       std::string_view numSpaces) {
    s.CurrentPath = lastDir;
    s.DefaultExt = defaultExt;
    s.UseSpaces = useSpaces;
    // Assigned last, so the three values above are already set if the parse throws.
    s.NumSpaces = ParseInteger(numSpaces);
}

void StoreTagsAndHeaders(TConfig& s, const std::vector<TagRow>& rows, std::string_view htmlHeader,
                         std::string_view rtfHeader, const std::string& dataDir) {
    // The four lists are rebuilt from `rows` alone. Each stored row adds one name and exactly two
    // entries to each notation list, so entries 2k and 2k+1 stay with tag k, the pairing the tag
    // conversion reads.
    s.TagNames.clear();
    s.HtmlTags.clear();
    s.RtfTags.clear();
    s.TxtTags.clear();
    for (const TagRow& row : rows) {
        // A nameless row is skipped together with its texts, so the pairing holds.
        if (row.name.empty()) continue;
        s.TagNames.push_back(row.name);
        s.HtmlTags.insert(s.HtmlTags.end(), row.html.begin(), row.html.end());
        s.RtfTags.insert(s.RtfTags.end(), row.rtf.begin(), row.rtf.end());
        s.TxtTags.insert(s.TxtTags.end(), row.txt.begin(), row.txt.end());
    }
    WriteFileAtomic(JoinPath(dataDir, "header.htm"), HeaderFileBytes(htmlHeader));
    WriteFileAtomic(JoinPath(dataDir, "header.rtf"), HeaderFileBytes(rtfHeader));
    WriteSettings(s, dataDir);
}

}  // namespace varnel
