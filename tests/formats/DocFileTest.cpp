// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "PdbBytes.h"
#include "TestSupport.h"
#include "core/FileIO.h"
#include "formats/DocFile.h"

namespace varnel {
namespace {

using test::At16;
using test::At32;
using test::Be32;
using test::Escaped;
using test::PdbBytes;
using test::Record0;

// XORs every byte with TDocFile::kPnrdMask to build the records of a PNRd book; XOR with the same
// mask twice gives the original bytes back.
std::string Masked(std::string s) {
    for (char& c : s) c = static_cast<char>(c ^ TDocFile::kPnrdMask);
    return s;
}

// Opens the saved file as a new object before decoding, so the text read back comes from the bytes
// on disk and not from the writer's state.
std::string SaveAndReadBack(const std::string& path, const std::string& text, bool compressed) {
    TDocFile::CreateNew(path, "Book", compressed).SaveText(text);
    return TDocFile::CreateFromFile(path).GetText();
}

TEST(DocFile, RoundTripsTexts) {
    // Built from bytes 1 to 255 without CR and LF, so the only line ends in the texts made from it
    // are the explicit CR LF pairs.
    std::string noLoneLineEnds;  // every byte but NUL, with line ends only as CR LF
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n') noLoneLineEnds += static_cast<char>(c);
    // readBack is what GetText returns, and it differs from text where saving changes it. For
    // example, "a\nb\rc\r\n" is saved as "a\nbc\n" because each CR is dropped, and each LF reads
    // back as CR LF.
    struct Case {
        const char* name;
        std::string text;
        std::string readBack;
    } cases[] = {
        {"prose book", test::MakeBook(50000, 3), test::MakeBook(50000, 3)},
        {"empty text reads back as one space", "", " "},
        {"a lone LF comes back as CR LF; saving drops a lone CR", "a\nb\rc\r\n", "a\r\nbc\r\n"},
        {"two CRs in a row keep the second", "a\r\r\nb", "a\r\nb"},
        {"every byte value but NUL", noLoneLineEnds + "\r\n" + noLoneLineEnds,
         noLoneLineEnds + "\r\n" + noLoneLineEnds},
        {"runs of spaces", std::string(9000, ' ') + "x" + std::string(5000, ' '),
         std::string(9000, ' ') + "x" + std::string(5000, ' ')},
        {"one repeated byte", std::string(20000, '\xE9'), std::string(20000, '\xE9')},
        {"exactly 4096 bytes", std::string(4096, 'q'), std::string(4096, 'q')},
        {"4097 bytes", std::string(4097, 'q'), std::string(4097, 'q')},
        {"CR LF across the 4096 boundary", std::string(4095, 'a') + "\r\n" + std::string(10, 'b'),
         std::string(4095, 'a') + "\r\n" + std::string(10, 'b')},
    };
    test::TempDir dir;
    // Every case runs in both storage modes, all writing to the same r.pdb.
    for (bool compressed : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (compressed ? ", compressed" : ", stored"));
            std::string back = SaveAndReadBack(dir.File("r.pdb"), c.text, compressed);
            // The size is checked apart from the content so that a mismatch is reported with only
            // the first 200 escaped bytes and not the whole text.
            EXPECT_EQ(back.size(), c.readBack.size());
            EXPECT_TRUE(back == c.readBack) << Escaped(back.substr(0, 200));
        }
    }
}

// Records are compressed on several threads; the file must be the one the
// record-by-record rule gives: each 4096 bytes of the text without its CRs
// (the byte after a CR kept) compressed alone, for any thread count.
TEST(DocFile, SavedFileIsTheSameForAnyThreadCount) {
    std::string crs = test::MakeBook(400000, 5);
    // The stride of 4093 is not a multiple of 4096, so the CRs fall at shifting places relative to
    // the 4096-byte records.
    for (std::size_t i = 4095; i < crs.size(); i += 4093) crs[i] = '\r';  // lone CRs, some at record ends
    std::string crRuns = test::MakeBook(300000, 6);
    // Each run of three CRs keeps its middle one, since a dropped CR keeps the byte after it. The
    // i + 3 bound keeps the replace inside the string.
    for (std::size_t i = 4096; i + 3 < crRuns.size(); i += 4097) crRuns.replace(i, 3, "\r\r\r");
    std::string nuls = test::MakeBook(300000, 7);
    for (std::size_t i = 1000; i < nuls.size(); i += 7000) nuls[i] = '\0';
    const struct {
        const char* name;
        std::string text;
    } cases[] = {{"book", test::MakeBook(1 << 20)},
                 {"lone CRs", crs},
                 {"runs of CRs", crRuns},
                 {"NUL bytes", nuls},
                 {"ends with CR", test::MakeBook(200000) + "\r"}};
    test::TempDir dir;
    for (bool compressed : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (compressed ? ", compressed" : ", stored"));
            // A separate object with no bookmarks computes the stored form, so nothing
            // StripCarriageReturns changes on a bookmark can touch the objects under test.
            TDocFile probe = TDocFile::CreateNew(dir.File("probe.pdb"), "t", compressed);
            const std::string stored = probe.StripCarriageReturns(c.text);
            std::string first;
            for (unsigned threads : {1u, 2u, 3u}) {
                SCOPED_TRACE(threads);
                TDocFile doc = TDocFile::CreateNew(dir.File("t.pdb"), "t", compressed);
                // A fixed clock makes the header dates equal on every save, so the files of
                // different thread counts can be compared byte for byte.
                doc.Clock = [] { return DateTime{}; };
                doc.EncodeThreads = threads;
                doc.SaveText(c.text);
                const std::string f = ReadFileBytes(dir.File("t.pdb"));
                // The one-thread file is kept as the reference that the two- and three-thread
                // files must equal.
                if (first.empty()) first = f;
                ASSERT_TRUE(f == first) << "differs from one thread";
            }
            // The 16-bit record count sits at offset 76 of the header; one is taken off for record
            // 0.
            const std::size_t n = At16(first, 76) - 1;
            ASSERT_EQ(n, (stored.size() + 4095) / 4096);
            for (std::size_t k = 0; k < n; ++k) {
                // Each record list entry is 8 bytes from offset 78 and starts with the record's
                // offset. Entry k + 1 is text record k because entry 0 is record 0.
                const std::size_t from = At32(first, 78 + 8 * (k + 1));
                // No bookmarks are saved here, so the last text record runs to the end of the
                // file.
                const std::size_t to = k + 1 < n ? At32(first, 78 + 8 * (k + 2)) : first.size();
                const std::string piece = stored.substr(k * 4096, 4096);
                // A stored record is the stripped text as it is; a compressed one must equal its
                // 4096-byte piece compressed alone.
                ASSERT_TRUE(first.substr(from, to - from) ==
                            (compressed ? TDocFile::CompressRecord(piece) : piece))
                    << "record " << k + 1;
            }
        }
    }
}

// A UTF-8 text saved with each record encoded as it is gathered gives the
// file of the text encoded first, and counts the same references: random
// texts of line ends, lone and doubled CRs, accented letters, characters
// written as references (records may end inside one, or right after a CR),
// bytes that are no UTF-8 and NULs, compressed and stored.
TEST(DocFile, EncodingAsRecordsAreGatheredWritesTheEncodedTextsFile) {
    std::mt19937 random(29);
    // The pieces mix ASCII, two- to four-byte UTF-8 sequences, a lone lead byte, 0xFF, a NUL and
    // every line-end form, so records end at varied points inside them.
    const std::vector<std::string> pieces = {"a",
                                             "word ",
                                             "\r\n",
                                             "\r",
                                             "\r\r",
                                             "\n",
                                             "\xC3\xA9",
                                             "\xE2\x82\xAC",
                                             "\xE2\x89\xA0",
                                             "\xF0\x9F\x98\x80",
                                             "\xCE\xA9",
                                             "\xFF",
                                             "\xC3",
                                             std::string(1, '\0'),
                                             "\xC2\x85",
                                             "longer words go here "};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // Rounds 0 to 3 take their round number as the size. Round 0 is the empty text, and rounds
        // 1 to 3 are replaced just below.
        const std::size_t size = round < 4 ? static_cast<std::size_t>(round) : random() % 20000;
        while (text.size() < size) text += pieces[random() % pieces.size()];
        if (round == 1) text = "\r";
        if (round == 2) text = "\r\r";
        // A character that needs a reference, followed by a CR that ends the text.
        if (round == 3) text = "\xE2\x89\xA0\r";
        SCOPED_TRACE(round);
        for (const bool compressed : {true, false}) {
            TDocFile encoded = TDocFile::CreateNew("a.pdb", "t", compressed);
            TDocFile gathered = TDocFile::CreateNew("a.pdb", "t", compressed);
            // Both objects get a fixed clock so that their header bytes can match.
            encoded.Clock = gathered.Clock = [] { return DateTime{}; };
            Unrepresented lostFirst, lostGathered;
            // The reference result encodes the whole text to code page 1252 first, with HTML-style
            // references for what it cannot hold, and then builds the file bytes.
            const std::string want = encoded.TextBytes(EncodeCp1252(text, ReferenceStyle::Html, &lostFirst));
            // The gathered path encodes each record as it is built; its bytes and its tally of
            // lost characters must match the reference exactly.
            const std::string got = gathered.Utf8TextBytes(text, &lostGathered);
            ASSERT_TRUE(got == want) << "text of " << text.size() << " bytes, compressed " << compressed;
            EXPECT_EQ(lostGathered.count, lostFirst.count);
            EXPECT_EQ(lostGathered.Message("PalmDoc"), lostFirst.Message("PalmDoc"));
        }
    }
}

TEST(DocFile, WrittenFileLayout) {
    test::TempDir dir;
    const std::string path = dir.File("layout.pdb");
    const std::string text = std::string(4096, 'x') + "\r\n" + "y";  // 4098 bytes once the CR is gone
    // A 40-byte title checks that the 32-byte name field cuts it and still ends in NUL.
    TDocFile doc = TDocFile::CreateNew(path, std::string(40, 'T'), true);
    doc.SaveText(text);
    const std::string f = ReadFileBytes(path);
    EXPECT_EQ(f.substr(0, 32), std::string(31, 'T') + '\0') << "title cut to 31 bytes";
    EXPECT_EQ(At16(f, 32), 0x0008u) << "Backup only";
    EXPECT_EQ(f.substr(60, 8), "TEXtREAd");
    // The text is 4098 bytes once stored: 4096 bytes fill record 1, and 2 bytes go to record 2.
    ASSERT_EQ(At16(f, 76), 3u) << "record 0 and two text records";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The byte after each 4-byte offset holds the attributes. The low three bytes of that
        // second word are the unique ID: 0x6FA001, 0x6FA002 and 0x6FA003 for records 0, 1 and 2.
        EXPECT_EQ(static_cast<unsigned char>(f[78 + 8 * i + 4]), 0x40) << "Dirty";
        EXPECT_EQ(At32(f, 78 + 8 * i + 4) & 0xFFFFFF, 0x6FA001u + i) << "unique ID";
    }
    const std::size_t r0 = At32(f, 78);
    // Record 0 starts right after the 78-byte header and three 8-byte entries, at 102, with no gap
    // bytes.
    EXPECT_EQ(r0, 78u + 24);
    EXPECT_EQ(Escaped(f.substr(r0, 16)), Escaped(Record0(2, 4098, 2)));
    const std::size_t r1 = At32(f, 86), r2 = At32(f, 94);
    // Record 0 is 16 bytes long, so record 1 follows it directly.
    EXPECT_EQ(r1, r0 + 16);
    EXPECT_EQ(Escaped(f.substr(r1, r2 - r1)), Escaped(TDocFile::CompressRecord(std::string(4096, 'x'))));
    // The two bytes of the last record come out of the compressor unchanged.
    EXPECT_EQ(Escaped(f.substr(r2)), Escaped("\ny"));

    // A stored empty text still gets one text record holding a single space, and record 0 counts a
    // length of 1.
    TDocFile::CreateNew(path, "short", false).SaveText("");
    const std::string empty = ReadFileBytes(path);
    ASSERT_EQ(At16(empty, 76), 2u);
    EXPECT_EQ(Escaped(empty.substr(At32(empty, 78), 16)), Escaped(Record0(1, 1, 1)));
    EXPECT_EQ(empty.substr(At32(empty, 86)), " ");
}

TEST(DocFile, RecordCountsAtTheBoundary) {
    test::TempDir dir;
    const std::string path = dir.File("b.pdb");
    struct Case {
        std::size_t length;
        int records;
        std::int32_t lastRecordText;
    } cases[] = {{0, 1, 1}, {1, 1, 1}, {4096, 1, 4096}, {4097, 2, 1}, {8192, 2, 4096}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TDocFile::CreateNew(path, "b", false).SaveText(std::string(c.length, 'w'));
        TDocFile doc = TDocFile::CreateFromFile(path);
        EXPECT_EQ(doc.TextRecordCount, c.records);
        // NumRecords counts record 0 as well as the text records.
        EXPECT_EQ(doc.Header.NumRecords, c.records + 1);
        // With no bookmarks, the last record is the last text record.
        EXPECT_EQ(doc.Records.back().Size, c.lastRecordText);
        EXPECT_FALSE(doc.Compressed);
        EXPECT_EQ(doc.RecordSize, 4096);
    }
}

// Progress is the percentage of records done, rounded half to even. With 8 records, 12.5 gives 12,
// 37.5 gives 38, 62.5 gives 62 and 87.5 gives 88; with 3 records, 33.3 gives 33 and 66.7 gives 67.
TEST(DocFile, ProgressRoundsHalvesToEven) {
    test::TempDir dir;
    struct Case {
        std::size_t records;
        std::vector<int> reports;
    } cases[] = {
        {1, {100}},
        {3, {33, 67, 100}},
        {8, {12, 25, 38, 50, 62, 75, 88, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        std::vector<int> seen;
        // Each record is a full 4096 bytes, so the number of reports equals the number of records.
        TDocFile::CreateNew(dir.File("p.pdb"), "p", true)
            .SaveText(std::string(c.records * 4096, 'p'), [&](int p) { seen.push_back(p); });
        EXPECT_EQ(seen, c.reports);
    }
}

TEST(DocFile, UncompressedNulStaysNulCompressedNulIsASpace) {
    test::TempDir dir;
    const std::string path = dir.File("nul.pdb");
    // Code 1 in record 0 marks a stored text, and the NUL byte comes back unchanged.
    WriteFileAtomic(path, PdbBytes("TEXt", "REAd", {Record0(1, 3, 1), std::string("a\0b", 3)}));
    EXPECT_EQ(Escaped(TDocFile::CreateFromFile(path).GetText()), Escaped(std::string("a\0b", 3)));
    // The same bytes marked as compressed (code 2) read the NUL as a space.
    WriteFileAtomic(path, PdbBytes("TEXt", "REAd", {Record0(2, 3, 1), std::string("a\0b", 3)}));
    EXPECT_EQ(TDocFile::CreateFromFile(path).GetText(), "a b");
    WriteFileAtomic(path, PdbBytes("TEXt", "REAd", {Record0(1, 5, 1), "a\rb\nc"}));
    EXPECT_EQ(TDocFile::CreateFromFile(path).GetText(), "a\r\nb\r\nc")
        << "a stored lone CR and LF read as CR LF";
    WriteFileAtomic(path, PdbBytes("TEXt", "REAd", {Record0(3, 3, 1), std::string("a\0b", 3)}));
    EXPECT_EQ(TDocFile::CreateFromFile(path).GetText(), "a b") << "code 3 has bit 0x0002: compressed";
}

// Another writer leaves two zero bytes between the record list and record 0,
// stores CR LF, and writes an empty last text record; the stored offsets
// place every record.
TEST(DocFile, ReadsTheLayoutOfOtherWriters) {
    // Record 0 counts 2 text records and 10 bytes of text. The compressed CR LF text is followed
    // by an empty text record.
    std::vector<std::string> records = {Record0(2, 10, 2), TDocFile::CompressRecord("line\r\nnext"), ""};
    std::string list, data;
    // The first offset skips the header, three 8-byte entries and the two zero bytes that this
    // writer adds.
    std::uint32_t offset = 78 + 8 * 3 + 2;
    for (const auto& r : records) {
        // Each entry is a big-endian offset followed by four zero bytes of attributes and ID.
        list += Be32(offset) + std::string(4, '\0');
        offset += static_cast<std::uint32_t>(r.size());
        data += r;
    }
    // Only the 78-byte header of the generated file is kept; the record list, the two gap bytes
    // and the records are the ones built here.
    std::string file = PdbBytes("TEXt", "REAd", {}, 3).substr(0, 78) + list + std::string(2, '\0') + data;
    test::TempDir dir;
    WriteFileAtomic(dir.File("other.pdb"), file);
    TDocFile doc = TDocFile::CreateFromFile(dir.File("other.pdb"));
    EXPECT_EQ(doc.TextRecordCount, 2);
    // The stored CR LF reads back as it is, and the empty record adds nothing to the text.
    EXPECT_EQ(doc.GetText(), "line\r\nnext");
}

TEST(DocFile, ATextPastTheEditorsCapacityStopsAsItDecodes) {
    // One record of 60,000 codes 0xC1 (a space and "A" each): 120,000 bytes,
    // over a limit of 100,000. Decoding stops with "Text exceeds memo
    // capacity", not "Error reading Doc file"; under the limit it reads.
    test::TempDir dir;
    const std::string path = dir.File("big.pdb");
    // Record 0 claims 120000 bytes of compressed text, made only of 0xC1 codes.
    WriteFileAtomic(path, PdbBytes("TEXt", "REAd", {Record0(2, 120000, 1), std::string(60000, '\xC1')}));
    TDocFile doc = TDocFile::CreateFromFile(path);
    doc.TextLimit = 100000;
    try {
        doc.GetText();
        ADD_FAILURE() << "decoded past the limit";
    } catch (const EOutOfCapacity& e) {
        EXPECT_STREQ(e.what(), "Text exceeds memo capacity");
    }
    // Stored records that cannot decode to less than the limit stop at once.
    doc.TextLimit = 50000;
    EXPECT_THROW(doc.GetText(), EOutOfCapacity);
    // A limit above 120000 lets the whole record decode: 60000 pairs of a space and "A".
    doc.TextLimit = 200000;
    std::string expected;
    for (int i = 0; i < 60000; ++i) expected += " A";
    EXPECT_EQ(doc.GetText(), expected);
}

TEST(DocFile, ATextTooLongForABookSaysSo) {
    test::TempDir dir;
    // 65534 full text records is the most that a 16-bit record count can hold besides record 0, so
    // one byte more needs a 65535th text record.
    const std::string text(std::size_t{65534} * 4096 + 1, 'x');
    try {
        TDocFile::CreateNew(dir.File("long.pdb"), "long", false).SaveText(text);
        ADD_FAILURE() << "saved";
    } catch (const Error& e) {
        // rfind with position 0 checks that the message starts with this text.
        EXPECT_EQ(std::string(e.what()).rfind("Text too long for a PalmDoc book", 0), 0u) << e.what();
    }
    // A save refused for its length leaves no file behind.
    EXPECT_FALSE(FileExists(dir.File("long.pdb")));
}

TEST(DocFile, TypeAndCreator) {
    test::TempDir dir;
    const std::string path = dir.File("t.pdb");
    struct Case {
        const char* type;
        const char* creator;
        bool accepted;
    } cases[] = {
        {"TEXt", "REAd", true},  {"text", "read", true},  {"PNRd", "PPrs", true},
        {"TEXt", "PPrs", false}, {"BOOK", "MOBI", false}, {"TEX", "REAd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.creator);
        WriteFileAtomic(path, PdbBytes(c.type, c.creator, {Record0(1, 2, 1), "hi"}));
        if (c.accepted) {
            EXPECT_NO_THROW(TDocFile::CreateFromFile(path));
            continue;
        }
        try {
            TDocFile::CreateFromFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidDocFile& e) {
            EXPECT_STREQ(e.what(), "Not a valid Doc file");
        }
    }
}

TEST(DocFile, PnrdVariant) {
    test::TempDir dir;
    const std::string path = dir.File("pnrd.pdb");
    // With the codes removed, \i and \b are dropped, \a233 becomes byte 0xE9, \d keeps its d, the
    // doubled backslash starts a new code whose x is dropped, and the LF reads back as CR LF,
    // which gives "word \xE9 d\r\n".
    const std::string text = "\\iword\\i \\a233 \\d\\b\\\\x\n";
    // Record 0 counts one more than the text records; records are masked.
    WriteFileAtomic(path, PdbBytes("PNRd", "PPrs",
                                   {Record0(2, 0, 2, 1234, 99), Masked(TDocFile::CompressRecord(text)),
                                    "no bookmark, 3"}));
    TDocFile doc = TDocFile::CreateFromFile(path);
    EXPECT_TRUE(doc.PnrdFormat);
    EXPECT_TRUE(doc.Compressed);
    EXPECT_EQ(doc.TextRecordCount, 1);
    EXPECT_EQ(doc.RecordSize, 4096);
    EXPECT_EQ(doc.Position, 0);
    // The record after the text gives no bookmark in this variant.
    EXPECT_TRUE(doc.Bookmarks.empty());
    EXPECT_EQ(Escaped(doc.GetText()), Escaped("word \xE9 d\r\n"));

    // Upper-case PNRD and PPRS are accepted too. Code 1 stores the masked text uncompressed, and
    // \a065 becomes "A".
    WriteFileAtomic(path, PdbBytes("PNRD", "PPRS", {Record0(1, 0, 2), Masked("plain \\a065")}));
    EXPECT_EQ(TDocFile::CreateFromFile(path).GetText(), "plain A");
}

TEST(DocFile, RemovePnrdCodes) {
    struct Case {
        const char* name;
        std::string text;
        std::string result;
    } cases[] = {
        {"\\a and three digits is one character", "x\\a233y", "x\xE9y"},
        {"the number's low 8 bits", "\\a300", ","},
        {"hex through the integer rule", "\\a$41", "A"},
        {"not a number gives ?", "\\a12x!", "?!"},
        {"formatting letters are dropped", "\\iword\\i \\b\\c\\l\\n\\o\\p\\r\\s\\t\\u\\v\\x.", "word ."},
        {"other letters keep the letter", "\\d\\e\\Q\\9", "deQ9"},
        {"a second backslash starts a new code", "\\\\iz\\\\\\\\", "z"},
        {"a final backslash is dropped", "end\\", "end"},
        {"\\a cut short by the end gives ?", "end\\a12", "end?"},
        {"\\a at the very end gives ?", "end\\a", "end?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For example, "\a300" takes 300's low 8 bits, 44, which is a comma, and "\a$41" reads
        // 0x41 as hex, which is "A".
        EXPECT_EQ(Escaped(TDocFile::RemovePnrdCodes(c.text)), Escaped(c.result));
    }
}

TEST(DocFile, BookmarksFollowLineEndConversion) {
    test::TempDir dir;
    const std::string path = dir.File("bm.pdb");
    // Lines of two letters: LFs at 2, 5 and 8; the bookmark at 10 lies in
    // the fourth line and moves by the three CRs added before it.
    std::string bookmark = std::string("Chapter") + std::string(9, '\0') + Be32(10);
    WriteFileAtomic(path, PdbBytes("TEXt", "REAd",
                                   {Record0(1, 11, 1), "ab\ncd\nef\ngh", bookmark,
                                    std::string(16, 'L') + Be32(2) /* no NUL in the name */, ""}));
    TDocFile doc = TDocFile::CreateFromFile(path);
    // Bookmark records are read right after record 0, before the text is decoded.
    ASSERT_EQ(doc.Bookmarks.size(), 2u) << "the empty record after the text holds no bookmark";
    EXPECT_EQ(doc.Bookmarks[0].Name, "Chapter");
    EXPECT_EQ(doc.Bookmarks[1].Name, std::string(16, 'L'));
    EXPECT_EQ(doc.GetText(), "ab\r\ncd\r\nef\r\ngh");
    // The LFs at 2, 5 and 8 all lie before offset 10, and each gains a CR, so 10 becomes 13.
    EXPECT_EQ(doc.Bookmarks[0].Offset, 13);
    EXPECT_EQ(doc.Bookmarks[1].Offset, 2) << "a line end at the bookmark itself does not move it";

    // Saving takes the CRs out again: WorkOffset is the position in LF text.
    TDocFile out = TDocFile::CreateNew(path, "bm", true);
    out.Bookmarks = doc.Bookmarks;
    out.SaveText("ab\r\ncd\r\nef\r\ngh");
    // Stripping takes off the CRs at 2, 6 and 10 of the CR LF text, so 13 becomes 10 again.
    EXPECT_EQ(out.Bookmarks[0].WorkOffset, 10);
    EXPECT_EQ(out.Bookmarks[1].WorkOffset, 2);
    TDocFile again = TDocFile::CreateFromFile(path);
    ASSERT_EQ(again.Bookmarks.size(), 2u);
    EXPECT_EQ(again.Bookmarks[0].Name, "Chapter");
    // Offsets are converted only when GetText runs, so the bookmark reads as 10 before the text is
    // decoded and as 13 after.
    EXPECT_EQ(again.Bookmarks[0].Offset, 10);
    EXPECT_EQ(again.GetText(), "ab\r\ncd\r\nef\r\ngh");
    EXPECT_EQ(again.Bookmarks[0].Offset, 13);
}

TEST(DocFile, LineEndConversionMovesOnlyLaterBookmarks) {
    TDocFile doc = TDocFile::CreateNew("unused.pdb", "x", true);
    doc.Bookmarks = {TBookmark("start", 0), TBookmark("mid", 4), TBookmark("end", 100), TBookmark("neg", -5)};
    // The CR at 1 is dropped, the CR at 4 is dropped while the CR after it is kept, and the final
    // CR at 8 is dropped.
    EXPECT_EQ(Escaped(doc.StripCarriageReturns("a\r\nb\r\r\nc\r")), Escaped("a\nb\r\nc"));
    std::vector<std::int32_t> work;
    for (const auto& b : doc.Bookmarks) work.push_back(b.WorkOffset);
    // A CR removed at the bookmark's own position does not move it, so "mid" at 4 moves by one,
    // for the CR at 1.
    EXPECT_EQ(work, (std::vector<std::int32_t>{0, 3, 97, -5})) << "CRs at 1, 4 and 8 removed";

    EXPECT_EQ(Escaped(doc.ExpandLineBreaks("a\nb\r\nc\rd")), Escaped("a\r\nb\r\nc\r\nd"));
    std::vector<std::int32_t> offsets;
    for (const auto& b : doc.Bookmarks) offsets.push_back(b.Offset);
    // Expansion works from Offset, which stripping left unchanged. Lone line ends at 1 and 6 each
    // gain a byte, so 4 becomes 5 and 100 becomes 102, while 0 and -5 stay as they are.
    EXPECT_EQ(offsets, (std::vector<std::int32_t>{0, 5, 102, -5})) << "gains at 1 and 6";
    EXPECT_EQ(doc.ExpandLineBreaks("no line ends"), "no line ends");
}

// Every malformed file ends in the error it must give, from CreateFromFile
// or, for the text, from GetText: never a crash or a partial text.
// A book cut short by a failed copy: its file ends before its records do.
// The text before the cut is read, and Missing tells how many text records
// and how many bytes of text are not there; without AllowCutShort the book
// is refused with that count.
TEST(DocFile, CutShortBooks) {
    test::TempDir dir;
    const std::string text = test::MakeBook(20000);  // five text records
    const std::string whole = dir.File("whole.pdb");
    {
        TDocFile doc = TDocFile::CreateNew(whole, "whole", true);
        // The bookmark becomes record 6, after record 0 and the five text records.
        doc.Bookmarks = {TBookmark("Two", 5000)};
        doc.SaveText(text);
    }
    const std::string bytes = ReadFileBytes(whole);
    ASSERT_EQ(At16(bytes, 76), 7u) << "record 0, five text records, a bookmark";
    // Reads a record's offset from its entry in the record list.
    auto offset = [&bytes](int record) { return At32(bytes, 78 + 8 * static_cast<std::size_t>(record)); };
    // Counts the bytes of a text once its CRs are removed, the form in which text is stored.
    auto stored = [](const std::string& s) {  // bytes of LF text
        return static_cast<std::int64_t>(s.size() -
                                         static_cast<std::size_t>(std::count(s.begin(), s.end(), '\r')));
    };
    struct Case {
        const char* name;
        std::size_t size;  // of the file after the cut
        int records;       // text records missing
    } cases[] = {
        {"whole file", bytes.size(), 0},
        {"the bookmark record gone: the text is whole", offset(6), 0},
        {"inside the last text record", offset(5) + 100, 1},
        {"one byte into the last text record", offset(5) + 1, 1},
        {"at the start of the last text record", offset(5), 1},
        {"inside the second text record", offset(2) + 777, 4},
        {"right after record 0: no text at all", offset(1), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("cut.pdb");
        WriteFileAtomic(path, bytes.substr(0, c.size));
        TDocFile doc = TDocFile::CreateFromFile(path);
        // AllowCutShort must be set before GetText, which is where the cut is detected.
        doc.AllowCutShort = true;
        const std::string got = doc.GetText();
        ASSERT_LE(got.size(), text.size());
        // Whatever is read must be a prefix of the saved text.
        EXPECT_EQ(got, text.substr(0, got.size())) << "the text before the cut";
        EXPECT_EQ(doc.Missing.records, c.records);
        // textRecords is always the five that record 0 counts, however much of the file is left.
        EXPECT_EQ(doc.Missing.textRecords, 5);
        EXPECT_EQ(doc.Missing.bytes, stored(text) - stored(got));
        if (c.records == 0) {
            EXPECT_EQ(got, text);
            continue;
        }
        EXPECT_GT(doc.Missing.bytes, 0);
        // A fresh object, without AllowCutShort, must refuse the same file with the message built
        // from the same count.
        TDocFile refused = TDocFile::CreateFromFile(path);
        try {
            refused.GetText();
            ADD_FAILURE() << "a book cut short read as whole";
        } catch (const EInvalidDocFile& e) {
            EXPECT_EQ(std::string(e.what()), CutShortMessage(doc.Missing));
        }
    }
    // The message gives the text records missing, the total text records and the stored bytes
    // lost.
    EXPECT_EQ(CutShortMessage({2, 5, 4097}),
              "Doc file cut short: 2 of 5 text records (4097 bytes of text) are missing");
}

// A file is read in pieces, each record decoded once it is whole; a book
// held in memory is decoded at once. Both give the same text and the same
// account of what is missing, for books over several pieces, whole and cut
// across them, and for a stored record larger than a piece.
TEST(DocFile, FileReadInPiecesReadsAsBytesDo) {
    test::TempDir dir;
    const std::string text = test::MakeBook(700000, 5);  // compressed: about three pieces
    const std::string path = dir.File("book.pdb");
    TDocFile::CreateNew(path, "book", true).SaveText(text);
    const std::string compressed = ReadFileBytes(path);
    // The record is stored uncompressed, and its LF reads back as CR LF.
    const std::string oneRecord = std::string(300000, 'x') + "\r\n";  // stored as it is: more than two pieces
    const std::string large =
        PdbBytes("TEXt", "REAd", {Record0(1, 300001, 1), std::string(300000, 'x') + "\n"});
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a compressed book over several pieces", compressed},
        {"cut in the second piece", compressed.substr(0, 200000)},
        {"cut one byte past the first piece", compressed.substr(0, (1 << 17) + 1)},
        {"cut at the end of the first piece", compressed.substr(0, 1 << 17)},
        {"an uncompressed record larger than a piece", large},
        {"that record cut", large.substr(0, 250000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileAtomic(dir.File("case.pdb"), c.bytes);
        TDocFile fromFile = TDocFile::CreateFromFile(dir.File("case.pdb"));
        // The same bytes are decoded from memory, so both paths can be compared.
        TDocFile fromBytes = TDocFile::CreateFromBytes(c.bytes);
        fromFile.AllowCutShort = fromBytes.AllowCutShort = true;
        const std::string got = fromFile.GetText();
        EXPECT_TRUE(got == fromBytes.GetText()) << got.size() << " bytes from the file";
        EXPECT_EQ(fromFile.Missing.records, fromBytes.Missing.records);
        EXPECT_EQ(fromFile.Missing.bytes, fromBytes.Missing.bytes);
        // The size tells which case ran: a whole book must read in full, and a cut one must report
        // missing records.
        if (c.bytes.size() == compressed.size()) {
            EXPECT_TRUE(got == text);
        } else if (c.bytes.size() == large.size()) {
            EXPECT_TRUE(got == oneRecord);
        } else {
            EXPECT_GT(fromFile.Missing.records, 0);
        }
    }
}

TEST(DocFileCorruption, MalformedFiles) {
    // A compressed book of two text records whose bytes decode to themselves, read as
    // "helloworld".
    const std::string good = PdbBytes("TEXt", "REAd", {Record0(2, 10, 2), "hello", "world"});
    // Overwrites bytes in place, so the file's length stays the same.
    auto patched = [](std::string f, std::size_t at, const std::string& bytes) {
        return f.replace(at, bytes.size(), bytes);
    };
    const char* const kContainer = "Not a Palm database or database corrupt";
    const char* const kText = "Error reading Doc file";
    const char* const kRecordReader = "";  // any message of the record reader
    // Open means the error comes while the book is opened, and Text means it comes from GetText.
    enum Stage { Open, Text };
    struct Case {
        const char* name;
        std::string bytes;
        Stage stage;
        const char* message;
    } cases[] = {
        {"empty file", "", Open, kContainer},
        {"shorter than the header", good.substr(0, 60), Open, kContainer},
        {"file shorter than its record list", good.substr(0, 78 + 10), Open, kContainer},
        {"no records", PdbBytes("TEXt", "REAd", {}), Open, kContainer},
        {"negative offset", patched(good, 78 + 8, Be32(0xFFFFFFF0u)), Open, kContainer},
        {"record 0 beyond the end of the file", patched(good, 78, Be32(9000)), Open, kRecordReader},
        {"decreasing offsets: record 0 has a negative size", patched(good, 78 + 8, Be32(90)), Open,
         kRecordReader},
        {"record 0 shorter than 16 bytes", PdbBytes("TEXt", "REAd", {Record0(2, 5, 1).substr(0, 15)}), Open,
         kText},
        {"bookmark record shorter than 20 bytes",
         PdbBytes("TEXt", "REAd", {Record0(1, 2, 1), "hi", std::string(19, 'b')}), Open, kText},
        {"decreasing offsets: a text record has a negative size", patched(good, 78 + 16, Be32(100)), Text,
         kText},
        {"text record past the end of the file: the book is cut short", patched(good, 78 + 16, Be32(9000)),
         Text, "Doc file cut short: 2 of 2 text records (0 bytes of text) are missing"},
        {"text record count larger than the records present",
         PdbBytes("TEXt", "REAd", {Record0(1, 2, 5), "hi"}), Text, kText},
        {"text record count 0xFFFF", PdbBytes("TEXt", "REAd", {Record0(1, 2, 0xFFFF), "hi"}), Text, kText},
        {"back-reference before the record's first byte",
         PdbBytes("TEXt", "REAd", {Record0(2, 3, 1), "a\x80\x10"}), Text, kText},
        {"back-reference with distance 0", PdbBytes("TEXt", "REAd", {Record0(2, 3, 1), "abc\x80\x07"}), Text,
         kText},
        // A record that is not the file's last: the last may end inside a
        // code because the file was cut there (DocFile.CutShortBooks).
        {"literal run past the end of the record",
         PdbBytes("TEXt", "REAd", {Record0(2, 3, 1), "a\x05xy", ""}), Text, kText},
        {"second byte of a back-reference missing",
         PdbBytes("TEXt", "REAd", {Record0(2, 3, 1), "abc\x80", ""}), Text, kText},
        {"eReader record 0 with a text record count of 0 (taken as -1)",
         PdbBytes("PNRd", "PPrs", {Record0(10, 0, 0) + std::string(116, '\0'), "x"}), Text, kText},
    };
    // docError separates the errors about the Doc format from the errors about the Palm database
    // container.
    struct Outcome {
        Stage stage;
        std::string message;
        bool docError;  // EInvalidDocFile rather than EInvalidPalmDatabase
    };
    test::TempDir dir;
    const std::string path = dir.File("bad.pdb");
    // The same file read from disk and from memory (as the fuzzer reads
    // it) must end the same way.
    auto observe = [&path](bool fromMemory) -> std::optional<Outcome> {
        Stage stage = Open;
        try {
            TDocFile doc =
                fromMemory ? TDocFile::CreateFromBytes(ReadFileBytes(path)) : TDocFile::CreateFromFile(path);
            stage = Text;
            doc.GetText();
        } catch (const EInvalidDocFile& e) {
            return Outcome{stage, e.what(), true};
        } catch (const EInvalidPalmDatabase& e) {
            return Outcome{stage, e.what(), false};
        }
        return std::nullopt;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileAtomic(path, c.bytes);
        for (bool fromMemory : {false, true}) {
            SCOPED_TRACE(fromMemory ? "from memory" : "from the file");
            std::optional<Outcome> seen = observe(fromMemory);
            ASSERT_TRUE(seen.has_value()) << "read without an error";
            EXPECT_EQ(seen->stage, c.stage);
            // The comparison is by pointer, so only the cases that use the kRecordReader constant
            // skip the message check.
            if (c.message == kRecordReader) {
                EXPECT_FALSE(seen->docError) << seen->message;
            } else {
                EXPECT_EQ(seen->message, c.message);
                // Every expected message except the container one must come from EInvalidDocFile.
                EXPECT_EQ(seen->docError, c.message != kContainer);
            }
        }
    }
    // The unbroken file must read from both sources, which shows that the cases fail because of
    // their patches.
    WriteFileAtomic(path, good);
    EXPECT_FALSE(observe(false).has_value()) << "the unbroken file reads";
    EXPECT_FALSE(observe(true).has_value()) << "the unbroken file reads from memory";
    EXPECT_EQ(TDocFile::CreateFromBytes(good).GetText(), "helloworld");
}

TEST(DocFileCorruption, LargestRecordCountReads) {
    // 65535 records: record 0 and 65534 text records of one byte each.
    std::vector<std::string> records(65535, "a");
    // Record 0, with code 1, counts 65534 bytes in 65534 stored text records, so the largest
    // record count still reads.
    records[0] = Record0(1, 65534, 65534);
    test::TempDir dir;
    const std::string path = dir.File("big.pdb");
    WriteFileAtomic(path, PdbBytes("TEXt", "REAd", records));
    TDocFile doc = TDocFile::CreateFromFile(path);
    // 65535 is the largest 16-bit record count, and it counts record 0.
    EXPECT_EQ(doc.Header.NumRecords, 65535);
    EXPECT_EQ(doc.GetText(), std::string(65534, 'a'));
}

}  // namespace
}  // namespace varnel
