// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "CleanupTestSupport.h"
#include "cleanup/LineTrim.h"

namespace varnel {
namespace {

using test::Apply;
using test::Escaped;

// One line in, one line out.
struct LineCase {
    const char* name;
    std::string in, out;
};

// Runs each case's single line through the transform alone and prints the escaped input on
// failure, since control bytes cannot be read otherwise.
void CheckLines(ListTransform transform, const std::vector<LineCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Apply(transform, {c.in}), Lines{c.out}) << Escaped(c.in);
    }
}

// TrimSpaces removes trailing bytes up to 32 and nothing else. Leading indentation and byte 160
// stay, and a blank line stays as an empty line instead of being deleted.
TEST(TrimSpaces, Cases) {
    CheckLines(TrimSpaces, {
                               {"spaces and a tab go", "text  \t", "text"},
                               {"a white-space line becomes empty, not deleted", "   ", ""},
                               {"leading white space stays", "  x", "  x"},
                               {"control codes are white space", "x\x01\x1F", "x"},
                               {"a no-break space (160) stays", "x\xA0", "x\xA0"},
                               {"an empty line stays", "", ""},
                           });
}

// A line is deleted when the whole of it is an optional sign and decimal digits, or a hex number
// after $, 0x or X, within 32 bits. 2147483647 and -2147483648 go, and so does $FFFFFFFF. The
// lines around it stay.
TEST(RemoveNumeric, DeletesWholeNumbers) {
    const char* numeric[] = {"12",  "  12", "-5",  "+7",         "007",         "-0",
                             "$1F", "0x1a", "X10", "2147483647", "-2147483648", "$FFFFFFFF"};
    for (const char* line : numeric) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Apply(RemoveNumericLines, {"a", line, "b"}), (Lines{"a", "b"}));
    }
}

// Any extra byte keeps the line: a leading tab, a trailing space, a dot, a comma or a byte above
// 127. So does a sign or prefix with no digits after it, an empty line, or a value one past the
// 32-bit range, as in 2147483648, -2147483649 and $100000000.
TEST(RemoveNumeric, KeepsEverythingElse) {
    const char* kept[] = {"12 ",        "\t12",       "12.", "1,000",      "- 5",
                          "+",          "$",          "0x",  "2147483648", "-2147483649",
                          "$100000000", "Chapter 12", "",    "\xB2",       "1\xA0"};
    for (const char* line : kept) {
        SCOPED_TRACE(Escaped(line));
        EXPECT_EQ(Apply(RemoveNumericLines, {"a", line, "b"}), (Lines{"a", line, "b"}));
    }
}

// Only the first run of ASCII digits at the very start of the line goes. A leading space, a sign
// or a byte above 127 keeps the digits.
TEST(DeleteInitialNumeric, Cases) {
    CheckLines(DeleteInitialNumeric, {
                                         {"leading digits go", "123abc", "abc"},
                                         {"only the first run goes", "12 34", " 34"},
                                         {"a space protects them", "  12", "  12"},
                                         {"a sign is no digit", "-5", "-5"},
                                         {"a line of digits becomes empty", "2024", ""},
                                         {"superscript two (178) is no digit", "\xB2x", "\xB2x"},
                                     });
}

// The mirror of the case above at the line's end: the last run of ASCII digits goes, and a sign or
// a trailing space before it stays.
TEST(DeleteTrailingNumeric, Cases) {
    CheckLines(DeleteTrailingNumeric, {
                                          {"trailing digits go", "Page 12", "Page "},
                                          {"a trailing space protects them", "abc123 ", "abc123 "},
                                          {"a line of digits becomes empty", "12", ""},
                                          {"a sign is no digit", "x-5", "x-"},
                                          {"superscript two (178) is no digit", "x\xB2", "x\xB2"},
                                      });
}

}  // namespace
}  // namespace varnel
