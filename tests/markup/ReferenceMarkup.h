// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Step-by-step versions of the stripping and tag conversion routines, written
// the slow, obvious way: 1-based positions in one string that shrinks as
// pieces are erased, every tag of a conversion joined, replaced and split
// again. The tests and the fuzzer compare the real routines with these.

#include <string>
#include <string_view>
#include <vector>

#include "core/TextRules.h"
#include "core/Unicode.h"

namespace varnel::test {

// Character at 1-based position p; 0 beyond the end.
inline char At(const std::string& s, std::size_t p) { return p >= 1 && p <= s.size() ? s[p - 1] : '\0'; }

inline bool ReferenceDecodes(const std::string& ref, char& byte) {
    // "&#" then 1 to 3 digits then ";", value 1 to 255.
    if (ref.size() < 4 || ref.size() > 6) return false;
    int value = 0;
    for (std::size_t k = 2; k + 1 < ref.size(); ++k) {
        if (ref[k] < '0' || ref[k] > '9') return false;
        value = value * 10 + (ref[k] - '0');
    }
    if (value < 1 || value > 255) return false;
    byte = static_cast<char>(value);
    return true;
}

inline std::string ReferenceStripHtml(std::string s) {
    // Phase 1: tags.
    std::size_t p = 1;
    while (true) {
        while (At(s, p) != '<' && p < s.size()) ++p;
        if (p >= s.size()) break;
        std::size_t gt = s.find('>', p);  // 0-based search from 1-based p+1
        if (gt != std::string::npos) {
            s.erase(p - 1, gt + 1 - (p - 1));
        } else {
            s.erase(p - 1);
            break;
        }
    }
    // Phase 2: named entities, in order.
    s = ReplaceAll(s, "&nbsp;", "");
    s = ReplaceAll(s, "&quot;", "\"");
    s = ReplaceAll(s, "&amp;", "&");
    s = ReplaceAll(s, "&mdash;", "-");
    s = ReplaceAll(s, "&hellip;", "...");
    // Phase 3: numeric references.
    p = 1;
    while (true) {
        while (!(At(s, p) == '&' && At(s, p + 1) == '#') && p < s.size()) ++p;
        if (p >= s.size()) break;
        std::size_t semi = s.find(';', p);  // first ';' after position p
        if (semi == std::string::npos) break;
        const std::size_t q = semi + 1;  // 1-based
        char byte;
        if (ReferenceDecodes(s.substr(p - 1, q - p + 1), byte)) {
            // The text is UTF-8: the Windows-1252 character of that code.
            s.replace(p - 1, q - p + 1, Cp1252ByteToUtf8(static_cast<unsigned char>(byte)));
        } else {
            p = q + 1;
        }
        if (p >= s.size()) break;
    }
    return s;
}

inline bool ReferenceAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

inline std::string ReferenceStripRtf(std::string s) {
    if (s.empty()) return s;
    std::size_t p = 1;
    while (true) {
        while (At(s, p) != '\\' && At(s, p) != '{' && p < s.size()) ++p;
        if (p >= s.size()) break;
        if (At(s, p) == '{') {
            long depth = 0;
            std::size_t q = p;  // next character to examine
            while (true) {
                if (At(s, q) == '{') ++depth;
                if (At(s, q) == '}') --depth;
                ++q;
                if (depth == 0 || q == s.size()) break;
            }
            if (At(s, q - 1) != '}') break;
            s.erase(p - 1, q - p);
        } else {
            std::size_t q = p + 1;
            while (q < s.size() && ReferenceAlnum(At(s, q))) ++q;
            if (At(s, q) == ' ' || At(s, q) == '-') ++q;
            s.erase(p - 1, q - p);
        }
    }
    std::string out;
    for (char c : s)
        if (c != '}') out += c;
    return out;
}

inline std::string ReferenceSwapTagPair(const std::string& text, const std::string& findOn,
                                        const std::string& findOff, const std::string& replaceOn,
                                        const std::string& replaceOff) {
    if (findOn.size() > findOff.size()) return ReplaceAll(ReplaceAll(text, findOn, replaceOn), findOff, replaceOff);
    return ReplaceAll(ReplaceAll(text, findOff, replaceOff), findOn, replaceOn);
}

inline std::string Entry(const std::vector<std::string>& list, std::size_t i) {
    return i < list.size() ? list[i] : std::string();
}

// A conversion command's steps on the working list: join, swap, split, for
// every tag of the table.
inline Lines ReferenceConvert(Lines lines, const std::vector<std::string>& names,
                              const std::vector<std::string>& source, const std::vector<std::string>& target) {
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (Entry(source, 2 * k).empty() || Entry(source, 2 * k + 1).empty()) continue;
        lines = SplitLines(ReferenceSwapTagPair(JoinLines(lines), Entry(source, 2 * k), Entry(source, 2 * k + 1),
                                                Entry(target, 2 * k), Entry(target, 2 * k + 1)));
    }
    return lines;
}

inline std::string ReferenceStripTextTags(std::string text, const std::vector<std::string>& names,
                                          const std::vector<std::string>& txt) {
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (Entry(txt, 2 * k).empty() || Entry(txt, 2 * k + 1).empty()) continue;
        text = ReferenceSwapTagPair(text, Entry(txt, 2 * k), Entry(txt, 2 * k + 1), "", "");
    }
    return text;
}

}  // namespace varnel::test
