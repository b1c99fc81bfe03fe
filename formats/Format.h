// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// A file format as one small interface, and the registry that lists them.
//
// A format is a row (FormatDef): its name, the extensions that name it, its
// line in the Open and Save As dialogs, what its files can hold, and two
// functions: `read`, a file's bytes to the editor's text (UTF-8, CR LF line
// ends), and `write`, the editor's text to a file's bytes. Each format is
// one file that defines its row (TextFile.cpp, PalmDocFile.cpp,
// HtmlFile.cpp, RtfFile.cpp, EpubFile.cpp); Formats.cpp is the registry that
// lists the rows. Open, Save, Save As and varnel-batch find a format there
// (by the dialog's filter, an extension, a --from/--to word or the file's
// header) and call its row: none of them branches on a format.
//
// What the formats share is done once, outside the rows: reading a file
// (ReadFormatFile) and decoding a text file's bytes with their encoding
// (TextFromBytes), writing a file whole or not at all (WriteFormatFile,
// through WriteFileAtomic), the characters Windows-1252 lacks written as the
// format's references and counted (EncodeCp1252, formats/TextEncoding.h),
// and the progress of a long save (WriteOptions::progress).

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/Document.h"
#include "core/LineEnds.h"
#include "formats/TextEncoding.h"

namespace varnel {

struct TMissingText;
struct EpubBook;
struct EpubInfo;

// The formats, one a registry row. AllFiles is the "All Files (*.*)" line
// of the dialogs: plain text under the name exactly as given.
enum class FileFormat { Text, PalmDoc, Html, Rtf, AllFiles, Epub };

// What a read may be given and may hand back; each format uses the fields
// it knows.
struct ReadOptions {
    // Plain text and HTML: by detection or as one encoding (--from-encoding).
    ReadEncoding how = ReadEncoding::Detect;
    // Receives what the file was read as (the form Save writes back).
    FileEncoding* found = nullptr;
    // Without it a NUL byte ends a text file's text (a PalmDoc book's keeps
    // them); with it every NUL is left out, the text after it kept, and it
    // says how many there were and where the first stood (in the text).
    NulBytes* nuls = nullptr;
    // PalmDoc: with it a book cut short gives the text that is there and it
    // says what is missing; without, such a book is an error.
    TMissingText* missing = nullptr;
    // EPUB: receives the book's details and package (its text is the
    // result), so it can be saved back part for part. PalmDoc: receives the
    // title (the database name).
    EpubBook* book = nullptr;
    // Set true when the text read is known to be as the editor keeps it
    // (plain text: AsEditorText's result), so the editor can adopt it
    // without looking it through again (MemoryEditor::AdoptEditorText).
    bool* editorText = nullptr;
};

// What a write may need; each format uses the fields it knows.
struct WriteOptions {
    // The folder of the header templates (header.htm, header.rtf) and the
    // book's style sheet (epub.css).
    std::string dataDir{};
    // Plain text: the encoding, byte-order mark, line ends and final line
    // end the file is written in.
    FileEncoding encoding{};
    // Plain text to standard output: a text that is not the editor's own (a
    // lone CR or LF) keeps its line ends (EncodeForFile's `reline` false).
    bool keepLineEnds = false;
    // Plain text: the text is known to be as the editor keeps it
    // (MemoryEditor::HoldsEditorText), so the write does not look it through
    // again to see whether it needs new line ends. Not passed on to a text
    // the format made of it (an EPUB's text saved as plain text).
    bool editorText = false;
    // The name being written: a PalmDoc book is titled after it.
    std::string fileName{};
    // An EPUB's title, when its details give none, is this name's file name
    // without its extension.
    std::string bookName{};
    // PalmDoc: called after each text record with the percentage done.
    std::function<void(int)> progress{};
    // Receives the characters written as references, and how many.
    Unrepresented* lost = nullptr;
    // EPUB: the book's details, cover, an opened book's package and how the
    // text's markup is read (formats/Epub.h).
    const EpubInfo* epub = nullptr;
};

// What a format's file can hold of the editor's text.
struct FormatHolds {
    // The file keeps the document's encoding, byte-order mark and line ends
    // (plain text); otherwise the format has its own.
    bool documentEncoding = false;
    // The characters Windows-1252 lacks are written as references of this
    // style (plain text: only when its encoding is Windows-1252); none: the
    // file holds every character (EPUB is UTF-8).
    std::optional<ReferenceStyle> references{};
    // The editor asks before writing such references: the format's readers
    // show them as typed (plain text, PalmDoc). HTML and RTF readers show
    // the characters, so those never ask.
    bool asksBeforeReferences = false;
    // The file holds HTML markup as it is: an opened EPUB's text is kept
    // (HTML, EPUB). Any other format gets its paragraphs (EpubTextToPlain).
    bool markup = false;
    // A book with details (title, author, cover): the editor offers Book
    // Details before the first save, and the document keeps its type, since
    // its text is not the file's (EPUB).
    bool bookDetails = false;
};

// The name Open reads for a name chosen under a format (LoadFileName).
enum class OpenName {
    AsGiven,               // All Files
    ExtensionWithoutDot,   // the extension added when the name holds no "." anywhere
    ExtensionUnlessNamed,  // the extension added unless the name holds it anywhere, any case
};

struct FormatDef {
    FileFormat id;
    // In messages ("the HTML filter"): "Text", "PalmDoc", "HTML", "RTF",
    // "All Files", "EPUB".
    std::string_view name;
    // Lower case with the dot. The first is the one added to a name; every
    // one names the format, and without its dot is a --from/--to word.
    std::span<const std::string_view> extensions;
    // The line of the Open and Save As dialogs: "Plain Text (*.TXT)", "*.TXT".
    std::string_view filter;
    std::string_view pattern;
    OpenName openName;
    // The document type after Open (and after Save As, unless bookDetails).
    DocType docType;
    FormatHolds holds;
    // The editor's text of a file's bytes. Throws the format's errors
    // (EInvalidPalmDatabase, EInvalidDocFile, EInvalidEpub, EOutOfCapacity).
    std::string (*read)(std::string bytes, const ReadOptions& options);
    // The file's bytes for the editor's text. Throws EFOpenError for a
    // header template that cannot be read, and the format's errors (a text
    // too long for a PalmDoc book, an EPUB that cannot be built).
    std::string (*write)(std::string_view text, const WriteOptions& options);
    // Optional: when `write` would give the text itself, byte for byte, with
    // at most a byte-order mark before it and a line end after it, those
    // parts (lying in `text` or constant); WriteFormatFile then writes them
    // from where they lie instead of copying a book. Empty otherwise.
    std::optional<std::array<std::string_view, 3>> (*writeInPlace)(std::string_view text,
                                                                   const WriteOptions& options) = nullptr;
    // Optional: the bytes `write` gives, handed to `out` in pieces, so that
    // no buffer holds the whole file (a Windows-1252 file encoded through a
    // small buffer as it is written). WriteFormatFile takes it over `write`.
    // Throws as `write`, and what `out` throws.
    void (*writeTo)(std::string_view text, const WriteOptions& options, const PieceWriter& out) = nullptr;
    // Optional: true when the first kHeadBytes of a file (fewer when it is
    // shorter) are this format's header. Open then reads the file as this
    // format whatever the filter or the name says.
    bool (*recognise)(std::string_view head) = nullptr;
    // Optional: reads the file at `path` itself instead of taking all its
    // bytes first (a Palm database is checked from its header and record
    // list before the rest is read, and names its own errors). Throws as
    // `read`, and for a file that cannot be read.
    std::string (*readFile)(const std::string& path, const ReadOptions& options) = nullptr;
};

// The rows, each defined in its format's file and listed by Formats.cpp.
// Callers find them through the registry below.
extern const FormatDef kTextFormat;
extern const FormatDef kPalmDocFormat;
extern const FormatDef kHtmlFormat;
extern const FormatDef kRtfFormat;
extern const FormatDef kAllFilesFormat;
extern const FormatDef kEpubFormat;

// The bytes of a file's start that `recognise` is given.
inline constexpr std::size_t kHeadBytes = 78;

// ---- the registry (Formats.cpp) ----

// Every row, in the order of the Open and Save As dialogs (positions 1 to
// n). New rows go last, so the positions kept in varnel.ini keep their
// meaning.
std::span<const FormatDef* const> Formats();

// The row of `id`.
const FormatDef& FormatOf(FileFormat id);

// The row one of whose extensions is `word` without its dot, letter case
// ignored ("html", "PDB"); nullptr for none.
const FormatDef* FormatOfWord(std::string_view word);

// The row one of whose extensions `name` ends with, letter case ignored;
// nullptr for none.
const FormatDef* FormatNamedBy(std::string_view name);

// The row that recognises the file at `path` by its header; nullptr when
// none does or the file cannot be read.
const FormatDef* FormatRecognisedIn(const std::string& path);

// The --from/--to words, each format's first extension without its dot:
// "txt, pdb, htm, rtf or epub".
std::string FormatWords();

// ---- the shared steps ----

// The editor's text of the file at `path` (exactly that name) read as
// `format`. Throws EFOpenError("Cannot open file "%s". %s") when it cannot
// be read, and what the row's read throws.
std::string ReadFormatFile(const FormatDef& format, const std::string& path, const ReadOptions& options);

// The text `format` is written from: an opened EPUB's text (it starts with
// a chapter marker line) bound for a format that holds no markup becomes
// its paragraphs and headings, one a line (EpubTextToPlain), kept in
// `held`; any other text is `text` itself.
std::string_view TextFor(const FormatDef& format, std::string_view text, std::string& held);

// The bytes of `text` as a `format` file: the row's write of TextFor's
// text. WriteOptions::fileName and bookName, when empty, are `name`.
// Throws what the row's write throws.
std::string WriteFormatBytes(const FormatDef& format, const std::string& name, std::string_view text,
                             const WriteOptions& options);

// WriteFormatBytes written to `path` (exactly that name), through a
// temporary file renamed over it, so a failure leaves any previous file
// whole; from where the text lies when the row's writeInPlace allows, else
// in pieces when it has writeTo. Throws EWriteError("Unable to write to
// %s") with the system's reason, and what the row's write throws.
void WriteFormatFile(const FormatDef& format, const std::string& path, std::string_view text,
                     const WriteOptions& options);

// A text file's bytes as the editor's text: decoded as `how` says (UTF-8,
// UTF-16 or Windows-1252, formats/TextEncoding.h), then lines as SplitLines
// makes them joined with CR LF; NUL bytes as ReadOptions::nuls says.
// `found`, when given, receives what the bytes were read as.
std::string TextFromBytes(std::string bytes, ReadEncoding how, FileEncoding* found, NulBytes* nuls);

// "&#N;" or "\uN?": how references of `style` are shown in messages.
std::string_view ReferenceForm(ReferenceStyle style);

}  // namespace varnel
