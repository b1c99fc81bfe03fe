// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/Unicode.h"

#include <unicode/uchar.h>

#include <cstring>

#include "core/Cp1252.h"
#include "core/Memory.h"

namespace varnel {

namespace {

using Byte = unsigned char;

bool Continuation(Byte b) {
    return (b & 0xC0) == 0x80;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

bool InCp1252(char32_t c) {
    return UnicodeToCp1252(c) >= 0;
}

// Windows-1252's letters: those with a case partner in the code page, and
// f with hook, the ordinal indicators, the micro sign and sharp s.
bool IsCp1252Letter(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    switch (c) {
        case 0x0192:
        case 0x00AA:
        case 0x00B5:
        case 0x00BA:
        case 0x00DF:
        case 0x0160:
        case 0x0161:
        case 0x0152:
        case 0x0153:
        case 0x017D:
        case 0x017E:
        case 0x0178:
        case 0x00FF:
            return true;
        default:
            return c >= 0xC0 && c <= 0xFE && c != 0xD7 && c != 0xF7;
    }
}

// The text mapped character by character: ASCII bytes through `ascii`
// (inline, no call a byte), every other character through `map`.
template <class AsciiMap, class Map>
std::string MapText(std::string_view s, AsciiMap ascii, Map map) {
    std::string out;
    out.resize(s.size());
    char* w = out.data();
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        // A run of ASCII in one loop without branches, which the compiler
        // turns into vector code.
        const std::size_t run = AsciiPrefix(s.substr(i));
        const Byte* from = reinterpret_cast<const Byte*>(s.data()) + i;
        for (std::size_t k = 0; k < run; ++k) w[k] = static_cast<char>(ascii(from[k]));
        w += run;
        i += run;
        if (i == n) break;
        int len = 1;
        const char32_t c = DecodeUtf8At(s, i, len);
        const char32_t m = c == kInvalidUtf8 ? c : map(c);
        if (m == c) {
            std::memcpy(w, s.data() + i, static_cast<std::size_t>(len));
            w += len;
        } else {
            // A mapping may change the length (dotless i and I): make room.
            const std::size_t at = static_cast<std::size_t>(w - out.data());
            const std::size_t need = at + 4 + (n - i);
            if (need > out.size()) {
                out.resize(need + n / 16);
                w = out.data() + at;
            }
            PutUtf8(w, m);
        }
        i += static_cast<std::size_t>(len);
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
    return out;
}

// Branch-free, so that runs of them become vector code.
Byte AsciiUpper(Byte b) {
    return static_cast<Byte>(b - (static_cast<Byte>(b - 'a') < 26 ? 32 : 0));
}
Byte AsciiLower(Byte b) {
    return static_cast<Byte>(b + (static_cast<Byte>(b - 'A') < 26 ? 32 : 0));
}
Byte AsciiSwapped(Byte b) {
    return static_cast<Byte>(b ^ (static_cast<Byte>((b | 32) - 'a') < 26 ? 32 : 0));
}

}  // namespace

int Utf8SequenceAt(const Byte* p, const Byte* end, char32_t& c) {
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

char32_t DecodeUtf8At(std::string_view s, std::size_t i, int& length) {
    const Byte* p = reinterpret_cast<const Byte*>(s.data()) + i;
    if (*p < 0x80) {
        length = 1;
        return *p;
    }
    char32_t c = 0;
    length = Utf8SequenceAt(p, reinterpret_cast<const Byte*>(s.data()) + s.size(), c);
    if (length == 0) {
        length = 1;
        return kInvalidUtf8;
    }
    return c;
}

int Utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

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

void AppendUtf8(std::string& out, char32_t c) {
    char buf[4];
    char* w = buf;
    PutUtf8(w, c);
    out.append(buf, static_cast<std::size_t>(w - buf));
}

bool IsAscii(std::string_view s) {
    return AsciiPrefix(s) == s.size();
}

std::size_t CountCharacters(std::string_view s) {
    if (IsAscii(s)) return s.size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        int len = 1;
        DecodeUtf8At(s, i, len);
        i += static_cast<std::size_t>(len);
        ++n;
    }
    return n;
}

std::size_t ByteOffsetOfCharacter(std::string_view s, std::size_t chars) {
    std::size_t i = 0;
    while (chars > 0 && i < s.size()) {
        int len = 1;
        if (static_cast<Byte>(s[i]) >= 0x80) DecodeUtf8At(s, i, len);
        i += static_cast<std::size_t>(len);
        --chars;
    }
    return i;
}

std::size_t CharacterOffsetOfByte(std::string_view s, std::size_t bytes) {
    if (bytes > s.size()) bytes = s.size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < bytes;) {
        int len = 1;
        if (static_cast<Byte>(s[i]) >= 0x80) DecodeUtf8At(s, i, len);
        i += static_cast<std::size_t>(len);
        ++n;
    }
    return n;
}

namespace {

// What decoding does to each byte of 0x80 and above: its UTF-8 (two or three
// bytes), held once for all 128.
struct Cp1252Utf8Table {
    char bytes[128][3];
    unsigned char length[128];
    Cp1252Utf8Table() {
        for (int b = 0; b < 128; ++b) {
            char* w = bytes[b];
            PutUtf8(w, Cp1252ToUnicode(static_cast<Byte>(0x80 + b)));
            length[b] = static_cast<unsigned char>(w - bytes[b]);
        }
    }
};

const Cp1252Utf8Table& Cp1252Utf8() {
    static const Cp1252Utf8Table table;
    return table;
}

// How many bytes decoding adds to [p, end): each byte of 0x80 and above
// grows by one or two.
std::size_t Cp1252Growth(const Byte* p, const Byte* end, const Cp1252Utf8Table& table) {
    std::size_t growth = 0;
    for (;;) {
        p += AsciiPrefix(
            std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)));
        if (p == end) return growth;
        growth += table.length[*p++ - 0x80] - 1u;
    }
}

// Decodes s[0, n) in place into s[0, n + growth), from the back, where
// `growth` is Cp1252Growth of it and s already has its new size. Every byte
// is written at or after the place it is read from, and ahead of the bytes
// still to be read, so nothing is overwritten before it is read; once the
// growth is used up, the bytes before hold no byte of 0x80 and above and
// stay as they are.
void DecodeCp1252Backward(char* s, std::size_t n, std::size_t growth, const Cp1252Utf8Table& table) {
    const Byte* const begin = reinterpret_cast<const Byte*>(s);
    const Byte* r = begin + n;  // bytes before r are still to be read
    char* w = s + n + growth;   // bytes from w on are written
    while (w != reinterpret_cast<const char*>(r)) {
        while (r - begin >= 16) {
            std::uint64_t a, b;
            std::memcpy(&a, r - 16, 8);
            std::memcpy(&b, r - 8, 8);
            if ((a | b) & kHighBits) break;
            r -= 16;
            w -= 16;
            std::memcpy(w, &a, 8);
            std::memcpy(w + 8, &b, 8);
        }
        const Byte b = *--r;
        if (b < 0x80) {
            *--w = static_cast<char>(b);
        } else {
            const unsigned len = table.length[b - 0x80];
            w -= len;
            std::memcpy(w, table.bytes[b - 0x80], len);
        }
    }
}

}  // namespace

std::size_t AsciiPrefix(std::string_view s) {
    const char* const begin = s.data();
    const char* p = begin;
    const char* const end = p + s.size();
    while (end - p >= 16) {
        std::uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 8, 8);
        if ((a | b) & kHighBits) break;
        p += 16;
    }
    while (p < end && static_cast<Byte>(*p) < 0x80) ++p;
    return static_cast<std::size_t>(p - begin);
}

void Cp1252ToUtf8InPlace(std::string& text, std::size_t asciiPrefix) {
    const std::size_t first = asciiPrefix + AsciiPrefix(std::string_view(text).substr(asciiPrefix));
    if (first == text.size()) return;
    const Cp1252Utf8Table& table = Cp1252Utf8();
    const Byte* p = reinterpret_cast<const Byte*>(text.data());
    const std::size_t n = text.size();
    const std::size_t growth = Cp1252Growth(p + first, p + n, table);
    text.resize(n + growth);
    DecodeCp1252Backward(text.data() + first, n - first, growth, table);
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    const std::size_t first = AsciiPrefix(bytes);
    if (first == bytes.size()) return std::string(bytes);
    const Cp1252Utf8Table& table = Cp1252Utf8();
    const Byte* p = reinterpret_cast<const Byte*>(bytes.data());
    const std::size_t growth = Cp1252Growth(p + first, p + bytes.size(), table);
    std::string out;
    out.reserve(bytes.size() + growth);
    PreferHugePages(out.data(), out.capacity());
    out.assign(bytes);
    out.resize(bytes.size() + growth);
    DecodeCp1252Backward(out.data() + first, bytes.size() - first, growth, table);
    return out;
}

bool IsValidUtf8(std::string_view s) {
    const Byte* p = reinterpret_cast<const Byte*>(s.data());
    const Byte* end = p + s.size();
    for (;;) {
        p += AsciiPrefix(
            std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)));
        if (p == end) return true;
        char32_t c;
        const int n = Utf8SequenceAt(p, end, c);
        if (n == 0) return false;
        p += n;
    }
}

std::string Utf8OrCp1252(std::string bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF") && IsValidUtf8(std::string_view(bytes).substr(3)))
        return bytes.substr(3);
    if (IsValidUtf8(bytes)) return bytes;
    return Cp1252ToUtf8(bytes);
}

std::string Cp1252ByteToUtf8(unsigned char b) {
    std::string out;
    AppendUtf8(out, Cp1252ToUnicode(b));
    return out;
}

char32_t UpperCharacter(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
    const char32_t u = static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
    if (u != c && InCp1252(c) && !InCp1252(u)) return c;
    return u;
}

char32_t LowerCharacter(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    const char32_t l = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    if (l != c && InCp1252(c) && !InCp1252(l)) return c;
    return l;
}

char32_t SwappedCharacter(char32_t c) {
    const char32_t u = UpperCharacter(c);
    return u != c ? u : LowerCharacter(c);
}

bool IsLetterCharacter(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (InCp1252(c)) return IsCp1252Letter(c);
    return u_isalpha(static_cast<UChar32>(c));
}

std::string UpperCaseText(std::string_view s) {
    return MapText(
        s, [](Byte b) { return AsciiUpper(b); }, [](char32_t c) { return UpperCharacter(c); });
}
std::string LowerCaseText(std::string_view s) {
    return MapText(
        s, [](Byte b) { return AsciiLower(b); }, [](char32_t c) { return LowerCharacter(c); });
}
std::string SwapCaseText(std::string_view s) {
    return MapText(
        s, [](Byte b) { return AsciiSwapped(b); }, [](char32_t c) { return SwappedCharacter(c); });
}

}  // namespace varnel
