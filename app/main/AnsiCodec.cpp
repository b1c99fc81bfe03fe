// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/main/AnsiCodec.h"

#include <array>

#include "core/Cp1252.h"
#include "core/Unicode.h"

namespace varnel {

namespace {

// Two lookup tables built together, so that both directions come from the same Cp1252ToUnicode
// mapping.
struct Tables {
    std::array<char16_t, 256> toUtf16{};
    // Every character of the code page lies below U+2200 (the highest is
    // the trade mark sign, U+2122), so one table indexed by character
    // answers; -1 where the code page has no byte.
    std::array<short, 0x2200> fromUtf16{};
    Tables() {
        // Filled with -1 first, so every character no byte maps to reads as "no byte".
        fromUtf16.fill(-1);
        for (int b = 0; b < 256; ++b) {
            char32_t c = Cp1252ToUnicode(static_cast<unsigned char>(b));
            toUtf16[b] = static_cast<char16_t>(c);
            if (c < fromUtf16.size()) fromUtf16[c] = static_cast<short>(b);
        }
    }
};

// A function-local static, built on the first call and shared by all the converters after that.
const Tables& Table() {
    static const Tables tables;
    return tables;
}

}  // namespace

char16_t AnsiToUnicode(unsigned char byte) {
    return Table().toUtf16[byte];
}

char UnicodeToAnsi(char16_t unit) {
    const Tables& t = Table();
    // Units at or above 0x2200 are outside the table and become '?' without an index.
    int b = unit < t.fromUtf16.size() ? t.fromUtf16[unit] : -1;
    return static_cast<char>(b < 0 ? '?' : b);
}

QString DecodeAnsi(std::string_view bytes) {
    const Tables& t = Table();
    // Exactly one UTF-16 unit per byte, so the buffer is sized once and filled in place.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* p = out.data();
    for (unsigned char b : bytes) *p++ = QChar(t.toUtf16[b]);
    return out;
}

std::string EncodeAnsi(const QString& text) {
    const Tables& t = Table();
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    const qsizetype n = text.size();
    const QChar* s = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i].unicode();
        int b = u < t.fromUtf16.size() ? t.fromUtf16[u] : -1;
        if (b < 0) {
            b = '?';
            // A surrogate pair is one character and gets one "?".
            if (QChar::isHighSurrogate(u) && i + 1 < n && s[i + 1].isLowSurrogate()) ++i;
        }
        out.push_back(static_cast<char>(b));
    }
    return out;
}

QString DocToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string QStringToDoc(const QString& text) {
    return text.toStdString();
}

QString DocToEditorText(std::string_view bytes) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* w = out.data();
    const QChar* begin = w;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // A CR followed by LF gives one '\n' and skips the LF. For example, "A\r\nB" (4 bytes)
        // becomes "A\nB" (3 units).
        if (c == '\r') {
            *w++ = QChar(u'\n');
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else if (c < 0x80) {
            *w++ = QChar(static_cast<char16_t>(c));
        } else {
            int len = 1;
            char32_t u = DecodeUtf8At(bytes, i, len);
            // A byte that does not start valid UTF-8 falls back to its Windows-1252 character.
            if (u == kInvalidUtf8) u = Cp1252ToUnicode(c);
            // Characters above the BMP take two units, but their UTF-8 takes four bytes, so the
            // buffer sized by bytes never overflows.
            if (u >= 0x10000) {
                *w++ = QChar(QChar::highSurrogate(u));
                *w++ = QChar(QChar::lowSurrogate(u));
            } else {
                *w++ = QChar(static_cast<char16_t>(u));
            }
            // Skips the rest of the sequence; the loop's own ++i steps over its first byte.
            i += static_cast<std::size_t>(len - 1);
        }
    }
    // CR LF pairs and multi-byte sequences write fewer units than bytes, so the unused tail is cut
    // off.
    out.truncate(w - begin);
    return out;
}

}  // namespace varnel
