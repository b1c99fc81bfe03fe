// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Plain text: the file's lines in its own encoding (UTF-8, UTF-16 or
// Windows-1252, detected or as asked), written back in the document's, with
// its byte-order mark, line ends and final line end. Two rows: "Plain Text"
// and the dialogs' "All Files", which is plain text under the name exactly
// as given.
#include "formats/Format.h"

namespace varnel {

namespace {

constexpr std::string_view kExtensions[] = {".txt"};

std::string Read(std::string bytes, const ReadOptions& options) {
    std::string text = TextFromBytes(std::move(bytes), options.how, options.found, options.nuls);
    if (options.editorText) *options.editorText = true;
    return text;
}

// Whether the text is to be given the editor's line ends (EncodeForFile's
// `reline`): not on standard output, and no need for a text known to be the
// editor's own whose last line ends (relining would leave it as it is).
bool Reline(std::string_view text, const WriteOptions& options) {
    return !options.keepLineEnds && !(options.editorText && (text.empty() || text.back() == '\n'));
}

std::string Write(std::string_view text, const WriteOptions& options) {
    return EncodeForFile(text, options.encoding, options.lost, Reline(text, options));
}

// Windows-1252 encoded piece by piece as it is written.
void WriteTo(std::string_view text, const WriteOptions& options, const PieceWriter& out) {
    WriteForFile(text, options.encoding, options.lost, Reline(text, options), out);
}

// UTF-8, or ASCII as Windows-1252, with CR LF: the editor's text as it is.
std::optional<std::array<std::string_view, 3>> WriteInPlace(std::string_view text,
                                                            const WriteOptions& options) {
    if (options.keepLineEnds) return std::nullopt;
    return FilePartsInPlace(text, options.encoding, options.editorText);
}

// Windows-1252 text writes what it lacks as "&#N;", after asking: UTF-8
// holds it all.
constexpr FormatHolds kHolds{
    .documentEncoding = true, .references = ReferenceStyle::Html, .asksBeforeReferences = true};

}  // namespace

constinit const FormatDef kTextFormat{
    .id = FileFormat::Text,
    .name = "Text",
    .extensions = kExtensions,
    .filter = "Plain Text (*.TXT)",
    .pattern = "*.TXT",
    .openName = OpenName::ExtensionWithoutDot,
    .docType = DocType::TXT,
    .holds = kHolds,
    .read = Read,
    .write = Write,
    .writeInPlace = WriteInPlace,
    .writeTo = WriteTo,
};

constinit const FormatDef kAllFilesFormat{
    .id = FileFormat::AllFiles,
    .name = "All Files",
    .extensions = {},
    .filter = "All Files (*.*)",
    .pattern = "*.*",
    .openName = OpenName::AsGiven,
    .docType = DocType::TXT,
    .holds = kHolds,
    .read = Read,
    .write = Write,
    .writeInPlace = WriteInPlace,
    .writeTo = WriteTo,
};

}  // namespace varnel
