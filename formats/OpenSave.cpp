// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/OpenSave.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/LineEnds.h"
#include "formats/Renderers.h"

namespace varnel {

namespace {

// The extension a format's loader and saver use, lower case with its dot.
std::string_view ExtensionOf(FileFormat format) {
    switch (format) {
        case FileFormat::Text:
            return ".txt";
        case FileFormat::PalmDoc:
            return ".pdb";
        case FileFormat::Html:
            return ".htm";
        case FileFormat::Rtf:
            return ".rtf";
        case FileFormat::Epub:
            return ".epub";
        case FileFormat::AllFiles:
            break;
    }
    return {};
}

bool EndsWithIgnoreCase(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && SameTextAnsi(s.substr(s.size() - end.size()), end);
}

// The format whose extension `name` ends with, any letter case.
std::optional<FileFormat> FormatOfExtension(std::string_view name) {
    if (EndsWithIgnoreCase(name, ".txt")) return FileFormat::Text;
    if (EndsWithIgnoreCase(name, ".pdb")) return FileFormat::PalmDoc;
    if (EndsWithIgnoreCase(name, ".htm") || EndsWithIgnoreCase(name, ".html")) return FileFormat::Html;
    if (EndsWithIgnoreCase(name, ".rtf")) return FileFormat::Rtf;
    if (EndsWithIgnoreCase(name, ".epub")) return FileFormat::Epub;
    return std::nullopt;
}

std::string ReadLines(const std::string& path, FileEncoding* found, ReadEncoding how, NulBytes* nuls) {
    if (nuls) *nuls = {};
    // Decoded first, then relined: UTF-16 is full of NUL bytes, which end a
    // text, and the line ends seen in the decoded text are the file's.
    DecodedText decoded = DetectAndDecode(ReadFileBytes(path), how);
    if (found) *found = decoded.found;
    if (nuls) return RelinedWithoutNuls(decoded.text, *nuls);
    if (IsEditorText(decoded.text) && (decoded.text.empty() || decoded.text.back() == '\n'))
        return std::move(decoded.text);
    return Relined(decoded.text);
}

// Writes `bytes` to `path`, turning any error into false and a reason.
bool WriteDocument(const std::string& path, const auto& makeBytes, std::string* reason) {
    try {
        WriteFileAtomic(path, makeBytes());
        return true;
    } catch (const std::exception& e) {
        if (reason) *reason = MessageWithReason(e);
        return false;
    }
}

}  // namespace

std::string FilterString(const std::array<FileFilter, 6>& filters) {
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
    if (position < 1 || position > static_cast<int>(kOpenFilters.size()))
        throw std::out_of_range("Open filter position out of range");
    return kOpenFilters[static_cast<std::size_t>(position - 1)].format;
}

FileFormat SaveFilterFormat(int position) {
    if (position < 1 || position > static_cast<int>(kSaveFilters.size()))
        throw std::out_of_range("Save As filter position out of range");
    return kSaveFilters[static_cast<std::size_t>(position - 1)].format;
}

int OpenFilterPositionOf(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    if (dot == std::string_view::npos) return 5;
    const std::string_view ext = file.substr(dot);
    if (SameTextAnsi(ext, ".txt")) return 1;
    if (SameTextAnsi(ext, ".pdb")) return 2;
    if (SameTextAnsi(ext, ".htm") || SameTextAnsi(ext, ".html")) return 3;
    if (SameTextAnsi(ext, ".rtf")) return 4;
    if (SameTextAnsi(ext, ".epub")) return 6;
    return 5;
}

int SaveFilterPositionFor(DocType type) {
    const FileFormat format = type == DocType::HTM   ? FileFormat::Html
                              : type == DocType::RTF ? FileFormat::Rtf
                                                     : FileFormat::Text;
    for (std::size_t i = 0; i < kSaveFilters.size(); ++i)
        if (kSaveFilters[i].format == format) return static_cast<int>(i) + 1;
    return 1;
}

DocType DocTypeFor(FileFormat format) {
    switch (format) {
        case FileFormat::Html:
        case FileFormat::Epub:
            return DocType::HTM;
        case FileFormat::Rtf:
            return DocType::RTF;
        case FileFormat::Text:
        case FileFormat::PalmDoc:
        case FileFormat::AllFiles:
            break;
    }
    return DocType::TXT;
}

std::string LoadFileName(FileFormat format, std::string_view name) {
    std::string out(name);
    if (format == FileFormat::Text) {
        if (name.find('.') == std::string_view::npos) out += ExtensionOf(format);
    } else if (format != FileFormat::AllFiles) {
        if (FindFrom(name, ExtensionOf(format), 0) == std::string_view::npos) out += ExtensionOf(format);
    }
    return out;
}

FileFormat SaveFormatFor(std::string_view name, FileFormat chosen) {
    return FormatOfExtension(name).value_or(chosen);
}

std::string SaveFileName(FileFormat format, std::string_view name) {
    std::string out(name);
    if (!FormatOfExtension(name)) out += ExtensionOf(format);
    return out;
}

std::string LoadTextFile(const std::string& name) {
    return LoadTextFile(name, nullptr);
}

std::string LoadTextFile(const std::string& name, FileEncoding* found, NulBytes* nuls) {
    return ReadLines(LoadFileName(FileFormat::Text, name), found, ReadEncoding::Detect, nuls);
}

std::string LoadAnyFile(const std::string& name) {
    return LoadAnyFile(name, nullptr);
}

std::string LoadAnyFile(const std::string& name, FileEncoding* found, ReadEncoding how, NulBytes* nuls) {
    return ReadLines(name, found, how, nuls);
}

std::string LoadHtmlFile(const std::string& name) {
    return LoadHtmlFile(name, nullptr);
}

std::string LoadHtmlFile(const std::string& name, FileEncoding* found, NulBytes* nuls) {
    std::string text =
        HtmlToEditorText(ReadLines(LoadFileName(FileFormat::Html, name), found, ReadEncoding::Detect, nuls));
    // The body's text is no copy of the file: its lines all end.
    if (found) found->finalLineEnd = true;
    return text;
}

std::string LoadRtfFile(const std::string& name) {
    return LoadRtfFile(name, nullptr);
}

std::string LoadRtfFile(const std::string& name, NulBytes* nuls) {
    return RtfToEditorText(
        ReadLines(LoadFileName(FileFormat::Rtf, name), nullptr, ReadEncoding::Windows1252, nuls));
}

std::string HtmlToEditorText(std::string s) {
    constexpr auto npos = std::string::npos;
    if (std::size_t p = FindFrom(s, "<BODY", 0); p != npos) s.erase(0, p + 1);
    if (std::size_t p = s.find('>'); p != npos) s.erase(0, p + 1);
    // The body's end tag and all after it go, except the text's last
    // character (the line feed of its last line end).
    if (std::size_t p = FindFrom(s, "</BODY", 0); p != npos) s.erase(p, s.size() - 1 - p);
    s = ReplaceAll(s, "\r\n", "", Match::Exact);
    s = ReplaceAll(s, "<p>", "");
    s = ReplaceAll(s, "</p>", "\r\n\r\n");
    s = ReplaceAll(s, "<BR>", "\r\n");
    return s;
}

std::string RtfToEditorText(std::string s) {
    if (s.size() < 2) return {};
    // Skip the header groups: the depth is -1 until the first group opens.
    // The first character, the document's opening brace, is not looked at,
    // and neither is the last; the scan stops at depth 0 on a character that
    // is no brace and no line end.
    int depth = -1;
    bool sawGroup = false;
    std::size_t i = 1;
    for (;;) {
        const char c = s[i];
        if (c == '{') {
            depth = depth == -1 ? 1 : depth + 1;
            sawGroup = true;
        } else if (c == '}') {
            --depth;
        }
        ++i;
        if (depth == 0 && s[i] != '{' && s[i] != '\r' && s[i] != '\n') break;
        if (i + 1 >= s.size()) break;
    }
    // Without any group the scan would run to the end and drop the whole
    // text; such a file keeps all of it but its opening brace.
    if (sawGroup)
        s.erase(0, i);
    else if (s[0] == '{')
        s.erase(0, 1);
    if (!s.empty() && s[0] == '\n') s.erase(0, 1);
    if (std::size_t p = s.rfind('}'); p != std::string::npos) s.erase(p, 1);
    return ReplaceAll(s, "\\par\r\n", "\r\n");
}

bool SaveAsText(const std::string& name, std::string_view text, std::string* reason,
                const FileEncoding& encoding, Unrepresented* lost) {
    return SaveAsAnyFile(SaveFileName(FileFormat::Text, name), text, reason, encoding, lost);
}

bool SaveAsAnyFile(const std::string& name, std::string_view text, std::string* reason,
                   const FileEncoding& encoding, Unrepresented* lost) {
    return WriteDocument(
        name, [&] { return EncodeForFile(text, encoding, lost); }, reason);
}

bool SaveAsHtml(const std::string& name, std::string_view text, const std::string& dataDir,
                std::string* reason, Unrepresented* lost) {
    return SaveFormatTo(FileFormat::Html, SaveFileName(FileFormat::Html, name), text, dataDir, {}, reason,
                        lost);
}

bool SaveAsRtf(const std::string& name, std::string_view text, const std::string& dataDir,
               std::string* reason, Unrepresented* lost) {
    return SaveFormatTo(FileFormat::Rtf, SaveFileName(FileFormat::Rtf, name), text, dataDir, {}, reason,
                        lost);
}

bool SaveFormatTo(FileFormat format, const std::string& path, std::string_view text,
                  const std::string& dataDir, const FileEncoding& encoding, std::string* reason,
                  Unrepresented* lost) {
    // The renderers' results already end every line in CR LF; they are
    // Windows-1252, with references for the characters it cannot hold.
    switch (format) {
        case FileFormat::Text:
        case FileFormat::AllFiles:
            return SaveAsAnyFile(path, text, reason, encoding, lost);
        case FileFormat::Html:
            return WriteDocument(
                path, [&] { return EncodeCp1252(TextToHtml(text, dataDir), ReferenceStyle::Html, lost); },
                reason);
        case FileFormat::Rtf:
            return WriteDocument(
                path, [&] { return EncodeCp1252(TextToRtf(text, dataDir), ReferenceStyle::Rtf, lost); },
                reason);
        case FileFormat::PalmDoc:
        case FileFormat::Epub:
            break;
    }
    if (reason) *reason = "PalmDoc and EPUB books are written by their own savers";
    return false;
}

std::string SaveErrorMessage(std::string_view currentFile) {
    return "Error Saving: " + FileNameOf(currentFile);
}

std::string DocNameFromCaption(std::string_view caption) {
    std::size_t open = caption.find('(');
    if (open == std::string_view::npos) return {};
    std::string_view name = caption.substr(open + 1);
    if (!name.empty()) name.remove_suffix(1);  // the closing parenthesis
    std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && name.find('/', dot) == std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace varnel
