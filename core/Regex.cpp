// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/Regex.h"

// The width must be defined before pcre2.h is included, so that the names used here resolve to the
// 8-bit functions and types.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <new>

namespace varnel {

namespace {

// PCRE2's limits per match attempt: the match limit is PCRE2's own default,
// the others keep a runaway within memory (the heap limit is in KiB).
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 1'000'000;
// The heap limit is 256 MiB; the JIT stack starts at 32 KiB and may grow to 16 MiB.
constexpr uint32_t kHeapLimitKiB = 256 * 1024;
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 16 * 1024 * 1024;

std::size_t CharactersIn(std::string_view s) {
    std::size_t n = 0;
    // Only UTF-8 continuation bytes (10xxxxxx) are left uncounted, so "é" (two bytes) counts as
    // one character, and each stray byte counts as one.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::string ErrorMessage(int code) {
    PCRE2_UCHAR buffer[256];
    // A negative result means the code is unknown or the text does not fit, so the bare number is
    // reported instead.
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buffer);
}

// The pattern as PCRE2 gets it: every \n outside a character class becomes
// \R (one line end: CR LF, CR or LF), inside one it becomes \r\n. `origin`
// receives, for each byte of the result (and one past its end), the offset
// of the byte of `pattern` it came from, so PCRE2's error offsets can be
// given in the user's own pattern.
std::string TranslatePattern(std::string_view pattern, std::vector<std::size_t>& origin) {
    std::string out;
    out.reserve(pattern.size() + 8);
    origin.clear();
    // Every byte that `put` appends is marked with the same source offset; a \n at offset 5
    // becomes "\R", and both of its bytes record 5.
    auto put = [&](std::string_view s, std::size_t from) {
        out += s;
        origin.insert(origin.end(), s.size(), from);
    };
    bool inClass = false, quoted = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // Inside \Q…\E nothing is translated, so a \n there stays literal text, and only \E ends
        // the quoting.
        if (quoted) {  // \Q ... \E: everything literal
            if (c == '\\' && i + 1 < pattern.size() && pattern[i + 1] == 'E') {
                put("\\E", i);
                i += 2;
                quoted = false;
            } else {
                put(std::string_view(&pattern[i], 1), i);
                ++i;
            }
            continue;
        }
        // An escape pair is copied whole, so \[ and \] never open or close a class; a backslash at
        // the very end falls through and is copied as one byte.
        if (c == '\\' && i + 1 < pattern.size()) {
            const char e = pattern[i + 1];
            if (e == 'n')
                put(inClass ? "\\r\\n" : "\\R", i);
            else
                put(pattern.substr(i, 2), i);
            if (e == 'Q') quoted = true;
            i += 2;
            continue;
        }
        if (!inClass && c == '[') {
            inClass = true;
            std::size_t j = i + 1;
            if (j < pattern.size() && pattern[j] == '^') ++j;
            // In "[]a]" or "[^]a]" the ] right after the opener is part of the class, so it is
            // copied with the opener and does not end the class.
            if (j < pattern.size() && pattern[j] == ']') ++j;  // a leading ] is literal
            put(pattern.substr(i, j - i), i);
            i = j;
            continue;
        }
        if (inClass && c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
            // [:alpha:] inside a class: its ] does not end the class.
            const std::size_t close = pattern.find(":]", i + 2);
            if (close != std::string_view::npos) {
                // A [: with no :] after it is handled below as a plain [ inside the class.
                put(pattern.substr(i, close + 2 - i), i);
                i = close + 2;
                continue;
            }
        }
        if (inClass && c == ']') inClass = false;
        put(std::string_view(&pattern[i], 1), i);
        ++i;
    }
    // One extra entry maps an error offset equal to the translated length to the end of the user's
    // pattern.
    origin.push_back(pattern.size());
    return out;
}

// The length of the character starting at text[pos] (1 for a stray byte),
// CR LF counting as one.
std::size_t StepOver(std::string_view text, std::size_t pos) {
    // CR LF is stepped over as one unit, so a retry after an empty match never starts between the
    // CR and the LF.
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') return 2;
    const auto c = static_cast<unsigned char>(text[pos]);
    // Any byte below 0xC0, a stray continuation byte included, is one byte; a sequence cut short
    // by the end of the text, or with a bad continuation byte, also counts as 1.
    std::size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (pos + n > text.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[pos + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// Running out of memory counts as a limit too, so it is reported as ERegexTooComplex rather than
// as a general error.
bool IsLimit(int rc) {
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
           rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY;
}

}  // namespace

Regex::Regex(std::string_view pattern, bool ignoreCase) {
    std::vector<std::size_t> origin;
    const std::string translated = TranslatePattern(pattern, origin);
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    if (!cc) throw std::bad_alloc();
    // ANYCRLF makes ^, $ and . treat CR, LF and CR LF as line ends, and restricts \R to exactly
    // those three.
    pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
    pcre2_set_bsr(cc, PCRE2_BSR_ANYCRLF);
    // UCP gives \w, \d and \b Unicode meanings; MATCH_INVALID_UTF lets a subject that is not valid
    // UTF-8 be searched without an error.
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE | PCRE2_MATCH_INVALID_UTF;
    if (ignoreCase) options |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE at = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(), options, &error,
                          &at, cc);
    pcre2_compile_context_free(cc);
    if (!code_) {
        // The error offset is clamped to the origin table, mapped back to a byte of the user's
        // pattern, then turned into a character count.
        const std::size_t byte = origin[std::min<std::size_t>(at, origin.size() - 1)];
        throw ERegexSyntax(ErrorMessage(error), CharactersIn(pattern.substr(0, byte)));
    }
    // The result is not checked: a failed JIT compile leaves matching to the interpreter.
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);  // where it fails, the interpreter runs
    uint32_t captures = 0;
    pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &captures);
    groupCount_ = captures;
    context_ = pcre2_match_context_create(nullptr);
    jitStack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    // When either allocation fails, everything acquired so far is released before throwing, since
    // the destructor will not run for a constructor that throws.
    if (!context_ || !jitStack_) {
        pcre2_jit_stack_free(jitStack_);
        pcre2_match_context_free(context_);
        pcre2_code_free(code_);
        throw std::bad_alloc();
    }
    pcre2_set_match_limit(context_, kMatchLimit);
    pcre2_set_depth_limit(context_, kDepthLimit);
    pcre2_set_heap_limit(context_, kHeapLimitKiB);
    // The one context and JIT stack are shared by every Scan of this Regex, which is why two
    // threads must not match with it at once.
    pcre2_jit_stack_assign(context_, nullptr, jitStack_);
}

Regex::~Regex() {
    pcre2_jit_stack_free(jitStack_);
    pcre2_match_context_free(context_);
    pcre2_code_free(code_);
}

std::size_t Regex::GroupNumber(const std::string& name) const {
    const int n = pcre2_substring_number_from_name(code_, reinterpret_cast<PCRE2_SPTR>(name.c_str()));
    // Lookup failures return negative codes; they become 0, a number no named group can have.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

Regex::Scan::Scan(const Regex& regex, std::string_view text, std::size_t from, bool nonEmpty)
    : regex_(regex), text_(text), pos_(from), done_(from > text.size()), nonEmpty_(nonEmpty) {
    // Match data sized from the pattern has one offset pair for each group plus the whole match.
    data_ = pcre2_match_data_create_from_pattern(regex.code_, nullptr);
    if (!data_) throw std::bad_alloc();
}

Regex::Scan::~Scan() {
    pcre2_match_data_free(static_cast<pcre2_match_data*>(data_));
}

bool Regex::Scan::Next(Match& m) {
    auto* data = static_cast<pcre2_match_data*>(data_);
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text_.data());
    while (!done_) {
        // After an empty match, Perl's rule: a non-empty match at the same
        // place, else one character further on.
        const uint32_t options = nonEmpty_    ? PCRE2_NOTEMPTY
                                 : lastEmpty_ ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED
                                              : 0;
        const int rc = pcre2_match(regex_.code_, subject, text_.size(), pos_, options, data, regex_.context_);
        if (rc == PCRE2_ERROR_NOMATCH) {
            // No match is final unless it came from the anchored retry after an empty match and
            // the text still has characters to step over.
            if (!lastEmpty_ || pos_ >= text_.size()) {
                done_ = true;
                return false;
            }
            lastEmpty_ = false;
            pos_ += StepOver(text_, pos_);
            continue;
        }
        // The limit codes are tested before the general negative case, so they raise
        // ERegexTooComplex and not the generic Error.
        if (IsLimit(rc)) throw ERegexTooComplex();
        if (rc < 0) throw Error("Regular expression: " + ErrorMessage(rc));
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
        const std::size_t pairs = pcre2_get_ovector_count(data);
        // Group offsets the ovector lacks, or that are PCRE2_UNSET, become npos, so every group
        // has a pair.
        m.groups.resize(2 * (regex_.groupCount_ + 1));
        for (std::size_t k = 0; k < m.groups.size(); ++k)
            m.groups[k] = k < 2 * pairs && ov[k] != PCRE2_UNSET ? ov[k] : std::string_view::npos;
        m.start = ov[0];
        // Setting end to the start when \K leaves it earlier means pos_ never moves backwards.
        m.end = ov[1] < ov[0] ? ov[0] : ov[1];  // \K can leave the end before the start
        lastEmpty_ = m.end == m.start;
        // The next attempt resumes at the match end; an empty match sets lastEmpty_, which
        // triggers the anchored non-empty retry there.
        pos_ = m.end;
        return true;
    }
    return false;
}

std::optional<Regex::Match> Regex::Find(std::string_view text, std::size_t from, bool nonEmpty) const {
    Scan scan(*this, text, from, nonEmpty);
    Match m;
    if (scan.Next(m)) return m;
    return std::nullopt;
}

std::size_t Regex::Count(std::string_view text, std::size_t from, std::size_t to) const {
    // Cutting the text at `to` keeps any match from running past it, while the text before `from`
    // stays visible.
    const std::string_view subject = to < text.size() ? text.substr(0, to) : text;
    std::size_t n = 0;
    ForEach(subject, from, [&n](const Match&) {
        ++n;
        return true;
    });
    return n;
}

// ---- replacement ----

namespace {

// Letter case through ICU: whole runs with the full mappings (ß becomes SS),
// one character by its title-case or lower-case mapping.
class CaseMapper {
public:
    CaseMapper() {
        UErrorCode status = U_ZERO_ERROR;
        // The empty locale name selects ICU's root locale; if opening fails, map_ stays null and
        // Append copies text unchanged.
        map_ = ucasemap_open("", 0, &status);
        if (U_FAILURE(status)) map_ = nullptr;
    }
    ~CaseMapper() { ucasemap_close(map_); }
    CaseMapper(const CaseMapper&) = delete;
    CaseMapper& operator=(const CaseMapper&) = delete;

    void Append(std::string& out, std::string_view s, bool upper) const {
        if (s.empty()) return;
        if (!map_) {
            out += s;
            return;
        }
        const std::size_t at = out.size();
        // The first try allows 16 bytes of growth; on overflow ICU reports the length it needs in
        // n, and the second try uses exactly that. Any other failure restores `out` and appends
        // `s` unmapped.
        std::size_t room = s.size() + 16;
        for (int attempt = 0; attempt < 2; ++attempt) {
            out.resize(at + room);
            UErrorCode status = U_ZERO_ERROR;
            const auto fn = upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
            const int32_t n = fn(map_, out.data() + at, static_cast<int32_t>(room), s.data(),
                                 static_cast<int32_t>(s.size()), &status);
            if (U_SUCCESS(status)) {
                out.resize(at + static_cast<std::size_t>(n));
                return;
            }
            if (status != U_BUFFER_OVERFLOW_ERROR) break;
            room = static_cast<std::size_t>(n);
        }
        out.resize(at);
        out += s;
    }

private:
    UCaseMap* map_ = nullptr;
};

const CaseMapper& Cases() {
    // A function-local static is built on first use and only once, even with several threads.
    static const CaseMapper mapper;
    return mapper;
}

// Appends the first character of `s` mapped by `title` (title case) or lower
// case, and returns the rest of `s`.
std::string_view AppendFirstMapped(std::string& out, std::string_view s, bool title) {
    if (s.empty()) return s;
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    int32_t i = 0;
    UChar32 c = 0;
    // U8_NEXT moves i past the character; for an ill-formed sequence it sets c negative, and i
    // still moves past the bytes it read.
    U8_NEXT(p, i, static_cast<int32_t>(s.size()), c);
    if (c < 0) {  // not UTF-8: kept as it is
        out.append(s.data(), static_cast<std::size_t>(i));
    } else {
        const UChar32 mapped = title ? u_totitle(c) : u_tolower(c);
        char buf[4];
        int32_t n = 0;
        // Four bytes hold any code point in UTF-8.
        U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(buf), n, mapped);
        out.append(buf, static_cast<std::size_t>(n));
    }
    return s.substr(static_cast<std::size_t>(i));
}

}  // namespace

RegexReplacement::RegexReplacement(const Regex& regex, std::string_view r) {
    std::string literal;
    // Plain characters gather in `literal` and are flushed before each other piece, so a run of
    // text becomes one Literal piece.
    auto flush = [&] {
        if (!literal.empty()) pieces_.push_back({Piece::Literal, std::move(literal), 0});
        literal.clear();
    };
    auto add = [&](Piece::Kind kind, std::size_t group = 0) {
        flush();
        pieces_.push_back({kind, {}, group});
    };
    auto fail = [&](const std::string& why, std::size_t byte) {
        throw ERegexSyntax(why, CharactersIn(r.substr(0, byte)), ERegexSyntax::In::Replacement);
    };
    auto group = [&](std::size_t number, std::size_t at) {
        // Group 0, the whole match, always passes this check.
        if (number > regex.GroupCount())
            fail("the replacement refers to group " + std::to_string(number) +
                     ", which the pattern does not have",
                 at);
        add(Piece::Group, number);
    };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto isAlnum = [&](char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };

    std::size_t i = 0;
    while (i < r.size()) {
        const char c = r[i];
        if (c == '$') {
            if (i + 1 >= r.size()) fail("a $ in the replacement must be followed by a group or another $", i);
            const char d = r[i + 1];
            if (d == '$') {
                literal += '$';
                i += 2;
            } else if (isDigit(d)) {
                std::size_t j = i + 1, number = 0;
                // The cap stops the number before it can overflow; the digits are read greedily,
                // so $12 means group 12, not group 1 followed by "2".
                while (j < r.size() && isDigit(r[j]) && number < 100000)
                    number = number * 10 + (r[j++] - '0');
                group(number, i);
                i = j;
            } else if (d == '{') {
                const std::size_t close = r.find('}', i + 2);
                if (close == std::string_view::npos) fail("a ${ in the replacement has no closing }", i);
                const std::string name(r.substr(i + 2, close - i - 2));
                if (!name.empty() && std::all_of(name.begin(), name.end(), isDigit)) {
                    // More than six digits are given 1000000 so that stoul cannot overflow, and
                    // the group check then judges that number.
                    group(name.size() > 6 ? 1000000 : std::stoul(name), i);
                } else {
                    // An empty name ("${}") looks up nothing and gives 0, so it fails like an
                    // unknown name.
                    const std::size_t number = name.empty() ? 0 : regex.GroupNumber(name);
                    if (number == 0) fail("the pattern has no group named \"" + name + "\"", i);
                    add(Piece::Group, number);
                }
                i = close + 1;
            } else {
                fail("a $ in the replacement must be followed by a group or another $", i);
            }
            continue;
        }
        if (c == '\\' && i + 1 < r.size()) {
            const char e = r[i + 1];
            switch (e) {
                case 'n':
                    // \n becomes its own piece rather than literal text, because the line end is
                    // chosen for each text when AppendTo runs.
                    add(Piece::LineEnd);
                    break;
                case 't':
                    literal += '\t';
                    break;
                case 'U':
                    add(Piece::Upper);
                    break;
                case 'L':
                    add(Piece::Lower);
                    break;
                case 'E':
                    add(Piece::EndCase);
                    break;
                case 'u':
                    add(Piece::OneUpper);
                    break;
                case 'l':
                    add(Piece::OneLower);
                    break;
                default:
                    if (isDigit(e))
                        group(static_cast<std::size_t>(e - '0'), i);
                    else if (isAlnum(e))
                        fail(std::string("unknown escape \\") + e + " in the replacement", i);
                    else
                        literal += e;  // \\ \$ and any other punctuation: itself
            }
            i += 2;
            continue;
        }
        literal += c;  // a lone \ at the end stands for itself
        ++i;
    }
    flush();
}

void RegexReplacement::AppendTo(std::string& out, std::string_view text, const Regex::Match& match,
                                std::string_view lineEnd) const {
    enum class Mode { None, Upper, Lower } mode = Mode::None;
    Piece::Kind one = Piece::Literal;  // a pending \u or \l
    auto emit = [&](std::string_view s) {
        if (s.empty()) return;
        if (one != Piece::Literal) {
            s = AppendFirstMapped(out, s, one == Piece::OneUpper);
            one = Piece::Literal;
        }
        if (mode == Mode::None)
            out += s;
        else
            Cases().Append(out, s, mode == Mode::Upper);
    };
    for (const Piece& p : pieces_) {
        switch (p.kind) {
            case Piece::Literal:
                emit(p.literal);
                break;
            case Piece::LineEnd:
                emit(lineEnd);
                break;
            case Piece::Group: {
                const std::size_t s = match.groups[2 * p.group], e = match.groups[2 * p.group + 1];
                // A group that took no part (npos) writes nothing.
                if (s != std::string_view::npos && e >= s) emit(text.substr(s, e - s));
                break;
            }
            case Piece::Upper:
                mode = Mode::Upper;
                break;
            case Piece::Lower:
                mode = Mode::Lower;
                break;
            case Piece::EndCase:
                mode = Mode::None;
                break;
            case Piece::OneUpper:
            case Piece::OneLower:
                one = p.kind;
                break;
        }
    }
}

std::string_view LineEndOf(std::string_view text) {
    const std::size_t lf = text.find('\n');
    // Only the first LF decides: "a\r\nb\nc" gives CR LF, "a\nb" gives LF.
    if (lf != std::string_view::npos && (lf == 0 || text[lf - 1] != '\r')) return "\n";
    return "\r\n";
}

std::string RegexReplaceAll(std::string_view text, const Regex& regex, const RegexReplacement& replacement,
                            std::size_t* count, std::size_t limit) {
    const std::string_view lineEnd = LineEndOf(text);
    std::string out;
    std::size_t copied = 0, n = 0;
    regex.ForEach(text, 0, [&](const Regex::Match& m) {
        // Space is reserved only once a first match shows a result will be built, with an eighth
        // of the text's size for growth.
        if (n == 0) out.reserve(text.size() + text.size() / 8);
        // This copies the unchanged text between the previous match's end and this match's start.
        out.append(text.data() + copied, m.start - copied);
        replacement.AppendTo(out, text, m, lineEnd);
        copied = m.end;
        ++n;
        // The limit is checked after every replacement, so an oversized result stops at the first
        // match that passes it.
        if (out.size() > limit) throw EOutOfCapacity();
        return true;
    });
    if (count) *count = n;
    // With no match the text comes back as a copy, and the limit is not checked.
    if (n == 0) return std::string(text);
    out.append(text.data() + copied, text.size() - copied);
    if (out.size() > limit) throw EOutOfCapacity();
    return out;
}

}  // namespace varnel
