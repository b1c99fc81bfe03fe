// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "batch/BatchJob.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "cleanup/ReplaceAll.h"
#include "core/FileIO.h"
#include "core/LineEnds.h"
#include "core/Unicode.h"

namespace varnel {

// Looks the word up with FormatOfWord and gives back that row's id; a word no row knows gives
// nullopt.
std::optional<FileFormat> ParseBookFormat(std::string_view word) {
    if (const FormatDef* format = FormatOfWord(word)) return format->id;
    return std::nullopt;
}

FileFormat BookFormatOfName(std::string_view name) {
    // Only the file's own name is searched for the dot, so a dot in a folder of the path is not
    // taken as an extension.
    const std::string file = FileNameOf(name);
    auto dot = file.rfind('.');
    if (dot == std::string::npos) return FileFormat::Text;
    // The extension is everything after the last dot: "a.tar.pdb" gives "pdb", and a name ending
    // in a dot gives an empty word.
    std::string_view ext = std::string_view(file).substr(dot + 1);
    // ".txt" and every other extension are plain text.
    return ParseBookFormat(ext).value_or(FileFormat::Text);
}

// The first extension a row lists is the one used; a row listing none borrows the Text row's
// first.
std::string BookExtension(FileFormat format) {
    const FormatDef& row = FormatOf(format);
    return std::string(row.extensions.empty() ? FormatOf(FileFormat::Text).extensions.front()
                                              : row.extensions.front());
}

namespace {

void WriteToStandardOutput(std::string_view bytes) {
    // Flushing here makes a late write failure show in this call, not at exit.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        throw EWriteError(Format("Unable to write to %s", {"standard output"}), std::strerror(errno));
}

}  // namespace

std::string LoadBook(const std::string& name, FileFormat format, ReadEncoding how, FileEncoding* found,
                     bool dropNul, EpubInfo* epub, bool* editorText) {
    // The outputs are reset first, so a read that throws leaves them cleared rather than stale.
    if (found) *found = {};
    if (editorText) *editorText = false;
    const FormatDef& row = FormatOf(format);
    NulBytes nuls;
    EpubBook book;
    const ReadOptions options{
        .how = how, .found = found, .nuls = &nuls, .book = &book, .editorText = editorText};
    // Standard input is read whole, up to the editor's capacity, and its bytes go to the row's
    // read; a named file goes through ReadFormatFile.
    std::string text =
        name == "-" ? row.read(ReadAllFrom(STDIN_FILENO, 0, "standard input", kEditorCapacity), options)
                    : ReadFormatFile(row, name, options);
    // The reader counted the NULs into `nuls`; the check comes after the whole read, so nothing is
    // returned from such a file.
    if (nuls.count != 0 && !dropNul)
        throw Error(NulBytesMessage(nuls) + "; it may not be a text file (--drop-nul reads it without them)");
    // Formats whose row holds book details hand over the details and the package; for the others
    // only the title read is kept.
    if (epub && row.holds.bookDetails) {
        epub->details = book.details;
        epub->package = book.package;
        epub->html = true;
    } else if (epub) {
        epub->details.title = book.details.title;  // a PalmDoc book's database name
    }
    return text;
}

void SaveBook(const std::string& name, FileFormat format, std::string_view text, const std::string& dataDir,
              const PercentFn& progress, const FileEncoding& encoding, const std::string& titleName,
              Unrepresented* lost, const EpubInfo* epub, bool editorText) {
    const FormatDef& row = FormatOf(format);
    const bool toStandardOutput = name == "-";
    const std::string& shown = titleName.empty() ? name : titleName;
    // Standard output keeps the text's line ends, and since "-" names no file, the shown name
    // stands in as the file name.
    const WriteOptions options{.dataDir = dataDir,
                               .encoding = encoding,
                               .keepLineEnds = toStandardOutput,
                               .editorText = editorText,
                               .fileName = toStandardOutput ? shown : name,
                               .bookName = shown,
                               .progress = progress,
                               .lost = lost,
                               .epub = epub};
    // For standard output the whole encoded book is built in memory, then written and flushed at
    // once.
    if (toStandardOutput) return WriteToStandardOutput(WriteFormatBytes(row, name, text, options));
    WriteFormatFile(row, name, text, options);
}

std::string ShortForMessage(std::string_view text) {
    constexpr std::size_t kShown = 40;
    // The cut counts bytes: a 50-byte text becomes its first 40 bytes plus "...", 43 bytes in all.
    if (text.size() <= kShown) return std::string(text);
    return std::string(text.substr(0, kShown)) + "...";
}

std::vector<StepCount> RunSteps(Document& doc, const BatchPlan& plan) {
    Editor& editor = doc.editor();
    if (plan.select) {
        // The positions count characters; the editor's are byte offsets.
        auto [start, length] = *plan.select;
        const std::string text = editor.Text();
        const std::size_t size = CountCharacters(text);
        // Written as a subtraction so start plus length cannot overflow: with 10 characters, start
        // 8 and length 3, 3 > 2 throws.
        if (start > size || length > size - start)
            throw EBatchUsage("--select " + std::to_string(start) + ":" + std::to_string(length) +
                              " lies outside the text (" + std::to_string(size) + " characters)");
        const std::size_t from = ByteOffsetOfCharacter(text, start);
        // The length's byte count is found from `from` onward, so it is a byte length and not an
        // end offset.
        editor.Select(from, ByteOffsetOfCharacter(std::string_view(text).substr(from), length));
    }
    const CommandContext ctx{plan.settings, plan.dataDir, editor, plan.script, plan.report};
    std::vector<StepCount> counts;
    for (const BatchStep& step : plan.steps) {
        if (!step.enabled) continue;
        if (plan.countSteps)
            counts.push_back(RunCountedStep(doc, step, ctx));
        else
            RunRecipeStep(doc, step, ctx);
        // The selection collapses to its start, so each later step runs with nothing selected.
        editor.Select(editor.SelStart(), 0);
    }
    return counts;
}

std::string SavedBookBytes(const std::string& name, FileFormat format, std::string_view text,
                           const std::string& dataDir, const FileEncoding& encoding, const EpubInfo* epub) {
    // Has no progress callback, and the book is named after `name` itself.
    return WriteFormatBytes(FormatOf(format), name, text,
                            {.dataDir = dataDir, .encoding = encoding, .bookName = name, .epub = epub});
}

}  // namespace varnel
