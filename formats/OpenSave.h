// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Open, Save and Save As, without the dialogs: the filter list, the
// extension rules, the loaders and savers by format, and the name the Save
// As dialog proposes. Every one of them looks the format up in the format
// registry (formats/Format.h), whose rows do the reading and writing. Open
// reads the format of the filter the user picked (a format that recognises
// its files by their header, as PalmDoc does, is read as such whatever the
// filter); Save As writes the format of the name's extension when it is a
// format's, else the filter's.
//
// Loaders give the editor's text: lines as SplitLines makes them, joined with
// CR LF. Plain text and HTML are read as UTF-8 or UTF-16 when the bytes say
// so, else as Windows-1252 (formats/TextEncoding.h); RTF as Windows-1252;
// all of them become UTF-8. A
// file that cannot be read is an error (EFOpenError), never an empty text,
// so the caller can keep the editor, caption and settings as they were.
// Savers write through WriteFileAtomic: a failed save leaves the previous
// file whole. They report failure by returning false; the caller then shows
// SaveErrorMessage and keeps Modified as it was.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Document.h"
#include "core/LineEnds.h"
#include "formats/Format.h"
#include "formats/HtmlFile.h"
#include "formats/RtfFile.h"
#include "formats/TextEncoding.h"

namespace varnel {

struct FileFilter {
    std::string_view description;
    std::string_view pattern;
    FileFormat format;
};

// The registry's rows as the dialogs' filter lines, in its order.
std::vector<FileFilter> RegistryFilters();

// The Open and Save As dialogs' filter (positions 1 to 6): the registry's
// rows in order. EPUB comes last, so the positions kept in varnel.ini keep
// their meaning.
inline const std::vector<FileFilter> kOpenFilters = RegistryFilters();

// Save As lists the same types in the same order.
inline const std::vector<FileFilter> kSaveFilters = RegistryFilters();

// "description|pattern|description|pattern..." for a filter list.
std::string FilterString(std::span<const FileFilter> filters);

// The format at a 1-based filter position. Throws std::out_of_range for a
// position outside the list.
FileFormat OpenFilterFormat(int position);
FileFormat SaveFilterFormat(int position);

// The Open filter position for a file chosen without the dialog (a dropped
// file, a recent file) by its name's extension, letter case ignored: ".txt"
// 1, ".pdb" 2, ".htm" and ".html" 3, ".rtf" 4, ".epub" 6, anything else 5
// (All Files: plain text under the name exactly as given).
int OpenFilterPositionOf(std::string_view name);

// The Save As dialog starts on the first format of the document type: TXT
// 1, HTM 3, RTF 4 (never on Palm Documents).
int SaveFilterPositionFor(DocType type);

// The document type after Open or Save As in `format`: HTM for HTML and
// EPUB, RTF for RTF, TXT for plain text, PalmDoc and All Files.
DocType DocTypeFor(FileFormat format);

// The name a loader reads for `name` chosen under `format`. Plain text:
// ".txt" added when the name holds no "." anywhere (folders included).
// HTML, RTF, PalmDoc, EPUB: ".htm", ".rtf", ".pdb", ".epub" added unless the
// name holds that text anywhere, in any letter case. All Files: the name as
// given.
std::string LoadFileName(FileFormat format, std::string_view name);

// The format Save As writes for `name` chosen under the filter of `chosen`:
// the format of the name's extension (".txt", ".pdb", ".htm", ".html",
// ".rtf", ".epub", any letter case), else `chosen`, so "book.htm" chosen as
// plain text is written as HTML. An unknown or missing extension takes
// `chosen`.
FileFormat SaveFormatFor(std::string_view name, FileFormat chosen);

// The name a saver writes for `name` in `format`: the name as given when it
// ends with one of the formats' extensions (".txt", ".pdb", ".htm",
// ".html", ".rtf", ".epub", any letter case), else the name with the
// format's first extension added (so a.txt.bak becomes a.txt.bak.txt).
// All Files: the name as given. The caption after Save As shows this name;
// CurrentFile keeps `name`.
std::string SaveFileName(FileFormat format, std::string_view name);

// Open: the editor's text of `name` chosen under `format`, read from
// LoadFileName(format, name) by the format's row. Throws what
// ReadFormatFile throws.
std::string LoadAs(FileFormat format, const std::string& name, const ReadOptions& options = {});

// ---- loaders: each throws EFOpenError("Cannot open file "%s". %s") with
// the name it tried to read and the reason. `found`, when given, receives
// what the file was read as. Without `nuls` a NUL byte ends the text; with
// it, every NUL is left out, the text after it kept, and `nuls` says how
// many there were and where the first stood, for the caller to report ----

// The file's lines.
std::string LoadTextFile(const std::string& name);
std::string LoadTextFile(const std::string& name, FileEncoding* found, NulBytes* nuls = nullptr);
// "All Files (*.*)": the file read as plain text under the name as given,
// by detection or as `how` says.
std::string LoadAnyFile(const std::string& name);
std::string LoadAnyFile(const std::string& name, FileEncoding* found, ReadEncoding how = ReadEncoding::Detect,
                        NulBytes* nuls = nullptr);
// HtmlToEditorText of the file's lines.
std::string LoadHtmlFile(const std::string& name);
std::string LoadHtmlFile(const std::string& name, FileEncoding* found, NulBytes* nuls = nullptr);
// RtfToEditorText of the file's lines.
std::string LoadRtfFile(const std::string& name);
std::string LoadRtfFile(const std::string& name, NulBytes* nuls);

// ---- savers: each returns true when the file is written whole. On any
// failure it returns false, puts the error's message into `reason` when
// given, and leaves any previous file as it was ----

// The text under SaveFileName(Text, name) as EncodeForFile writes it in
// `encoding` (its line ends and final line end included). HTML, RTF and
// PalmDoc are always Windows-1252, the characters it lacks written as
// references and counted into `lost`.
bool SaveAsText(const std::string& name, std::string_view text, std::string* reason = nullptr,
                const FileEncoding& encoding = {}, Unrepresented* lost = nullptr);
// "All Files (*.*)": the same under the name exactly as given.
bool SaveAsAnyFile(const std::string& name, std::string_view text, std::string* reason = nullptr,
                   const FileEncoding& encoding = {}, Unrepresented* lost = nullptr);
// TextToHtml of the text, with header.htm from `dataDir`, under
// SaveFileName(Html, name).
bool SaveAsHtml(const std::string& name, std::string_view text, const std::string& dataDir,
                std::string* reason = nullptr, Unrepresented* lost = nullptr);
// TextToRtf of the text, with header.rtf from `dataDir`, under
// SaveFileName(Rtf, name).
bool SaveAsRtf(const std::string& name, std::string_view text, const std::string& dataDir,
               std::string* reason = nullptr, Unrepresented* lost = nullptr);

// Writes the text to `path` exactly as named, in `format`, by the format's
// row (WriteFormatFile). This is Save: the file the document came from.
bool SaveFormatTo(FileFormat format, const std::string& path, std::string_view text,
                  const WriteOptions& options, std::string* reason = nullptr);

// "Error Saving: " followed by the file-name part of `currentFile`.
std::string SaveErrorMessage(std::string_view currentFile);

// The name the Save As dialog proposes: the file name in the caption
// "Varnel (name)" without its extension, or "" when the caption names no
// file.
std::string DocNameFromCaption(std::string_view caption);

}  // namespace varnel
