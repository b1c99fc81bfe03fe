// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/LineEnds.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/FileIO.h"
#include "core/Memory.h"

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

}  // namespace

void LineEndWriter::Append(std::string_view piece) {
    if (ended_ || piece.empty()) return;
    const char* const begin = piece.data();
    const char* const end = begin + piece.size();
    const std::size_t base = consumed_;
    consumed_ += piece.size();
    const char* p = begin;
    if (pendingCr_) {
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
            ended_ = true;
            return;
        }
        out_.append(run, p);
        if (c == '\r' && p + 1 == end) {
            pendingCr_ = true;  // the next piece's first byte decides
            return;
        }
        out_ += "\r\n";
        if (c == '\r' && p[1] == '\n') {
            run = p += 2;
            continue;
        }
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
    // mask moved up one place must equal the LF mask.
    unsigned bad = 0;
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned cr = MaskOf(v, '\r');
        bad |= MaskOf(v, '\0') | (((cr << 1) | (afterCr ? 1u : 0u)) ^ MaskOf(v, '\n'));
        afterCr = (cr >> 15) != 0;
    }
    if ((bad & 0xFFFF) != 0) return false;
#endif
    for (; p < end; ++p) {
        const char c = *p;
        if (c == 0 || (c == '\n') != afterCr) return false;
        afterCr = c == '\r';
    }
    return !afterCr;
}

std::string ReadFileRelined(const std::string& path) {
    std::string text;
    LineEndWriter writer(text, LineEndWriter::Nul::EndsText);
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
    return text;
}

}  // namespace varnel
