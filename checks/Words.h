// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The words of a book as the word checks (scannos, hyphen variants) see
// them: runs of letters and digits, each with its place, its lower-case form
// (as a number shared by every spelling of it) and what stands between it and
// the word before.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace varnel {

// Whether a form is a word of the word lists (english.dic, user.dic). The
// form is lower-case ASCII.
using WordListLookup = std::function<bool(std::string_view lower)>;

class BookWords {
public:
    // What separates a word from the one before it.
    enum class Gap : std::uint8_t {
        Start,   // first word, or after anything not listed below
        Blank,   // only blanks and at most one line end: "any one", "any\r\none"
        Hyphen,  // one hyphen: "to-day"
        Other,   // punctuation, several line ends, a hyphen at a line end ...
    };
    struct Token {
        std::uint32_t offset, length;
        std::uint32_t id;  // of the lower-case form
        Gap gap;
        bool ascii;  // letters and digits of ASCII only
    };

    // Throws Error("Text too long for a check") past 4 GiB.
    explicit BookWords(std::string_view text);

    std::string_view text() const { return text_; }
    const std::vector<Token>& tokens() const { return tokens_; }
    std::string_view Spelling(const Token& t) const { return text_.substr(t.offset, t.length); }
    // The lower-case form of an id, and how often it occurs.
    const std::string& Form(std::uint32_t id) const { return forms_[id]; }
    std::uint32_t Count(std::uint32_t id) const { return counts_[id]; }
    std::size_t FormCount() const { return forms_.size(); }
    // The id of a lower-case form, or kNone.
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    std::uint32_t Find(std::string_view lower) const;
    // How often a lower-case form occurs (0 when never).
    std::uint32_t CountOf(std::string_view lower) const {
        const std::uint32_t id = Find(lower);
        return id == kNone ? 0 : counts_[id];
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::string_view text_;
    std::vector<Token> tokens_;
    std::vector<std::string> forms_;
    std::vector<std::uint32_t> counts_;
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> ids_;
};

// Lower-cases ASCII letters (others unchanged).
std::string LowerAscii(std::string_view s);

}  // namespace varnel
