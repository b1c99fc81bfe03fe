// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/PalmDocFile.h"

#include "core/FileIO.h"
#include "core/TextRules.h"
#include "core/Unicode.h"
#include "formats/DocFile.h"
#include "formats/Epub.h"
#include "formats/Format.h"
#include "formats/OpenSave.h"

namespace varnel {

namespace {

constexpr std::string_view kExtensions[] = {".pdb"};

// A PalmDoc book is Windows-1252; its "&#N;" stay text, as written. The
// text is decoded in the buffer it was read into, which has room for the
// usual growth (TDocFile::GetText reserves it), so a book is not copied.
// The database name is the book's title (the name a reader lists it by).
std::string ReadBook(TDocFile doc, const ReadOptions& options) {
    doc.AllowCutShort = options.missing != nullptr;
    if (options.book) {
        std::string title = Cp1252ToUtf8(doc.Header.Name);
        for (char& c : title)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        options.book->details.title = std::string(TrimWhite(title));
    }
    std::string text = doc.GetText();
    Cp1252ToUtf8InPlace(text);
    if (options.missing) *options.missing = doc.Missing;
    if (options.nuls) DropNuls(text, *options.nuls);
    return text;
}

std::string Read(std::string bytes, const ReadOptions& options) {
    return ReadBook(TDocFile::CreateFromBytes(std::move(bytes)), options);
}

// The header and the record list are checked before the text records are
// read, so a file that is no Doc book (or far too large) is refused
// without reading it whole, with the database's own message.
std::string ReadFile(const std::string& path, const ReadOptions& options) {
    return ReadBook(TDocFile::CreateFromFile(path), options);
}

std::string Write(std::string_view text, const WriteOptions& options) {
    return TDocFile::CreateNew(options.fileName, PalmDocTitle(options.fileName), true)
        .Utf8TextBytes(text, options.lost, options.progress);
}

// The same bytes in pieces, from the records where they lie: the file is
// written without a joined copy of it.
void WriteTo(std::string_view text, const WriteOptions& options, const PieceWriter& out) {
    TDocFile::CreateNew(options.fileName, PalmDocTitle(options.fileName), true)
        .Utf8TextTo(text, options.lost, options.progress, out);
}

bool Recognise(std::string_view head) {
    if (head.size() < kHeadBytes) return false;
    const std::string kind = UpperCaseAnsi(head.substr(60, 8));
    return kind == "TEXTREAD" || kind == "PNRDPPRS";
}

}  // namespace

constinit const FormatDef kPalmDocFormat{
    .id = FileFormat::PalmDoc,
    .name = "PalmDoc",
    .extensions = kExtensions,
    .filter = "Palm Documents (*.PDB)",
    .pattern = "*.PDB",
    .openName = OpenName::ExtensionUnlessNamed,
    .docType = DocType::TXT,
    .holds = {.references = ReferenceStyle::Html, .asksBeforeReferences = true},
    .read = Read,
    .write = Write,
    .writeTo = WriteTo,
    .recognise = Recognise,
    .readFile = ReadFile,
};

std::string LoadPalmDocFile(const std::string& name) {
    return ReadPalmDocBook(LoadFileName(FileFormat::PalmDoc, name));
}

std::string ReadPalmDocBook(const std::string& path, TMissingText* missing) {
    return ReadFormatFile(kPalmDocFormat, path, {.missing = missing});
}

bool LooksLikePalmDoc(const std::string& path) {
    return FormatRecognisedIn(path) == &kPalmDocFormat;
}

std::string PalmDocTitle(std::string_view fileName) {
    std::string title = FileNameOf(fileName);
    auto dot = title.rfind('.');
    if (dot != std::string::npos && dot > 0) title.resize(dot);
    if (title.size() > 31) title.resize(31);
    return title;
}

bool SaveAsPalmDoc(const std::string& name, std::string_view text, const std::function<void(int)>& progress,
                   std::string* reason, Unrepresented* lost) {
    return SavePalmDocTo(SaveFileName(FileFormat::PalmDoc, name), text, progress, reason, lost);
}

bool SavePalmDocTo(const std::string& file, std::string_view text, const std::function<void(int)>& progress,
                   std::string* reason, Unrepresented* lost) {
    return SaveFormatTo(FileFormat::PalmDoc, file, text, {.progress = progress, .lost = lost}, reason);
}

}  // namespace varnel
