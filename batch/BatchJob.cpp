// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "batch/BatchJob.h"

#include <cstdio>
#include <new>

#include "cleanup/ReplaceAll.h"
#include "core/FileIO.h"
#include "formats/OpenSave.h"
#include "formats/PalmDocFile.h"
#include "formats/Renderers.h"

namespace varnel {

std::optional<BookFormat> ParseBookFormat(std::string_view word) {
    if (SameTextAnsi(word, "txt")) return BookFormat::Txt;
    if (SameTextAnsi(word, "pdb")) return BookFormat::Pdb;
    if (SameTextAnsi(word, "htm") || SameTextAnsi(word, "html")) return BookFormat::Htm;
    if (SameTextAnsi(word, "rtf")) return BookFormat::Rtf;
    return std::nullopt;
}

BookFormat BookFormatOfName(std::string_view name) {
    const std::string file = FileNameOf(name);
    auto dot = file.rfind('.');
    if (dot == std::string::npos) return BookFormat::Txt;
    std::string_view ext = std::string_view(file).substr(dot + 1);
    // ".txt" and every other extension are plain text.
    return ParseBookFormat(ext).value_or(BookFormat::Txt);
}

const char* BookExtension(BookFormat format) {
    switch (format) {
        case BookFormat::Pdb:
            return ".pdb";
        case BookFormat::Htm:
            return ".htm";
        case BookFormat::Rtf:
            return ".rtf";
        case BookFormat::Txt:
            break;
    }
    return ".txt";
}

std::string LoadBook(const std::string& name, BookFormat format, ReadEncoding how, FileEncoding* found) {
    if (found) *found = {};
    switch (format) {
        case BookFormat::Pdb:
            return TDocFile::CreateFromFile(name).GetText();
        case BookFormat::Htm:
            return HtmlToEditorText(LoadAnyFile(name, found, how));
        case BookFormat::Rtf:
            return RtfToEditorText(LoadAnyFile(name, nullptr, ReadEncoding::Windows1252));
        case BookFormat::Txt:
            break;
    }
    return LoadAnyFile(name, found, how);
}

void SaveBook(const std::string& name, BookFormat format, std::string_view text, const std::string& dataDir,
              const PercentFn& progress, const FileEncoding& encoding) {
    if (name == "-") {
        std::string utf8;
        if (encoding.encoding == Encoding::Utf8) text = utf8 = EncodeUtf8(text, encoding.byteOrderMark);
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
            throw EWriteError(Format("Unable to write to %s", {"standard output"}));
        return;
    }
    switch (format) {
        case BookFormat::Pdb:
            TDocFile::CreateNew(name, PalmDocTitle(name), true).SaveText(text, progress);
            return;
        // Save As's HTML and RTF savers would add ".htm" or ".rtf" to the
        // name; varnel-batch writes under the name exactly as given.
        case BookFormat::Htm:
            return WriteFileAtomic(name, TextToHtml(text, dataDir));
        case BookFormat::Rtf:
            return WriteFileAtomic(name, TextToRtf(text, dataDir));
        case BookFormat::Txt:
            break;
    }
    if (std::string reason; !SaveAsAnyFile(name, text, &reason, encoding)) throw EWriteError(reason);
}

std::string BatchStep::Describe() const {
    if (command) return PlainCaption(command->caption);
    return "Replace All \"" + find + "\" by \"" + replace + "\"";
}

void RunSteps(Document& doc, const BatchPlan& plan) {
    Editor& editor = doc.editor();
    if (plan.select) {
        auto [start, length] = *plan.select;
        const std::size_t size = editor.Text().size();
        if (start > size || length > size - start)
            throw EBatchUsage("--select " + std::to_string(start) + ":" + std::to_string(length) +
                              " lies outside the text (" + std::to_string(size) + " characters)");
        editor.Select(start, length);
    }
    const CommandContext ctx{plan.settings, plan.dataDir, editor};
    for (const BatchStep& step : plan.steps) {
        try {
            if (step.command)
                RunTextCommand(doc, *step.command, ctx);
            else
                ReplaceAllInDocument(doc, step.find, step.replace,
                                     step.matchCase ? Match::Exact : Match::IgnoreCase);
        } catch (const std::bad_alloc&) {
            throw Error(step.Describe() + ": Out of memory");
        } catch (const std::exception& e) {
            throw Error(step.Describe() + ": " + e.what());
        }
        editor.Select(editor.SelStart(), 0);
    }
}

}  // namespace varnel
