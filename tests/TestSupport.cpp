// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/Unicode.h"
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>

namespace varnel::test {

// Test literals written in Windows-1252 bytes are converted through Cp1252ToUtf8.
std::string Ansi(std::string_view cp1252) { return Cp1252ToUtf8(cp1252); }

// This makes byte strings readable in test messages: CR, LF, tab and backslash get two-character
// escapes, and any other byte below 32 or from 127 up is shown as \x and two hex digits, so byte
// 0x01 prints as \x01.
std::string Escaped(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\\') out += "\\\\";
        else if (c < 32 || c >= 127) {
            char buf[8];
            // The longest output, such as "\xFF", takes 5 bytes including the terminator, which
            // fits in buf.
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else out += static_cast<char>(c);
    }
    return out;
}

TempDir::TempDir() {
    // mkdtemp replaces the XXXXXX in place, so the template must be a mutable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "varnel-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Owner permissions are restored first so remove_all can enter folders that a test made
    // unreadable. The error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
}

// The output depends only on `bytes` and `seed`, because mt19937 is fully specified. Paragraphs
// have 3 to 12 lines. Each line grows word by word until it reaches a width of 60 to 80 bytes, so
// it may overshoot by its last word. The first line is indented four spaces, the last ends with
// '.', every line ends with CR LF, and a blank line follows each paragraph.
std::string MakeBook(std::size_t bytes, unsigned seed) {
    static const char* const kWords[] = {
        "the", "and", "of", "to", "a", "in", "that", "he", "was", "it", "his", "with", "as", "for",
        "had", "you", "not", "be", "her", "on", "at", "by", "which", "have", "or", "from", "this",
        "him", "but", "all", "she", "they", "were", "my", "are", "me", "one", "their", "so", "an",
        "said", "them", "we", "who", "would", "been", "will", "no", "when", "there", "if", "more",
        "out", "up", "into", "do", "any", "your", "what", "has", "man", "could", "other", "than",
        "our", "some", "very", "time", "upon", "about", "may", "its", "only", "now", "like",
        "little", "then", "can", "should", "made", "did", "us", "such", "great", "before", "must",
        "two", "these", "see", "know", "over", "much", "down", "after", "first", "Mr.", "good",
        "men", "own", "never", "most", "old", "shall", "day", "where", "those", "came", "come",
        "himself", "way", "work", "life", "without", "go", "make", "well", "through", "being",
        "long", "say", "might", "how", "am", "too", "even", "def", "again", "many", "back",
        "here", "think", "every", "people", "went", "same", "last", "thought", "away", "under",
        "take", "found", "hand", "eyes", "still", "place", "while", "just", "also", "young",
        "yet", "\"Well,\"", "house", "heart", "night", "Elizabeth", "Darcy", "London", "caf\xE9"};
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> word(0, sizeof kWords / sizeof *kWords - 1);
    std::uniform_int_distribution<int> width(60, 80);
    std::uniform_int_distribution<int> paraLines(3, 12);
    std::string out;
    out.reserve(bytes + 100);
    // The size is tested only between lines and paragraphs, so the result can exceed `bytes` by
    // one line and the paragraph's closing CR LF.
    while (out.size() < bytes) {
        int lines = paraLines(rng);
        for (int l = 0; l < lines && out.size() < bytes; ++l) {
            std::size_t target = static_cast<std::size_t>(width(rng));
            std::string line = l == 0 ? "    " : "";
            while (line.size() < target) {
                // A space goes only between words, never before the first one of an unindented
                // line.
                if (!line.empty() && line.back() != ' ') line += ' ';
                line += kWords[word(rng)];
            }
            if (l == lines - 1) line += '.';
            out += line;
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

bool UnderCi() {
    const char* ci = std::getenv("CI");
    // Only the exact value "true" counts; an unset CI or any other value gives false.
    return ci && std::string_view(ci) == "true";
}

}  // namespace varnel::test
