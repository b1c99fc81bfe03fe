// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/Lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Errors.h"
#include "core/Memory.h"

namespace varnel {

Lines::Lines(std::initializer_list<std::string_view> lines) {
    std::size_t bytes = 0;
    for (auto line : lines) bytes += line.size();
    reserve(lines.size(), bytes);
    for (auto line : lines) push_back(line);
}

Lines::Lines(const Lines& other) : starts_(other.starts_) {
    Room(other.size_);
    Put(other.Text());
}

Lines& Lines::operator=(const Lines& other) {
    if (this != &other) {
        clear();
        Room(other.size_);
        Put(other.Text());
        starts_ = other.starts_;
    }
    return *this;
}

Lines::Lines(Lines&& other) noexcept
    : data_(std::move(other.data_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      starts_(std::move(other.starts_)) {
    other.starts_.clear();
}

Lines& Lines::operator=(Lines&& other) noexcept {
    if (this != &other) {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        starts_ = std::move(other.starts_);
        other.starts_.clear();
    }
    return *this;
}

void Lines::Grow(std::size_t bytes) {
    const std::size_t need = size_ + bytes;
    if (need > std::numeric_limits<std::uint32_t>::max()) throw EOutOfCapacity();
    const std::size_t capacity = std::max({need, capacity_ + capacity_ / 2, std::size_t{64}});
    // Not zero-filled: room is touched only where text is written.
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    PreferHugePages(data.get(), capacity);
    if (size_) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

namespace {

// The first CR or LF in [p, end), or end; sixteen bytes at a time where the
// processor allows.
const char* NextLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const unsigned m = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))))
            return p + std::countr_zero(m);
    }
#endif
    while (p < end && *p != '\r' && *p != '\n') ++p;
    return p;
}

// The CR bytes and the LF bytes of [p, end), in one pass; sixteen bytes at a
// time where the processor allows.
void CountLineEndBytes(const char* p, const char* end, std::size_t& crs, std::size_t& lfs) {
    crs = lfs = 0;
#if defined(__SSE2__)
    // Byte counters (a match subtracts -1), summed up before any can pass 255.
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    auto total = [&](__m128i counts) {
        const __m128i sums = _mm_sad_epu8(counts, zero);
        return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    };
    while (end - p >= 16) {
        __m128i crCounts = zero, lfCounts = zero;
        for (int k = 0; k < 255 && end - p >= 16; ++k, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            crCounts = _mm_sub_epi8(crCounts, _mm_cmpeq_epi8(v, cr));
            lfCounts = _mm_sub_epi8(lfCounts, _mm_cmpeq_epi8(v, lf));
        }
        crs += total(crCounts);
        lfs += total(lfCounts);
    }
#endif
    for (; p < end; ++p) {
        crs += *p == '\r';
        lfs += *p == '\n';
    }
}

}  // namespace

Lines Lines::FromText(std::string_view text) {
    if (const void* nul = std::memchr(text.data(), 0, text.size()))
        text = text.substr(0, static_cast<const char*>(nul) - text.data());
    Lines lines;
    if (text.empty()) return lines;
    // Room first, from a count of the line-end bytes, so that neither the
    // text nor the offsets grow (and are copied) on the way: a book of short
    // lines is mostly offsets. A text of CR LF, of lone LF or of lone CR gets
    // exactly the room it needs; mixed line ends may still grow it.
    std::size_t crs = 0, lfs = 0;
    CountLineEndBytes(text.data(), text.data() + text.size(), crs, lfs);
    lines.starts_.reserve(std::max(crs, lfs) + 1);
    PreferHugePages(lines.starts_.data(), lines.starts_.capacity() * sizeof(std::uint32_t));
    lines.Room(text.size() + 2 + std::max(crs, lfs) - std::min(crs, lfs));
    // The editor's text ends every line with CR LF already: copied whole,
    // and only the lines' starts found. A lone CR or LF met on the way
    // sends it the general way below.
    if (crs == lfs) {
        lines.Put(text);
        const char* const base = text.data();
        const char* p = base;
        const char* const end = base + text.size();
        bool crLfOnly = true;
        while (p < end) {
            lines.starts_.push_back(static_cast<std::uint32_t>(p - base));
            const char* q = NextLineEnd(p, end);
            if (q == end) {
                lines.Put("\r\n");
                break;
            }
            if (*q != '\r' || q + 1 == end || q[1] != '\n') {
                crLfOnly = false;
                break;
            }
            p = q + 2;
        }
        if (crLfOnly) return lines;
        lines.starts_.clear();
        lines.size_ = 0;
    }
    // One pass over the text: every line end becomes CR LF.
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* q = NextLineEnd(p, end);
        lines.push_back({p, static_cast<std::size_t>(q - p)});
        if (q == end) break;
        q += *q == '\r' && q + 1 < end && q[1] == '\n' ? 2 : 1;
        p = q;
    }
    return lines;
}

void Lines::ShrinkText(std::size_t size) {
    size_ = size;
    const char* const base = data_.get();
    const char* p = base;
    const char* const end = base + size;
    for (std::uint32_t& start : starts_) {
        start = static_cast<std::uint32_t>(p - base);
        p = NextLineEnd(p, end) + 2;
    }
}

void Lines::reserve(std::size_t lines, std::size_t bytes) {
    starts_.reserve(starts_.size() + lines);
    Room(bytes + 2 * lines);
}

}  // namespace varnel
