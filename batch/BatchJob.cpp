// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "batch/BatchJob.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "cleanup/ReplaceAll.h"
#include "core/FileIO.h"
#include "core/LineEnds.h"
#include "formats/OpenSave.h"
#include "core/Unicode.h"
#include "formats/PalmDocFile.h"
#include "formats/Renderers.h"

namespace varnel {

std::optional<BookFormat> ParseBookFormat(std::string_view word) {
    if (SameTextAnsi(word, "txt")) return BookFormat::Txt;
    if (SameTextAnsi(word, "pdb")) return BookFormat::Pdb;
    if (SameTextAnsi(word, "htm") || SameTextAnsi(word, "html")) return BookFormat::Htm;
    if (SameTextAnsi(word, "rtf")) return BookFormat::Rtf;
    if (SameTextAnsi(word, "epub")) return BookFormat::Epub;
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
        case BookFormat::Epub:
            return ".epub";
        case BookFormat::Txt:
            break;
    }
    return ".txt";
}

namespace {

// A folder of its own under $TMPDIR (or /tmp), removed with its files when
// the object goes: PalmDoc books read from standard input or written to
// standard output pass through a file there, since a Palm database is read
// and written by record offsets.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = JoinPath(base && *base ? base : "/tmp", "varnel-batch.XXXXXX");
        if (!::mkdtemp(pattern.data()))
            throw EWriteError(Format("Unable to write to %s", {pattern}), std::strerror(errno));
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string File(const std::string& name) const { return JoinPath(path_, name); }

private:
    std::string path_;
};

void WriteToStandardOutput(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        throw EWriteError(Format("Unable to write to %s", {"standard output"}), std::strerror(errno));
}

}  // namespace

namespace {

std::string LoadBookDroppingNuls(const std::string& name, BookFormat format, ReadEncoding how,
                                 FileEncoding* found, NulBytes& nuls) {
    if (name == "-") {
        std::string bytes = ReadAllFrom(STDIN_FILENO, 0, "standard input", kEditorCapacity);
        switch (format) {
            case BookFormat::Pdb: {
                ScratchFolder scratch;
                WriteFileAtomic(scratch.File("input.pdb"), bytes);
                std::string text = TDocFile::CreateFromFile(scratch.File("input.pdb")).GetText();
                DropNuls(text, nuls);
                return Cp1252ToUtf8(text);
            }
            case BookFormat::Rtf:
                return RtfToEditorText(RelinedWithoutNuls(Cp1252ToUtf8(bytes), nuls));
            case BookFormat::Htm:
            case BookFormat::Txt:
            case BookFormat::Epub:
                break;
        }
        DecodedText decoded = DetectAndDecode(std::move(bytes), how);
        if (found) *found = decoded.found;
        std::string text = RelinedWithoutNuls(decoded.text, nuls);
        if (format != BookFormat::Htm) return text;
        if (found) found->finalLineEnd = true;  // the body's lines all end
        return HtmlToEditorText(std::move(text));
    }
    switch (format) {
        case BookFormat::Pdb: {
            std::string text = TDocFile::CreateFromFile(name).GetText();
            DropNuls(text, nuls);
            return Cp1252ToUtf8(text);
        }
        case BookFormat::Htm: {
            std::string text = HtmlToEditorText(LoadAnyFile(name, found, how, &nuls));
            if (found) found->finalLineEnd = true;  // the body's lines all end
            return text;
        }
        case BookFormat::Rtf:
            return RtfToEditorText(LoadAnyFile(name, nullptr, ReadEncoding::Windows1252, &nuls));
        case BookFormat::Txt:
        case BookFormat::Epub:
            break;
    }
    return LoadAnyFile(name, found, how, &nuls);
}

}  // namespace

std::string LoadBook(const std::string& name, BookFormat format, ReadEncoding how, FileEncoding* found,
                     bool dropNul, EpubInfo* epub) {
    if (found) *found = {};
    if (format == BookFormat::Epub) {
        EpubBook book = ReadEpub(name == "-" ? ReadAllFrom(STDIN_FILENO, 0, "standard input", kEditorCapacity)
                                             : ReadFileBytes(name));
        if (found) *found = {Encoding::Utf8, false};
        if (epub) {
            epub->details = book.details;
            epub->package = book.package;
            epub->html = true;
        }
        return std::move(book.text);
    }
    NulBytes nuls;
    std::string text = LoadBookDroppingNuls(name, format, how, found, nuls);
    if (nuls.count != 0 && !dropNul)
        throw Error(NulBytesMessage(nuls) + "; it may not be a text file (--drop-nul reads it without them)");
    return text;
}

void SaveBook(const std::string& name, BookFormat format, std::string_view text, const std::string& dataDir,
              const PercentFn& progress, const FileEncoding& encoding, const std::string& titleName,
              Unrepresented* lost, const EpubInfo* epub) {
    auto cp1252 = [lost](std::string_view utf8, ReferenceStyle style) { return EncodeCp1252(utf8, style, lost); };
    // An opened EPUB's HTML saved as a text format: its paragraphs and headings.
    std::string plain;
    if (format != BookFormat::Epub && format != BookFormat::Htm && IsEpubText(text)) {
        plain = EpubTextToPlain(text);
        text = plain;
    }
    if (format == BookFormat::Epub) {
        const std::string bytes = EpubBookBytes(text, dataDir, titleName.empty() ? name : titleName, epub);
        return name == "-" ? WriteToStandardOutput(bytes) : WriteFileAtomic(name, bytes);
    }
    if (name == "-") {
        switch (format) {
            case BookFormat::Pdb: {
                ScratchFolder scratch;
                const std::string file = scratch.File("output.pdb");
                TDocFile::CreateNew(file, PalmDocTitle(titleName.empty() ? name : titleName), true)
                    .SaveText(cp1252(text, ReferenceStyle::Html), progress);
                return WriteToStandardOutput(ReadFileBytes(file));
            }
            case BookFormat::Htm:
                return WriteToStandardOutput(cp1252(TextToHtml(text, dataDir), ReferenceStyle::Html));
            case BookFormat::Rtf:
                return WriteToStandardOutput(cp1252(TextToRtf(text, dataDir), ReferenceStyle::Rtf));
            case BookFormat::Txt:
            case BookFormat::Epub:
                break;
        }
        // Plain text as a file of that name would hold it.
        return WriteToStandardOutput(EncodeForFile(text, encoding, lost, false));
    }
    switch (format) {
        case BookFormat::Pdb:
            TDocFile::CreateNew(name, PalmDocTitle(name), true).SaveText(cp1252(text, ReferenceStyle::Html), progress);
            return;
        // Save As's HTML and RTF savers would add ".htm" or ".rtf" to the
        // name; varnel-batch writes under the name exactly as given.
        case BookFormat::Htm:
            return WriteFileAtomic(name, cp1252(TextToHtml(text, dataDir), ReferenceStyle::Html));
        case BookFormat::Rtf:
            return WriteFileAtomic(name, cp1252(TextToRtf(text, dataDir), ReferenceStyle::Rtf));
        case BookFormat::Txt:
        case BookFormat::Epub:
            break;
    }
    // Written from where the text lies when it is the editor's own (see
    // SaveAsAnyFile); the reason carries the system's word.
    if (std::string reason; !SaveAsAnyFile(name, text, &reason, encoding, lost)) throw EWriteError(reason);
}

std::string ShortForMessage(std::string_view text) {
    constexpr std::size_t kShown = 40;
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
        if (start > size || length > size - start)
            throw EBatchUsage("--select " + std::to_string(start) + ":" + std::to_string(length) +
                              " lies outside the text (" + std::to_string(size) + " characters)");
        const std::size_t from = ByteOffsetOfCharacter(text, start);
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
        editor.Select(editor.SelStart(), 0);
    }
    return counts;
}

std::string SavedBookBytes(const std::string& name, BookFormat format, std::string_view text,
                           const std::string& dataDir, const FileEncoding& encoding, const EpubInfo* epub) {
    ScratchFolder scratch;
    const std::string file = scratch.File(std::string("book") + BookExtension(format));
    SaveBook(file, format, text, dataDir, {}, encoding, name, nullptr, epub);
    return ReadFileBytes(file);
}

}  // namespace varnel
