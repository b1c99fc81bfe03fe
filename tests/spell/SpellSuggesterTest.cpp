// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Corrections from the system's Hunspell dictionary, and the code page
// conversions they travel through.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "core/FileIO.h"
#include "spell/SpellSuggester.h"

namespace varnel {
namespace {

using test::Escaped;

// ConvertEncoding reports success as its return value and writes into out. The output is compared
// only for rows that expect success, since a refused conversion has no defined result.
TEST(SpellSuggester, Conversions) {
    struct Row {
        const char* name;
        std::string in;
        const char *from, *to;
        bool ok;
        std::string out;
    } rows[] = {
        {"e acute to UTF-8", "caf\xE9", "WINDOWS-1252", "UTF-8", true, "caf\xC3\xA9"},
        {"the euro sign, a byte Latin-1 lacks", "\x80", "WINDOWS-1252", "UTF-8", true, "\xE2\x82\xAC"},
        {"back from UTF-8", "na\xC3\xAFve", "UTF-8", "WINDOWS-1252", true, "na\xEFve"},
        {"a character the code page lacks is refused", "\xC4\x80", "UTF-8", "WINDOWS-1252", false, ""},
        {"an unknown encoding is refused", "a", "NO-SUCH-CODE", "UTF-8", false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string out;
        // Failure is expected both for a character the target code page cannot hold and for an
        // encoding name the converter does not know.
        EXPECT_EQ(ConvertEncoding(r.in, r.from, r.to, out), r.ok);
        if (r.ok) {
            EXPECT_EQ(Escaped(out), Escaped(r.out));
        }
    }
}

TEST(SpellSuggester, SuggestionsFromTheSystemDictionary) {
    // A dictionary base path with no files behind it gives an unavailable suggester. It is not an
    // error, and every Suggest call returns nothing.
    SpellSuggester missing("/nonexistent/xx_XX");
    EXPECT_FALSE(missing.Available());
    EXPECT_TRUE(missing.Suggest("wrod").empty());

    if (!FileExists(SpellSuggester::DefaultDictionary() + ".dic"))
        VARNEL_SKIP_UNLESS_CI("hunspell-en-us is not installed");
    SpellSuggester s;
    ASSERT_TRUE(s.Available());
    const auto words = s.Suggest("wrod");
    // With no limit given, at most 8 corrections come back.
    EXPECT_LE(words.size(), 8u);
    EXPECT_NE(std::find(words.begin(), words.end(), "word"), words.end());
    // The second argument caps the number of corrections, here to 2.
    EXPECT_LE(s.Suggest("wrod", 2).size(), 2u);
    // A correct word is not offered as its own correction.
    const auto naive = s.Suggest("naive");
    EXPECT_EQ(std::find(naive.begin(), naive.end(), "naive"), naive.end());
}

// Each row builds a one-word Hunspell dictionary whose .aff SET line names its encoding. Suggest
// must return UTF-8 whichever encoding the dictionary uses.
TEST(SpellSuggester, CorrectionsComeBackAsTheDocumentsUtf8) {
    // Small dictionaries in UTF-8 and in Latin-1, each holding "caf\xE9".
    struct Row {
        const char* name;
        std::string set, word;
    } rows[] = {
        {"a UTF-8 dictionary", "UTF-8", "caf\xC3\xA9"},
        {"a Latin-1 dictionary", "ISO8859-1", "caf\xE9"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::TempDir dir;
        // TRY lists the characters Hunspell tries when building corrections. "cafe" is one changed
        // letter away from the entry.
        WriteFileAtomic(dir.File("xx.aff"), "SET " + r.set + "\nTRY aefc\n");
        // The first line of a Hunspell .dic file is its entry count, here 1.
        WriteFileAtomic(dir.File("xx.dic"), "1\n" + r.word + "\n");
        SpellSuggester s(dir.File("xx"));
        EXPECT_EQ(s.Suggest("cafe"), std::vector<std::string>{"caf\xC3\xA9"});
    }
}

}  // namespace
}  // namespace varnel
