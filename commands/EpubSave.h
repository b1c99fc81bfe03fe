// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Saving a document as an EPUB book, for the editor and varnel-batch alike:
// the book's details, the style sheet of the data folder, the tag table's
// marks as Text 2 Html converts them, RTF's control words stripped, and an
// opened EPUB saved back into its own package.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Settings.h"
#include "formats/Epub.h"

namespace varnel {

// What saving as EPUB needs beyond the text: the book's details (an opened
// EPUB's, with --title, --author, --language over them), the cover picture,
// and for a book read from an EPUB its package, so the book is saved back
// part for part. `html`: the text is HTML; `rtf`: the text is RTF (its
// control words are stripped first); `settings`: the tag table whose text
// marks become HTML, as Text 2 Html converts them.
struct EpubInfo {
    BookDetails details;
    std::optional<CoverImage> cover;
    std::shared_ptr<const EpubPackage> package;
    bool html = false;
    bool rtf = false;
    const TConfig* settings = nullptr;
};

// The bytes of the EPUB book for `text` (the editor's text): RewriteEpub
// for an opened EPUB's text with its package, else WriteEpub with `epub`'s
// details (the title, when there is none, from `titleName`'s file name
// without its extension) and epub.css from `dataDir`. Throws EInvalidEpub
// (and what reading epub.css throws).
std::string EpubBookBytes(std::string_view text, const std::string& dataDir, const std::string& titleName,
                          const EpubInfo* epub);

}  // namespace varnel
