// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "checks/Words.h"

#include <limits>

#include "checks/Finding.h"
#include "core/Errors.h"

namespace varnel {

// Adding 32 maps only 'A' to 'Z' onto 'a' to 'z'; every byte of a multi-byte UTF-8 character is
// 0x80 or above, so such characters pass through unchanged.
std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

namespace {

bool IsAsciiWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

BookWords::BookWords(std::string_view text) : text_(text) {
    // Token offsets and lengths are 32-bit, so a text too large for them is refused before any
    // token is made.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) throw Error("Text too long for a check");
    tokens_.reserve(text.size() / 6);
    ids_.reserve(1 << 14);
    std::string lower;
    std::size_t i = 0, prevEnd = 0;
    bool first = true;
    const std::size_t n = text.size();
    while (i < n) {
        // Find the next word character.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = 1;
        bool word = IsAsciiWordByte(c);
        // A byte of 0x80 or above is decoded as UTF-8, and i then moves by the length found, so a
        // non-letter character is skipped whole.
        if (!word && c >= 0x80) word = IsLetterish(DecodeUtf8At(text, i, len));
        if (!word) {
            i += len;
            continue;
        }
        const std::size_t start = i;
        bool ascii = true;
        // Any other byte below 0x80 (blank, apostrophe, hyphen) ends the word, so "don't" gives
        // the two tokens "don" and "t".
        while (i < n) {
            const unsigned char d = static_cast<unsigned char>(text[i]);
            if (IsAsciiWordByte(d)) {
                ++i;
                continue;
            }
            if (d < 0x80) break;
            std::size_t l;
            if (!IsLetterish(DecodeUtf8At(text, i, l))) break;
            ascii = false;
            i += l;
        }
        // What stands between the previous word and this one.
        Gap gap = Gap::Start;
        if (!first) {
            const std::string_view between = text.substr(prevEnd, start - prevEnd);
            int lineEnds = 0;
            bool blanksOnly = true;
            for (std::size_t k = 0; k < between.size(); ++k) {
                const char b = between[k];
                // CR LF counts as one line end and a lone CR as one: " \r\n" gives one and stays
                // Blank, "\n\n" gives two and becomes Other.
                if (b == '\n' || (b == '\r' && (k + 1 >= between.size() || between[k + 1] != '\n')))
                    ++lineEnds;
                else if (b != ' ' && b != '\t' && b != '\r')
                    blanksOnly = false;
            }
            // Only a lone hyphen is Hyphen; "-\n" holds a line end as well, so it falls to Other.
            if (between == "-")
                gap = Gap::Hyphen;
            else if (blanksOnly && lineEnds <= 1)
                gap = Gap::Blank;
            else
                gap = Gap::Other;
        }
        first = false;
        lower.assign(text.substr(start, i - start));
        for (char& ch : lower)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
        auto it = ids_.find(std::string_view(lower));
        std::uint32_t id;
        // Ids follow first appearance and index forms_ and counts_ alike, so "The" and "THE" share
        // one id and one count.
        if (it == ids_.end()) {
            id = static_cast<std::uint32_t>(forms_.size());
            forms_.push_back(lower);
            counts_.push_back(0);
            ids_.emplace(lower, id);
        } else {
            id = it->second;
        }
        ++counts_[id];
        tokens_.push_back(
            {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i - start), id, gap, ascii});
        prevEnd = i;
    }
}

std::uint32_t BookWords::Find(std::string_view lower) const {
    auto it = ids_.find(lower);
    return it == ids_.end() ? kNone : it->second;
}

}  // namespace varnel
