// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "TestSupport.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "formats/Renderers.h"
#include "markup/RtfReader.h"

namespace varnel {
namespace {

using test::Escaped;
using test::TempDir;

// One rendering case: a label for the failure trace, the input text and the exact expected bytes.
struct RenderCase {
    const char* name;
    std::string text;
    std::string expected;
};

TEST(TextToHtml, UnderAOneLineHeader) {
    TempDir dir;
    // The one-line header 'H' shows where header output ends and the body begins.
    WriteFileAtomic(dir.File("header.htm"), "H\r\n");
    // Tracing 'a', three line ends, 'b': the blank line becomes '</P>~<P>' and the remaining line
    // end becomes '<BR>' plus CR LF. Then '<P><BR>' is moved to '<BR>' then '<P>', and ~ becomes a
    // line end, giving '<P>a</P>', '<BR>', '<P>b</P>'. A lowercase '<p>' also selects the
    // pass-through branch.
    const RenderCase cases[] = {
        {"worked example: blank line makes paragraphs, line end makes BR", "a\r\nb\r\n\r\nc",
         "H\r\n<BODY>\r\n<P>a<BR>\r\nb</P>\r\n<P>c</P>\r\n</BODY></HTML>\r\n"},
        {"two empty lines between paragraphs give a line <BR>", "a\r\n\r\n\r\nb",
         "H\r\n<BODY>\r\n<P>a</P>\r\n<BR>\r\n<P>b</P>\r\n</BODY></HTML>\r\n"},
        {"three empty lines give an empty paragraph", "a\r\n\r\n\r\n\r\nb",
         "H\r\n<BODY>\r\n<P>a</P>\r\n<P></P>\r\n<P>b</P>\r\n</BODY></HTML>\r\n"},
        {"a final line end gives a last paragraph ending in <BR>", "a\r\n",
         "H\r\n<BODY>\r\n<P>a<BR>\r\n</P>\r\n</BODY></HTML>\r\n"},
        {"a typed ~ becomes a line end", "a~b", "H\r\n<BODY>\r\n<P>a\r\nb</P>\r\n</BODY></HTML>\r\n"},
        {"empty text gives one empty paragraph", "", "H\r\n<BODY>\r\n<P></P>\r\n</BODY></HTML>\r\n"},
        {"a text with <p> passes unchanged; no final line end joins the closing tags", "x<p>y\r\nz~",
         "H\r\n<BODY>\r\nx<p>y\r\nz~</BODY></HTML>\r\n"},
        {"a text starting with two line ends has an empty first paragraph", "\r\n\r\na",
         "H\r\n<BODY>\r\n<P></P>\r\n<P>a</P>\r\n</BODY></HTML>\r\n"},
        {"marks in the text are not escaped", "<b>&amp;\\{}",
         "H\r\n<BODY>\r\n<P><b>&amp;\\{}</P>\r\n</BODY></HTML>\r\n"},
        {"lone line ends come out as CR LF", "a\nb", "H\r\n<BODY>\r\n<P>a\r\nb</P>\r\n</BODY></HTML>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Escaped(TextToHtml(c.text, dir.path())), Escaped(c.expected));
    }
}

// TextToHtml works in one pass; the rule it follows is a chain of
// replacements. Seeded random texts over the characters that matter must
// come out as the chain gives them.
TEST(TextToHtml, AgreesWithTheRuleStepByStep) {
    TempDir dir;
    auto byTheRule = [](const std::string& text) {
        std::string doc = "<BODY>\r\n";
        if (FindFrom(text, "<P>", 0) != std::string::npos) {
            doc += text + "</BODY></HTML>";
        } else {
            std::string s = "<P>" + ReplaceAll(text, "\r\n\r\n", "</P>~<P>");
            s = ReplaceAll(s, "\r\n", "<BR>\r\n");
            s = ReplaceAll(s, "<P><BR>\r\n", "<BR>\r\n<P>");
            s = ReplaceAll(s, "~", "\r\n");
            doc += s + "</P>\r\n</BODY></HTML>";
        }
        // The expectations show line ends as CR LF with one closing the output, so the rule's
        // result is split into lines and joined to match.
        return JoinLines(SplitLines(doc));
    };
    // Pieces that interact with the replacements: bare CR and LF, stacked line ends, '~', tag
    // letters in both cases and ready-made '<BR>' tags.
    const std::string pieces[] = {"a", "\r", "\n", "\r\n", "\r\n\r\n", "~", "<",
                                  "p", "P",  ">",  "<BR>", "<br>",     "/"};
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> pick(0, std::size(pieces) - 1), length(0, 14);
    int html = 0;
    for (int n = 0; n < 30000; ++n) {
        std::string text;
        for (int i = length(rng); i > 0; --i) text += pieces[pick(rng)];
        // Counts texts that take the pass-through branch, so the final check shows both branches
        // ran.
        if (FindFrom(text, "<P>", 0) != std::string::npos) ++html;
        ASSERT_EQ(Escaped(TextToHtml(text, dir.path())), Escaped(byTheRule(text))) << Escaped(text);
    }
    EXPECT_GT(html, 100) << "both branches are exercised";
}

TEST(TextToRtf, UnderAOneLineHeader) {
    TempDir dir;
    // The header's last line stays open: the text continues it, each text line ends in \par and CR
    // LF, and a closing brace follows.
    WriteFileAtomic(dir.File("header.rtf"), "H\r\n");
    const RenderCase cases[] = {
        {"worked example: the text continues the header's line", "a\r\nb", "Ha\\par\r\nb\\par\r\n}\r\n"},
        {"a text starting with a line end starts on the next line", "\r\na", "H\\par\r\na\\par\r\n}\r\n"},
        {"empty text", "", "H\\par\r\n}\r\n"},
        {"a final line end adds no line", "a\r\n", "Ha\\par\r\n}\r\n"},
        {"marks pass unescaped", "{\\b x}", "H{\\b x}\\par\r\n}\r\n"},
        {"a text holding the seam marker keeps it", "a\r\n~*&#b", "Ha\\par\r\n~*&#b\\par\r\n}\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Escaped(TextToRtf(c.text, dir.path())), Escaped(c.expected));
    }
}

TEST(Renderers, HeaderFilesAreOptionalAndReadAfreshEachCall) {
    TempDir dir;
    // With no header files present, the output is the body alone.
    EXPECT_EQ(TextToHtml("a", dir.path()), "<BODY>\r\n<P>a</P>\r\n</BODY></HTML>\r\n");
    EXPECT_EQ(TextToRtf("a\r\nb", dir.path()), "a\\par\r\nb\\par\r\n}\r\n");

    // Each write replaces the header and the next call reflects it, so nothing is kept between
    // calls.
    WriteFileAtomic(dir.File("header.rtf"), "{\\rtf1\r\n{\\fonttbl}\r\n");
    EXPECT_EQ(Escaped(TextToRtf("a", dir.path())), Escaped("{\\rtf1\\par\r\n{\\fonttbl}a\\par\r\n}\r\n"))
        << "every header line but the last gets \\par";
    WriteFileAtomic(dir.File("header.rtf"), "X");
    EXPECT_EQ(TextToRtf("a", dir.path()), "Xa\\par\r\n}\r\n");

    // A lone LF in the header comes out as CR LF, and the header's last line is closed before
    // <BODY>.
    WriteFileAtomic(dir.File("header.htm"), "<HTML>\n<HEAD></HEAD>");
    EXPECT_EQ(TextToHtml("a", dir.path()),
              "<HTML>\r\n<HEAD></HEAD>\r\n<BODY>\r\n<P>a</P>\r\n</BODY></HTML>\r\n");
}

TEST(Renderers, AHeaderThatCannotBeReadIsAnError) {
    TempDir dir;
    // A directory under the header's name exists but cannot be read as a file, unlike the missing
    // headers above, which are skipped.
    std::filesystem::create_directory(dir.File("header.htm"));
    std::filesystem::create_directory(dir.File("header.rtf"));
    EXPECT_THROW(TextToHtml("a", dir.path()), EFOpenError);
    EXPECT_THROW(TextToRtf("a", dir.path()), EFOpenError);
}

// The headers the program ships make documents that readers take as meant.
TEST(Renderers, ShippedHeadersMakeWellFormedDocuments) {
    // The build supplies VARNEL_TEST_DATA_DIR, the directory holding the shipped headers.
    const std::string data = VARNEL_TEST_DATA_DIR;
    ASSERT_TRUE(FileExists(JoinPath(data, "header.rtf")));
    ASSERT_TRUE(FileExists(JoinPath(data, "header.htm")));
    // The text continues the header's last line, so its leading digits must not be taken into an
    // RTF control word there. Byte 0xE9 must come back as e acute.
    const std::string rtf = TextToRtf("1984 was \xE9t\xE9\r\n\r\nlast", data);
    ASSERT_TRUE(IsRtfDocument(rtf));
    RtfDocument doc = ReadRtf(rtf);
    // Three paragraphs: the first line, an empty one from the blank line, and 'last'.
    ASSERT_EQ(doc.paragraphs.size(), 3u);
    EXPECT_EQ(doc.paragraphs[0].runs.at(0).text, U"1984 was \u00E9t\u00E9") << "a text starting with digits";
    EXPECT_TRUE(doc.paragraphs[1].runs.empty());
    EXPECT_EQ(doc.paragraphs[2].runs.at(0).text, U"last");

    const std::string html = TextToHtml("a", data);
    EXPECT_NE(html.find("charset=windows-1252"), std::string::npos);
    EXPECT_NE(html.find("</HEAD>\r\n<BODY>\r\n<P>a</P>"), std::string::npos) << Escaped(html);
}

}  // namespace
}  // namespace varnel
