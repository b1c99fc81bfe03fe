// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/DocFile.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Editor.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/LineEnds.h"
#include "core/Memory.h"
#include "core/TextRules.h"
#include "formats/BigEndian.h"

namespace varnel {

namespace {

const char* const kErrorReadingDocFile = "Error reading Doc file";
// A text of more records than a Palm database holds.
const char* const kTextTooLongForDoc =
    "Text too long for a PalmDoc book: a book holds at most 268,427,264 characters (65,534 records)";
constexpr std::uint32_t kFirstUniqueID = 7315456;  // 0x6FA000; record k gets this plus k
constexpr std::size_t kWindow = 2047;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 10;

using bigendian::Get16;
using bigendian::Get32;
using bigendian::Put16;
using bigendian::Put32;

// Windows-1252 has no multi-byte characters. A code page with lead bytes
// answers true here, and line-end conversion then never splits a character.
constexpr bool IsLeadByte(unsigned char) {
    return false;
}

// ---- decoding ----

// Decodes codes of one compressed record from `p` (moved past them) into
// `out`, where the record's first `done` bytes are already decoded, while
// the bytes written stay within `room` (no code writes more than 16 bytes,
// its fixed-size moves included). Returns the record's bytes decoded so far;
// `p` is at `end` when the record is done.
std::size_t DecompressSome(const unsigned char*& p, const unsigned char* end, unsigned char* out,
                           std::size_t done, std::size_t room) {
    unsigned char* w = out + done;
    unsigned char* const stop = out + (room >= 16 ? room - 16 : 0);
    while (p < end && w <= stop) {
        unsigned c = *p++;
        if ((c & 0xC0) == 0x80) {
            // Back-reference: distance 1 to 2047, length 3 to 10.
            if (p == end) throw EInvalidDocFile(kErrorReadingDocFile);
            unsigned v = (c << 8) | *p++;
            std::size_t distance = (v >> 3) & 0x7FF;
            std::size_t length = (v & 7) + 3;
            if (distance == 0 || distance > static_cast<std::size_t>(w - out))
                throw EInvalidDocFile(kErrorReadingDocFile);
            const unsigned char* from = w - distance;
            if (distance >= 8) {
                // Two 8-byte moves cover any length; each reads only bytes
                // already final, since every byte k copies byte k - distance.
                std::memcpy(w, from, 8);
                std::memcpy(w + 8, from + 8, 8);
            } else {
                for (std::size_t k = 0; k < length; ++k) w[k] = from[k];
            }
            w += length;
        } else if (c - 1 < 8) {
            // 1 to 8: that many bytes as they are.
            if (c > static_cast<std::size_t>(end - p)) throw EInvalidDocFile(kErrorReadingDocFile);
            if (end - p >= 8) {
                std::memcpy(w, p, 8);  // a fixed-size move; only c bytes count
            } else {
                std::memcpy(w, p, c);
            }
            w += c;
            p += c;
        } else {
            // One byte; 0x00 is a space; 0xC0 to 0xFF a space and the byte
            // xor 0x80. Written without a branch on which.
            unsigned pair = c >> 7;  // only 0xC0 and up reach here with the top bit set
            w[0] = static_cast<unsigned char>((pair | (c == 0)) ? ' ' : c);
            w[1] = static_cast<unsigned char>(c ^ 0x80);
            w += 1 + pair;
        }
    }
    return static_cast<std::size_t>(w - out);
}

// The length of the record's leading whole codes: the record's length,
// unless its last code needs bytes past its end.
std::size_t WholeCodesLength(std::string_view record) {
    std::size_t i = 0;
    while (i < record.size()) {
        const auto c = static_cast<unsigned char>(record[i]);
        const std::size_t length = (c & 0xC0) == 0x80 ? 2 : (c >= 1 && c <= 8) ? 1 + c : 1;
        if (length > record.size() - i) break;
        i += length;
    }
    return i;
}

// Decodes a whole compressed record into `buffer`, grown as the record
// decodes (from at most 64 KiB, doubling, never past `limit` and one code's
// room), so an oversized record costs memory in step with what it really
// holds. Returns the bytes produced. Throws EOutOfCapacity when the record
// alone decodes past `limit`.
std::size_t DecompressRecord(std::string_view record, std::vector<unsigned char>& buffer, std::size_t limit) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(record.data());
    const unsigned char* const end = p + record.size();
    std::size_t room = std::min<std::size_t>(2 * record.size() + 64, std::size_t{1} << 16);
    std::size_t done = 0;
    for (;;) {
        if (buffer.size() < room) buffer.resize(room);
        done = DecompressSome(p, end, buffer.data(), done, buffer.size());
        if (p == end) return done;
        if (done > limit) throw EOutOfCapacity();
        room = std::min(buffer.size() * 2, limit + 64);
    }
}

// ---- encoding ----

// Writes the codes of one record. Consecutive escapes (0x01 c) are merged as
// they are written into codes n c1 .. cn of at most eight bytes, exactly as a
// separate merging pass over the codes would; any other code ends a run.
class CodeWriter {
public:
    explicit CodeWriter(unsigned char* out) : out_(out) {}

    // The literal rule for one byte, with the pending space.
    void Literal(unsigned char c) {
        if (pendingSpace_) {
            pendingSpace_ = false;
            if (c >= 0x40 && c <= 0x7F) {
                Single(static_cast<unsigned char>(c ^ 0x80));
                return;
            }
            Single(0x20);
        } else if (c == 0x20) {
            pendingSpace_ = true;
            return;
        }
        if ((c >= 0x01 && c <= 0x08) || c >= 0x80) {
            Escaped(c);
        } else {
            Single(c);
        }
    }

    void BackReference(std::size_t distance, std::size_t length) {
        FlushSpace();
        unsigned v = 0x8000 + static_cast<unsigned>(distance) * 8 + static_cast<unsigned>(length - 3);
        out_[w_++] = static_cast<unsigned char>(v >> 8);
        out_[w_++] = static_cast<unsigned char>(v);
        run_ = kNoRun;
    }

    void FlushSpace() {
        if (!pendingSpace_) return;
        pendingSpace_ = false;
        Single(0x20);
    }

    std::size_t Size() const { return w_; }

private:
    static constexpr std::size_t kNoRun = SIZE_MAX;

    void Single(unsigned char b) {
        out_[w_++] = b;
        run_ = kNoRun;
    }
    void Escaped(unsigned char c) {
        if (run_ != kNoRun && out_[run_] < 8) {
            ++out_[run_];
        } else {
            run_ = w_;
            out_[w_++] = 1;
        }
        out_[w_++] = c;
    }

    unsigned char* out_;
    std::size_t w_ = 0;
    std::size_t run_ = kNoRun;  // where the count byte of the open escape run is
    bool pendingSpace_ = false;
};

// Bytes needed after a record's end so that 8-byte loads near it stay
// inside the buffer.
constexpr std::size_t kRecordPadding = 16;

// How many leading bytes of `a` and `b` agree, at most `cap` (<= 10).
// REQUIRES: 16 readable bytes at each.
std::size_t MatchLength(const unsigned char* a, const unsigned char* b, std::size_t cap) {
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    std::size_t len;
    if (x != y) {
        // The first differing byte: the lowest one in memory order.
        if constexpr (std::endian::native == std::endian::little) {
            len = static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
        } else {
            len = static_cast<std::size_t>(std::countl_zero(x ^ y)) / 8;
        }
    } else {
        len = 8;
        while (len < cap && a[len] == b[len]) ++len;
    }
    return std::min(len, cap);
}

// Positions of one record chained by a hash of the `Key` bytes starting
// there, oldest first, built for the whole record before the search starts.
// A search at `pos` walks its chain from the first position in the window
// and stops at `pos`. Each chain's head moves forward past positions that
// have left the window; the window only ever moves forward, so that costs
// at most one step per position over the whole record.
template <std::size_t Key>
class HashChains {
public:
    // 16,384 chains for at most 4096 positions: few positions share a chain
    // without sharing their Key bytes.
    static constexpr unsigned kHashBits = 14;
    static constexpr std::uint16_t kNone = 0xFFFF;  // past every position

    void Clear() { std::fill(std::begin(head_), std::end(head_), kNone); }

    // Puts `p` first on chain `h`; after Clear, positions are added last to
    // first.
    void Add(std::size_t p, unsigned h) {
        next_[p] = head_[h];
        head_[h] = static_cast<std::uint16_t>(p);
    }

    // Of the positions in [windowStart, pos) whose match with the bytes at
    // `pos` is at least Key bytes long, the longest match capped at `cap`
    // and its leftmost position. Returns the length, or 0 when none reaches
    // Key bytes. REQUIRES: Key <= cap, pos + cap < end of record;
    // windowStart never moves back from call to call.
    std::size_t Longest(const unsigned char* s, std::size_t pos, std::size_t windowStart, std::size_t cap,
                        std::size_t& at) {
        const unsigned char* want = s + pos;
        const unsigned h = Hash(Load(want));
        std::size_t p = head_[h];
        while (p < windowStart) p = next_[p];
        head_[h] = static_cast<std::uint16_t>(p);
        std::size_t best = Key - 1;
        for (; p < pos; p = next_[p]) {
            const unsigned char* cand = s + p;
            // Only a longer match replaces the one found: the byte just past
            // the best length must agree before anything else is compared.
            if (cand[best] != want[best]) continue;
            std::size_t len = MatchLength(cand, want, cap);
            if (len > best) {
                best = len;
                at = p;
                if (best == cap) break;
            }
        }
        return best >= Key ? best : 0;
    }

    static std::uint64_t Load(const unsigned char* p) {
        std::uint64_t bytes;
        std::memcpy(&bytes, p, 8);
        return bytes;
    }

    // The chain of the first Key bytes of `bytes` (8 bytes in memory order).
    static unsigned Hash(std::uint64_t bytes) {
        if constexpr (std::endian::native == std::endian::little) {
            bytes &= ~std::uint64_t{0} >> (64 - 8 * Key);
        } else {
            bytes >>= 64 - 8 * Key;
        }
        return static_cast<unsigned>((bytes * 0x9E3779B97F4A7C15ull) >> (64 - kHashBits));
    }

private:
    std::uint16_t head_[1u << kHashBits];  // the first position of each chain not yet left behind
    std::uint16_t next_[TDocFile::kRecordTextSize];
};

// The longest match, capped, that starts in the window, and its leftmost
// position. Every position whose match reaches 6 bytes is on the 6-byte
// chains, so those are searched first and are short even in text made of
// few letters; only when no match reaches 6 bytes are the 3-byte chains
// searched, for at most 5.
class MatchFinder {
public:
    // REQUIRES: 8 readable bytes at every position before `end`.
    MatchFinder(const unsigned char* s, std::size_t end) : s_(s) {
        // Both chains in one pass over the record, from one load.
        short_.Clear();
        long_.Clear();
        for (std::size_t p = end; p-- > 0;) {
            const std::uint64_t bytes = HashChains<kMinMatch>::Load(s + p);
            short_.Add(p, HashChains<kMinMatch>::Hash(bytes));
            long_.Add(p, HashChains<kLongKey>::Hash(bytes));
        }
    }

    // Returns the length (3 to cap), or 0 when no match reaches 3 bytes.
    // REQUIRES: 3 <= cap and pos + cap < end; pos grows from call to call.
    std::size_t Longest(std::size_t pos, std::size_t cap, std::size_t& at) {
        const std::size_t windowStart = pos > kWindow ? pos - kWindow : 0;
        if (cap >= kLongKey) {
            if (std::size_t len = long_.Longest(s_, pos, windowStart, cap, at)) return len;
            cap = kLongKey - 1;
        }
        return short_.Longest(s_, pos, windowStart, cap, at);
    }

private:
    static constexpr std::size_t kLongKey = 6;

    const unsigned char* s_;
    HashChains<kMinMatch> short_;
    HashChains<kLongKey> long_;
};

}  // namespace

// ---- reading ----

TDocFile TDocFile::CreateFromFile(const std::string& fileName) {
    return Create([&fileName] { return TDocFile(fileName, true); });
}

TDocFile TDocFile::CreateFromBytes(std::string bytes, const std::string& name) {
    auto held = std::make_shared<const std::string>(std::move(bytes));
    return Create([&] { return TDocFile(name, held); });
}

template <class Open>
TDocFile TDocFile::Create(Open open) {
    TDocFile doc = [&open]() {
        try {
            return open();
        } catch (const EFOpenError&) {
            throw;  // not a regular file
        } catch (const Error& e) {
            throw EInvalidPalmDatabase("Not a Palm database or database corrupt", e.Reason());
        } catch (const std::exception&) {
            throw EInvalidPalmDatabase("Not a Palm database or database corrupt");
        }
    }();
    std::string type = UpperCaseAnsi(doc.Header.DBType);
    std::string creator = UpperCaseAnsi(doc.Header.Creator);
    if (type == "PNRD" && creator == "PPRS") {
        doc.PnrdFormat = true;
    } else if (type != "TEXT" || creator != "READ") {
        throw EInvalidDocFile("Not a valid Doc file");
    }
    doc.ReadRecord0AndBookmarks();
    return doc;
}

void TDocFile::ReadRecord0AndBookmarks() {
    {
        DataBuffer record0 = ReadRecord(1);
        if (record0.size() < 16) throw EInvalidDocFile(kErrorReadingDocFile);
        const auto* r = reinterpret_cast<const unsigned char*>(record0.data());
        Compressed = (Get16(r) & 0x0002) != 0;
        TextRecordCount = static_cast<std::int32_t>(Get16(r + 8));
        RecordSize = static_cast<std::int32_t>(Get16(r + 10));
        Position = static_cast<std::int32_t>(Get32(r + 12));
        TextLength = Get32(r + 4);
        if (PnrdFormat) {
            TextRecordCount -= 1;
            RecordSize = static_cast<std::int32_t>(kRecordTextSize);
            Position = 0;
        }
    }
    Bookmarks.clear();
    if (PnrdFormat || TextRecordCount >= Header.NumRecords - 1) return;
    for (int i = TextRecordCount + 2; i <= Header.NumRecords; ++i) {
        // A record past the end of a file cut short is gone.
        if (Records[static_cast<std::size_t>(i - 1)].Offset > FileSize) break;
        DataBuffer record = ReadRecord(i);
        if (record.empty()) continue;  // an empty record after the text holds no bookmark
        if (record.size() < 20) throw EInvalidDocFile(kErrorReadingDocFile);
        char name[17] = {};
        std::memcpy(name, record.data(), 16);
        Bookmarks.emplace_back(name, static_cast<std::int32_t>(
                                         Get32(reinterpret_cast<const unsigned char*>(record.data()) + 16)));
    }
}

void TDocFile::Decompress(std::string_view record, std::string& out) {
    std::vector<unsigned char> decoded;
    const std::size_t n = DecompressRecord(record, decoded, kEditorCapacity);
    if (out.size() + n > kEditorCapacity) throw EOutOfCapacity();
    out.append(reinterpret_cast<const char*>(decoded.data()), n);
}

std::string TDocFile::DecodeRecord(int index) const {
    DataBuffer record = ReadRecord(index);
    if (PnrdFormat)
        for (char& c : record) c = static_cast<char>(c ^ kPnrdMask);
    if (!Compressed) return record;
    std::string text;
    Decompress(record, text);
    return text;
}

std::string CutShortMessage(const TMissingText& missing) {
    return Format("Doc file cut short: %s of %s text records (%s bytes of text) are missing",
                  {std::to_string(missing.records), std::to_string(missing.textRecords),
                   std::to_string(missing.bytes)});
}

std::string TDocFile::GetText() {
    Missing = {};
    if (TextRecordCount < 0 || static_cast<std::size_t>(TextRecordCount) + 1 > Records.size())
        throw EInvalidDocFile(kErrorReadingDocFile);
    try {
        if (!PnrdFormat) return ReadDocText();
        // "PNRD" codes may span records: the text is joined before they go.
        std::string text;
        for (int i = 1; i <= TextRecordCount; ++i) text += DecodeRecord(i + 1);
        return ExpandLineBreaks(RemovePnrdCodes(text));
    } catch (const EOutOfCapacity&) {
        throw;  // a text longer than the editor takes
    } catch (const EInvalidDocFile&) {
        if (Missing.Any()) throw;  // cut short, and said how much
        throw EInvalidDocFile(kErrorReadingDocFile);
    } catch (const std::exception&) {
        // A record that cannot be read or decoded, or no memory for the text.
        throw EInvalidDocFile(kErrorReadingDocFile);
    }
}

std::string TDocFile::ReadDocText() {
    // Line ends are made CR LF byte by byte; a code page with lead bytes
    // would need ExpandLineBreaks' care.
    static_assert(!IsLeadByte('\n') && !IsLeadByte('\r'));
    std::int64_t stored = 0;
    for (int i = 2; i <= TextRecordCount + 1; ++i)
        stored += std::max<std::int32_t>(Records[static_cast<std::size_t>(i - 1)].Size, 0);
    stored = std::min<std::int64_t>(stored, std::max<std::int64_t>(FileSize, 0));
    // Every code gives at least 8 bytes for every 9 it takes (a run of 8
    // literal bytes), so stored records this large cannot fit the editor:
    // stop before reading them.
    if (static_cast<std::uint64_t>(Compressed ? stored / 9 * 8 : stored) > TextLimit) throw EOutOfCapacity();
    std::string text;
    // Room for the usual text, from the stored sizes (which the file's size
    // bounds); a text that compresses better grows as usual.
    stored *= Compressed ? 3 : 1;
    text.reserve(static_cast<std::size_t>(std::min<std::int64_t>(stored + 1024, std::int64_t{1} << 28)));
    PreferHugePages(text.data(), text.capacity());

    LineEndWriter writer(text, LineEndWriter::Nul::Kept);
    std::vector<std::size_t> gains;
    if (!Bookmarks.empty()) writer.TrackGains(&gains);
    // Each record is decoded into a small buffer that stays in the cache and
    // goes from there into the text.
    std::vector<unsigned char> decoded;
    Missing = {0, TextRecordCount, 0};
    std::int64_t read = 0;  // stored bytes of text, LF line ends
    bool cutRecord = false;
    int next = 2;  // the next text record to decode
    // Decodes the text records from `next` on that lie whole in `bytes`, the
    // file's bytes from offset `at` on; once the file has `ended` with them,
    // the rest too: those past its end are missing, the one it ends in cut.
    // A record's offset is never below `at` (the sizes come from the offsets,
    // so offsets run upwards until a negative size, which is refused).
    auto decodeFrom = [&](std::string_view bytes, std::int64_t at, bool ended) {
        const std::int64_t fileSize = at + static_cast<std::int64_t>(bytes.size());
        for (; next <= TextRecordCount + 1; ++next) {
            const TPDBRecordHeader& entry = Records[static_cast<std::size_t>(next - 1)];
            if (!ended && std::int64_t{entry.Offset} + std::max<std::int32_t>(entry.Size, 0) > fileSize)
                return;
            // Offsets run upwards, so the records from the first one past the
            // end of the file on are gone: the file was cut short.
            if (entry.Offset > fileSize) {
                ++Missing.records;
                continue;
            }
            std::int64_t size = entry.Size;
            // The record the end of the file falls in: read as far as it goes.
            const bool cut = size >= 0 && entry.Offset + size > fileSize;
            if (cut) {
                size = fileSize - entry.Offset;
                ++Missing.records;
            }
            if (size < 0 || entry.Offset < at) throw EInvalidDocFile(kErrorReadingDocFile);
            std::string_view record(bytes.data() + (entry.Offset - at), static_cast<std::size_t>(size));
            if (!Compressed) {
                if (text.size() + record.size() > TextLimit) throw EOutOfCapacity();
                writer.Append(record);
                read += static_cast<std::int64_t>(record.size());
                continue;
            }
            // The last record of the file may end inside a code when the file
            // was cut there: its whole codes are the text it keeps.
            if (cut || static_cast<std::size_t>(next) == Records.size()) {
                const std::size_t whole = WholeCodesLength(record);
                cutRecord = cutRecord || whole < record.size();
                record = record.substr(0, whole);
            }
            const std::size_t n = DecompressRecord(record, decoded, TextLimit);
            if (text.size() + n > TextLimit) throw EOutOfCapacity();
            writer.Append(std::string_view(reinterpret_cast<const char*>(decoded.data()), n));
            read += static_cast<std::int64_t>(n);
        }
    };
    if (Memory) {
        decodeFrom(*Memory, 0, true);
    } else {
        // The file is read in pieces that stay in the cache, each record
        // decoded as soon as it is whole: no buffer of the file's size (and
        // no page faults for one). Reading stops after the last text record.
        std::string pending;  // the file's bytes from `pendingAt` on
        std::int64_t pendingAt = 0;
        ReadFilePieces(
            FileName, [](std::size_t) {},
            [&](std::string_view piece) {
                pending += piece;
                decodeFrom(pending, pendingAt, false);
                if (next > TextRecordCount + 1) return false;
                // The bytes before the next record are needed no more.
                const auto end = pendingAt + static_cast<std::int64_t>(pending.size());
                const std::int64_t keep = std::clamp<std::int64_t>(
                    Records[static_cast<std::size_t>(next - 1)].Offset, pendingAt, end);
                pending.erase(0, static_cast<std::size_t>(keep - pendingAt));
                pendingAt = keep;
                return true;
            });
        decodeFrom(pending, pendingAt, true);
    }
    // A file that ends inside its last text record, with no record after
    // it, shows only in the length record 0 gives.
    if (Missing.records == 0 && static_cast<std::size_t>(TextRecordCount) + 1 == Records.size() &&
        (cutRecord || read < TextLength))
        Missing.records = 1;
    if (Missing.Any()) {
        Missing.bytes = std::max<std::int64_t>(TextLength - read, 0);
        if (!AllowCutShort) throw EInvalidDocFile(CutShortMessage(Missing));
    }
    writer.Finish();
    for (auto& b : Bookmarks) b.WorkOffset = b.Offset;
    MoveBookmarksPast(gains);
    return text;
}

void TDocFile::MoveBookmarksPast(const std::vector<std::size_t>& gains) {
    for (auto& b : Bookmarks) {
        if (b.WorkOffset <= 0) continue;
        auto before = std::lower_bound(gains.begin(), gains.end(), static_cast<std::size_t>(b.WorkOffset)) -
                      gains.begin();
        std::int64_t moved = std::int64_t{b.Offset} + before;
        b.Offset = static_cast<std::int32_t>(std::min<std::int64_t>(moved, INT32_MAX));
    }
}

std::string TDocFile::RemovePnrdCodes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        ++i;  // the backslash is dropped; a final one ends the text
        if (i >= n) break;
        switch (text[i]) {
            case 'a': {
                // \aNNN: one character of that code. A code cut short by the
                // end of the text gives "?" too.
                std::int32_t value = 0;
                if (n - i > 3 && TryParseInteger(text.substr(i + 1, 3), value)) {
                    out += static_cast<char>(value & 0xFF);
                } else {
                    out += '?';
                }
                i = std::min(n, i + 4);
                break;
            }
            case 'b':
            case 'c':
            case 'i':
            case 'l':
            case 'n':
            case 'o':
            case 'p':
            case 'r':
            case 's':
            case 't':
            case 'u':
            case 'v':
            case 'x':
                ++i;
                break;
            default:
                break;  // scanning goes on at this character
        }
    }
    return out;
}

std::string TDocFile::ExpandLineBreaks(std::string text) {
    for (auto& b : Bookmarks) b.WorkOffset = b.Offset;
    const std::size_t n = text.size();
    const char* s = text.data();
    std::vector<std::size_t> gains;  // input positions of line ends that gain a byte
    std::size_t gained = 0;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (IsLeadByte(c)) {
            ++i;
        } else if (c == '\n' || (c == '\r' && (i + 1 == n || s[i + 1] != '\n'))) {
            ++gained;
            if (!Bookmarks.empty()) gains.push_back(i);
        } else if (c == '\r') {
            ++i;  // CR LF stays as it is
        }
    }
    if (gained == 0) return text;

    std::string out;
    out.reserve(n + gained);
    std::size_t copied = 0;  // bytes of the input already in `out`
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (IsLeadByte(c)) {
            ++i;
            continue;
        }
        if (c != '\n' && c != '\r') continue;
        out.append(s + copied, i - copied);
        out += "\r\n";
        if (c == '\r' && i + 1 < n && s[i + 1] == '\n') ++i;
        copied = i + 1;
    }
    out.append(s + copied, n - copied);
    MoveBookmarksPast(gains);
    return out;
}

std::string TDocFile::StripCarriageReturns(std::string_view text) {
    for (auto& b : Bookmarks) b.WorkOffset = b.Offset;
    std::vector<std::size_t> removed;
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const void* cr = std::memchr(text.data() + i, '\r', n - i);
        std::size_t q = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) : n;
        out.append(text.data() + i, q - i);
        if (q == n) break;
        if (!Bookmarks.empty()) removed.push_back(q);
        if (q + 1 < n) out += text[q + 1];  // the byte after a CR is kept unexamined
        i = q + 2;
    }
    for (auto& b : Bookmarks) {
        if (b.Offset <= 0) continue;
        auto before = std::lower_bound(removed.begin(), removed.end(), static_cast<std::size_t>(b.Offset)) -
                      removed.begin();
        b.WorkOffset = static_cast<std::int32_t>(b.Offset - before);
    }
    return out;
}

// ---- writing ----

TDocFile TDocFile::CreateNew(const std::string& fileName, const std::string& title, bool compressed) {
    TDocFile doc(fileName, false);
    doc.Header.Name = title.substr(0, 31);
    doc.Header.DBType = "TEXt";
    doc.Header.Creator = "REAd";
    doc.Header.Backup = true;
    doc.Compressed = compressed;
    return doc;
}

namespace {

// Writes the codes of the record whose `end` bytes lie in `s`, followed by
// kRecordPadding zero bytes, to `out` (at most two bytes per byte: room for
// 2 * end). Returns their length.
std::size_t CompressPadded(const unsigned char* s, std::size_t end, unsigned char* out) {
    CodeWriter codes(out);
    MatchFinder finder(s, end);
    std::size_t pos = 0;
    while (pos < end) {
        // A back-reference never covers the record's last byte.
        std::size_t cap = std::min(kMaxMatch, end - pos - 1);
        std::size_t at = 0;
        std::size_t length = 0;
        if (cap >= kMinMatch) length = finder.Longest(pos, cap, at);
        if (length == 0) {
            codes.Literal(s[pos]);
            ++pos;
        } else {
            codes.BackReference(pos - at, length);
            pos += length;
        }
    }
    codes.FlushSpace();
    return codes.Size();
}

// One buffer for the stored bytes of all of a book's records, held until
// the file is written. Each encoding thread claims a block of it at a time
// and fills it record after record, so no record costs an allocation of
// its own, and the fresh memory comes in huge pages where the system offers
// them.
class RecordStore {
public:
    // A record takes at most this much: its codes are at most two bytes per
    // byte of text.
    static constexpr std::size_t kRecordRoom = 2 * TDocFile::kRecordTextSize;
    static constexpr std::size_t kBlock = std::size_t{1} << 18;

    // Room for `records` records written by at most `writers` threads.
    RecordStore(std::size_t records, unsigned writers)
        // A thread claims a block only when the one it fills has less than a
        // record's room left: every block but each thread's last then holds
        // more than kBlock - kRecordRoom bytes.
        : blocks_(records * kRecordRoom / (kBlock - kRecordRoom) + writers + 1),
          bytes_(std::make_unique_for_overwrite<unsigned char[]>(blocks_ * kBlock)) {
        PreferHugePages(bytes_.get(), blocks_ * kBlock);
    }

    // What one thread writes into.
    class Writer {
    public:
        explicit Writer(RecordStore& store) : store_(store) {}

        // Where the next record goes: kRecordRoom bytes.
        unsigned char* Room() {
            if (static_cast<std::size_t>(limit_ - at_) < kRecordRoom) {
                const std::size_t block = store_.claimed_.fetch_add(1);
                if (block >= store_.blocks_) throw std::length_error("record store");
                at_ = store_.bytes_.get() + block * kBlock;
                limit_ = at_ + kBlock;
            }
            return at_;
        }

        // The `size` bytes just written at Room(), kept.
        std::string_view Keep(std::size_t size) {
            std::string_view record(reinterpret_cast<const char*>(at_), size);
            at_ += size;
            return record;
        }

    private:
        RecordStore& store_;
        unsigned char* at_ = nullptr;
        unsigned char* limit_ = nullptr;
    };

private:
    std::size_t blocks_;
    std::unique_ptr<unsigned char[]> bytes_;
    std::atomic<std::size_t> claimed_{0};
};

// Where a record's stored bytes begin in the text: the stored text is the
// text without its CRs, the byte after each CR kept unexamined.
struct RecordStart {
    std::size_t at;        // position in the text
    bool afterCr = false;  // the byte at `at` follows a removed CR: kept as it is
    // In a UTF-8 text encoded as the record is gathered: the bytes of the
    // character at `at`'s encoding that the record before holds.
    std::size_t skip = 0;
};

// The start of every record of `size` stored bytes; sets `stored` to the
// length of the stored text.
std::vector<RecordStart> RecordStarts(std::string_view text, std::size_t size, std::size_t& stored) {
    std::vector<RecordStart> starts;
    const std::size_t n = text.size();
    std::size_t out = 0, next = 0;  // stored bytes so far; where the next record starts
    std::size_t i = 0;
    while (i < n) {
        const void* cr = std::memchr(text.data() + i, '\r', n - i);
        const std::size_t q = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) : n;
        // Bytes [i, q) are stored as they are.
        for (; next < out + (q - i); next += size) starts.push_back({i + (next - out)});
        out += q - i;
        if (q + 1 >= n) break;  // a last CR is dropped
        if (next == out) {
            starts.push_back({q + 1, true});
            next += size;
        }
        ++out;
        i = q + 2;
    }
    stored = out;
    return starts;
}

// Up to `size` stored bytes from `start` into `out`; returns how many.
std::size_t GatherRecord(std::string_view text, RecordStart start, std::size_t size, unsigned char* out) {
    const std::size_t n = text.size();
    std::size_t i = start.at, got = 0;
    if (start.afterCr && i < n) out[got++] = static_cast<unsigned char>(text[i++]);
    while (got < size && i < n) {
        const std::size_t limit = std::min(n - i, size - got);
        const void* cr = std::memchr(text.data() + i, '\r', limit);
        const std::size_t run =
            cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) - i : limit;
        std::memcpy(out + got, text.data() + i, run);
        got += run;
        i += run;
        if (!cr) continue;
        if (i + 1 < n) out[got++] = static_cast<unsigned char>(text[i + 1]);
        i += 2;
    }
    return got;
}

// The processor cores this process may run on.
unsigned UsableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

// How many bytes from `p` on, at most `size`, are ASCII and no CR: stored
// as they are. Eight bytes at a time.
std::size_t PlainRun(const unsigned char* p, std::size_t size) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, p + i, 8);
        const std::uint64_t cr = x ^ (kOnes * '\r');  // a zero byte where a CR is
        if (((x | ((cr - kOnes) & ~cr)) & kHigh) != 0) break;
    }
    while (i < size && p[i] < 0x80 && p[i] != '\r') ++i;
    return i;
}

// The stored bytes of the Windows-1252 encoding of a UTF-8 text (as
// Cp1252OfCharacterAt gives each character), piece by piece, without
// making them: CRs are ASCII bytes in both, so a CR is left out and the
// character after it kept whole (its first byte unexamined, the rest of a
// reference no CR), as RecordStarts and GatherRecord take encoded bytes.
class StoredUtf8 {
public:
    struct Piece {
        std::string_view bytes;  // empty at the end
        std::size_t at;          // where it starts in the text
        bool character;          // one character's encoding, not a run of plain bytes
        bool afterCr;            // a character after a CR left out
    };

    // From byte `at` of `text`; `keep`: the character there is kept whole.
    // Characters written as references are counted into `lost`.
    StoredUtf8(std::string_view text, std::size_t at, bool keep, Unrepresented* lost)
        : text_(text),
          bytes_(reinterpret_cast<const unsigned char*>(text.data())),
          at_(at),
          keep_(keep),
          lost_(lost) {}

    // The next piece: a run of at most `limit` plain bytes, or a character.
    Piece Next(std::size_t limit) {
        const std::size_t n = text_.size();
        while (at_ < n && !keep_ && bytes_[at_] == '\r') {
            if (at_ + 1 >= n) {  // a last CR is dropped
                at_ = n;
                break;
            }
            keep_ = true;
            ++at_;
        }
        if (at_ >= n) return {{}, n, false, false};
        if (!keep_ && bytes_[at_] < 0x80) {
            const std::size_t run = PlainRun(bytes_ + at_, std::min(n - at_, limit));
            const Piece piece{text_.substr(at_, run), at_, false, false};
            at_ += run;
            return piece;
        }
        std::size_t length = 1, size = 1;
        if (bytes_[at_] >= 0x80) {
            size = Cp1252OfCharacterAt(text_, at_, encoded_, length, lost_);
        } else {
            encoded_[0] = static_cast<char>(bytes_[at_]);
        }
        const Piece piece{std::string_view(encoded_, size), at_, true, keep_};
        at_ += length;
        keep_ = false;
        return piece;
    }

private:
    std::string_view text_;
    const unsigned char* bytes_;
    std::size_t at_;
    bool keep_;
    Unrepresented* lost_;
    char encoded_[kLongestCp1252Character];
};

// RecordStarts of the Windows-1252 bytes of the UTF-8 `text`; counts the
// characters written as references into `lost`, in the text's order.
std::vector<RecordStart> Utf8RecordStarts(std::string_view text, std::size_t size, std::size_t& stored,
                                          Unrepresented* lost) {
    std::vector<RecordStart> starts;
    std::size_t out = 0, next = 0;  // stored bytes so far; where the next record starts
    StoredUtf8 bytes(text, 0, false, lost);
    for (;;) {
        const StoredUtf8::Piece piece = bytes.Next(SIZE_MAX);
        if (piece.bytes.empty()) break;
        const std::size_t end = out + piece.bytes.size();
        for (; next < end; next += size) {
            if (piece.character) {
                starts.push_back({piece.at, piece.afterCr && next == out, next - out});
            } else {
                starts.push_back({piece.at + (next - out)});
            }
        }
        out = end;
    }
    stored = out;
    return starts;
}

// GatherRecord of the Windows-1252 bytes of the UTF-8 `text`, encoded as
// they are gathered.
std::size_t GatherUtf8Record(std::string_view text, RecordStart start, std::size_t size, unsigned char* out) {
    StoredUtf8 bytes(text, start.at, start.afterCr || start.skip > 0, nullptr);
    std::size_t got = 0, skip = start.skip;
    while (got < size) {
        std::string_view piece = bytes.Next(size - got).bytes;
        if (piece.empty()) break;
        piece.remove_prefix(skip);
        skip = 0;
        const std::size_t take = std::min(piece.size(), size - got);
        std::memcpy(out + got, piece.data(), take);
        got += take;
    }
    return got;
}

}  // namespace

DataBuffer TDocFile::CompressRecord(std::string_view chunk) {
    chunk = chunk.substr(0, chunk.find('\0'));
    if (chunk.size() > kRecordTextSize) throw ERangeError();
    // A zero-padded copy lets the match search load 8 bytes at a time.
    unsigned char padded[kRecordTextSize + kRecordPadding] = {};
    std::memcpy(padded, chunk.data(), chunk.size());
    unsigned char codes[RecordStore::kRecordRoom];
    return DataBuffer(reinterpret_cast<const char*>(codes), CompressPadded(padded, chunk.size(), codes));
}

void TDocFile::SaveText(std::string_view text, const PercentFn& progress) {
    PlaceText(text, progress, [this] { WriteFile(); });
}

std::string TDocFile::TextBytes(std::string_view text, const PercentFn& progress) {
    std::string bytes;
    PlaceText(text, progress, [this, &bytes] { bytes = FileBytes(); });
    return bytes;
}

void TDocFile::TextTo(std::string_view text, const PercentFn& progress,
                      const std::function<void(std::string_view piece)>& out) {
    PlaceText(text, progress, [this, &out] { WriteTo(out); });
}

std::string TDocFile::Utf8TextBytes(std::string_view text, Unrepresented* lost, const PercentFn& progress) {
    std::string bytes;
    PlaceUtf8Text(text, lost, progress, [this, &bytes] { bytes = FileBytes(); });
    return bytes;
}

void TDocFile::Utf8TextTo(std::string_view text, Unrepresented* lost, const PercentFn& progress,
                          const std::function<void(std::string_view piece)>& out) {
    PlaceUtf8Text(text, lost, progress, [this, &out] { WriteTo(out); });
}

void TDocFile::PlaceText(std::string_view text, const PercentFn& progress,
                         const std::function<void()>& emit) {
    ClearRecords();
    // Bookmarks (only a book that was read has them) get their stored offsets.
    if (!Bookmarks.empty()) StripCarriageReturns(text);
    std::size_t stored = 0;
    std::vector<RecordStart> starts = RecordStarts(text, kRecordTextSize, stored);
    const std::string_view kSpace = " ";
    if (stored == 0) {  // an empty text is stored as one space
        text = kSpace;
        starts = RecordStarts(text, kRecordTextSize, stored);
    }
    PlaceRecords(
        starts.size(), stored,
        [&](std::size_t k, unsigned char* out) {
            return GatherRecord(text, starts[k], kRecordTextSize, out);
        },
        progress, emit);
}

void TDocFile::PlaceUtf8Text(std::string_view text, Unrepresented* lost, const PercentFn& progress,
                             const std::function<void()>& emit) {
    // Bookmarks need the encoded text's offsets: only a book that was read
    // has them.
    if (!Bookmarks.empty()) return PlaceText(EncodeCp1252(text, ReferenceStyle::Html, lost), progress, emit);
    ClearRecords();
    std::size_t stored = 0;
    const std::vector<RecordStart> starts = Utf8RecordStarts(text, kRecordTextSize, stored, lost);
    if (stored == 0) return PlaceText(" ", progress, emit);  // an empty text is stored as one space
    PlaceRecords(
        starts.size(), stored,
        [&](std::size_t k, unsigned char* out) {
            return GatherUtf8Record(text, starts[k], kRecordTextSize, out);
        },
        progress, emit);
}

void TDocFile::PlaceRecords(std::size_t n, std::size_t stored, const RecordGather& gather,
                            const PercentFn& progress, const std::function<void()>& emit) {
    if (n > 65534) throw Error(kTextTooLongForDoc);

    // The records are independent: the cores share them out, a batch at a
    // time, and this thread reports progress in record order as they finish.
    const unsigned threads = EncodeThreads > 0 ? EncodeThreads : UsableCores();
    RecordStore store(n, threads);
    // The records point into `store`: none may outlive it, whatever happens.
    struct LetGo {
        std::vector<TPDBRecordHeader>& records;
        ~LetGo() {
            for (auto& e : records) e.Held = {};
        }
    } letGo{Records};
    std::vector<std::string_view> records(n);
    std::atomic<std::size_t> claimed{0}, finished{0};
    auto work = [&](const std::stop_token& stop, const std::function<void()>& afterBatch) {
        constexpr std::size_t kBatch = 8;
        unsigned char padded[kRecordTextSize + kRecordPadding];
        RecordStore::Writer out(store);
        for (;;) {
            const std::size_t first = claimed.fetch_add(kBatch);
            if (first >= n || stop.stop_requested()) return;
            for (std::size_t k = first; k < std::min(n, first + kBatch); ++k) {
                std::size_t got = gather(k, padded);
                unsigned char* room = out.Room();
                if (!Compressed) {
                    std::memcpy(room, padded, got);
                    records[k] = out.Keep(got);
                    continue;
                }
                // A record's text ends at its first NUL.
                if (const void* nul = std::memchr(padded, 0, got))
                    got = static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - padded);
                std::memset(padded + got, 0, kRecordPadding);
                records[k] = out.Keep(CompressPadded(padded, got, room));
            }
            finished.fetch_add(std::min(n, first + kBatch) - first);
            if (afterBatch) afterBatch();
        }
    };
    std::size_t reported = 0;
    auto report = [&] {
        if (!progress) return;
        for (const std::size_t done = finished.load(); reported < done;) {
            const std::size_t k = ++reported;
            // k * 100 / n to the nearest integer, halves to the even one.
            std::size_t q = k * 100 / n, r = k * 100 % n;
            if (2 * r > n || (2 * r == n && q % 2 == 1)) ++q;
            progress(static_cast<int>(q));
        }
    };
    {
        std::vector<std::exception_ptr> failures(threads);
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threads && t * 32 < n; ++t)
            helpers.emplace_back([&, t](std::stop_token stop) {
                try {
                    work(stop, {});
                } catch (...) {
                    failures[t] = std::current_exception();
                }
            });
        work(std::stop_token(), report);
        for (auto& h : helpers) h.join();
        for (const auto& f : failures)
            if (f) std::rethrow_exception(f);
        report();
    }

    unsigned char record0[16] = {};
    Put16(record0, Compressed ? 2 : 1);
    Put32(record0 + 4, static_cast<std::uint32_t>(stored));
    Put16(record0 + 8, static_cast<std::uint32_t>(n));
    Put16(record0 + 10, kRecordTextSize);
    const TRecordAttributes dirty{.Dirty = true};
    // Offsets are placed once, after the last record, not after each.
    DeferOffsets();
    Records.reserve(n + 1 + Bookmarks.size());
    SetRecord(1, DataBuffer(reinterpret_cast<const char*>(record0), sizeof record0));
    SetRecordAttributes(1, dirty, kFirstUniqueID + 1);
    for (std::size_t k = 1; k <= n; ++k) {
        const int index = static_cast<int>(k + 1);
        SetRecordHeld(index, records[k - 1]);
        SetRecordAttributes(index, dirty, kFirstUniqueID + static_cast<std::uint32_t>(index));
    }
    for (const auto& b : Bookmarks) {
        unsigned char record[20] = {};
        std::memcpy(record, b.Name.data(), std::min<std::size_t>(b.Name.size(), 16));
        Put32(record + 16, static_cast<std::uint32_t>(b.WorkOffset));
        SetRecord(0, DataBuffer(reinterpret_cast<const char*>(record), sizeof record));
    }
    UpdateOffsets();
    emit();
}

}  // namespace varnel
