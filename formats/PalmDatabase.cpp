// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/PalmDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "core/FileIO.h"
#include "formats/BigEndian.h"

namespace varnel {

namespace {

// Each record entry is 8 bytes, and the list of entries starts right after the 78-byte header. For
// example, with 3 entries the first record's data can begin no earlier than 78 + 3*8 = 102.
constexpr std::size_t kHeaderSize = 78;
constexpr std::size_t kEntrySize = 8;
// PalmToDateTime refuses any stored date at or above this value. ReadHeader then replaces all
// three dates with the current time.
constexpr std::uint32_t kFirstUnconvertibleDate = 2085805696;

const char* const kErrorReadingFile = "Error reading file";

using namespace std::chrono;

using bigendian::Get16;
using bigendian::Get32;
using bigendian::Put16;
using bigendian::Put32;

// The bytes up to the first NUL of a fixed-width field.
std::string FixedString(const unsigned char* p, std::size_t width) {
    // The scan stops at `width` when the field holds no NUL, so a full 32-byte name or 4-byte type
    // is kept whole and nothing past the field is read.
    std::size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// A file opened read-only for the length of one operation, or the bytes of
// a database read from memory.
class ReadOnlyFile {
public:
    // Opens without blocking (a FIFO would wait for a writer) and takes
    // regular files only. With `memory`, reads those bytes and opens nothing.
    explicit ReadOnlyFile(const std::string& path, const std::shared_ptr<const std::string>& memory = nullptr)
        : fd_(-1), memory_(memory.get()) {
        // For bytes in memory, the size comes from the shared string and fd_ stays -1, so the
        // destructor closes nothing.
        if (memory_) {
            size_ = static_cast<std::int64_t>(memory_->size());
            return;
        }
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) throw EInvalidPalmDatabase(kErrorReadingFile, std::strerror(errno));
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            // errno is saved before close(), because close() may overwrite it.
            int err = errno;
            ::close(fd_);
            throw EInvalidPalmDatabase(kErrorReadingFile, std::strerror(err));
        }
        // The type is tested with fstat on the descriptor already opened, so it is the type of the
        // very file that will be read.
        if (!S_ISREG(st.st_mode)) {
            ::close(fd_);
            throw EFOpenError(Format("Cannot open file \"%s\". %s", {path, "Not a regular file"}));
        }
        // st_size may exceed INT32_MAX here; ReadHeader refuses such a size.
        size_ = st.st_size;
    }
    ~ReadOnlyFile() {
        if (fd_ >= 0) ::close(fd_);  // an error while closing a read-only file is of no consequence
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    std::int64_t Size() const { return size_; }

    // Reads exactly `n` bytes at `offset`; throws on a short read.
    void ReadAt(std::int64_t offset, char* out, std::size_t n) const {
        if (memory_) {
            // The bound is tested as `n > size_ - offset` rather than `offset + n > size_`, so the
            // sum cannot overflow. For example, with size_ 100, offset 90 and n 20, the read is
            // refused because 20 > 10.
            if (offset < 0 || offset > size_ || n > static_cast<std::uint64_t>(size_ - offset))
                throw EInvalidPalmDatabase(kErrorReadingFile);
            std::memcpy(out, memory_->data() + offset, n);
            return;
        }
        // pread may return fewer bytes than asked. The loop advances out and offset by what
        // arrived and asks for the rest. A return of 0 (end of file) throws as a short read, while
        // EINTR is retried.
        while (n > 0) {
            ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) throw EInvalidPalmDatabase(kErrorReadingFile);
            out += got;
            offset += got;
            n -= static_cast<std::size_t>(got);
        }
    }

private:
    int fd_;
    const std::string* memory_;
    std::int64_t size_ = 0;
};

}  // namespace

DateTime NowLocal() {
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    // The remainder is negative for instants before the epoch; the next line brings it into
    // 0..999.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
    if (ms.count() < 0) ms += milliseconds(1000);
    // The date is built from localtime_r's fields, so the result is local wall-clock time. tm_year
    // counts from 1900 and tm_mon from 0.
    local_days day{year(tm.tm_year + 1900) / month(static_cast<unsigned>(tm.tm_mon + 1)) /
                   static_cast<unsigned>(tm.tm_mday)};
    return DateTime(day) + hours(tm.tm_hour) + minutes(tm.tm_min) + seconds(tm.tm_sec) + ms;
}

bool PalmToDateTime(std::uint32_t value, DateTime& out) {
    if (value >= kFirstUnconvertibleDate) return false;
    out = DateTime(seconds(value));
    return true;
}

std::uint32_t DateTimeToPalm(DateTime t) {
    // floor puts an instant before 1970 on the earlier day. The rounded time of day can reach
    // 86400: 23:59:59.6 on day 0 gives 86400, the same value as midnight of day 1.
    auto day = floor<days>(t);
    auto timeOfDay = round<seconds>(t - day);
    std::int64_t value =
        static_cast<std::int64_t>(day.time_since_epoch().count()) * 86400 + timeOfDay.count();
    // A value before 1970 or past INT32_MAX throws here instead of wrapping in the unsigned cast.
    if (value < 0 || value > INT32_MAX) throw ERangeError();
    return static_cast<std::uint32_t>(value);
}

// ---- TPalmDatabase ----

TPalmDatabase::TPalmDatabase(const std::string& fileName, bool open) : FileName(fileName) {
    if (open) ReadHeader();
    Opened = open;
}

TPalmDatabase::TPalmDatabase(const std::string& name, std::shared_ptr<const std::string> bytes)
    : FileName(name), Memory(std::move(bytes)) {
    ReadHeader();
    Opened = true;
}

void TPalmDatabase::ReadHeader() {
    unsigned char h[kHeaderSize];
    {
        // The file lives only in this block, so it is closed before the header bytes are decoded.
        ReadOnlyFile file(FileName, Memory);
        // Refusing sizes above INT32_MAX keeps FileSize, and every offset derived from it, within
        // int32_t.
        if (file.Size() < static_cast<std::int64_t>(kHeaderSize) || file.Size() > INT32_MAX)
            throw EInvalidPalmDatabase(kErrorReadingFile);
        FileSize = static_cast<std::int32_t>(file.Size());
        file.ReadAt(0, reinterpret_cast<char*>(h), kHeaderSize);
    }
    TPDBHeader& hd = Header;
    hd.Name = FixedString(h, 32);
    std::uint32_t attributes = Get16(h + 32);
    hd.ReadOnly = attributes & 0x0002;
    hd.AppInfoDirty = attributes & 0x0004;
    hd.Backup = attributes & 0x0008;
    hd.OkToInstallNewer = attributes & 0x0010;
    hd.ResetAfterInstall = attributes & 0x0020;
    hd.CopyPrevention = attributes & 0x0040;
    hd.Version = static_cast<std::int32_t>(Get16(h + 34));
    // Each call comes before `&& converted`, so all three dates are converted even after one
    // fails. If any one fails, all three become the current time.
    bool converted = PalmToDateTime(Get32(h + 36), hd.CreationDate);
    converted = PalmToDateTime(Get32(h + 40), hd.ModificationDate) && converted;
    converted = PalmToDateTime(Get32(h + 44), hd.BackupDate) && converted;
    if (!converted) {
        DateTime now = NowLocal();
        hd.CreationDate = hd.ModificationDate = hd.BackupDate = now;
    }
    hd.ModificationNumber = Get32(h + 48);
    hd.AppInfoID = Get32(h + 52);
    hd.SortInfoID = Get32(h + 56);
    hd.DBType = FixedString(h + 60, 4);
    hd.Creator = FixedString(h + 64, 4);
    hd.UniqueIDSeed = Get32(h + 68);
    hd.NextRecordListID = Get32(h + 72);
    // The count is a 16-bit field, so it is at most 65535, which ReadRecordList relies on.
    hd.NumRecords = static_cast<std::int32_t>(Get16(h + 76));
}

// ---- TPalmPDB ----

TPalmPDB::TPalmPDB(const std::string& fileName, bool open) : TPalmDatabase(fileName, open) {
    if (open) ReadRecordList();
}

TPalmPDB::TPalmPDB(const std::string& name, std::shared_ptr<const std::string> bytes)
    : TPalmDatabase(name, std::move(bytes)) {
    ReadRecordList();
}

TPalmPDB::~TPalmPDB() {
    ClearRecords();
}

void TPalmPDB::ReadRecordList() {
    // Any earlier entries are dropped before the list is read again.
    ClearRecords();
    if (Header.NumRecords <= 0) throw EInvalidPalmDatabase("Invalid Palm database: no records");
    const std::size_t count = static_cast<std::size_t>(Header.NumRecords);  // at most 65535
    std::string list(count * kEntrySize, '\0');
    std::int64_t fileSize;
    {
        ReadOnlyFile file(FileName, Memory);
        fileSize = file.Size();
        // The file must hold the header and the whole list; for example, 2 entries need at least
        // 78 + 16 = 94 bytes.
        if (fileSize < static_cast<std::int64_t>(kHeaderSize + list.size()))
            throw EInvalidPalmDatabase(kErrorReadingFile);
        file.ReadAt(kHeaderSize, list.data(), list.size());
    }
    Records.reserve(count);
    const auto* p = reinterpret_cast<const unsigned char*>(list.data());
    for (std::size_t i = 0; i < count; ++i, p += kEntrySize) {
        std::uint32_t offset = Get32(p);
        // An offset with the top bit set would turn negative as int32_t, so it is refused.
        if (offset > INT32_MAX) throw EInvalidPalmDatabase("Invalid Palm database: record headers corrupt");
        Records.emplace_back(static_cast<std::int32_t>(offset), 0);
        // An entry's size is known only once the next offset is read. For example, offsets 102 and
        // 150 in a 200-byte file give sizes 48 and, at the end, 50. A decreasing offset gives a
        // negative size, which ReadRecord refuses.
        if (i > 0) Records[i - 1].Size = Records[i].Offset - Records[i - 1].Offset;
    }
    // The file is at most 2 GB (ReadHeader), so the difference fits.
    Records.back().Size = static_cast<std::int32_t>(fileSize - Records.back().Offset);
}

DataBuffer TPalmPDB::ReadRecord(int index) const {
    if (index < 1 || static_cast<std::size_t>(index) > Records.size())
        throw EInvalidPalmDatabase(
            Format("Invalid Palm database: record %s does not exist", {std::to_string(index)}));
    // The 1-based index maps to Records[index - 1].
    const TPDBRecordHeader& entry = Records[static_cast<std::size_t>(index - 1)];
    auto corrupt = [index] {
        return EInvalidPalmDatabase(
            Format("Invalid Palm database: record %s corrupt", {std::to_string(index)}));
    };
    if (entry.Size < 0) throw corrupt();
    ReadOnlyFile file(FileName, Memory);
    // The sum is taken in 64 bits, so a large offset plus size cannot overflow int32_t.
    if (std::int64_t{entry.Offset} + entry.Size > file.Size()) throw corrupt();
    DataBuffer data(static_cast<std::size_t>(entry.Size), '\0');
    file.ReadAt(entry.Offset, data.data(), data.size());
    return data;
}

TPDBRecordHeader& TPalmPDB::PlaceRecord(int index, std::size_t bytes) {
    if (index < 0) throw EInvalidPalmDatabase(Format("Invalid record index %s", {std::to_string(index)}));
    // Sizes above INT32_MAX are refused before the narrowing cast.
    if (bytes > INT32_MAX) throw ERangeError();
    const auto size = static_cast<std::int32_t>(bytes);
    // Index 0 appends the entry and then names its 1-based position, so the padding loop adds
    // nothing.
    if (index == 0) {
        Records.emplace_back(0, size);
        index = static_cast<int>(Records.size());
    }
    while (Records.size() < static_cast<std::size_t>(index)) Records.emplace_back(0, 0);
    TPDBRecordHeader& entry = Records[static_cast<std::size_t>(index - 1)];
    entry.Size = size;
    return entry;
}

void TPalmPDB::SetRecord(int index, DataBuffer data) {
    TPDBRecordHeader& entry = PlaceRecord(index, data.size());
    // Data and Held exclude each other. Setting one clears the other, and Emit takes Data whenever
    // it is present.
    entry.Data = std::move(data);
    entry.Held = {};
    if (!deferOffsets_) UpdateOffsets();
}

void TPalmPDB::SetRecordHeld(int index, std::string_view bytes) {
    TPDBRecordHeader& entry = PlaceRecord(index, bytes.size());
    entry.Data.reset();
    entry.Held = bytes;
    if (!deferOffsets_) UpdateOffsets();
}

void TPalmPDB::UpdateOffsets() {
    deferOffsets_ = false;
    // The first record follows the record list, and each next record starts at the previous offset
    // plus its size. For example, 2 entries of 10 and 20 bytes get offsets 94 and 104.
    std::int64_t offset = kHeaderSize + kEntrySize * Records.size();
    for (auto& e : Records) {
        // Each offset is checked before it is stored. The end of the last record is checked by
        // Emit through `total`.
        if (offset > INT32_MAX) throw ERangeError();
        e.Offset = static_cast<std::int32_t>(offset);
        offset += e.Size;
    }
}

void TPalmPDB::SetRecordAttributes(int index, TRecordAttributes attributes, std::uint32_t uniqueID) {
    if (index < 1 || static_cast<std::size_t>(index) > Records.size()) return;
    TPDBRecordHeader& entry = Records[static_cast<std::size_t>(index - 1)];
    entry.Attributes = attributes;
    // Only three bytes of the ID are written, so it is kept to 24 bits.
    entry.UniqueID = uniqueID & 0xFFFFFF;
}

void TPalmPDB::Emit(const std::function<void(std::span<const std::string_view>)>& out) {
    // The entry count must fit the 16-bit field at byte 76.
    if (Records.size() > 0xFFFF) throw ERangeError();
    // Offsets are settled before they are written into the list.
    if (deferOffsets_) UpdateOffsets();
    unsigned char h[kHeaderSize] = {};
    const TPDBHeader& hd = Header;
    // At most 31 bytes are copied, so byte 31 keeps the zero from initialisation and ends the
    // 32-byte field with a NUL.
    std::memcpy(h, hd.Name.data(), std::min<std::size_t>(hd.Name.size(), 31));
    std::uint32_t attributes = (hd.ReadOnly ? 0x0002 : 0) | (hd.AppInfoDirty ? 0x0004 : 0) |
                               (hd.Backup ? 0x0008 : 0) | (hd.OkToInstallNewer ? 0x0010 : 0) |
                               (hd.ResetAfterInstall ? 0x0020 : 0) | (hd.CopyPrevention ? 0x0040 : 0);
    Put16(h + 32, attributes);
    // Clock is called once per date, so the creation and modification dates can differ if it moves
    // between calls.
    Put32(h + 36, DateTimeToPalm(Clock()));
    Put32(h + 40, DateTimeToPalm(Clock()));
    // Type and creator are fixed, whatever Header.DBType and Header.Creator hold.
    std::memcpy(h + 60, "TEXt", 4);
    std::memcpy(h + 64, "REAd", 4);
    Put16(h + 76, static_cast<std::uint32_t>(Records.size()));

    std::size_t total = kHeaderSize + kEntrySize * Records.size();
    // The total counts the bytes actually held, and it is checked before any record data is
    // released or handed out.
    for (const auto& e : Records) total += e.Data ? e.Data->size() : e.Held.size();
    if (total > INT32_MAX) throw ERangeError();
    std::string bytes;  // the header and the record list
    bytes.reserve(kHeaderSize + kEntrySize * Records.size());
    bytes.append(reinterpret_cast<const char*>(h), kHeaderSize);
    for (const auto& e : Records) {
        unsigned char entry[kEntrySize];
        Put32(entry, static_cast<std::uint32_t>(e.Offset));
        entry[4] =
            static_cast<unsigned char>((e.Attributes.Secret ? 0x10 : 0) | (e.Attributes.Busy ? 0x20 : 0) |
                                       (e.Attributes.Dirty ? 0x40 : 0) | (e.Attributes.Delete ? 0x80 : 0));
        entry[5] = static_cast<unsigned char>(e.UniqueID >> 16);
        entry[6] = static_cast<unsigned char>(e.UniqueID >> 8);
        entry[7] = static_cast<unsigned char>(e.UniqueID);
        bytes.append(reinterpret_cast<const char*>(entry), kEntrySize);
    }
    // The records are written from their own buffers, with no file image
    // joined first; every buffer is released after the write, whatever its
    // outcome.
    std::vector<std::string_view> parts{bytes};
    parts.reserve(Records.size() + 1);
    for (const auto& e : Records) parts.emplace_back(e.Data ? std::string_view(*e.Data) : e.Held);
    // Release is built after every range check, so ERangeError keeps the data. Its destructor runs
    // whether `out` returns or throws.
    struct Release {
        std::vector<TPDBRecordHeader>& records;
        ~Release() {
            for (auto& e : records) {
                e.Data.reset();
                e.Held = {};
            }
        }
    } release{Records};
    out(parts);
    // FileSize changes only after `out` has returned.
    FileSize = static_cast<std::int32_t>(total);
}

void TPalmPDB::WriteFile() {
    Emit([this](std::span<const std::string_view> parts) { WriteFileAtomic(FileName, parts); });
}

std::string TPalmPDB::FileBytes() {
    std::string bytes;
    Emit([&bytes](std::span<const std::string_view> parts) {
        std::size_t size = 0;
        for (std::string_view p : parts) size += p.size();
        // The whole size is reserved first, so the parts are appended without reallocation.
        bytes.reserve(size);
        for (std::string_view p : parts) bytes += p;
    });
    return bytes;
}

void TPalmPDB::WriteTo(const std::function<void(std::string_view piece)>& out) {
    // This sets pieces of 128 KiB.
    constexpr std::size_t kPiece = std::size_t{1} << 17;
    Emit([&out](std::span<const std::string_view> parts) {
        std::string piece;
        piece.reserve(kPiece);
        for (std::string_view part : parts) {
            // A part that would overflow the buffer flushes it first. For example, with 100 KiB
            // buffered, a 50 KiB part sends the 100 KiB, then starts a new buffer.
            if (piece.size() + part.size() > kPiece && !piece.empty()) {
                out(piece);
                piece.clear();
            }
            // A part of 128 KiB or more goes straight to `out` uncopied. Any buffered bytes were
            // flushed just before, so file order is kept.
            if (part.size() >= kPiece)
                out(part);
            else
                piece += part;
        }
        if (!piece.empty()) out(piece);
    });
}

void TPalmPDB::ClearRecords() {
    Records.clear();
    // Ending the deferral makes the next SetRecord recompute offsets at once.
    deferOffsets_ = false;
}

}  // namespace varnel
