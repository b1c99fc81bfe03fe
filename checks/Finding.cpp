// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "checks/Finding.h"

#include <algorithm>

namespace varnel {

// Leaves `len` at 1 on every failure path and sets it only when the whole sequence is valid.
char32_t DecodeUtf8At(std::string_view t, std::size_t i, std::size_t& len) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
    const unsigned char c = b(i);
    len = 1;
    if (c < 0x80) return c;
    int n;
    char32_t cp, min;
    // n is the number of continuation bytes and cp starts with the lead byte's payload bits. min
    // is the smallest code point that needs this length, so overlong forms can be rejected.
    if (c >= 0xC2 && c <= 0xDF)
        n = 1, cp = c & 0x1F, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 2, cp = c & 0x0F, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 3, cp = c & 0x07, min = 0x10000;
    else
        return 0xFFFD;
    // The last continuation byte sits at i + n, so that index must lie inside t.
    if (i + static_cast<std::size_t>(n) >= t.size()) return 0xFFFD;  // cut short
    for (int k = 1; k <= n; ++k) {
        const unsigned char d = b(i + static_cast<std::size_t>(k));
        if ((d & 0xC0) != 0x80) return 0xFFFD;
        // For example, C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9 ("é").
        cp = (cp << 6) | (d & 0x3F);
    }
    // For example, E0 80 80 decodes to 0, which is below 0x800, so it is rejected as overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    len = static_cast<std::size_t>(n) + 1;
    return cp;
}

char32_t DecodeUtf8Before(std::string_view t, std::size_t i, std::size_t& len) {
    // Needs i > 0, or the subtraction wraps.
    std::size_t start = i - 1;
    // Back over at most three continuation bytes to a lead byte.
    while (start > 0 && i - start < 4 && (static_cast<unsigned char>(t[start]) & 0xC0) == 0x80) --start;
    std::size_t l;
    const char32_t c = DecodeUtf8At(t, start, l);
    // The sequence is accepted only if it ends exactly at i. Otherwise the byte before i is taken
    // alone.
    if (start + l == i) {
        len = l;
        return c;
    }
    len = 1;
    return static_cast<unsigned char>(t[i - 1]) < 0x80 ? static_cast<unsigned char>(t[i - 1]) : 0xFFFD;
}

bool IsLetterish(char32_t c) {
    // OR-ing 0x20 folds ASCII capitals onto small letters before the range test.
    if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    // Everything below U+00C0 here is Latin-1 punctuation, a symbol or a control character. U+00D7
    // is × and U+00F7 is ÷.
    if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;
    if (c >= 0x3000 && c <= 0x303F) return false;
    // The replacement character and the byte order mark are not letters.
    return c != 0xFFFD && c != 0xFEFF;
}

namespace {

// The number of characters of context shown on each side of a finding.
constexpr std::size_t kContextChars = 30;

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Up to `chars` characters of `line` before byte `at`, from a character
// boundary.
std::size_t BackChars(std::string_view text, std::size_t lineStart, std::size_t at, std::size_t chars) {
    // Steps back one character at a time over continuation bytes, never before the line start.
    std::size_t i = at;
    while (i > lineStart && chars > 0) {
        --i;
        while (i > lineStart && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
        --chars;
    }
    return i;
}

std::size_t ForwardChars(std::string_view text, std::size_t at, std::size_t chars) {
    std::size_t i = at;
    while (i < text.size() && !IsLineEnd(text[i]) && chars > 0) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        --chars;
    }
    return i;
}

std::size_t CountChars(std::string_view s) {
    std::size_t n = 0;
    // Counts every byte that is not a continuation byte. For example, "é" (C3 A9) counts as 1.
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

std::vector<LocatedFinding> LocateFindings(std::string_view text, std::vector<Finding> findings) {
    // Sorting lets one forward walk place every finding. The line and character counters carry
    // over from one finding to the next.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
    std::vector<LocatedFinding> out;
    out.reserve(findings.size());
    std::size_t at = 0, line = 1, lineStart = 0, chars = 0, lineStartChars = 0;
    for (Finding& f : findings) {
        // An offset past the end is clamped, so the walk and substr stay inside the text.
        const std::size_t target = std::min(f.offset, text.size());
        // Walk to the finding, counting lines and characters.
        while (at < target) {
            const char c = text[at];
            // CR LF ends one line but counts as two characters, matching the editor's positions.
            if (c == '\r' || c == '\n') {
                ++at;
                ++chars;
                if (c == '\r' && at < text.size() && text[at] == '\n') {
                    // The line increment for this CR is skipped. The next walk meets the LF as a
                    // line end and counts the line then.
                    if (at == target) break;  // between CR and LF: still this line
                    ++at;
                    ++chars;
                }
                ++line;
                lineStart = at;
                lineStartChars = chars;
                continue;
            }
            chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            ++at;
        }
        LocatedFinding l;
        l.line = line;
        l.position = chars;
        // For example, 12 characters before the finding and 10 before its line give column 3.
        l.column = chars - lineStartChars + 1;
        const std::size_t end = std::min(target + f.length, text.size());
        l.length = CountChars(text.substr(target, end - target));
        l.offset = target;
        l.bytes = end - target;
        // Context runs from up to 30 characters before the finding, not crossing the line start.
        const std::size_t from = BackChars(text, lineStart, target, kContextChars);
        std::size_t stop = target;
        while (stop < end && !IsLineEnd(text[stop])) ++stop;
        stop = ForwardChars(text, stop, kContextChars);
        l.context.assign(text.substr(from, stop - from));
        // Tabs and line ends become blanks, so the context stays one tab-separated field.
        for (char& c : l.context)
            if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        l.message = std::move(f.message);
        out.push_back(std::move(l));
    }
    return out;
}

std::string FormatFinding(const LocatedFinding& f, std::string_view kind) {
    std::string s = std::to_string(f.line) + '\t' + std::to_string(f.column) + '\t';
    s += kind;
    s += '\t';
    // The message's tabs and line ends become blanks, so the output keeps its five fields. `kind`
    // is written as given.
    for (char c : f.message) s += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
    s += '\t';
    s += f.context;
    return s;
}

}  // namespace varnel
