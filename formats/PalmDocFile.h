// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// PalmDoc books as a file format (the row kPalmDocFormat, formats/Format.h),
// and Open, Save and Save As of them without the dialogs. The codec is
// formats/DocFile.h.

#include <functional>
#include <string>
#include <string_view>

#include "formats/DocFile.h"
#include "formats/TextEncoding.h"

namespace varnel {

// The text (UTF-8 from the book's Windows-1252) of the PalmDoc book `name` (".pdb" added unless the name
// holds it, in any letter case). Throws what TDocFile::CreateFromFile and TDocFile::GetText throw ("Not a
// Palm database or database corrupt", "Not a valid Doc file", "Error reading Doc file"): a book whose text
// cannot be decoded is an error, never an empty text.
std::string LoadPalmDocFile(const std::string& name);

// The text of the PalmDoc book at `path`, exactly as named. Throws as
// LoadPalmDocFile. With `missing`, a book cut short gives the text that is
// there and `missing` says what is not (records() == 0 for a whole book);
// without, it is an error (CutShortMessage).
std::string ReadPalmDocBook(const std::string& path, TMissingText* missing = nullptr);

// True when the file at `path` begins with the header of a Palm database of
// a Doc book ("TEXt"/"REAd" or "PNRd"/"PPrs", letter case ignored), whatever
// its name; false when it does not or cannot be read.
bool LooksLikePalmDoc(const std::string& path);

// The title a saved book carries: the file's name without folder and
// extension, cut to 31 bytes.
std::string PalmDocTitle(std::string_view fileName);

// Writes `text` (UTF-8) in Windows-1252, every character the code page
// lacks as "&#N;" counted into `lost`, as a compressed PalmDoc book under SaveFileName(PalmDoc,
// name), calling `progress` after each text record with the percentage done.
// Returns false, with the error's message and the system's reason in
// `reason` when given, on any failure; the previous file is then left whole.
bool SaveAsPalmDoc(const std::string& name, std::string_view text, const std::function<void(int)>& progress,
                   std::string* reason = nullptr, Unrepresented* lost = nullptr);

// The same under `path` exactly as named (Save).
bool SavePalmDocTo(const std::string& path, std::string_view text, const std::function<void(int)>& progress,
                   std::string* reason = nullptr, Unrepresented* lost = nullptr);

}  // namespace varnel
