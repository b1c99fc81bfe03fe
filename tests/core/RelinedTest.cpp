// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>

#include "TestSupport.h"
#include "core/LineEnds.h"
#include "core/TextRules.h"

namespace varnel {
namespace {

// Relined is the shortcut for JoinLines(SplitLines(text)) and must agree
// with it on every text: seeded random texts over the bytes that matter.
TEST(Relined, AgreesWithSplitThenJoin) {
    const char alphabet[] = {'a', '\r', '\n', '\0', '\xE9'};
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> pick(0, 4), length(0, 12);
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        for (int i = length(rng); i > 0; --i) text += alphabet[pick(rng)];
        ASSERT_EQ(Relined(text), JoinLines(SplitLines(text))) << test::Escaped(text);
        // The size a capacity check reads before relining.
        ASSERT_EQ(RelinedSize(text), Relined(text).size()) << test::Escaped(text);
        // Leaving the NULs out: what relining the text without them gives.
        NulBytes nuls;
        std::string withoutNuls = text;
        std::erase(withoutNuls, '\0');
        ASSERT_EQ(RelinedWithoutNuls(text, nuls), Relined(withoutNuls)) << test::Escaped(text);
        ASSERT_EQ(nuls.count, text.size() - withoutNuls.size());
        if (nuls.count) {
            ASSERT_EQ(nuls.first, text.find('\0'));
        }
    }
}

}  // namespace
}  // namespace varnel
