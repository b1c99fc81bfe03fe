// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The record codec: the encoder's exact output, decoding, and broken records.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "ReferencePalmDoc.h"
#include "TestSupport.h"
#include "formats/DocFile.h"

namespace varnel {
namespace {

using test::Escaped;
using test::ReferenceCompress;

// Each int is narrowed to one char, so values 0x80 to 0xFF give those bytes and a record can be
// spelled out in hex.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// Decodes into a fresh empty string, so the result is only this record's text; the corruption test
// below starts from a filled buffer instead.
std::string Decoded(const std::string& record) {
    std::string out;
    TDocFile::Decompress(record, out);
    return out;
}

// Each record is checked three ways: both encoders must produce it, and the decoder must give the
// text back. In the first case 'w' (0x77) follows the space and becomes 0x77 ^ 0x80 = 0xF7.
TEST(PalmDocCompression, ExampleRecords) {
    struct Case {
        const char* name;
        std::string text;
        std::string record;
    } cases[] = {
        {"space before a letter joins it", "Hello world",
         Bytes({0x48, 0x65, 0x6C, 0x6C, 0x6F, 0xF7, 0x6F, 0x72, 0x6C, 0x64})},
        {"overlapping back-reference", "abcdabcdabcd", Bytes({0x61, 0x62, 0x63, 0x64, 0x80, 0x24, 0x64})},
        {"pending space flushed before a back-reference", "abc abc abc",
         Bytes({0x61, 0x62, 0x63, 0x20, 0x80, 0x23, 0x63})},
        {"run of one byte: nearest-the-window-start match", std::string(20, 'a'),
         Bytes({0x61, 0x80, 0x0F, 0x80, 0x5D, 0x61})},
        {"escapes merge in runs of at most eight",
         Bytes({0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9}),
         Bytes({0x08, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0x02, 0xE8, 0xE9})},
    };
    // A back-reference is 0x80 plus a value of distance * 8 + (length - 3). So 0x80 0x24 is 36,
    // meaning distance 4 and length 7: 'abcd' plus seven copied bytes plus a final literal 'd'
    // make twelve, and the copy overlaps its own output. In the run of 'a', 0x0F is distance 1
    // with length 10. Then 0x5D is distance 11 with length 8, because the search takes the first
    // match from the window's start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Escaped(TDocFile::CompressRecord(c.text)), Escaped(c.record));
        EXPECT_EQ(Escaped(ReferenceCompress(c.text)), Escaped(c.record)) << "the reference encoder itself";
        EXPECT_EQ(Decoded(c.record), c.text);
    }
}

// Only the encoders are checked, since a chunk cut at its NUL does not decode to the full input. A
// back-reference never covers the last byte. So 'abcabc' could copy only two bytes, below the
// minimum of three. 'abcdabcd' can copy three, giving 0x80 0x20 (distance 4, length 3) and a
// literal 'd'.
TEST(PalmDocCompression, SmallCases) {
    struct Case {
        const char* name;
        std::string text;
        std::string record;
    } cases[] = {
        {"empty chunk", "", ""},
        {"one space", " ", " "},
        {"two spaces are two plain spaces", "  ", "  "},
        {"space then a byte below 0x40", " 1", " 1"},
        {"space then a high byte: space, escape", " \xE9", Bytes({0x20, 0x01, 0xE9})},
        {"a space between escapes ends the run", "\xE9 \xE9", Bytes({0x01, 0xE9, 0x20, 0x01, 0xE9})},
        {"control bytes 1 to 8 are escaped, tab is not", "\x01\x08\t", Bytes({0x02, 0x01, 0x08, 0x09})},
        {"the chunk ends at its first NUL", std::string("ab\0cd", 5), "ab"},
        {"a match may not cover the last byte", "abcabc", "abcabc"},
        {"three bytes left: one back-reference of three is possible", "abcdabcd",
         Bytes({0x61, 0x62, 0x63, 0x64, 0x80, 0x20, 0x64})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Escaped(TDocFile::CompressRecord(c.text)), Escaped(c.record));
        EXPECT_EQ(Escaped(ReferenceCompress(c.text)), Escaped(c.record));
    }
}

// Generated chunks of many kinds: the production encoder must give the
// reference's bytes, and the decoder must give the chunk back.
TEST(PalmDocCompression, MatchesTheReferenceAndRoundTrips) {
    // A fixed seed makes every run generate the same chunks, so a failure repeats.
    std::mt19937 rng(20260314);
    auto randomOver = [&](std::string_view alphabet, std::size_t n) {
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += alphabet[pick(rng)];
        return s;
    };
    // Byte values 1 to 255; NUL is left out because the encoder stops at a chunk's first NUL.
    std::string allBytes;
    for (int c = 1; c < 256; ++c) allBytes += static_cast<char>(c);
    std::string book = test::MakeBook(200000, 7);
    book.erase(std::remove(book.begin(), book.end(), '\r'), book.end());

    struct Kind {
        const char* name;
        std::function<std::string(std::size_t)> make;
    } kinds[] = {
        {"prose",
         [&](std::size_t n) {
             // A random start with room for n bytes, which needs the book to hold at least 4096
             // bytes.
             std::size_t at = std::uniform_int_distribution<std::size_t>(0, book.size() - n)(rng);
             return book.substr(at, n);
         }},
        {"all byte values but NUL", [&](std::size_t n) { return randomOver(allBytes, n); }},
        {"two-letter alphabet", [&](std::size_t n) { return randomOver("ab", n); }},
        {"four letters", [&](std::size_t n) { return randomOver("acgt", n); }},
        {"spaces and letters", [&](std::size_t n) { return randomOver("    xyz\xE9", n); }},
        {"one repeated byte", [&](std::size_t n) { return std::string(n, 'z'); }},
        {"runs of spaces", [&](std::size_t n) { return std::string(n, ' '); }},
        {"runs of high bytes", [&](std::size_t n) { return std::string(n, '\xFF'); }},
        {"period longer than the window",
         [&](std::size_t n) {
             // A 2050-byte unit repeats three bytes farther back than the 2047-byte window
             // reaches, so its copies cannot be referenced.
             std::string unit = randomOver(allBytes, 2050);
             std::string s;
             while (s.size() < n) s += unit;
             return s.substr(0, n);
         }},
        // Repeats just inside and just outside the window (2047 back).
        {"copies 2046 to 2049 back",
         [&](std::size_t n) {
             std::string s = randomOver(allBytes, n);
             std::uniform_int_distribution<std::size_t> distance(2046, 2049), length(3, 12);
             // Starting at 2049 keeps at - d at 0 or above, and at + 12 < n keeps each 12-byte
             // replacement inside the string. Distances 2046 and 2047 fall within the window,
             // while 2048 and 2049 fall just beyond it.
             for (std::size_t at = 2049; at + 12 < n; at += length(rng)) {
                 const std::size_t d = distance(rng);
                 s.replace(at, 12, s.substr(at - d, 12));
             }
             return s;
         }},
        {"periods 2047 and 2048",
         [&](std::size_t n) {
             // Odd lengths get a period of 2047, which the window reaches; even lengths get 2048,
             // one byte too far.
             std::string unit = randomOver(allBytes, n % 2 ? 2047 : 2048);
             return (unit + unit).substr(0, n);
         }},
    };
    const std::size_t lengths[] = {1, 2, 3, 4, 5, 11, 12, 100, 2047, 2048, 2049, 4095, 4096};
    for (const auto& kind : kinds) {
        for (std::size_t n : lengths) {
            for (int rep = 0; rep < (n > 2000 ? 2 : 4); ++rep) {
                std::string chunk = kind.make(n);
                SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(n) + " bytes");
                DataBuffer record = TDocFile::CompressRecord(chunk);
                ASSERT_EQ(Escaped(record), Escaped(ReferenceCompress(chunk))) << Escaped(chunk);
                // At worst a byte costs two: one escaped byte takes a count plus the byte, and a
                // space with an escaped byte takes three for two.
                EXPECT_LE(record.size(), 2 * chunk.size());
                ASSERT_EQ(Decoded(record), chunk);
            }
        }
    }
}

// 0x00 decodes as a space, and a count of 1 to 8 copies that many following bytes unchanged. Bytes
// 0xC0 to 0xFF give a space and the byte xor 0x80. For 0x80 0x10, the value 16 means distance 2
// and length 3, so 'ab' grows to 'ababa'.
TEST(PalmDocDecompression, Codes) {
    struct Case {
        const char* name;
        std::string record;
        std::string text;
    } cases[] = {
        {"0x00 is a space", Bytes({0x41, 0x00, 0x42}), "A B"},
        {"literal run copies bytes as they are, NUL included", Bytes({0x03, 0x00, 0xC0, 0x80}),
         Bytes({0x00, 0xC0, 0x80})},
        {"0xC0 to 0xFF: space and the byte xor 0x80", Bytes({0xC0, 0xFF}), Bytes({0x20, 0x40, 0x20, 0x7F})},
        {"back-reference to the record's first byte", Bytes({0x61, 0x62, 0x80, 0x10}), "ababa"},
        {"longest back-reference", Bytes({0x61, 0x80, 0x0F}), std::string(11, 'a')},
        {"empty record", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Escaped(Decoded(c.record)), Escaped(c.text));
    }
}

// Each broken record is refused with "Error reading Doc file".
TEST(PalmDocCorruption, BrokenRecords) {
    // Traced: 0x80 0x10 asks for distance 2 after one output byte, and 0x80 0x08 for distance 1
    // with nothing output. 0x80 0x07 is distance 0. Count 4 needs four bytes but only three
    // follow, and a final count has none.
    struct Case {
        const char* name;
        std::string record;
    } cases[] = {
        {"back-reference before the record's first byte", Bytes({0x61, 0x80, 0x10})},
        {"back-reference as the first code", Bytes({0x80, 0x08})},
        {"back-reference with distance 0", Bytes({0x61, 0x62, 0x63, 0x80, 0x07})},
        {"back-reference missing its second byte", Bytes({0x61, 0x62, 0x80})},
        {"literal run past the end of the record", Bytes({0x61, 0x04, 0x62, 0x63, 0x64})},
        {"literal run count as the last byte", Bytes({0x61, 0x08})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer starts non-empty, so a decoder measuring distances against the whole buffer
        // would accept these too-far references.
        std::string out = "kept";
        try {
            TDocFile::Decompress(c.record, out);
            ADD_FAILURE() << "decoded";
        } catch (const EInvalidDocFile& e) {
            EXPECT_STREQ(e.what(), "Error reading Doc file");
        }
    }
    // A back-reference reaches only into its own record's output, even when
    // text of earlier records precedes it in the buffer.
    std::string out = "earlier record";
    // Distance 2 after one output byte would land inside the bytes already in the buffer; it must
    // still be refused.
    EXPECT_THROW(TDocFile::Decompress(Bytes({0x61, 0x80, 0x10}), out), EInvalidDocFile);
}

}  // namespace
}  // namespace varnel
