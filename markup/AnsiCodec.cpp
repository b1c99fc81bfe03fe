// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "markup/AnsiCodec.h"

#include <array>

namespace varnel {

namespace {

// Code points of the bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Byte-to-unit lookup built once, so decoding costs one array index per byte.
struct Table {
    std::array<char16_t, 256> toUnicode{};
    Table() {
        // Bytes 0x80..0x9F take kHigh's entry (0x85 reads kHigh[5]); every other byte keeps its
        // value, e.g. 0xE9 becomes U+00E9.
        for (int b = 0; b < 256; ++b)
            toUnicode[b] = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : static_cast<char16_t>(b);
    }
};

const Table kTable;

}  // namespace

char16_t AnsiToUnicode(unsigned char byte) { return kTable.toUnicode[byte]; }

char UnicodeToAnsi(char16_t u) {
    // Only units 0x80..0x9F and above 0xFF reach the search below, so U+0080, absent from kHigh,
    // becomes '?'.
    if (u < 0x80 || (u >= 0xA0 && u < 0x100)) return static_cast<char>(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return static_cast<char>(0x80 + i);
    return '?';
}

QString DecodeAnsi(std::string_view bytes) {
    // One unit per byte, so the loop overwrites the whole uninitialized buffer.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* w = out.data();
    for (unsigned char b : bytes) *w++ = QChar(kTable.toUnicode[b]);
    return out;
}

std::string EncodeAnsi(const QString& text) {
    // One byte per UTF-16 unit: a surrogate pair becomes two '?' bytes.
    std::string out(static_cast<std::size_t>(text.size()), '\0');
    const QChar* r = text.constData();
    for (std::size_t i = 0; i < out.size(); ++i) {
        char16_t u = r[i].unicode();
        out[i] = u < 0x80 ? static_cast<char>(u) : UnicodeToAnsi(u);
    }
    return out;
}

}  // namespace varnel
