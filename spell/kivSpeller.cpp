// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "spell/kivSpeller.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/TextRules.h"
#include "spell/SpellSuggester.h"

namespace varnel {

namespace {

inline bool IsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr std::size_t kLookAhead = 75;

}  // namespace

// ---- word sets ----

void WordSet::Build(std::string_view list) {
    words_.clear();
    auto folded = std::make_shared<std::string>(list);
    for (char& c : *folded) c = FoldAscii(c);
    storage_ = folded;
    // Entries end at CR LF, a lone CR or a lone LF; empty lines are no entry.
    std::size_t lines = static_cast<std::size_t>(std::count(folded->begin(), folded->end(), '\n'));
    words_.reserve(lines + 1);
    const char* p = folded->data();
    const char* end = p + folded->size();
    while (p < end) {
        const char* start = p;
        while (p < end && *p != '\r' && *p != '\n') ++p;
        if (p > start) words_.emplace(start, static_cast<std::size_t>(p - start));
        if (p < end && *p == '\r') ++p;
        if (p < end && *p == '\n') ++p;
    }
}

std::array<std::int32_t, 26> BuildIndex(std::string_view list) {
    std::array<std::int32_t, 26> index{};
    index[0] = 1;
    for (int letter = 1; letter < 26; ++letter) {
        const char key[3] = {'\r', '\n', static_cast<char>('a' + letter)};
        const std::size_t found = SearchForward(list, std::string_view(key, 3),
                                                static_cast<std::size_t>(index[letter - 1]), Match::Exact);
        index[letter] = found != 0 ? static_cast<std::int32_t>(found) : index[letter - 1];
    }
    return index;
}

// ---- TkivSpeller ----

TkivSpeller::TkivSpeller() {
    MainIndex.fill(1);
    UserIndex.fill(1);
}

TkivSpeller::~TkivSpeller() = default;

void TkivSpeller::LoadMainDictionary(const std::string& path) {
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
    // Words are short; longer runs of letters are no entry of a word list
    // worth a copy on the heap, but are still looked up whole.
    char small[64];
    std::string large;
    std::string_view folded;
    if (word.size() <= sizeof small) {
        for (std::size_t i = 0; i < word.size(); ++i) small[i] = FoldAscii(word[i]);
        folded = std::string_view(small, word.size());
    } else {
        large.assign(word);
        for (char& c : large) c = FoldAscii(c);
        folded = large;
    }
    return mainWords_.Contains(folded) || userWords_.Contains(folded);
}

std::string_view TkivSpeller::GetNextWord() {
    const std::size_t n = CheckText.size();
    std::size_t i = WordEnd;
    while (i < n && !IsLetter(static_cast<unsigned char>(CheckText[i]))) ++i;
    if (i >= n) {
        WordStart = WordEnd = n;
        return {};
    }
    WordStart = i;
    while (i < n && IsLetter(static_cast<unsigned char>(CheckText[i]))) ++i;
    WordEnd = i;
    return std::string_view(CheckText).substr(WordStart, WordEnd - WordStart);
}

std::string TkivSpeller::LookAhead() const {
    return CheckText.substr(std::min(WordStart, CheckText.size()), kLookAhead);
}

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
    CheckText = text;
    if (MainDictionary.empty()) throw Error(kNoDictionary);
    WordStart = WordEnd = 0;
    Growth = 0;
    std::string_view word;
    for (;;) {
        word = GetNextWord();
        if (word.empty()) return;
        if (!IsKnown(word)) break;
    }
    std::unique_ptr<SpellerView> view = makeView(*this);
    Dialog = view.get();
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
    for (char& c : a) c = FoldAscii(c);
    UserDictionary += a;
    UserDictionary += "\r\n";
    UserModified = true;
    const Lines lines = SplitLines(UserDictionary);
    std::vector<std::string_view> sorted(lines.begin(), lines.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](std::string_view x, std::string_view y) {
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            return UpperAnsi(static_cast<unsigned char>(p)) < UpperAnsi(static_cast<unsigned char>(q));
        });
    });
    Lines words;
    words.reserve(sorted.size(), lines.TextSize());
    for (std::string_view word : sorted) words.push_back(word);
    UserDictionary = JoinLines(words);
    RebuildUser();
    SkipWord();
}

std::vector<std::string> TkivSpeller::Suggest(const std::string& word, std::size_t limit) const {
    if (!suggester_) return {};
    return suggester_->Suggest(word, limit);
}

std::vector<TkivSpeller::Unlisted> TkivSpeller::UnlistedWords(std::string_view text) const {
    std::vector<Unlisted> out;
    const std::size_t n = text.size();
    std::size_t line = 1, lineStart = 0, i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsLetter(c)) {
            const std::size_t start = i;
            while (i < n && IsLetter(static_cast<unsigned char>(text[i]))) ++i;
            std::string_view word = text.substr(start, i - start);
            if (!IsKnown(word)) out.push_back({line, start - lineStart + 1, std::string(word)});
            continue;
        }
        ++i;
        if (c == '\r' && i < n && text[i] == '\n') ++i;
        if (c == '\r' || c == '\n') {
            ++line;
            lineStart = i;
        }
    }
    return out;
}

}  // namespace varnel
