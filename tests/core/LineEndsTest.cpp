// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>

#include "TestSupport.h"
#include "core/Editor.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/LineEnds.h"
#include "core/MemoryEditor.h"
#include "core/TextRules.h"

namespace varnel {
namespace {

using test::Escaped;

// Random texts over the bytes that matter, long enough for the scans of
// sixteen and sixty-four bytes, with a bias to plain letters so lines have
// some length.
std::string RandomText(std::mt19937& rng) {
    const char alphabet[] = {'a', 'b', 'a', '\r', '\n', '\0', '\xE9', 'a'};
    std::uniform_int_distribution<int> pick(0, 7), length(0, 200);
    std::string text;
    for (int i = length(rng); i > 0; --i) text += alphabet[pick(rng)];
    return text;
}

// The text through a LineEndWriter, cut into pieces at random places.
std::string WrittenInPieces(std::string_view text, LineEndWriter::Nul nul, std::mt19937& rng,
                            std::vector<std::size_t>* gains = nullptr) {
    std::string out;
    LineEndWriter writer(out, nul);
    writer.TrackGains(gains);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t piece = std::uniform_int_distribution<std::size_t>(0, text.size() - at)(rng);
        writer.Append(text.substr(at, piece));
        at += piece;
    }
    writer.Finish();
    return out;
}

TEST(LineEndWriter, AgreesWithConvertingTheWholeText) {
    std::mt19937 rng(7);
    for (int n = 0; n < 20000; ++n) {
        const std::string text = RandomText(rng);
        SCOPED_TRACE(Escaped(text));
        ASSERT_EQ(WrittenInPieces(text, LineEndWriter::Nul::EndsText, rng), NormalizeLineEnds(text));

        // NUL kept: as if it were any other byte (\x01 is not in the alphabet).
        std::string stand = text;
        for (char& c : stand) c = c == '\0' ? '\x01' : c;
        std::string expected = NormalizeLineEnds(stand);
        for (char& c : expected) c = c == '\x01' ? '\0' : c;
        std::vector<std::size_t> gains, expectedGains;
        ASSERT_EQ(WrittenInPieces(text, LineEndWriter::Nul::Kept, rng, &gains), expected);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' ? i == 0 || text[i - 1] != '\r'
                                : text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
                expectedGains.push_back(i);
        ASSERT_EQ(gains, expectedGains);
    }
}

// A book is relined in the buffer it was read into when that has room, in a
// new one when not: both give what the writer gives, NULs dropped and
// counted or ending the text.
TEST(LineEnds, AsEditorTextInPlaceAgreesWithTheWriter) {
    std::mt19937 rng(5);
    for (int n = 0; n < 20000; ++n) {
        const std::string text = RandomText(rng);
        SCOPED_TRACE(Escaped(text));
        NulBytes expectedNuls;
        const std::string withoutNuls = RelinedWithoutNuls(text, expectedNuls);
        std::string endsText = WrittenInPieces(text, LineEndWriter::Nul::EndsText, rng);
        if (!endsText.empty() && endsText.back() != '\n') endsText += "\r\n";
        for (const std::size_t room : {std::size_t{0}, text.size()}) {
            auto given = [&] {
                std::string bytes;
                bytes.reserve(text.size() + room);
                bytes.assign(text);
                return bytes;
            };
            NulBytes nuls;
            ASSERT_EQ(AsEditorText(given(), &nuls), withoutNuls) << room;
            ASSERT_EQ(nuls.count, expectedNuls.count);
            ASSERT_EQ(nuls.first, expectedNuls.first);
            ASSERT_EQ(AsEditorText(given(), nullptr), endsText) << room;
        }
        MemoryEditor editor;
        editor.AdoptText(text);
        ASSERT_EQ(editor.Text(), WrittenInPieces(text, LineEndWriter::Nul::EndsText, rng));
    }
}

TEST(LineEnds, IsEditorTextOnlyForNormalTextWithoutNul) {
    std::mt19937 rng(11);
    for (int n = 0; n < 20000; ++n) {
        const std::string text = RandomText(rng);
        const bool normal = text.find('\0') == std::string::npos && NormalizeLineEnds(text) == text;
        ASSERT_EQ(IsEditorText(text), normal) << Escaped(text);
        // Every text becomes one once normalised.
        ASSERT_TRUE(IsEditorText(NormalizeLineEnds(text))) << Escaped(text);
    }
    // A CR LF across the sixteen-byte blocks, and a last lone CR after them.
    EXPECT_TRUE(IsEditorText(std::string(15, 'x') + "\r\n" + std::string(20, 'y')));
    EXPECT_FALSE(IsEditorText(std::string(31, 'x') + "\r"));
    EXPECT_FALSE(IsEditorText(std::string(16, 'x') + "\n" + std::string(20, 'y')));
    // The same across the sixty-four-byte blocks, and a fault in the second.
    EXPECT_TRUE(IsEditorText(std::string(63, 'x') + "\r\n" + std::string(70, 'y')));
    EXPECT_FALSE(IsEditorText(std::string(63, 'x') + "\rz" + std::string(70, 'y')));
    EXPECT_FALSE(IsEditorText(std::string(127, 'x') + "\r"));
    EXPECT_FALSE(IsEditorText(std::string(100, 'x') + std::string(1, '\0') + std::string(70, 'y')));
}

TEST(LineEnds, ReadFileRelinedIsRelinedOfTheBytes) {
    test::TempDir dir;
    const std::string path = dir.File("book.txt");
    // Pieces of the read are 128 KiB: put line ends of every kind there.
    const std::size_t piece = 1 << 17;
    std::string big(3 * piece + 5, 'w');
    big[piece - 1] = '\r';
    big[piece] = '\n';
    big[2 * piece - 1] = '\r';
    big[2 * piece] = 'z';
    big[3 * piece - 1] = '\n';
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"no last line end", "one\ntwo"},
        {"lone CR at the end", "one\r"},
        {"NUL ends the text", std::string("ab\r\ncd\0ef\n", 10)},
        {"line ends at the read's piece boundaries", big},
        {"generated book with LF",
         [] {
             std::string b = test::MakeBook(300000);
             std::string lf;
             for (char c : b)
                 if (c != '\r') lf += c;
             return lf;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileAtomic(path, c.bytes);
        const std::string read = ReadFileRelined(path);
        EXPECT_TRUE(read == Relined(c.bytes)) << Escaped(read.substr(0, 100));
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
    }
    EXPECT_THROW(ReadFileRelined(dir.File("missing.txt")), EFOpenError);
    EXPECT_THROW(ReadFileRelined(dir.path()), EFOpenError);
}

TEST(MemoryEditor, AdoptTextGivesWhatSetTextGives) {
    for (const std::string& text :
         {std::string("a\r\nb\r\n"), std::string("a\nb\rc"), std::string("a\0b", 3), std::string()}) {
        SCOPED_TRACE(Escaped(text));
        MemoryEditor set, adopted;
        set.SetText("old");
        adopted.SetText("old");
        set.SetText(text);
        adopted.AdoptText(text);
        EXPECT_EQ(adopted.Text(), set.Text());
        EXPECT_EQ(adopted.TextView(), set.Text());
        EXPECT_EQ(adopted.Changes(), set.Changes());
        EXPECT_TRUE(adopted.HoldsEditorText() && set.HoldsEditorText());
    }
}

// HoldsEditorText, which lets a save skip its look at the line ends, is
// never true of a text that is not the editor's own.
TEST(MemoryEditor, HoldsEditorTextOnlyWhenItIs) {
    struct Case {
        const char* name;
        std::size_t at, length;
        std::string piece;
    } cases[] = {
        {"a lone LF typed", 1, 0, "\n"},
        {"a CR LF split by a letter", 2, 0, "x"},
        {"a CR LF pasted", 1, 0, "\r\n"},
        {"a word replaced", 0, 1, "word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryEditor editor;
        editor.AdoptEditorText("ab\r\ncd\r\n");
        ASSERT_TRUE(editor.HoldsEditorText());
        editor.Select(c.at, c.length);
        editor.ReplaceSelection(c.piece);
        EXPECT_TRUE(!editor.HoldsEditorText() || IsEditorText(editor.TextView())) << Escaped(editor.Text());
        editor.SetText(editor.Text());
        EXPECT_TRUE(editor.HoldsEditorText() && IsEditorText(editor.TextView())) << Escaped(editor.Text());
    }
}

}  // namespace
}  // namespace varnel
