// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// varnel-batch and EPUB books, on the real executable: books written from
// other formats (checked by epubcheck), an opened book tidied and saved back
// with its pictures, an opened book as text, and books it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "TestSupport.h"
#include "core/FileIO.h"
#include "formats/DocFile.h"
#include "formats/Epub.h"
#include "formats/Zip.h"

namespace varnel {
namespace {

using test::TempDir;
using test::TinyPng;

test::Outcome RunBatchIn(const TempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> all{"-q", "--data", VARNEL_TEST_DATA_DIR};
    all.insert(all.end(), args.begin(), args.end());
    return test::RunProgram(VARNEL_BATCH_EXE, all, nullptr, "/dev/null", dir.path());
}

constexpr const char* kEpubCheck = "/usr/share/java/epubcheck.jar";

const std::string kBook =
    "THE TALE\r\n\r\n\r\nChapter 1\r\n\r\nIt was a dark night and the wind\r\nhowled in the chimney.\r\n\r\n"
    "Nobody slept.\r\nNobody spoke.\r\n\r\nChapter 2\r\n\r\nThe morning came at last,\r\ngrey and cold.\r\n";

// A JPEG's first bytes: enough for a picture that is only carried along.
std::string TinyJpeg() {
    return std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22);
}

// Text and PalmDoc books saved as EPUB pass epubcheck, with details and cover.
TEST(BatchEpub, BooksFromOtherFormatsPassEpubcheck) {
    TempDir dir;
    WriteFileAtomic(dir.File("tale.txt"), kBook);
    WriteFileAtomic(dir.File("cover.png"), TinyPng());
    ASSERT_EQ(RunBatchIn(dir, {"tale.txt", "tale.pdb"}).status, 0);
    const auto made = RunBatchIn(dir, {"--title", "The Tale", "--author", "A. Writer", "--cover", "cover.png",
                                       "--run", "Trim Spaces", "tale.pdb", "tale.epub"});
    ASSERT_EQ(made.status, 0) << made.err;
    const EpubBook book = ReadEpub(ReadFileBytes(dir.File("tale.epub")));
    EXPECT_EQ(book.details.title, "The Tale");
    EXPECT_EQ(book.details.author, "A. Writer");
    EXPECT_EQ(book.details.language, "en");
    EXPECT_NE(book.text.find("<p>It was a dark night and the wind howled in the chimney.</p>"),
              std::string::npos)
        << book.text;
    ZipReader zip(book.package->bytes);
    EXPECT_NE(zip.Find("OEBPS/images/cover.png"), ZipReader::npos);
    EXPECT_GT(zip.Read(zip.Find("OEBPS/epub.css"), 1 << 20).size(), 0u) << "the shipped style sheet";
    // Without --title a PalmDoc book's own name (its database name) is the title.
    TDocFile::CreateNew(dir.File("cafe01.pdb"), "Caf\xE9 Stories", true).SaveText("It began.\r\n");
    ASSERT_EQ(RunBatchIn(dir, {"cafe01.pdb", "cafe.epub"}).status, 0);
    EXPECT_EQ(ReadEpub(ReadFileBytes(dir.File("cafe.epub"))).details.title, "Caf\u00e9 Stories");

    if (!std::ifstream(kEpubCheck).good()) {
        if (std::getenv("CI") != nullptr) FAIL() << "epubcheck is missing: scripts/setup.sh installs it";
        GTEST_SKIP() << "epubcheck is not installed";
    }
    const auto check = test::RunProgram("/usr/bin/java", {"-jar", kEpubCheck, dir.File("tale.epub")});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("No errors or warnings detected"), std::string::npos) << check.out << check.err;
}

// An EPUB of another program's making, with a picture.
std::string OtherBook() {
    ZipWriter zip;
    zip.Add("mimetype", "application/epub+zip", true);
    zip.Add("META-INF/container.xml",
            "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
            "<rootfile full-path=\"OPS/pkg.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>"
            "</container>");
    zip.Add("OPS/pkg.opf",
            "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"id\">"
            "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:identifier "
            "id=\"id\">urn:x</dc:identifier>"
            "<dc:title>Other</dc:title><dc:language>en</dc:language></metadata><manifest>"
            "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
            "<item id=\"p\" href=\"pic.jpg\" media-type=\"image/jpeg\"/></manifest>"
            "<spine><itemref idref=\"a\"/></spine></package>");
    zip.Add("OPS/a.xhtml",
            "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>A</title></head><body>\n"
            "<h1>One</h1>\n<p>The rnoon rose <img src=\"pic.jpg\" alt=\"\"/> over the "
            "hill.</p>\n</body></html>\n");
    zip.Add("OPS/pic.jpg", TinyJpeg());
    return zip.Finish();
}

TEST(BatchEpub, AnOpenedBookIsTidiedAndSavedBackWithItsPictures) {
    TempDir dir;
    WriteFileAtomic(dir.File("other.epub"), OtherBook());
    const auto fixed = RunBatchIn(dir, {"--replace-all", "rnoon", "moon", "other.epub", "fixed.epub"});
    ASSERT_EQ(fixed.status, 0) << fixed.err;
    const std::string outBytes = ReadFileBytes(dir.File("fixed.epub"));
    const std::string inBytes = ReadFileBytes(dir.File("other.epub"));
    ZipReader out(outBytes);
    ZipReader in(inBytes);
    EXPECT_EQ(out.Read(out.Find("OPS/pic.jpg"), 1 << 20), TinyJpeg());
    EXPECT_EQ(out.Read(out.Find("OPS/pkg.opf"), 1 << 20), in.Read(in.Find("OPS/pkg.opf"), 1 << 20));
    EXPECT_NE(out.Read(out.Find("OPS/a.xhtml"), 1 << 20).find("The moon rose"), std::string::npos);

    // As plain text: one paragraph a line, the heading on its own.
    const auto text = RunBatchIn(dir, {"fixed.epub", "-"});
    EXPECT_EQ(text.out, "One\r\nThe moon rose over the hill.\r\n");
}

// Books other programs made, from a public-domain text with one scanno
// (tests/fixtures/books/README.md says how): the scanno fixed and the book
// saved back, every other part byte for byte, the result still valid.
TEST(BatchEpub, BooksOfOtherProgramsAreFixedAndSavedBack) {
    const bool haveCheck = std::ifstream(kEpubCheck).good();
    if (!haveCheck && std::getenv("CI") != nullptr) ADD_FAILURE() << "epubcheck is missing";
    struct Case {
        const char* file;
        const char* chapter;  // the part holding the scanno
        const char* picture;  // a picture that must stay
    } cases[] = {
        {"pride-12-pandoc.epub", "EPUB/text/ch001.xhtml", "EPUB/media/file0.png"},
        {"pride-12-calibre.epub", "index_split_001.html", "cover.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const std::string in = std::string(VARNEL_TEST_FIXTURES) + "/books/" + c.file;
        const auto fixed = RunBatchIn(dir, {"--replace-all", "single rnan", "single man", in, "fixed.epub"});
        ASSERT_EQ(fixed.status, 0) << fixed.err;
        const std::string inBytes = ReadFileBytes(in), outBytes = ReadFileBytes(dir.File("fixed.epub"));
        ZipReader before(inBytes), after(outBytes);
        ASSERT_NE(before.Find(c.picture), ZipReader::npos);
        // Every part comes back (a folder's own entry, with no bytes, need not).
        std::size_t parts = 0;
        for (std::size_t i = 0; i < before.Count(); ++i) {
            const std::string& name = before.Name(i);
            SCOPED_TRACE(name);
            if (name.ends_with('/')) continue;
            ++parts;
            const std::size_t j = after.Find(name);
            ASSERT_NE(j, ZipReader::npos);
            const std::string was = before.Read(i, 1 << 20), now = after.Read(j, 1 << 20);
            if (name != c.chapter) {
                EXPECT_EQ(now, was);
                continue;
            }
            EXPECT_NE(was.find("a single rnan in"), std::string::npos);
            EXPECT_NE(now.find("a single man in"), std::string::npos);
            EXPECT_EQ(now.find("rnan"), std::string::npos);
        }
        EXPECT_EQ(after.Count(), parts);
        const auto text = RunBatchIn(dir, {"fixed.epub", "-"});
        EXPECT_EQ(text.status, 0) << text.err;
        EXPECT_NE(text.out.find("\r\nChapter 2\r\n"), std::string::npos) << text.out;
        EXPECT_NE(
            text.out.find("a single man in possession of a good fortune, must be in want of a wife.\r\n"),
            std::string::npos)
            << text.out;
        if (!haveCheck) continue;
        const auto check = test::RunProgram("/usr/bin/java", {"-jar", kEpubCheck, dir.File("fixed.epub")});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_NE(check.out.find("No errors or warnings detected"), std::string::npos)
            << check.out << check.err;
    }
}

// Books varnel-batch cannot open: exit 1 with the part and the reason, and
// nothing written.
TEST(BatchEpub, BadBooksWriteNothing) {
    TempDir dir;
    WriteFileAtomic(dir.File("plain.epub"), "not a zip at all");
    const std::string whole = OtherBook();
    WriteFileAtomic(dir.File("cut.epub"), whole.substr(0, whole.size() - 30));
    struct Case {
        const char* input;
        const char* message;
    } cases[] = {
        {"plain.epub", "The book is no EPUB: Not a zip archive"},
        {"cut.epub", "the file was cut short"},
        {"gone.epub", "gone.epub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const auto run = RunBatchIn(dir, {c.input, "out.txt"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(FileExists(dir.File("out.txt")));
    }
}

}  // namespace
}  // namespace varnel
