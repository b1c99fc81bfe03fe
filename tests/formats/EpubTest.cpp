// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// EPUB books: written books checked by epubcheck and read back by other
// programs, opened books saved back, and the damaged books a reader meets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "ProgramRunner.h"
#include "TestSupport.h"
#include "core/Errors.h"
#include "formats/Epub.h"
#include "formats/Zip.h"

namespace varnel {
namespace {

using test::RunProgram;
using test::TempDir;
using test::TinyPng;

// The epubcheck jar, probed by HaveTool and run through /usr/bin/java in
// WrittenBooksPassEpubcheck.
const char* kEpubCheck = "/usr/share/java/epubcheck.jar";

// Under CI a missing checker is an install fault, not a reason to skip.
bool HaveTool(const char* path) {
    // A path counts as present only if it opens for reading. Under CI a missing tool adds a
    // non-fatal failure, and the function still returns false so the caller stops using the tool.
    // CI is checked only for being set, so an empty value counts.
    if (std::ifstream(path).good()) return true;
    if (std::getenv("CI") != nullptr) ADD_FAILURE() << path << " is missing: scripts/setup.sh installs it";
    return false;
}

// Binary mode keeps the archive bytes as they are, with no newline translation on the way to the
// file.
void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// CRLF line ends, as in the editor's text. It has four headings for the splitter to find, and an
// ampersand, angle brackets and quotes that the writer must escape and readers must restore.
const char* kChapters =
    "THE TALE\r\n\r\n\r\nChapter 1\r\n\r\nIt was a dark night & the wind <howled>.\r\n"
    "She said \"no\".\r\n\r\nCHAPTER II\r\n\r\nThe morning came.\r\n\r\nBOOK THREE\r\n\r\nThe end.\r\n";

// Each case lists, in order, the titles of the chapters SplitChapters returns. An empty title is a
// chapter with no heading line, as in the book without headings or the marker-split text.
TEST(EpubWrite, SplitsChaptersAtTheBooksHeadings) {
    struct Case {
        const char* name;
        const char* text;
        bool html;
        std::vector<std::string> titles;
    } cases[] = {
        {"numbered and set-apart headings open chapters",
         kChapters,
         false,
         {"THE TALE", "Chapter 1", "CHAPTER II", "BOOK THREE"}},
        {"a book with no headings is one chapter", "One line.\r\nAnother line.\r\n", false, {""}},
        {"a subtitle stays with its chapter",
         "CHAPTER I\r\n\r\nTHE RIVER\r\n\r\nText here.\r\n",
         false,
         {"CHAPTER I"}},
        {"<h1> and <h2> open chapters, <h3> does not",
         "<h1>One</h1>\r\nText.\r\n\r\n<h3>Part</h3>\r\nMore.\r\n\r\n<H2>Two</H2>\r\nLast.\r\n",
         true,
         {"One", "Two"}},
        {"marker lines of an opened book open chapters",
         "<!-- chapter file: a.xhtml -->\r\n<p>A</p>\r\n<!-- chapter file: b.xhtml -->\r\n<p>B</p>\r\n",
         true,
         {"", ""}},
    };
    // SCOPED_TRACE puts the case name on any failure inside the loop. Options stay at their
    // defaults apart from html.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EpubWriteOptions options;
        options.html = c.html;
        const auto chapters = SplitChapters(c.text, options);
        std::vector<std::string> titles;
        for (const auto& ch : chapters) titles.push_back(ch.title);
        EXPECT_EQ(titles, c.titles);
    }
}

TEST(EpubWrite, ParagraphsFollowHowTheBookMarksThem) {
    EpubWriteOptions options;
    // Hard-wrapped: blank lines between blocks of several lines.
    auto wrapped =
        SplitChapters("First line of a\r\nparagraph here.\r\n\r\nSecond one\r\ngoes on.\r\n", options);
    // ASSERT rather than EXPECT, because the next line indexes element 0.
    ASSERT_EQ(wrapped.size(), 1u);
    // The lines of one block are joined by a single space, and the body uses plain "\n" even
    // though the input used CRLF.
    EXPECT_EQ(wrapped[0].body, "<p>First line of a paragraph here.</p>\n<p>Second one goes on.</p>\n");
    // One paragraph a line.
    auto joined = SplitChapters("A whole paragraph.\r\nAnother whole one.\r\n", options);
    // Without blank lines, each input line becomes its own paragraph.
    EXPECT_EQ(joined[0].body, "<p>A whole paragraph.</p>\n<p>Another whole one.</p>\n");
    // HTML: entities become characters, unknown tags go, inline tags balance.
    options.html = true;
    // The expected body traces each rule. &eacute; becomes the UTF-8 bytes C3 A9. <P> and <B> are
    // lowercased. The <i> opened inside <b> is closed before </b>. The unknown &bogus; is kept as
    // text by escaping its ampersand. The font tag is dropped but its text "f" stays.
    auto html = SplitChapters("<P>caf&eacute; <B>bold <I>both</B> &bogus; <font x=1>f</font>\r\n", options);
    EXPECT_EQ(html[0].body, "<p>caf\xC3\xA9 <b>bold <i>both</i></b> &amp;bogus; f</p>\n");
    // Marks of the tag table, as Text 2 Html converts them.
    EpubWriteOptions marks;
    // This conversion only turns each underscore into <i>. In the expected body, the closing </i>
    // comes from the writer balancing the tag at the paragraph's end. The & is still escaped, so
    // the mark's tags pass through while the text's own characters are escaped.
    marks.convertMarks = [](std::string s) {
        // Each pass searches from the start and removes one underscore, so the loop ends when none
        // is left.
        for (std::size_t at; (at = s.find('_')) != std::string::npos;) s.replace(at, 1, "<i>");
        return s;
    };
    // A mark that spans a line end is converted once over the whole text.
    auto marked = SplitChapters("A _word & more.\r\nNext.\r\n", marks);
    EXPECT_EQ(marked[0].body, "<p>A <i>word &amp; more.</i></p>\n<p>Next.</p>\n");
}

// The identifier depends only on title and author: the same pair gives the same value, and a
// different spelling of the author gives another.
TEST(EpubWrite, IdentifierStaysWithTheBook) {
    EXPECT_EQ(BookIdentifier("Emma", "Jane Austen"), BookIdentifier("Emma", "Jane Austen"));
    EXPECT_NE(BookIdentifier("Emma", "Jane Austen"), BookIdentifier("Emma", "J. Austen"));
    // Even with an empty author, the identifier has the urn:uuid: form.
    EXPECT_EQ(BookIdentifier("Emma", "").substr(0, 9), "urn:uuid:");
}

// Every book Varnel writes passes epubcheck with no error and no warning.
TEST(EpubWrite, WrittenBooksPassEpubcheck) {
    // When the jar is absent the test goes no further outside CI; under CI, HaveTool has already
    // recorded the failure.
    if (!HaveTool(kEpubCheck)) VARNEL_SKIP_UNLESS_CI("epubcheck is not installed");
    // Built once before the table, because a case holds a pointer to it and the pointer must stay
    // valid through the loop.
    const CoverImage cover = CoverFromBytes(TinyPng());
    struct Case {
        const char* name;
        std::string text;
        bool html;
        const CoverImage* cover;
        BookDetails details;
    } cases[] = {
        {"plain text with chapters", kChapters, false, nullptr, {"The Tale", "A. Writer", "en", ""}},
        {"a book with no headings", "Just one line.\r\n", false, nullptr, {"", "", "", ""}},
        {"HTML with h2",
         "<h2>One</h2>\r\nText <i>here</i>.\r\n\r\n<h2>Two</h2>\r\nMore.\r\n",
         true,
         nullptr,
         {"H", "", "fr", ""}},
        {"with a cover", kChapters, false, &cover, {"Covered", "B", "en", ""}},
        {"characters outside Windows-1252",
         "\xCE\xA9mega \xC4\x81 \xE2\x89\xA0 \xD0\x96\r\n",
         false,
         nullptr,
         {"\xCE\xA9 & <x>", "\xD0\x96", "ru", ""}},
        {"an empty text", "", false, nullptr, {"", "", "", ""}},
    };
    // One temporary directory for all cases: each case overwrites book.epub before checking it.
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EpubWriteOptions options;
        options.html = c.html;
        options.cover = c.cover;
        options.css = "body { margin: 0 5%; }\n";
        const std::string file = dir.File("book.epub");
        WriteFile(file, WriteEpub(c.text, c.details, options));
        // Both the exit status and the summary line are required, so a book with warnings fails as
        // well as one with errors.
        const auto check = RunProgram("/usr/bin/java", {"-jar", kEpubCheck, file});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_NE(check.out.find("No errors or warnings detected"), std::string::npos)
            << check.out << check.err;
    }
}

// Other programs read what Varnel writes: pandoc's text and calibre's details.
TEST(EpubWrite, OtherProgramsReadTheBook) {
    // Both tools are probed before any skip, so under CI each missing one gets its own failure. A
    // run with only one tool still checks that tool's output.
    const bool pandoc = HaveTool("/usr/bin/pandoc"), calibre = HaveTool("/usr/bin/ebook-meta");
    if (!pandoc && !calibre) VARNEL_SKIP_UNLESS_CI("neither pandoc nor calibre is installed");
    if (test::UnderCi()) {
        EXPECT_TRUE(pandoc) << "pandoc is not installed (CI=true)";
        EXPECT_TRUE(calibre) << "calibre is not installed (CI=true)";
    }
    TempDir dir;
    const std::string file = dir.File("tale.epub");
    EpubWriteOptions options;
    // Default options write the text as plain text, not HTML.
    WriteFile(file, WriteEpub(kChapters, {"The Tale", "A. Writer", "en", ""}, options));
    if (pandoc) {
        const auto out = RunProgram("/usr/bin/pandoc", {"-f", "epub", "-t", "plain", file});
        EXPECT_EQ(out.status, 0) << out.err;
        EXPECT_NE(out.out.find("The morning came."), std::string::npos) << out.out;
        // The XHTML holds &amp;, &lt; and &gt;; pandoc's plain output must give back the original
        // characters.
        EXPECT_NE(out.out.find("It was a dark night & the wind <howled>."), std::string::npos) << out.out;
    }
    if (calibre) {
        const auto meta = RunProgram("/usr/bin/ebook-meta", {file});
        EXPECT_EQ(meta.status, 0) << meta.err;
        EXPECT_NE(meta.out.find("The Tale"), std::string::npos) << meta.out;
        EXPECT_NE(meta.out.find("A. Writer"), std::string::npos) << meta.out;
    }
}

// A book of another program's making: a picture, a font, a style sheet.
std::string ForeignBook(std::string_view chapter2 = "<p>Second <em>chapter</em>.</p>") {
    // The mimetype entry is added first, as the EPUB container format requires.
    ZipWriter zip;
    zip.Add("mimetype", "application/epub+zip", true);
    // The rootfile lies under content/, so every manifest href resolves relative to that folder.
    zip.Add("META-INF/container.xml",
            "<?xml version=\"1.0\"?><container version=\"1.0\" "
            "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
            "full-path=\"content/book.opf\" "
            "media-type=\"application/oebps-package+xml\"/></rootfiles></container>");
    // The first chapter's href is percent-encoded, while its entry name has a real space, so the
    // reader must decode hrefs. The spine orders c1 before c2; the picture is in the manifest but
    // not the spine.
    zip.Add(
        "content/book.opf",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" "
        "version=\"2.0\" unique-identifier=\"uid\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
        "<dc:title>Foreign</dc:title><dc:creator>Someone Else</dc:creator><dc:language>de</dc:language>"
        "<dc:identifier id=\"uid\">urn:isbn:123</dc:identifier></metadata><manifest>"
        "<item id=\"c1\" href=\"Text/one%20a.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"c2\" href=\"Text/two.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"pic\" href=\"Images/p.png\" media-type=\"image/png\"/></manifest>"
        "<spine><itemref idref=\"c1\"/><itemref idref=\"c2\"/></spine></package>");
    zip.Add("content/Text/one a.xhtml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
            "<head><title>1</title></head>\n<body>\n  <h1>Eins</h1>\n  <p>First &amp; <img "
            "src=\"../Images/p.png\" "
            "alt=\"\"/> caf\xC3\xA9.</p>\n</body>\n</html>\n");
    // chapter2 lets a caller vary the second chapter's body; the rest of the book stays fixed.
    zip.Add("content/Text/two.xhtml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
            "<head><title>2</title></head><body>" +
                std::string(chapter2) + "</body></html>");
    zip.Add("content/Images/p.png", TinyPng());
    return zip.Finish();
}

TEST(EpubRead, OpensTheSpineAsOneTextAndSavesItBack) {
    const EpubBook book = ReadEpub(ForeignBook());
    EXPECT_EQ(book.details.title, "Foreign");
    EXPECT_EQ(book.details.author, "Someone Else");
    EXPECT_EQ(book.details.identifier, "urn:isbn:123");
    // Each spine file becomes a marker comment with its full archive path, followed by its body
    // content with CRLF line ends. Head and title are left out, and entities and indentation stay
    // as written.
    EXPECT_EQ(book.text,
              "<!-- chapter file: content/Text/one a.xhtml -->\r\n  <h1>Eins</h1>\r\n"
              "  <p>First &amp; <img src=\"../Images/p.png\" alt=\"\"/> caf\xC3\xA9.</p>\r\n"
              "<!-- chapter file: content/Text/two.xhtml -->\r\n<p>Second <em>chapter</em>.</p>\r\n");
    EXPECT_TRUE(IsEpubText(book.text));
    // Tags and the image go, &amp; becomes &, and leading spaces are trimmed, so "  <h1>Eins</h1>"
    // gives "Eins".
    EXPECT_EQ(EpubTextToPlain(book.text), "Eins\r\nFirst & caf\xC3\xA9.\r\nSecond chapter.\r\n");

    // Saved back unedited: every part the same bytes.
    ZipReader before(book.package->bytes);
    const std::string same = RewriteEpub(*book.package, book.text, book.details);
    ZipReader after(same);
    // Same count, same order and same content. The second argument to Read is a size limit, as
    // InflatingStopsAtTheLimit shows, and 1 << 20 is far above any part here.
    ASSERT_EQ(after.Count(), before.Count());
    for (std::size_t i = 0; i < before.Count(); ++i) {
        SCOPED_TRACE(before.Name(i));
        EXPECT_EQ(after.Name(i), before.Name(i));
        EXPECT_EQ(after.Read(i, 1 << 20), before.Read(i, 1 << 20));
    }

    // A scanno fixed in chapter two: that file changes, the picture and the
    // other chapter stay byte for byte, and the book opens with the fix.
    std::string edited = book.text;
    // "Zweite" replaces the six characters of "Second", so only chapter two's text differs.
    edited.replace(edited.find("Second"), 6, "Zweite");
    const std::string saved = RewriteEpub(*book.package, edited, book.details);
    ZipReader fixed(saved);
    EXPECT_EQ(fixed.Read(fixed.Find("content/Images/p.png"), 1 << 20), TinyPng());
    EXPECT_EQ(fixed.Read(fixed.Find("content/Text/one a.xhtml"), 1 << 20),
              before.Read(before.Find("content/Text/one a.xhtml"), 1 << 20));
    // Reading the saved archive gives back the edited text exactly, markers included.
    EXPECT_EQ(ReadEpub(saved).text, edited);

    // New details go into the package document.
    BookDetails renamed = book.details;
    renamed.title = "Renamed";
    EXPECT_EQ(ReadEpub(RewriteEpub(*book.package, book.text, renamed)).details.title, "Renamed");

    // A chapter broken by an edit is refused, with the place.
    std::string broken = book.text;
    // Removing "</em>" leaves <em> unclosed in chapter two, so only that chapter stops being
    // well-formed XML.
    broken.replace(broken.find("</em>"), 5, "");
    try {
        RewriteEpub(*book.package, broken, book.details);
        // Reached only if RewriteEpub returns instead of throwing EInvalidEpub.
        ADD_FAILURE() << "a broken chapter was saved";
    } catch (const EInvalidEpub& e) {
        EXPECT_NE(std::string(e.what()).find("content/Text/two.xhtml: not well-formed XML at line"),
                  std::string::npos)
            << e.what();
    }
}

TEST(EpubRead, OwnBooksComeBackWithTheirChapters) {
    EpubWriteOptions options;
    const std::string bytes = WriteEpub(kChapters, {"The Tale", "A. Writer", "en", ""}, options);
    const EpubBook book = ReadEpub(bytes);
    // The details were written with an empty fourth field, and the identifier read back is the one
    // BookIdentifier makes from title and author.
    EXPECT_EQ(book.details.identifier, BookIdentifier("The Tale", "A. Writer"));
    // One chapter file for each of kChapters' four headings.
    EXPECT_EQ(book.package->chapterPaths.size(), 4u);
    EXPECT_NE(book.text.find("<p>It was a dark night &amp; the wind &lt;howled&gt;.</p>"), std::string::npos);
    // Saved as an EPUB again through the writer: the same chapters.
    options.html = true;
    // With html set, the marker lines in the read text split it back into the same four chapters.
    EXPECT_EQ(SplitChapters(book.text, options).size(), 4u);
}

// Damaged and hostile books: a clear message naming the part, nothing else.
TEST(EpubRead, BadBooksAreRefusedWithTheReason) {
    // Builds a minimal book in which each empty argument leaves its part out, so a case can drop
    // exactly the part it tests. The package is book.opf at the root, and the chapter is c.xhtml.
    auto withContainer = [](std::string container, std::string opf = {}, std::string chapter = {},
                            std::string extraName = {}, std::string extra = {}) {
        ZipWriter zip;
        zip.Add("mimetype", "application/epub+zip", true);
        zip.Add("META-INF/container.xml", container);
        if (!opf.empty()) zip.Add("book.opf", opf);
        if (!chapter.empty()) zip.Add("c.xhtml", chapter);
        if (!extraName.empty()) zip.Add(extraName, extra);
        return zip.Finish();
    };
    const std::string container =
        "<container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
        "<rootfile full-path=\"book.opf\"/></rootfiles></container>";
    // A package with one manifest item at the given href, which is also the only spine entry.
    auto opfWith = [](const std::string& href) {
        return "<package xmlns=\"http://www.idpf.org/2007/opf\"><metadata/><manifest><item id=\"c\" href=\"" +
               href +
               "\" media-type=\"application/xhtml+xml\"/></manifest><spine><itemref "
               "idref=\"c\"/></spine></package>";
    };
    const std::string chapter = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>x</p></body></html>";
    const std::string good = withContainer(container, opfWith("c.xhtml"), chapter);
    // The end records of a zip64 archive that declares a million entries.
    auto le = [](std::uint64_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    // A zip64 end record: signature, record size 44, two version fields, two disk numbers,
    // 1,000,000 entries on this disk and in total, and a directory size and offset of zero. Next
    // come the zip64 locator and the classic end record. The classic record's all-ones counts and
    // offsets tell a reader to use the zip64 values.
    std::string manyEntries = le(0x06064b50, 4) + le(44, 8) + le(45, 2) + le(45, 2) + le(0, 4) + le(0, 4) +
                              le(1000000, 8) + le(1000000, 8) + le(0, 8) + le(0, 8);
    manyEntries += le(0x07064b50, 4) + le(0, 4) + le(0, 8) + le(1, 4);
    manyEntries += le(0x06054b50, 4) + le(0, 4) + le(0xFFFF, 2) + le(0xFFFF, 2) + le(0xFFFFFFFF, 4) +
                   le(0xFFFFFFFF, 4) + le(0, 2);
    // Entity c would expand to 640 characters, and x names an outside file. The expected message
    // is only that the part is missing, since neither entity leads to a part in the archive.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
        "<rootfile full-path=\"&c;&x;\"/></rootfiles></container>";
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"not a zip", "plain text, no archive", "The book is no EPUB: Not a zip archive"},
        {"a truncated zip", good.substr(0, good.size() / 2), "its end is missing"},
        {"no container.xml",
         [] {
             ZipWriter z;
             z.Add("mimetype", "application/epub+zip", true);
             return z.Finish();
         }(),
         "META-INF/container.xml: the part is missing"},
        {"no package document", withContainer(container), "book.opf: the part is missing"},
        {"a chapter missing", withContainer(container, opfWith("gone.xhtml")),
         "gone.xhtml: the part is missing"},
        {"a path that leaves the book", withContainer(container, opfWith("../../etc/passwd")),
         "leaves the book"},
        {"an absolute path", withContainer(container, opfWith("/etc/passwd")), "leaves the book"},
        {"a million entries", manyEntries, "too many parts (1000000)"},
        {"entity expansion and external entities", withContainer(laughs), "the part is missing"},
        {"an encrypted book",
         withContainer(
             container, opfWith("c.xhtml"), chapter, "META-INF/encryption.xml",
             "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
             "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData><enc:EncryptionMethod "
             "Algorithm=\"http://www.w3.org/2001/04/xmlenc#aes128-cbc\"/></enc:EncryptedData></encryption>"),
         "This book is encrypted"},
        {"XHTML that is not well-formed",
         withContainer(container, opfWith("c.xhtml"), "<html><body>\n<p>x</b></body></html>"),
         "c.xhtml: not well-formed XML at line 2, column"},
    };
    // Each case must throw EInvalidEpub with the expected substring. Returning normally adds a
    // failure, and any other exception type escapes and fails the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadEpub(c.bytes);
            ADD_FAILURE() << "opened";
        } catch (const EInvalidEpub& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// A part is inflated only up to the limit, whatever size it declares.
TEST(EpubRead, InflatingStopsAtTheLimit) {
    // One MiB of a single repeated byte compresses to under 64 KiB, so a small archive holds a
    // part much larger than itself.
    ZipWriter zip;
    zip.Add("big", std::string(1 << 20, 'a'));
    const std::string bytes = zip.Finish();
    EXPECT_LT(bytes.size(), 1u << 16);
    ZipReader reader(bytes);
    // A limit equal to the part's size reads all of it; one byte less throws EOutOfCapacity
    // instead of returning a cut-off part.
    EXPECT_EQ(reader.Read(0, 1 << 20).size(), 1u << 20);
    EXPECT_THROW(reader.Read(0, (1 << 20) - 1), EOutOfCapacity);
}

}  // namespace
}  // namespace varnel
