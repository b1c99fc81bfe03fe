// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/TextEncoding.h"

#include "core/Cp1252.h"
#include "core/Memory.h"

#include <cstdint>
#include <cstring>

namespace varnel {

namespace {

using Byte = unsigned char;

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t Load8(const Byte* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The end of the run of ASCII bytes that starts at p.
const Byte* AsciiRunEnd(const Byte* p, const Byte* end) {
    while (end - p >= 8 && (Load8(p) & kHighBits) == 0) p += 8;
    while (p < end && *p < 0x80) ++p;
    return p;
}

bool Continuation(Byte b) {
    return (b & 0xC0) == 0x80;
}

// The length (2 to 4) of the valid UTF-8 sequence at p, with its character in
// `c`; 0 when no valid sequence starts there.
int Utf8Sequence(const Byte* p, const Byte* end, char32_t& c) {
    const Byte b0 = p[0];
    const std::ptrdiff_t left = end - p;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (left < 2 || !Continuation(p[1])) return 0;
        c = (char32_t{b0} & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left < 3 || !Continuation(p[1]) || !Continuation(p[2])) return 0;
        if (b0 == 0xE0 && p[1] < 0xA0) return 0;  // overlong
        if (b0 == 0xED && p[1] > 0x9F) return 0;  // surrogate
        c = (char32_t{b0} & 0x0F) << 12 | char32_t{p[1] & 0x3Fu} << 6 | (p[2] & 0x3F);
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4 || !Continuation(p[1]) || !Continuation(p[2]) || !Continuation(p[3])) return 0;
        if (b0 == 0xF0 && p[1] < 0x90) return 0;  // overlong
        if (b0 == 0xF4 && p[1] > 0x8F) return 0;  // above U+10FFFF
        c = (char32_t{b0} & 0x07) << 18 | char32_t{p[1] & 0x3Fu} << 12 | char32_t{p[2] & 0x3Fu} << 6 |
            (p[3] & 0x3F);
        return 4;
    }
    return 0;
}

void AppendCharacter(std::string& out, char32_t c) {
    int b = UnicodeToCp1252(c);
    if (b >= 0)
        out += static_cast<char>(b);
    else
        out += CharacterReference(c);
}

// UTF-8 after any byte-order mark; a byte that starts no valid sequence is
// taken as its Windows-1252 character.
std::string DecodeUtf8(std::string_view bytes) {
    const Byte* p = reinterpret_cast<const Byte*>(bytes.data());
    const Byte* end = p + bytes.size();
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    PreferHugePages(out.data(), out.capacity());  // a book's worth of fresh pages
    while (p < end) {
        const Byte* run = AsciiRunEnd(p, end);
        out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(run - p));
        p = run;
        if (p == end) break;
        char32_t c = 0;
        if (int n = Utf8Sequence(p, end, c)) {
            AppendCharacter(out, c);
            p += n;
        } else {
            out += static_cast<char>(*p++);
        }
    }
    return out;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    const Byte* p = reinterpret_cast<const Byte*>(bytes.data());
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) -> char32_t {
        const Byte a = p[2 * i], b = p[2 * i + 1];
        return bigEndian ? char32_t{a} << 8 | b : char32_t{b} << 8 | a;
    };
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendCharacter(out, c);
    }
    if (bytes.size() % 2) AppendCharacter(out, kReplacement);
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

void PutUtf8(char*& w, char32_t c) {
    if (c < 0x80) {
        *w++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *w++ = static_cast<char>(0xC0 | c >> 6);
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *w++ = static_cast<char>(0xE0 | c >> 12);
        *w++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *w++ = static_cast<char>(0xF0 | c >> 18);
        *w++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
        *w++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character of the reference "&#N;" at p (N above 255, no leading zero,
// a Unicode scalar value), with the reference's length in `length`; 0 when
// no such reference starts there.
char32_t ReferenceAt(const char* p, const char* end, std::size_t& length) {
    // "&#" then 3 to 7 digits then ";".
    const char* q = p + 2;
    if (end - p < 6 || p[1] != '#' || *q < '1' || *q > '9') return 0;
    char32_t value = 0;
    while (q < end && *q >= '0' && *q <= '9' && q - p < 9)
        value = value * 10 + static_cast<char32_t>(*q++ - '0');
    if (q == end || *q != ';' || value <= 255 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    length = static_cast<std::size_t>(q + 1 - p);
    return value;
}

}  // namespace

std::string CharacterReference(char32_t c) {
    return "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
}

bool IsUtf8WithMultiByte(std::string_view bytes) {
    const Byte* p = reinterpret_cast<const Byte*>(bytes.data());
    const Byte* end = p + bytes.size();
    bool multiByte = false;
    for (;;) {
        p = AsciiRunEnd(p, end);
        if (p == end) return multiByte;
        char32_t c;
        int n = Utf8Sequence(p, end, c);
        if (n == 0) return false;
        multiByte = true;
        p += n;
    }
}

DecodedText DetectAndDecode(std::string bytes, ReadEncoding how) {
    DecodedText out;
    if (how == ReadEncoding::Windows1252) {
        out.text = std::move(bytes);
        return out;
    }
    std::string_view view(bytes);
    if (StartsWith(view, kUtf8Bom)) {
        out.found = {Encoding::Utf8, true};
        out.text = DecodeUtf8(view.substr(kUtf8Bom.size()));
    } else if (how == ReadEncoding::Detect &&
               (StartsWith(view, "\xFF\xFE") || StartsWith(view, "\xFE\xFF"))) {
        // Saved again as UTF-8 with a byte-order mark, which marks the file
        // as Unicode to the programs that wrote UTF-16.
        out.found = {Encoding::Utf8, true};
        out.text = DecodeUtf16(view.substr(2), view[0] == '\xFE');
    } else if (how == ReadEncoding::Utf8 || IsUtf8WithMultiByte(view)) {
        out.found = {Encoding::Utf8, false};
        out.text = DecodeUtf8(view);
    } else {
        out.text = std::move(bytes);
    }
    return out;
}

std::string EncodeUtf8(std::string_view text, bool byteOrderMark) {
    const char* p = text.data();
    const char* end = p + text.size();
    std::size_t high = 0;
    for (const char* q = p; q < end; ++q) high += static_cast<Byte>(*q) >> 7;
    // A byte takes at most three bytes as UTF-8; a reference shrinks.
    std::string out;
    out.reserve(kUtf8Bom.size() + text.size() + 2 * high);
    PreferHugePages(out.data(), out.capacity());  // a book's worth of fresh pages
    out.resize(kUtf8Bom.size() + text.size() + 2 * high);
    char* w = out.data();
    if (byteOrderMark) {
        std::memcpy(w, kUtf8Bom.data(), kUtf8Bom.size());
        w += kUtf8Bom.size();
    }
    while (p < end) {
        // Copy plain ASCII eight bytes at a time while there is no '&'.
        while (end - p >= 8) {
            const std::uint64_t word = Load8(reinterpret_cast<const Byte*>(p));
            const std::uint64_t amp = word ^ 0x2626262626262626ULL;  // '&' -> 0
            if ((word & kHighBits) || ((amp - 0x0101010101010101ULL) & ~amp & kHighBits)) break;
            std::memcpy(w, p, 8);
            w += 8;
            p += 8;
        }
        if (p == end) break;
        const Byte b = static_cast<Byte>(*p);
        std::size_t length = 0;
        if (b >= 0x80) {
            PutUtf8(w, Cp1252ToUnicode(b));
            ++p;
        } else if (char32_t c = b == '&' ? ReferenceAt(p, end, length) : 0) {
            PutUtf8(w, c);
            p += length;
        } else {
            *w++ = static_cast<char>(b);
            ++p;
        }
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
    return out;
}

std::string EncodeForFile(std::string text, const FileEncoding& encoding) {
    if (encoding.encoding != Encoding::Utf8) return text;
    return EncodeUtf8(text, encoding.byteOrderMark);
}

}  // namespace varnel
