// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/LineEnds.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/FileIO.h"
#include "core/Memory.h"
#include "core/TextRules.h"

namespace varnel {

namespace {

bool IsSpecial(unsigned char c) {
    return c == '\r' || c == '\n' || c == 0;
}

#if defined(__SSE2__)
// Bit k set where byte k of the 16 at p is `c`.
unsigned MaskOf(__m128i bytes, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}
#endif

// The first CR, LF or NUL in [p, end), or end. Text is looked at sixteen
// bytes at a time where the processor allows.
const char* NextSpecial(const char* p, const char* end) {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (unsigned m = MaskOf(v, '\r') | MaskOf(v, '\n') | MaskOf(v, '\0')) return p + std::countr_zero(m);
    }
#endif
    for (; p < end; ++p)
        if (IsSpecial(static_cast<unsigned char>(*p))) return p;
    return end;
}

// The last CR or LF in [begin, p), or nullptr. Sixteen bytes at a time
// where the processor allows.
const char* PreviousLineEnd(const char* begin, const char* p) {
#if defined(__SSE2__)
    for (; p - begin >= 16; p -= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 16));
        if (unsigned m = MaskOf(v, '\r') | MaskOf(v, '\n')) return p - 16 + (std::bit_width(m) - 1);
    }
#endif
    while (p > begin)
        if (*--p == '\r' || *p == '\n') return p;
    return nullptr;
}

// How many lone CRs and LFs the text holds: each becomes CR LF.
std::size_t LoneLineEnds(std::string_view text) {
    std::size_t lone = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while ((p = NextSpecial(p, end)) != end) {
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            p += 2;
        else
            lone += *p != '\0', ++p;
    }
    return lone;
}

}  // namespace

std::string_view BeforeNul(std::string_view text) {
    const void* nul = std::memchr(text.data(), 0, text.size());
    return nul ? text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data())) : text;
}

bool IsRelined(std::string_view text) {
    return IsEditorText(text) && (text.empty() || text.back() == '\n');
}

void RelineInPlace(std::string& text, bool endLastLine) {
    const std::size_t size = text.size();
    const bool addEnd = endLastLine && size != 0 && text.back() != '\n' && text.back() != '\r';
    const std::size_t grown = size + LoneLineEnds(text) + (addEnd ? 2 : 0);
    if (grown == size) return;
    if (grown > text.capacity()) {
        std::string room;
        room.reserve(grown);
        PreferHugePages(room.data(), room.capacity());
        room.assign(text);
        text.swap(room);
    }
    text.resize(grown);
    // From the end back: each piece moves up by the line ends gained before
    // it, and once they are all placed the rest is where it was.
    char* const s = text.data();
    std::size_t r = size, w = grown;
    if (addEnd) {
        s[--w] = '\n';
        s[--w] = '\r';
    }
    while (w != r) {
        const char* const end = PreviousLineEnd(s, s + r);
        const std::size_t at = static_cast<std::size_t>(end - s);
        const std::size_t piece = r - at - 1;
        // Read before the line end written below may cover it.
        const bool pair = *end == '\n' && at != 0 && s[at - 1] == '\r';
        std::memmove(s + w - piece, s + at + 1, piece);
        w -= piece;
        s[--w] = '\n';
        s[--w] = '\r';
        r = pair ? at - 1 : at;
    }
}

const char* LineEndWriter::SkipDroppedNuls(const char* p, const char* end, const char* begin,
                                           std::size_t base) {
    if (nul_ != Nul::Dropped) return p;
    for (; p < end && *p == 0; ++p)
        if (nuls_.count++ == 0) nuls_.first = base + static_cast<std::size_t>(p - begin);
    return p;
}

void LineEndWriter::Append(std::string_view piece) {
    if (ended_ || piece.empty()) return;
    const char* const begin = piece.data();
    const char* const end = begin + piece.size();
    const std::size_t base = consumed_;
    consumed_ += piece.size();
    const char* p = begin;
    if (pendingCr_) {
        // NULs left out between a CR and its LF do not part them.
        p = SkipDroppedNuls(p, end, begin, base);
        if (p == end) return;
        pendingCr_ = false;
        out_ += "\r\n";
        if (*p == '\n')
            ++p;
        else
            Gain(base - 1);
    }
    const char* run = p;  // bytes not yet appended
    while (p < end) {
        p = NextSpecial(p, end);
        if (p == end) break;
        const char c = *p;
        if (c == 0) {
            if (nul_ == Nul::Kept) {
                ++p;
                continue;
            }
            out_.append(run, p);
            if (nul_ == Nul::Dropped) {
                run = p = SkipDroppedNuls(p, end, begin, base);
                continue;
            }
            ended_ = true;
            return;
        }
        out_.append(run, p);
        if (c == '\r') {
            const char* next = SkipDroppedNuls(p + 1, end, begin, base);
            if (next == end) {
                pendingCr_ = true;  // the next piece's first byte decides
                return;
            }
            out_ += "\r\n";
            if (*next == '\n') {
                run = p = next + 1;
                continue;
            }
            Gain(base + static_cast<std::size_t>(p - begin));
            run = p = next;
            continue;
        }
        out_ += "\r\n";
        Gain(base + static_cast<std::size_t>(p - begin));
        run = ++p;
    }
    out_.append(run, end);
}

void LineEndWriter::Finish() {
    if (!pendingCr_) return;
    pendingCr_ = false;
    out_ += "\r\n";
    Gain(consumed_ - 1);
}

bool IsEditorText(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    bool afterCr = false;  // the byte before p is a CR
#if defined(__SSE2__)
    // Every LF must sit right after a CR and no byte may be NUL: the CR
    // mask moved up one place must equal the LF mask. Masks of 64 bytes at
    // a time.
    auto masks = [](const char* at, char c) {
        std::uint64_t m = 0;
        for (int k = 0; k < 4; ++k)
            m |= std::uint64_t{MaskOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k)), c)}
                 << (16 * k);
        return m;
    };
    for (; end - p >= 64; p += 64) {
        const std::uint64_t cr = masks(p, '\r');
        if ((masks(p, '\0') | (((cr << 1) | (afterCr ? 1u : 0u)) ^ masks(p, '\n'))) != 0) return false;
        afterCr = (cr >> 63) != 0;
    }
#endif
    for (; p < end; ++p) {
        const char c = *p;
        if (c == 0 || (c == '\n') != afterCr) return false;
        afterCr = c == '\r';
    }
    return !afterCr;
}

std::string NulBytesMessage(const NulBytes& nuls) {
    return "The file holds " + std::to_string(nuls.count) + (nuls.count == 1 ? " NUL byte" : " NUL bytes") +
           ", the first at offset " + std::to_string(nuls.first);
}

std::string RelinedWithoutNuls(std::string_view text, NulBytes& dropped) {
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 2);
    PreferHugePages(out.data(), out.capacity());  // a book's worth of fresh pages
    LineEndWriter writer(out, LineEndWriter::Nul::Dropped);
    writer.Append(text);
    writer.Finish();
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    dropped = writer.Nuls();
    return out;
}

std::string AsEditorText(std::string text, NulBytes* dropped) {
    if (dropped) *dropped = {};
    if (IsRelined(text)) return text;
    // Relined where the text lies: a book read with room to grow is not
    // copied into a second book-sized buffer.
    if (dropped)
        DropNuls(text, *dropped);
    else
        text.resize(BeforeNul(text).size());
    RelineInPlace(text, true);
    return text;
}

void DropNuls(std::string& text, NulBytes& dropped) {
    dropped = {};
    const char* nul = static_cast<const char*>(std::memchr(text.data(), 0, text.size()));
    if (!nul) return;
    dropped.first = static_cast<std::size_t>(nul - text.data());
    std::size_t w = dropped.first;
    for (std::size_t r = w; r < text.size(); ++r) {
        if (text[r] == '\0')
            ++dropped.count;
        else
            text[w++] = text[r];
    }
    text.resize(w);
}

std::size_t RelinedSize(std::string_view text) {
    text = BeforeNul(text);
    // A CR LF pair stays as it is; a lone CR or LF gains one byte.
    std::size_t size = text.size() + LoneLineEnds(text);
    if (size != 0 && text.back() != '\n' && text.back() != '\r') size += 2;
    return size;
}

std::string ReadFileRelined(const std::string& path, NulBytes* dropped) {
    std::string text;
    LineEndWriter writer(text, dropped ? LineEndWriter::Nul::Dropped : LineEndWriter::Nul::EndsText);
    ReadFilePieces(
        path,
        // Room for a CR before every LF of lines of 16 bytes and more; a
        // text of shorter lines grows as usual.
        [&text](std::size_t size) {
            text.reserve(size + size / 16 + 2);
            PreferHugePages(text.data(), text.capacity());
        },
        [&writer](std::string_view piece) {
            writer.Append(piece);
            return !writer.Ended();
        });
    writer.Finish();
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    if (dropped) *dropped = writer.Nuls();
    return text;
}

}  // namespace varnel
