// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// varnel-batch end to end: formats by extension and by option, standard
// input and output, PalmDoc titles, a book through all four formats, and
// Doc files exchanged with txt2pdbdoc.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchCases.h"
#include "core/FileIO.h"
#include "core/TextRules.h"
#include "formats/DocFile.h"
#include "formats/OpenSave.h"
#include "formats/Renderers.h"

namespace varnel {
namespace {

using namespace test;

// ---- formats by extension and by option ----
std::vector<Case> FormatCases() {
    const std::string book = test::MakeBook(20000, 3);
    std::vector<Case> cases = {
        {"plain text in, plain text out: lines end as the input's first line end, the last as it did",
         {{"in.txt", "a\nb\rc"}},
         {"@in.txt", "@out.txt"},
         0,
         "",
         {{"out.txt", "a\nb\nc"}},
         {}},
        {"an unknown extension is plain text, written under exactly its name",
         {{"in.md", "# A\r\n"}},
         {"@in.md", "@out.text"},
         0,
         "",
         {{"out.text", "# A\r\n"}},
         {}},
        {".PDB in capitals is a Doc file, both ways",
         {{"IN.PDB", DocBytes(book)}},
         {"@IN.PDB", "@OUT.PDB"},
         0,
         "",
         {{"OUT.PDB", book, true}},
         {}},
        {"a Doc file to plain text",
         {{"in.pdb", DocBytes(book)}},
         {"@in.pdb", "@out.txt"},
         0,
         "",
         {{"out.txt", book}},
         {}},
        {".htm output: the text under header.htm from --data",
         {kData[0], kData[1], {"in.txt", kPara}},
         {"--data", "@data", "@in.txt", "@out.htm"},
         0,
         "",
         {{"out.htm", kParaHtml}},
         {}},
        {".HTML output is HTML too",
         {kData[0], kData[1], {"in.txt", kPara}},
         {"--data", "@data", "@in.txt", "@out.HTML"},
         0,
         "",
         {{"out.HTML", kParaHtml}},
         {}},
        {".rtf output: the text under header.rtf from --data",
         {kData[0], kData[1], {"in.txt", kPara}},
         {"--data", "@data/", "@in.txt", "@out.Rtf"},
         0,
         "",
         {{"out.Rtf", kParaRtf}},
         {}},
        {".Html input: head and tags go as Open does",
         {{"in.Html", "<html><head><title>x</title></head><body><p>One</p>Two<br>Three</body></html>\r\n"}},
         {"@in.Html", "-"},
         0,
         "One\r\n\r\nTwo\r\nThree\r\n",
         {},
         {}},
        {".rtf input: header groups and paragraph marks go as Open does",
         {{"in.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\r\nOne\\par\r\nTwo\\par\r\n}"}},
         {"@in.rtf", "-"},
         0,
         "One\r\nTwo\r\n\r\n",
         {},
         {}},
        {"--from and --to win over the extensions",
         {kData[0], kData[1], {"in.dat", kParaHtml}},
         {"--from", "htm", "--to", "RTF", "--data", "@data", "@in.dat", "@out.txt"},
         0,
         "",
         {{"out.txt",
           "{\\rtf1{\\fonttbl{\\f0 Times;}}One line\\par\r\nsecond\\par\r\n\\par\r\nTwo\\par\r\n"
           "\\par\r\n\\par\r\n\\par\r\n}\r\n"}},
         {}},
        {"--from pdb reads the name as given, no extension added",
         {{"book", DocBytes(kPara)}},
         {"--from", "pdb", "@book", "-"},
         0,
         kPara,
         {},
         {}},
        {"--to pdb writes a Doc file under a .txt name",
         {{"in.txt", kPara}},
         {"--to", "pdb", "@in.txt", "@out.txt"},
         0,
         "",
         {{"out.txt", kPara, true}},
         {}},
        {"the program's own folder is the default data folder",
         {{"in.txt", "x\r\n"}},
         {"@in.txt", "@out.htm"},
         0,
         "",
         {{"out.htm", Relined(ReadFileBytes(kProgramData + "header.htm")) +
                          "<BODY>\r\n<P>x<BR>\r\n</P>\r\n</BODY></HTML>\r\n"}},
         {}},
    };
    return cases;
}

// ---- standard output ----
std::vector<Case> StandardOutputCases() {
    std::vector<Case> cases = {
        {"- writes the text's bytes as they are without --to",
         {{"in.txt", kPara}},
         {"@in.txt", "-"},
         0,
         kPara,
         {},
         {}},
        {"- with --to htm writes the HTML file's bytes",
         {{"in.txt", "x\r\n"}},
         {"--to", "htm", "@in.txt", "-"},
         0,
         Relined(ReadFileBytes(kProgramData + "header.htm")) +
             "<BODY>\r\n<P>x<BR>\r\n</P>\r\n</BODY></HTML>\r\n",
         {},
         {}},
    };
    return cases;
}

TEST(Batch, StandardInputAndOutputInEveryFormat) {
    TempDir dir;
    const std::string text = "First line\r\n\r\nSecond \xE9\r\n";
    Put(dir, "in.txt", text);
    Put(dir, "in.pdb", DocBytes(text));
    // Standard input as plain text (the default) and as PalmDoc.
    Outcome o = RunProgram(kBatch, {"-", dir.File("out.txt")}, nullptr, dir.File("in.txt").c_str());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), text);
    o = RunProgram(kBatch, {"--from", "pdb", "-", dir.File("back.txt")}, nullptr, dir.File("in.pdb").c_str());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFileBytes(dir.File("back.txt")), text);
    // --to pdb - writes a PalmDoc book that reads back to the text, titled
    // after the input; --to rtf - writes the RTF file's bytes.
    o = RunBatch({"--to", "pdb", "@in.txt", "-"}, dir);
    EXPECT_EQ(o.status, 0) << o.err;
    Put(dir, "piped.pdb", o.out);
    TDocFile piped = TDocFile::CreateFromFile(dir.File("piped.pdb"));
    EXPECT_EQ(piped.GetText(), text);
    EXPECT_EQ(piped.Header.Name, "in");
    o = RunBatch({"--to", "rtf", "@in.txt", "-"}, dir);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, TextToRtf(text, kProgramData));
    EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"in.txt", "in.pdb", "out.txt", "back.txt", "piped.pdb"}))
        << "no scratch file is left in the folder";
}

// A PalmDoc book's title is its file's name without folder and extension,
// cut to 31 characters.
TEST(Batch, PalmDocTitleIsTheFileName) {
    TempDir dir;
    Put(dir, "in.txt", "x\r\n");
    Put(dir, "o/", "");
    for (const auto& [name, title] : std::vector<std::pair<std::string, std::string>>{
             {"o/ch.1.pdb", "ch.1"},
             {"o/The long and winding road to nowhere.PDB", "The long and winding road to no"}}) {
        SCOPED_TRACE(name);
        const Outcome o = RunBatch({"--to", "pdb", "@in.txt", "@" + name}, dir);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(TDocFile::CreateFromFile(dir.File(name)).Header.Name, title);
    }
}

TEST(Batch, Formats) {
    RunCases(FormatCases());
}
TEST(Batch, StandardOutput) {
    RunCases(StandardOutputCases());
}

// A book through all four formats, each step a separate run reading what the
// one before wrote: txt -> pdb -> htm -> rtf -> txt. Text and PalmDoc keep the
// text exactly; HTML and RTF give what Open makes of what Save As wrote,
// which for a book of paragraphs is the book with empty lines added at its end.
TEST(Batch, BookRoundTripsThroughAllFourFormats) {
    TempDir dir;
    const std::string book = test::MakeBook(300000, 7);
    Put(dir, "book.txt", book);
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{{"book.txt", "book.pdb"},
                                                                                  {"book.pdb", "book.htm"},
                                                                                  {"book.htm", "book.rtf"},
                                                                                  {"book.rtf", "back.txt"}}) {
        const Outcome o = RunBatch({"@" + in, "@" + out}, dir);
        ASSERT_EQ(o.status, 0) << in << " -> " << out << ": " << o.err;
        EXPECT_EQ(o.err, "");
    }
    EXPECT_EQ(DocText(dir.File("book.pdb")), book) << "text and PalmDoc keep the text exactly";
    // The renderers take and give the editor's UTF-8; the files are
    // Windows-1252.
    EXPECT_EQ(ReadFileBytes(dir.File("book.htm")),
              EncodeCp1252(TextToHtml(test::Ansi(book), kProgramData), ReferenceStyle::Html));

    const std::string fromHtml = HtmlToEditorText(LoadAnyFile(dir.File("book.htm")));
    EXPECT_EQ(ReadFileBytes(dir.File("book.rtf")),
              EncodeCp1252(TextToRtf(fromHtml, kProgramData), ReferenceStyle::Rtf));
    const std::string back = ReadFileBytes(dir.File("back.txt"));
    EXPECT_EQ(back, EncodeCp1252(Relined(RtfToEditorText(LoadAnyFile(dir.File("book.rtf")))),
                                 ReferenceStyle::Html));

    Lines bookLines = SplitLines(book), backLines = SplitLines(back);
    ASSERT_GE(backLines.size(), bookLines.size());
    EXPECT_TRUE(std::equal(bookLines.begin(), bookLines.end(), backLines.begin()))
        << "every line of the book comes back, in order";
    EXPECT_TRUE(std::all_of(backLines.begin() + static_cast<std::ptrdiff_t>(bookLines.size()),
                            backLines.end(), [](std::string_view l) { return l.empty(); }))
        << "only empty lines are added, at the end";

    // And back to PalmDoc: the Doc file of the round-tripped text.
    ASSERT_EQ(RunBatch({"@back.txt", "@back.pdb"}, dir).status, 0);
    EXPECT_EQ(DocText(dir.File("back.pdb")), back);
}

std::optional<std::string> FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = rest.find(':', start);
        if (end == std::string::npos) end = rest.size();
        std::string candidate = JoinPath(rest.substr(start, end - start), program);
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

std::string WithoutCr(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

// txt2pdbdoc reads what varnel-batch writes, and varnel-batch reads what
// txt2pdbdoc writes (LF text only: it mishandles CR LF split by its buffer).
TEST(Batch, DocFilesInterchangeWithTxt2pdbdoc) {
    const auto peer = FindOnPath("txt2pdbdoc");
    if (!peer) VARNEL_SKIP_UNLESS_CI("txt2pdbdoc is not on PATH");
    TempDir dir;
    const std::string book = test::MakeBook(200000, 11);
    Put(dir, "book.txt", book);
    ASSERT_EQ(RunBatch({"@book.txt", "@ours.pdb"}, dir).status, 0);
    Outcome decoded = RunProgram(*peer, {"-d", dir.File("ours.pdb"), dir.File("ours-peer.txt")});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(ReadFileBytes(dir.File("ours-peer.txt")), WithoutCr(book));

    Put(dir, "book-lf.txt", WithoutCr(book));
    Outcome encoded = RunProgram(*peer, {"-b", "Book", dir.File("book-lf.txt"), dir.File("peer.pdb")});
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    Outcome read = RunBatch({"@peer.pdb", "-"}, dir);
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, book);
}

// varnel-batch takes its libraries in whole and opens libzip only for an
// EPUB, so starting it maps no shared library but the C library's (a library
// linked by mistake shows here, and costs every start of a batch).
TEST(Batch, StartsWithTheCLibraryAlone) {
#ifndef VARNEL_BATCH_STATIC
    GTEST_SKIP() << "built with VARNEL_STATIC_BATCH=OFF";
#endif
    ::setenv("LD_TRACE_LOADED_OBJECTS", "1", 1);  // the loader lists what it maps and stops
    const Outcome listed = RunProgram(kBatch, {"--list"});
    ::unsetenv("LD_TRACE_LOADED_OBJECTS");
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::size_t libraries = 0;
    for (std::size_t at = 0, end; at < listed.out.size(); at = end + 1) {
        end = std::min(listed.out.find('\n', at), listed.out.size());
        const std::string line = listed.out.substr(at, end - at);
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        ++libraries;
        const bool cLibrary =
            line.find("linux-vdso.so") != std::string::npos || line.find("ld-linux") != std::string::npos ||
            line.find("libc.so.") != std::string::npos || line.find("libm.so.") != std::string::npos;
        EXPECT_TRUE(cLibrary) << line;
    }
    EXPECT_GE(libraries, 2u) << listed.out;  // the loader listed something: libc and the loader at least
}

}  // namespace
}  // namespace varnel
