// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Spelling corrections from a Hunspell dictionary, for the "Spelling checker"
// dialog and varnel-batch --check-spelling --suggest. Words travel in
// Windows-1252 and are converted to and from the dictionary's own encoding.
// The dictionary is optional: without it every list of corrections is empty
// and nothing else changes.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Hunspell;

namespace varnel {

class SpellSuggester {
public:
    // `base`: the dictionary's path without ".aff" and ".dic". It is read on
    // the first Suggest, not here.
    explicit SpellSuggester(std::string base = DefaultDictionary());
    ~SpellSuggester();
    SpellSuggester(const SpellSuggester&) = delete;
    SpellSuggester& operator=(const SpellSuggester&) = delete;

    // The system's American English dictionary.
    static std::string DefaultDictionary();

    // Up to `limit` corrections of `word`, best first, in Windows-1252.
    // Corrections the code page cannot hold are left out. Empty when the
    // dictionary is missing or `word` cannot be converted to its encoding.
    // Results are remembered per word.
    std::vector<std::string> Suggest(std::string_view word, std::size_t limit = 8);

    // True when the dictionary was found (reads it if not yet read).
    bool Available();

private:
    bool Load();

    std::string base_;
    bool tried_ = false;
    std::unique_ptr<Hunspell> hunspell_;
    std::string encoding_;
    std::unordered_map<std::string, std::vector<std::string>> cache_;
};

// Converts `bytes` from the encoding `from` to `to` (iconv names); false when
// a byte sequence has no counterpart or an encoding is unknown.
bool ConvertEncoding(std::string_view bytes, const char* from, const char* to, std::string& out);

}  // namespace varnel
