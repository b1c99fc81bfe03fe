// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "spell/SpellSuggester.h"

#include <iconv.h>

#include <cerrno>
#include <hunspell.hxx>

#include "core/FileIO.h"

namespace varnel {

namespace {
constexpr const char* kAnsi = "UTF-8";  // the document's words
}

// The input is copied into a mutable string because iconv advances a non-const char pointer
// through it. The output buffer is sized once at four bytes per input byte plus 16, so 10 input
// bytes give 56 bytes of room. iconv runs only once, so any output that does not fit leaves input
// unread and the call returns false.
bool ConvertEncoding(std::string_view bytes, const char* from, const char* to, std::string& out) {
    out.clear();
    iconv_t cd = iconv_open(to, from);
    // iconv_open signals failure, such as an encoding name it does not know, by returning
    // (iconv_t)-1 rather than a null handle.
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in(bytes);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    std::string buffer(bytes.size() * 4 + 16, '\0');
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // A character without a counterpart makes glibc's iconv either fail
    // (EILSEQ) or count an irreversible conversion: both are refused.
    if (result != 0 || inLeft != 0) return false;
    // The buffer is trimmed to the bytes iconv actually wrote; outLeft is the unused tail.
    buffer.resize(buffer.size() - outLeft);
    out = std::move(buffer);
    return true;
}

SpellSuggester::SpellSuggester(std::string base) : base_(std::move(base)) {}
SpellSuggester::~SpellSuggester() = default;

std::string SpellSuggester::DefaultDictionary() {
    return "/usr/share/hunspell/en_US";
}

bool SpellSuggester::Load() {
    // tried_ makes the dictionary files load at most once. Later calls only report whether that
    // first attempt produced a Hunspell object, so a missing dictionary is not looked for again.
    if (tried_) return hunspell_ != nullptr;
    tried_ = true;
    const std::string aff = base_ + ".aff", dic = base_ + ".dic";
    // Both files must exist. If either is missing, hunspell_ stays null and every Suggest returns
    // an empty list.
    if (!FileExists(aff) || !FileExists(dic)) return false;
    hunspell_ = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    encoding_ = hunspell_->get_dict_encoding();
    // Hunspell names Latin-1 "ISO8859-1"; iconv knows it as "ISO-8859-1".
    if (encoding_.rfind("ISO8859-", 0) == 0) encoding_.insert(3, "-");
    if (encoding_.empty()) encoding_ = "ISO-8859-1";
    return true;
}

bool SpellSuggester::Available() {
    return Load();
}

std::vector<std::string> SpellSuggester::Suggest(std::string_view word, std::size_t limit) {
    const std::string key(word);
    // The cache key is the word exactly as given, not folded. The cached list is never cut to a
    // limit, and empty results are cached too.
    auto cached = cache_.find(key);
    if (cached == cache_.end()) {
        std::vector<std::string> found;
        std::string converted;
        // An empty word returns an empty list without loading the dictionary. A word that does not
        // convert to the dictionary encoding also yields an empty list.
        if (!word.empty() && Load() && ConvertEncoding(word, kAnsi, encoding_.c_str(), converted)) {
            for (const std::string& s : hunspell_->suggest(converted)) {
                std::string back;
                // A word Hunspell knows may come back as its own correction.
                if (ConvertEncoding(s, encoding_.c_str(), kAnsi, back) && !back.empty() && back != word)
                    found.push_back(back);
            }
        }
        cached = cache_.emplace(key, std::move(found)).first;
    }
    std::vector<std::string> out = cached->second;
    // The limit is applied to a copy on each call. If 8 corrections are cached, a call with limit
    // 3 gets the first 3, and a later call with limit 8 still gets all 8.
    if (out.size() > limit) out.resize(limit);
    return out;
}

}  // namespace varnel
