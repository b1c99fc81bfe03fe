// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// PalmDoc books: a Palm database of type "TEXt" and creator "REAd" whose
// record 0 describes the text, whose next records hold the text in pieces of
// 4096 bytes (stored as they are or compressed one by one), and whose
// remaining records are bookmarks. Also read: the "PNRD"/"PPRS" variant, whose
// text records are masked and carry backslash formatting codes. Line ends
// are LF inside the file and CR LF in the editor. The layout and the
// compression are written down in docs/formats/palmdoc.md.
//
// Open and save use four operations:
//   TDocFile doc = TDocFile::CreateFromFile(path);  std::string text = doc.GetText();
//   TDocFile doc = TDocFile::CreateNew(path, title, compressed);  doc.SaveText(text, progress);

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Editor.h"
#include "formats/PalmDatabase.h"
#include "formats/TextEncoding.h"

namespace varnel {

// A Doc file that cannot be read. Messages: "Not a valid Doc file" (type and
// creator are not those of a Doc file) and "Error reading Doc file" (a text
// record, record 0 or a bookmark record is missing, short or corrupt).
class EInvalidDocFile : public Error {
public:
    using Error::Error;
};

struct TBookmark {
    // `name` is read up to its first NUL.
    TBookmark(const char* name, std::int32_t offset) : Name(name), Offset(offset) {}

    std::string Name;
    std::int32_t Offset;          // position in the text
    std::int32_t WorkOffset = 0;  // used while line ends are converted
};

// What a book cut short lacks: its file ends before its text records do (a
// failed copy). `records` counts the text records gone or cut, `bytes` the
// stored bytes of text missing (the length record 0 gives, less the bytes
// read; 0 when that length is smaller).
struct TMissingText {
    int records = 0;
    int textRecords = 0;
    std::int64_t bytes = 0;
    bool Any() const { return records > 0; }
};

// "Doc file cut short: N of M text records (B bytes of text) are missing".
std::string CutShortMessage(const TMissingText& missing);

// Called once after each text record with the percentage done (0 to 100).
using PercentFn = std::function<void(int percent)>;

class TDocFile : public TPalmPDB {
public:
    // Bytes of text per text record.
    static constexpr std::size_t kRecordTextSize = 4096;
    // The one-byte mask over every byte of a "PNRD" text record.
    static constexpr unsigned char kPnrdMask = 0xA5;

    // Opens an existing Doc file: reads the header, the record list, record 0
    // and (for "TEXt"/"REAd" files) the bookmarks. The text is read later, by
    // GetText. Type and creator are compared without regard to case.
    // Throws EInvalidPalmDatabase("Not a Palm database or database corrupt")
    //   when the container cannot be read (missing file, short header or
    //   record list, an offset with the top bit set, no records);
    // EInvalidDocFile("Not a valid Doc file") for any other type and creator;
    // EInvalidPalmDatabase from ReadRecord, unchanged, when record 0 or a
    //   bookmark record lies outside the file;
    // EInvalidDocFile("Error reading Doc file") when record 0 is shorter than
    //   16 bytes or a record after the text is 1 to 19 bytes long (an empty
    //   record there is passed over).
    static TDocFile CreateFromFile(const std::string& fileName);
    // The same for a file's bytes held in memory (a fuzzer's input, a book
    // inside another file); `name` only names it. Throws as CreateFromFile.
    static TDocFile CreateFromBytes(std::string bytes, const std::string& name = "(memory)");

    // Prepares a new document for writing; nothing is read or written yet.
    // Name is `title` cut to 31 bytes; the Backup flag is set.
    static TDocFile CreateNew(const std::string& fileName, const std::string& title, bool compressed);

    // The whole text with CR LF line ends (LF and a lone CR become CR LF).
    // Bytes are returned as stored: an uncompressed record may hold NUL
    // bytes. Each record is read from the file as it is decoded.
    // Throws EInvalidDocFile("Error reading Doc file"), with no partial text,
    // when the text record count is negative or exceeds the records present,
    // any text record cannot be read or decoded, or memory runs out; throws
    // EInvalidDocFile(CutShortMessage(...)) when the book is cut short and
    // AllowCutShort is false (with it, the text there is returned and
    // Missing says what is not); throws
    // EOutOfCapacity ("Text exceeds memo capacity") as soon as the text
    // decodes past the editor's capacity (a record is decoded into a buffer
    // grown as it fills, so an oversized record costs what it really holds).
    std::string GetText();

    // Writes `text` (CR LF line ends, stored as LF) as this file, replacing
    // any file of that name through a temporary file, so a failure leaves the
    // previous file whole. An empty text is stored as one space. Calls
    // `progress` (when given) after each text record with k * 100 / n rounded
    // to the nearest integer, halves to the even neighbour.
    // Throws Error("Text too long for a PalmDoc book: ...") when the text
    // needs more than 65534 text records, and what TPalmPDB::WriteFile throws.
    void SaveText(std::string_view text, const PercentFn& progress = {});

    // The bytes SaveText would write for `text`, as one string; nothing is
    // written. Throws as SaveText, but for writing.
    std::string TextBytes(std::string_view text, const PercentFn& progress = {});
    // The same bytes handed to `out` in pieces (TPalmPDB::WriteTo), from the
    // records where they lie: no buffer holds the whole file.
    void TextTo(std::string_view text, const PercentFn& progress,
                const std::function<void(std::string_view piece)>& out);

    // TextBytes and TextTo of the editor's UTF-8 text in Windows-1252
    // (EncodeCp1252 with HTML references, counted into `lost` when given):
    // each record's bytes are encoded where the record is compressed, so no
    // encoded copy of the book is made. The bytes are those of TextBytes
    // and TextTo of the encoded text.
    std::string Utf8TextBytes(std::string_view text, Unrepresented* lost, const PercentFn& progress = {});
    void Utf8TextTo(std::string_view text, Unrepresented* lost, const PercentFn& progress,
                    const std::function<void(std::string_view piece)>& out);

    // ---- the codec, exposed for tests and benchmarks ----

    // The text of the text record at the 1-based `index`: read, unmasked for
    // "PNRD" files, decompressed when Compressed. Throws what ReadRecord and
    // Decompress throw.
    std::string DecodeRecord(int index) const;

    // Appends the text of one compressed record to `out`. Throws
    // EInvalidDocFile("Error reading Doc file") when a back-reference has
    // distance 0 or reaches before the record's first output byte, or a code
    // needs bytes past the end of the record; EOutOfCapacity past the
    // editor's capacity.
    static void Decompress(std::string_view record, std::string& out);

    // The compressed record of `chunk` (at most 4096 bytes; it ends at its
    // first NUL). Deterministic: a byte-exact function of the chunk,
    // documented in docs/formats/palmdoc.md. At most twice the chunk's length.
    static DataBuffer CompressRecord(std::string_view chunk);

    // Removes the backslash formatting codes of "PNRD" text.
    static std::string RemovePnrdCodes(std::string_view text);

    // Every LF and lone CR becomes CR LF; each bookmark's Offset moves past
    // the bytes added before it.
    std::string ExpandLineBreaks(std::string text);

    // Removes every CR (the byte after a CR is kept unexamined); each
    // bookmark's WorkOffset is its Offset less the CRs removed before it.
    std::string StripCarriageReturns(std::string_view text);

    // Threads that compress a book's records on save; 0: one per processor
    // core this process may use. The file is the same for any count.
    unsigned EncodeThreads = 0;

    bool Compressed = false;
    std::int32_t TextRecordCount = 0;
    std::int32_t RecordSize = 0;  // as read from record 0; nothing acts on it
    std::int32_t Position = 0;    // as read from record 0; nothing acts on it
    std::vector<TBookmark> Bookmarks;
    bool PnrdFormat = false;
    // The text's length in bytes as record 0 gives it (LF line ends).
    std::int64_t TextLength = 0;
    // A "TEXt"/"REAd" book whose file ends before its records do is cut
    // short: its text records past the end are gone, the one the end falls
    // in is read as far as it goes, and bookmark records past the end are
    // passed over. GetText refuses such a book unless AllowCutShort is set;
    // Missing then tells what is missing.
    bool AllowCutShort = false;
    TMissingText Missing;
    // The longest text GetText gives (the editor's capacity); longer gives
    // EOutOfCapacity. Tests lower it.
    std::size_t TextLimit = kEditorCapacity;

private:
    TDocFile(const std::string& fileName, bool open) : TPalmPDB(fileName, open) {}
    TDocFile(const std::string& name, std::shared_ptr<const std::string> bytes)
        : TPalmPDB(name, std::move(bytes)) {}
    // Checks type and creator and reads record 0 and the bookmarks of a
    // database the constructor `open` reads.
    template <class Open>
    static TDocFile Create(Open open);
    void ReadRecord0AndBookmarks();
    // Each bookmark's Offset (its WorkOffset, when above 0) moves past the
    // bytes gained before it at the sorted input positions `gains`.
    void MoveBookmarksPast(const std::vector<std::size_t>& gains);
    // GetText of a "TEXt"/"REAd" book: the file read once, each record
    // decoded and its line ends made CR LF straight into the text.
    std::string ReadDocText();
    // SaveText's work: the records of `text` placed, then `emit` called
    // while they are alive (WriteFile or FileBytes).
    void PlaceText(std::string_view text, const PercentFn& progress, const std::function<void()>& emit);
    // The same for the editor's UTF-8 text, encoded as Utf8TextBytes says.
    void PlaceUtf8Text(std::string_view text, Unrepresented* lost, const PercentFn& progress,
                       const std::function<void()>& emit);
    // Where the stored bytes of text record k (0-based) come from: `gather`
    // writes at most kRecordTextSize of them to `out` and returns how many.
    using RecordGather = std::function<std::size_t(std::size_t k, unsigned char* out)>;
    // The records placed from `count` gathered records of `stored` bytes in
    // all, then `emit` called while they are alive.
    void PlaceRecords(std::size_t count, std::size_t stored, const RecordGather& gather,
                      const PercentFn& progress, const std::function<void()>& emit);
};

}  // namespace varnel
