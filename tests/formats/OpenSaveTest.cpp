// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "formats/OpenSave.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using test::Escaped;
using test::TempDir;

// FilterString joins each entry's label and pattern with '|' and separates entries with '|' as
// well, giving one flat string for a file dialog; All Files comes fifth, ahead of EPUB.
TEST(FileFilters, ListsAndOrders) {
    EXPECT_EQ(FilterString(kOpenFilters),
              "Plain Text (*.TXT)|*.TXT|Palm Documents (*.PDB)|*.PDB|HTML Files (*.HTM)|*.HTM|"
              "Rich Text Files (*.RTF)|*.RTF|All Files (*.*)|*.*|EPUB Books (*.EPUB)|*.EPUB");
    // Save As lists the types in Open's order.
    EXPECT_EQ(FilterString(kSaveFilters), FilterString(kOpenFilters));
    // Filter positions are 1-based, so open[pos - 1] is the format expected at dialog position
    // pos, from Plain Text at 1 to EPUB at 6.
    const FileFormat open[] = {FileFormat::Text, FileFormat::PalmDoc,  FileFormat::Html,
                               FileFormat::Rtf,  FileFormat::AllFiles, FileFormat::Epub};
    for (int pos = 1; pos <= 6; ++pos) {
        EXPECT_EQ(OpenFilterFormat(pos), open[pos - 1]) << pos;
        EXPECT_EQ(SaveFilterFormat(pos), open[pos - 1]) << pos;
    }
    // Position 0 and position 7, one past the six entries, are both rejected with
    // std::out_of_range rather than clamped.
    EXPECT_THROW(OpenFilterFormat(0), std::out_of_range);
    EXPECT_THROW(SaveFilterFormat(7), std::out_of_range);

    // The Save As dialog starts on the document type's own format.
    for (DocType t : {DocType::TXT, DocType::HTM, DocType::RTF})
        EXPECT_EQ(DocTypeFor(SaveFilterFormat(SaveFilterPositionFor(t))), t);
    // Formats without an editor type of their own map onto one: PalmDoc and All Files edit as
    // plain text, EPUB as HTML.
    EXPECT_EQ(DocTypeFor(FileFormat::PalmDoc), DocType::TXT);
    EXPECT_EQ(DocTypeFor(FileFormat::AllFiles), DocType::TXT);
    EXPECT_EQ(DocTypeFor(FileFormat::Epub), DocType::HTM);
    // The Open dialog's starting filter comes from the path's extension; a .EPUB file picks
    // position 6.
    EXPECT_EQ(OpenFilterPositionOf("/books/Emma.EPUB"), 6);
}

// Save As: the name's extension, when it is one of the four formats',
// decides the format; otherwise the type chosen in the dialog does, and its
// extension is added.
TEST(ExtensionRules, Savers) {
    // One row per rule: the type chosen in the dialog, the name typed, the format the save must
    // use and the file name it must write.
    struct Case {
        const char* name;
        FileFormat chosen;
        const char* typed;
        FileFormat format;
        const char* written;
    } cases[] = {
        {"no extension gets the chosen type's", FileFormat::Text, "book", FileFormat::Text, "book.txt"},
        {"upper-case extension of the type is kept", FileFormat::Text, "BOOK.TXT", FileFormat::Text,
         "BOOK.TXT"},
        {"an unknown extension takes the chosen type", FileFormat::Text, "a.txt.bak", FileFormat::Text,
         "a.txt.bak.txt"},
        {"a dot in the folder does not count", FileFormat::Text, "/x/My.Books/book", FileFormat::Text,
         "/x/My.Books/book.txt"},
        {".htm chosen as plain text is HTML", FileFormat::Text, "book.htm", FileFormat::Html, "book.htm"},
        {".html is HTML too, and kept", FileFormat::Text, "book.HTML", FileFormat::Html, "book.HTML"},
        {"html", FileFormat::Html, "book", FileFormat::Html, "book.htm"},
        {".rtf chosen as HTML is RTF", FileFormat::Html, "book.Rtf", FileFormat::Rtf, "book.Rtf"},
        {".pdb chosen as RTF is PalmDoc", FileFormat::Rtf, "b.pdb", FileFormat::PalmDoc, "b.pdb"},
        {".txt chosen as PalmDoc is plain text", FileFormat::PalmDoc, "b.txt", FileFormat::Text, "b.txt"},
        {"palm", FileFormat::PalmDoc, "book", FileFormat::PalmDoc, "book.pdb"},
        {"All Files: the name exactly as given", FileFormat::AllFiles, "book", FileFormat::AllFiles, "book"},
        {"All Files with a known extension: that format", FileFormat::AllFiles, "book.rtf", FileFormat::Rtf,
         "book.rtf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Worked case: "a.txt.bak" under Text has the last extension .bak, which is none of the
        // four formats', so Text stays and ".txt" is appended, giving "a.txt.bak.txt".
        EXPECT_EQ(SaveFormatFor(c.typed, c.chosen), c.format);
        // SaveFileName is given the format SaveFormatFor settled on, not the dialog's choice, so
        // "book.htm" under Plain Text keeps its name and is written as HTML.
        EXPECT_EQ(SaveFileName(SaveFormatFor(c.typed, c.chosen), c.typed), c.written);
    }
}

TEST(ExtensionRules, Loaders) {
    // One row per rule: the format being opened, the name chosen in the dialog and the name the
    // loader must actually read.
    struct Case {
        const char* name;
        FileFormat format;
        const char* chosen;
        const char* read;
    } cases[] = {
        {"text without any dot gets .txt", FileFormat::Text, "/x/books/book", "/x/books/book.txt"},
        {"text: a dot anywhere in the path keeps the name", FileFormat::Text, "/x/My.Books/book",
         "/x/My.Books/book"},
        {"text: any extension is kept", FileFormat::Text, "book.htm", "book.htm"},
        {"html upper case is found", FileFormat::Html, "BOOK.HTM", "BOOK.HTM"},
        {"html: .htm anywhere counts", FileFormat::Html, "book.html", "book.html"},
        {"html: missing extension is added", FileFormat::Html, "book", "book.htm"},
        {"rtf", FileFormat::Rtf, "book.txt", "book.txt.rtf"},
        {"palm", FileFormat::PalmDoc, "a.PDB.old", "a.PDB.old"},
        {"All Files: the name as given", FileFormat::AllFiles, "book", "book"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rules differ by format: text adds .txt only when no dot appears anywhere in the
        // path, HTML accepts .htm anywhere (so .html counts), and RTF appends .rtf to "book.txt"
        // because .txt is not its extension.
        EXPECT_EQ(LoadFileName(c.format, c.chosen), c.read);
    }
}

TEST(ExtensionRules, FilesAreWrittenAndReadUnderTheExtendedNames) {
    TempDir dir;
    // Checked first because the text loader keeps a name with a dot anywhere in its path; a dotted
    // temporary folder would make the later load read "book" and miss "book.txt".
    ASSERT_EQ(dir.path().find('.'), std::string::npos) << "the test needs a folder without a dot";
    ASSERT_TRUE(SaveAsText(dir.File("book"), "a"));
    EXPECT_TRUE(FileExists(dir.File("book.txt")));
    EXPECT_FALSE(FileExists(dir.File("book")));
    // The saver ends the last line with CR LF, so the single character "a" comes back as "a\r\n".
    EXPECT_EQ(LoadTextFile(dir.File("book")), "a\r\n") << "typed without extension, read with .txt";

    // All Files writes under the exact name typed, with no extension, and reads that name back
    // unchanged.
    ASSERT_TRUE(SaveAsAnyFile(dir.File("notes"), "b"));
    EXPECT_EQ(ReadFileBytes(dir.File("notes")), "b\r\n");
    EXPECT_EQ(LoadAnyFile(dir.File("notes")), "b\r\n");

    WriteFileAtomic(dir.File("BOOK.HTM"), "<html><body><p>x</p></body></html>");
    // Everything up to the body tag goes and the closing paragraph tag becomes a blank line; the
    // expected text also ends in a bare '\n', as in the HTML cases further on.
    EXPECT_EQ(LoadHtmlFile(dir.File("BOOK.HTM")), "x\r\n\r\n\n");

    fs::create_directory(dir.File("My.Books"));
    // The dot in "My.Books" belongs to the folder, so the RTF saver still appends .rtf to "book";
    // the folder passed last holds no header.rtf, and the save still succeeds.
    ASSERT_TRUE(SaveAsRtf(dir.File("My.Books/book"), "c", dir.path()));
    EXPECT_TRUE(FileExists(dir.File("My.Books/book.rtf")));
}

TEST(LoadTextFile, ReadsBytesAsTheyAreWithCrLfLineEnds) {
    TempDir dir;
    // Not UTF-8 (E9 before a blank), so Windows-1252.
    WriteFileAtomic(dir.File("a.txt"), "one\ntwo\rthree\r\ncaf\xE9 \x81\x9D");
    // Bare LF and bare CR both become CR LF and a final CR LF is added; test::Ansi gives the
    // expected bytes in the loader's encoding.
    EXPECT_EQ(Escaped(LoadTextFile(dir.File("a.txt"))), Escaped(test::Ansi("one\r\ntwo\r\nthree\r\ncaf\xE9 \x81\x9D\r\n")));
    // The length 24 is passed explicitly (8 for "before\r\n", 4 for "half", 1 for the NUL, 7 for
    // "after\r\n", 4 for "more") because a bare literal would end the string at the NUL.
    WriteFileAtomic(dir.File("nul.txt"), std::string("before\r\nhalf\0after\r\nmore", 24));
    // Everything from the NUL on is dropped, yet the cut line still gets its CR LF.
    EXPECT_EQ(LoadTextFile(dir.File("nul.txt")), "before\r\nhalf\r\n") << "a NUL byte ends the text";
    WriteFileAtomic(dir.File("empty.txt"), "");
    // An empty file loads as empty text, with no CR LF added.
    EXPECT_EQ(LoadTextFile(dir.File("empty.txt")), "");
}

TEST(Loaders, AFileThatCannotBeReadIsReportedWithItsReason) {
    TempDir dir;
    // A directory named with the .txt extension is taken as is by the text loader, so opening it
    // fails with the system's "Is a directory".
    fs::create_directory(dir.File("folder.txt"));
    struct Case {
        const char* name;
        // Each loader takes the name chosen in the dialog and returns the editor text or throws.
        std::string (*load)(const std::string&);
        std::string chosen;
        std::string message;
    } cases[] = {
        {"missing text file, named with the extension tried", LoadTextFile, dir.File("gone"),
         "Cannot open file \"" + dir.File("gone.txt") + "\". No such file or directory"},
        {"missing html file", LoadHtmlFile, dir.File("gone.htm"),
         "Cannot open file \"" + dir.File("gone.htm") + "\". No such file or directory"},
        {"missing rtf file", LoadRtfFile, dir.File("gone"),
         "Cannot open file \"" + dir.File("gone.rtf") + "\". No such file or directory"},
        {"a folder is no file", LoadTextFile, dir.File("folder.txt"),
         "Cannot open file \"" + dir.File("folder.txt") + "\". Is a directory"},
        {"All Files, missing", LoadAnyFile, dir.File("gone"),
         "Cannot open file \"" + dir.File("gone") + "\". No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // A normal return is flagged by ADD_FAILURE; only EFOpenError is caught, so any other
            // exception escapes and fails the test.
            c.load(c.chosen);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& e) {
            // The message names the path actually tried, after the extension rules, e.g. "gone"
            // becomes "gone.txt" for the text loader.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(LoadHtmlFile, Cases) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;
    } cases[] = {
        {"one-line document", "<html><body><p>One</p><p>Two<br>Three</p></body></html>",
         "One\r\n\r\nTwo\r\nThree\r\n\r\n\n"},
        {"without a body tag everything up to the first > goes", "<html><p>One</p></html>\r\n",
         "One\r\n\r\n</html>"},
        {"a sentence broken over two source lines is joined without a space",
         "<BODY bgcolor=white>\n<P>half a\nsentence</P>\n</BODY>\n", "half asentence\r\n\r\n\n"},
        {"other tags and entities stay", "<body><h1>T&amp;C</h1><P class=x>y</P></body>",
         "<h1>T&amp;C</h1><P class=x>y\r\n\r\n\n"},
        {"no tag at all: only the line ends go", "plain\r\ntext\r\n", "plaintext"},
        {"empty file", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The converter removes source line ends ("plain\r\ntext" becomes "plaintext"), which is
        // why a sentence wrapped over two source lines is joined without a space.
        EXPECT_EQ(Escaped(HtmlToEditorText(JoinLines(SplitLines(c.file)))), Escaped(c.text));
    }
}

TEST(LoadRtfFile, Cases) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;
    } cases[] = {
        {"header groups and the line ends between them go",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\r\n{\\colortbl;\\red0;}\r\n\\pard "
         "One\\par\r\nTwo\\PAR\r\n}\r\n",
         "\\pard One\r\nTwo\r\n\r\n"},
        {"a header line ending in a group: text starts right after it",
         "{\\rtf1{\\fonttbl{\\f0 Times;}}a\\par\r\nb\\par\r\n}\r\n", "a\r\nb\r\n\r\n"},
        {"par not before a line end stays", "{\\rtf1{\\f}x\\par y\\par\r\n}", "x\\par y\r\n\r\n"},
        {"no inner group: all but the opening brace is kept", "{\\rtf1 Hello \\b world\\b0\\par\r\n}\r\n",
         "\\rtf1 Hello \\b world\\b0\r\n\r\n"},
        {"no RTF at all is kept whole", "just text\r\n", "just text\r\n"},
        {"only header groups: the scan stops at the closing brace", "{\\rtf1{\\fonttbl x}}\r\n", "\r\n"},
        {"empty file", "", ""},
        {"a single line end is no RTF and is kept", "\r\n", "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Worked case: the font table and colour table groups go along with the line ends after
        // them, each "\par" or "\PAR" directly before a line end becomes a CR LF, and the
        // document's closing "}" line leaves one CR LF at the end.
        EXPECT_EQ(Escaped(RtfToEditorText(JoinLines(SplitLines(c.file)))), Escaped(c.text));
    }
}

// What comes back from saving a text and opening the file again.
TEST(SaveThenOpen, EachFormatGivesTheTextBack) {
    TempDir dir;
    // Save As HTML and RTF read their header files from this folder.
    const std::string data = VARNEL_TEST_DATA_DIR;  // the shipped header files
    // A generated book, a text with Windows-1252 bytes and no final line end, and the empty text
    // cover the usual and the edge cases.
    const std::string texts[] = {
        test::Ansi(test::MakeBook(20000, 7)),
        test::Ansi("line one\r\nline two\r\n\r\n  indented \xE9t\xE9 \x80\x81\r\n\r\n\r\nlast without line end"),
        "",
    };
    // Trailing empty lines are the loaders' own: HTML adds a blank line per
    // closing paragraph tag, RTF one for the document's closing line.
    auto lines = [](std::string_view t) {
        Lines l = SplitLines(t);
        while (!l.empty() && l.back().empty()) l.pop_back();
        return l;
    };
    int n = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(n);
        // A numbered base name per text keeps the three rounds from reading each other's files.
        const std::string base = dir.File(std::to_string(n++) + "book");
        ASSERT_TRUE(SaveAsText(base, text));
        // SplitLines followed by JoinLines gives the input with CR LF line ends and a final CR LF,
        // which is exactly what the text loader returns.
        EXPECT_EQ(LoadTextFile(base), JoinLines(SplitLines(text))) << "plain text is exact";
        ASSERT_TRUE(SaveAsHtml(base, text, data));
        EXPECT_EQ(lines(LoadHtmlFile(base)), lines(text));
        ASSERT_TRUE(SaveAsRtf(base, text, data));
        // Even the empty text comes back with two line ends: the header's own and the one RTF
        // adds.
        if (text.empty())
            EXPECT_EQ(LoadRtfFile(base), "\r\n\r\n") << "the header's own line end";
        else
            EXPECT_EQ(LoadRtfFile(base), JoinLines(SplitLines(text)) + "\r\n") << "RTF adds one line end";
    }
}

TEST(Savers, WriteWholeFilesAtomically) {
    TempDir dir;
    WriteFileAtomic(dir.File("book.txt"), "old");
    ASSERT_TRUE(SaveAsText(dir.File("book"), "new\nlines"));
    // The earlier "old" is fully replaced, and the bare LF in the text is written as CR LF.
    EXPECT_EQ(ReadFileBytes(dir.File("book.txt")), "new\r\nlines\r\n");
    WriteFileAtomic(dir.File("header.htm"), "H");
    ASSERT_TRUE(SaveAsHtml(dir.File("book"), "a", dir.path()));
    // The header file's bytes come first, followed by CR LF, then the body tag, one <P>…</P> line
    // per text line and the closing tags.
    EXPECT_EQ(ReadFileBytes(dir.File("book.htm")), "H\r\n<BODY>\r\n<P>a</P>\r\n</BODY></HTML>\r\n");
    ASSERT_TRUE(SaveAsRtf(dir.File("book"), "a", dir.path()));
    // With no header.rtf in the folder only the body is written: each line ending in \par, then
    // the closing brace.
    EXPECT_EQ(ReadFileBytes(dir.File("book.rtf")), "a\\par\r\n}\r\n");
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    // Four files are expected: book.txt, header.htm, book.htm and book.rtf, so a temporary file
    // left by any save would raise the count.
    EXPECT_EQ(files, 4u) << "no temporary file is left behind";
}

TEST(Savers, AFailedSaveReportsFalseAndKeepsThePreviousFile) {
    TempDir dir;
    // A missing folder: nothing can be written.
    std::string reason;
    EXPECT_FALSE(SaveAsText(dir.File("no/such/book"), "x", &reason));
    // The reason names the path after the extension rules, followed by the system's error text.
    EXPECT_EQ(reason, "Unable to write to " + dir.File("no/such/book.txt") + ": No such file or directory");

    // A header that cannot be read fails the save before anything is written.
    WriteFileAtomic(dir.File("book.htm"), "previous");
    WriteFileAtomic(dir.File("book.rtf"), "previous");
    fs::create_directory(dir.File("data"));
    // Directories in the headers' places make the header reads fail, so the savers must stop
    // before touching the existing book files.
    fs::create_directory(dir.File("data/header.htm"));
    fs::create_directory(dir.File("data/header.rtf"));
    EXPECT_FALSE(SaveAsHtml(dir.File("book"), "x", dir.File("data"), &reason));
    EXPECT_NE(reason.find("Cannot open file"), std::string::npos) << reason;
    // The reason pointer is optional; this call passes none.
    EXPECT_FALSE(SaveAsRtf(dir.File("book"), "x", dir.File("data")));
    // Both earlier files keep their bytes after the failed saves.
    EXPECT_EQ(ReadFileBytes(dir.File("book.htm")), "previous");
    EXPECT_EQ(ReadFileBytes(dir.File("book.rtf")), "previous");

    // A folder in the target's place is not replaced.
    fs::create_directory(dir.File("taken.txt"));
    EXPECT_FALSE(SaveAsText(dir.File("taken"), "x"));
    // The save reports false and the directory occupying book's target name is still there.
    EXPECT_TRUE(fs::is_directory(dir.File("taken.txt")));

    // Only the last path component appears in the message; the dot in the folder does not matter.
    EXPECT_EQ(SaveErrorMessage("/home/u/My.Books/book"), "Error Saving: book");
}

TEST(DocNameFromCaption, Cases) {
    struct Case {
        const char* name;
        const char* caption;
        const char* proposed;
    } cases[] = {
        {"no file in the caption gives no name", "Varnel", ""},
        {"the extension goes", "Varnel (book.txt)", "book"},
        {"only the last extension goes", "Varnel (a.txt.bak)", "a.txt"},
        {"a name without extension stays", "Varnel (book)", "book"},
        {"parentheses in the name stay", "Varnel (book (1).htm)", "book (1)"},
        {"a caption cut after the parenthesis", "Varnel (", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is taken between the first "(" and the last ")", then only its last extension
        // is removed, so "book (1).htm" gives "book (1)".
        EXPECT_EQ(DocNameFromCaption(c.caption), c.proposed);
    }
    // CaptionFor and DocNameFromCaption together drop the folder and the extension, giving "Emma".
    EXPECT_EQ(DocNameFromCaption(CaptionFor("/x/My.Books/Emma.TXT")), "Emma");
}

}  // namespace
}  // namespace varnel
