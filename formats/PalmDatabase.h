// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The Palm database container of a .pdb file: a 78-byte header, a list of
// 8-byte record entries and the records' bytes, all integers big-endian.
// This layer knows nothing of what the records mean; TDocFile gives them
// their meaning. The layout is written down in docs/formats/palmdoc.md.
//
// Records are addressed by a 1-based index everywhere: index 1 is the file's
// record 0. No file stays open between calls: every operation that touches
// the file opens it, does its work and closes it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"

namespace varnel {

// The bytes of one record; carries its own length, 0 allowed.
using DataBuffer = std::string;

// A point in local time (no time zone attached), to the millisecond.
using DateTime = std::chrono::local_time<std::chrono::milliseconds>;

// The current local date and time.
DateTime NowLocal();

// A stored date: seconds since 1970-01-01 00:00:00 local time. Values of
// 2085805696 or more (the last convertible instant is 2036-02-05 06:28:15)
// cannot be converted: returns false and leaves `out` alone.
bool PalmToDateTime(std::uint32_t value, DateTime& out);

// Whole days from 1970-01-01 to `t` times 86400, plus the time of day in
// seconds rounded to the nearest second. Throws ERangeError when the result
// lies outside 0 to 2147483647 (1970-01-01 to 2038-01-19 03:14:07).
std::uint32_t DateTimeToPalm(DateTime t);

// A file that is not a readable Palm database. Messages:
//   "Error reading file"  (missing, unreadable, or shorter than its header
//                          or its record list)
//   "Invalid Palm database: record headers corrupt"  (an offset with the top
//                          bit set)
//   "Invalid Palm database: no records"
//   "Invalid Palm database: record %s does not exist" / "... record %s corrupt"
class EInvalidPalmDatabase : public Error {
public:
    using Error::Error;
};

// The in-memory image of the 78-byte file header.
struct TPDBHeader {
    std::string Name;                // at most 31 bytes when written
    bool ReadOnly = false;           // attribute bit 0x0002
    bool AppInfoDirty = false;       // 0x0004
    bool Backup = false;             // 0x0008
    bool OkToInstallNewer = false;   // 0x0010
    bool ResetAfterInstall = false;  // 0x0020
    bool CopyPrevention = false;     // 0x0040
    std::int32_t Version = 0;
    DateTime CreationDate{};
    DateTime ModificationDate{};
    DateTime BackupDate{};
    std::uint32_t ModificationNumber = 0;
    std::uint32_t AppInfoID = 0;
    std::uint32_t SortInfoID = 0;
    std::string DBType;   // four bytes, up to the first NUL
    std::string Creator;  // four bytes, up to the first NUL
    std::uint32_t UniqueIDSeed = 0;
    std::uint32_t NextRecordListID = 0;
    std::int32_t NumRecords = 0;
};

class TPalmDatabase {
public:
    // Stores `fileName`; when `open` is true reads the header (ReadHeader).
    // Throws what ReadHeader throws.
    TPalmDatabase(const std::string& fileName, bool open);
    // Reads the header from `bytes`, the whole file held in memory, which
    // every later read then uses; `name` only names it. Throws what
    // ReadHeader throws.
    TPalmDatabase(const std::string& name, std::shared_ptr<const std::string> bytes);
    virtual ~TPalmDatabase() = default;
    TPalmDatabase(TPalmDatabase&&) = default;
    TPalmDatabase& operator=(TPalmDatabase&&) = default;

    // Reads the header of FileName into Header and FileSize. A stored date
    // that cannot be converted sets all three dates to the current time.
    // Throws EInvalidPalmDatabase("Error reading file") when the file cannot
    // be opened or read, is shorter than 78 bytes or longer than 2 GB.
    void ReadHeader();

    TPDBHeader Header;
    std::int32_t FileSize = 0;  // bytes, as last read or written
    std::string FileName;
    bool Opened = false;  // the constructor read an existing file
    // The file's bytes when the database was read from memory; null for a
    // file on disk.
    std::shared_ptr<const std::string> Memory;
};

// Attributes of a record entry; written as Secret 0x10, Busy 0x20, Dirty
// 0x40, Delete 0x80 in the entry's attribute byte.
struct TRecordAttributes {
    bool Secret = false;
    bool Busy = false;
    bool Dirty = false;
    bool Delete = false;
};

// One entry of the record list.
struct TPDBRecordHeader {
    TPDBRecordHeader(std::int32_t offset, std::int32_t size) : Offset(offset), Size(size) {}

    std::int32_t Offset;  // of the record's data in the file
    TRecordAttributes Attributes;
    std::uint32_t UniqueID = 0;      // 24 bits, written high byte first
    std::int32_t Size;               // of the record's data; negative in a corrupt file
    std::optional<DataBuffer> Data;  // only while a database is being written
    std::string_view Held;           // or bytes another object holds, likewise
};

// A database with its record list. A reading object (open true) loads the
// header and the record list and reads records on demand; a writing object
// (open false) collects records with SetRecord and writes them with WriteFile.
class TPalmPDB : public TPalmDatabase {
public:
    // With `open` true reads the header and the record list. Throws
    // EInvalidPalmDatabase: "Error reading file" for a file shorter than its
    // record list, "Invalid Palm database: record headers corrupt" for an
    // offset with the top bit set, "Invalid Palm database: no records" when
    // the header counts none. Offsets that decrease or lie past the end of
    // the file are not refused here; ReadRecord refuses those records.
    TPalmPDB(const std::string& fileName, bool open);
    // The same, read from a file held in memory (see TPalmDatabase).
    TPalmPDB(const std::string& name, std::shared_ptr<const std::string> bytes);
    ~TPalmPDB() override;
    TPalmPDB(TPalmPDB&&) = default;
    TPalmPDB& operator=(TPalmPDB&&) = default;

    void ReadRecordList();

    // The bytes of the record at the 1-based `index`, read from the file now
    // (open, seek, read, close). Throws EInvalidPalmDatabase when `index` is
    // outside 1..Records.size(), when the entry's size is negative or its data
    // reaches past the end of the file, or when the file cannot be read. The
    // buffer is never larger than the file.
    DataBuffer ReadRecord(int index) const;

    // Places `data` at the 1-based `index`; 0 appends. An index past the end
    // first appends empty entries. Then recomputes every entry's offset: the
    // first record follows the record list, each further one the record
    // before it. Throws EInvalidPalmDatabase for a negative index and
    // ERangeError when the offsets no longer fit in 31 bits.
    void SetRecord(int index, DataBuffer data);

    // Sets the attributes and the 24-bit unique ID of the entry at the
    // 1-based `index`; an index outside the list changes nothing.
    void SetRecordAttributes(int index, TRecordAttributes attributes, std::uint32_t uniqueID);

    // Writes header, record list and data to FileName through a temporary
    // file renamed over it, so a failure leaves any previous file whole. The
    // header gets Name (cut to 31 bytes), the six flags, the current time as
    // creation and modification date, type "TEXt", creator "REAd" and the
    // number of entries; every other header field is written as 0. Then
    // FileSize is the bytes written. Throws ERangeError for more than 65535
    // entries, a file over 2 GB or a clock outside the storable dates (before
    // anything is released), EWriteError("Unable to write to %s") when the
    // file cannot be written; in every failure the previous file stays as it
    // was. Once the write has begun, every entry's data is released, also
    // when it fails; the entries keep their offsets and sizes.
    void WriteFile();

    // The bytes WriteFile would write, as one string, with everything else
    // as WriteFile does it (the checks, FileSize, the entries' data
    // released); nothing is written.
    std::string FileBytes();

    // The bytes FileBytes would give, handed to `out` in pieces of about
    // 128 KiB gathered in a buffer that stays in the cache (a piece that
    // large already goes as it lies), with everything else as FileBytes
    // does it. Throws what `out` throws.
    void WriteTo(const std::function<void(std::string_view piece)>& out);

    // Drops every entry with its data.
    void ClearRecords();

    std::vector<TPDBRecordHeader> Records;

    // The clock WriteFile reads for the creation and modification dates.
    std::function<DateTime()> Clock = NowLocal;

protected:
    // Between DeferOffsets and UpdateOffsets, SetRecord leaves the offsets
    // alone, so filling n records costs O(n) rather than O(n^2). WriteFile
    // and ClearRecords end the deferral.
    void DeferOffsets() { deferOffsets_ = true; }
    // Places every entry: the first after the record list, each further one
    // after the one before it. Throws ERangeError past 31 bits.
    void UpdateOffsets();
    // As SetRecord, for bytes that stay where they are: the caller keeps
    // them alive and unchanged until WriteFile or ClearRecords.
    void SetRecordHeld(int index, std::string_view bytes);

private:
    // WriteFile's work, handing header, record list and the records' data,
    // in file order, to `out`.
    void Emit(const std::function<void(std::span<const std::string_view>)>& out);
    // The entry at `index` (0 appends) sized for `bytes`; see SetRecord.
    TPDBRecordHeader& PlaceRecord(int index, std::size_t bytes);

    bool deferOffsets_ = false;
};

}  // namespace varnel
