// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/TextRules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/Editor.h"
#include "core/Errors.h"
#include "core/Unicode.h"

namespace varnel {

namespace {

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    constexpr CaseTables() {
        for (int c = 0; c < 256; ++c) upper[c] = lower[c] = static_cast<unsigned char>(c);
        auto pair = [this](int lo, int up) {
            upper[lo] = static_cast<unsigned char>(up);
            lower[up] = static_cast<unsigned char>(lo);
        };
        for (int c = 'a'; c <= 'z'; ++c) pair(c, c - 32);
        pair(0x9A, 0x8A);  // s caron
        pair(0x9C, 0x8C);  // oe
        pair(0x9E, 0x8E);  // z caron
        pair(0xFF, 0x9F);  // y diaeresis
        for (int c = 0xE0; c <= 0xFE; ++c)
            if (c != 0xF7) pair(c, c - 32);  // accented letters; 0xF7 is the division sign
    }
};

// Built at compile time, so the tables are ready before any dynamic
// initialisation (a command table lookup from another file's static object).
constexpr CaseTables kCase;

inline unsigned char Up(char c) {
    return kCase.upper[static_cast<unsigned char>(c)];
}

// Knuth-Morris-Pratt's failure table of `needle` (bytes or characters):
// entry i + 1 is the length of the longest proper prefix of needle[0, i]
// that is also a suffix of it.
template <typename Text>
std::vector<std::size_t> FailureTable(const Text& needle) {
    const std::size_t m = needle.size();
    std::vector<std::size_t> failure(m + 1, 0);
    std::size_t k = 0;
    for (std::size_t i = 1; i < m; ++i) {
        while (k > 0 && needle[i] != needle[k]) k = failure[k];
        if (needle[i] == needle[k]) ++k;
        failure[i + 1] = k;
    }
    return failure;
}

// Case-insensitive search over folded bytes. Horspool's rule is fast on
// ordinary text but quadratic on repetitive text ("a" repeated, a needle of
// 5,000 "a" with one "b" in it); when its comparisons outgrow a linear budget
// the search goes on from where it is with Knuth-Morris-Pratt, whose work is
// linear in text plus needle. So the worst case stays linear and ordinary
// text keeps Horspool's speed.
class FoldedSearcher {
public:
    // Both letter cases of a needle byte get its shift, so the shift can be
    // looked up by the text's raw byte.
    explicit FoldedSearcher(std::string_view needle) {
        folded_.resize(needle.size());
        for (std::size_t i = 0; i < needle.size(); ++i) folded_[i] = static_cast<char>(Up(needle[i]));
        shift_.fill(needle.size());
        for (std::size_t i = 0; i + 1 < needle.size(); ++i) {
            std::size_t s = needle.size() - 1 - i;
            shift_[Up(needle[i])] = s;
            shift_[kCase.lower[Up(needle[i])]] = s;
        }
        // The anchor: a byte of the needle that has no other letter case and
        // is rare in prose (punctuation such as "<", "[", "{", "\"), found
        // with memchr.
        int best = 0;
        for (std::size_t i = 0; i < needle.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(needle[i]);
            if (kCase.upper[c] != c || kCase.lower[c] != c) continue;
            const int rank = c <= ' ' ? 1 : (c >= '0' && c <= '9') || c == '.' || c == ',' ? 2 : 3;
            if (rank > best) {
                best = rank;
                anchor_ = i;
            }
        }
        if (best < 3) anchor_ = std::string::npos;
    }

    std::size_t Find(std::string_view hay, std::size_t from) const {
        const std::size_t m = folded_.size();
        if (m == 0 || from > hay.size() || hay.size() - from < m) return std::string_view::npos;
        const char* h = hay.data();
        std::size_t pos = from;
        // Comparisons allowed before switching to the linear search: linear
        // in the distance covered plus the needle's length.
        std::size_t work = 0;
        auto overBudget = [&](std::size_t at) { return work > 4 * (at - from) + 2 * m + 1024; };
        if (anchor_ != std::string::npos) {
            // Every start whose anchor byte matches, in order, until the
            // anchors come too thick for memchr to pay; then Horspool's rule.
            const char a = folded_[anchor_];  // no other case: the text holds it as is
            const std::size_t last = hay.size() - m;
            std::size_t candidates = 0;
            while (pos <= last) {
                const void* q = std::memchr(h + pos + anchor_, a, last - pos + 1);
                if (!q) return std::string_view::npos;
                const std::size_t start = static_cast<const char*>(q) - h - anchor_;
                std::size_t i = 0;
                while (i < m && Up(h[start + i]) == static_cast<unsigned char>(folded_[i])) ++i;
                if (i == m) return start;
                pos = start + 1;
                work += i;
                if (overBudget(pos)) return FindLinear(hay, pos);
                if (++candidates > 64 && candidates * 16 > pos - from) break;
            }
            if (pos > last) return std::string_view::npos;
        }
        const unsigned char last = static_cast<unsigned char>(folded_[m - 1]);
        const std::size_t end = hay.size() - m;
        while (pos <= end) {
            unsigned char c = Up(h[pos + m - 1]);
            if (c == last) {
                std::size_t i = 0;
                while (i + 1 < m && Up(h[pos + i]) == static_cast<unsigned char>(folded_[i])) ++i;
                if (i + 1 >= m) return pos;
                work += i;
                if (overBudget(pos)) return FindLinear(hay, pos);
            }
            pos += shift_[static_cast<unsigned char>(h[pos + m - 1])];
        }
        return std::string_view::npos;
    }

private:
    // Knuth-Morris-Pratt from `from`: the first occurrence at or after it.
    std::size_t FindLinear(std::string_view hay, std::size_t from) const {
        const std::size_t m = folded_.size();
        if (failure_.empty()) failure_ = FailureTable(folded_);
        std::size_t k = 0;
        for (std::size_t i = from; i < hay.size(); ++i) {
            const char c = static_cast<char>(Up(hay[i]));
            while (k > 0 && c != folded_[k]) k = failure_[k];
            if (c == folded_[k]) ++k;
            if (k == m) return i + 1 - m;
        }
        return std::string_view::npos;
    }

    std::string folded_;
    std::array<std::size_t, 256> shift_{};
    std::size_t anchor_ = std::string::npos;
    // Built on the first switch to the linear search.
    mutable std::vector<std::size_t> failure_;
};

// The case-folded form of a character for matching: its upper case, when
// that has as many UTF-8 bytes (so a match is as long as the find text; the
// dotless i and the long s match only themselves).
char32_t FoldForMatch(char32_t c) {
    const char32_t u = UpperCharacter(c);
    return Utf8Length(u) == Utf8Length(c) ? u : c;
}

// The folded character at hay[i], with its length; a byte that is no valid
// UTF-8 stands for itself and matches nothing of a valid find text.
char32_t FoldedAt(std::string_view hay, std::size_t i, int& length) {
    const char32_t c = DecodeUtf8At(hay, i, length);
    if (c == kInvalidUtf8) return 0x80000000u | static_cast<unsigned char>(hay[i]);
    return FoldForMatch(c);
}

// Case-insensitive search for a find text with characters beyond ASCII:
// Knuth-Morris-Pratt over folded characters, linear in text plus find text.
class UnicodeFoldedSearcher {
public:
    explicit UnicodeFoldedSearcher(std::string_view needle) {
        for (std::size_t i = 0; i < needle.size();) {
            int len = 1;
            folded_.push_back(FoldedAt(needle, i, len));
            i += static_cast<std::size_t>(len);
        }
        failure_ = FailureTable(folded_);
        starts_.resize(folded_.size());
    }

    // The first occurrence starting at or after `from`; with `last`, the
    // start of the last occurrence (overlaps allowed).
    std::size_t Find(std::string_view hay, std::size_t from, bool last = false) const {
        const std::size_t m = folded_.size();
        std::size_t found = std::string_view::npos;
        if (m == 0) return found;
        std::size_t k = 0, count = 0;
        for (std::size_t i = from; i < hay.size();) {
            int len = 1;
            const char32_t c = FoldedAt(hay, i, len);
            starts_[count++ % m] = i;
            i += static_cast<std::size_t>(len);
            while (k > 0 && c != folded_[k]) k = failure_[k];
            if (c == folded_[k]) ++k;
            if (k == m) {
                found = starts_[(count - m) % m];
                if (!last) return found;
                k = failure_[k];
            }
        }
        return found;
    }

private:
    std::vector<char32_t> folded_;
    std::vector<std::size_t> failure_;
    mutable std::vector<std::size_t> starts_;  // the last m characters' offsets
};

std::size_t FindExact(std::string_view hay, std::string_view needle, std::size_t from) {
    if (needle.empty() || from > hay.size() || hay.size() - from < needle.size())
        return std::string_view::npos;
    const void* p = memmem(hay.data() + from, hay.size() - from, needle.data(), needle.size());
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - hay.data()) : std::string_view::npos;
}

// Calls `found(offset)` for every non-overlapping occurrence, left to right.
template <class F>
void ForEachOccurrence(std::string_view text, std::string_view find, Match match, F found) {
    if (find.empty()) return;
    std::size_t pos = 0;
    if (match == Match::Exact) {
        while ((pos = FindExact(text, find, pos)) != std::string_view::npos) {
            found(pos);
            pos += find.size();
        }
    } else if (IsAscii(find)) {
        // An ASCII find text matches ASCII bytes only: folding bytes is
        // folding characters.
        FoldedSearcher searcher(find);
        while ((pos = searcher.Find(text, pos)) != std::string_view::npos) {
            found(pos);
            pos += find.size();
        }
    } else {
        UnicodeFoldedSearcher searcher(find);
        while ((pos = searcher.Find(text, pos)) != std::string_view::npos) {
            found(pos);
            pos += find.size();
        }
    }
}

}  // namespace

Lines SplitLines(std::string_view text) {
    return Lines::FromText(text);
}

std::string Relined(std::string_view text) {
    std::string out = NormalizeLineEnds(text);
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    return out;
}

std::string JoinLines(const Lines& lines) {
    return std::string(lines.Text());
}

unsigned char UpperAnsi(unsigned char c) {
    return kCase.upper[c];
}
unsigned char LowerAnsi(unsigned char c) {
    return kCase.lower[c];
}

std::string UpperCaseAnsi(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(kCase.upper[static_cast<unsigned char>(c)]);
    return out;
}

std::string LowerCaseAnsi(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(kCase.lower[static_cast<unsigned char>(c)]);
    return out;
}

bool SameTextAnsi(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Up(a[i]) != Up(b[i])) return false;
    return true;
}

std::string ReplaceAll(std::string_view source, std::string_view find, std::string_view replace, Match match,
                       std::size_t limit) {
    if (find.empty()) return std::string(source);
    // A growing result is counted first and built in one buffer of its
    // exact size: no buffer outgrown on the way, so the peak stays at
    // source plus result, and one past `limit` stops before anything is
    // built.
    std::size_t size = source.size();
    if (replace.size() > find.size()) {
        const std::size_t count = CountOccurrences(source, find, match);
        if (count == 0) return std::string(source);
        const std::size_t growth = replace.size() - find.size();
        if (count > (limit - std::min(limit, source.size())) / growth) throw EOutOfCapacity();
        size = source.size() + count * growth;
    }
    std::string out;
    std::size_t copied = 0;
    bool any = false;
    ForEachOccurrence(source, find, match, [&](std::size_t pos) {
        if (!any) {
            out.reserve(size);
            any = true;
        }
        out.append(source.data() + copied, pos - copied);
        out.append(replace);
        copied = pos + find.size();
    });
    if (!any) return std::string(source);
    out.append(source.data() + copied, source.size() - copied);
    return out;
}

bool ReplaceAllInto(std::string_view source, std::string_view find, std::string_view replace,
                    std::string& out, Match match) {
    out.clear();
    std::size_t copied = 0;
    bool any = false;
    ForEachOccurrence(source, find, match, [&](std::size_t pos) {
        if (!any) {
            // Room to grow, so that a buffer reused for a text growing a
            // little with each call is not reallocated each time.
            if (out.capacity() < source.size()) out.reserve(source.size() + source.size() / 4);
            any = true;
        }
        out.append(source.data() + copied, pos - copied);
        out.append(replace);
        copied = pos + find.size();
    });
    if (any) out.append(source.data() + copied, source.size() - copied);
    return any;
}

std::size_t FindFrom(std::string_view text, std::string_view find, std::size_t from, Match match) {
    if (match == Match::Exact) return FindExact(text, find, from);
    if (find.empty()) return std::string_view::npos;
    if (!IsAscii(find)) return UnicodeFoldedSearcher(find).Find(text, from);
    return FoldedSearcher(find).Find(text, from);
}

std::size_t SearchForward(std::string_view text, std::string_view find, std::size_t start, Match match) {
    if (start < 1 || start > text.size()) return 0;
    std::size_t pos = FindFrom(text, find, start - 1, match);
    return pos == std::string_view::npos ? 0 : pos + 1;
}

std::size_t SearchLast(std::string_view text, std::string_view find, Match match) {
    if (find.empty() || find.size() > text.size()) return 0;
    if (match == Match::IgnoreCase && !IsAscii(find)) {
        const std::size_t pos = UnicodeFoldedSearcher(find).Find(text, 0, true);
        return pos == std::string_view::npos ? 0 : pos + 1;
    }
    for (std::size_t pos = text.size() - find.size() + 1; pos-- > 0;) {
        bool same = true;
        for (std::size_t i = 0; i < find.size() && same; ++i)
            same = match == Match::Exact ? text[pos + i] == find[i] : Up(text[pos + i]) == Up(find[i]);
        if (same) return pos + 1;
    }
    return 0;
}

std::size_t CountOccurrences(std::string_view text, std::string_view find, Match match) {
    std::size_t n = 0;
    ForEachOccurrence(text, find, match, [&n](std::size_t) { ++n; });
    return n;
}

std::string_view TrimLeftWhite(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsWhite(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

std::string_view TrimRightWhite(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && IsWhite(static_cast<unsigned char>(s[n - 1]))) --n;
    return s.substr(0, n);
}

std::string_view TrimWhite(std::string_view s) {
    return TrimRightWhite(TrimLeftWhite(s));
}

bool TryParseInteger(std::string_view s, std::int32_t& value) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size()) return false;

    bool hex = false;
    if (s[i] == '$' || s[i] == 'x' || s[i] == 'X') {
        hex = true;
        ++i;
    } else if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= s.size()) return false;

    std::uint64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        if (magnitude > 0xFFFFFFFFull) return false;
    }
    if (hex) {
        auto bits = static_cast<std::uint32_t>(magnitude);
        value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
        return true;
    }
    if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return false;
    value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return true;
}

std::int32_t ParseInteger(std::string_view s) {
    std::int32_t v = 0;
    if (!TryParseInteger(s, v)) throw EConvertError(Format("'%s' is not a valid integer value", {s}));
    return v;
}

std::string MessageWithReason(const std::exception& e) {
    std::string text = e.what();
    if (const auto* error = dynamic_cast<const Error*>(&e); error && !error->Reason().empty())
        text += ": " + error->Reason();
    return text;
}

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 64);
    auto arg = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && arg != args.end()) {
            out.append(*arg++);
            ++i;
        } else {
            out.push_back(pattern[i]);
        }
    }
    return out;
}

}  // namespace varnel
