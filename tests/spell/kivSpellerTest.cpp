// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The spell checker without its window: lookups, words, and the walk from one
// unlisted word to the next driven by a scripted dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Unicode.h"
#include "spell/kivSpeller.h"

namespace varnel {
namespace {

using test::Escaped;
using test::TempDir;

// Writes english.dic and, when given, user.dic into dir, then loads both. LoadUserDictionary is
// called even when no user.dic was written. That still gives the checker a user list path: Walk
// relies on it to show Add and to create the file on Skip All.
TkivSpeller SpellerWith(const TempDir& dir, const std::string& mainList,
                        const std::string* userList = nullptr) {
    WriteFileAtomic(dir.File("english.dic"), mainList);
    // A pointer to an empty string still writes a 0-byte user.dic, while nullptr writes none.
    if (userList) WriteFileAtomic(dir.File("user.dic"), *userList);
    TkivSpeller s;
    s.LoadMainDictionary(dir.File("english.dic"));
    s.LoadUserDictionary(dir.File("user.dic"));
    return s;
}

// Lookups match whole entries only, with capitals folded. An entry's tail, a word's start, a
// longer word and a bare suffix are all unknown. LF and CRLF line ends count, and so does a last
// line without one. The user list counts, U+2019 is treated as the apostrophe, and accents are
// kept.
TEST(kivSpeller, Lookups) {
    struct Row {
        const char* name;
        std::string mainList, userList, word;
        bool known;
    } rows[] = {
        {"an entry is known", "bat\r\ncat\r\n", "", "cat", true},
        {"capitals fold to the entry", "bat\r\ncat\r\n", "", "CaT", true},
        {"the end of a later entry is no word", "bat\r\ncat\r\n", "", "at", false},
        {"a word's start is no word", "there\r\n", "", "ther", false},
        {"a longer word is no entry", "cat\r\n", "", "cats", false},
        {"a suffix alone is no word", "nation\r\nthing\r\n", "", "ation", false},
        {"the first entry counts without a line break before it", "apple\r\nbat\r\nbee\r\n", "", "bat", true},
        {"the last entry counts without a line end", "bat\r\ncat", "", "cat", true},
        {"lone LF line ends count too", "bat\ncat\n", "", "bat", true},
        {"an entry of the user list is known", "bat\r\n", "zebu\r\n", "Zebu", true},
        {"the user list's capitals fold too", "bat\r\n", "Zebu\r\n", "zebu", true},
        {"an empty line is no entry", "bat\r\n\r\ncat\r\n", "", "", false},
        {"an accented entry is known in capitals", "caf\u00E9\r\n", "", "CAF\u00C9", true},
        {"capitals beyond Latin-1 fold too", "\u03C9mega\r\n", "", "\u03A9MEGA", true},
        {"U+2019 looks up as the plain apostrophe", "don't\r\n", "", "Don\u2019t", true},
        {"an accented letter is not its plain one", "cafe\r\n", "", "caf\u00E9", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir dir;
        // Every row passes its user list, so an empty one writes a 0-byte user.dic rather than
        // none.
        TkivSpeller s = SpellerWith(dir, r.mainList, &r.userList);
        EXPECT_EQ(s.IsKnown(r.word), r.known) << r.word;
    }
}

// After the copy and the move, the checker moved from is reused by loading a new list into it.
TEST(kivSpeller, CopiedAndMovedCheckersStillLookUp) {
    // A short list lives inside its string; the sets' views must not point
    // into the checker that was copied or moved from, which goes on to load
    // another list.
    TempDir dir;
    TkivSpeller original = SpellerWith(dir, "cat\r\n");
    TkivSpeller copy = original;
    TkivSpeller moved = std::move(original);
    WriteFileAtomic(dir.File("english.dic"), "dog\r\n");
    // Loading again replaces the old list instead of adding to it, as the last check shows.
    original.LoadMainDictionary(dir.File("english.dic"));
    EXPECT_TRUE(copy.IsKnown("cat"));
    EXPECT_TRUE(moved.IsKnown("cat"));
    EXPECT_TRUE(original.IsKnown("dog"));
    EXPECT_FALSE(original.IsKnown("cat"));
}

// The main list knows "café", "don't" and "ok", so only the other words are reported. Each report
// carries its line, its column counted in characters, and a byte offset.
TEST(kivSpeller, WordsAreRunsOfLettersWithInnerApostrophes) {
    TempDir dir;
    TkivSpeller s = SpellerWith(dir, "caf\u00E9\r\ndon't\r\nok\r\n");
    struct Row {
        const char* name;
        const char* text;
        std::vector<std::string> unlisted;  // "LINE:COLUMN WORD"
    } rows[] = {
        {"accented words are one word each; the list's accented word is known",
         "Caf\u00E9 na\u00EFve",
         {"1:6 na\u00EFve"}},
        {"inner apostrophes belong to the word, the typographic one too",
         "Don't don\u2019t o'clock",
         {"1:13 o'clock"}},
        {"an apostrophe at a word's edge separates", "'ok' boys' 'tis", {"1:6 boys", "1:13 tis"}},
        {"Greek letters and sharp s are letters; columns count characters",
         "\u03A9mega ok stra\u00DFe",
         {"1:1 \u03A9mega", "1:10 stra\u00DFe"}},
        {"digits, hyphens, dashes and a lone CR or LF separate words",
         "ok-Xy9z\rok\u2014ok\nQ",
         {"1:4 Xy", "1:7 z", "3:1 Q"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> got;
        for (const auto& u : s.UnlistedWords(r.text))
            got.push_back(std::to_string(u.line) + ":" + std::to_string(u.column) + " " + u.word);
        EXPECT_EQ(got, r.unlisted);
    }
    // The byte offset beside the character column, for the editor's positions.
    const auto found = s.UnlistedWords("\u03A9mega ok stra\u00DFe");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].offset, 0u);
    // "Ωmega" takes 6 bytes because Ω takes two in UTF-8. Adding " ok " puts "straße" at byte
    // offset 10, while its character column is also 10 because columns count from 1.
    EXPECT_EQ(found[1].offset, 10u);
}

// BuildIndex holds one entry per letter a to z. In "apple\r\nbat\r\ncat\r\n" the CR before "bat"
// is the sixth character, so b gets 6, and the CR before "cat" is the eleventh, so c gets 11.
// Letters d to z have no group, so each repeats c's 11 up to index[25].
TEST(kivSpeller, IndexOfTheDataModel) {
    // The CR before each letter's group, from 1; letters without a group take
    // the previous letter's entry.
    auto index = BuildIndex("apple\r\nbat\r\ncat\r\n");
    EXPECT_EQ(index[0], 1);
    EXPECT_EQ(index[1], 6);
    EXPECT_EQ(index[2], 11);
    EXPECT_EQ(index[25], 11);
}

// A dialog whose user follows a script: "skip", "change:TEXT", "add:TEXT",
// "type:TEXT" (into the edit box only), "skipall", "cancel".
struct ScriptedView : SpellerView {
    // The checker whose SkipWord, ChangeWord and AddWord the script calls, just as a dialog's
    // buttons would.
    TkivSpeller& speller;
    std::vector<std::string> script;
    // Collects "word|look-ahead" for each word the checker shows, in order.
    std::vector<std::string>* shown;
    bool* addVisible = nullptr;  // where SetAddVisible reports, when given
    // Set by CloseOk, which the checker calls once no unlisted word is left. Execute stops reading
    // the script when it is set.
    bool closedOk = false;
    // Stands in for the dialog's edit box. ShowWord fills it with the word, and a script step's
    // text after the colon overwrites it.
    std::string edit;

    ScriptedView(TkivSpeller& s, std::vector<std::string> steps, std::vector<std::string>* log)
        : speller(s), script(std::move(steps)), shown(log) {}
    void SetAddVisible(bool visible) override {
        if (addVisible) *addVisible = visible;
    }
    // Putting the word into the edit box means a Change with nothing typed would change the word
    // to itself.
    void ShowWord(const std::string& word, const std::string& context) override {
        shown->push_back(word + "|" + context);
        edit = word;
    }
    std::string EditText() const override { return edit; }
    void SetEditText(const std::string& text) override { edit = text; }
    void CloseOk() override { closedOk = true; }
    // Each step's text goes into the edit box before its verb acts. "type" matches no verb, so it
    // only edits. "skipall" returns true and "cancel" returns false, which tell Check to keep or
    // to drop the edits. If the script runs out while the dialog is still open, the test fails.
    bool Execute() override {
        for (const std::string& step : script) {
            if (closedOk) break;
            const auto colon = step.find(':');
            const std::string verb = step.substr(0, colon);
            if (colon != std::string::npos) edit = step.substr(colon + 1);
            if (verb == "skip") speller.SkipWord();
            if (verb == "change") speller.ChangeWord();
            if (verb == "add") speller.AddWord();
            if (verb == "skipall") return true;
            if (verb == "cancel") return false;
        }
        EXPECT_TRUE(closedOk) << "the script ended with the dialog still open";
        return closedOk;
    }
};

// The main list is "cat" and "the". Each shown entry pairs the word with the text from that word
// onward, cut to 75 characters. For "xq " followed by 80 a's, that is "xq " plus 72 a's.
TEST(kivSpeller, Walk) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> script;
        std::vector<std::string> shown;  // word|look-ahead, in order
        std::string result;
        const char* userFile;  // user.dic after the check, or nullptr: none written
    } rows[] = {
        {"no unlisted word: no dialog, text as it was", "The cat.\r\n", {}, {}, "The cat.\r\n", nullptr},
        {"Skip steps to each unlisted word and the last ends with OK",
         "Teh cat teh\r\n",
         {"skip", "skip"},
         {"Teh|Teh cat teh\r\n", "teh|teh\r\n"},
         "Teh cat teh\r\n",
         nullptr},
        {"Change: the next word looked at is the one after the change, the change is not looked up",
         "teh cat wrod\r\n",
         {"change:zzq", "skip"},
         {"teh|teh cat wrod\r\n", "wrod|wrod\r\n"},
         "zzq cat wrod\r\n",
         nullptr},
        {"Change with an empty edit box stays on the word",
         "teh cat\r\n",
         {"change:", "change:the"},
         {"teh|teh cat\r\n"},
         "the cat\r\n",
         nullptr},
        {"Skip drops what was typed",
         "teh cat\r\n",
         {"type:the", "skip"},
         {"teh|teh cat\r\n"},
         "teh cat\r\n",
         nullptr},
        {"Skip All after two changes keeps both and saves the added word",
         "aa bb cc dd\r\n",
         {"change:cat", "add:Bb", "change:cat", "skipall"},
         {"aa|aa bb cc dd\r\n", "bb|bb cc dd\r\n", "cc|cc dd\r\n", "dd|dd\r\n"},
         "cat bb cat dd\r\n",
         "bb\r\n"},
        {"Cancel after two changes and an add keeps the text and the list",
         "aa bb cc dd\r\n",
         {"change:cat", "add:Bb", "change:cat", "cancel"},
         {"aa|aa bb cc dd\r\n", "bb|bb cc dd\r\n", "cc|cc dd\r\n", "dd|dd\r\n"},
         "aa bb cc dd\r\n",
         nullptr},
        {"an added word is known for the rest of the check; the list is sorted and lower-cased",
         "Zulu alpha zulu\r\n",
         {"add:Zulu", "add:ALPHA"},
         {"Zulu|Zulu alpha zulu\r\n", "alpha|alpha zulu\r\n"},
         "Zulu alpha zulu\r\n",
         "alpha\r\nzulu\r\n"},
        {"the look-ahead is 75 characters, fewer at the end of the text",
         "xq " + std::string(80, 'a') + "\r\nzzzzzz\r\n",
         {"skip", "skip", "skip"},
         {"xq|xq " + std::string(72, 'a'), std::string(80, 'a') + "|" + std::string(75, 'a'),
          "zzzzzz|zzzzzz\r\n"},
         "xq " + std::string(80, 'a') + "\r\nzzzzzz\r\n",
         nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir dir;
        TkivSpeller s = SpellerWith(dir, "cat\r\nthe\r\n");
        std::vector<std::string> shown;
        bool addVisible = false;
        std::string text = r.text;
        // Check edits text in place and builds the dialog through the factory. Rows without an
        // unlisted word never call it, so addVisible stays false for them.
        s.Check(text, [&](TkivSpeller& sp) {
            auto v = std::make_unique<ScriptedView>(sp, r.script, &shown);
            v->addVisible = &addVisible;
            return v;
        });
        // The lists here are loaded through SpellerWith, which always gives a user list path, so
        // Add should be reported visible whenever a dialog was shown.
        EXPECT_EQ(addVisible, !r.shown.empty()) << "Add is shown with a user list file";
        EXPECT_EQ(Escaped(text), Escaped(r.result));
        std::vector<std::string> want, got;
        for (const auto& w : r.shown) want.push_back(Escaped(w));
        for (const auto& w : shown) got.push_back(Escaped(w));
        EXPECT_EQ(got, want);
        // user.dic is written only when the check ends by OK or Skip All after an Add. Cancel and
        // checks without an Add leave no file.
        if (r.userFile)
            EXPECT_EQ(Escaped(ReadFileBytes(dir.File("user.dic"))), Escaped(r.userFile));
        else
            EXPECT_FALSE(FileExists(dir.File("user.dic")));
    }
}

TEST(kivSpeller, WordListFiles) {
    {
        // An empty or missing main list makes Check throw Error "no dictionary loaded" before it
        // calls the factory, and the text is left unchanged.
        SCOPED_TRACE("a main list of 0 bytes, or none: no dictionary loaded, no dialog, text as it was");
        TempDir dir;
        TkivSpeller s = SpellerWith(dir, "");
        TkivSpeller none;
        none.LoadMainDictionary(dir.File("missing.dic"));
        for (TkivSpeller* speller : {&s, &none}) {
            std::string text = "teh\r\n";
            bool made = false;
            std::string message;
            try {
                speller->Check(text, [&](TkivSpeller&) -> std::unique_ptr<SpellerView> {
                    made = true;
                    return nullptr;
                });
            } catch (const Error& e) {
                message = e.what();
            }
            EXPECT_EQ(message, "no dictionary loaded");
            EXPECT_FALSE(made);
            EXPECT_EQ(text, "teh\r\n");
        }
    }
    {
        SCOPED_TRACE("a user list of 0 bytes is an empty list; Add appends to it");
        TempDir dir;
        const std::string empty;
        TkivSpeller s = SpellerWith(dir, "cat\r\n", &empty);
        // A 0-byte user.dic loads as an empty list, and Add still writes to that file.
        EXPECT_TRUE(s.UserDictionary.empty());
        std::vector<std::string> shown;
        std::string text = "qq\r\n";
        s.Check(text, [&](TkivSpeller& sp) {
            return std::make_unique<ScriptedView>(sp, std::vector<std::string>{"add:qq"}, &shown);
        });
        // After "qq" is added no unlisted word is left, so the dialog closes with OK and the list
        // is saved with a CRLF line end.
        EXPECT_EQ(ReadFileBytes(dir.File("user.dic")), "qq\r\n");
    }
    {
        // This checker never had LoadUserDictionary called, so it has no user list path and the
        // dialog is told to hide Add.
        SCOPED_TRACE("Add is shown only with a user list file; a missing one is kept from the last load");
        TempDir dir;
        WriteFileAtomic(dir.File("english.dic"), "cat\r\n");
        TkivSpeller s;
        s.LoadMainDictionary(dir.File("english.dic"));
        std::vector<std::string> shown;
        std::string text = "qq\r\n";
        bool visible = true;
        s.Check(text, [&](TkivSpeller& sp) {
            auto v = std::make_unique<ScriptedView>(sp, std::vector<std::string>{"skip"}, &shown);
            v->addVisible = &visible;
            return v;
        });
        EXPECT_FALSE(visible);
        std::remove(dir.File("english.dic").c_str());
        // The file is gone now, yet the list loaded before stays, so "cat" is still known.
        s.LoadMainDictionary(dir.File("english.dic"));
        EXPECT_TRUE(s.IsKnown("cat"));
    }
    {
        // The folder is missing, so saving the list fails. Once "zz" is added the check ends and
        // the write throws EWriteError. The earlier change to "qq" is not applied to the text, and
        // Dialog is cleared again.
        SCOPED_TRACE("a user list that cannot be written: the error goes on and the text stays");
        TempDir dir;
        TkivSpeller s = SpellerWith(dir, "cat\r\n");
        s.LoadUserDictionary(dir.File("no-such-folder/user.dic"));
        std::vector<std::string> shown;
        std::string text = "qq zz cat\r\n";
        EXPECT_THROW(s.Check(text,
                             [&](TkivSpeller& sp) {
                                 return std::make_unique<ScriptedView>(
                                     sp, std::vector<std::string>{"change:cat", "add:zz"}, &shown);
                             }),
                     EWriteError);
        EXPECT_EQ(text, "qq zz cat\r\n");
        EXPECT_EQ(s.Dialog, nullptr);
    }
}

// Checks the main word list shipped with the program. It must be over 100000 bytes and end in
// CRLF. Every line must be a non-empty lower-case word of letters, with apostrophes only inside
// the word. The lines must be in strictly rising byte order, and some known words and non-words
// are then looked up.
TEST(kivSpeller, GeneratedMainList) {
    const std::string list = ReadFileBytes(std::string(VARNEL_TEST_DATA_DIR) + "/english.dic");
    ASSERT_GT(list.size(), 100000u);
    ASSERT_EQ(list.substr(list.size() - 2), "\r\n");
    std::string previous;
    std::size_t lines = 0;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = list.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string word = list.substr(at, end - at);
        ASSERT_FALSE(word.empty()) << "line " << lines + 1;
        // Lower-case letters (accented ones too) with inner apostrophes only.
        ASSERT_EQ(LowerCaseText(word), word) << Escaped(word);
        int len = 1;
        for (std::size_t i = 0; i < word.size(); i += static_cast<std::size_t>(len)) {
            // DecodeUtf8At sets len to the byte length of the character at i, so the loop steps
            // one character at a time.
            const char32_t c = DecodeUtf8At(word, i, len);
            // For the one-byte apostrophe, this means it is neither the word's first byte nor its
            // last.
            const bool inner = i > 0 && i + 1 < word.size();
            ASSERT_TRUE(IsLetterCharacter(c) || (c == '\'' && inner)) << Escaped(word);
        }
        // previous starts empty, and an empty string sorts before any word. The strict comparison
        // also rejects a repeated word.
        ASSERT_LT(previous, word) << "sorted without repeats";
        previous = word;
        at = end + 2;
        ++lines;
    }
    TkivSpeller s;
    s.LoadMainDictionary(std::string(VARNEL_TEST_DATA_DIR) + "/english.dic");
    for (const char* w : {"a", "the", "There", "nation", "zygote", "Caf\u00E9", "don't", "It\u2019s"})
        EXPECT_TRUE(s.IsKnown(w)) << w;
    for (const char* w : {"ther", "ation", "atio", "teh"}) EXPECT_FALSE(s.IsKnown(w)) << w;
}

}  // namespace
}  // namespace varnel
