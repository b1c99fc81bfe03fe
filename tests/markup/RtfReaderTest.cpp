// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>

#include "TestSupport.h"
#include "core/FileIO.h"
#include "markup/RtfReader.h"

namespace varnel {
namespace {

std::string Utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        // This is tested before the ranges; otherwise U+2028 would fall into the three-byte branch
        // and never print as the marker.
        if (c == 0x2028) {
            out += "<line>";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte 110xxxxx carries the top five bits, so U+00E9 gives 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Only code points from 0x10000 up reach this branch, such as U+1F600 built from a
            // surrogate pair.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The model as one line: paragraphs joined by " | ", an alignment other
// than left as a prefix "C:", "R:" or "J:", and each formatted run as
// [flags:text] with b, i, u and the size in half points.
std::string Describe(const RtfDocument& doc) {
    std::string out;
    for (std::size_t p = 0; p < doc.paragraphs.size(); ++p) {
        const RtfParagraph& para = doc.paragraphs[p];
        // The separator goes only between paragraphs, so an empty paragraph shows as two
        // separators with nothing between them, as in "a |  | b".
        if (p > 0) out += " | ";
        switch (para.align) {
            case RtfAlign::Center:
                out += "C:";
                break;
            case RtfAlign::Right:
                out += "R:";
                break;
            case RtfAlign::Justify:
                out += "J:";
                break;
            // Left is the default and adds no prefix, so a plain document describes as bare text.
            case RtfAlign::Left:
                break;
        }
        for (const RtfRun& run : para.runs) {
            std::string flags;
            if (run.bold) flags += 'b';
            if (run.italic) flags += 'i';
            if (run.underline) flags += 'u';
            // A size of zero adds no flag. Bold with \fs32 gives "b32".
            if (run.halfPoints) flags += std::to_string(run.halfPoints);
            // Runs with no flag are written bare, so "a[b:b]c" means plain a, bold b, plain c.
            out += flags.empty() ? Utf8(run.text) : "[" + flags + ":" + Utf8(run.text) + "]";
        }
    }
    return out;
}

// One table row holds a name for the failure trace, the RTF input and its expected description.
struct ReadCase {
    const char* name;
    std::string rtf;
    std::string expected;
};

TEST(RtfReader, Cases) {
    const ReadCase cases[] = {
        // paragraphs and lines
        {"par ends paragraphs, line breaks inside one", R"({\rtf1 one\par two\line three\par})",
         "one | two<line>three"},
        {"text after the last par is a last paragraph", R"({\rtf1 a\par b})", "a | b"},
        {"empty paragraphs are kept", R"({\rtf1 a\par\par b\par})", "a |  | b"},
        {"line ends in the source are no text", "{\\rtf1 a\r\nb\r\n\\par}", "ab"},
        {"backslash before a line end is a paragraph end", "{\\rtf1 a\\\r\nb}", "a | b"},
        {"tab as control word and as byte", "{\\rtf1 a\\tab b\tc}", "a\tb\tc"},
        {"a table: cells as tabs, rows as paragraphs",
         R"({\rtf1 {\trowd\cellx1000\cellx2000 \intbl A1\cell A2\cell\row}{\trowd\cellx1000\cellx2000 \intbl B1\cell B2\cell\row}})",
         "A1\tA2\t | B1\tB2\t"},
        // character formatting
        {"bold, italic, underline on and off", R"({\rtf1 a\b b\b0 c\i d\i0 e\ul f\ul0 g\ul h\ulnone i})",
         "a[b:b]c[i:d]e[u:f]g[u:h]i"},
        {"a group restores formatting", R"({\rtf1 {\b\i x{\ul y}}z})", "[bi:x][biu:y]z"},
        {"control words end at a space that belongs to them", R"({\rtf1 \b bold\b0  space})",
         "[b:bold] space"},
        {"font size and plain", R"({\rtf1 \fs32\b big\plain small})", "[b32:big]small"},
        {"underline variants", R"({\rtf1 \uldb x\ulnone y})", "[u:x]y"},
        // paragraph alignment
        {"alignment of each paragraph, pard resets it",
         R"({\rtf1 \qc c\par\qr r\par\qj j\par\pard l\par\qc\ql l2\par})", "C:c | R:r | J:j | l | l2"},
        {"alignment in force at the par counts", R"({\rtf1 {\pard\qc x\par}y})", "C:x | y"},
        // characters
        {"hex escapes are Windows-1252", R"({\rtf1 caf\'e9 \'80\'93x\'94})", "caf\u00E9 \u20AC\u201Cx\u201D"},
        {"undefined byte keeps its number", R"({\rtf1 \'81})", "\u0081"},
        {"raw high bytes are Windows-1252", "{\\rtf1 caf\xE9 \x85}", "caf\u00E9 \u2026"},
        {"unicode with its one-character fallback", R"({\rtf1 a\u8364?b})", "a\u20ACb"},
        {"negative unicode value", R"({\rtf1 \u-4064?})", "\uF020"},
        {"uc2 skips two fallback characters, a hex escape counting one", R"({\rtf1 \uc2\u8220\'93"x})",
         "\u201Cx"},
        {"uc0 skips nothing", R"({\rtf1 \uc0\u233 e})", "\u00E9e"},
        {"uc is restored with its group", R"({\rtf1 {\uc0\u233}\u233?})", "\u00E9\u00E9"},
        {"a surrogate pair is one character", R"({\rtf1 \u-10179?\u-8704?})", "\U0001F600"},
        {"a lone high surrogate becomes a replacement", R"({\rtf1 \u-10179?x})", "\uFFFDx"},
        {"a brace ends the fallback", R"({\rtf1 {\u233}x})", "\u00E9x"},
        {"control symbols", R"({\rtf1 a\~b\-c\_d\\e\{f\}})", "a\u00A0b\u00ADc\u2011d\\e{f}"},
        {"named punctuation", R"({\rtf1 \lquote a\rquote\emdash\endash\bullet})",
         "\u2018a\u2019\u2014\u2013\u2022"},
        // what is skipped
        {"font, colour and style tables and info are skipped",
         R"({\rtf1\ansi{\fonttbl{\f0 Times;}}{\colortbl;\red0\green0\blue0;}{\stylesheet{\s0 Normal;}}{\info{\title T}{\author A}}text})",
         "text"},
        {"pictures are skipped, binary data included",
         "{\\rtf1 a{\\pict\\pngblip 89504e47}b{\\pict\\bin3 {}}}c}", "abc"},
        {"any starred group is skipped", R"({\rtf1 a{\*\generator Writer;}{\*\whatever {x} y}b})", "ab"},
        {"a field shows its result, not its instruction",
         R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}}})", "link"},
        {"headers, footers and footnotes are skipped", R"({\rtf1 {\header H}{\footer F}a{\footnote N}})",
         "a"},
        {"unknown control words are ignored, never shown", R"({\rtf1 \foo123 a\barbaz-5 b\x})", "ab"},
        {"a par inside a skipped group ends nothing", R"({\rtf1 a{\info x\par}b})", "ab"},
        {"nor does a backslash line end there", "{\\rtf1 a{\\info x\\\r\ny}b}", "ab"},
        // malformed input
        {"text after the document's end is ignored", R"({\rtf1 a}b})", "a"},
        {"groups left open keep what was read", R"({\rtf1 a{\b b)", "a[b:b]"},
        {"a backslash at the very end is dropped", "{\\rtf1 a\\", "a"},
        {"a broken hex escape is one replacement", R"({\rtf1 \'zz})", "\uFFFDzz"},
        {"a huge parameter saturates", R"({\rtf1 \fs99999999999999999999 x\u99999999999 y})",
         "[3276:x\uFFFD]"},
        {"leading white space before the document", "  \r\n{\\rtf1 a}", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each input must first pass IsRtfDocument, and the escaped input is printed beside a
        // wrong description.
        ASSERT_TRUE(IsRtfDocument(c.rtf));
        EXPECT_EQ(Describe(ReadRtf(c.rtf)), c.expected) << test::Escaped(c.rtf);
    }
}

TEST(RtfReader, DeepNestingEndsInADefinedResult) {
    // 200000 nested groups in three shapes: every group closed, none closed, and closes only.
    const std::size_t depth = 200000;
    // \b is set in the innermost group, so it covers x alone, and y after all the closes is plain
    // again.
    std::string rtf = "{\\rtf1 a" + std::string(depth, '{') + "\\b x" + std::string(depth, '}') + "y}";
    EXPECT_EQ(Describe(ReadRtf(rtf)), "a[b:x]y") << "every group closes in order";

    std::string open = "{\\rtf1 a" + std::string(depth, '{') + "b";
    // Groups still open at the end lose nothing already read.
    EXPECT_EQ(Describe(ReadRtf(open)), "ab") << "never closed";

    std::string closes = "{\\rtf1 a" + std::string(depth, '}') + "b";
    // The first } closes the \rtf1 group, so b lies outside the document.
    EXPECT_EQ(Describe(ReadRtf(closes)), "a") << "the first close ends the document";
}

TEST(RtfReader, TextThatIsNoRtfIsShownUnchanged) {
    const std::string text = "Hello {\\b x}\r\n\r\n\tcaf\xE9\r\n";
    // The rejected inputs are plain text with braces, a header cut off inside "\rt", and the empty
    // string.
    EXPECT_FALSE(IsRtfDocument(text));
    EXPECT_FALSE(IsRtfDocument("{\\rt"));
    EXPECT_FALSE(IsRtfDocument(""));
    // ReadRichText reads rejected text as plain. Each CR LF ends a paragraph, braces and
    // backslashes stay as written, the byte 0xE9 reads as é, and the final CR LF adds no empty
    // last paragraph.
    EXPECT_EQ(Describe(ReadRichText(text)), "Hello {\\b x} |  | \tcaf\u00E9");
    EXPECT_EQ(Describe(ReadRichText(R"({\rtf1 {\b x}})")), "[b:x]");
    // Empty input gives no paragraphs at all, not one empty paragraph.
    EXPECT_TRUE(ReadRichText("").paragraphs.empty());
}

// Seeded random input built from the pieces RTF is made of: reading always
// ends, and what it gives is well formed. The \\u pieces give high and low
// surrogates, signed and unsigned, next to each other (a pair) and alone.
TEST(RtfReader, RandomInputEndsInAWellFormedModel) {
    const std::string pieces[] = {"{",
                                  "}",
                                  "\\",
                                  "\\b",
                                  "\\b0",
                                  "\\par",
                                  "\\line ",
                                  "\\u",
                                  "-",
                                  "12",
                                  "\\'",
                                  "e9",
                                  "\\uc",
                                  "\\*",
                                  "\\fonttbl",
                                  "\\bin",
                                  "\\qc",
                                  "\\fs",
                                  "x",
                                  " ",
                                  "\r\n",
                                  "\xE9",
                                  std::string("\0", 1),
                                  "\\~",
                                  "?",
                                  "\\u-10179?",
                                  "\\u-8704?",
                                  "\\u55357 ",
                                  "\\u56832 ",
                                  "\\u-10179?\\u-8704?"};
    // A fixed seed gives every run the same inputs, so a failure repeats exactly.
    std::mt19937 rng(7);
    // Both bounds are inclusive: any piece may be picked, and each input gets 0 to 60 pieces after
    // the header.
    std::uniform_int_distribution<int> pick(0, std::size(pieces) - 1), length(0, 60);
    int paired = 0, replaced = 0;
    for (int n = 0; n < 20000; ++n) {
        // Every input starts as a document but gets no closing brace, so many end with groups
        // still open.
        std::string rtf = "{\\rtf1 ";
        for (int i = length(rng); i > 0; --i) rtf += pieces[pick(rng)];
        const RtfDocument doc = ReadRtf(rtf);
        for (const RtfParagraph& p : doc.paragraphs) {
            for (std::size_t r = 0; r < p.runs.size(); ++r) {
                // The reader must leave no empty runs.
                ASSERT_FALSE(p.runs[r].text.empty()) << test::Escaped(rtf);
                if (r > 0) {
                    // Neighbouring runs must differ in format, so text of one format has to be
                    // merged into a single run.
                    ASSERT_FALSE(p.runs[r].SameFormat(p.runs[r - 1])) << test::Escaped(rtf);
                }
                for (char32_t c : p.runs[r].text) {
                    // Every character must be a Unicode scalar value: at most 0x10FFFF and never a
                    // surrogate half.
                    ASSERT_TRUE(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) << test::Escaped(rtf);
                    ASSERT_NE(c, U'\0') << test::Escaped(rtf);
                    // U+1F600 comes from the pair pieces, and U+FFFD comes from lone halves or
                    // broken escapes. Counting them shows that both paths ran.
                    paired += c == U'\U0001F600';
                    replaced += c == U'\uFFFD';
                }
                // 3276 is the size a saturated \fs reaches in the Cases test.
                ASSERT_LE(p.runs[r].halfPoints, 3276);
            }
        }
    }
    // The surrogate checks above ran on pairs and on lone halves.
    EXPECT_GT(paired, 0);
    EXPECT_GT(replaced, 0);
}

// RTF written by other programs reads as the text their authors see.
TEST(RtfReader, DocumentsOfOtherPrograms) {
    // VARNEL_TEST_FIXTURES is joined as a string literal in front of the folder name, and each
    // file is read as raw bytes.
    const std::string dir = VARNEL_TEST_FIXTURES "/books/";
    // The body shared by the two sample files begins with " | " so that it follows the heading
    // paragraph. One writer gives the heading 36 half points and the other 32.
    const std::string sample =
        " | The lamps were lit early in the old town, and the [i:river] ran [b:high] under the bridge."
        " | Mary Ann walked home to the caf\u00E9 by the long road. She did not hurry: the evening was mild "
        "& "
        "still. | A last short line.";
    // The layout file checks alignment prefixes and a table whose cells end in tabs and whose rows
    // are paragraphs.
    struct Case {
        const char* file;
        std::string expected;
    } cases[] = {
        {"sample-pandoc.rtf", "[b36:Chapter One]" + sample},
        {"sample-libreoffice.rtf", "[b32:Chapter One]" + sample},
        {"layout-libreoffice.rtf",
         "C:[b:Contents] | R:Signed, [u:the editor] | Chapter\tPage\t | One\t7\t | J:Done."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string rtf = ReadFileBytes(dir + c.file);
        ASSERT_TRUE(IsRtfDocument(rtf));
        EXPECT_EQ(Describe(ReadRtf(rtf)), c.expected);
    }
}

}  // namespace
}  // namespace varnel
