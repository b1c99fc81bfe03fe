// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The format registry: every row is found by its id, its extensions and its
// dialog position, holds what it says it holds, and reads a file's bytes
// as it reads the file.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TestSupport.h"
#include "core/FileIO.h"
#include "core/LineEnds.h"
#include "formats/DocFile.h"
#include "formats/Epub.h"
#include "formats/Format.h"
#include "formats/OpenSave.h"

namespace varnel {
namespace {

using test::Escaped;
using test::TempDir;

TEST(FormatRegistry, EveryRowIsFoundByIdExtensionAndFilter) {
    const std::string dialog = FilterString(kOpenFilters);
    std::map<std::string, const FormatDef*> owner;  // extension -> row
    int position = 0;
    for (const FormatDef* f : Formats()) {
        ++position;
        SCOPED_TRACE(std::string(f->name));
        EXPECT_EQ(&FormatOf(f->id), f);
        EXPECT_EQ(DocTypeFor(f->id), f->docType);
        // Its line in the Open and Save As dialogs, at its registry position.
        EXPECT_NE(dialog.find(std::string(f->filter) + "|" + std::string(f->pattern)), std::string::npos);
        EXPECT_EQ(OpenFilterFormat(position), f->id);
        EXPECT_EQ(SaveFilterFormat(position), f->id);
        EXPECT_EQ(FilterString(kSaveFilters), dialog);
        for (std::string_view ext : f->extensions) {
            SCOPED_TRACE(std::string(ext));
            ASSERT_EQ(ext.front(), '.');
            EXPECT_TRUE(owner.emplace(std::string(ext), f).second) << "an extension names one format";
            EXPECT_EQ(FormatOfWord(ext.substr(1)), f);
            EXPECT_EQ(FormatOfWord(UpperCaseAnsi(ext.substr(1))), f);
            const std::string name = "/books/Emma" + UpperCaseAnsi(ext);
            EXPECT_EQ(FormatNamedBy(name), f);
            EXPECT_EQ(OpenFilterPositionOf(name), position);
            EXPECT_EQ(SaveFormatFor(name, FileFormat::Rtf), f->id) << "the name's extension decides";
            EXPECT_EQ(SaveFileName(FileFormat::Rtf, name), name);
        }
        if (!f->extensions.empty()) {
            EXPECT_EQ(SaveFileName(f->id, "book"), "book" + std::string(f->extensions.front()));
            EXPECT_NE(FormatWords().find(f->extensions.front().substr(1)), std::string::npos);
        }
    }
    EXPECT_EQ(position, static_cast<int>(kOpenFilters.size()));
    EXPECT_EQ(FormatWords(), "txt, pdb, htm, rtf or epub");
    EXPECT_EQ(FormatOfWord("doc"), nullptr);
    EXPECT_EQ(FormatOfWord(""), nullptr);
    EXPECT_EQ(FormatOfWord(".txt"), nullptr) << "a word has no dot";
    EXPECT_EQ(FormatNamedBy("book.txt.bak"), nullptr);
}

// What each row says it holds is what it writes: a character Windows-1252
// lacks comes back as the character, or is written as the row's reference
// style and counted.
TEST(FormatRegistry, EachRowHoldsWhatItSays) {
    TempDir dir;
    const std::string text = "Caf\xC3\xA9 \xCE\xA9\r\n";  // "Café Ω"
    struct Expected {
        bool documentEncoding, references, asks, markup, bookDetails;
    };
    const std::map<FileFormat, Expected> expected{
        {FileFormat::Text, {true, true, true, false, false}},
        {FileFormat::AllFiles, {true, true, true, false, false}},
        {FileFormat::PalmDoc, {false, true, true, false, false}},
        {FileFormat::Html, {false, true, false, true, false}},
        {FileFormat::Rtf, {false, true, false, false, false}},
        {FileFormat::Epub, {false, false, false, true, true}},
    };
    ASSERT_EQ(expected.size(), Formats().size());
    for (const FormatDef* f : Formats()) {
        SCOPED_TRACE(std::string(f->name));
        const Expected& e = expected.at(f->id);
        EXPECT_EQ(f->holds.documentEncoding, e.documentEncoding);
        EXPECT_EQ(f->holds.references.has_value(), e.references);
        EXPECT_EQ(f->holds.asksBeforeReferences, e.asks);
        EXPECT_EQ(f->holds.markup, e.markup);
        EXPECT_EQ(f->holds.bookDetails, e.bookDetails);

        Unrepresented lost;
        const std::string bytes =
            WriteFormatBytes(*f, dir.File("book"), text, {.dataDir = dir.path(), .lost = &lost});
        const std::string back = f->read(bytes, {});
        if (f->holds.references) {
            EXPECT_EQ(lost.count, 1u);
            const bool rtf = *f->holds.references == ReferenceStyle::Rtf;
            EXPECT_EQ(ReferenceForm(*f->holds.references), rtf ? "\\uN?" : "&#N;");
            EXPECT_NE(back.find(rtf ? "\\u937?" : "&#937;"), std::string::npos) << Escaped(back);
        } else {
            EXPECT_EQ(lost.count, 0u);
            EXPECT_NE(back.find("\xCE\xA9"), std::string::npos) << Escaped(back);
        }
        EXPECT_NE(back.find("Caf\xC3\xA9"), std::string::npos) << Escaped(back);
    }
}

// A row that reads its files itself (PalmDoc) gives what its read of the
// same bytes gives, so a book on standard input opens as the file does; a
// row that writes its files itself writes the bytes its `write` gives (a
// Palm database's two dates aside: they are the time of writing); and the
// bytes written are the bytes a file of the codec holds.
TEST(FormatRegistry, FileAndBytesAgree) {
    TempDir dir;
    const std::string text = test::MakeBook(20'000);
    for (const FormatDef* f : Formats()) {
        SCOPED_TRACE(std::string(f->name));
        const std::string path =
            dir.File("book" + std::string(f->extensions.empty() ? "" : f->extensions.front()));
        WriteFormatFile(*f, path, text, {.dataDir = dir.path()});
        EXPECT_EQ(Escaped(ReadFormatFile(*f, path, {})), Escaped(f->read(ReadFileBytes(path), {})));
        std::string file = ReadFileBytes(path),
                    bytes = WriteFormatBytes(*f, path, text, {.dataDir = dir.path()});
        if (f->id == FileFormat::PalmDoc) {
            ASSERT_GE(std::min(file.size(), bytes.size()), 44u);
            file.replace(36, 8, 8, '\0');
            bytes.replace(36, 8, 8, '\0');
        }
        EXPECT_TRUE(file == bytes) << file.size() << " bytes in the file, " << bytes.size() << " from write";
    }
    const auto clock = [] { return DateTime{}; };
    TDocFile written = TDocFile::CreateNew(dir.File("codec.pdb"), "codec", true);
    written.Clock = clock;
    written.SaveText(text);
    TDocFile inMemory = TDocFile::CreateNew(dir.File("unused.pdb"), "codec", true);
    inMemory.Clock = clock;
    EXPECT_EQ(inMemory.TextBytes(text), ReadFileBytes(dir.File("codec.pdb")));
    EXPECT_FALSE(FileExists(dir.File("unused.pdb")));
}

// A plain-text write told that the text is the editor's own (so it does not
// look at its line ends again) writes what it writes otherwise, in every
// form, also for an editor's text whose last line does not end.
TEST(FormatRegistry, TheEditorsOwnTextIsWrittenAsAnyText) {
    TempDir dir;
    const std::string texts[] = {"ascii\r\nonly\r\n",
                                 "caf\xC3\xA9\r\n\xCE\xA9 x\r\n",
                                 "no last end\r\nhere",
                                 "caf\xC3\xA9",
                                 "",
                                 "\r\n"};
    for (const std::string& text : texts) {
        ASSERT_TRUE(IsEditorText(text));
        for (Encoding encoding : {Encoding::Windows1252, Encoding::Utf8, Encoding::Utf16LE})
            for (LineEnd end : {LineEnd::CrLf, LineEnd::Lf})
                for (bool finalEnd : {true, false}) {
                    SCOPED_TRACE(Escaped(text) + " encoding " + std::to_string(static_cast<int>(encoding)) +
                                 " line end " + std::to_string(static_cast<int>(end)) +
                                 (finalEnd ? "" : " no final"));
                    const WriteOptions looked{.encoding = {encoding, false, end, finalEnd}};
                    WriteOptions known = looked;
                    known.editorText = true;
                    const std::string expected = WriteFormatBytes(kTextFormat, "t.txt", text, looked);
                    EXPECT_EQ(Escaped(WriteFormatBytes(kTextFormat, "t.txt", text, known)),
                              Escaped(expected));
                    WriteFormatFile(kTextFormat, dir.File("t.txt"), text, known);
                    EXPECT_EQ(Escaped(ReadFileBytes(dir.File("t.txt"))), Escaped(expected));
                }
    }
}

}  // namespace
}  // namespace varnel
