// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The format registry, and the steps every format shares.
#include <array>
#include <stdexcept>

#include "core/FileIO.h"
#include "core/TextRules.h"
#include "formats/Epub.h"
#include "formats/Format.h"

namespace varnel {

namespace {

// The registry: one row a format, in the order of the Open and Save As
// dialogs. A new format is a file defining its row and one entry here, at
// the end (varnel.ini keeps the dialogs' positions).
constinit const std::array<const FormatDef*, 6> kFormats{
    &kTextFormat, &kPalmDocFormat, &kHtmlFormat, &kRtfFormat, &kAllFilesFormat, &kEpubFormat,
};

bool EndsWithIgnoreCase(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && SameTextAnsi(s.substr(s.size() - end.size()), end);
}

}  // namespace

std::span<const FormatDef* const> Formats() {
    return kFormats;
}

const FormatDef& FormatOf(FileFormat id) {
    for (const FormatDef* f : kFormats)
        if (f->id == id) return *f;
    throw std::logic_error("a format without a registry row");
}

const FormatDef* FormatOfWord(std::string_view word) {
    if (word.empty()) return nullptr;
    for (const FormatDef* f : kFormats)
        for (std::string_view ext : f->extensions)
            if (SameTextAnsi(word, ext.substr(1))) return f;
    return nullptr;
}

const FormatDef* FormatNamedBy(std::string_view name) {
    for (const FormatDef* f : kFormats)
        for (std::string_view ext : f->extensions)
            if (EndsWithIgnoreCase(name, ext)) return f;
    return nullptr;
}

const FormatDef* FormatRecognisedIn(const std::string& path) {
    std::string head;
    try {
        ReadFilePieces(
            path, [](std::size_t) {},
            [&head](std::string_view piece) {
                head += piece.substr(0, kHeadBytes - head.size());
                return head.size() < kHeadBytes;
            });
    } catch (const std::exception&) {
        return nullptr;
    }
    for (const FormatDef* f : kFormats)
        if (f->recognise && f->recognise(head)) return f;
    return nullptr;
}

std::string FormatWords() {
    std::vector<std::string_view> words;
    for (const FormatDef* f : kFormats)
        if (!f->extensions.empty()) words.push_back(f->extensions.front().substr(1));
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
        out += words[i];
    }
    return out;
}

std::string ReadFormatFile(const FormatDef& format, const std::string& path, const ReadOptions& options) {
    if (format.readFile) return format.readFile(path, options);
    // Room to grow: a Windows-1252 text is decoded in the buffer it is read
    // into.
    return format.read(ReadFileBytes(path, true), options);
}

std::string_view TextFor(const FormatDef& format, std::string_view text, std::string& held) {
    if (format.holds.markup || !IsEpubText(text)) return text;
    held = EpubTextToPlain(text);
    return held;
}

std::string WriteFormatBytes(const FormatDef& format, const std::string& name, std::string_view text,
                             const WriteOptions& options) {
    std::string held;
    const std::string_view from = TextFor(format, text, held);
    const bool made = from.data() != text.data();  // the editor's text is not what is written
    if (!options.fileName.empty() && !options.bookName.empty() && !(made && options.editorText))
        return format.write(from, options);
    WriteOptions named = options;
    if (named.fileName.empty()) named.fileName = name;
    if (named.bookName.empty()) named.bookName = name;
    named.editorText = options.editorText && !made;
    return format.write(from, named);
}

void WriteFormatFile(const FormatDef& format, const std::string& path, std::string_view text,
                     const WriteOptions& options) {
    if (format.writeInPlace || format.writeTo) {
        std::string held;
        const std::string_view from = TextFor(format, text, held);
        WriteOptions named = options;
        named.editorText = options.editorText && from.data() == text.data();
        if (format.writeInPlace)
            if (const auto parts = format.writeInPlace(from, named)) return WriteFileAtomic(path, *parts);
        if (format.writeTo) {
            if (named.fileName.empty()) named.fileName = path;
            if (named.bookName.empty()) named.bookName = path;
            return WriteFileAtomic(path, [&](const PieceWriter& out) { format.writeTo(from, named, out); });
        }
    }
    WriteFileAtomic(path, WriteFormatBytes(format, path, text, options));
}

std::string TextFromBytes(std::string bytes, ReadEncoding how, FileEncoding* found, NulBytes* nuls) {
    // Decoded first, then relined: UTF-16 is full of NUL bytes, which end a
    // text, and the line ends seen in the decoded text are the file's. A
    // CR LF text is decoded in its own buffer and becomes the editor's
    // without a copy.
    DecodedText decoded = DetectAndDecode(std::move(bytes), how);
    if (found) *found = decoded.found;
    return AsEditorText(std::move(decoded.text), nuls);
}

std::string_view ReferenceForm(ReferenceStyle style) {
    return style == ReferenceStyle::Rtf ? "\\uN?" : "&#N;";
}

}  // namespace varnel
