// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Regular expressions over the book's characters (PCRE2, 8-bit library, in
// UTF mode): a pattern is compiled once (and JIT-compiled where the machine
// allows) and then searched, counted or replaced over UTF-8 text whose line
// ends are CR LF or LF.
//
// The rules, the same in the Find and Replace dialogs and in varnel-batch:
// - case-sensitive unless the pattern says (?i) or the caller asks to ignore
//   case; \w, \d, \b and letter case know every Unicode letter and digit;
// - ^ and $ match at every line's start and end; . never matches a line end
//   (CR, LF or CR LF); a CR LF pair is one line end, never split;
// - \n in the pattern matches one line end, CR LF or LF (inside a character
//   class it stands for both CR and LF);
// - empty matches are found as Perl finds them in s///g: after an empty
//   match the next one may not be empty at the same place.
// A text that is not valid UTF-8 never crashes the matcher: a stray byte
// simply matches nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"

struct pcre2_real_code_8;
struct pcre2_real_match_context_8;
struct pcre2_real_jit_stack_8;

namespace varnel {

// A pattern or a replacement that cannot be used. The message is PCRE2's
// own for a pattern (ours for a replacement) followed by " at offset N",
// N counting characters from 0 in what the user typed.
class ERegexSyntax : public Error {
public:
    enum class In { Pattern, Replacement };
    ERegexSyntax(const std::string& why, std::size_t offset, In in = In::Pattern)
        : Error(why + " at offset " + std::to_string(offset)), why_(why), offset_(offset), in_(in) {}
    // PCRE2's message alone, the offset in characters, and which text.
    const std::string& Why() const { return why_; }
    std::size_t Offset() const { return offset_; }
    In Where() const { return in_; }

private:
    std::string why_;
    std::size_t offset_;
    In in_;
};

// A match stopped by PCRE2's match, depth or memory limits (nested
// quantifiers on a long line): the pattern is too complex for this text.
class ERegexTooComplex : public Error {
public:
    ERegexTooComplex() : Error(kMessage) {}
    static constexpr const char* kMessage = "The pattern is too complex for this text";
};

class Regex {
public:
    // Compiles `pattern` (UTF-8). Throws ERegexSyntax with PCRE2's message
    // and the offset of the fault (also for a pattern that is not UTF-8).
    explicit Regex(std::string_view pattern, bool ignoreCase = false);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // A match: byte offsets [start, end) of the text, and each group's
    // offsets (npos for a group that did not take part), group 0 first.
    struct Match {
        std::size_t start = 0, end = 0;
        std::vector<std::size_t> groups;  // 2 * (GroupCount() + 1) offsets
    };

    // Number of capturing groups.
    std::size_t GroupCount() const { return groupCount_; }
    // The number of the group called `name`, or 0 when there is none.
    std::size_t GroupNumber(const std::string& name) const;

    // Calls `found(match)` for every match starting at or after byte `from`,
    // left to right, not overlapping, empty matches as Perl finds them;
    // `found` returns false to stop. The text before `from` is seen by ^ and
    // by look-behind. Throws ERegexTooComplex when a match runs into the
    // limits. Not for use by two threads at once.
    template <class F>
    void ForEach(std::string_view text, std::size_t from, F&& found) const;

    // The first match at or after byte `from`, or nullopt; with `nonEmpty`
    // the first one that is not empty.
    std::optional<Match> Find(std::string_view text, std::size_t from = 0, bool nonEmpty = false) const;
    // The number of matches in text[from, to) (Replace All would replace as
    // many there), seeing the text before `from` as Find does.
    std::size_t Count(std::string_view text, std::size_t from = 0,
                      std::size_t to = std::string_view::npos) const;

private:
    class Scan;
    pcre2_real_code_8* code_ = nullptr;
    pcre2_real_match_context_8* context_ = nullptr;
    pcre2_real_jit_stack_8* jitStack_ = nullptr;
    std::size_t groupCount_ = 0;
};

// A replacement text, parsed once for its pattern:
//   $1 ${1} ${name} \1 (one digit)  the group's text ("" when it took no part)
//   $$ \$ \\                         a $ or a backslash
//   \n                               the text's own line end (CR LF or LF)
//   \t                               a tab
//   \U ... \E, \L ... \E             what lies between in upper or lower case
//   \u, \l                           the next character in title or lower case
// Any other escaped character that is not a letter or digit stands for
// itself.
class RegexReplacement {
public:
    // Throws ERegexSyntax (offset in characters of `replacement`) for a group
    // the pattern does not have, an unknown escape, or a $ that starts
    // nothing.
    RegexReplacement(const Regex& regex, std::string_view replacement);

    // Appends the replacement for `match` of `text` to `out`; `lineEnd` is
    // what \n writes.
    void AppendTo(std::string& out, std::string_view text, const Regex::Match& match,
                  std::string_view lineEnd) const;

    struct Piece {
        enum Kind { Literal, Group, LineEnd, Upper, Lower, EndCase, OneUpper, OneLower } kind;
        std::string literal;
        std::size_t group = 0;
    };

private:
    std::vector<Piece> pieces_;
};

// A pattern and its replacement compiled together: one regular-expression
// Replace All step (varnel-batch's --replace-regex, a recipe's Regex Replace).
struct RegexReplacer {
    // Throws ERegexSyntax, Where() telling whether the pattern or the
    // replacement is at fault.
    RegexReplacer(std::string_view pattern, std::string_view replacementText)
        : regex(pattern), replacement(regex, replacementText) {}
    Regex regex;
    RegexReplacement replacement;
};

// The line end a replacement's \n writes in `text`: the text's first line
// end (CR LF, or LF), CR LF when it has none.
std::string_view LineEndOf(std::string_view text);

// `text` with every match of `regex` replaced (Perl's s///g), and the number
// of replacements in `count` when given. Throws ERegexTooComplex (nothing is
// returned), and EOutOfCapacity as soon as the result outgrows `limit`.
std::string RegexReplaceAll(std::string_view text, const Regex& regex, const RegexReplacement& replacement,
                            std::size_t* count = nullptr, std::size_t limit = static_cast<std::size_t>(-1));

// ---- implementation of ForEach ----

class Regex::Scan {
public:
    // `nonEmpty`: empty matches are not found at all.
    Scan(const Regex& regex, std::string_view text, std::size_t from, bool nonEmpty = false);
    ~Scan();
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;
    // The next match into `m`; false when there is none.
    bool Next(Match& m);

private:
    const Regex& regex_;
    std::string_view text_;
    std::size_t pos_;
    bool lastEmpty_ = false;
    bool done_ = false;
    bool nonEmpty_;
    void* data_;
};

template <class F>
void Regex::ForEach(std::string_view text, std::size_t from, F&& found) const {
    Scan scan(*this, text, from);
    Match m;
    while (scan.Next(m))
        if (!found(static_cast<const Match&>(m))) return;
}

}  // namespace varnel
