// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "spell/kivSpeller.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/TextRules.h"
#include "core/Unicode.h"
#include "spell/SpellSuggester.h"

namespace varnel {

namespace {

inline bool IsAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length in bytes of the letter at text[i], or 0 when none starts there.
inline std::size_t LetterAt(std::string_view text, std::size_t i) {
    // Bytes below 0x80 are letters only when they are A to Z or a to z. Any other byte starts a
    // UTF-8 sequence, which is decoded; an invalid sequence counts as no letter.
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) return IsAsciiLetter(b) ? 1 : 0;
    int len = 1;
    const char32_t c = DecodeUtf8At(text, i, len);
    return c != kInvalidUtf8 && IsLetterCharacter(c) ? static_cast<std::size_t>(len) : 0;
}

// The length of the apostrophe at text[i] (' or U+2019), or 0.
inline std::size_t ApostropheAt(std::string_view text, std::size_t i) {
    if (text[i] == '\'') return 1;
    // substr stops at the end of the text, so fewer than three remaining bytes simply fail the
    // comparison.
    return text.substr(i, 3) == "\xE2\x80\x99" ? 3 : 0;
}

// The end of the word that starts with a letter at `start`: letters, and an
// apostrophe with a letter on both sides.
std::size_t WordEndFrom(std::string_view text, std::size_t start) {
    // Worked example: for "don't." from 0, the letters run to 3, the apostrophe at 3 has 't' after
    // it, and the letters then run to 5. The '.' ends the word, giving [0,5). In "dogs'" the
    // trailing apostrophe has no letter after it, so the word ends before it.
    const std::size_t n = text.size();
    std::size_t i = start;
    for (;;) {
        while (i < n) {
            const std::size_t len = LetterAt(text, i);
            if (len == 0) break;
            i += len;
        }
        if (i >= n) return i;
        const std::size_t apostrophe = ApostropheAt(text, i);
        if (apostrophe == 0 || i + apostrophe >= n || LetterAt(text, i + apostrophe) == 0) return i;
        i += apostrophe;
    }
}

// A word or a word list as looked up: lower case, the typographic
// apostrophe as the plain one.
std::string FoldWord(std::string_view word) {
    // Pure ASCII input takes the fast path, which only maps A to Z. Any other input is lowercased
    // as a whole text and then has U+2019 replaced by the plain apostrophe.
    std::string folded;
    if (IsAscii(word)) {
        folded.assign(word);
        for (char& c : folded) c = FoldAscii(c);
        return folded;
    }
    folded = LowerCaseText(word);
    return ReplaceAll(folded, "\xE2\x80\x99", "'", Match::Exact);
}

constexpr std::size_t kLookAhead = 75;

}  // namespace

// ---- word sets ----

void WordSet::Build(std::string_view list) {
    // The old views must be dropped before storage_ is replaced, because they point into the
    // string that the assignment below releases.
    words_.clear();
    auto folded = std::make_shared<std::string>(FoldWord(list));
    storage_ = folded;
    // Entries end at CR LF, a lone CR or a lone LF; empty lines are no entry.
    std::size_t lines = static_cast<std::size_t>(std::count(folded->begin(), folded->end(), '\n'));
    // One slot per LF plus one for a last entry without a line break. A file that ends lines with
    // CR alone reserves less but is still read fully. Duplicate entries collapse into one.
    words_.reserve(lines + 1);
    const char* p = folded->data();
    const char* end = p + folded->size();
    while (p < end) {
        const char* start = p;
        while (p < end && *p != '\r' && *p != '\n') ++p;
        // Worked example: "Apple\r\n\r\nbee" gives the entries "apple" and "bee"; the empty middle
        // line adds nothing.
        if (p > start) words_.emplace(start, static_cast<std::size_t>(p - start));
        if (p < end && *p == '\r') ++p;
        if (p < end && *p == '\n') ++p;
    }
}

std::array<std::int32_t, 26> BuildIndex(std::string_view list) {
    std::array<std::int32_t, 26> index{};
    // The first word has no CR LF before it, so the search key could never find it; a is therefore
    // fixed at 1.
    index[0] = 1;
    for (int letter = 1; letter < 26; ++letter) {
        const char key[3] = {'\r', '\n', static_cast<char>('a' + letter)};
        const std::size_t found = SearchForward(list, std::string_view(key, 3),
                                                static_cast<std::size_t>(index[letter - 1]), Match::Exact);
        // A result of 0 means no match. A letter with no group then repeats the previous entry;
        // for example, with no word starting with b, index[1] equals index[0], which is 1.
        index[letter] = found != 0 ? static_cast<std::int32_t>(found) : index[letter - 1];
    }
    return index;
}

// ---- TkivSpeller ----

TkivSpeller::TkivSpeller() {
    // These are the values BuildIndex gives for an empty list.
    MainIndex.fill(1);
    UserIndex.fill(1);
}

TkivSpeller::~TkivSpeller() = default;

void TkivSpeller::LoadMainDictionary(const std::string& path) {
    // If the file is missing, MainDictionary keeps whatever it held before, and the index and set
    // are rebuilt from that.
    if (FileExists(path)) MainDictionary = ReadFileBytes(path);
    MainIndex = BuildIndex(MainDictionary);
    mainWords_.Build(MainDictionary);
}

void TkivSpeller::LoadUserDictionary(const std::string& path) {
    UserDictionaryFile = path;
    UserModified = false;
    if (FileExists(path)) UserDictionary = ReadFileBytes(path);
    RebuildUser();
}

void TkivSpeller::RebuildUser() {
    UserIndex = BuildIndex(UserDictionary);
    userWords_.Build(UserDictionary);
}

bool TkivSpeller::IsKnown(std::string_view word) const {
    // Words are short; ASCII ones fold on the stack. Longer runs of letters
    // are no entry of a word list worth a copy on the heap, but are still
    // looked up whole.
    char small[64];
    std::string large;
    std::string_view folded;
    if (word.size() <= sizeof small && IsAscii(word)) {
        for (std::size_t i = 0; i < word.size(); ++i) small[i] = FoldAscii(word[i]);
        folded = std::string_view(small, word.size());
    } else {
        large = FoldWord(word);
        folded = large;
    }
    // A word counts as known if either set holds it; the main list is looked up first.
    return mainWords_.Contains(folded) || userWords_.Contains(folded);
}

std::string_view TkivSpeller::GetNextWord() {
    const std::string_view text = CheckText;
    const std::size_t n = text.size();
    // Scanning resumes at WordEnd. After ChangeWord this is the end of the replacement, so the
    // replacement itself is not checked again.
    std::size_t i = WordEnd;
    while (i < n && LetterAt(text, i) == 0) ++i;
    if (i >= n) {
        // Once no letter is left, both positions sit at the end of the text, so every further call
        // also returns empty.
        WordStart = WordEnd = n;
        return {};
    }
    WordStart = i;
    WordEnd = WordEndFrom(text, i);
    return text.substr(WordStart, WordEnd - WordStart);
}

std::string TkivSpeller::LookAhead() const {
    return CheckText.substr(std::min(WordStart, CheckText.size()), kLookAhead);
}

// This dereferences Dialog, so it is only meaningful while Check has a dialog running.
void TkivSpeller::FindNextUnknown() {
    for (;;) {
        std::string_view word = GetNextWord();
        if (word.empty()) {
            Dialog->CloseOk();
            return;
        }
        if (!IsKnown(word)) {
            Dialog->ShowWord(std::string(word), LookAhead());
            return;
        }
    }
}

void TkivSpeller::Check(std::string& text, const SpellerViewFactory& makeView) {
    // CheckText is copied before the dictionary test, so a throw leaves `text` untouched.
    CheckText = text;
    if (MainDictionary.empty()) throw Error(kNoDictionary);
    WordStart = WordEnd = 0;
    Growth = 0;
    std::string_view word;
    // The first unlisted word is found before any dialog exists; a text with no such word returns
    // here without calling makeView.
    for (;;) {
        word = GetNextWord();
        if (word.empty()) return;
        if (!IsKnown(word)) break;
    }
    std::unique_ptr<SpellerView> view = makeView(*this);
    Dialog = view.get();
    // Release is declared after `view`, so it runs first on every exit, including exceptions.
    // Dialog is therefore reset to null before the view is destroyed.
    struct Release {
        TkivSpeller& s;
        ~Release() { s.Dialog = nullptr; }
    } release{*this};
    view->SetAddVisible(!UserDictionaryFile.empty());
    view->ShowWord(std::string(word), LookAhead());
    if (!view->Execute()) return;
    // The list is written first: when that fails, the text stays as it was.
    if (UserModified && !UserDictionary.empty()) WriteFileAtomic(UserDictionaryFile, UserDictionary);
    text = CheckText;
}

void TkivSpeller::SkipWord() {
    Dialog->SetEditText("");
    FindNextUnknown();
}

// Worked example: replacing "alot" (4 bytes) with "a lot" (5 bytes) adds 1 to Growth and puts
// WordEnd after "a lot". An empty edit text changes nothing and leaves the word shown.
void TkivSpeller::ChangeWord() {
    const std::string r = Dialog->EditText();
    if (r.empty()) return;
    CheckText.replace(WordStart, WordEnd - WordStart, r);
    Growth += static_cast<std::ptrdiff_t>(r.size()) - static_cast<std::ptrdiff_t>(WordEnd - WordStart);
    WordEnd = WordStart + r.size();
    SkipWord();
}

void TkivSpeller::AddWord() {
    std::string a = Dialog->EditText();
    if (a.empty()) return;
    // The word is folded before it is stored, so the entry matches what IsKnown looks up.
    a = FoldWord(a);
    UserDictionary += a;
    UserDictionary += "\r\n";
    UserModified = true;
    const Lines lines = SplitLines(UserDictionary);
    std::vector<std::string_view> sorted(lines.begin(), lines.end());
    // The sort compares bytes through UpperAnsi, so it ignores case. stable_sort keeps entries
    // that compare equal in their previous order.
    std::stable_sort(sorted.begin(), sorted.end(), [](std::string_view x, std::string_view y) {
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            return UpperAnsi(static_cast<unsigned char>(p)) < UpperAnsi(static_cast<unsigned char>(q));
        });
    });
    Lines words;
    words.reserve(sorted.size(), lines.TextSize());
    for (std::string_view word : sorted) words.push_back(word);
    UserDictionary = JoinLines(words);
    // The user set is rebuilt from the re-joined list, so the added word counts as known for the
    // rest of the check.
    RebuildUser();
    SkipWord();
}

std::vector<std::string> TkivSpeller::Suggest(const std::string& word, std::size_t limit) const {
    // With no suggester set, the result is empty.
    if (!suggester_) return {};
    return suggester_->Suggest(word, limit);
}

std::vector<TkivSpeller::Unlisted> TkivSpeller::UnlistedWords(std::string_view text) const {
    std::vector<Unlisted> out;
    const std::size_t n = text.size();
    std::size_t line = 1, i = 0;
    std::size_t counted = 0, column = 0;  // characters of the line before `counted`
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (LetterAt(text, i) != 0) {
            const std::size_t start = i;
            // WordEndFrom moves `i` past the word, which is why `continue` skips the `++i` below.
            i = WordEndFrom(text, i);
            std::string_view word = text.substr(start, i - start);
            if (!IsKnown(word)) {
                // Columns count characters; counted once per line, left to right.
                column += CountCharacters(text.substr(counted, start - counted));
                counted = start;
                out.push_back({line, column + 1, std::string(word), start});
            }
            continue;
        }
        ++i;
        // CR LF advances past both bytes, so it counts as a single line end.
        if (c == '\r' && i < n && text[i] == '\n') ++i;
        if (c == '\r' || c == '\n') {
            ++line;
            counted = i;
            column = 0;
        }
    }
    return out;
}

}  // namespace varnel
