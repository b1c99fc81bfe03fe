// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The Tags menu's commands through the real varnel-batch: listed, and run on
// a book with the tag table of the data folder's varnel.ini.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TestSupport.h"
#include "core/FileIO.h"

namespace varnel {
namespace {

// Standard output of a shell command line, and its exit status.
std::string RunShell(const std::string& line, int& status) {
    std::string out;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    status = ::pclose(pipe);
    return out;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

TEST(TagCommandsBatch, ListedAndRunWithTheDataFoldersTagTable) {
    const std::string batch = Quoted(VARNEL_BATCH_EXE);
    int status = -1;
    const std::string list = RunShell(batch + " --list", status);
    EXPECT_EQ(status, 0);
    for (const char* caption : {"Rtf 2 Html", "Rtf 2 Text", "Html 2 Rtf", "Html 2 Text", "Text 2 Html",
                                "Text 2 Rtf", "Strip HTML Tags", "Strip RTF Tags", "Strip Text Tags"})
        EXPECT_NE(list.find(std::string(caption) + "\n"), std::string::npos) << caption;

    test::TempDir dir;
    WriteFileAtomic(dir.File("varnel.ini"),
                    "[Tag Names]\r\nTag 1=Bold\r\n[HTML Tags]\r\nBold_On=<b>\r\nBold_Off=</b>\r\n"
                    "[TXT Tags]\r\nBold_On=[b]\r\nBold_Off=[/b]\r\n");
    WriteFileAtomic(dir.File("book.txt"), "A [b]bold[/b] word &amp; <i>more</i>\r\n");
    const std::string text2html =
        RunShell(batch + " --data " + Quoted(dir.path()) + " --run 'Text 2 Html' " + Quoted(dir.File("book.txt")) + " -",
            status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::Escaped(text2html), test::Escaped("A <b>bold</b> word &amp; <i>more</i>\r\n"));
    const std::string stripped = RunShell(batch + " --data " + Quoted(dir.path()) +
                                         " --run 'Strip HTML Tags' --run 'Strip Text Tags' " +
                                         Quoted(dir.File("book.txt")) + " -",
                                     status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::Escaped(stripped), test::Escaped("A bold word & more\r\n"));
    // varnel-batch never writes varnel.ini.
    EXPECT_EQ(ReadFileBytes(dir.File("varnel.ini")).find("General"), std::string::npos);
}

// The tag table shipped in the program's varnel.ini converts headings, bold
// and italic between the three notations out of the box, and back.
TEST(TagCommandsBatch, TheShippedTableConvertsOutOfTheBox) {
    const std::string batch = Quoted(VARNEL_BATCH_EXE);
    test::TempDir dir;
    struct Case {
        const char* command;
        const char* in;
        const char* out;
    } cases[] = {
        {"Text 2 Html", "[h]Title[/h] a [b]bold[/b] and [I]italic[/I] word\r\n",
         "<H2>Title</H2> a <B>bold</B> and <I>italic</I> word\r\n"},
        {"Html 2 Rtf", "<H2>Title</H2> a <b>bold</b> and <I>italic</I> word\r\n",
         "\\fs32\\b Title\\b0\\fs24  a \\b bold\\b0  and \\i italic\\i0  word\r\n"},
        {"Rtf 2 Html", "\\fs32\\b Title\\b0\\fs24  a \\b bold\\b0  and \\i italic\\i0  word\r\n",
         "<H2>Title</H2> a <B>bold</B> and <I>italic</I> word\r\n"},
        {"Html 2 Text", "<H2>Title</H2> a <B>bold</B>\r\n", "[h]Title[/h] a [b]bold[/b]\r\n"},
        {"Strip Text Tags", "[h]Title[/h] a [b]bold[/b]\r\n", "Title a bold\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        WriteFileAtomic(dir.File("in.txt"), c.in);
        int status = -1;
        // No --data: the program's own data folder.
        const std::string out =
            RunShell(batch + " --run " + Quoted(c.command) + " " + Quoted(dir.File("in.txt")) + " -", status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(test::Escaped(out), test::Escaped(c.out));
    }
}

}  // namespace
}  // namespace varnel
