// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/EpubFile.h"

#include "core/FileIO.h"
#include "formats/Format.h"

namespace varnel {

namespace {

constexpr std::string_view kExtensions[] = {".epub"};

// Reads the book once and marks it as UTF-8 with no NULs found. The text is moved out before the
// book is handed to the caller, so the book stored through options.book keeps its package for a
// later save, and its text field is left moved-from.
std::string Read(std::string bytes, const ReadOptions& options) {
    EpubBook book = ReadEpub(std::move(bytes));
    if (options.found) *options.found = {Encoding::Utf8, false};
    if (options.nuls) *options.nuls = {};
    std::string text = std::move(book.text);
    if (options.book) *options.book = std::move(book);
    return text;
}

std::string Write(std::string_view text, const WriteOptions& options) {
    return EpubBookBytes(text, options.dataDir, options.bookName, options.epub);
}

}  // namespace

// An EPUB is UTF-8 and holds every character; an opened one is HTML.
constinit const FormatDef kEpubFormat{
    .id = FileFormat::Epub,
    .name = "EPUB",
    .extensions = kExtensions,
    .filter = "EPUB Books (*.EPUB)",
    .pattern = "*.EPUB",
    .openName = OpenName::ExtensionUnlessNamed,
    .docType = DocType::HTM,
    .holds = {.markup = true, .bookDetails = true},
    .read = Read,
    .write = Write,
};

std::string EpubBookBytes(std::string_view text, const std::string& dataDir, const std::string& titleName,
                          const EpubInfo* epub) {
    // A null epub reads as default details with no package, cover or converters.
    const EpubInfo none;
    const EpubInfo& info = epub ? *epub : none;
    BookDetails details = info.details;
    // The package is used only while the text still starts with a chapter marker; otherwise the
    // text is written as a new book.
    if (info.package && IsEpubText(text)) return RewriteEpub(*info.package, text, details);
    if (details.title.empty()) {
        std::string title = FileNameOf(titleName);
        // dot > 0 keeps a name like ".notes" whole, while "Moby.txt" gives "Moby".
        if (const auto dot = title.rfind('.'); dot != std::string::npos && dot > 0) title.resize(dot);
        details.title = title == "-" ? "" : title;
    }
    // A missing epub.css gives an empty style sheet rather than an error.
    const std::string css =
        FileExists(JoinPath(dataDir, kEpubStyleFile)) ? ReadFileBytes(JoinPath(dataDir, kEpubStyleFile)) : "";
    EpubWriteOptions options;
    // Text that still has chapter markers is written as HTML even when info.html is false.
    options.html = info.html || IsEpubText(text);
    options.css = css;
    options.cover = info.cover ? &*info.cover : nullptr;
    if (!options.html) options.convertMarks = info.convertMarks;
    // Without stripRtf, an RTF text is written with its control words in place.
    if (info.rtf && info.stripRtf) return WriteEpub(info.stripRtf(text), details, options);
    return WriteEpub(text, details, options);
}

}  // namespace varnel
