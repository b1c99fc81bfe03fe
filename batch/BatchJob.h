// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// One book through varnel-batch, without the command line: read in one of
// the formats of the registry (formats/Format.h), the steps run in order on
// the in-memory editor exactly as the editor's window runs them, and the
// result written in one of them. Reading and writing are the formats' own,
// as Open and Save As use them, but under exactly the names given: no
// extension is ever added.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/EpubSave.h"
#include "commands/RecipeRunner.h"
#include "core/CommandTable.h"
#include "core/Errors.h"
#include "formats/DocFile.h"
#include "formats/Format.h"
#include "formats/TextEncoding.h"
#include "recipes/Recipe.h"

namespace varnel {

// A mistake in what the user asked for (exit status 2), as opposed to a file
// or a command that failed (exit status 1).
class EBatchUsage : public Error {
public:
    using Error::Error;
};

// The format of a --from/--to word: an extension of a format without its
// dot ("txt", "pdb", "htm" or "html", "rtf", "epub"), in any letter case;
// nullopt for anything else.
std::optional<FileFormat> ParseBookFormat(std::string_view word);

// The format of a file by its name's extension, letter case ignored: ".pdb",
// ".htm" and ".html", ".rtf", ".epub"; anything else is plain text.
FileFormat BookFormatOfName(std::string_view name);

// The extension a format's files get: ".txt", ".pdb", ".htm", ".rtf" or
// ".epub".
std::string BookExtension(FileFormat format);

// The editor's text of the file `name` read as `format` by the format's row
// (ReadFormatFile; "-" reads standard input, its bytes given to the row's
// read). Plain text and HTML are decoded as `how` says (--from-encoding),
// RTF and PalmDoc are Windows-1252; `found`, when given, receives what the
// file was read as. A book holding NUL bytes is refused with NulBytesMessage
// unless `dropNul` says to read it without them. Standard input longer than
// the editor's capacity gives EOutOfCapacity once that much has come. An
// EPUB's details and package go into `epub`, when given; `editorText`, when
// given, is set true when the text is known to be as the editor keeps it
// (MemoryEditor::AdoptEditorText takes it then).
// Throws what those throw (EFOpenError, EInvalidPalmDatabase,
// EInvalidDocFile, EInvalidEpub).
std::string LoadBook(const std::string& name, FileFormat format, ReadEncoding how = ReadEncoding::Detect,
                     FileEncoding* found = nullptr, bool dropNul = false, EpubInfo* epub = nullptr,
                     bool* editorText = nullptr);

// Writes `text` (the editor's text) as `format` to the file `name`, or, when
// `name` is "-", to standard output, as the format's row writes it
// (WriteFormatBytes): plain text in `encoding` (EncodeForFile: its line ends
// and final line end too; on standard output a text that is not the
// editor's own keeps its line ends); HTML, RTF and PalmDoc in Windows-1252
// with references for what it lacks, all counted into `lost`. A PalmDoc book
// is titled after `name` (after `titleName`, when given, on standard output);
// an EPUB is written with `epub`'s details (the title, when there is none,
// from `titleName`'s file name, else `name`'s) and, for a book read from an
// EPUB, saved back into its own package (RewriteEpub). An opened EPUB's text
// saved as plain text, RTF or PalmDoc is EpubTextToPlain's. Files are
// written whole or not at all (WriteFileAtomic), so a failure leaves any
// previous file as it was. `progress` follows the PalmDoc save. Throws
// EWriteError("Unable to write to %s") with the system's reason,
// EFOpenError for a header template that cannot be read, and the format's
// errors (a text too long for a Doc file, an EPUB that cannot be built).
// `editorText`: the text is known to be the editor's own
// (MemoryEditor::HoldsEditorText), so plain text is not looked through again.
void SaveBook(const std::string& name, FileFormat format, std::string_view text, const std::string& dataDir,
              const PercentFn& progress, const FileEncoding& encoding = {}, const std::string& titleName = {},
              Unrepresented* lost = nullptr, const EpubInfo* epub = nullptr, bool editorText = false);

// `text` cut to 40 characters followed by "..." when longer, for messages.
std::string ShortForMessage(std::string_view text);

// One step: a text command of the command table, or Replace All; a
// --recipe file gives its steps in its order.
using BatchStep = RecipeStep;

struct BatchPlan {
    std::vector<BatchStep> steps;
    // The selection the first step works on: start and length in characters
    // (CR and LF one each).
    std::optional<std::pair<std::size_t, std::size_t>> select;
    TConfig settings;
    std::string dataDir;             // ends with '/'
    ScriptRunner* script = nullptr;  // funcs.scp, for the letter-case commands
    bool countSteps = false;         // RunSteps counts what each step changed
    ActionReport* report = nullptr;  // --report: what the reporting commands did
};

// Runs the switched-on steps on `doc`'s editor (RunRecipeStep). The
// selection is set before the first step and nothing is selected after each
// step. Returns what each step changed when plan.countSteps, else nothing.
// Throws EBatchUsage when the selection lies outside the text, and Error
// with the step's description in front of the command's own message when a
// step fails.
std::vector<StepCount> RunSteps(Document& doc, const BatchPlan& plan);

// The bytes SaveBook would write to a file `name` of `format`; nothing is
// written.
std::string SavedBookBytes(const std::string& name, FileFormat format, std::string_view text,
                           const std::string& dataDir, const FileEncoding& encoding,
                           const EpubInfo* epub = nullptr);

}  // namespace varnel
