// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "cleanup/CharCleanup.h"

#include <array>
#include <cstdint>
#include <span>

#include "core/Cp1252.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/LineEnds.h"
#include "core/Unicode.h"

namespace varnel {

namespace {

constexpr unsigned char kCR = 13, kLF = 10;

bool TouchesLineEnds(const CharConversion& c) {
    return c.from == kCR || c.from == kLF || c.to == kCR || c.to == kLF;
}

// What each byte of the text becomes: a byte, or -1 when it is removed.
using ByteMap = std::array<std::int16_t, 256>;

// The map of entries [first, last) applied one after the other. Each entry
// works on what the ones before produced: a byte whose current image folds
// to the entry's from byte takes the entry's to byte.
ByteMap Compose(const CharConversion* first, const CharConversion* last) {
    ByteMap map;
    for (int b = 0; b < 256; ++b) map[b] = static_cast<std::int16_t>(b);
    for (const CharConversion* c = first; c != last; ++c) {
        const unsigned char from = UpperAnsi(c->from);
        const std::int16_t to = c->to == 0 ? std::int16_t{-1} : std::int16_t{c->to};
        for (auto& image : map)
            if (image >= 0 && UpperAnsi(static_cast<unsigned char>(image)) == from) image = to;
    }
    return map;
}

// The UTF-8 each Windows-1252 code becomes under a map: empty when removed.
struct CharImages {
    std::array<std::string, 256> image;
    explicit CharImages(const ByteMap& map) {
        for (int b = 0; b < 256; ++b)
            if (map[b] >= 0) image[b] = Cp1252ByteToUtf8(static_cast<unsigned char>(map[b]));
    }
};

// `s` with every character of Windows-1252 mapped through `map`; other
// characters, and bytes that are no UTF-8, stay as they are.
std::string MapCharacters(std::string_view s, const ByteMap& map) {
    const CharImages images(map);
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            const std::int16_t m = map[b];
            if (m == b)
                out += static_cast<char>(b);
            else
                out += images.image[b];
            ++i;
            continue;
        }
        int len = 1;
        const char32_t c = DecodeUtf8At(s, i, len);
        const int code = c == kInvalidUtf8 ? -1 : UnicodeToCp1252(c);
        if (code < 0)
            out.append(s.substr(i, static_cast<std::size_t>(len)));
        else
            out += images.image[code];
        i += static_cast<std::size_t>(len);
    }
    return out;
}

bool IsIdentity(const ByteMap& map) {
    for (int b = 0; b < 256; ++b)
        if (map[b] != b) return false;
    return true;
}

std::string PartText(std::string_view line, bool from) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return from ? std::string() : std::string(line.substr(line.empty() ? 0 : 1));
    return std::string(from ? line.substr(0, eq) : line.substr(eq + 1));
}

}  // namespace

CharTable ParseCharTable(std::string_view bytes) {
    CharTable table;
    for (std::string_view line : SplitLines(bytes)) {
        std::int32_t to = ParseInteger(PartText(line, false));
        std::int32_t from = ParseInteger(PartText(line, true));
        table.push_back({static_cast<unsigned char>(from & 0xFF), static_cast<unsigned char>(to & 0xFF)});
    }
    return table;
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
        const ByteMap map = Compose(begin, end);
        if (IsIdentity(map)) return;
        // A character may take more bytes than the one it replaces.
        std::string text = MapCharacters(lines.Text(), map);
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
            text = MapCharacters(text, Compose(c, c + 1));
            if (RelinedSize(text) > limit) throw EOutOfCapacity();
            text = Relined(text);
            ++c;
            continue;
        }
        const CharConversion* runEnd = c;
        while (runEnd != end && !TouchesLineEnds(*runEnd)) ++runEnd;
        text = MapCharacters(text, Compose(c, runEnd));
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
        out.clear();
        for (std::size_t i = 0; i < line.size();) {
            int len = 1;
            if (static_cast<unsigned char>(line[i]) < 0x80) {
                out += line[i];
            } else {
                DecodeUtf8At(line, i, len);
                out += ' ';
            }
            i += static_cast<std::size_t>(len);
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

bool AddConversion(const std::string& dataDir, unsigned char from, unsigned char to) {
    const std::string path = JoinPath(dataDir, kCharTableName);
    std::string bytes = FileExists(path) ? ReadFileBytes(path) : std::string();
    const std::string code = std::to_string(from);
    for (std::string_view line : SplitLines(bytes)) {
        std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && line.substr(0, eq) == code) return false;
    }
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') bytes += "\r\n";
    bytes += code + "=" + std::to_string(to) + "\r\n";
    WriteFileAtomic(path, bytes);
    return true;
}

std::string ConversionExistsMessage(unsigned char from) {
    return "A conversion for Character " + std::to_string(from) +
           " already exists.\r\nPlease edit CHAR.EXT manually.";
}

}  // namespace varnel
