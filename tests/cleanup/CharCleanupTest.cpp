// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The Characters menu's clean-up commands, the conversion table and Add
// Conversion's file work.

#include <gtest/gtest.h>

#include <random>

#include "CleanupTestSupport.h"
#include "ReferenceCharTable.h"
#include "cleanup/CharCleanup.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Unicode.h"

namespace varnel {
namespace {

using test::Escaped;

// Each case below makes its own TempDir, so no table written here carries over from one case to
// the next.
void WriteTable(const test::TempDir& dir, std::string_view content) {
    WriteFileAtomic(dir.File(kCharTableName), content);
}

// ---- Conv Extended Ascii through the command table ----

TEST(ConvExtendedAscii, Table) {
    // Texts are Windows-1252 bytes passed through test::Ansi before use. Each hex escape is split
    // from the letter after it, since "\x93b" would be read as one longer escape. Entries apply in
    // order: with 147=34 then 34=39, the 0x93 first becomes a double quote, then becomes a single
    // quote along with the text's own double quote, giving a'b'. In the hex row, 321 keeps its low
    // eight bits, 321 - 256 = 65, an A. The entry -1 keeps 255, so ÿ and its other case 0x9F both
    // become 63.
    struct Case {
        const char* name;
        const char* table;  // nullptr: no chars.ext
        std::string text, result;
    } cases[] = {
        {"no chars.ext leaves the text", nullptr,
         "a\x93"
         "b\r\n",
         "a\x93"
         "b\r\n"},
        {"147=34 then 34=39 turns 147 into 39", "147=34\r\n34=39\r\n",
         "a\x93"
         "b\"\r\n",
         "a'b'\r\n"},
        {"97=65 converts both letter cases", "97=65", "aAb\r\n", "AAb\r\n"},
        {"233 also converts 201", "233=101", "\xE9\xC9\r\n", "ee\r\n"},
        {"a later entry for the other case finds nothing", "97=120\r\n65=121", "aA\r\n", "xx\r\n"},
        {"leading spaces are allowed", " 65=66", "A\r\n", "B\r\n"},
        {"hex codes and the low eight bits", "$93=321\r\n-1=63", "\x93\xFF\x9F\r\n", "A??\r\n"},
        {"a to code of 0 removes the character", "173=0",
         "co\xAD"
         "op\xAD\r\n",
         "coop\r\n"},
        {"an entry to LF splits the line", "124=10", "a|b\r\n", "a\r\nb\r\n"},
        {"an entry from CR leaves a space before each line end", "13=32", "a\r\nb\r\n", "a \r\nb \r\n"},
        {"an entry from CR to LF doubles every line end", "13=10", "a\r\nb\r\n", "a\r\n\r\nb\r\n\r\n"},
        {"removing LF leaves CR as the line end", "10=0\r\n98=120", "a\r\nb\r\n", "a\r\nx\r\n"},
        {"an entry after a line-end entry sees the new lines", "124=13\r\n13=45", "a|b\r\nc\r\n",
         "a-\r\nb-\r\nc-\r\n"},
    };
    // Entries naming characters as U+XXXX, on UTF-8 text.
    struct Utf8Case {
        // These strings are UTF-8 already and go to the editor unconverted. U+03A9 also catches
        // its lowercase ω, and 233=U+0101 turns both é and É into ā.
        const char* name;
        const char* table;
        const char* text;
        const char* result;
    } utf8Cases[] = {
        {"U+ on both sides, Ω and ω alike", "U+03A9=U+2126", "\u03A9\u03C9x\r\n", "\u2126\u2126x\r\n"},
        {"a code entry to a character outside Windows-1252", "233=U+0101", "caf\u00E9 \u00C9\r\n",
         "caf\u0101 \u0101\r\n"},
        {"U+ for a Windows-1252 character is its code", "U+00e9=101", "\u00E9\u00C9\r\n", "ee\r\n"},
        {"a later entry converts an earlier entry's character", "97=U+03B1\r\nU+0391=U+1F600", "a\u03B1\r\n",
         "\U0001F600\U0001F600\r\n"},
        {"U+0000 removes, characters beyond the BMP too", "U+1F600=U+0000\r\nu+2260=61",
         "a\U0001F600\u2260b\r\n", "a=b\r\n"},
        {"a character outside Windows-1252 leaves code entries alone", "83=88\r\n73=88", "\u017F\u0131sS\r\n",
         "\u017F\u0131XX\r\n"},
        {"an entry to U+000A splits the line", "U+2028=U+000A", "a\u2028b\r\n", "a\r\nb\r\n"},
    };
    // Every UTF-8 case has a table, so it is written unconditionally into a fresh folder that the
    // bench's dataDir points at.
    for (const auto& c : utf8Cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        WriteTable(dir, c.table);
        test::CommandBench bench;
        bench.dataDir = dir.path();
        bench.editor.SetText(c.text);
        EXPECT_EQ(Escaped(bench.Run("Conv Extended Ascii")), Escaped(c.result));
    }
    // Input and expected text both go through test::Ansi. Both sides are shown escaped, so high or
    // control bytes are readable in a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        if (c.table) WriteTable(dir, c.table);
        test::CommandBench bench;
        bench.dataDir = dir.path();
        bench.editor.SetText(test::Ansi(c.text));
        std::string got = bench.Run("Conv Extended Ascii");
        EXPECT_EQ(Escaped(got), Escaped(test::Ansi(c.result)));
        // Panel 1 must receive exactly the state word and then Idle, also in the case without a
        // table.
        EXPECT_EQ(bench.status.panels[1], (std::vector<std::string>{"Trimming", "Idle"}));
    }
}

// A bad entry anywhere aborts the whole command, so even the good 65=66 before the empty line is
// never applied. A line without '=' has the line minus its first character as its to part, read
// before the from part. So "abc" fails on "bc", and "65" passes its to part but fails on an empty
// from part.
TEST(ConvExtendedAscii, BadEntryStopsWithItsTextAndLeavesTheDocument) {
    struct Case {
        const char* name;
        const char* table;
        const char* message;
    } cases[] = {
        {"a space before the =", "65 =66", "'65 ' is not a valid integer value"},
        {"a space at the end", "65=66 ", "'66 ' is not a valid integer value"},
        {"the to part is read first", "x=y", "'y' is not a valid integer value"},
        {"a line without = has the line less its first character as to part", "abc",
         "'bc' is not a valid integer value"},
        {"a line without = and a good to part fails on its empty from part", "65",
         "'' is not a valid integer value"},
        {"an empty line, after a good entry that is dropped", "65=66\r\n\r\n66=67",
         "'' is not a valid integer value"},
        {"a value beyond 32 bits", "4294967296=1", "'4294967296' is not a valid integer value"},
        {"U+ without digits", "65=U+",
         "'U+' is not a valid character: U+ takes one to six hexadecimal digits "
         "naming a character up to U+10FFFF, not a surrogate"},
        {"U+ beyond U+10FFFF", "U+110000=65",
         "'U+110000' is not a valid character: U+ takes one to six "
         "hexadecimal digits naming a character up to U+10FFFF, not a "
         "surrogate"},
        {"a surrogate", "U+D800=65",
         "'U+D800' is not a valid character: U+ takes one to six hexadecimal "
         "digits naming a character up to U+10FFFF, not a surrogate"},
        {"not hexadecimal", "U+00G1=65",
         "'U+00G1' is not a valid character: U+ takes one to six "
         "hexadecimal digits naming a character up to U+10FFFF, not a "
         "surrogate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        WriteTable(dir, c.table);
        test::CommandBench bench;
        bench.dataDir = dir.path();
        bench.editor.SetText("ABC\r\n");
        // Cleared after SetText, so a true value afterwards could only come from the failed
        // command.
        bench.doc.Modified = false;
        // A missing throw is reported by ADD_FAILURE. An exception of another type is not caught
        // here and ends the test with an error.
        try {
            bench.Run("Conv Extended Ascii");
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // Even on the failure path the text is untouched, panel 1 ends with Idle and the editor is
        // no longer busy.
        EXPECT_EQ(bench.editor.Text(), "ABC\r\n");
        EXPECT_FALSE(bench.doc.Modified);
        EXPECT_EQ(bench.status.panels[1].back(), "Idle");
        EXPECT_FALSE(bench.editor.Busy());
    }
}

// A table that exists but cannot be opened is reported as EFOpenError rather than treated as
// absent, and the high byte stays unconverted.
TEST(ConvExtendedAscii, UnreadableTableIsReportedAndTheTextStays) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.File(kCharTableName));  // exists, cannot be read as a file
    test::CommandBench bench;
    bench.dataDir = dir.path();
    bench.editor.SetText("\x93x\r\n");
    EXPECT_THROW(bench.Run("Conv Extended Ascii"), EFOpenError);
    EXPECT_EQ(bench.editor.Text(), "\x93x\r\n");
}

// Compares ApplyCharTable with test::ReferenceConvert on 4000 random tables of zero to six
// entries. The fixed seed makes every round repeatable. A failure prints the round, the table as
// decimal from=to pairs and the escaped text.
TEST(ConvExtendedAscii, ComposedMapEqualsEntryByEntryOnRandomTables) {
    // Characters chosen to collide: both letter cases, CR, LF, removal, the
    // Windows-1252 pairs é/É and ÿ/Ÿ, and outside Windows-1252 Ω/ω, ā/Ā and
    // the long s (which matches only itself).
    const char32_t codes[] = {0,    10,   13,     32,   'a',   'A',   'b',   's',   39,    34,
                              0xE9, 0xC9, 0x201C, 0xFF, 0x178, 0x3A9, 0x3C9, 0x101, 0x100, 0x17F};
    const char32_t textChars[] = {'a',  'A',   'b', ' ', '\r', '\n',  0xE9,  0xC9,  0x201C,
                                  0xFF, 0x178, 39,  34,  's',  0x3A9, 0x3C9, 0x101, 0x17F};
    std::mt19937 rng(20261216);
    auto pick = [&rng](const auto& from) { return from[rng() % std::size(from)]; };
    int withLineEnds = 0;
    for (int round = 0; round < 4000; ++round) {
        CharTable table(rng() % 7);
        bool lineEnds = false;
        for (auto& c : table) {
            c = {pick(codes), pick(codes)};
            lineEnds = lineEnds || c.from == 10 || c.from == 13 || c.to == 10 || c.to == 13;
        }
        withLineEnds += lineEnds;
        std::string text;
        // Zero to 39 characters, each appended as UTF-8. Some texts are empty, and multi-byte
        // characters such as Ω, ā and the long s mix with ASCII.
        for (std::size_t n = rng() % 40; n > 0; --n) {
            AppendUtf8(text, pick(textChars));
            // Now and then a run of ASCII longer than the sixteen bytes the
            // fast paths take at a time.
            if (rng() % 16 == 0) text.append(17 + rng() % 20, 'b');
        }
        const Lines lines = SplitLines(text);
        Lines got = lines;
        ApplyCharTable(got, table);
        Lines want = test::ReferenceConvert(lines, table);
        if (got != want) {
            std::string entries;
            for (const auto& c : table) entries += std::to_string(c.from) + "=" + std::to_string(c.to) + " ";
            FAIL() << "round " << round << " table " << entries << " text " << Escaped(text) << "\n got "
                   << test::Show(got) << "\nwant " << test::Show(want);
        }
    }
    // Two of the twenty codes are LF and CR, so one entry touches a line end with chance 1 -
    // (18/20)^2 = 0.19. Averaged over tables of 0 to 6 entries, about 42% of rounds qualify, near
    // 1700, well above 1000.
    EXPECT_GT(withLineEnds, 1000);  // the fallback was exercised too
}

// From parts are stored as code points: 150 becomes U+2013, and 147 and 148 become U+201C and
// U+201D. To parts keep their numbers, and $22 reads as hex 34. Lines may end in CR LF or LF
// alone, and spaces before an entry or after '=' are accepted.
TEST(CharTable, ParsesEntriesInOrder) {
    // Codes are Windows-1252's; U+ names the character itself.
    EXPECT_EQ(ParseCharTable("150=45\r\n147=34\n148=$22\r\nU+03A9= u+2126\r\n 233=U+10FFFF"),
              (CharTable{{0x2013, 45}, {0x201C, 34}, {0x201D, 34}, {0x3A9, 0x2126}, {0xE9, 0x10FFFF}}));
    EXPECT_THROW(ParseCharTable("65=66=67"), EConvertError);  // a second = belongs to the to part
}

// ---- the other three commands ----

TEST(CharCommands, Tables) {
    // Each byte from 128 to 255 becomes one space, so a line keeps its byte length: "caf\xE9"
    // turns into "caf ".
    test::CheckTable(DeleteExtendedAscii, {
                                              {"a high byte becomes a space, the length stays",
                                               {"caf\xE9", "plain", ""},
                                               {"caf ", "plain", ""}},
                                              {"every high byte, 128 to 255", {"\x80x\xFF\x93"}, {" x  "}},
                                          });
    // Only the space character counts: each run of two or more spaces becomes one. Tabs are
    // neither removed nor merged, so in "a \t  b" only the two spaces after the tab shrink.
    test::CheckTable(RemoveExtraSpaces,
                     {
                         {"a run inside a line", {"a     b"}, {"a b"}},
                         {"at the start and at the end", {"    start", "end   "}, {" start", "end "}},
                         {"tabs and other white space stay", {"a \t  b\t\tc"}, {"a \t b\t\tc"}},
                         {"a line of spaces alone", {"      "}, {" "}},
                     });
    // Quotes beside a space or a line end turn double, and then s, double quote, space turns back.
    // In 'yes' the closing quote becomes double, then reverts because yes ends in s. That match
    // ignores case and writes a small s, so BOYS' becomes BOYs'. A quote at the very start of the
    // text has no line end before it and stays.
    test::CheckTable(
        SingleToDoubleQuotes,
        {
            {"no: double quotes around it",
             {"x", "He said, 'no' and left."},
             {"x", "He said, \"no\" and left."}},
            {"yes: the quote after the s turns back",
             {"x", "He said, 'yes' and left."},
             {"x", "He said, \"yes' and left."}},
            {"an apostrophe stays", {"It's"}, {"It's"}},
            {"the plural possessive stays", {"the boys' toys"}, {"the boys' toys"}},
            {"the first line keeps its opening quote", {"'Tis so", "'Tis so"}, {"'Tis so", "\"Tis so"}},
            {"the first line's quote followed by a space turns", {"' x"}, {"\" x"}},
            {"a quote at the end of the last line", {"said 'hi'"}, {"said \"hi\""}},
            {"a capital S becomes small", {"the BOYS' own"}, {"the BOYs' own"}},
            {"a genuine closing double quote after s", {"\"yes\" he"}, {"\"yes' he"}},
        });
}

// The literal procedures, for a seeded comparison with the one-pass ones.
Lines ReferenceExtraSpaces(const Lines& lines) {
    // Repeats the replacement over the joined text until no double space is left, splitting and
    // joining after each pass. Any run ends as one space.
    std::string text = JoinLines(lines);
    while (text.find("  ") != std::string::npos)
        text = JoinLines(SplitLines(ReplaceAll(text, "  ", " ", Match::Exact)));
    return SplitLines(text);
}

// Five case-insensitive replacements in order: a quote before a line end, after a line end, before
// a space, after a space, and finally s" plus space back to s' plus space. The last step must come
// last, since it undoes the earlier ones after an s.
Lines ReferenceQuotes(const Lines& lines) {
    const char* steps[5][2] = {
        {"'\r\n", "\"\r\n"}, {"\r\n'", "\r\n\""}, {"' ", "\" "}, {" '", " \""}, {"s\" ", "s' "}};
    std::string text = JoinLines(lines);
    for (auto& s : steps) text = JoinLines(SplitLines(ReplaceAll(text, s[0], s[1], Match::IgnoreCase)));
    return SplitLines(text);
}

// Random texts of up to 29 characters, drawn from an alphabet where two of the nine entries are
// spaces. So space runs, quotes beside s or S, tabs and LF breaks meet often. ASSERT stops at the
// first text that differs.
TEST(CharCommands, OnePassEqualsTheStepByStepProcedure) {
    const char alphabet[] = {' ', ' ', '\'', '"', 's', 'S', 'x', '\t', '\n'};
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 30, ' ');
        for (char& ch : text) ch = alphabet[rng() % std::size(alphabet)];
        const Lines lines = SplitLines(text);
        SCOPED_TRACE(Escaped(text));
        ASSERT_EQ(test::Apply(RemoveExtraSpaces, lines), ReferenceExtraSpaces(lines));
        ASSERT_EQ(test::Apply(SingleToDoubleQuotes, lines), ReferenceQuotes(lines));
    }
}

// One text gives each command work: an a for the 97=98 table, a double space, single quotes and a
// high byte. Each command must change it with one write-back, put its state word then Idle in
// panel 1, and leave panel 2 empty.
TEST(CharCommands, StateWordsOneWriteAndNoProgress) {
    struct Case {
        const char* caption;
        const char* word;
    } cases[] = {{"Conv Extended Ascii", "Trimming"},
                 {"Delete Extended Ascii", "Removing"},
                 {"Remove Extra Spaces", "Removing"},
                 {"Single 2 Double Quotes", "Formatting"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        test::TempDir dir;
        WriteTable(dir, "97=98");
        test::CommandBench bench;
        bench.dataDir = dir.path();
        bench.editor.SetText("a  'b' \xE9\r\n");
        bench.Run(c.caption);
        EXPECT_NE(bench.editor.Text(), "a  'b' \xE9\r\n");
        EXPECT_EQ(bench.editor.Changes(), 2u);  // the SetText above, and the one write-back
        EXPECT_EQ(bench.status.panels[1], (std::vector<std::string>{c.word, "Idle"}));
        EXPECT_TRUE(bench.status.panels[2].empty());
    }
}

// The bench's editor is given no text here, and the result must stay empty rather than gain a line
// end.
TEST(CharCommands, EmptyTextStaysEmpty) {
    for (const char* caption : {"Remove Extra Spaces", "Single 2 Double Quotes", "Delete Extended Ascii"}) {
        SCOPED_TRACE(caption);
        test::CommandBench bench;
        EXPECT_EQ(bench.Run(caption), "");
    }
}

// ---- Add Conversion's file work ----

TEST(AddConversion, AppendsOrRefuses) {
    // Duplicates are found by the text before the first '=' compared with the new entry's
    // spelling. So "065" and " 65" do not block 65, but "65==1" does. Windows-1252 characters are
    // written as their codes, 0x201C as 147. Others are written as U+ with four or more uppercase
    // hex digits. The appended entry always ends in CR LF.
    struct Case {
        const char* name;
        const char* before;  // nullptr: no file
        char32_t from, to;
        bool added;
        std::string after;
    } cases[] = {
        {"a new file", nullptr, 120, 97, true, "120=97\r\n"},
        {"appended last, the others kept", "150=45\r\n147=34\r\n", 120, 97, true,
         "150=45\r\n147=34\r\n120=97\r\n"},
        {"a last line without a line end gets one", "150=45", 120, 97, true, "150=45\r\n120=97\r\n"},
        {"LF line ends are kept as they are", "150=45\n", 120, 97, true, "150=45\n120=97\r\n"},
        {"leading zeros make another entry", "065=1\r\n 65=2\r\n", 65, 66, true,
         "065=1\r\n 65=2\r\n65=66\r\n"},
        {"an existing entry refuses", "1=2\r\n65=1\r\n", 65, 66, false, "1=2\r\n65=1\r\n"},
        {"the from part ends at the first =", "65==1\r\n", 65, 66, false, "65==1\r\n"},
        {"Windows-1252 characters by code", nullptr, 0x201C, 0xE9, true, "147=233\r\n"},
        {"other characters as U+", nullptr, 0x3A9, 0x1F600, true, "U+03A9=U+1F600\r\n"},
        {"a U+ entry to a code", "U+03A9=87\r\n", 0x101, 97, true, "U+03A9=87\r\nU+0101=97\r\n"},
        {"an existing U+ entry refuses", "U+03A9=87\r\n", 0x3A9, 79, false, "U+03A9=87\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        if (c.before) WriteTable(dir, c.before);
        EXPECT_EQ(AddConversion(dir.path(), c.from, c.to), c.added);
        EXPECT_EQ(Escaped(ReadFileBytes(dir.File(kCharTableName))), Escaped(c.after));
    }
    // The refusal message names the character the same way the file does: a code inside
    // Windows-1252, U+ outside it.
    EXPECT_EQ(ConversionExistsMessage(65),
              "A conversion for Character 65 already exists.\r\nPlease edit CHAR.EXT manually.");
    EXPECT_EQ(ConversionExistsMessage(0x3A9),
              "A conversion for Character U+03A9 already exists.\r\nPlease edit CHAR.EXT manually.");
}

// A folder at the table's path makes reading fail with EFOpenError. A data folder that does not
// exist makes the write fail with EWriteError, and that folder is not created along the way.
TEST(AddConversion, FailuresLeaveTheTableWhole) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.File(kCharTableName));
    EXPECT_THROW(AddConversion(dir.path(), 65, 66), EFOpenError);
    EXPECT_THROW(AddConversion(dir.File("no such folder"), 65, 66), EWriteError);
    EXPECT_FALSE(FileExists(dir.File("no such folder")));
}

}  // namespace
}  // namespace varnel
