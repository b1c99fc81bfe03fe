// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/FileIO.h"
#include "formats/OpenSave.h"
#include "formats/TextEncoding.h"
#include "core/Cp1252.h"

namespace varnel {
namespace {

using test::Escaped;
using test::TempDir;

constexpr FileEncoding kAnsi{Encoding::Windows1252, false};
constexpr FileEncoding kUtf8{Encoding::Utf8, false};
constexpr FileEncoding kUtf8Bom{Encoding::Utf8, true};

TEST(TextEncoding, DetectsAndDecodes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        FileEncoding found;
    } cases[] = {
        {"ASCII only stays Windows-1252", "plain\r\n", "plain\r\n", kAnsi},
        {"empty file", "", "", kAnsi},
        {"Windows-1252 with e acute is taken as it is", "caf\xE9\r\n", "caf\xE9\r\n", kAnsi},
        {"UTF-8 with e acute", "caf\xC3\xA9\r\n", "caf\xE9\r\n", kUtf8},
        {"typographic quotes, dashes, ellipsis, euro get their bytes",
         "\xE2\x80\x9CHi\xE2\x80\x9D \xE2\x80\x93 \xE2\x80\x94 \xE2\x80\xA6 \xE2\x82\xAC",
         "\x93Hi\x94 \x96 \x97 \x85 \x80", kUtf8},
        {"the byte-order mark is dropped and remembered, even on ASCII", "\xEF\xBB\xBFplain", "plain",
         kUtf8Bom},
        {"UTF-16 LE with its mark",
         std::string("\xFF\xFE"
                     "c\0a\0f\0\xE9\0\x3A\x04",
                     12),
         "caf\xE9&#1082;", kUtf8Bom},
        {"UTF-16 BE with its mark, a surrogate pair", std::string("\xFE\xFF\0A\xD8\x3D\xDE\x00", 8),
         "A&#128512;", kUtf8Bom},
        {"UTF-16: unpaired surrogate and odd last byte", std::string("\xFF\xFE\x00\xDCx", 5),
         "&#65533;&#65533;", kUtf8Bom},
        {"invalid UTF-8 (a lone continuation byte) is Windows-1252", "caf\xC3\xA9 \xA9", "caf\xC3\xA9 \xA9",
         kAnsi},
        {"overlong form is no UTF-8", "\xC0\xAF\xC3\xA9", "\xC0\xAF\xC3\xA9", kAnsi},
        {"encoded surrogate is no UTF-8", "\xED\xA0\x80\xC3\xA9", "\xED\xA0\x80\xC3\xA9", kAnsi},
        {"truncated sequence at the end is no UTF-8", "\xC3\xA9\xE2\x80", "\xC3\xA9\xE2\x80", kAnsi},
        {"a character Windows-1252 lacks becomes its reference", "\xCE\xA9 \xD0\xB4 \xE4\xB8\xAD",
         "&#937; &#1076; &#20013;", kUtf8},
        {"a 4-byte character", "\xF0\x9F\x98\x80!", "&#128512;!", kUtf8},
        {"the five undefined bytes' characters come back as those bytes", "\xC2\x81\xC2\x8D\xC2\x9D",
         "\x81\x8D\x9D", kUtf8},
        {"after a byte-order mark, a stray byte is its Windows-1252 character", "\xEF\xBB\xBF\xC3\xA9\xE9",
         "\xE9\xE9", kUtf8Bom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedText d = DetectAndDecode(c.bytes);
        EXPECT_EQ(Escaped(d.text), Escaped(c.text));
        EXPECT_EQ(d.found, c.found);
    }
}

TEST(TextEncoding, ForcedReading) {
    EXPECT_EQ(DetectAndDecode("caf\xC3\xA9", ReadEncoding::Windows1252).text, "caf\xC3\xA9");
    EXPECT_EQ(DetectAndDecode("\xEF\xBB\xBFx", ReadEncoding::Windows1252).found, kAnsi);
    DecodedText ascii = DetectAndDecode("plain", ReadEncoding::Utf8);
    EXPECT_EQ(ascii.found, kUtf8) << "forced UTF-8 holds for a file without multi-byte sequences";
    EXPECT_EQ(Escaped(DetectAndDecode("caf\xE9 \xC3\xA9", ReadEncoding::Utf8).text), Escaped("caf\xE9 \xE9"))
        << "a byte that starts no sequence is kept as its character";
}

TEST(TextEncoding, EncodesUtf8) {
    struct Case {
        const char* name;
        std::string text;
        bool bom;
        std::string bytes;
    } cases[] = {
        {"bytes become their characters", "caf\xE9 \x93q\x94 \x80", false,
         "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC"},
        {"the mark is written first", "x", true, "\xEF\xBB\xBFx"},
        {"references above 255 become characters", "&#937;&#128512;&#20013;", false,
         "\xCE\xA9\xF0\x9F\x98\x80\xE4\xB8\xAD"},
        {"references up to 255 stay (HTML's &#150; is no character here)", "&#150;&#233;&#255;", false,
         "&#150;&#233;&#255;"},
        {"leading zeros, hex, surrogates, beyond Unicode, unclosed stay",
         "&#0937; &#x3A9; &#55296; &#1114112; &#937", false, "&#0937; &#x3A9; &#55296; &#1114112; &#937"},
        {"a reference across the eight-byte copy", "abcdefg&#8364;hijklmnop&&#9731;", false,
         "abcdefg\xE2\x82\xAChijklmnop&\xE2\x98\x83"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Escaped(EncodeUtf8(c.text, c.bom)), Escaped(c.bytes));
    }
    EXPECT_EQ(EncodeForFile("caf\xE9", kAnsi), "caf\xE9");
}

TEST(TextEncoding, UnchangedUtf8RoundTripsByteForByte) {
    std::string every;  // every character of Windows-1252 but NUL and the C1 gaps
    for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
    const std::string books[] = {
        "\xE2\x80\x9C"
        "Caf\xC3\xA9,"
        "\xE2\x80\x9D she said \xE2\x80\x94 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5"
        "\xD1\x82, \xE4\xB8\xAD\xE6\x96\x87, \xF0\x9F\x98\x80\r\n",
        EncodeUtf8(every, false) + "&#150; as written\r\n",
    };
    for (const std::string& book : books) {
        for (bool bom : {false, true}) {
            SCOPED_TRACE(Escaped(book.substr(0, 20)) + (bom ? " with mark" : ""));
            const std::string bytes = (bom ? "\xEF\xBB\xBF" : "") + book;
            DecodedText d = DetectAndDecode(bytes);
            EXPECT_EQ(d.found, (FileEncoding{Encoding::Utf8, bom}));
            EXPECT_EQ(Escaped(EncodeForFile(d.text, d.found)), Escaped(bytes));
        }
    }
    // The C1 controls Windows-1252 puts no byte on are read as references up
    // to 255, which stay.
    EXPECT_EQ(EncodeUtf8(DetectAndDecode("\xC2\x80\xC3\xA9").text, false), "&#128;\xC3\xA9");
}

TEST(TextEncoding, OneTableBothWays) {
    for (int b = 0; b < 256; ++b) EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(static_cast<unsigned char>(b))), b);
}

// The loaders and savers of Open and Save As, through files.
TEST(TextEncoding, OpenAndSaveAsKeepAUtf8Book) {
    TempDir dir;
    const std::string book =
        "\xEF\xBB\xBF\xE2\x80\x9CWell,\xE2\x80\x9D \xD0\xB4\xD0\xB0 \xE2\x80\x94 \xE6\x9D\xB1\r\n";
    WriteFileAtomic(dir.File("in.txt"), book);
    FileEncoding found;
    const std::string text = LoadTextFile(dir.File("in.txt"), &found);
    EXPECT_EQ(Escaped(text), Escaped("\x93Well,\x94 &#1076;&#1072; \x97 &#26481;\r\n"));
    EXPECT_EQ(found, kUtf8Bom);
    ASSERT_TRUE(SaveAsText(dir.File("out"), text, nullptr, found));
    EXPECT_EQ(Escaped(ReadFileBytes(dir.File("out.txt"))), Escaped(book));
    ASSERT_TRUE(SaveAsAnyFile(dir.File("plain"), text, nullptr, kAnsi));
    EXPECT_EQ(ReadFileBytes(dir.File("plain")), text) << "Windows-1252: the bytes, references and all";

    // HTML: read through the detection, written as Windows-1252 bytes.
    WriteFileAtomic(dir.File("in.htm"), "<body><p>caf\xC3\xA9 \xCE\xA9</p></body>");
    found = {};
    EXPECT_EQ(Escaped(LoadHtmlFile(dir.File("in.htm"), &found)), Escaped("caf\xE9 &#937;\r\n\r\n\n"));
    EXPECT_EQ(found, kUtf8);
    // RTF is always Windows-1252.
    WriteFileAtomic(dir.File("in.rtf"), "{\\rtf1{\\fonttbl{\\f0 A;}}\r\ncaf\xC3\xA9\\par\r\n}");
    EXPECT_EQ(Escaped(LoadRtfFile(dir.File("in.rtf"))), Escaped("caf\xC3\xA9\r\n\r\n"));
}

TEST(TextEncoding, DropAndRecentFormatByExtension) {
    struct Case {
        const char* name;
        int position;
    } cases[] = {
        {"/b/book.txt", 1}, {"/b/BOOK.PDB", 2}, {"/b/a.htm", 3},   {"/b/a.Html", 3},
        {"/b/a.rtf", 4},    {"/b/README", 5},   {"/b.d/notes", 5}, {"/b/a.md", 5},
    };
    for (const Case& c : cases) EXPECT_EQ(OpenFilterPositionOf(c.name), c.position) << c.name;
}

}  // namespace
}  // namespace varnel
