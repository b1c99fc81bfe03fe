// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace varnel {

namespace {

// 0x80 to 0x9F; every other byte is the character of the same number.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

}  // namespace

char32_t Cp1252ToUnicode(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
}

int UnicodeToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<int>(c);
    // The characters of 0x80 to 0x9F, sorted, for a binary search.
    static constexpr auto kSorted = [] {
        std::array<std::pair<char32_t, int>, 32> sorted{};
        for (int i = 0; i < 32; ++i) sorted[static_cast<std::size_t>(i)] = {kHigh[i], 0x80 + i};
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    const auto* at = std::lower_bound(kSorted.begin(), kSorted.end(), std::pair<char32_t, int>{c, 0});
    return at != kSorted.end() && at->first == c ? at->second : -1;
}

}  // namespace varnel
