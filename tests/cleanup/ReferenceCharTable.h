// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The conversion table applied the slow, obvious way, entry by entry: the
// entry's character replaced in the joined lines (case ignored), the lines
// split again, then the next entry. The tests and the fuzzer compare
// ApplyCharTable with it.

#include <string>

#include "cleanup/CharCleanup.h"
#include "core/TextRules.h"
#include "core/Unicode.h"

namespace varnel::test {

inline Lines ReferenceConvert(const Lines& lines, const CharTable& table) {
    std::string text = JoinLines(lines);
    for (const auto& c : table) {
        std::string from, to;
        AppendUtf8(from, c.from);
        if (c.to != 0) AppendUtf8(to, c.to);
        text = JoinLines(SplitLines(ReplaceAll(text, from, to, Match::IgnoreCase)));
    }
    return SplitLines(text);
}

}  // namespace varnel::test
