// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/OpenSave.h"

#include <exception>
#include <stdexcept>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/TextRules.h"

namespace varnel {

namespace {

// The 1-based dialog position of the registry row `id`.
int PositionOf(FileFormat id) {
    // Scans the registry in dialog order and returns index plus one, so All Files, the fifth row,
    // is position 5; an id with no row throws std::logic_error.
    const auto formats = Formats();
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (formats[i]->id == id) return static_cast<int>(i) + 1;
    throw std::logic_error("a format without a registry row");
}

// Positions are 1-based and checked against the registry's size before indexing, so position 6
// reads formats[5] and 0 or 7 throws std::out_of_range carrying `what` as its message.
FileFormat FormatAt(int position, const char* what) {
    const auto formats = Formats();
    if (position < 1 || position > static_cast<int>(formats.size())) throw std::out_of_range(what);
    return formats[static_cast<std::size_t>(position - 1)]->id;
}

}  // namespace

std::vector<FileFilter> RegistryFilters() {
    std::vector<FileFilter> out;
    // Built from Formats() in its order, so kOpenFilters and kSaveFilters list the same lines and
    // a filter's position is its registry position.
    for (const FormatDef* f : Formats()) out.push_back({f->filter, f->pattern, f->id});
    return out;
}

// Every description and pattern is joined by '|', with no separator before the first or after the
// last; an empty list gives "".
std::string FilterString(std::span<const FileFilter> filters) {
    std::string out;
    for (const FileFilter& f : filters) {
        if (!out.empty()) out += '|';
        out += f.description;
        out += '|';
        out += f.pattern;
    }
    return out;
}

FileFormat OpenFilterFormat(int position) {
    return FormatAt(position, "Open filter position out of range");
}

FileFormat SaveFilterFormat(int position) {
    return FormatAt(position, "Save As filter position out of range");
}

int OpenFilterPositionOf(std::string_view name) {
    // Only the part after the last '/' is searched for a dot, so a dot in a folder does not count:
    // "a.b/readme" has no extension and gets All Files (5), and "notes." gives an empty word,
    // which FormatOfWord rejects.
    const std::size_t slash = name.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    const FormatDef* format = dot == std::string_view::npos ? nullptr : FormatOfWord(file.substr(dot + 1));
    return PositionOf(format ? format->id : FileFormat::AllFiles);
}

// The first row with the type wins, so TXT gives plain text (1) and never PalmDoc; a type no row
// has falls back to 1.
int SaveFilterPositionFor(DocType type) {
    const auto formats = Formats();
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (formats[i]->docType == type) return static_cast<int>(i) + 1;
    return 1;
}

DocType DocTypeFor(FileFormat format) {
    return FormatOf(format).docType;
}

std::string LoadFileName(FileFormat format, std::string_view name) {
    const FormatDef& row = FormatOf(format);
    std::string out(name);
    switch (row.openName) {
        case OpenName::AsGiven:
            break;
        // The whole name is searched, folders included, so "dir.v2/notes" under plain text gets no
        // ".txt".
        case OpenName::ExtensionWithoutDot:
            if (name.find('.') == std::string_view::npos) out += row.extensions.front();
            break;
        case OpenName::ExtensionUnlessNamed:
            // A search anywhere in the name, not at its end, so "page.htm.bak" under HTML is read
            // as given.
            if (FindFrom(name, row.extensions.front(), 0) == std::string_view::npos)
                out += row.extensions.front();
            break;
    }
    return out;
}

FileFormat SaveFormatFor(std::string_view name, FileFormat chosen) {
    // The name's extension overrides the filter; `chosen` counts only when no format's extension
    // ends the name.
    const FormatDef* named = FormatNamedBy(name);
    return named ? named->id : chosen;
}

std::string SaveFileName(FileFormat format, std::string_view name) {
    std::string out(name);
    const FormatDef& row = FormatOf(format);
    // Any format's extension counts, not only this one's: "a.rtf" saved as plain text stays
    // "a.rtf". A row without extensions adds nothing.
    if (!FormatNamedBy(name) && !row.extensions.empty()) out += row.extensions.front();
    return out;
}

std::string LoadAs(FileFormat format, const std::string& name, const ReadOptions& options) {
    // The name is extended before reading, so an EFOpenError names the file actually tried.
    return ReadFormatFile(FormatOf(format), LoadFileName(format, name), options);
}

std::string LoadTextFile(const std::string& name) {
    return LoadTextFile(name, nullptr);
}

std::string LoadTextFile(const std::string& name, FileEncoding* found, NulBytes* nuls) {
    // The fields left out keep their defaults, so plain text here is always read by detection.
    return LoadAs(FileFormat::Text, name, {.found = found, .nuls = nuls});
}

std::string LoadAnyFile(const std::string& name) {
    return LoadAnyFile(name, nullptr);
}

std::string LoadAnyFile(const std::string& name, FileEncoding* found, ReadEncoding how, NulBytes* nuls) {
    return LoadAs(FileFormat::AllFiles, name, {.how = how, .found = found, .nuls = nuls});
}

std::string LoadHtmlFile(const std::string& name) {
    return LoadHtmlFile(name, nullptr);
}

std::string LoadHtmlFile(const std::string& name, FileEncoding* found, NulBytes* nuls) {
    return LoadAs(FileFormat::Html, name, {.found = found, .nuls = nuls});
}

std::string LoadRtfFile(const std::string& name) {
    return LoadRtfFile(name, nullptr);
}

// RTF takes no `found`: the file's encoding is not reported.
std::string LoadRtfFile(const std::string& name, NulBytes* nuls) {
    return LoadAs(FileFormat::Rtf, name, {.nuls = nuls});
}

bool SaveFormatTo(FileFormat format, const std::string& path, std::string_view text,
                  const WriteOptions& options, std::string* reason) {
    // Every std::exception becomes false with its message, including std::logic_error from
    // FormatOf for a format without a row.
    try {
        WriteFormatFile(FormatOf(format), path, text, options);
        return true;
    } catch (const std::exception& e) {
        if (reason) *reason = MessageWithReason(e);
        return false;
    }
}

bool SaveAsText(const std::string& name, std::string_view text, std::string* reason,
                const FileEncoding& encoding, Unrepresented* lost) {
    return SaveFormatTo(FileFormat::Text, SaveFileName(FileFormat::Text, name), text,
                        {.encoding = encoding, .lost = lost}, reason);
}

bool SaveAsAnyFile(const std::string& name, std::string_view text, std::string* reason,
                   const FileEncoding& encoding, Unrepresented* lost) {
    // Unlike SaveAsText, the name goes through unchanged, with no extension added.
    return SaveFormatTo(FileFormat::AllFiles, name, text, {.encoding = encoding, .lost = lost}, reason);
}

bool SaveAsHtml(const std::string& name, std::string_view text, const std::string& dataDir,
                std::string* reason, Unrepresented* lost) {
    return SaveFormatTo(FileFormat::Html, SaveFileName(FileFormat::Html, name), text,
                        {.dataDir = dataDir, .lost = lost}, reason);
}

bool SaveAsRtf(const std::string& name, std::string_view text, const std::string& dataDir,
               std::string* reason, Unrepresented* lost) {
    return SaveFormatTo(FileFormat::Rtf, SaveFileName(FileFormat::Rtf, name), text,
                        {.dataDir = dataDir, .lost = lost}, reason);
}

std::string SaveErrorMessage(std::string_view currentFile) {
    return "Error Saving: " + FileNameOf(currentFile);
}

std::string DocNameFromCaption(std::string_view caption) {
    // The text after the first '(' is taken and its last character dropped, whatever it is.
    std::size_t open = caption.find('(');
    if (open == std::string_view::npos) return {};
    std::string_view name = caption.substr(open + 1);
    if (!name.empty()) name.remove_suffix(1);  // the closing parenthesis
    std::size_t dot = name.rfind('.');
    // The extension is cut only when no '/' follows the last dot: "Varnel (notes.txt)" gives
    // "notes", while "Varnel (/a.b/notes)" keeps "/a.b/notes" whole.
    if (dot != std::string_view::npos && name.find('/', dot) == std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace varnel
