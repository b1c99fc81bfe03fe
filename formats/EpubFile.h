// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// EPUB books as a file format (the row kEpubFormat, formats/Format.h): an
// opened book's spine as one HTML text (ReadEpub), and a document saved as a
// book (WriteEpub) or, when it came from an EPUB, back into its own package
// (RewriteEpub). The codec is formats/Epub.h.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formats/Epub.h"

namespace varnel {

// What saving as EPUB needs beyond the text: the book's details (an opened
// EPUB's, with --title, --author, --language over them), the cover picture,
// and for a book read from an EPUB its package, so the book is saved back
// part for part. `html`: the text is HTML; `rtf`: the text is RTF.
//
// The document's markup is read by code above formats/, handed in here
// (commands/EpubSave.h sets both from the tag table):
// `convertMarks`, applied once to a plain text's whole escaped text, turns
// the tag table's text marks into HTML as Text 2 Html does; `stripRtf`
// takes an RTF document's control words out. Either may be empty.
struct EpubInfo {
    BookDetails details;
    std::optional<CoverImage> cover;
    std::shared_ptr<const EpubPackage> package;
    bool html = false;
    bool rtf = false;
    std::function<std::string(std::string)> convertMarks;
    std::function<std::string(std::string_view)> stripRtf;
};

// The bytes of the EPUB book for `text` (the editor's text): RewriteEpub
// for an opened EPUB's text with its package, else WriteEpub with `epub`'s
// details (the title, when there is none, from `titleName`'s file name
// without its extension; none for "-") and epub.css from `dataDir`. Throws
// EInvalidEpub (and what reading epub.css throws).
std::string EpubBookBytes(std::string_view text, const std::string& dataDir, const std::string& titleName,
                          const EpubInfo* epub);

}  // namespace varnel
