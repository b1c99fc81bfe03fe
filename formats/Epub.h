// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// EPUB 3 books: a document written as an EPUB (one XHTML file a chapter, a
// package document, nav.xhtml and toc.ncx), and an EPUB opened as one HTML
// text that can be saved back with every other part of the book kept as it
// was. The container is formats/Zip.h; XML is read with pugixml, which
// expands no DTD entities, and written by hand through one escaping routine.
// The format is written down in docs/formats/epub.md.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"

namespace varnel {

// A book that cannot be read or written as an EPUB. The message names the
// part of the book and the reason ("OEBPS/ch1.xhtml: not well-formed XML at
// line 3, column 7: ...").
class EInvalidEpub : public Error {
public:
    using Error::Error;
};

// The style sheet every written book gets, a file in the data folder.
inline constexpr const char* kEpubStyleFile = "epub.css";

// The book's details written into its package document.
struct BookDetails {
    std::string title;
    std::string author;
    std::string language;    // empty: "en"
    std::string identifier;  // empty: derived from title and author (BookIdentifier)
};

// A cover picture: its bytes and what they are.
struct CoverImage {
    std::string bytes;
    std::string mediaType;  // "image/jpeg" or "image/png"
    std::string extension;  // "jpg" or "png"
};

// The picture in `bytes` when it is a JPEG or PNG. Throws EInvalidEpub
// ("The cover is no JPEG or PNG picture") otherwise.
CoverImage CoverFromBytes(std::string bytes);

// "urn:uuid:..." made from the title and the author, so the same book saved
// again keeps its identifier (a name-based identifier with the version bits
// of RFC 9562's custom version 8).
std::string BookIdentifier(std::string_view title, std::string_view author);

// Text with &, <, > and " written as references, and characters XML cannot
// hold (controls other than tab, CR, LF) left out.
std::string XmlEscape(std::string_view text);

// Options for writing a book from a document.
struct EpubWriteOptions {
    bool html = false;     // the document is HTML (the editor's HTM type)
    std::string_view css;  // the style sheet written as epub.css
    const CoverImage* cover = nullptr;
    // Plain text only: applied once to the whole escaped text (CR LF lines):
    // the tag table's text marks to HTML, as Text 2 Html does (may be empty).
    std::function<std::string(std::string)> convertMarks;
    long long modified = 0;  // dcterms:modified, seconds since 1970 (0: now)
};

// One chapter of a book being written: its title and its XHTML body content.
struct EpubChapter {
    std::string title;
    std::string body;
};

// The document split into chapters at its headings. Plain text: a line set
// apart like a heading ("Chapter 12", "CHAPTER XII", "BOOK ONE", a short line
// after two blank lines) opens a chapter; paragraphs are blocks between blank
// lines (a hard-wrapped book) or single lines (a book with one paragraph a
// line). HTML: <h1> and <h2> open chapters, inline tags are kept when XHTML
// has them and dropped otherwise, entities become characters. A chapter
// marker line of an opened EPUB opens a chapter too.
std::vector<EpubChapter> SplitChapters(std::string_view text, const EpubWriteOptions& options);

// The whole EPUB file for a document. Throws EInvalidEpub when it cannot be
// built.
std::string WriteEpub(std::string_view text, const BookDetails& details, const EpubWriteOptions& options);

// ---- opening ----

// What an opened EPUB keeps so it can be saved back: the file's bytes, where
// its package document is, and each chapter's text as it was opened.
struct EpubPackage {
    std::string bytes;
    std::string opfPath;
    std::vector<std::string> chapterPaths;
    std::vector<std::string> chapterTexts;
    BookDetails details;
};

struct EpubBook {
    BookDetails details;
    std::string text;  // the chapters' bodies, CR LF lines, a marker line before each
    std::shared_ptr<const EpubPackage> package;
};

// The line that opens each chapter file's body in an opened book's text.
std::string ChapterMarker(std::string_view path);
// True when `text` starts with a chapter marker line: an opened EPUB's text.
bool IsEpubText(std::string_view text);

// Limits of reading: no part inflates past `kEditorCapacity`, at most this
// many parts.
inline constexpr std::size_t kEpubMaxParts = 20000;

// Reads an EPUB (3 or 2) from its bytes: the spine's documents in order.
// Throws EInvalidEpub naming the part and the reason: not a zip, a damaged or
// truncated zip, no META-INF/container.xml, a package document or chapter
// missing, a path that leaves the book or is absolute, a part past the
// capacity, too many parts, XML that is not well-formed (with the line and
// column), or an encrypted book ("This book is encrypted").
EpubBook ReadEpub(std::string bytes);

// The opened book saved back: each chapter of `text` into its own file
// (unchanged chapters byte for byte), the package document updated only when
// `details` differ from the opened ones, every other part copied as it was.
// Throws EInvalidEpub when a chapter's text is not well-formed XHTML or
// names a file the book does not have.
std::string RewriteEpub(const EpubPackage& package, std::string_view text, const BookDetails& details);

// An opened book's text as plain text: one paragraph a line, headings on
// lines of their own, markers and tags gone, entities as characters.
std::string EpubTextToPlain(std::string_view text);

}  // namespace varnel
