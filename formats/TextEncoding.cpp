// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/TextEncoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/Cp1252.h"
#include "core/LineEnds.h"
#include "core/Memory.h"
#include "core/TextRules.h"
#include "core/Unicode.h"

namespace varnel {

namespace {

using Byte = unsigned char;

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The end of the run of ASCII bytes that starts at p.
const Byte* AsciiRunEnd(const Byte* p, const Byte* end) {
    return p +
           AsciiPrefix(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)));
}

// UTF-8 after any byte-order mark, repaired: a byte that starts no valid
// sequence is taken as its Windows-1252 character.
std::string RepairUtf8(std::string_view bytes) {
    const Byte* p = reinterpret_cast<const Byte*>(bytes.data());
    const Byte* end = p + bytes.size();
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    while (p < end) {
        const Byte* run = AsciiRunEnd(p, end);
        out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(run - p));
        p = run;
        if (p == end) break;
        char32_t c = 0;
        if (int n = Utf8SequenceAt(p, end, c)) {
            out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
            p += n;
        } else {
            AppendUtf8(out, Cp1252ToUnicode(*p++));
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
    std::string out(units * 3 + 3, '\0');
    char* w = out.data();
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        PutUtf8(w, c);
    }
    if (bytes.size() % 2) PutUtf8(w, kReplacement);
    out.resize(static_cast<std::size_t>(w - out.data()));
    return out;
}

std::string EncodeUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(2 * text.size() + 2);
    auto put = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        if (bigEndian) {
            out += hi;
            out += lo;
        } else {
            out += lo;
            out += hi;
        }
    };
    put(0xFEFF);
    for (std::size_t i = 0; i < text.size();) {
        int len = 1;
        char32_t c = DecodeUtf8At(text, i, len);
        if (c == kInvalidUtf8) c = Cp1252ToUnicode(static_cast<Byte>(text[i]));
        i += static_cast<std::size_t>(len);
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

void AppendReference(std::string& out, char32_t c, ReferenceStyle style) {
    if (style == ReferenceStyle::Html) {
        out += CharacterReference(c);
        return;
    }
    // RTF: a signed 16-bit number per UTF-16 unit, each with "?" for
    // readers that skip it.
    auto unit = [&out](char32_t u) {
        const int v = u > 0x7FFF ? static_cast<int>(u) - 0x10000 : static_cast<int>(u);
        out += "\\u" + std::to_string(v) + "?";
    };
    if (c >= 0x10000) {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        unit(c);
    }
}

// CR LF made `style`; every line end of `text` is CR LF.
std::string WithLineEnds(std::string_view text, LineEnd style) {
    std::string out;
    out.reserve(text.size());
    const char drop = style == LineEnd::Lf ? '\r' : '\n';
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(drop, from)) != std::string_view::npos; from = at + 1)
        out.append(text.substr(from, at - from));
    out.append(text.substr(from));
    return out;
}

}  // namespace

std::string CharacterReference(char32_t c) {
    return "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
}

void Unrepresented::Add(char32_t c) {
    ++count;
    if (shown >= 5) return;
    std::string s;
    AppendUtf8(s, c);
    if (first.find(s) != std::string::npos) return;
    if (!first.empty()) first += ' ';
    first += s;
    ++shown;
}

std::string Unrepresented::Message(std::string_view form) const {
    if (count == 0) return {};
    return std::to_string(count) + (count == 1 ? " character" : " characters") + " written as " +
           std::string(form) + ": " + first;
}

bool IsUtf8WithMultiByte(std::string_view bytes) {
    const Byte* p = reinterpret_cast<const Byte*>(bytes.data());
    const Byte* end = p + bytes.size();
    bool multiByte = false;
    for (;;) {
        p = AsciiRunEnd(p, end);
        if (p == end) return multiByte;
        char32_t c;
        int n = Utf8SequenceAt(p, end, c);
        if (n == 0) return false;
        multiByte = true;
        p += n;
    }
}

void FindLineEnds(std::string_view text, FileEncoding& form) {
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos)
        form.lineEnd = LineEnd::CrLf;
    else if (text[at] == '\n')
        form.lineEnd = LineEnd::Lf;
    else
        form.lineEnd = at + 1 < text.size() && text[at + 1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
    form.finalLineEnd = text.empty() || text.back() == '\r' || text.back() == '\n';
}

DecodedText DetectAndDecode(std::string bytes, ReadEncoding how) {
    // Windows-1252 is decoded in the bytes' own buffer, and a UTF-8 file is
    // its own text: only forced UTF-8 with bytes that are no UTF-8 and
    // UTF-16 are copied.
    DecodedText out;
    std::string_view view(bytes);
    if (how == ReadEncoding::Windows1252) {
        out.text = std::move(bytes);
        Cp1252ToUtf8InPlace(out.text);
    } else if (StartsWith(view, kUtf8Bom)) {
        const std::string_view rest = view.substr(kUtf8Bom.size());
        if (how == ReadEncoding::Utf8 && !IsValidUtf8(rest)) {
            out.found = {Encoding::Utf8, true};
            out.text = RepairUtf8(rest);
        } else {
            // Valid UTF-8 after the mark, or forced: UTF-8. Otherwise the
            // bytes after it are Windows-1252, every one kept, and the mark
            // is written back.
            const bool utf8 = how == ReadEncoding::Utf8 || IsValidUtf8(rest);
            out.found = {utf8 ? Encoding::Utf8 : Encoding::Windows1252, true};
            out.text = std::move(bytes);
            out.text.erase(0, kUtf8Bom.size());
            if (!utf8) Cp1252ToUtf8InPlace(out.text);
        }
    } else if (how == ReadEncoding::Detect &&
               (StartsWith(view, "\xFF\xFE") || StartsWith(view, "\xFE\xFF"))) {
        const bool big = view[0] == '\xFE';
        out.found = {big ? Encoding::Utf16BE : Encoding::Utf16LE, true};
        out.text = DecodeUtf16(view.substr(2), big);
    } else if (how == ReadEncoding::Utf8) {
        out.found = {Encoding::Utf8, false};
        out.text = IsValidUtf8(view) ? std::move(bytes) : RepairUtf8(view);
    } else {
        // The ASCII bytes at the start are looked at once: an ASCII-only
        // file is Windows-1252 and needs no decoding.
        const std::size_t ascii = AsciiPrefix(view);
        const bool utf8 = ascii < view.size() && IsUtf8WithMultiByte(view.substr(ascii));
        out.found = {utf8 ? Encoding::Utf8 : Encoding::Windows1252, false};
        out.text = std::move(bytes);
        if (!utf8) Cp1252ToUtf8InPlace(out.text, ascii);
    }
    FindLineEnds(out.text, out.found);
    return out;
}

namespace {

// Bytes a streamed write gathers before handing them on: small enough to
// stay in the processor's cache, large enough that a book takes few writes.
constexpr std::size_t kPiece = std::size_t{1} << 17;

// The Windows-1252 bytes of the character at `p` (not ASCII: an ASCII byte
// is itself) into `out` (room for kLongestCp1252Character bytes), their count
// returned; `length` receives the bytes of the text it takes. A byte that
// starts no UTF-8 is its own character, written as it is; a character the
// code page lacks is a reference of `style`, counted into `lost`.
std::size_t CharacterCp1252(const Byte* p, const Byte* end, ReferenceStyle style, Unrepresented* lost,
                            char* out, std::size_t& length) {
    // U+00A0 to U+00FF, the accented letters, are their own byte.
    if ((*p == 0xC2 || *p == 0xC3) && end - p >= 2 && (p[1] & 0xC0) == 0x80 && (*p == 0xC3 || p[1] >= 0xA0)) {
        out[0] = static_cast<char>((*p & 0x03) << 6 | (p[1] & 0x3F));
        length = 2;
        return 1;
    }
    char32_t c = 0;
    const int n = *p < 0x80 ? 0 : Utf8SequenceAt(p, end, c);
    length = n == 0 ? 1 : static_cast<std::size_t>(n);
    if (n == 0) {
        out[0] = static_cast<char>(*p);
        return 1;
    }
    if (const int b = UnicodeToCp1252(c); b >= 0) {
        out[0] = static_cast<char>(b);
        return 1;
    }
    if (lost) lost->Add(c);
    std::string reference;
    AppendReference(reference, c, style);
    std::memcpy(out, reference.data(), reference.size());
    return reference.size();
}

// Appends the Windows-1252 bytes of `text` to `out` (as EncodeCp1252). With
// `flush`, `out` is handed to it and emptied whenever it holds kPiece bytes
// or more, so it never holds more than kPiece + kLongestCp1252Character bytes.
void AppendCp1252(std::string& out, std::string_view text, ReferenceStyle style, Unrepresented* lost,
                  const PieceWriter* flush) {
    const Byte* p = reinterpret_cast<const Byte*>(text.data());
    const Byte* end = p + text.size();
    while (p < end) {
        std::size_t room = static_cast<std::size_t>(end - p);
        if (flush) {
            if (out.size() >= kPiece) {
                (*flush)(out);
                out.clear();
            }
            room = std::min(room, kPiece - out.size());
        }
        const Byte* stop = p + room;
        const Byte* run = AsciiRunEnd(p, stop);
        out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(run - p));
        p = run;
        if (p == stop) continue;
        char encoded[kLongestCp1252Character];
        std::size_t length = 0;
        out.append(encoded, CharacterCp1252(p, end, style, lost, encoded, length));
        p += length;
    }
}

}  // namespace

std::size_t Cp1252OfCharacterAt(std::string_view text, std::size_t at, char* out, std::size_t& length,
                                Unrepresented* lost) {
    const Byte* p = reinterpret_cast<const Byte*>(text.data());
    return CharacterCp1252(p + at, p + text.size(), ReferenceStyle::Html, lost, out, length);
}

namespace {

// A plain-text file in Windows-1252 (EncodeForFile's rules), appended to
// `out`, through `flush` as AppendCp1252 when given.
void AppendCp1252File(std::string& out, std::string_view text, const FileEncoding& form, Unrepresented* lost,
                      bool reline, const PieceWriter* flush) {
    std::string relined;
    if (reline && !IsEditorText(text)) {
        relined = Relined(text);
        text = relined;
    }
    const bool ended = text.empty() || text.back() == '\n';
    const bool endAdded = !ended && reline;
    if (!form.finalLineEnd && ended && text.size() >= 2 && text[text.size() - 2] == '\r')
        text.remove_suffix(2);
    if (form.byteOrderMark) out += kUtf8Bom;
    auto encode = [&](std::string_view part) { AppendCp1252(out, part, ReferenceStyle::Html, lost, flush); };
    if (form.lineEnd == LineEnd::CrLf) {
        encode(text);
        if (endAdded) encode("\r\n");
    } else {
        // CR LF made the style: the other byte of the pair left out.
        const char drop = form.lineEnd == LineEnd::Lf ? '\r' : '\n';
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(drop, from)) != std::string_view::npos; from = at + 1)
            encode(text.substr(from, at - from));
        encode(text.substr(from));
        if (endAdded) encode(form.lineEnd == LineEnd::Lf ? "\n" : "\r");
    }
}

}  // namespace

std::string EncodeCp1252(std::string_view text, ReferenceStyle style, Unrepresented* lost) {
    std::string out;
    out.reserve(text.size());
    PreferHugePages(out.data(), out.capacity());  // a book's worth of fresh pages
    AppendCp1252(out, text, style, lost, nullptr);
    return out;
}

void WriteCp1252(std::string_view text, ReferenceStyle style, Unrepresented* lost, const PieceWriter& write) {
    std::string piece;
    piece.reserve(kPiece + kLongestCp1252Character);
    AppendCp1252(piece, text, style, lost, &write);
    if (!piece.empty()) write(piece);
}

Unrepresented UnrepresentedInCp1252(std::string_view text) {
    Unrepresented lost;
    const Byte* p = reinterpret_cast<const Byte*>(text.data());
    const Byte* end = p + text.size();
    for (;;) {
        p = AsciiRunEnd(p, end);
        if (p == end) return lost;
        char32_t c = 0;
        const int n = Utf8SequenceAt(p, end, c);
        if (n == 0) {
            ++p;
            continue;
        }
        p += n;
        if (UnicodeToCp1252(c) < 0) lost.Add(c);
    }
}

std::optional<std::array<std::string_view, 3>> FilePartsInPlace(std::string_view text,
                                                                const FileEncoding& form, bool editorText) {
    if (form.lineEnd != LineEnd::CrLf) return std::nullopt;
    // Windows-1252 first looks for a byte of 0x80 and above, which an
    // accented book shows early.
    if (form.encoding == Encoding::Windows1252 ? !IsAscii(text) : form.encoding != Encoding::Utf8)
        return std::nullopt;
    if (!editorText && !IsEditorText(text)) return std::nullopt;
    // As EncodeForFile: a last line end taken away or added.
    std::string_view lastEnd;
    const bool ended = text.empty() || text.back() == '\n';
    if (!form.finalLineEnd && ended && text.size() >= 2)
        text.remove_suffix(2);
    else if (!ended)
        lastEnd = "\r\n";
    return std::array<std::string_view, 3>{form.byteOrderMark ? kUtf8Bom : std::string_view(), text, lastEnd};
}

std::string EncodeForFile(std::string_view text, const FileEncoding& form, Unrepresented* lost, bool reline) {
    if (form.encoding == Encoding::Windows1252) {
        std::string out;
        out.reserve(text.size() + kUtf8Bom.size());
        PreferHugePages(out.data(), out.capacity());
        AppendCp1252File(out, text, form, lost, reline, nullptr);
        return out;
    }
    std::string owned;
    if (reline && !IsEditorText(text)) {
        owned = Relined(text);
        text = owned;
    }
    const bool ended = text.empty() || text.back() == '\n';
    if (!form.finalLineEnd && ended && text.size() >= 2 && text[text.size() - 2] == '\r') {
        text.remove_suffix(2);
    } else if (!ended && reline) {
        owned = std::string(text) + "\r\n";
        text = owned;
    }
    if (form.lineEnd != LineEnd::CrLf) {
        owned = WithLineEnds(text, form.lineEnd);
        text = owned;
    }
    switch (form.encoding) {
        case Encoding::Utf8: {
            std::string out;
            out.reserve(text.size() + kUtf8Bom.size());
            PreferHugePages(out.data(), out.capacity());
            if (form.byteOrderMark) out += kUtf8Bom;
            out += text;
            return out;
        }
        case Encoding::Utf16LE:
        case Encoding::Utf16BE:
            return EncodeUtf16(text, form.encoding == Encoding::Utf16BE);
        case Encoding::Windows1252:
            break;
    }
    return {};  // Windows-1252 is written above
}

void WriteForFile(std::string_view text, const FileEncoding& form, Unrepresented* lost, bool reline,
                  const PieceWriter& write) {
    if (form.encoding != Encoding::Windows1252) return write(EncodeForFile(text, form, lost, reline));
    std::string piece;
    piece.reserve(kPiece + kLongestCp1252Character);
    AppendCp1252File(piece, text, form, lost, reline, &write);
    if (!piece.empty()) write(piece);
}

}  // namespace varnel
