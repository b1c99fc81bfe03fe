// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "TestSupport.h"
#include "core/Cp1252.h"
#include "core/FileIO.h"
#include "core/Unicode.h"
#include "formats/OpenSave.h"
#include "formats/TextEncoding.h"

namespace varnel {
namespace {

using test::Escaped;
using test::TempDir;

// Encodings with their byte-order-mark flag; the line-end fields keep their defaults unless With
// sets them.
constexpr FileEncoding kAnsi{Encoding::Windows1252, false};
constexpr FileEncoding kUtf8{Encoding::Utf8, false};
constexpr FileEncoding kUtf8Bom{Encoding::Utf8, true};
constexpr FileEncoding kUtf16LE{Encoding::Utf16LE, true};
constexpr FileEncoding kUtf16BE{Encoding::Utf16BE, true};

// Returns a copy of form with its line-end style and final-line-end flag set, so a whole detected
// form can be compared at once.
FileEncoding With(FileEncoding form, LineEnd lineEnd, bool finalLineEnd) {
    form.lineEnd = lineEnd;
    form.finalLineEnd = finalLineEnd;
    return form;
}

// Traces: byte 0x80 is the euro sign, while 0x81 and 0x9D become U+0081 and U+009D. In UTF-16 BE,
// D83D DE00 is the pair for U+1F600, and a closing 00 0A is an LF ending the file. An unpaired
// DC00 and a lone odd byte each become U+FFFD. Bytes C3 A9 A9 fail as UTF-8 at the second A9, so
// all three are read as Windows-1252.
TEST(TextEncoding, DetectsAndDecodes) {
    const FileEncoding noEnd = With(kAnsi, LineEnd::CrLf, false);
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        FileEncoding found;
    } cases[] = {
        {"ASCII only is Windows-1252", "plain\r\n", "plain\r\n", kAnsi},
        {"empty file", "", "", kAnsi},
        {"Windows-1252 with e acute, every byte its character", "caf\xE9 \x80\x81\x9D\xFF",
         "caf\xC3\xA9 \xE2\x82\xAC\xC2\x81\xC2\x9D\xC3\xBF", noEnd},
        {"UTF-8 is kept as it is", "caf\xC3\xA9 \xCE\xA9\r\n", "caf\xC3\xA9 \xCE\xA9\r\n", kUtf8},
        {"the byte-order mark is dropped and remembered, even on ASCII", "\xEF\xBB\xBFplain", "plain",
         With(kUtf8Bom, LineEnd::CrLf, false)},
        {"UTF-16 LE with its mark",
         std::string("\xFF\xFE"
                     "c\0a\0f\0\xE9\0\x3A\x04",
                     12),
         "caf\xC3\xA9\xD0\xBA", With(kUtf16LE, LineEnd::CrLf, false)},
        {"UTF-16 BE with its mark, a surrogate pair", std::string("\xFE\xFF\0A\xD8\x3D\xDE\x00\0\n", 10),
         "A\xF0\x9F\x98\x80\n", With(kUtf16BE, LineEnd::Lf, true)},
        {"UTF-16: unpaired surrogate and odd last byte", std::string("\xFF\xFE\x00\xDCx", 5),
         "\xEF\xBF\xBD\xEF\xBF\xBD", With(kUtf16LE, LineEnd::CrLf, false)},
        {"invalid UTF-8 (a lone continuation byte) is Windows-1252", "\xC3\xA9\xA9\r",
         "\xC3\x83\xC2\xA9\xC2\xA9\r", With(kAnsi, LineEnd::Cr, true)},
        {"overlong form is no UTF-8", "\xC0\xAF\n", "\xC3\x80\xC2\xAF\n", With(kAnsi, LineEnd::Lf, true)},
        {"a byte-order mark before bytes that are no UTF-8: Windows-1252, the mark kept", "\xEF\xBB\xBF\xE9",
         "\xC3\xA9", With(FileEncoding{Encoding::Windows1252, true}, LineEnd::CrLf, false)},
        {"the line-end style is the first line end's", "a\nb\r\nc\r", "a\nb\r\nc\r",
         With(kAnsi, LineEnd::Lf, true)},
        {"a literal reference stays text", "&#937; &amp;\r\n", "&#937; &amp;\r\n", kAnsi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A mark before non-UTF-8 bytes sets the form's flag but is not kept in the text, which
        // holds only e acute.
        DecodedText d = DetectAndDecode(c.bytes);
        EXPECT_EQ(Escaped(d.text), Escaped(c.text));
        EXPECT_EQ(d.found, c.found);
    }
}

// Byte by byte, as the fast paths must agree with: Windows-1252 decoded,
// UTF-8 taken apart, and UTF-8 encoded as Windows-1252.
std::string DecodedByteByByte(std::string_view bytes) {
    // The reference decode passes every byte through the Windows-1252 table on its own and appends
    // it as UTF-8.
    std::string out;
    for (char b : bytes) AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(b)));
    return out;
}

// True only when every sequence decodes and at least one is multi-byte. Pure ASCII and empty input
// give false, matching the case where ASCII is Windows-1252.
bool Utf8WithMultiByteByteByByte(std::string_view bytes) {
    bool multi = false;
    for (std::size_t i = 0; i < bytes.size();) {
        int len = 1;
        if (DecodeUtf8At(bytes, i, len) == kInvalidUtf8) return false;
        multi = multi || len > 1;
        i += static_cast<std::size_t>(len);
    }
    return multi;
}

// Encodes UTF-8 one character at a time. A byte that starts no valid sequence is written as
// itself, and a character with a Windows-1252 byte as that byte. Any other character becomes what
// CharacterReference gives.
std::string EncodedByteByByte(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        int len = 1;
        const char32_t c = DecodeUtf8At(text, i, len);
        const int b = c == kInvalidUtf8 ? static_cast<unsigned char>(text[i]) : UnicodeToCp1252(c);
        out += b >= 0 ? std::string(1, static_cast<char>(b)) : CharacterReference(c);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

// The ASCII fast paths look at sixteen bytes at a time: a byte of 0x80 and
// above, valid and broken UTF-8 at every place of three blocks, with
// nothing, one byte or a block after it.
TEST(TextEncoding, FastPathsAgreeWithByteByByteAtEveryPlace) {
    const struct {
        const char* name;
        std::string_view bytes;
    } inserts[] = {
        {"e acute", "\xE9"},
        {"euro sign (three bytes in UTF-8)", "\x80"},
        {"undefined byte", "\x9D"},
        {"UTF-8 e acute", "\xC3\xA9"},
        {"UTF-8 euro sign", "\xE2\x82\xAC"},
        {"UTF-8 beyond the BMP", "\xF0\x9F\x98\x80"},
        {"UTF-8 lead byte cut short", "\xC3"},
        {"three-byte UTF-8 cut short", "\xE2\x82"},
        {"UTF-8 then an accented Windows-1252 byte", "\xCE\xA9x\xE9"},
    };
    // Offsets 0 to 47 put the insert at every place in three 16-byte blocks. Tails of 0, 1 and 17
    // bytes leave nothing, a partial block or a full block after it.
    for (const auto& insert : inserts) {
        for (std::size_t at = 0; at < 48; ++at) {
            for (std::size_t tail : {0, 1, 17}) {
                const std::string bytes =
                    std::string(at, 'a') + std::string(insert.bytes) + std::string(tail, 'b');
                SCOPED_TRACE(std::string(insert.name) + " at " + std::to_string(at) + ", " +
                             std::to_string(tail) + " after");
                const std::string decoded = DecodedByteByByte(bytes);
                // Every byte before the insert is ASCII and its first byte is not, so the prefix
                // is exactly at bytes long.
                ASSERT_EQ(AsciiPrefix(bytes), at);
                ASSERT_FALSE(IsAscii(bytes));
                ASSERT_EQ(Escaped(Cp1252ToUtf8(bytes)), Escaped(decoded));
                std::string tight = bytes;  // no room to grow: the buffer moves
                tight.shrink_to_fit();
                Cp1252ToUtf8InPlace(tight);
                ASSERT_EQ(Escaped(tight), Escaped(decoded));
                std::string roomy = bytes;
                roomy.reserve(bytes.size() * 4);
                // This call also gets the prefix length at and reserved capacity, the other branch
                // from the tight buffer above.
                Cp1252ToUtf8InPlace(roomy, at);
                ASSERT_EQ(Escaped(roomy), Escaped(decoded));
                // Detection must keep the bytes unchanged as UTF-8 exactly when the byte-by-byte
                // check accepts them; otherwise it decodes them as Windows-1252.
                ASSERT_EQ(Escaped(DetectAndDecode(bytes).text),
                          Escaped(Utf8WithMultiByteByteByByte(bytes) ? bytes : decoded));
                // Encoding the Windows-1252 reading back must give the original bytes, undefined
                // bytes such as 0x9D included.
                ASSERT_EQ(Escaped(EncodeCp1252(decoded, ReferenceStyle::Html)), Escaped(bytes));
                // Raw bytes may be broken UTF-8, and the encoder must pass those broken bytes
                // through as the helper does.
                ASSERT_EQ(Escaped(EncodeCp1252(bytes, ReferenceStyle::Html)),
                          Escaped(EncodedByteByByte(bytes)));
            }
        }
    }
    // 47 ASCII bytes make two full blocks plus fifteen.
    EXPECT_TRUE(IsAscii(std::string(47, 'a')));
    EXPECT_EQ(AsciiPrefix(std::string(47, 'a')), 47u);
}

TEST(TextEncoding, ForcedReading) {
    // Forced Windows-1252 reads each UTF-8 byte as its own character and reports no mark for a
    // leading EF BB BF. Forced UTF-8 keeps that form even for ASCII. It decodes 0xE9 before a
    // space, which starts no valid sequence, as e acute.
    EXPECT_EQ(Escaped(DetectAndDecode("caf\xC3\xA9", ReadEncoding::Windows1252).text),
              Escaped("caf\xC3\x83\xC2\xA9"));
    EXPECT_EQ(DetectAndDecode("\xEF\xBB\xBFx\r\n", ReadEncoding::Windows1252).found, kAnsi);
    DecodedText ascii = DetectAndDecode("plain\r\n", ReadEncoding::Utf8);
    EXPECT_EQ(ascii.found, kUtf8) << "forced UTF-8 holds for a file without multi-byte sequences";
    EXPECT_EQ(Escaped(DetectAndDecode("caf\xE9 \xC3\xA9", ReadEncoding::Utf8).text),
              Escaped("caf\xC3\xA9 \xC3\xA9"))
        << "a byte that starts no sequence is kept as its character";
}

// UTF-16 of UTF-8 text, written here without the code under test.
std::string Utf16Of(std::string_view utf8, bool big) {
    // The mark comes first, then each code unit in the chosen byte order. A character above U+FFFF
    // becomes a surrogate pair: for U+1F600, 0xF600 remains after subtracting 0x10000. Its top ten
    // bits 0x3D give D83D, and its low ten bits 0x200 give DE00.
    std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
    auto put = [&](unsigned u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += big ? hi : lo;
        out += big ? lo : hi;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        int len = 1;
        const char32_t c = DecodeUtf8At(utf8, i, len);
        i += static_cast<std::size_t>(len);
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

// Every encoding x every line-end style x with and without a last line end,
// and files that are not quite text: an unedited Open and Save As gives
// the same bytes.
TEST(TextEncoding, OpenAndSaveGiveTheSameBytes) {
    // Lines with literal references, characters outside Windows-1252 including one above U+FFFF,
    // an empty line and a plain last line.
    const std::string unicode[] = {"Literal &#937; &amp; caf\xC3\xA9",
                                   "\xCE\xA9 \xC4\x81 \xE2\x89\xA0 \xF0\x9F\x98\x80", "", "last"};
    // The Windows-1252 lines include bytes with no assigned character (0x81, 0x8D, 0x8F, 0x90,
    // 0x9D), which must survive the round trip.
    const std::string ansi[] = {"Literal &#937; &amp; caf\xE9", "\x80 \x81\x8D\x8F\x90\x9D \x93q\x94", "",
                                "last"};
    struct Form {
        const char* name;
        std::function<std::string(std::string_view)> bytes;
        bool unicode;
    } forms[] = {
        {"Windows-1252", [](std::string_view s) { return std::string(s); }, false},
        {"UTF-8", [](std::string_view s) { return std::string(s); }, true},
        {"UTF-8 with mark", [](std::string_view s) { return "\xEF\xBB\xBF" + std::string(s); }, true},
        {"UTF-16 LE", [](std::string_view s) { return Utf16Of(s, false); }, true},
        {"UTF-16 BE", [](std::string_view s) { return Utf16Of(s, true); }, true},
    };
    TempDir dir;
    for (const Form& form : forms) {
        for (const char* end : {"\r\n", "\n", "\r"}) {
            for (bool finalEnd : {true, false}) {
                std::string text;
                for (const std::string& line : form.unicode ? unicode : ansi) text += line + end;
                // Without a final line end, the last separator is cut off again.
                if (!finalEnd) text.resize(text.size() - std::strlen(end));
                const std::string bytes = form.bytes(text);
                SCOPED_TRACE(std::string(form.name) + " " + Escaped(end) +
                             (finalEnd ? "" : " no last line end"));
                WriteFileAtomic(dir.File("in.txt"), bytes);
                FileEncoding found;
                // The loader reports the form it found, and the first line end decides the style.
                const std::string doc = LoadTextFile(dir.File("in.txt"), &found);
                EXPECT_EQ(found.lineEnd, std::string(end) == "\n"   ? LineEnd::Lf
                                         : std::string(end) == "\r" ? LineEnd::Cr
                                                                    : LineEnd::CrLf);
                EXPECT_EQ(found.finalLineEnd, finalEnd);
                // Saving with that unchanged form must rebuild the exact input bytes, mark and
                // line ends included.
                ASSERT_TRUE(SaveAsText(dir.File("out.txt"), doc, nullptr, found));
                EXPECT_EQ(Escaped(ReadFileBytes(dir.File("out.txt"))), Escaped(bytes));
            }
        }
    }
    // Files that are not clean text in one encoding go through LoadAnyFile and SaveAsAnyFile,
    // which must also return the bytes unchanged.
    const std::pair<const char*, std::string> odd[] = {
        {"bytes that are no UTF-8", "caf\xC3\xA9 \xA9 \xC3 \xF0\x9F\r\nx\r\n"},
        {"a byte-order mark before bytes that are no UTF-8", "\xEF\xBB\xBF\xE9t\xE9\n"},
        {"every byte but NUL",
         [] {
             std::string all;
             for (int b = 1; b < 256; ++b)
                 if (b != '\r' && b != '\n') all += static_cast<char>(b);
             return all + "\r\n";
         }()},
        {"empty", ""},
        {"only a line end", "\n"},
        {"blank lines at the end", "a\n\n\n"},
    };
    for (const auto& [name, bytes] : odd) {
        SCOPED_TRACE(name);
        WriteFileAtomic(dir.File("in"), bytes);
        FileEncoding found;
        const std::string doc = LoadAnyFile(dir.File("in"), &found);
        ASSERT_TRUE(SaveAsAnyFile(dir.File("out"), doc, nullptr, found));
        EXPECT_EQ(Escaped(ReadFileBytes(dir.File("out"))), Escaped(bytes));
    }
}

TEST(TextEncoding, CharactersAFormCannotHoldBecomeItsReferencesAndAreCounted) {
    // U+03A9 is 937 and U+1F600 is 128512. RTF writes the latter as its UTF-16 units taken as
    // signed 16-bit values: 55357 - 65536 = -10179 and 56832 - 65536 = -8704. The literal '&#937;'
    // is text and passes unchanged.
    const std::string text = "\xCE\xA9 caf\xC3\xA9 &#937; \xCE\xA9 \xF0\x9F\x98\x80 \xE2\x82\xAC\r\n";
    Unrepresented html;
    EXPECT_EQ(Escaped(EncodeCp1252(text, ReferenceStyle::Html, &html)),
              Escaped("&#937; caf\xE9 &#937; &#937; &#128512; \x80\r\n"));
    // Three characters had no byte, two omegas and one emoji; the message counts all three but
    // names each character once.
    EXPECT_EQ(html.count, 3u);
    EXPECT_EQ(html.Message("&#N;"), "3 characters written as &#N;: \xCE\xA9 \xF0\x9F\x98\x80");
    Unrepresented rtf;
    EXPECT_EQ(Escaped(EncodeCp1252(text, ReferenceStyle::Rtf, &rtf)),
              Escaped("\\u937? caf\xE9 &#937; \\u937? \\u-10179?\\u-8704? \x80\r\n"));
    EXPECT_EQ(rtf.count, 3u);
    Unrepresented none;
    EncodeCp1252("caf\xC3\xA9", ReferenceStyle::Html, &none);
    EXPECT_EQ(none.count, 0u);
    // When nothing was counted, the message is empty.
    EXPECT_EQ(none.Message("&#N;"), "");
    // A Windows-1252 text file takes "&#N;" too.
    Unrepresented file;
    // A form without a final line end leaves the text's trailing CR LF unwritten.
    EXPECT_EQ(EncodeForFile("\xCE\xA9\r\n", With(kAnsi, LineEnd::Lf, false), &file), "&#937;");
    EXPECT_EQ(file.count, 1u);
}

// A Windows-1252 file is encoded through a small buffer as it is written:
// its pieces joined are the bytes of the whole-text encoder, for every
// line-end style, with characters and references falling on every side of
// the pieces' edges.
TEST(TextEncoding, Windows1252WrittenInPiecesGivesTheSameBytes) {
    std::string text;
    std::uint32_t seed = 21;
    // A small linear congruential generator with a fixed seed, so the 600000-byte text is the same
    // on every run.
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const std::string_view inserts[] = {"\xC3\xA9", "\xCE\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                        "\xC3",     "\r\n",     "\xC2\xA0"};
    // Runs of 0 to 299 'a' between inserts place multi-byte characters, a cut-short lead byte, CR
    // LF and a no-break space at varied offsets from piece edges.
    while (text.size() < 600000) {
        text.append(next(300), 'a');
        text += inserts[next(std::size(inserts))];
    }
    text += "\r\n";
    for (const std::string& book : {text, text.substr(0, text.size() - 2)}) {
        for (LineEnd end : {LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr}) {
            for (bool finalEnd : {true, false}) {
                for (bool mark : {false, true}) {
                    FileEncoding form = With(kAnsi, end, finalEnd);
                    form.byteOrderMark = mark;
                    SCOPED_TRACE(std::string(LineEndName(end)) + (finalEnd ? "" : ", no last line end") +
                                 (mark ? ", with a byte-order mark" : "") +
                                 (book.size() < text.size() ? ", text without its last line end" : ""));
                    Unrepresented whole, pieces;
                    const std::string expected = EncodeForFile(book, form, &whole);
                    std::string joined;
                    std::size_t count = 0, largest = 0;
                    WriteForFile(book, form, &pieces, true, [&](std::string_view piece) {
                        joined += piece;
                        ++count;
                        largest = std::max(largest, piece.size());
                    });
                    // ASSERT_TRUE on == keeps gtest from printing two strings this large when they
                    // differ.
                    ASSERT_TRUE(joined == expected);
                    EXPECT_EQ(pieces.count, whole.count);
                    // More than three pieces shows the text really was split; no piece may exceed
                    // 131072 + 32 bytes.
                    EXPECT_GT(count, 3u);
                    EXPECT_LE(largest, std::size_t{1} << 17 | 32);
                }
            }
        }
    }
    // HTML and RTF bodies: the same through WriteCp1252.
    for (ReferenceStyle style : {ReferenceStyle::Html, ReferenceStyle::Rtf}) {
        std::string joined;
        WriteCp1252(text, style, nullptr, [&](std::string_view piece) { joined += piece; });
        // HTML and RTF bodies written piece by piece must match the whole-text encoder, checked
        // here without a counter.
        EXPECT_TRUE(joined == EncodeCp1252(text, style));
    }
}

TEST(TextEncoding, OneTableBothWays) {
    // All 256 byte values map to a code point and back to themselves, undefined ones included.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(static_cast<unsigned char>(b))), b);
    // The same mapping is checked through UTF-8 text and the HTML encoder.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(EncodeCp1252(Cp1252ToUtf8(one), ReferenceStyle::Html), one) << b;
    }
}

TEST(TextEncoding, HtmlIsDetectedRtfIsWindows1252) {
    TempDir dir;
    // The file's bytes are valid UTF-8 with a multi-byte sequence, so it is read as UTF-8. Tags
    // are removed while the text reference '&#937;' stays as written.
    WriteFileAtomic(dir.File("in.htm"), "<body><p>caf\xC3\xA9 \xCE\xA9 &#937;</p></body>");
    FileEncoding found;
    EXPECT_EQ(Escaped(LoadHtmlFile(dir.File("in.htm"), &found)),
              Escaped("caf\xC3\xA9 \xCE\xA9 &#937;\r\n\r\n\n"));
    EXPECT_EQ(found.encoding, Encoding::Utf8);
    // RTF is read as Windows-1252, so 0xE9 becomes e acute in the UTF-8 text.
    WriteFileAtomic(dir.File("in.rtf"), "{\\rtf1{\\fonttbl{\\f0 A;}}\r\ncaf\xE9\\par\r\n}");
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
    // Extensions pick the filter position regardless of case: .txt is 1, .pdb 2, .htm and .html 3,
    // .rtf 4. Anything else is 5, including a name with no extension inside a dotted directory.
    for (const Case& c : cases) EXPECT_EQ(OpenFilterPositionOf(c.name), c.position) << c.name;
}

}  // namespace
}  // namespace varnel
