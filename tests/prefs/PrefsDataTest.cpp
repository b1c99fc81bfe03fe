// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "prefs/PrefsData.h"

namespace varnel {
namespace {

using test::Escaped;
using test::TempDir;

// Each name must pass TagNameProblem against a table holding only "Italic" and must also survive a
// write and read of varnel.ini unchanged. That covers names with semicolons, brackets, a lone
// quote, an apostrophe, a tab inside and a Windows-1252 byte.
TEST(TagNames, AcceptedNamesReadBackAsWritten) {
    // Each is written as the only tag, with texts, and must come back whole.
    const char* names[] = {"Bold", "Big Bold", "x_On", "a;b", "a[b]", "Caf\xE9", "\"half", "it's", "a\tb"};
    for (const char* name : names) {
        SCOPED_TRACE(Escaped(name));
        EXPECT_EQ(TagNameProblem(name, {"Italic"}), "");
        TempDir dir;
        TConfig s;
        // s starts from what ReadSettings gives for an empty folder, so the fields not set below
        // hold values a read produces, and the comparison at the end turns on the tag table.
        ReadSettings(s, dir.path());
        // The tested name sits between two others, so it is read back neither first nor last. Each
        // of the three tables holds two entries per tag, on then off, in the order of TagNames.
        s.TagNames = {"Italic", name, "Under"};
        s.HtmlTags = {"<i>", "</i>", "<b>", "</b>", "<u>", "</u>"};
        s.RtfTags = {"\\i", "\\i0", "\\b", "\\b0", "\\ul", "\\ul0"};
        s.TxtTags = {"[i]", "[/i]", "[b]", "[/b]", "_", "_"};
        WriteSettings(s, dir.path());
        TConfig back;
        ReadSettings(back, dir.path());
        EXPECT_EQ(back, s);
    }
}

// The reason string is part of the contract: each refused name is matched against the exact
// sentence shown to the user.
TEST(TagNames, NamesVarnelIniCannotKeepAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        std::string tag;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "A tag needs a name."},
        {"leading space", " Bold", "A tag name cannot begin or end with a space."},
        {"trailing space", "Bold ", "A tag name cannot begin or end with a space."},
        {"leading tab", "\tBold", "A tag name cannot begin or end with a space."},
        {"line end inside", "a\r\nb", "A tag name cannot hold a line end."},
        {"lone LF inside", "a\nb", "A tag name cannot hold a line end."},
        {"equals sign", "a=b", "A tag name cannot hold \"=\"."},
        {"section bracket first", "[b", "A tag name cannot begin with \"[\" or \";\"."},
        {"comment mark first", ";b", "A tag name cannot begin with \"[\" or \";\"."},
        {"in double quotes", "\"b\"", "A tag name cannot be enclosed in quotation marks."},
        {"in single quotes", "'b'", "A tag name cannot be enclosed in quotation marks."},
        {"longer than a value", std::string(2048, 'x'), "A tag name can be at most 2047 characters long."},
        {"same name, other case", "BOLD",
         "There is already a tag named \"Bold\" (capitals and small letters count as the same)."},
        {"same accented name, other case", "\xC9t\xE9",
         "There is already a tag named \"\xE9t\xE9\" (capitals and small letters count as the same)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The duplicate check folds letter case, including the Windows-1252 accented pair \xC9 and
        // \xE9. The reason quotes the name already stored, not the one typed, so "BOLD" is
        // reported as "Bold".
        EXPECT_EQ(TagNameProblem(c.tag, {"Italic", "Bold", "\xE9t\xE9"}), c.reason);
    }
}

// ReadHeaderEdit gives LF-separated text with one final line end dropped, and HeaderFileBytes ends
// every line with CR LF. For example, "a\r\n\r\n" reads as "a\n" and writes back as "a\r\n\r\n",
// so the empty last line is kept.
TEST(PrefsHeaders, FileAndEditRoundTrip) {
    struct Case {
        const char* name;
        std::string file;  // as on disk; nullptr-like "missing" below
        std::string edit;
        std::string written;
    };
    const Case cases[] = {
        {"lines with CR LF", "<html>\r\n<body>\r\n", "<html>\n<body>", "<html>\r\n<body>\r\n"},
        {"a last empty line is kept", "a\r\n\r\n", "a\n", "a\r\n\r\n"},
        {"a last line without line end gains one", "a\r\nb", "a\nb", "a\r\nb\r\n"},
        {"lone LF and CR become CR LF", "a\nb\rc\r\n", "a\nb\nc", "a\r\nb\r\nc\r\n"},
        {"an empty file gives an empty edit", "", "", ""},
        {"Windows-1252 bytes pass", "caf\xE9\x81\r\n", "caf\xE9\x81", "caf\xE9\x81\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFileAtomic(dir.File("header.htm"), c.file);
        std::string edit = ReadHeaderEdit(dir.File("header.htm"));
        EXPECT_EQ(Escaped(edit), Escaped(c.edit));
        EXPECT_EQ(Escaped(HeaderFileBytes(edit)), Escaped(c.written));
    }
    // A missing header reads as empty. An existing path that cannot be opened, here a folder,
    // throws EFOpenError instead.
    TempDir dir;
    EXPECT_EQ(ReadHeaderEdit(dir.File("header.htm")), "") << "a missing file leaves the edit empty";
    // An existing header that cannot be read is reported, never shown empty
    // (Ok would then replace it by nothing).
    std::filesystem::create_directory(dir.File("header.rtf"));
    EXPECT_THROW(ReadHeaderEdit(dir.File("header.rtf")), EFOpenError);
}

// ApplyGeneralPrefs stores the path, the extension and UseSpaces before it parses the number of
// spaces. A bad number therefore throws EConvertError after those three have changed, while
// NumSpaces keeps its old 2.
TEST(PrefsOk, BadNumberOfSpacesKeepsTheFirstThreeValues) {
    TConfig s;
    s.CurrentPath = "/old/";
    s.DefaultExt = 1;
    s.UseSpaces = true;
    s.NumSpaces = 2;
    try {
        ApplyGeneralPrefs(s, "/new/", 3, false, "2x");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'2x' is not a valid integer value");
    }
    EXPECT_EQ(s.CurrentPath, "/new/");
    EXPECT_EQ(s.DefaultExt, 3);
    EXPECT_FALSE(s.UseSpaces);
    EXPECT_EQ(s.NumSpaces, 2);
    // Leading blanks are accepted, and a negative count is stored as given.
    ApplyGeneralPrefs(s, "/new/", 3, true, "  -4");
    EXPECT_EQ(s.NumSpaces, -4);
}

// A row with an empty name is dropped together with its HTML, RTF and text marks, so each table
// keeps exactly two entries per stored tag. Empty marks of a named row are still stored.
TEST(PrefsOk, RowsWithoutANameAreNotStored) {
    TempDir dir;
    TConfig s;
    ReadSettings(s, dir.path());
    std::vector<TagRow> rows = {
        {"Bold", {"<b>", "</b>"}, {"\\b ", "\\b0 "}, {"*", "*"}},
        {"", {"x", "y"}, {"", ""}, {"", ""}},  // the row Add leaves below
        {"Italic", {"<i>", "</i>"}, {"", ""}, {"_", "_"}},
    };
    StoreTagsAndHeaders(s, rows, "<html>\n<body>", "{\\rtf1", dir.path());
    EXPECT_EQ(s.TagNames, (std::vector<std::string>{"Bold", "Italic"}));
    EXPECT_EQ(s.HtmlTags, (std::vector<std::string>{"<b>", "</b>", "<i>", "</i>"}));
    EXPECT_EQ(s.RtfTags, (std::vector<std::string>{"\\b ", "\\b0 ", "", ""}));
    EXPECT_EQ(s.TxtTags, (std::vector<std::string>{"*", "*", "_", "_"}));
    TConfig back;
    ReadSettings(back, dir.path());
    EXPECT_EQ(back.TagNames, s.TagNames) << "the tag after the empty row survives a restart";
    EXPECT_EQ(back.HtmlTags, s.HtmlTags);
    // Both headers are written with CR LF line ends, and each gains a final line end.
    EXPECT_EQ(Escaped(ReadFileBytes(dir.File("header.htm"))), Escaped("<html>\r\n<body>\r\n"));
    EXPECT_EQ(Escaped(ReadFileBytes(dir.File("header.rtf"))), Escaped("{\\rtf1\r\n"));
}

TEST(PrefsOk, AHeaderThatCannotBeWrittenStopsBeforeTheSettings) {
    TempDir dir;
    const std::string ini = "[General]\r\nDefaultExt=2\r\n";
    WriteFileAtomic(dir.File("varnel.ini"), ini);
    WriteFileAtomic(dir.File("header.htm"), "old\r\n");
    // A folder in the way: no file can be put there, not even by root.
    std::filesystem::create_directory(dir.File("header.rtf"));
    TConfig s;
    ReadSettings(s, dir.path());
    try {
        // header.htm is written before header.rtf fails. The EWriteError stops the call before
        // varnel.ini is touched, which is why the htm header already holds the new text below.
        StoreTagsAndHeaders(s, {{"Bold", {"<b>", "</b>"}, {}, {}}}, "new", "rtf", dir.path());
        FAIL() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir.File("header.rtf"));
    }
    EXPECT_EQ(ReadFileBytes(dir.File("varnel.ini")), ini) << "varnel.ini is not written";
    EXPECT_EQ(ReadFileBytes(dir.File("header.htm")), "new\r\n") << "the other header is whole";
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("header.rtf")));
    // Only varnel.ini, header.htm and the header.rtf folder remain, so the failed write left no
    // temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3)
        << "no temporary file left";
}

}  // namespace
}  // namespace varnel
