// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "PdbBytes.h"
#include "TestSupport.h"
#include "core/FileIO.h"
#include "formats/PalmDatabase.h"

namespace varnel {
namespace {

using namespace std::chrono;
using test::At16;
using test::At32;
using test::Be32;
using test::Escaped;
using test::PdbBytes;

// Builds a local date and time from calendar fields (midnight of the day plus the clock time), so
// expected values need no time zone arithmetic.
DateTime At(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    return DateTime(local_days{year(y) / month(m) / day(d)}) + hours(hh) + minutes(mm) + seconds(ss);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    WriteFileAtomic(path, bytes);
}

TEST(PalmDatabase, WrittenLayout) {
    test::TempDir dir;
    const std::string path = dir.File("two.pdb");
    // The second argument false makes an empty database to be written; true, as further on, opens
    // and reads the file.
    TPalmPDB db(path, false);
    db.Header.Name = std::string(31, 'N');
    db.Header.Backup = true;
    db.Header.CopyPrevention = true;
    db.Header.DBType = "abcd";  // the writer always stores TEXt/REAd
    db.SetRecord(1, "first record");
    db.SetRecord(2, "second");
    // Attributes may be set after SetRecord; the unique ID is stored in three bytes.
    db.SetRecordAttributes(2, {.Dirty = true}, 0x6FA002);
    db.SetRecordAttributes(1, {.Secret = true, .Busy = true, .Dirty = false, .Delete = true}, 0x123456);
    ASSERT_EQ(db.Records.size(), 2u);
    // The header takes 78 bytes and each record list entry 8, so two entries put the first record
    // at 78 + 2 * 8 = 94 and the second after its 12 bytes, at 106.
    EXPECT_EQ(db.Records[0].Offset, 94);
    EXPECT_EQ(db.Records[1].Offset, 94 + 12);
    db.WriteFile();
    EXPECT_FALSE(db.Records[0].Data.has_value()) << "WriteFile releases the buffers";
    EXPECT_EQ(db.Records[1].Offset, 106) << "entries keep their offsets";

    const std::string f = ReadFileBytes(path);
    EXPECT_EQ(db.FileSize, static_cast<std::int32_t>(f.size()));
    // 78 header bytes, 16 for the two list entries, then 12 and 6 bytes of data: 112 in all.
    EXPECT_EQ(f.size(), 78u + 16 + 12 + 6);
    EXPECT_EQ(f.substr(0, 32), std::string(31, 'N') + '\0') << "the name's NUL lands in byte 31";
    // Of the header flags only Backup and CopyPrevention are written; the attribute word sits at
    // offset 32 and the version at 34.
    EXPECT_EQ(At16(f, 32), 0x0048u) << "Backup 0x0008 and CopyPrevention 0x0040 only";
    EXPECT_EQ(At16(f, 34), 0u) << "version";
    // Offset 44 holds the backup date; the creation and modification dates at 36 and 40 are
    // checked in the clock test.
    EXPECT_EQ(At32(f, 44), 0u) << "backup date";
    // Offsets 48 to 59 stay zero; the modification number at 48 and the AppInfoID at 52 are both
    // read back in other tests.
    EXPECT_EQ(f.substr(48, 12), std::string(12, '\0'));
    EXPECT_EQ(f.substr(60, 8), "TEXtREAd");
    // Offsets 68 to 75 hold UniqueIDSeed and NextRecordListID, both written as zero.
    EXPECT_EQ(f.substr(68, 8), std::string(8, '\0'));
    EXPECT_EQ(At16(f, 76), 2u);
    // Each entry is a big-endian offset, then one attribute byte and the 24-bit unique ID: Secret,
    // Busy and Delete together give 0xB0, Dirty alone gives 0x40.
    EXPECT_EQ(Escaped(f.substr(78, 8)), Escaped(Be32(94) + "\xB0\x12\x34\x56"));
    EXPECT_EQ(Escaped(f.substr(86, 8)), Escaped(Be32(106) + "\x40\x6F\xA0\x02"));
    // Record bytes follow the list back to back, with no padding between them.
    EXPECT_EQ(f.substr(94), "first recordsecond");

    TPalmPDB back(path, true);
    EXPECT_TRUE(back.Opened);
    EXPECT_EQ(back.Header.Name, std::string(31, 'N'));
    EXPECT_TRUE(back.Header.Backup);
    EXPECT_TRUE(back.Header.CopyPrevention);
    EXPECT_FALSE(back.Header.ReadOnly);
    EXPECT_EQ(back.Header.DBType, "TEXt");
    EXPECT_EQ(back.Header.Creator, "REAd");
    EXPECT_EQ(back.Header.NumRecords, 2);
    EXPECT_EQ(back.ReadRecord(1), "first record");
    EXPECT_EQ(back.ReadRecord(2), "second");
    // Reading fills only offsets from the list; the attribute bytes stay at their defaults.
    EXPECT_FALSE(back.Records[1].Attributes.Dirty) << "entry attributes are not read";
}

TEST(PalmDatabase, SetRecordPadsAndSetRecordAttributesIgnoresMissingEntries) {
    // No file is touched here because WriteFile is never called.
    TPalmPDB db("unused.pdb", false);
    // Setting record 5 in an empty database pads the list to five entries; with 78 + 5 * 8 = 118
    // bytes before the data, every empty record starts at 118.
    db.SetRecord(5, "");
    ASSERT_EQ(db.Records.size(), 5u);
    for (const auto& e : db.Records) {
        EXPECT_EQ(e.Offset, 118);
        EXPECT_EQ(e.Size, 0);
    }
    // Padding entries have no buffer; only the record actually set owns one, even though it is
    // empty.
    EXPECT_FALSE(db.Records[0].Data.has_value());
    EXPECT_TRUE(db.Records[4].Data.has_value());

    // Index 0 appends after the last record, making six entries; the list grows by 8 bytes, so all
    // offsets become 78 + 48 = 126.
    db.SetRecord(0, "xyz");  // appends a sixth
    ASSERT_EQ(db.Records.size(), 6u);
    EXPECT_EQ(db.Records[5].Offset, 126);
    EXPECT_EQ(db.Records[0].Offset, 126) << "the list grew by one entry";
    // Records are 1-based, so this is Records[1], still at 126; every later record moves up by its
    // 2 bytes, to 128.
    db.SetRecord(2, "ab");
    EXPECT_EQ(db.Records[2].Offset, 128);
    EXPECT_EQ(db.Records[5].Offset, 128);

    // Index 7 lies past the six entries and index 0 is not a record; both calls change nothing,
    // and no entry picks up the flag or the ID.
    db.SetRecordAttributes(7, {.Dirty = true}, 1);
    db.SetRecordAttributes(0, {.Dirty = true}, 1);
    for (const auto& e : db.Records) {
        EXPECT_FALSE(e.Attributes.Dirty);
        EXPECT_EQ(e.UniqueID, 0u);
    }
}

// Records whose bytes another object holds are written in their place
// among owned ones, and either kind replaces the other.
TEST(PalmDatabase, HeldRecordsAreWrittenWithOwnedOnes) {
    // Opens SetRecordHeld to the test, since TPalmPDB does not make it public.
    struct Writer : TPalmPDB {
        using TPalmPDB::SetRecordHeld;
        using TPalmPDB::TPalmPDB;
    };
    test::TempDir dir;
    const std::string path = dir.File("held.pdb");
    // The views passed below point into this string, which lives for the whole test.
    const std::string held = "HELD-ONE|HELD-TWO";
    Writer db(path, false);
    db.SetRecordHeld(1, std::string_view(held).substr(0, 8));
    db.SetRecord(2, "owned");
    db.SetRecordHeld(3, std::string_view(held).substr(9));
    // substr(9, 4) is "HELD", which takes the place of the owned "owned" in record 2.
    db.SetRecordHeld(2, std::string_view(held).substr(9, 4));  // a held record replaces an owned one
    db.SetRecord(0, "last");
    // An empty held record replaces "last" in record 4, and the next call turns it back into an
    // owned one.
    db.SetRecordHeld(4, "");
    db.SetRecord(4, "owned again");  // and the other way round
    ASSERT_EQ(db.Records.size(), 4u);
    EXPECT_FALSE(db.Records[1].Data.has_value());
    EXPECT_TRUE(db.Records[3].Held.empty());
    // Record 4 starts after the 78-byte header, four 8-byte entries and 8 + 4 + 8 bytes of held
    // data: 130.
    EXPECT_EQ(db.Records[3].Offset, 78 + 32 + 8 + 4 + 8);
    db.WriteFile();
    for (const auto& e : db.Records) {
        EXPECT_FALSE(e.Data.has_value());
        EXPECT_TRUE(e.Held.empty()) << "WriteFile lets held bytes go too";
    }
    const std::string f = ReadFileBytes(path);
    // Held and owned bytes are written in record order, not in the order they were set.
    EXPECT_EQ(f.substr(78 + 32), "HELD-ONEHELDHELD-TWOowned again");
    EXPECT_EQ(db.FileSize, static_cast<std::int32_t>(f.size()));
}

TEST(PalmDatabase, NoRecordsWritesA78ByteFileThatReadsAsAnError) {
    test::TempDir dir;
    const std::string path = dir.File("empty.pdb");
    TPalmPDB db(path, false);
    db.WriteFile();
    const std::string f = ReadFileBytes(path);
    EXPECT_EQ(f.size(), 78u);
    EXPECT_EQ(At16(f, 76), 0u);
    // Reading the full database needs at least one record, while TPalmDatabase reads only the
    // header and accepts a count of zero.
    EXPECT_THROW(TPalmPDB(path, true), EInvalidPalmDatabase);
    TPalmDatabase header(path, true);  // the header alone reads
    EXPECT_EQ(header.Header.NumRecords, 0);
}

TEST(PalmDatabase, DateConversions) {
    DateTime t;
    ASSERT_TRUE(PalmToDateTime(0, t));
    EXPECT_EQ(t, At(1970, 1, 1, 0, 0, 0));
    // This is the largest value accepted; one more is rejected, as is any value with the top bit
    // set.
    ASSERT_TRUE(PalmToDateTime(2085805695, t));
    EXPECT_EQ(t, At(2036, 2, 5, 6, 28, 15));
    DateTime untouched = At(2000, 1, 1, 0, 0, 0);
    t = untouched;
    EXPECT_FALSE(PalmToDateTime(2085805696, t));
    EXPECT_FALSE(PalmToDateTime(0x80000000u, t));
    // A failed conversion returns false and leaves the output unchanged.
    EXPECT_EQ(t, untouched);

    // Palm times count seconds on the local clock from 1970, so the remainder modulo 86400 is the
    // time of day.
    EXPECT_EQ(DateTimeToPalm(At(2024, 3, 9, 14, 35, 20)) % 86400, 14u * 3600 + 35 * 60 + 20);
    EXPECT_EQ(DateTimeToPalm(At(1970, 1, 1, 0, 0, 0)), 0u);
    // 2147483647 is the largest positive 32-bit value; one second later the conversion throws.
    EXPECT_EQ(DateTimeToPalm(At(2038, 1, 19, 3, 14, 7)), 2147483647u);
    // Fractions round to the nearest second: 2001-01-01 is 11323 days after 1970, times 86400 is
    // 978307200, and 499 ms stays there while 501 ms becomes 978307201.
    EXPECT_EQ(DateTimeToPalm(At(2001, 1, 1, 0, 0, 0) + milliseconds(499)), 978307200u);
    EXPECT_EQ(DateTimeToPalm(At(2001, 1, 1, 0, 0, 0) + milliseconds(501)), 978307201u);
    EXPECT_THROW(DateTimeToPalm(At(2038, 1, 19, 3, 14, 8)), ERangeError);
    EXPECT_THROW(DateTimeToPalm(At(1969, 12, 31, 23, 59, 59)), ERangeError);
}

TEST(PalmDatabase, WrittenDatesAreTheLocalClockAndSurviveReading) {
    test::TempDir dir;
    const std::string path = dir.File("dated.pdb");
    TPalmPDB db(path, false);
    // The injected clock fixes the written dates so they can be compared exactly.
    db.Clock = [] { return At(2024, 3, 9, 14, 35, 20); };
    db.SetRecord(1, "x");
    db.WriteFile();
    const std::string f = ReadFileBytes(path);
    EXPECT_EQ(At32(f, 36) % 86400, 14u * 3600 + 35 * 60 + 20);
    // Creation and modification dates are written with the same value.
    EXPECT_EQ(At32(f, 40), At32(f, 36));
    TPalmPDB back(path, true);
    EXPECT_EQ(back.Header.CreationDate, At(2024, 3, 9, 14, 35, 20));
    EXPECT_EQ(back.Header.ModificationDate, At(2024, 3, 9, 14, 35, 20));
    // A stored backup date of zero reads back as 1970-01-01 00:00:00.
    EXPECT_EQ(back.Header.BackupDate, At(1970, 1, 1, 0, 0, 0));

    // Without a clock of its own the writer stores the local time now.
    TPalmPDB now(path, false);
    now.SetRecord(1, "x");
    // Stored dates have whole seconds, so the bounds are rounded outward to bracket the write.
    const DateTime before = floor<seconds>(NowLocal());
    now.WriteFile();
    const DateTime after = ceil<seconds>(NowLocal());
    TPalmPDB back2(path, true);
    EXPECT_GE(back2.Header.CreationDate, before);
    EXPECT_LE(back2.Header.CreationDate, after);
}

TEST(PalmDatabase, AnUnconvertibleDateMakesAllThreeDatesNow) {
    test::TempDir dir;
    const std::string path = dir.File("future.pdb");
    std::string f = PdbBytes("TEXt", "REAd", {"abc"}, -1, "Dates");
    f.replace(36, 4, Be32(1000));
    // Only the modification date is unconvertible, yet the checks expect the creation date 1000
    // and the backup date 0 to become "now" as well.
    f.replace(40, 4, Be32(0x80000000u));  // top bit set
    f.replace(44, 4, Be32(0));
    f.replace(48, 4, Be32(77));
    WriteBytes(path, f);
    const DateTime before = floor<seconds>(NowLocal());
    TPalmPDB db(path, true);
    const DateTime after = NowLocal();
    for (DateTime d : {db.Header.CreationDate, db.Header.ModificationDate, db.Header.BackupDate}) {
        EXPECT_GE(d, before);
        EXPECT_LE(d, after);
    }
    EXPECT_EQ(db.Header.Name, "Dates");
    // The modification number at offset 48 is read as stored, unaffected by the date fallback.
    EXPECT_EQ(db.Header.ModificationNumber, 77u);
    EXPECT_EQ(db.ReadRecord(1), "abc");
}

TEST(PalmDatabase, HeaderFieldsAsStored) {
    test::TempDir dir;
    const std::string path = dir.File("fields.pdb");
    std::string f = PdbBytes("ab", "c", {"0123456789"});
    // All 32 name bytes are set with no NUL, and the name is read as 32 characters.
    f.replace(0, 32, std::string(32, 'Z'));  // no NUL in the name
    // An attribute word with every bit set turns on every header flag checked here.
    f.replace(32, 2, test::Be16(0xFFFF));
    f.replace(34, 2, test::Be16(0xFFFE));
    f.replace(52, 4, Be32(0xDEADBEEF));
    f.replace(68, 8, Be32(5) + Be32(6));
    WriteBytes(path, f + "trailing");
    TPalmPDB db(path, true);
    EXPECT_EQ(db.Header.Name, std::string(32, 'Z'));
    EXPECT_TRUE(db.Header.ReadOnly && db.Header.AppInfoDirty && db.Header.Backup &&
                db.Header.OkToInstallNewer && db.Header.ResetAfterInstall && db.Header.CopyPrevention);
    EXPECT_EQ(db.Header.Version, 0xFFFE);
    EXPECT_EQ(db.Header.AppInfoID, 0xDEADBEEFu);
    EXPECT_EQ(db.Header.DBType, "ab");
    EXPECT_EQ(db.Header.Creator, "c");
    EXPECT_EQ(db.Header.UniqueIDSeed, 5u);
    EXPECT_EQ(db.Header.NextRecordListID, 6u);
    // FileSize is the size of the whole file, trailing bytes included.
    EXPECT_EQ(db.FileSize, static_cast<std::int32_t>(f.size() + 8));
    EXPECT_EQ(db.ReadRecord(1), "0123456789trailing") << "trailing bytes belong to the last record";
}

TEST(PalmDatabase, WriteFailuresLeaveThePreviousFileWhole) {
    test::TempDir dir;
    const std::string path = dir.File("book.pdb");
    WriteBytes(path, "previous book");
    {
        SCOPED_TRACE("a clock past the last storable date");
        TPalmPDB db(path, false);
        // One second past the last storable date, so WriteFile throws before any bytes reach the
        // file.
        db.Clock = [] { return At(2038, 1, 19, 3, 14, 8); };
        db.SetRecord(1, "new");
        EXPECT_THROW(db.WriteFile(), ERangeError);
        EXPECT_TRUE(db.Records[0].Data.has_value()) << "nothing was released";
    }
    {
        SCOPED_TRACE("more than 65535 records");
        TPalmPDB db(path, false);
        // Padding to record 65536 makes more records than the two-byte count at offset 76 can
        // hold.
        db.SetRecord(65536, "x");
        EXPECT_THROW(db.WriteFile(), ERangeError);
    }
    {
        SCOPED_TRACE("a folder that does not exist");
        TPalmPDB db(dir.File("missing/book.pdb"), false);
        db.SetRecord(1, "x");
        EXPECT_THROW(db.WriteFile(), EWriteError);
    }
    EXPECT_EQ(ReadFileBytes(path), "previous book");
    // Only book.pdb, with its earlier contents, may be left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no temporary file is left behind";
}

// Every broken container ends in EInvalidPalmDatabase, from the constructor
// or from ReadRecord, never in a read outside the file.
TEST(PalmDatabaseCorruption, Table) {
    // Two 4-byte records: with the 94-byte header and list they lie at 94 and 98, in a 102-byte
    // file.
    const std::string good = PdbBytes("TEXt", "REAd", {"0123", "4567"});
    auto withOffset = [&](int entry, std::uint32_t offset) {
        std::string f = good;
        // Entries are 0-based here, each 8 bytes from offset 78, with the offset field first.
        f.replace(78 + 8 * entry, 4, Be32(offset));
        return f;
    };
    struct Case {
        const char* name;
        std::string bytes;      // empty: no file at all
        const char* openError;  // nullptr: opens; then `badRecord` fails to read
        int badRecord;
    } cases[] = {
        {"missing file", "", "Error reading file", 0},
        {"shorter than the header", good.substr(0, 77), "Error reading file", 0},
        {"record list runs past the end of the file", good.substr(0, 78 + 12), "Error reading file", 0},
        {"no records", PdbBytes("TEXt", "REAd", {}), "Invalid Palm database: no records", 0},
        {"offset with the top bit set", withOffset(1, 0x80000000u),
         "Invalid Palm database: record headers corrupt", 0},
        {"decreasing offsets give a negative size", withOffset(1, 80), nullptr, 1},
        {"last offset beyond the end of the file", withOffset(1, 5000), nullptr, 2},
        {"offset beyond the file, size from the next entry", withOffset(0, 5000), nullptr, 1},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("bad.pdb");
        // Removed so that the missing-file row finds no file left from an earlier row.
        std::filesystem::remove(path);
        if (!c.bytes.empty()) WriteBytes(path, c.bytes);
        if (c.openError) {
            try {
                TPalmPDB db(path, true);
                ADD_FAILURE() << "opened";
            } catch (const EInvalidPalmDatabase& e) {
                EXPECT_STREQ(e.what(), c.openError);
            }
            continue;
        }
        TPalmPDB db(path, true);
        EXPECT_THROW(db.ReadRecord(c.badRecord), EInvalidPalmDatabase);
    }
    test::TempDir d2;
    WriteBytes(d2.File("ok.pdb"), good);
    TPalmPDB db(d2.File("ok.pdb"), true);
    // With two records, indices 0, -1 and 3 all lie outside the 1-based range.
    for (int index : {0, -1, 3}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(db.ReadRecord(index), EInvalidPalmDatabase);
    }
    EXPECT_EQ(db.ReadRecord(2), "4567");
}

}  // namespace
}  // namespace varnel
