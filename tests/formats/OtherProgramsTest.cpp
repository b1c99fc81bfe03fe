// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Opening HTML and RTF files that other programs wrote (tests/fixtures/books).
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "formats/OpenSave.h"

namespace varnel {
namespace {

using test::Escaped;

const std::string kBooks = VARNEL_TEST_FIXTURES "/books/";

// HTML: the head goes, paragraphs become blocks of lines with a blank line
// after each, the bytes stay as written (no character set is converted), and
// the tags other than <p> and <br> are left for Strip HTML Tags.
TEST(OtherPrograms, HtmlOpensToItsParagraphs) {
    struct Case {
        const char* file;
        Lines lines;
    } cases[] = {
        {"sample-pandoc.html",
         {"<header id=\"title-block-header\"><h1 class=\"title\">Sample</h1></header>"
          "<h1 id=\"chapter-one\">Chapter One</h1>The lamps were lit early in the old town, and the "
          "<em>river</em> ran <strong>high</strong> under the bridge.",
          "",
          "Mary Ann walked home to the caf&#xE9; by the long road. She did not hurry: the evening was mild "
          "&amp; still.",
          "", "A last short line.", "", ""}},
        // LibreOffice wraps source lines; a wrapped line end joins its two
        // parts without a space, as for any HTML whose source breaks lines.
        // The file is UTF-8: its "é" comes in as the character (test::Ansi of E9).
        {"sample-libreoffice.htm",
         {"<h1 class=\"western\">Chapter One</h1><p class=\"first-paragraph\">The lamps were lit early in "
          "the "
          "old town,and the <i>river</i> ran <b>high</b> under the bridge.",
          "",
          "Mary Ann walked home to the caf\xE9 by the long road. She did nothurry: the evening was mild "
          "&amp; still.",
          "", "A last short line.", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = LoadHtmlFile(kBooks + c.file);
        Lines want;
        for (std::string_view line : c.lines) want.push_back(test::Ansi(line));
        EXPECT_EQ(SplitLines(text), want) << Escaped(text);
    }
}

// RTF: the header groups (fonts, colours, styles) go; the text and the
// control words around it stay for Strip RTF Tags, in order.
TEST(OtherPrograms, RtfOpensWithoutItsHeaderGroups) {
    struct Case {
        const char* file;
        const char* firstLine;
        std::vector<std::string> inOrder;
    } cases[] = {
        {"sample-pandoc.rtf",
         "\\widowctrl\\hyphauto",
         {"Chapter One\\par}", "The lamps were lit early in the old town, and the {\\i river} ran {\\b high}",
          "caf\\u233? by the long road", "A last short line.\\par}"}},
        {"sample-libreoffice.rtf",
         "\\deftab720\\deftab720\\deftab720",
         {"Chapter One}", "The lamps were lit early in the old town, and the }", "river}", "high}",
          "caf\\u233\\'e9 by the long road", "A last short line."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = LoadRtfFile(kBooks + c.file);
        const Lines lines = SplitLines(text);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.firstLine);
        for (const char* gone :
             {"{\\rtf1", "fonttbl", "colortbl", "Helvetica", "Times New Roman", "Heading 1;"})
            EXPECT_EQ(text.find(gone), std::string::npos) << gone;
        std::size_t at = 0;
        for (const std::string& part : c.inOrder) {
            at = text.find(part, at);
            ASSERT_NE(at, std::string::npos) << part << "\n" << Escaped(text);
        }
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        EXPECT_EQ(std::count(text.begin(), text.end(), '{'), std::count(text.begin(), text.end(), '}'))
            << "the groups left are whole; the document's own closing brace is gone";
    }
}

}  // namespace
}  // namespace varnel
