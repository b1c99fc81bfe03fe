// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/Settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "TestSupport.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/ProfileFile.h"

namespace varnel {

// Lets gtest print a TConfig when a comparison fails. For each tag name it prints that tag's on
// and off entries from the HTML, RTF and TXT lists, at indexes 2i and 2i+1. Where a list is too
// short it prints ?, so a list of the wrong size shows up instead of being read past its end.
void PrintTo(const TConfig& s, std::ostream* os) {
    *os << "{CurrentPath=" << s.CurrentPath << " DefaultExt=" << s.DefaultExt << " UseSpaces=" << s.UseSpaces
        << " NumSpaces=" << s.NumSpaces << " tags:";
    for (std::size_t i = 0; i < s.TagNames.size(); ++i) {
        *os << " " << s.TagNames[i] << "[";
        for (const auto* list : {&s.HtmlTags, &s.RtfTags, &s.TxtTags})
            for (std::size_t k = 2 * i; k < 2 * i + 2; ++k)
                *os << "'" << (k < list->size() ? test::Escaped((*list)[k]) : "?") << "'";
        *os << "]";
    }
    *os << "}";
}

namespace {

using test::TempDir;

void WriteIni(const TempDir& dir, const std::string& text) { WriteFileAtomic(dir.File("varnel.ini"), text); }

// Each read starts from a fresh TConfig, so values come only from the defaults and the file.
TConfig Read(const TempDir& dir) {
    TConfig s;
    ReadSettings(s, dir.path());
    return s;
}

// Without varnel.ini every field takes its default, and the current path is the folder itself,
// ending in a slash.
TEST(Settings, DefaultsWithoutAFile) {
    TempDir dir;
    TConfig s = Read(dir);
    EXPECT_EQ(s.CurrentPath, dir.path());
    EXPECT_EQ(s.CurrentPath.back(), '/');
    EXPECT_EQ(s.DefaultExt, 1);
    EXPECT_TRUE(s.UseSpaces);
    EXPECT_EQ(s.NumSpaces, 2);
    EXPECT_TRUE(s.TagNames.empty());
    EXPECT_TRUE(s.HtmlTags.empty());
}

// Each case writes only the keys shown, and every other value must stay at its default of 1, true
// or 2. Hex forms are taken, so "$A" is 10 and "0x3" is 3. A value that is no integer, or is
// empty, keeps the default.
TEST(Settings, ValueRules) {
    struct Case {
        const char* name;
        const char* ini;
        int defaultExt;
        bool useSpaces;
        int numSpaces;
    } cases[] = {
        {"UseTabs 1 wins over UseSpaces", "[Indent]\r\nUseTabs=1\r\nUseSpaces=1\r\n", 1, false, 2},
        {"UseTabs abc is no integer: default", "[Indent]\r\nUseTabs=abc\r\n", 1, true, 2},
        {"any non-zero integer is true", "[Indent]\r\nUseTabs=-5\r\n", 1, false, 2},
        {"hex 0x3", "[General]\r\nDefaultExt=0x3\r\n", 3, true, 2},
        {"empty value gives the default", "[General]\r\nDefaultExt=\r\n", 1, true, 2},
        {"negative NumSpaces is kept", "[Indent]\r\nNumSpaces=-1\r\n", 1, true, -1},
        {"names ignore case", "[GENERAL]\r\ndefaultext=4\r\n[indent]\r\nNUMSPACES=8\r\n", 4, true, 8},
        {"blanks around key and value", "[General]\r\n  DefaultExt =  2  \r\n", 2, true, 2},
        {"decimal with $ is hex too", "[General]\r\nDefaultExt=$A\r\n", 10, true, 2},
        {"0x alone is no integer", "[General]\r\nDefaultExt=0x\r\n", 1, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteIni(dir, c.ini);
        TConfig s = Read(dir);
        EXPECT_EQ(s.DefaultExt, c.defaultExt);
        EXPECT_EQ(s.UseSpaces, c.useSpaces);
        EXPECT_EQ(s.NumSpaces, c.numSpaces);
    }
}

// Tag 3 is never read because Tag 2 is missing, so there is one tag. That tag gets two entries, on
// and off, in every tag list. The RTF key is found though written in lower case, its trailing
// blank is trimmed, and the missing off key and TXT keys give empty strings.
TEST(Settings, TagListStopsAtAGap) {
    TempDir dir;
    WriteIni(dir,
             "[Tag Names]\r\nTag 1=Bold\r\nTag 3=Italic\r\n"
             "[HTML Tags]\r\nBold_On=<b>\r\nBold_Off=</b>\r\n"
             "[RTF Tags]\r\nbold_on={\\b \r\n");
    TConfig s = Read(dir);
    EXPECT_EQ(s.TagNames, std::vector<std::string>{"Bold"});
    EXPECT_EQ(s.HtmlTags, (std::vector<std::string>{"<b>", "</b>"}));
    EXPECT_EQ(s.RtfTags, (std::vector<std::string>{"{\\b", ""})) << "missing keys give empty entries";
    EXPECT_EQ(s.TxtTags, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Read(dir), s) << "reading twice gives the same table";
}

// Three tags, so each tag list holds six entries; the TXT list has a byte above 127 and an empty
// value to round-trip.
TConfig Sample(const TempDir& dir) {
    TConfig s;
    s.CurrentPath = dir.path() + "books/";
    s.DefaultExt = 2;
    s.UseSpaces = false;
    s.NumSpaces = 5;
    s.TagNames = {"Bold", "Italic", "Chapter"};
    s.HtmlTags = {"<b>", "</b>", "<i>", "</i>", "<h1>", "</h1>"};
    s.RtfTags = {"{\\b", "}", "{\\i", "}", "", ""};
    s.TxtTags = {"*", "*", "_", "_", "\xA7", ""};
    return s;
}

// The file starts with a comment, a section and a key the settings do not know, plus tag names and
// an HTML key that the new tags replace.
TEST(Settings, WriteThenReadGivesTheSameRecordAndKeepsUnknownKeys) {
    TempDir dir;
    WriteIni(dir,
             "; my notes\r\n[Window]\r\nLeft=10\r\n[General]\r\nMine=keep\r\n"
             "[Tag Names]\r\nTag 1=Old\r\nTag 2=Gone\r\n[HTML Tags]\r\nGone_On=<x>\r\n");
    TConfig s = Sample(dir);
    WriteSettings(s, dir.path());
    TConfig back = Read(dir);
    EXPECT_EQ(back, s);

    ProfileFile ini(dir.File("varnel.ini"));
    EXPECT_EQ(ini.ReadString("Window", "Left", ""), "10");
    EXPECT_EQ(ini.ReadString("General", "Mine", ""), "keep");
    // UseSpaces false is written as UseSpaces=0 and also as UseTabs=1, the key that wins when both
    // are read.
    EXPECT_EQ(ini.ReadString("Indent", "UseSpaces", ""), "0") << "written though never read";
    EXPECT_EQ(ini.ReadString("Indent", "UseTabs", ""), "1");
    EXPECT_EQ(ini.ReadString("HTML Tags", "Gone_On", "missing"), "missing") << "tag sections are rewritten";
    EXPECT_EQ(ini.Text().rfind("; my notes", 0), 0u) << "comment kept in place";
}

TEST(Settings, FreshFileHasTheSectionsInOrder) {
    TempDir dir;
    WriteSettings(Sample(dir), dir.path());
    std::string text = ReadFileBytes(dir.File("varnel.ini"));
    std::size_t last = 0;
    for (const char* section : {"[General]", "[Indent]", "[Tag Names]", "[HTML Tags]", "[RTF Tags]", "[TXT Tags]"}) {
        std::size_t at = text.find(section);
        ASSERT_NE(at, std::string::npos) << section;
        EXPECT_GE(at, last) << section;
        last = at;
    }
    EXPECT_NE(text.find("Tag 1=Bold\r\nTag 2=Italic\r\nTag 3=Chapter\r\n"), std::string::npos);
}

TEST(ProfileFile, LookupsAfterWritesAnywhereFollowTheFirstSectionAndKey) {
    // The key index must give what a walk over the lines gives: the first
    // section of a name, the first key of a name in it, case ignored, also
    // after keys are added in the middle and sections erased.
    TempDir dir;
    WriteIni(dir, "[A]\r\nk=1\r\nK=2\r\n\r\n[b]\r\nx=7\r\n[a]\r\nk=3\r\nonly=4\r\n");
    ProfileFile ini(dir.File("varnel.ini"));
    EXPECT_EQ(ini.ReadString("a", "K", "-"), "1");
    EXPECT_EQ(ini.ReadString("A", "only", "-"), "-") << "keys of a repeated section are not seen";
    ini.WriteString("a", "new", "5");  // added in the middle of the file
    ini.WriteString("B", "y", "8");
    // Writes go to the first section of the name. The new key is placed after the last key of the
    // first [A], before its blank line, and the replaced line takes the key's case as written,
    // K=9.
    ini.WriteString("A", "K", "9");  // replaces the first k
    EXPECT_EQ(ini.ReadString("a", "new", "-"), "5");
    EXPECT_EQ(ini.ReadString("b", "Y", "-"), "8");
    EXPECT_EQ(ini.ReadString("b", "x", "-"), "7");
    EXPECT_EQ(ini.Text(), "[A]\r\nK=9\r\nK=2\r\nnew=5\r\n\r\n[b]\r\nx=7\r\ny=8\r\n[a]\r\nk=3\r\nonly=4\r\n");
    // Erasing removes both the [A] and the [a] sections, as the final text shows, and a new
    // section is added at the end with its keys in the order written.
    ini.EraseSection("a");
    EXPECT_EQ(ini.ReadString("A", "k", "-"), "-");
    ini.WriteString("c", "z", "1");
    ini.WriteString("c", "w", "2");
    EXPECT_EQ(ini.ReadString("C", "W", "-"), "2");
    EXPECT_EQ(ini.Text(), "[b]\r\nx=7\r\ny=8\r\n[c]\r\nz=1\r\nw=2\r\n");
}

// The two names differ only in case, which key lookups ignore, so the second tag's values
// overwrite the first and both read back as <strong>.
TEST(Settings, TagNamesDifferingInCaseShareKeys) {
    TempDir dir;
    TConfig s = Sample(dir);
    s.TagNames = {"Bold", "BOLD"};
    s.HtmlTags = {"<b>", "</b>", "<strong>", "</strong>"};
    s.RtfTags = s.TxtTags = {"", "", "", ""};
    WriteSettings(s, dir.path());
    TConfig back = Read(dir);
    EXPECT_EQ(back.HtmlTags, (std::vector<std::string>{"<strong>", "</strong>", "<strong>", "</strong>"}));
}

TEST(Settings, LongValuesAreCutAt2047) {
    TempDir dir;
    TConfig s = Sample(dir);
    s.HtmlTags[0] = std::string(3000, 'x');
    WriteSettings(s, dir.path());
    // A 3000-character value reads back as its first 2047 characters.
    EXPECT_EQ(Read(dir).HtmlTags[0], std::string(2047, 'x'));
}

TEST(Settings, ReadOnlyFolderReportsAndKeepsTheOldFile) {
    TempDir dir;
    WriteIni(dir, "[General]\r\nDefaultExt=3\r\n");
    // A file the user may write is written in place in a read-only folder;
    // here neither the folder nor the file may be written.
    chmod(dir.File("varnel.ini").c_str(), 0444);
    // With the folder at 0555 no new file can be made in it, and with the file at 0444 it cannot
    // be opened for writing either.
    chmod(dir.path().c_str(), 0555);
    // Root may write anywhere: the write is tried by an unprivileged child.
    auto attempt = [&dir]() -> std::string {
        try {
            WriteSettings(Sample(dir), dir.path());
            return "no error";
        } catch (const EWriteError& e) {
            return e.what();
        }
    };
    std::string expected = "Unable to write to " + dir.File("varnel.ini");
    if (geteuid() != 0) {
        EXPECT_EQ(attempt(), expected);
    } else {
        // As root, the write is tried in a forked child that drops to user and group 65534 and
        // reports by exit code; the parent waits and checks that the child exited normally with 0.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            _exit(attempt() == expected ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong or no error, 3: could not drop privileges";
    }
    // Write permission is given back to the folder before the file is read, and the old content
    // must be unchanged.
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(ReadFileBytes(dir.File("varnel.ini")), "[General]\r\nDefaultExt=3\r\n");
}

TEST(Settings, FailedWriteKeepsTheOldFileWhole) {
    TempDir dir;
    TConfig old = Sample(dir);
    old.NumSpaces = 3;
    WriteSettings(old, dir.path());
    const std::string oldBytes = ReadFileBytes(dir.File("varnel.ini"));
    // The file size limit makes write() fail after 16 bytes: a disk filling
    // up in the middle of the new file.
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Past the size limit the kernel sends SIGXFSZ, which by default ends the process; ignoring it
    // makes write() fail with an error instead. Both the limit and the handler are restored right
    // after the attempt.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(WriteSettings(Sample(dir), dir.path()), EWriteError);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(test::Escaped(ReadFileBytes(dir.File("varnel.ini"))), test::Escaped(oldBytes));
    EXPECT_EQ(Read(dir), old);
    // No temporary file is left behind.
    std::size_t entries = 0;
    // Only varnel.ini itself may remain in the folder after the failed write.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);

    // A target that is a folder cannot be replaced: the write fails for root too.
    TempDir other;
    mkdir(other.File("varnel.ini").c_str(), 0755);
    EXPECT_THROW(WriteSettings(Sample(other), other.path()), EWriteError);
    EXPECT_TRUE(std::filesystem::is_directory(other.File("varnel.ini")));
}

TEST(FileIO, AtomicWriteReplacesAndKeepsPermissions) {
    TempDir dir;
    std::string path = dir.File("book.txt");
    WriteFileAtomic(path, "one");
    chmod(path.c_str(), 0640);
    // The content holds a NUL, so it is given with an explicit length of 9; the rewrite must keep
    // the 0640 mode set on the file it replaces.
    WriteFileAtomic(path, std::string("two\0three", 9));
    EXPECT_EQ(ReadFileBytes(path), std::string("two\0three", 9));
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    try {
        ReadFileBytes(dir.File("missing.txt"));
        FAIL();
    } catch (const EFOpenError& e) {
        // The message names the path in quotes, followed by the system's text for the failure.
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + dir.File("missing.txt") + "\". No such file or directory");
    }
}

}  // namespace
}  // namespace varnel
