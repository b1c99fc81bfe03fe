// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The spell checker: the working text's words looked up in the main word list
// (english.dic) and the user's own list (user.dic), and the walk from one
// unlisted word to the next that the "Spelling checker" dialog drives.
//
// A word is a longest run of letters (any letter of Unicode, IsLetterCharacter:
// "Café" and "naïve" are one word each) in which an apostrophe (' or U+2019)
// with a letter on either side also belongs ("don't", "o'clock"); every
// other character (digits, hyphens, an apostrophe at a word's edge)
// separates words. A word is known when, in lower case and with U+2019 as
// ', it equals a whole entry of either list (the lists folded the same way).
// Word list files hold one word per line; lines may end with CR LF, CR or LF,
// and the first and last entries count whether or not the file begins or ends
// with a line break.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace varnel {

class TkivSpeller;
class SpellSuggester;

// What the checker needs of its dialog. TkivSpellerF implements it; the
// tests script it.
class SpellerView {
public:
    virtual ~SpellerView() = default;
    // Shows "Add" or hides it.
    virtual void SetAddVisible(bool visible) = 0;
    // txtspell := `word` exactly as written, lblcontext := `context`, and the
    // suggestions for `word`.
    virtual void ShowWord(const std::string& word, const std::string& context) = 0;
    // The text of txtspell, and a new one.
    virtual std::string EditText() const = 0;
    virtual void SetEditText(const std::string& text) = 0;
    // Ends the modal run with OK.
    virtual void CloseOk() = 0;
    // Shows the dialog modally; true when it ended with OK, false for Cancel
    // or the window frame.
    virtual bool Execute() = 0;
};

// Creates the dialog for one check of `speller`.
using SpellerViewFactory = std::function<std::unique_ptr<SpellerView>(TkivSpeller& speller)>;

// The message when the main list is missing or empty.
inline constexpr const char* kNoDictionary = "no dictionary loaded";

// A set of whole entries, A to Z folded to a to z. Lookups take constant time.
class WordSet {
public:
    // Rebuilds the set from a word list file's content.
    void Build(std::string_view list);
    // `folded` must already have A to Z folded to a to z.
    bool Contains(std::string_view folded) const { return words_.count(folded) != 0; }
    std::size_t size() const { return words_.size(); }

private:
    // The folded list, which the set's views point into. Shared and never
    // changed once built, so a copied or moved set keeps valid views.
    std::shared_ptr<const std::string> storage_;
    std::unordered_set<std::string_view> words_;
};

class TkivSpeller {
public:
    TkivSpeller();
    ~TkivSpeller();

    // ---- the data model ----
    std::string CheckText;           // the text under check
    std::string MainDictionary;      // content of the main word list
    std::string UserDictionary;      // content of the user word list
    std::string UserDictionaryFile;  // path of the user word list file
    bool UserModified = false;       // a word was added since the user list was loaded
    // Where each letter's group starts in the list (1-based, the CR before the
    // group's first word), as BuildIndex finds it. Lookups do not use them;
    // they use the word sets below.
    std::array<std::int32_t, 26> MainIndex{};
    std::array<std::int32_t, 26> UserIndex{};
    SpellerView* Dialog = nullptr;  // the dialog while a check shows it
    // The current word: CheckText[WordStart, WordEnd). Byte positions from 0.
    std::size_t WordStart = 0;
    std::size_t WordEnd = 0;
    // Bytes the changes so far added to CheckText (negative when they took
    // some away): the current word stands at WordStart - Growth in the text
    // the check was given.
    std::ptrdiff_t Growth = 0;

    // If the file exists, MainDictionary := its content (a 0-byte file gives
    // the empty list); in any case the index and word set are rebuilt. Throws
    // EFOpenError when the file exists but cannot be read.
    void LoadMainDictionary(const std::string& path);
    // UserDictionaryFile := path (also when there is no such file yet),
    // UserModified := false, then as LoadMainDictionary for the user list.
    void LoadUserDictionary(const std::string& path);

    // Checks `text`. Throws Error(kNoDictionary) when the main list is empty.
    // With no unlisted word it returns at once and shows no dialog. Otherwise
    // it creates the dialog through `makeView` and runs it; when the dialog
    // ends with OK, the user list is saved (if a word was added and the list
    // is not empty) through the atomic write, and then `text` receives the
    // corrected text. A failed write throws EWriteError and leaves `text` as
    // it was; so does Cancel. The dialog is destroyed in every case.
    void Check(std::string& text, const SpellerViewFactory& makeView);

    // The handlers of "Skip", "Change" and "Add".
    void SkipWord();
    void ChangeWord();
    void AddWord();

    // True when `word` (folded here) is an entry of either list.
    bool IsKnown(std::string_view word) const;

    // Up to `limit` corrections for `word`, in Windows-1252; empty when no
    // suggester is set or it has no dictionary.
    std::vector<std::string> Suggest(const std::string& word, std::size_t limit = 8) const;
    void SetSuggester(std::shared_ptr<SpellSuggester> suggester) { suggester_ = std::move(suggester); }

    // An unlisted word of a whole text, with its line and column counted
    // from 1 (CR LF, a lone CR and a lone LF each end a line; the column in
    // characters).
    struct Unlisted {
        std::size_t line, column;
        std::string word;
        std::size_t offset = 0;  // bytes of the text before the word
    };
    // Every unlisted word of `text` in text order.
    std::vector<Unlisted> UnlistedWords(std::string_view text) const;

    // The look-ahead: up to 75 bytes of CheckText from WordStart.
    std::string LookAhead() const;

    // ---- inner operations ----
    // The next word from WordEnd on: WordStart and WordEnd move to it.
    // Empty when no letter is left.
    std::string_view GetNextWord();
    // Steps to the next unlisted word and shows it, or closes the dialog with
    // OK when none is left.
    void FindNextUnknown();

private:
    void RebuildUser();

    std::shared_ptr<SpellSuggester> suggester_;
    WordSet mainWords_, userWords_;
};

// BuildIndex: for each letter the 1-based position where the search for a
// word with that first letter starts: 1 for a; for b to z the position of the
// first CR LF followed by that letter at or after the previous letter's
// entry, else the previous letter's entry.
std::array<std::int32_t, 26> BuildIndex(std::string_view list);

}  // namespace varnel
