// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "cleanup/CharCleanup.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <unordered_map>

#include "core/Cp1252.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/LineEnds.h"
#include "core/Unicode.h"

namespace varnel {

namespace {

constexpr char32_t kCR = 13, kLF = 10;

bool TouchesLineEnds(const CharConversion& c) {
    return c.from == kCR || c.from == kLF || c.to == kCR || c.to == kLF;
}

// Keys of characters outside Windows-1252 carry this bit, so they never
// equal the key of a character inside it.
constexpr char32_t kOutsideCp1252 = 0x80000000;

// Two characters match, case ignored, when their keys are equal: as Find
// and Replace All match them, a character's upper case when that has as
// many UTF-8 bytes (so the dotless i and the long s match only themselves).
char32_t CaseKey(char32_t c) {
    const int code = UnicodeToCp1252(c);
    if (code >= 0) return Cp1252ToUnicode(UpperAnsi(static_cast<unsigned char>(code)));
    const char32_t upper = UpperCharacter(c);
    return (Utf8Length(upper) == Utf8Length(c) ? upper : c) | kOutsideCp1252;
}

// The character map of entries [first, last) applied one after the other:
// each entry works on what the ones before produced, and a character whose
// current image matches the entry's from character takes its to character.
// Only a character that matches some entry as it stands can change, so
// characters outside Windows-1252 are looked at only when an entry names
// one; their images are worked out once each and kept.
class CharMap {
public:
    CharMap(const CharConversion* first, const CharConversion* last) : first_(first) {
        for (const CharConversion* c = first; c != last; ++c) {
            keys_.push_back(CaseKey(c->from));
            outside_ = outside_ || (keys_.back() & kOutsideCp1252) != 0;
        }
        for (int b = 0; b < 256; ++b) {
            const char32_t c = Cp1252ToUnicode(static_cast<unsigned char>(b));
            const char32_t image = ImageOf(c);
            same_[b] = image == c;
            identity_ = identity_ && same_[b];
            asciiSame_ = asciiSame_ && (b >= 0x80 || same_[b]);
            if (image != kRemoved) AppendUtf8(image_[b], image);
        }
    }

    bool IsIdentity() const { return identity_ && !outside_; }

    // True when no character's image is longer than the character: Apply
    // can then work in place (ApplyInPlace).
    bool NeverLonger() const {
        if (outside_) return false;
        for (int b = 0; b < 256; ++b)
            if (image_[b].size() >
                static_cast<std::size_t>(Utf8Length(Cp1252ToUnicode(static_cast<unsigned char>(b)))))
                return false;
        return true;
    }

    // Apply over `s` itself, its result in its first bytes, whose number it
    // returns. REQUIRES: NeverLonger(), so what is written never reaches the
    // bytes still to be read.
    std::size_t ApplyInPlace(std::span<char> s) {
        char* const d = s.data();
        std::size_t w = 0;
        Map(
            std::string_view(d, s.size()), [&](char b) { d[w++] = b; },
            [&](std::string_view bytes) {
                if (!bytes.empty() && bytes.data() != d + w) std::memmove(d + w, bytes.data(), bytes.size());
                w += bytes.size();
            });
        return w;
    }

    // `s` with every character mapped; bytes that are no UTF-8 stay.
    std::string Apply(std::string_view s) {
        std::string out;
        out.reserve(s.size() + s.size() / 8);
        Map(
            s, [&](char b) { out += b; }, [&](std::string_view bytes) { out.append(bytes); });
        return out;
    }

private:
    static constexpr char32_t kRemoved = 0xFFFFFFFF;

    // Every character of `in` mapped, in order, to `byte` (one byte as it
    // is) and `bytes` (a run of ASCII, an image, bytes that are no UTF-8).
    template <class Byte, class Bytes>
    void Map(std::string_view in, Byte&& byte, Bytes&& bytes) {
        for (std::size_t i = 0; i < in.size();) {
            if (asciiSame_) {
                // ASCII stays as it is: whole runs of it are passed on.
                const std::size_t run = AsciiPrefix(in.substr(i));
                bytes(in.substr(i, run));
                i += run;
                if (i == in.size()) break;
            }
            const unsigned char b = static_cast<unsigned char>(in[i]);
            if (b < 0x80) {
                if (same_[b])
                    byte(static_cast<char>(b));
                else
                    bytes(image_[b]);
                ++i;
                continue;
            }
            int len = 1;
            const char32_t c = DecodeUtf8At(in, i, len);
            const int code = c == kInvalidUtf8 ? -1 : UnicodeToCp1252(c);
            const std::string_view as = in.substr(i, static_cast<std::size_t>(len));
            if (code >= 0)
                bytes(image_[code]);
            else if (c != kInvalidUtf8 && outside_)
                bytes(OutsideImage(c, as));
            else
                bytes(as);  // outside the table: as it is
            i += static_cast<std::size_t>(len);
        }
    }

    char32_t ImageOf(char32_t c) const {
        char32_t image = c;
        for (std::size_t k = 0; k < keys_.size() && image != kRemoved; ++k)
            if (CaseKey(image) == keys_[k]) image = first_[k].to == 0 ? kRemoved : first_[k].to;
        return image;
    }

    const std::string& OutsideImage(char32_t c, std::string_view bytes) {
        auto [it, added] = outside_images_.try_emplace(c);
        if (added) {
            const char32_t image = ImageOf(c);
            if (image == c)
                it->second.assign(bytes);
            else if (image != kRemoved)
                AppendUtf8(it->second, image);
        }
        return it->second;
    }

    const CharConversion* first_;
    std::vector<char32_t> keys_;
    bool outside_ = false;
    bool identity_ = true;
    bool asciiSame_ = true;
    std::array<bool, 256> same_{};
    std::array<std::string, 256> image_;
    std::unordered_map<char32_t, std::string> outside_images_;
};

std::string PartText(std::string_view line, bool from) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return from ? std::string() : std::string(line.substr(line.empty() ? 0 : 1));
    return std::string(from ? line.substr(0, eq) : line.substr(eq + 1));
}

}  // namespace

namespace {

// One part of an entry: a Windows-1252 code, or U+ and hexadecimal digits.
char32_t ParsePart(const std::string& part) {
    std::size_t i = part.find_first_not_of(' ');
    if (i != std::string::npos && i + 1 < part.size() && (part[i] == 'U' || part[i] == 'u') &&
        part[i + 1] == '+') {
        const std::string_view hex = std::string_view(part).substr(i + 2);
        char32_t c = 0;
        bool ok = !hex.empty() && hex.size() <= 6;
        for (char h : hex) {
            const int d = h >= '0' && h <= '9'   ? h - '0'
                          : h >= 'A' && h <= 'F' ? h - 'A' + 10
                          : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                 : -1;
            ok = ok && d >= 0;
            c = c * 16 + static_cast<char32_t>(d < 0 ? 0 : d);
        }
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            throw EConvertError(
                Format("'%s' is not a valid character: U+ takes one to six hexadecimal digits "
                       "naming a character up to U+10FFFF, not a surrogate",
                       {part}));
        return c;
    }
    return Cp1252ToUnicode(static_cast<unsigned char>(ParseInteger(part) & 0xFF));
}

}  // namespace

CharTable ParseCharTable(std::string_view bytes) {
    CharTable table;
    for (std::string_view line : SplitLines(bytes)) {
        const char32_t to = ParsePart(PartText(line, false));
        const char32_t from = ParsePart(PartText(line, true));
        table.push_back({from, to});
    }
    return table;
}

std::string CharTableCode(char32_t c) {
    const int code = UnicodeToCp1252(c);
    if (code >= 0) return std::to_string(code);
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
    return hex;
}

std::optional<CharTable> ReadCharTable(const std::string& dataDir) {
    const std::string path = JoinPath(dataDir, kCharTableName);
    if (!FileExists(path)) return std::nullopt;
    return ParseCharTable(ReadFileBytes(path));
}

void ApplyCharTable(Lines& lines, const CharTable& table, std::size_t limit) {
    const CharConversion* const begin = table.data();
    const CharConversion* const end = begin + table.size();
    bool linesChange = false;
    for (const auto& c : table) linesChange = linesChange || TouchesLineEnds(c);

    if (!linesChange) {
        // No entry makes or takes a line end: the lines keep their number,
        // and the whole text is mapped character by character.
        CharMap map(begin, end);
        if (map.IsIdentity()) return;
        // Characters made shorter or kept (the usual table: accented letters
        // and typographic quotes to ASCII): mapped where the list lies.
        if (map.NeverLonger()) return lines.ShrinkText(map.ApplyInPlace(lines.MutableText()));
        // A character may take more bytes than the one it replaces.
        std::string text = map.Apply(lines.Text());
        if (text.size() > limit) throw EOutOfCapacity();
        lines = SplitLines(text);
        return;
    }

    // Runs of entries that leave line ends alone compose as above; an entry
    // from or to CR or LF is replaced over the joined text and the text is
    // relined after it, as the lines would be split and joined again.
    std::string text = JoinLines(lines);
    for (const CharConversion* c = begin; c != end;) {
        if (TouchesLineEnds(*c)) {
            // The one-entry map replaces like a one-character replace-all.
            text = CharMap(c, c + 1).Apply(text);
            if (RelinedSize(text) > limit) throw EOutOfCapacity();
            text = Relined(text);
            ++c;
            continue;
        }
        const CharConversion* runEnd = c;
        while (runEnd != end && !TouchesLineEnds(*runEnd)) ++runEnd;
        text = CharMap(c, runEnd).Apply(text);
        if (text.size() > limit) throw EOutOfCapacity();
        c = runEnd;
    }
    lines = SplitLines(text);
}

void ConvExtendedAscii(Lines& lines, const CommandContext& ctx, const ProgressFn&) {
    std::optional<CharTable> table = ReadCharTable(ctx.dataDir);
    if (table) ApplyCharTable(lines, *table, ctx.editor.Capacity());
}

void DeleteExtendedAscii(Lines& lines, const CommandContext&, const ProgressFn&) {
    if (IsAscii(lines.Text())) return;
    std::string out;
    MapLines(lines, [&](std::string_view line) -> std::string_view {
        std::size_t i = AsciiPrefix(line);
        if (i == line.size()) return line;
        out.assign(line.substr(0, i));
        while (i < line.size()) {
            int len = 1;
            DecodeUtf8At(line, i, len);
            out += ' ';
            i += static_cast<std::size_t>(len);
            const std::size_t run = AsciiPrefix(line.substr(i));
            out.append(line.substr(i, run));
            i += run;
        }
        return out;
    });
}

void RemoveExtraSpaces(Lines& lines, const CommandContext&, const ProgressFn&) {
    std::string out;
    MapLines(lines, [&](std::string_view line) -> std::string_view {
        out.clear();
        for (char c : line)
            if (c != ' ' || out.empty() || out.back() != ' ') out += c;
        return out;
    });
}

void SingleToDoubleQuotes(Lines& lines, const CommandContext&, const ProgressFn&) {
    // Steps 1 to 4 turn a single quote double when a space or a line end
    // stands beside it; they change nothing but quotes, so each quote's fate
    // depends only on its neighbours in the original text. Step 5 then looks
    // at the result: s or S, a double quote, a space.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::span<char> line = lines.MutableLine(i);
        const std::size_t n = line.size();
        for (std::size_t k = 0; k < n; ++k) {
            char& c = line[k];
            if (c == '\'') {
                bool atEnd = k + 1 == n;                            // step 1: CR LF follows
                bool afterLineEnd = k == 0 && i > 0;                // step 2: CR LF before it
                bool spaceAfter = k + 1 < n && line[k + 1] == ' ';  // step 3
                bool spaceBefore = k > 0 && line[k - 1] == ' ';     // step 4
                if (atEnd || afterLineEnd || spaceAfter || spaceBefore) c = '"';
            }
            if (c == '"' && k > 0 && k + 1 < n && line[k + 1] == ' ' &&
                (line[k - 1] == 's' || line[k - 1] == 'S')) {
                line[k - 1] = 's';  // step 5
                c = '\'';
            }
        }
    }
}

bool AddConversion(const std::string& dataDir, char32_t from, char32_t to) {
    const std::string path = JoinPath(dataDir, kCharTableName);
    std::string bytes = FileExists(path) ? ReadFileBytes(path) : std::string();
    const std::string code = CharTableCode(from);
    for (std::string_view line : SplitLines(bytes)) {
        std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && line.substr(0, eq) == code) return false;
    }
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') bytes += "\r\n";
    bytes += code + "=" + CharTableCode(to) + "\r\n";
    WriteFileAtomic(path, bytes);
    return true;
}

std::string ConversionExistsMessage(char32_t from) {
    return "A conversion for Character " + CharTableCode(from) +
           " already exists.\r\nPlease edit CHAR.EXT manually.";
}

}  // namespace varnel
