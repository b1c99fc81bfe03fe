// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "checks/EncodingCheck.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/Cp1252.h"

namespace varnel {

namespace {

// The Windows-1252 byte a non-ASCII character stands for, or -1.
int ByteOf(char32_t c) {
    // A C1 code point is taken as the byte of the same number. For example, U+0093 becomes byte
    // 0x93, as Windows-1252 text read as ISO 8859-1 shows it.
    if (c >= 0x80 && c <= 0x9F) return static_cast<int>(c);
    // ASCII has no byte here, so a run of mojibake ends at the first ASCII character.
    if (c < 0x80) return -1;
    const int b = UnicodeToCp1252(c);
    // A result below 0x80 counts as no byte, so only non-ASCII Windows-1252 bytes go into a run.
    return b >= 0x80 ? b : -1;
}

// The length of a whole, valid UTF-8 multi-byte sequence at bytes[i], or 0.
std::size_t SequenceAt(const std::string& bytes, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // Only bytes 0xC2 to 0xF4 can lead a sequence, so a continuation byte or an overlong lead
    // (0xC0, 0xC1) stops the stretch at once.
    if (c < 0xC2 || c > 0xF4) return 0;
    std::size_t len;
    const char32_t cp = DecodeUtf8At(bytes, i, len);
    // A decoding failure gives U+FFFD with length 1. A real U+FFFD in the bytes (EF BF BD) has
    // length 3 and still counts as a sequence.
    return cp == 0xFFFD && len == 1 ? 0 : len;
}

// These five bytes have no Windows-1252 character, so their C1 characters are left as they are.
bool IsUndefinedCp1252(unsigned char b) {
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// One round over `text`: runs of mojibake decoded, lone C1 characters given
// their Windows-1252 meaning. Calls `found(begin, end, replacement, kind)` for
// each place (kind 0: mojibake, 1: C1 control).
template <class Found>
std::string Round(std::string_view text, Found&& found) {
    std::string out;
    out.reserve(text.size());
    std::string bytes;
    // Entry k holds the text offset of the character that gave bytes[k]. The sentinel pushed after
    // the run lets starts[k + 1] and starts[m] give end offsets.
    std::vector<std::size_t> starts;  // text offset of each byte's character
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c0 = static_cast<unsigned char>(text[i]);
        // ASCII is copied unchanged and is never part of a run.
        if (c0 < 0x80) {
            out += static_cast<char>(c0);
            ++i;
            continue;
        }
        // A run of characters that stand for Windows-1252 bytes.
        bytes.clear();
        starts.clear();
        // Collects the longest run of characters from i that each stand for one Windows-1252 byte.
        std::size_t j = i;
        while (j < text.size()) {
            std::size_t len;
            const char32_t c = DecodeUtf8At(text, j, len);
            const int b = ByteOf(c);
            if (b < 0) break;
            bytes += static_cast<char>(b);
            starts.push_back(j);
            j += len;
        }
        // The first character has no byte. It is copied whole, using its decoded length (1 for an
        // invalid byte), so the walk always moves forward.
        if (bytes.empty()) {
            std::size_t len;
            DecodeUtf8At(text, i, len);
            out.append(text.substr(i, len));
            i += len;
            continue;
        }
        starts.push_back(j);
        // Takes the longest stretch of whole UTF-8 sequences from k. For example, "Ã©" gives bytes
        // C3 A9, SequenceAt(0) is 2, and "é" replaces the two characters.
        for (std::size_t k = 0; k < bytes.size();) {
            std::size_t m = k;
            while (m < bytes.size()) {
                const std::size_t len = SequenceAt(bytes, m);
                if (len == 0) break;
                m += len;
            }
            if (m > k) {
                out.append(bytes, k, m - k);
                found(starts[k], starts[m], bytes.substr(k, m - k), 0);
                k = m;
                continue;
            }
            // Byte k starts no sequence, so its original character is handled alone.
            const unsigned char b = static_cast<unsigned char>(bytes[k]);
            const std::string_view original = text.substr(starts[k], starts[k + 1] - starts[k]);
            std::size_t len;
            // The original is decoded again because "€" and U+0080 both give byte 0x80, and only
            // the C1 character may be replaced.
            const char32_t c = DecodeUtf8At(text, starts[k], len);
            if (c >= 0x80 && c <= 0x9F && !IsUndefinedCp1252(b)) {
                std::string meaning;
                AppendUtf8(meaning, Cp1252ToUnicode(b));
                out += meaning;
                found(starts[k], starts[k + 1], meaning, 1);
            } else {
                out.append(original);
            }
            ++k;
        }
        // Continues after the run. Every character in it has now been copied or replaced.
        i = j;
    }
    return out;
}

// Gives at least four hex digits. For example, 0x93 gives "U+0093", so substr(4) below leaves "93"
// for a byte.
std::string Hex(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

}  // namespace

CheckResult CheckEncoding(std::string_view text) {
    CheckResult result;
    // The rewritten text from this round is not needed. Only the callback's places, which are
    // offsets into `text`, are reported.
    Round(text, [&](std::size_t b, std::size_t e, const std::string& meaning, int kind) {
        if (kind == 0) {
            // Show what it finally stands for (text encoded more than once).
            std::string shown = meaning;
            // Decodes the run up to three more times while it still holds mojibake. Text encoded
            // twice is then shown as its final character.
            for (int round = 0; round < 3; ++round) {
                bool again = false;
                std::string next = Round(shown, [&](std::size_t, std::size_t, const std::string&, int k) {
                    if (k == 0) again = true;
                });
                if (!again) break;
                shown = std::move(next);
            }
            result.Add({b, e - b,
                        "mojibake: \"" + std::string(text.substr(b, e - b)) + "\" is \"" + shown +
                            "\" in UTF-8 read as Windows-1252"});
        } else {
            std::size_t len;
            const char32_t c = DecodeUtf8At(text, b, len);
            result.Add(
                {b, e - b,
                 "control character " + Hex(c) + ": Windows-1252 \"" + meaning + "\" read as ISO 8859-1"});
        }
    });
    // Replacement characters, undefined controls, and bytes that are no UTF-8.
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        const char32_t c = DecodeUtf8At(text, i, len);
        if (c == 0xFFFD && len == 3)
            result.Add({i, len, "replacement character U+FFFD: a character was lost in a conversion"});
        else if (c == 0xFFFD)
            result.Add(
                {i, 1, "byte 0x" + Hex(static_cast<unsigned char>(text[i])).substr(4) + " is not UTF-8"});
        // An invalid byte has length 1, so the scan goes on at the next byte.
        i += len;
    }
    // Merges the two scans by offset. At equal offsets the stable sort keeps the first scan's
    // finding first.
    std::stable_sort(result.findings.begin(), result.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
    return result;
}

std::string RepairEncoding(std::string_view text, std::size_t* repaired) {
    std::size_t places = 0;
    std::string current(text);
    // Stops at the first round that changes nothing. The fourth round allows for text encoded up
    // to three times before that.
    for (int round = 0; round < 4; ++round) {
        std::size_t n = 0;
        std::string next = Round(current, [&](std::size_t, std::size_t, const std::string&, int) { ++n; });
        if (n == 0) break;
        // Only the first round's places are counted, because later rounds only decode again what
        // those places produced.
        if (round == 0) places = n;
        current = std::move(next);
    }
    if (repaired) *repaired = places;
    return current;
}

}  // namespace varnel
