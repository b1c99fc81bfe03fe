// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "cleanup/Reflow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/TextRules.h"

namespace varnel {

namespace {

constexpr std::uint32_t kNoPage = 0xFFFFFFFFu;
constexpr std::size_t kKeyedBytes = 160;  // longer lines are never furniture
constexpr std::size_t kNoteBytes = 80;    // a note's text is cut there

bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLetter(char c) {
    return IsLower(c) || IsUpper(c);
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
char Lower(char c) {
    return IsUpper(c) ? static_cast<char>(c + 32) : c;
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}
// The text up to its first space or tab: a row's first word.
std::string_view FirstWord(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && !IsSpace(t[i])) ++i;
    return t.substr(0, i);
}

// Characters in a UTF-8 piece (bytes that do not continue a sequence).
// Eight bytes at a time: a continuation byte's top two bits are 10, so its
// top bit stays set in x & ~(x << 1); the eight bits are summed by one
// multiplication.
std::size_t Chars(std::string_view s) {
    std::size_t n = s.size();
    const char* p = s.data();
    const char* const end = p + s.size();
    for (; end - p >= 8; p += 8) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        const std::uint64_t ones = (x & ~(x << 1) & 0x8080808080808080u) >> 7;  // 1 a continuation byte
        n -= static_cast<std::size_t>((ones * 0x0101010101010101u) >> 56);      // their sum
    }
    for (; p < end; ++p) n -= (static_cast<unsigned char>(*p) & 0xC0) == 0x80;
    return n;
}

// Glyph widths of a common proportional roman face, in thousandths of an em,
// for the printable ASCII characters (space first). Lines turned to text from
// a proportionally set page vary in characters but not in these widths.
constexpr std::array<std::uint16_t, 95> kGlyph = {
    250, 333, 408, 500, 500, 833, 778, 333, 333, 333, 500, 564, 250, 333, 250, 278,  // ' ' to '/'
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444,  // '0' to '?'
    921, 722, 667, 667, 722, 611, 556, 722, 722, 333, 389, 722, 611, 889, 722, 722,  // '@' to 'O'
    556, 722, 667, 556, 611, 722, 722, 944, 722, 722, 611, 333, 278, 333, 469, 500,  // 'P' to '_'
    333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500, 278, 778, 500, 500,  // '`' to 'o'
    500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541};      // 'p' to '~'

// Each byte's part of a typeset width: a printable ASCII character its
// glyph, a space or a tab a space, a byte that continues a UTF-8 sequence
// nothing, any other (a character outside ASCII, a control) an average glyph.
constexpr std::array<std::uint16_t, 256> kByteGlyph = [] {
    std::array<std::uint16_t, 256> t{};
    for (std::size_t c = 0; c < 256; ++c)
        t[c] = c >= 32 && c < 127 ? kGlyph[c - 32] : (c & 0xC0) == 0x80 ? 0 : 450;
    t['\t'] = kGlyph[0];
    return t;
}();

// The typeset width of `s` in that face, runs of spaces as one: every
// byte's width, less a space for each blank that follows a blank. The pairs
// of blanks are found eight bytes at a time (a byte is blank when it equals
// ' ' or '\t': a zero byte of x ^ that, marked in its top bit).
using GlyphTable = std::array<std::uint16_t, 256>;

std::uint32_t Typeset(std::string_view s, const GlyphTable& glyph = kByteGlyph) {
    std::uint32_t w = 0;
    for (char ch : s) w += glyph[static_cast<unsigned char>(ch)];
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    auto blanks = [](std::uint64_t x) {
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
        auto zeros = [](std::uint64_t t) { return ~(((t & kLow7) + kLow7) | t | kLow7); };
        return zeros(x ^ 0x2020202020202020u) | zeros(x ^ 0x0909090909090909u);
    };
    std::uint32_t pairs = 0;
    const char* p = s.data();
    const char* const end = p + s.size();
    for (; end - p >= 8; p += 8) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        const std::uint64_t m = blanks(x);
        // Neighbours inside the eight bytes (in either byte order), then the
        // pair across the last eight.
        pairs += static_cast<std::uint32_t>((((m & (m << 8)) >> 7) * 0x0101010101010101u) >> 56);
        pairs += p != s.data() && blank(p[-1]) && blank(p[0]);
    }
    for (; p < end; ++p) pairs += p != s.data() && blank(p[-1]) && blank(p[0]);
    return w - pairs * glyph[' '];
}

// A note's text: white space runs (and form feeds) as one space, cut after
// kNoteBytes at a character's start.
std::string Cut(std::string_view s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (static_cast<unsigned char>(c) <= 32) {
            space = !out.empty();
            continue;
        }
        if (out.size() >= kNoteBytes && (static_cast<unsigned char>(c) & 0xC0) != 0x80) return out + "...";
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// A physical line of the pages: a line, or the part of one between form
// feeds.
struct Row {
    std::string_view text;  // trimmed
    std::uint32_t input;    // 0-based input line
    std::uint32_t page;     // form feeds before it
    std::uint16_t indent;   // leading columns (a tab to the next multiple of 8)
    std::uint16_t width;    // indent + characters, capped
    bool blank() const { return text.empty(); }
};

enum RowKind : std::uint8_t {
    kText,
    kHead,        // running head (removed)
    kPageNumber,  // page number (removed)
    kHeading,
    kVerse,
    kList,
};

// ---- numbers ------------------------------------------------------------

// The value of a roman numeral in canonical form (either case), or -1.
int RomanValue(std::string_view s) {
    if (s.empty() || s.size() > 9) return -1;
    bool upper = IsUpper(s[0]);
    int total = 0, prev = 10000;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (IsUpper(s[i]) != upper) return -1;
        int v = 0;
        switch (Lower(s[i])) {
            case 'i':
                v = 1;
                break;
            case 'v':
                v = 5;
                break;
            case 'x':
                v = 10;
                break;
            case 'l':
                v = 50;
                break;
            case 'c':
                v = 100;
                break;
            case 'd':
                v = 500;
                break;
            case 'm':
                v = 1000;
                break;
            default:
                return -1;
        }
        int next = 0;
        if (i + 1 < s.size()) {
            switch (Lower(s[i + 1])) {
                case 'i':
                    next = 1;
                    break;
                case 'v':
                    next = 5;
                    break;
                case 'x':
                    next = 10;
                    break;
                case 'l':
                    next = 50;
                    break;
                case 'c':
                    next = 100;
                    break;
                case 'd':
                    next = 500;
                    break;
                case 'm':
                    next = 1000;
                    break;
                default:
                    return -1;
            }
        }
        if (v < next) {
            if (!((v == 1 && (next == 5 || next == 10)) || (v == 10 && (next == 50 || next == 100)) ||
                  (v == 100 && (next == 500 || next == 1000))))
                return -1;
            if (v * 10 < prev && prev != 10000 && prev < next) return -1;
            total += next - v;
            prev = v;
            ++i;
        } else {
            if (v > prev) return -1;
            total += v;
            prev = v;
        }
    }
    // Only the canonical spelling counts ("mix" does, "iiii" and "dim" do not).
    static constexpr std::array<const char*, 13> kSym = {"m",  "cm", "d",  "cd", "c",  "xc", "l",
                                                         "xl", "x",  "ix", "v",  "iv", "i"};
    static constexpr std::array<int, 13> kVal = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
    std::string canon;
    int rest = total;
    for (std::size_t k = 0; k < kSym.size(); ++k)
        while (rest >= kVal[k]) canon += kSym[k], rest -= kVal[k];
    if (canon.size() != s.size()) return -1;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (Lower(s[i]) != canon[i]) return -1;
    return total;
}

// Byte classes for the furniture keys, one table lookup a byte.
enum : std::uint8_t {
    kSpaceByte = 1,   // ' ' or '\t'
    kFrameByte = 2,   // punctuation that frames a number
    kArabicByte = 4,  // may stand in a page number: digits, l I | O o (OCR's 1 and 0)
    kDigitByte = 8,
    kRomanByte = 16,  // a roman numeral's letter, either case
    kWordByte = 32,   // none of these: its token is no number
};
constexpr std::array<std::uint8_t, 256> kKeyClass = [] {
    std::array<std::uint8_t, 256> t{};
    t[' '] = t['\t'] = kSpaceByte;
    for (char c : std::string_view("-[]().|*_~:")) t[static_cast<unsigned char>(c)] |= kFrameByte;
    for (char c = '0'; c <= '9'; ++c) t[static_cast<unsigned char>(c)] |= kArabicByte | kDigitByte;
    for (char c : std::string_view("lI|Oo")) t[static_cast<unsigned char>(c)] |= kArabicByte;
    for (char c : std::string_view("ivxlcdmIVXLCDM")) t[static_cast<unsigned char>(c)] |= kRomanByte;
    for (auto& c : t)
        if (c == 0) c = kWordByte;
    return t;
}();
constexpr std::array<char, 256> kLowerByte = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = static_cast<char>(c);
    for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = static_cast<char>(c + 32);
    return t;
}();

// The value of the number that `core` (a token less its frame) stands for:
// arabic (at most 6 characters, with l I | read as 1 and O o as 0 when a
// real digit is among them; `arabic` receives it too) or else a canonical
// roman numeral; -1 when it is none.
long CoreNumber(const char* a, const char* b, long& arabic) {
    arabic = -1;
    if (a == b) return -1;
    std::uint8_t all = 0xFF, some = 0;
    for (const char* q = a; q < b; ++q) {
        const std::uint8_t c = kKeyClass[static_cast<unsigned char>(*q)];
        all &= c, some |= c;
    }
    if ((all & kArabicByte) && (some & kDigitByte) && b - a <= 6) {
        long v = 0;
        for (const char* q = a; q < b; ++q)
            v = v * 10 + (IsDigit(*q) ? *q - '0' : *q == 'O' || *q == 'o' ? 0 : 1);
        return arabic = v;
    }
    return (all & kRomanByte) ? RomanValue(std::string_view(a, static_cast<std::size_t>(b - a))) : -1;
}

// The key that a class of furniture shares: letter case folded, white space
// runs as one space, every number (a token's core between frame
// punctuation, arabic, garbled or roman) as '#', after `side` when that is
// not 0. `exact`, when given, receives the same key with only arabic numbers
// masked, which tells one chapter's title from the next. Returns the last
// number's value (-1 when none). A key is made for nearly every row of a
// book, so it is written in place in one pass over the row (a key is never
// longer than its row and side); only a token made of nothing but digits,
// roman letters and frame is looked at again.
template <bool kExact, class String>
long KeyPass(std::string_view s, char side, String& key, std::string* exact) {
    key.resize(s.size() + 1);
    char* const k0 = key.data();
    char* k = k0;
    if (side) *k++ = side;
    char* e0 = nullptr;
    char* e = nullptr;
    if constexpr (kExact) {
        exact->resize(s.size());
        e0 = e = exact->data();
    }
    long value = -1;
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p < end && (kKeyClass[static_cast<unsigned char>(*p)] & kSpaceByte)) ++p;
    while (p < end) {
        const char* const t = p;
        char* const kt = k;
        char* const et = e;
        std::uint8_t seen = 0;
        for (; p < end; ++p) {
            const std::uint8_t c = kKeyClass[static_cast<unsigned char>(*p)];
            if (c & kSpaceByte) break;
            seen |= c;
            const char low = kLowerByte[static_cast<unsigned char>(*p)];
            *k++ = low;
            if constexpr (kExact) *e++ = low;
        }
        if (!(seen & kWordByte)) {
            const char* a = t;
            const char* b = p;
            while (a < b && (kKeyClass[static_cast<unsigned char>(*a)] & kFrameByte)) ++a;
            while (b > a && (kKeyClass[static_cast<unsigned char>(b[-1])] & kFrameByte)) --b;
            long arabic;
            const long any = CoreNumber(a, b, arabic);
            auto masked = [&](char* out) {
                out = std::copy(t, a, out);
                *out++ = '#';
                return std::copy(b, p, out);
            };
            if (any >= 0) k = masked(kt), value = any;
            if constexpr (kExact)
                if (arabic >= 0) e = masked(et);
        }
        while (p < end && (kKeyClass[static_cast<unsigned char>(*p)] & kSpaceByte)) ++p;
        if (p < end) {
            *k++ = ' ';
            if constexpr (kExact) *e++ = ' ';
        }
    }
    key.resize(static_cast<std::size_t>(k - k0));
    if constexpr (kExact) exact->resize(static_cast<std::size_t>(e - e0));
    return value;
}

long KeyInto(std::string_view s, char side, std::string& key, std::string* exact) {
    return exact ? KeyPass<true>(s, side, key, exact) : KeyPass<false>(s, side, key, nullptr);
}
long KeyInto(std::string_view s, char side, std::pmr::string& key) {
    return KeyPass<false>(s, side, key, nullptr);
}

void KeyOf(std::string_view s, std::string& key, std::string& exact, long& value) {
    value = KeyInto(s, 0, key, &exact);
}

// Levenshtein distance of a and b when at most `limit`, else limit + 1.
std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t limit) {
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > limit) return limit + 1;
    std::vector<std::size_t> prev(a.size() + 1), cur(a.size() + 1);
    for (std::size_t i = 0; i <= a.size(); ++i) prev[i] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
        cur[0] = j;
        std::size_t best = cur[0];
        for (std::size_t i = 1; i <= a.size(); ++i) {
            cur[i] = std::min({prev[i] + 1, cur[i - 1] + 1, prev[i - 1] + (a[i - 1] != b[j - 1])});
            best = std::min(best, cur[i]);
        }
        if (best > limit) return limit + 1;
        std::swap(prev, cur);
    }
    return prev[a.size()];
}

// ---- histograms -----------------------------------------------------------

class Histogram {
public:
    explicit Histogram(int lo, int hi) : lo_(lo), counts_(static_cast<std::size_t>(hi - lo + 1)) {}
    void Add(int v) {
        v = std::clamp(v, lo_, lo_ + static_cast<int>(counts_.size()) - 1);
        ++counts_[static_cast<std::size_t>(v - lo_)];
        ++total_;
    }
    std::size_t total() const { return total_; }
    std::size_t CountOf(int v) const {
        if (v < lo_ || v >= lo_ + static_cast<int>(counts_.size())) return 0;
        return counts_[static_cast<std::size_t>(v - lo_)];
    }
    // The smallest value with at least `q` of the counts at or below it.
    int Quantile(double q) const {
        const double want = q * static_cast<double>(total_);
        std::size_t run = 0;
        for (std::size_t i = 0; i < counts_.size(); ++i) {
            run += counts_[i];
            if (static_cast<double>(run) >= want && run > 0) return lo_ + static_cast<int>(i);
        }
        return lo_ + static_cast<int>(counts_.size()) - 1;
    }

private:
    int lo_;
    std::vector<std::size_t> counts_;
    std::size_t total_ = 0;
};

// ---- the work -------------------------------------------------------------

class Reflower {
public:
    Reflower(const Lines& in, ReflowMode mode, const KnownWord& known, ReflowReport* report)
        : in_(in), mode_(mode), known_(known), report_(report) {}

    Lines Run() {
        // A text without form feeds that is not hard-wrapped (for Join Split
        // Words: that splits no word at a line end) keeps its lines: decided
        // from the lines themselves, without a row a line (ten million empty
        // lines would take 320 MB of rows).
        if (!LinesNeedRows()) return TrimmedLines();
        SplitRows();
        if (mode_ != ReflowMode::SplitWords) FindFurniture();
        if (mode_ == ReflowMode::Book && LooksWrapped()) {
            Measure();
            Classify();
            return Paragraphs();
        }
        return KeepLines();
    }

private:
    // ---- rows and pages ----

    // The row that `piece` makes (its input and page left to the caller).
    static Row RowOf(std::string_view piece) {
        std::size_t col = 0, i = 0;
        while (i < piece.size() && (IsSpace(piece[i]) || piece[i] == '\r' || piece[i] == '\v')) {
            col = piece[i] == '\t' ? (col / 8 + 1) * 8 : col + 1;
            ++i;
        }
        std::string_view text = TrimRightWhite(piece.substr(i));
        Row r{};
        r.text = text;
        r.indent = static_cast<std::uint16_t>(std::min<std::size_t>(col, 4000));
        r.width = static_cast<std::uint16_t>(std::min<std::size_t>(col + Chars(text.substr(0, 8000)), 60000));
        return r;
    }

    void AddRow(std::string_view piece, std::uint32_t input, std::uint32_t page) {
        Row r = RowOf(piece);
        r.input = input;
        r.page = page;
        rows_.push_back(r);
    }

    // Whether the lines hold a form feed or look hard-wrapped (as
    // LooksWrapped finds it before any furniture is marked; for Join Split
    // Words, whether a line ends with a split hyphen), read from the lines
    // without keeping their rows.
    bool LinesNeedRows() {
        const bool words = mode_ == ReflowMode::SplitWords;
        WrapCounts counts;
        bool afterText = false;
        for (std::string_view line : in_) {
            if (line.find('\f') != line.npos) return true;
            const Row row = RowOf(line);
            asIs_ = asIs_ && line.size() == (row.blank() ? 0 : TrimRightWhite(line).size());
            if (words) {
                if (SplitHyphen(row.text)) return true;
                continue;
            }
            counts.Add(row, afterText);
            afterText = !row.blank();
        }
        if (words) return false;
        wrapped_ = counts.Wrapped();
        wrapKnown_ = true;
        return wrapped_;
    }

    // The lines as KeepLines gives them when no row is furniture and no line
    // holds a form feed: trimmed at the right, blank lines empty.
    Lines TrimmedLines() {
        if (asIs_) return in_;
        Lines out;
        out.reserve(in_.size(), in_.TextSize());
        for (std::string_view line : in_) {
            if (RowOf(line).blank())
                out.emplace_back();
            else
                out.push_back(TrimRightWhite(line));
        }
        return out;
    }

    void SplitRows() {
        rows_.reserve(in_.size());
        std::uint32_t page = 0;
        for (std::size_t n = 0; n < in_.size(); ++n) {
            std::string_view line = in_[n];
            const auto input = static_cast<std::uint32_t>(n);
            std::size_t ff = line.find('\f');
            if (ff == std::string_view::npos) {
                AddRow(line, input, page);
                continue;
            }
            formFeeds_ = true;
            if (mode_ != ReflowMode::SplitWords) Note(input, "form-feed", line, 0);
            std::size_t start = 0;
            bool first = true;
            while (true) {
                std::string_view piece =
                    line.substr(start, ff == std::string_view::npos ? line.npos : ff - start);
                // A piece between two form feeds that holds nothing is no page.
                if (!TrimWhite(piece).empty() || (first && ff != 0 && !piece.empty()))
                    AddRow(piece, input, page);
                first = false;
                if (ff == std::string_view::npos) break;
                // A page with no line at all (form feeds in a row) counts once.
                if (rows_.size() != rowsAtPage_) ++page;
                rowsAtPage_ = rows_.size();
                start = ff + 1;
                ff = line.find('\f', start);
            }
        }
        kind_.assign(rows_.size(), kText);
    }

    // ---- page furniture ----

    struct Occurrence {
        std::uint32_t row;
        std::uint32_t pos;  // page (with form feeds) or row (without)
        long value;
    };
    // A class of furniture candidates. Every row of a wrapped book without
    // form feeds makes one, so the classes, their keys and occurrences are
    // taken from one arena that goes whole (allocator-aware for that).
    struct Class {
        using allocator_type = std::pmr::polymorphic_allocator<Occurrence>;
        explicit Class(const allocator_type& arena) : occ(arena) {}
        std::pmr::vector<Occurrence> occ;
        bool furniture = false;
        bool numbered = false;
        double ratio = 0;
        std::uint32_t limit = 3;
    };

    // The string hash (so the classes come in the same order as in any map
    // of these keys), kept in each class's node as it is for std::string
    // keys: the table grows by rehashing, which then needs no hashing.
    struct KeyHash {
        std::size_t operator()(const std::pmr::string& s) const { return std::hash<std::string_view>{}(s); }
    };

    void FindFurniture() {
        std::pmr::monotonic_buffer_resource arena;
        std::pmr::unordered_map<std::pmr::string, Class, KeyHash> classes(&arena);
        std::pmr::string rowKey;  // not in the arena: rewritten for every row
        std::string key, exact;
        long value = 0;
        auto add = [&](std::uint32_t r, char side, std::uint32_t pos) {
            const Row& row = rows_[r];
            if (row.blank() || row.text.size() > kKeyedBytes) return;
            value = KeyInto(row.text, side, rowKey);
            Class& c = classes[rowKey];
            if (!c.occ.empty() && c.occ.back().pos == pos) return;  // once a page
            c.occ.push_back({r, pos, value});
        };
        if (formFeeds_) {
            // The first two and last two lines of each page are candidates.
            std::size_t i = 0;
            while (i < rows_.size()) {
                std::size_t j = i;
                while (j < rows_.size() && rows_[j].page == rows_[i].page) ++j;
                std::vector<std::uint32_t> text;
                for (std::size_t k = i; k < j && text.size() < 2; ++k)
                    if (!rows_[k].blank()) text.push_back(static_cast<std::uint32_t>(k));
                for (std::uint32_t r : text) add(r, 'T', rows_[i].page);
                text.clear();
                for (std::size_t k = j; k > i && text.size() < 2; --k)
                    if (!rows_[k - 1].blank()) text.push_back(static_cast<std::uint32_t>(k - 1));
                for (std::uint32_t r : text) add(r, 'B', rows_[i].page);
                pageRanges_.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
                i = j;
            }
        } else if (wrapKnown_ ? wrapped_ : LooksWrapped()) {
            // Without form feeds only hard-wrapped pages have furniture: a
            // reflowed text's recurring lines (its chapters' headings) do not
            // mark pages.
            for (std::size_t r = 0; r < rows_.size(); ++r)
                add(static_cast<std::uint32_t>(r), 'R', static_cast<std::uint32_t>(r));
        }
        std::vector<std::pair<std::string_view, Class*>> found;
        Class* ref = nullptr;
        for (auto& [k, c] : classes) {
            if (c.occ.size() < 2) continue;
            Decide(c, formFeeds_);
            if (c.furniture && c.numbered && (!ref || c.occ.size() > ref->occ.size())) ref = &c;
        }
        for (auto& [k, c] : classes) {
            if (c.furniture && c.numbered && ref && &c != ref && !MatchesPages(c, *ref)) c.furniture = false;
            if (!c.furniture) continue;
            Mark(c);
            found.emplace_back(k, &c);
        }
        // OCR slips: a lone top or bottom line within a small edit distance
        // of a furniture class's key on the same side, in as many words (a
        // chapter's heading at the top of its first page reads like the head
        // that carries its title, less the head's page number).
        if (formFeeds_ && !found.empty()) {
            std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
                return a.second->occ.size() > b.second->occ.size();
            });
            if (found.size() > 16) found.resize(16);
            for (auto& [k, c] : classes) {
                if (c.furniture || c.occ.size() > 2 || k.size() < 5) continue;
                for (auto& [fk, fc] : found) {
                    if (fk[0] != k[0]) continue;
                    const std::size_t limit = fk.size() >= 9 ? 2 : 1;
                    if (std::count(k.begin(), k.end(), ' ') == std::count(fk.begin(), fk.end(), ' ') &&
                        EditDistance(k, fk, limit) <= limit) {
                        for (const Occurrence& o : c.occ)
                            MarkFurniture(o.row, k.find('#') != k.npos || fk.find('#') != fk.npos
                                                     ? fk
                                                     : std::string_view(k));
                        break;
                    }
                }
            }
        }
        // A lone top or bottom line that carries its own page's number (as
        // the page-numbered class counts the pages) at its start or end is
        // that page's head, however its words were misread.
        if (formFeeds_ && ref && ref->ratio > 0) {
            std::size_t j = 0;
            for (const auto& [first, last] : pageRanges_) {
                const std::uint32_t page = rows_[first].page;
                while (j + 1 < ref->occ.size() && ref->occ[j + 1].pos <= page) ++j;
                const Occurrence& o = ref->occ[j];
                if (o.value < 0) continue;
                const double want =
                    static_cast<double>(o.value) + ref->ratio * (static_cast<double>(page) - o.pos);
                std::uint32_t ends[2] = {last, last};
                for (std::uint32_t r = first; r < last; ++r)
                    if (!rows_[r].blank()) {
                        if (ends[0] == last) ends[0] = r;
                        ends[1] = r;
                    }
                for (std::uint32_t r : ends) {
                    if (r == last || kind_[r] != kText || Chars(rows_[r].text) > 60) continue;
                    KeyOf(rows_[r].text, key, exact, value);
                    const std::size_t hash = key.find('#');
                    const bool edge = hash != key.npos && (hash == 0 || hash + 1 == key.size() ||
                                                           key.rfind('#') + 1 == key.size());
                    if (edge && std::abs(static_cast<double>(value) - want) < 0.5) MarkFurniture(r, key);
                }
            }
        }
        // Protect the title page: a single unnumbered head on the first page
        // that has text stays.
        for (const auto& [first, last] : pageRanges_) {
            std::size_t marks = 0, where = 0, text = 0;
            for (std::uint32_t r = first; r < last; ++r) {
                if (kind_[r] != kText) ++marks, where = r;
                if (!rows_[r].blank()) ++text;
            }
            if (text == 0) continue;
            if (marks == 1 && kind_[where] == kHead && text > 2) {
                std::string key, exact;
                long v;
                KeyOf(rows_[where].text, key, exact, v);
                if (v < 0) kind_[where] = kText;
            }
            break;
        }
    }

    void MarkFurniture(std::uint32_t r, std::string_view key) {
        // A line of nothing but a number (and frame) is a page number.
        const bool number = key.find('#') != key.npos && key.find_first_not_of("#-[]().|*_~: ") == key.npos;
        kind_[r] = number ? kPageNumber : kHead;
    }

    void Decide(Class& c, bool pages) {
        c.furniture = false;
        const auto& occ = c.occ;
        const std::size_t n = occ.size();
        std::vector<std::uint32_t> gaps;
        for (std::size_t k = 1; k < n; ++k) gaps.push_back(occ[k].pos - occ[k - 1].pos);
        std::size_t near = 0;
        std::uint32_t limit = 3;
        if (pages) {
            for (auto g : gaps) near += g <= 3;
            if (n == 2 ? near < 1 || gaps[0] > 2 : near * 2 < gaps.size()) return;
        } else {
            if (n < 3) return;
            std::vector<std::uint32_t> sorted = gaps;
            std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
            const std::uint32_t g = sorted[sorted.size() / 2];
            // A page holds 20 lines or more, and their count varies little.
            if (g < 20) return;
            const std::uint32_t tol = std::max<std::uint32_t>(1, g / 20);
            for (auto x : gaps) {
                const std::uint32_t m = (x + g / 2) / g;
                if (m >= 1 && m <= 3 && (x > m * g ? x - m * g : m * g - x) <= tol * m) ++near;
            }
            if (near * 10 < gaps.size() * 6) return;
            limit = static_cast<std::uint32_t>(g * 5 / 2);
            // A recurring line of the body (a verse's refrain) is no head:
            // the lines next to a head are blank or page edges.
        }
        // Numbered: the number rises from one occurrence to the next, and
        // in step with the distance (a page number rises by the pages
        // between; a chapter's number rises by one however long the chapter).
        std::size_t rising = 0, numbered = 0, inStep = 0;
        std::vector<double> ratios;
        for (std::size_t k = 1; k < n; ++k)
            if (occ[k].value >= 0 && occ[k - 1].value >= 0) {
                ++numbered;
                rising += occ[k].value > occ[k - 1].value;
                ratios.push_back(static_cast<double>(occ[k].value - occ[k - 1].value) /
                                 (occ[k].pos - occ[k - 1].pos));
            }
        const bool isNumbered = numbered > 0 && rising * 10 >= numbered * 7;
        if (isNumbered) {
            std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
            const double ratio = ratios[ratios.size() / 2];
            for (std::size_t k = 1; k < n; ++k)
                if (occ[k].value >= 0 && occ[k - 1].value >= 0) {
                    const double want = ratio * (occ[k].pos - occ[k - 1].pos);
                    inStep += std::abs(static_cast<double>(occ[k].value - occ[k - 1].value) - want) <=
                              0.25 + want / 20;
                }
            if (inStep * 10 < numbered * 7) return;
            c.ratio = ratio;
        }
        c.furniture = true;
        c.numbered = isNumbered;
        c.limit = limit;
    }

    // Whether a numbered class's numbers are the page numbers that the
    // reference class (the numbered class on most pages) gives its pages.
    static bool MatchesPages(const Class& c, const Class& ref) {
        std::size_t match = 0, seen = 0;
        std::size_t j = 0;
        for (const Occurrence& o : c.occ) {
            if (o.value < 0) continue;
            while (j + 1 < ref.occ.size() && ref.occ[j + 1].pos <= o.pos) ++j;
            const Occurrence& r = ref.occ[j];
            if (r.value < 0) continue;
            ++seen;
            const double want =
                static_cast<double>(r.value) + ref.ratio * (static_cast<double>(o.pos) - r.pos);
            match += std::abs(static_cast<double>(o.value) - want) <= 1.0;
        }
        return seen == 0 || match * 10 >= seen * 7;
    }

    void Mark(Class& c) {
        const auto& occ = c.occ;
        const std::size_t n = occ.size();
        const bool isNumbered = c.numbered;
        const std::uint32_t limit = c.limit;
        // The keys with only arabic numbers masked, made here for the few
        // classes that are furniture rather than for every row.
        std::vector<std::string> exact(n);
        std::string key;
        for (std::size_t k = 0; k < n; ++k) KeyInto(rows_[occ[k].row].text, 0, key, &exact[k]);
        std::size_t distinct = 1;
        for (std::size_t k = 1; k < n; ++k) distinct += exact[k] != exact[k - 1];
        // A head that carries the current chapter's title changes with the
        // chapter: the first line of each new title may be the heading itself.
        const bool titled = !isNumbered && distinct > 1 && distinct * 2 <= n;
        for (std::size_t k = 0; k < n; ++k) {
            const bool farBefore = k == 0 || occ[k].pos - occ[k - 1].pos > limit;
            const bool farAfter = k + 1 == n || occ[k + 1].pos - occ[k].pos > limit;
            if (farBefore && farAfter) continue;  // alone: a title page, a stray match
            if (titled && (k == 0 || exact[k] != exact[k - 1]) && !CopyBelow(occ[k], exact[k])) {
                Note(rows_[occ[k].row].input, "heading-kept", rows_[occ[k].row].text, occ[k].row);
                continue;
            }
            KeyInto(rows_[occ[k].row].text, 0, key, nullptr);
            MarkFurniture(occ[k].row, key);
        }
    }

    // Whether the same title stands again within the next few lines of the
    // page (the chapter's heading under the page's head).
    bool CopyBelow(const Occurrence& o, const std::string& title) {
        std::string key, exact;
        long v;
        int seen = 0;
        for (std::size_t r = o.row + 1; r < rows_.size() && seen < 4; ++r) {
            if (rows_[r].page != rows_[o.row].page) break;
            if (rows_[r].blank()) continue;
            ++seen;
            if (rows_[r].text.size() > kKeyedBytes) continue;
            KeyOf(rows_[r].text, key, exact, v);
            if (exact == title) return true;
        }
        return false;
    }

    // ---- whether the text is hard-wrapped at all ----

    // What tells a hard-wrapped text: the rows' widths, and how many rows
    // that follow a row open in lower case.
    struct WrapCounts {
        Histogram widths{0, 2000};
        std::size_t follow = 0, lower = 0;
        // `afterText`: a row of text stands just before (no blank row).
        void Add(const Row& row, bool afterText) {
            if (row.blank()) return;
            widths.Add(row.width);
            if (afterText) {
                ++follow;
                lower += IsLower(row.text[0]);
            }
        }
        bool Wrapped() const {
            if (widths.total() < 2 || follow == 0) return false;
            const int m = widths.Quantile(0.95);
            std::size_t near = 0;
            for (int w = m * 3 / 4; w <= m; ++w) near += widths.CountOf(w);
            return near * 10 >= widths.total() * 4 && lower * 10 >= follow * 2;
        }
    };

    bool LooksWrapped() {
        WrapCounts counts;
        bool afterText = false;
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            if (kind_[r] != kText) continue;
            counts.Add(rows_[r], afterText);
            afterText = !rows_[r].blank();
        }
        return counts.Wrapped();
    }

    // ---- the book's measure, indent and slack ----

    std::size_t FirstWordChars(const Row& r) const { return Chars(FirstWord(r.text)); }

    // Rows r - 1 and r are body text on one page and row r certainly goes
    // on from row r - 1 (it opens in lower case after no split word).
    bool GoesOn(std::size_t r) const {
        const Row& a = rows_[r - 1];
        const Row& b = rows_[r];
        return kind_[r - 1] == kText && kind_[r] == kText && !a.blank() && !b.blank() && IsLower(b.text[0]) &&
               !SplitHyphen(a.text) && a.page == b.page;
    }

    void Measure() {
        Histogram widths(0, 2000), indents(0, 200);
        std::size_t texts = 0, blankGaps = 0, transitions = 0;
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            if (kind_[r] != kText || rows_[r].blank()) continue;
            widths.Add(rows_[r].width);
            indents.Add(rows_[r].indent);
            ++texts;
        }
        measure_ = widths.Quantile(0.95);
        // The base margin: the commonest indent; the paragraph indent: the
        // commonest deeper one, when enough lines carry it.
        int best = 0;
        for (int i = 0; i <= 200; ++i)
            if (indents.CountOf(i) > indents.CountOf(best)) best = i;
        base_ = best;
        int para = -1;
        for (int i = base_ + 1; i <= base_ + 12; ++i)
            if (indents.CountOf(i) > 0 && (para < 0 || indents.CountOf(i) > indents.CountOf(para))) para = i;
        if (para >= 0 && indents.CountOf(para) * 100 >= texts * 3 && indents.CountOf(para) >= 2)
            paraIndent_ = para - base_;
        // The slack the book's continued lines show: a line followed by one
        // opening in lower case did not end its paragraph, however short.
        Histogram slack(-200, 400);
        int prev = -1, lastText = -1;
        bool blank = false, furniture = false;
        std::size_t pageBlanks = 0, lowerAfterBlank = 0;
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            if (kind_[r] != kText) {
                furniture = true;
                continue;
            }
            if (rows_[r].blank()) {
                if (prev >= 0) ++blankGaps;
                prev = -1;
                blank = true;
                continue;
            }
            // Blank lines inside a page, between two rows of text: in a book
            // that marks paragraphs with them, the row after one opens a
            // paragraph and so hardly ever in lower case.
            if (blank && !furniture && lastText >= 0 &&
                rows_[static_cast<std::size_t>(lastText)].page == rows_[r].page) {
                ++pageBlanks;
                lowerAfterBlank += IsLower(rows_[r].text[0]);
            }
            blank = furniture = false;
            lastText = static_cast<int>(r);
            if (prev >= 0) {
                ++transitions;
                if (IsLower(rows_[r].text[0]) && rows_[static_cast<std::size_t>(prev)].page == rows_[r].page)
                    slack.Add(measure_ - (rows_[static_cast<std::size_t>(prev)].width + 1 +
                                          static_cast<int>(FirstWordChars(rows_[r]))));
            }
            prev = static_cast<int>(r);
        }
        slack_ = slack.total() >= 20 ? std::max(0, slack.Quantile(0.99)) : std::max(2, measure_ / 12);
        blankStyle_ = paraIndent_ == 0 && blankGaps * 10 >= (transitions + blankGaps) * 1 &&
                      lowerAfterBlank * 5 < pageBlanks;
        MeasurePages();
        MeasureTypeset();
    }

    // Whether the lines were set in a proportional face: the rows that
    // certainly went on (followed by lower case, no split word) and that
    // certainly opened no paragraph (they open in lower case themselves; a
    // paragraph's first row is shorter by the indent a converter may have
    // dropped) agree more closely in typeset width than in characters. Then
    // a row is short when its typeset width with the next row's first word
    // stays below what nearly every such row reached (their 1st percentile);
    // a paragraph's first row, by what nearly every continued row that may
    // have been a first row reached.
    void MeasureTypeset() {
        // The spreads, from the first 20000 such rows (plenty for a
        // coefficient of variation; the rest of a long book is measured once,
        // in the book's own widths, below).
        std::vector<std::uint32_t> chars, typeset, reach, firstReach;
        for (std::size_t r = 1; r < rows_.size() && chars.size() < 20000; ++r) {
            const Row& a = rows_[r - 1];
            if (!GoesOn(r) || !IsLower(a.text[0])) continue;
            chars.push_back(a.width);
            typeset.push_back(Typeset(a.text));
        }
        if (chars.size() < 20) return;
        auto spread = [](const std::vector<std::uint32_t>& v) {
            double sum = 0, sq = 0;
            for (std::uint32_t x : v) sum += x, sq += static_cast<double>(x) * x;
            const double mean = sum / static_cast<double>(v.size());
            const double var = std::max(0.0, sq / static_cast<double>(v.size()) - mean * mean);
            return mean > 0 ? std::sqrt(var) / mean : 1.0;
        };
        if (spread(typeset) >= spread(chars) * 0.8) return;
        typeset_ = true;
        FitGlyphs();
        for (std::size_t r = 1; r < rows_.size(); ++r) {
            if (!GoesOn(r)) continue;
            const Row& a = rows_[r - 1];
            (IsLower(a.text[0]) ? reach : firstReach).push_back(Reach(a, rows_[r]));
        }
        // The 1st percentile of the reaches within the bulk of full rows:
        // lines a book sets off without filling them (a letter's lines, verse
        // that opens in lower case) also go on in lower case and would
        // otherwise set the threshold (2% of the rows of a novel with
        // letters). The bulk reaches down to three times the step from the
        // 25th to the 5th percentile below the 5th.
        auto low = [](std::vector<std::uint32_t>& v) {
            auto at = [&v](double q) {
                const auto it = v.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(v.size()) * q);
                std::nth_element(v.begin(), it, v.end());
                return static_cast<std::int64_t>(*it);
            };
            const std::int64_t q25 = at(0.25), q05 = at(0.05);
            const std::int64_t fence = q05 - 3 * (q25 - q05);
            std::erase_if(v, [fence](std::uint32_t x) { return static_cast<std::int64_t>(x) < fence; });
            return static_cast<std::uint32_t>(at(0.01));
        };
        typeShort_ = low(reach);
        typeShortFirst_ = firstReach.size() >= 20 ? std::min(typeShort_, low(firstReach)) : typeShort_;
    }

    // The book's own glyph widths. The common face's widths miss another
    // face's by a few percent a row (a tenth of an em and more), as much as
    // a paragraph indent against a whole measure. A full row that went on
    // holds the measure up to part of the next word: its width plus half
    // the next word is nearly the same for every such row. So the widths
    // that make it most nearly the same (least squares over up to 4000 rows
    // that certainly went on and opened no paragraph, each glyph held
    // towards the common face's width in proportion) are the book's face,
    // in the common face's scale. Bytes outside ASCII share one width.
    void FitGlyphs() {
        constexpr std::size_t kClasses = 96;  // ' ' to '~', then anything else that starts a character
        auto classOf = [](unsigned char c) -> int {
            if (c == '\t') return 0;
            if (c >= 32 && c < 127) return c - 32;
            return (c & 0xC0) == 0x80 ? -1 : 95;
        };
        std::vector<double> a(kClasses * kClasses, 0.0), rhs(kClasses, 0.0);
        std::array<double, kClasses> x{};
        std::array<std::uint8_t, kClasses> used{};
        std::vector<int> seen;
        std::size_t n = 0;
        double scale = 0;
        for (std::size_t r = 1; r < rows_.size() && n < 4000; ++r) {
            const Row& ra = rows_[r - 1];
            if (!GoesOn(r) || !IsLower(ra.text[0])) continue;
            seen.clear();
            auto add = [&](std::string_view t, double weight) {
                bool blank = false;
                for (char ch : t) {
                    const bool b = ch == ' ' || ch == '\t';
                    if (b && blank) continue;
                    blank = b;
                    const int c = classOf(static_cast<unsigned char>(ch));
                    if (c < 0) continue;
                    if (!used[static_cast<std::size_t>(c)])
                        used[static_cast<std::size_t>(c)] = 1, seen.push_back(c);
                    x[static_cast<std::size_t>(c)] += weight;
                }
            };
            const std::string_view word = FirstWord(rows_[r].text);
            add(ra.text, 1.0);
            add(" ", 0.5);
            add(word, 0.5);
            for (int c : seen) {
                const std::size_t u = static_cast<std::size_t>(c);
                rhs[u] += x[u];
                for (int d : seen)
                    a[u * kClasses + static_cast<std::size_t>(d)] += x[u] * x[static_cast<std::size_t>(d)];
            }
            scale += Typeset(ra.text) + (kGlyph[0] + Typeset(word)) / 2.0;
            for (int c : seen) x[static_cast<std::size_t>(c)] = 0, used[static_cast<std::size_t>(c)] = 0;
            ++n;
        }
        if (n < 200) return;
        scale /= static_cast<double>(n);  // the common face's mean, which the fit scales to 1
        std::array<double, kClasses> prior{};
        for (std::size_t c = 0; c < kClasses; ++c) {
            prior[c] = (c < 95 ? kGlyph[c] : 450) / scale;
            const double lambda = 2000.0;
            a[c * kClasses + c] += lambda;
            rhs[c] += lambda * prior[c];
        }
        // Gaussian elimination with partial pivoting (the matrix is
        // symmetric and, with the pull towards the common face, positive
        // definite).
        for (std::size_t c = 0; c < kClasses; ++c) {
            std::size_t p = c;
            for (std::size_t r = c + 1; r < kClasses; ++r)
                if (std::abs(a[r * kClasses + c]) > std::abs(a[p * kClasses + c])) p = r;
            if (a[p * kClasses + c] == 0) return;
            if (p != c) {
                for (std::size_t k = 0; k < kClasses; ++k)
                    std::swap(a[c * kClasses + k], a[p * kClasses + k]);
                std::swap(rhs[c], rhs[p]);
            }
            for (std::size_t r = c + 1; r < kClasses; ++r) {
                const double f = a[r * kClasses + c] / a[c * kClasses + c];
                if (f == 0) continue;
                for (std::size_t k = c; k < kClasses; ++k) a[r * kClasses + k] -= f * a[c * kClasses + k];
                rhs[r] -= f * rhs[c];
            }
        }
        std::array<double, kClasses> w{};
        for (std::size_t c = kClasses; c-- > 0;) {
            double v = rhs[c];
            for (std::size_t k = c + 1; k < kClasses; ++k) v -= a[c * kClasses + k] * w[k];
            w[c] = v / a[c * kClasses + c];
        }
        GlyphTable glyph{};
        for (std::size_t c = 0; c < 256; ++c) {
            const int k = classOf(static_cast<unsigned char>(c));
            glyph[c] = k < 0 ? 0
                             : static_cast<std::uint16_t>(
                                   std::clamp(w[static_cast<std::size_t>(k)] * scale, 0.0, 4000.0) + 0.5);
        }
        glyph_ = glyph;
    }

    // The typeset width of a row in the book's face (once fitted).
    std::uint32_t Width(std::string_view s) const { return Typeset(s, glyph_); }
    // The typeset width of row a with row b's first word after it
    // (`width`: a's own typeset width).
    std::uint32_t Reach(std::uint32_t width, const Row& b) const {
        return width + glyph_[' '] + Width(FirstWord(b.text));
    }
    std::uint32_t Reach(const Row& a, const Row& b) const { return Reach(Width(a.text), b); }

    // ---- lines that stay lines ----

    // Whether r opens with a capital or a quotation (verse quoted line by
    // line opens each line with a quotation mark, whatever the word's case).
    bool CapStart(const Row& r) const {
        if (StartOf(r.text) == kQuote) return true;
        for (char c : r.text) {
            if (IsUpper(c)) return true;
            if (IsLetter(c) || IsDigit(c)) return false;
        }
        return false;
    }

    bool IsHeading(const Row& r) const {
        std::string_view t = r.text;
        if (Chars(t) > 60 || static_cast<int>(r.width - r.indent) > measure_ * 3 / 4) return false;
        std::size_t letters = 0, upper = 0, words = 1;
        for (char c : t) {
            letters += IsLetter(c);
            upper += IsUpper(c);
            words += IsSpace(c);
        }
        if (letters >= 3 && upper == letters && words <= 8) return true;
        // "Chapter 12", "BOOK THE SECOND", "Part IV."
        std::size_t i = 0;
        while (i < t.size() && IsLetter(t[i])) ++i;
        std::string first;
        for (char c : t.substr(0, i)) first += Lower(c);
        if (words <= 6 &&
            (first == "chapter" || first == "book" || first == "part" || first == "volume" ||
             first == "section" || first == "canto") &&
            i < t.size()) {
            std::string key, exact;
            long v;
            KeyOf(t.substr(i), key, exact, v);
            if (v >= 0 || words <= 3) return true;
        }
        // Centred: as far from the left margin as from the measure.
        const int left = r.indent - Base(r);
        const int right = measure_ - r.width;
        return left >= 6 && right >= 6 && std::abs(left - right) <= 3;
    }

    bool IsListItem(const Row& r) const {
        std::string_view t = r.text;
        if (t.size() >= 2 && (t[0] == '*' || t[0] == '-') && t[1] == ' ') return true;
        if (t.size() >= 4 && t.substr(0, 3) == "\xE2\x80\xA2") return true;
        std::size_t i = 0;
        while (i < t.size() && i < 3 && IsDigit(t[i])) ++i;
        return i > 0 && i + 1 < t.size() && (t[i] == '.' || t[i] == ')') && t[i + 1] == ' ';
    }

    // Whether r is set off: indented deeper than a paragraph's first line.
    bool Deep(const Row& r) const { return r.indent - Base(r) >= Para(r) + (Para(r) ? 2 : 3); }

    // The margin and paragraph indent of r's page: a converter that keeps the
    // layout sets each page on its own grid of columns, so one page's indent
    // may be a column or two off the book's.
    int Base(const Row& r) const { return r.page < pageBase_.size() ? pageBase_[r.page] : base_; }
    int Para(const Row& r) const { return r.page < pagePara_.size() ? pagePara_[r.page] : paraIndent_; }

    void MeasurePages() {
        if (!formFeeds_ || paraIndent_ == 0) return;
        pageBase_.assign(rows_.empty() ? 0 : rows_.back().page + 1, static_cast<std::int16_t>(base_));
        pagePara_.assign(pageBase_.size(), static_cast<std::int16_t>(paraIndent_));
        std::array<std::uint16_t, 64> counts{};
        std::size_t i = 0;
        while (i < rows_.size()) {
            std::size_t j = i;
            counts.fill(0);
            for (; j < rows_.size() && rows_[j].page == rows_[i].page; ++j)
                if (kind_[j] == kText && !rows_[j].blank() && rows_[j].indent < counts.size())
                    ++counts[rows_[j].indent];
            int base = 0, para = -1;
            for (int c = 0; c < static_cast<int>(counts.size()); ++c)
                if (counts[c] > counts[base]) base = c;
            for (int c = base + 1; c <= base + 12 && c < static_cast<int>(counts.size()); ++c)
                if (counts[c] >= 2 && (para < 0 || counts[c] > counts[para])) para = c;
            const std::uint32_t page = rows_[i].page;
            if (counts[base] >= 3 && std::abs(base - base_) <= 2)
                pageBase_[page] = static_cast<std::int16_t>(base);
            if (para >= 0 && std::abs(para - pageBase_[page] - paraIndent_) <= 2)
                pagePara_[page] = static_cast<std::int16_t>(para - pageBase_[page]);
            i = j;
        }
    }
    // Whether r is clearly short of the measure: 8 columns short of where
    // the book's rows certainly go on, in typeset width for a typeset book
    // (in characters a full row set in wide letters would look short).
    bool Short(const Row& r) const {
        if (typeset_ && measure_ > 0)
            return Width(r.text) * static_cast<double>(measure_) <
                   static_cast<double>(typeShort_) * (measure_ - slack_ - 8);
        return r.width + 8 < measure_ - slack_;
    }

    void Classify() {
        body_.clear();
        for (std::size_t r = 0; r < rows_.size(); ++r)
            if (kind_[r] == kText && !rows_[r].blank()) body_.push_back(static_cast<std::uint32_t>(r));
        // Headings: set apart from what stands around them, and not ending
        // in the first half of a word the next row goes on with.
        for (std::size_t k = 0; k < body_.size(); ++k) {
            const Row& r = rows_[body_[k]];
            if (IsHeading(r) && (k == 0 || Gap(k) != kNone || EndsSentence(rows_[body_[k - 1]])) &&
                !(k + 1 < body_.size() && Gap(k + 1) == kNone &&
                  SplitOf(r.text, rows_[body_[k + 1]].text) == Split::kWord))
                kind_[body_[k]] = kHeading;
        }
        // Runs of set-off lines: verse, letters' address lines, lists.
        std::size_t k = 0;
        while (k < body_.size()) {
            auto setOff = [&](std::size_t i, bool deep) {
                const Row& r = rows_[body_[i]];
                if (kind_[body_[i]] != kText) return false;
                // A line at the paragraph indent opens a paragraph, however short.
                const int rel = r.indent - Base(r), para = Para(r);
                if (!deep && para > 0 && rel >= std::max(1, para - 1) && rel <= para + 1) return false;
                // A line under a full line of prose is that paragraph's last
                // line, however short, unless a colon announced what follows.
                if (!deep && i > 0 && kind_[body_[i - 1]] == kText && Gap(i) != kBlank) {
                    const Row& p = rows_[body_[i - 1]];
                    if (!ShortEnd(p, r) && p.text.back() != ':' && rel <= p.indent - Base(p)) return false;
                }
                return deep ? Deep(r) : CapStart(r) && Short(r);
            };
            bool marked = false;
            for (int pass = 0; pass < 2 && !marked; ++pass) {
                const bool deep = pass == 0;
                std::size_t j = k;
                while (j < body_.size() && setOff(j, deep) && (j == k || Gap(j) != kBlank)) ++j;
                if (j - k >= (deep ? 2u : 3u) &&
                    (deep || k == 0 || Gap(k) != kNone || !EndsOpen(rows_[body_[k - 1]]) || true)) {
                    for (std::size_t i = k; i < j; ++i) {
                        kind_[body_[i]] = kVerse;
                        Note(rows_[body_[i]].input, "verse-kept", rows_[body_[i]].text, body_[i]);
                    }
                    k = j;
                    marked = true;
                }
            }
            if (marked) continue;
            std::size_t j = k;
            while (j < body_.size() && kind_[body_[j]] == kText && IsListItem(rows_[body_[j]])) ++j;
            if (j - k >= 2) {
                for (std::size_t i = k; i < j; ++i) kind_[body_[i]] = kList;
                k = j;
                continue;
            }
            if (kind_[body_[k]] == kHeading)
                Note(rows_[body_[k]].input, "heading-kept", rows_[body_[k]].text, body_[k]);
            ++k;
        }
        CountPatterns();
    }

    static bool EndsSentence(const Row& r) {
        if (r.text.empty()) return true;
        const char c = r.text.back();
        return c == '.' || c == '!' || c == '?' || c == '"' || c == '\'' || c == ':' || c == ')' ||
               static_cast<unsigned char>(c) >= 0x80;
    }
    static bool EndsOpen(const Row& r) {
        return !r.text.empty() && (r.text.back() == ',' || IsLetter(r.text.back()));
    }

    enum GapKind { kNone, kBlank, kPage };
    // What stands between body line k-1 and body line k.
    GapKind Gap(std::size_t k) const {
        const std::uint32_t a = body_[k - 1], b = body_[k];
        GapKind g = rows_[a].page != rows_[b].page ? kPage : kNone;
        for (std::uint32_t r = a + 1; r < b; ++r) {
            if (kind_[r] == kHead || kind_[r] == kPageNumber) return kPage;
            if (rows_[r].blank() && g == kNone) g = kBlank;
        }
        return g;
    }

    // ---- joining ----

    enum class Join { Break, Space, Tight, Word };

    // Whether the body line k-1 runs on into line k.
    // `opener`: line k-1 opened its paragraph.
    bool RunsOn(std::size_t k, GapKind gap, bool opener) const {
        const Row& a = rows_[body_[k - 1]];
        const Row& b = rows_[body_[k]];
        if (kind_[body_[k - 1]] != kText || kind_[body_[k]] != kText) return false;
        const char first = b.text[0];
        // In a book that does not mark paragraphs with blank lines, a blank
        // line inside a sentence (an OCR program's, between two rows of one
        // paragraph) is no break.
        if (gap == kBlank && (blankStyle_ || !IsLower(first) || EndsSentence(a))) return false;
        // A word split at a row's end goes on in lower case, or in capitals
        // after a full row of capitals ("PRESI-" and "DENCY").
        if (SplitOf(a.text, b.text) == Split::kWord && (IsLower(first) || !ShortEnd(a, b, opener)))
            return true;
        if (paraIndent_ > 0) {
            const int rel = b.indent - Base(b), para = Para(b);
            if (rel >= std::max(1, para - 1) && rel <= para + 1) return false;
            if (rel > para + 1) return false;
            if (gap == kPage || a.indent == b.indent || rel == 0) {
                // A flush line after a short one with a capital: a paragraph
                // the setter did not indent (after a heading or a break).
                return !(ShortEnd(a, b) && !IsLower(first) && EndsSentence(a));
            }
            return true;
        }
        if (blankStyle_ && gap == kNone) return true;
        if (IsLower(first)) return true;
        if (ShortEnd(a, b, opener) || SpeechTurn(a, b)) return false;
        const std::uint32_t p = Pattern(a.text, b.text);
        // A full row: how this book's paragraphs end and its sentences meet,
        // and how the next row fills its line, decide. The odds that the
        // pair of ending and opening ends a paragraph are how often it stands
        // at the book's short last rows against how often between two words
        // inside a line (each count taken a standard deviation towards the
        // other, so that a few cases decide nothing: a speech closing before
        // a new sentence ends paragraphs, a full stop before a capital seldom
        // does), times how much likelier the next row's fill is for a
        // paragraph's first row than for a continued one.
        const double e = endCount_[p], m = midCount_[p];
        if (e < 2) return true;
        return (e - std::sqrt(e)) / (m + std::sqrt(m) + 1) * fullOdds_ * NextRowOdds(k) <= 1;
    }

    // How a row fills its line, for comparing rows: its typeset width in
    // eighths of an em, or its width in characters.
    int Fill(const Row& r) const {
        return typeset_ ? static_cast<int>(Width(r.text) / 125) : r.width - Base(r);
    }
    int FillBand() const { return typeset_ ? 4 : 1; }
    // The fill of row r's first word.
    int WordFill(const Row& r) const {
        const std::string_view word = FirstWord(r.text);
        return typeset_ ? static_cast<int>(Width(word) / 125) : static_cast<int>(Chars(word));
    }

    // How much likelier body row k's fill is for a paragraph's first row
    // than for a continued row, as the book's own full rows show: those
    // after a short last row against those opening in lower case, each
    // followed by a row in lower case and by a first word of the same kind
    // (in the same third of lengths). A converter that dropped the first-line indent left a
    // first row shorter by it. 1 when row k's fill tells nothing (the row
    // after it does not go on in lower case, so row k may be short).
    double NextRowOdds(std::size_t k) const {
        if (firstTotal_ < 10 || k + 1 >= body_.size() || kind_[body_[k + 1]] != kText || Gap(k + 1) == kBlank)
            return 1;
        const Row& b = rows_[body_[k]];
        const Row& c = rows_[body_[k + 1]];
        if (!IsLower(c.text[0])) return 1;
        const int x = Fill(b), h = FillBand();
        const std::size_t w = WordClass(WordFill(c));
        const Histogram& firsts = firstFills_[w];
        const Histogram& conts = contFills_[w];
        if (firsts.total() < 5) return 1;
        std::size_t first = 0, cont = 0;
        for (int v = x - h; v <= x + h; ++v) first += firsts.CountOf(v), cont += conts.CountOf(v);
        return ((first + 0.5) / (firsts.total() + 1.0)) / ((cont + 0.5) / (conts.total() + 1.0));
    }

    // ---- how the book's paragraphs end ----

    // How a word ends: a sentence end inside closing quotes, other
    // punctuation inside them, a sentence end, a comma, a dash, a colon or
    // semicolon, anything else.
    enum End : std::uint32_t { kQuotedStop, kQuotedOther, kStop, kComma, kDash, kColon, kOpen, kEnds };
    // How a word starts: an opening quote, a capital, lower case, anything else.
    enum Start : std::uint32_t { kQuote, kCapital, kLowerStart, kOtherStart, kStarts };

    static End EndOf(std::string_view t) {
        bool quoted = false;
        while (!t.empty()) {
            if (t.back() == '"' || t.back() == '\'') {
                t.remove_suffix(1);
            } else if (t.size() >= 3 && (t.substr(t.size() - 3) == "\xE2\x80\x9D" ||
                                         t.substr(t.size() - 3) == "\xE2\x80\x99")) {
                t.remove_suffix(3);
            } else {
                break;
            }
            quoted = true;
        }
        if (t.empty()) return kOpen;
        const char c = t.back();
        const bool stop = c == '.' || c == '!' || c == '?';
        if (quoted) return stop ? kQuotedStop : IsLetter(c) ? kOpen : kQuotedOther;
        if (stop) return kStop;
        if (c == ',') return kComma;
        if (EndsDash(t)) return kDash;
        if (c == ';' || c == ':') return kColon;
        return kOpen;
    }
    static Start StartOf(std::string_view t) {
        if (t.empty()) return kOtherStart;
        if (t[0] == '"' || t[0] == '\'' || t.substr(0, 3) == "\xE2\x80\x9C" ||
            t.substr(0, 3) == "\xE2\x80\x98")
            return kQuote;
        return IsUpper(t[0]) ? kCapital : IsLower(t[0]) ? kLowerStart : kOtherStart;
    }
    static std::uint32_t Pattern(std::string_view before, std::string_view after) {
        return static_cast<std::uint32_t>(EndOf(before)) * kStarts + StartOf(after);
    }

    // Counts each pair of ending and opening where two words meet inside a
    // line (and after a dash inside a word, where a line may also break),
    // and where a short row ends a paragraph before a row that does not
    // open in lower case.
    void CountPatterns() {
        if (paraIndent_ > 0 || blankStyle_) return;
        std::size_t textRows = 0;
        for (std::uint32_t r : body_) {
            if (kind_[r] != kText) continue;
            ++textRows;
            std::string_view t = rows_[r].text, prev;
            std::size_t i = 0;
            while (i < t.size()) {
                while (i < t.size() && IsSpace(t[i])) ++i;
                std::size_t j = i;
                while (j < t.size() && !IsSpace(t[j])) ++j;
                if (j == i) break;
                std::string_view word = t.substr(i, j - i);
                if (!prev.empty()) ++midCount_[Pattern(prev, word)];
                for (std::string_view dash : {std::string_view("--"), std::string_view("\xE2\x80\x94")}) {
                    const std::size_t d = word.find(dash, 1);
                    if (d != word.npos && d + dash.size() < word.size() && word[d + dash.size()] != '-')
                        ++midCount_[static_cast<std::uint32_t>(kDash) * kStarts +
                                    StartOf(word.substr(d + dash.size()))];
                }
                prev = word;
                i = j;
            }
        }
        for (std::size_t k = 1; k < body_.size(); ++k) {
            const Row& a = rows_[body_[k - 1]];
            const Row& b = rows_[body_[k]];
            if (kind_[body_[k - 1]] != kText || kind_[body_[k]] != kText || IsLower(b.text[0])) continue;
            if (Gap(k) != kBlank && ShortEnd(a, b)) ++endCount_[Pattern(a.text, b.text)];
        }
        // The fills of full rows that opened a paragraph (after a short last
        // row) and of full rows that went on from one (opening in lower
        // case), each followed by a row in lower case.
        // A row followed by a long word may stop further from the measure:
        // the rows are compared with rows followed by a word of their kind
        // (in the same third of the book's word lengths).
        std::vector<std::uint32_t> samples;  // k, for first (high bit) and continued rows
        Histogram words(0, 4000);
        for (std::size_t k = 1; k + 1 < body_.size(); ++k) {
            const Row& a = rows_[body_[k - 1]];
            const Row& b = rows_[body_[k]];
            const Row& c = rows_[body_[k + 1]];
            if (kind_[body_[k - 1]] != kText || kind_[body_[k]] != kText || kind_[body_[k + 1]] != kText ||
                Gap(k) == kBlank || Gap(k + 1) == kBlank || !IsLower(c.text[0]))
                continue;
            if (IsLower(b.text[0])) {
                samples.push_back(static_cast<std::uint32_t>(k));
                words.Add(WordFill(c));
            } else if (ShortEnd(a, b)) {
                samples.push_back(static_cast<std::uint32_t>(k) | 0x80000000u);
            }
        }
        for (std::size_t i = 0; i + 1 < kWordClasses; ++i)
            wordCuts_[i] = words.Quantile(static_cast<double>(i + 1) / kWordClasses);
        for (std::uint32_t s : samples) {
            const std::size_t k = s & 0x7FFFFFFFu;
            const std::size_t w = WordClass(WordFill(rows_[body_[k + 1]]));
            (s & 0x80000000u ? firstFills_ : contFills_)[w].Add(Fill(rows_[body_[k]]));
            firstTotal_ += (s & 0x80000000u) != 0;
        }
        FullOdds(samples, textRows);
    }

    // The odds that a full row ends its paragraph, before any pattern. A
    // paragraph's last row is as likely to stop anywhere along the measure,
    // so it looks full (the next word would not have fitted) for a share f
    // of paragraphs: from the short-row threshold less an average next word
    // up to the measure (the median of a continued row's width and half the
    // next word). Continued rows come one for every `gaps / rows` meetings
    // of two words. The patterns' odds count paragraph ends against
    // meetings, so they are scaled by f / (1 - f) and the meetings a row.
    void FullOdds(const std::vector<std::uint32_t>& samples, std::size_t textRows) {
        std::vector<double> middles;
        double word = 0;
        for (std::uint32_t s : samples) {
            if (s & 0x80000000u) continue;
            if (middles.size() == 20000) break;  // plenty for a median and a mean
            const Row& b = rows_[body_[s]];
            const Row& c = rows_[body_[s + 1]];
            const std::string_view next = FirstWord(c.text);
            const double w = typeset_ ? glyph_[' '] + Width(next) : 1.0 + Chars(next);
            middles.push_back((typeset_ ? Width(b.text) : b.width) + w / 2);
            word += w;
        }
        double gaps = 0;
        for (std::uint32_t c : midCount_) gaps += c;
        if (middles.size() < 20 || gaps == 0) return;
        word /= static_cast<double>(middles.size());
        const auto mid = middles.begin() + static_cast<std::ptrdiff_t>(middles.size() / 2);
        std::nth_element(middles.begin(), mid, middles.end());
        const double measure = *mid;
        const double shortBelow = typeset_ ? typeShort_ : measure_ - slack_;
        const double f = std::clamp((measure - shortBelow + word) / measure, 0.01, 0.5);
        fullOdds_ = f / (1 - f) * gaps / static_cast<double>(textRows);
    }

    // A speech that closes at a line's end and another that opens the next
    // line: a new speaker, a new paragraph.
    static bool SpeechTurn(const Row& a, const Row& b) {
        std::string_view t = a.text, u = b.text;
        auto endsWith = [&](std::string_view q) {
            return t.size() > q.size() && t.substr(t.size() - q.size()) == q;
        };
        std::size_t q = endsWith("\"") ? 1 : endsWith("\xE2\x80\x9D") || endsWith("\xE2\x80\x99") ? 3 : 0;
        if (q == 0 || t.size() < q + 1) return false;
        const char p = t[t.size() - q - 1];
        if (p != '.' && p != '!' && p != '?' && p != '-' && p != ',') return false;
        return u.substr(0, 1) == "\"" || u.substr(0, 3) == "\xE2\x80\x9C" || u.substr(0, 3) == "\xE2\x80\x98";
    }

    // Whether row a had room for row b's first word. `first`: a may have
    // opened its paragraph (a row opening in lower case never did).
    bool ShortEnd(const Row& a, const Row& b, bool first = true) const {
        if (typeset_) return Reach(a, b) < (first && !IsLower(a.text[0]) ? typeShortFirst_ : typeShort_);
        return measure_ - (a.width + 1 + static_cast<int>(FirstWordChars(b))) > slack_;
    }

    // The length of a hyphen that ends `t` after a letter ("-", U+00AD,
    // U+2010), or 0.
    static std::size_t SplitHyphen(std::string_view t) {
        if (t.size() >= 2 && t.back() == '-' && IsLetter(t[t.size() - 2])) return 1;
        for (std::string_view h : {std::string_view("\xC2\xAD"), std::string_view("\xE2\x80\x90")})
            if (t.size() > h.size() && t.substr(t.size() - h.size()) == h &&
                IsLetter(t[t.size() - h.size() - 1]))
                return h.size();
        return 0;
    }
    // How the row `next` goes on from the word split at the end of `t`.
    enum class Split {
        kNone,      // no word is split there
        kWord,      // a word, its hyphen decided by the book and the lists:
                    // the next row opens in lower case, or both halves are
                    // capitals ("PRESI-" and "DENCY")
        kCompound,  // a compound of capitalised words ("Sword-" and "Fish"):
                    // the hyphen stays, the halves meet without a space
    };
    static Split SplitOf(std::string_view t, std::string_view next) {
        const std::size_t cut = SplitHyphen(t);
        if (!cut || next.empty()) return Split::kNone;
        if (IsLower(next[0])) return Split::kWord;
        if (!IsUpper(next[0])) return Split::kNone;
        std::size_t j = 0;
        while (j < next.size() && IsUpper(next[j])) ++j;
        const bool nextCaps = j >= 2 && (j == next.size() || !IsLower(next[j]));
        std::size_t i = t.size() - cut, upper = 0;
        while (i > 0 && IsLetter(t[i - 1])) upper += IsUpper(t[--i]);
        const bool headCaps = upper >= 2 && upper == t.size() - cut - i;
        return headCaps && nextCaps ? Split::kWord : Split::kCompound;
    }

    static bool EndsDash(std::string_view t) {
        return (t.size() >= 2 && t.substr(t.size() - 2) == "--") ||
               (t.size() >= 3 &&
                (t.substr(t.size() - 3) == "\xE2\x80\x94" || t.substr(t.size() - 3) == "\xE2\x80\x93"));
    }

    // The book's own words, counted mid-line (letters and inner hyphens,
    // lower case), built on first need.
    void CountWords() {
        if (wordsCounted_) return;
        wordsCounted_ = true;
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            if (kind_[r] == kHead || kind_[r] == kPageNumber) continue;
            std::string_view t = rows_[r].text;
            const std::size_t endCut = SplitHyphen(t);
            std::size_t i = 0;
            // The first word after a split is a fragment.
            const bool afterSplit = r > 0 && SplitHyphen(rows_[r - 1].text);
            bool first = true;
            while (i < t.size()) {
                while (i < t.size() && !IsLetter(t[i])) ++i;
                std::size_t j = i;
                bool inner = false;  // an inner hyphen
                for (; j < t.size(); ++j) {
                    if (IsLetter(t[j])) continue;
                    if (t[j] != '-' || j == i || j + 1 == t.size() || !IsLetter(t[j + 1])) break;
                    inner = true;
                }
                if (j == i) break;
                const bool fragment = (first && afterSplit) || (endCut && j + endCut >= t.size());
                if (!fragment) {
                    std::string w;
                    for (char c : t.substr(i, j - i)) w += Lower(c);
                    ++(inner ? hyphened_ : words_)[w];
                }
                first = false;
                i = j;
            }
        }
    }

    std::size_t Uses(const std::string& w) const {
        const auto& words = w.find('-') == w.npos ? words_ : hyphened_;
        auto it = words.find(w);
        return it == words.end() ? 0 : it->second;
    }
    bool Known(std::string_view w) const { return known_ && !w.empty() && known_(w); }

    // A word the lists hold, or one they hold with an ending added ("redoubt"
    // and "ed", "prolong" and "ings", "holy" and "es" as "holies",
    // "allowable" and "ly" as "allowably", "prepossess" and "ion",
    // "inadmissible" as "inadmissibility"), the
    // stem itself found the same way once more ("transfixedly" as
    // "transfixed" and "ly").
    bool KnownForm(std::string_view w, int depth = 0) const {
        if (Known(w)) return true;
        if (!known_) return false;
        static constexpr std::string_view kEndings[] = {
            "s",    "es",    "ed",   "d",   "ing",   "er",   "ers",   "est", "ly",   "ness", "ings",
            "edly", "ingly", "less", "ful", "fully", "ment", "ments", "ion", "ions", "ity",  "ities"};
        for (std::string_view e : kEndings) {
            if (w.size() < e.size() + 3 || !w.ends_with(e)) continue;
            const std::string_view stem = w.substr(0, w.size() - e.size());
            std::string tries[4] = {std::string(stem)};
            const std::size_t n = stem.size();
            if (stem[n - 1] == stem[n - 2]) tries[1] = stem.substr(0, n - 1);  // "rigg" + "ed"
            if (stem[n - 1] == 'i') tries[2] = std::string(stem.substr(0, n - 1)) + 'y';
            if (e[0] == 'e' || e[0] == 'i') tries[3] = std::string(stem) + 'e';         // "tast" + "ed"
            if (e == "ly" && stem.ends_with('b')) tries[3] = std::string(stem) + "le";  // "allowab" + "ly"
            if (e.starts_with("it") && stem.ends_with("bil"))  // "inadmissibil" + "ity"
                tries[3] = std::string(stem.substr(0, n - 3)) + "ble";
            for (const std::string& t : tries)
                if (t.size() >= 3 && (Known(t) || (depth == 0 && KnownForm(t, 1)))) return true;
        }
        return false;
    }

    // Uses of the inflected forms of `w` in the book, `w` itself left out:
    // "great-coat" and "great-coats" speak for each other. The forms are
    // `w` with "s" ("es" after s, x, z, ch, sh), "d" or "ed", and "ing"
    // ("e" dropped) added, and `w` less an ending ("s", "es", "ed", "d",
    // "ing", "er", "ers", "ly"; "i" back to "y", or an "e" restored).
    std::size_t FormUses(const std::string& w) const {
        static constexpr std::string_view kEndings[] = {"s", "es", "ed", "d", "ing", "er", "ers", "ly"};
        std::string forms[2 * std::size(kEndings) + 4];
        std::size_t n = 0, uses = 0;
        // Each form counted once ("roses" less "s", or less "es" with an "e").
        auto add = [&](const std::string& form) {
            if (form == w || std::find(forms, forms + n, form) != forms + n) return;
            uses += Uses(form);
            forms[n++] = form;
        };
        const bool e = w.ends_with('e');
        const bool sibilant = w.ends_with('s') || w.ends_with('x') || w.ends_with('z') || w.ends_with("ch") ||
                              w.ends_with("sh");
        add(w + (sibilant ? "es" : "s"));
        add(w + (e ? "d" : "ed"));
        add((e ? w.substr(0, w.size() - 1) : w) + "ing");
        std::string form;
        for (std::string_view end : kEndings) {
            if (w.size() < end.size() + 3 || !w.ends_with(end)) continue;
            form.assign(w, 0, w.size() - end.size());
            add(form);
            if (form.back() == 'i')
                form.back() = 'y';
            else
                form += 'e';
            add(form);
        }
        return uses;
    }

    // How the book combines a word with others, counted over the kinds of
    // words it uses mid-line: how many hyphenated words open or close with
    // it ("sea-side" for "sea" and "side"), and how many words written
    // solid that the lists hold open with it before another known word of
    // three letters or more ("unknown" for "un") or close with it after one
    // ("seaside").
    struct Combines {
        std::uint32_t opensHyphen = 0, closesHyphen = 0, opensSolid = 0, closesSolid = 0;
    };
    const Combines& CombinesOf(const std::string& w) {
        if (!combinesCounted_) {
            combinesCounted_ = true;
            for (const auto& entry : hyphened_) {
                std::string_view v = entry.first;
                std::size_t from = 0, dash;
                while ((dash = v.find('-', from)) != v.npos) {
                    const std::size_t next = v.find('-', dash + 1);
                    ++combines_[std::string(v.substr(from, dash - from))].opensHyphen;
                    ++combines_[std::string(v.substr(dash + 1, next == v.npos ? next : next - dash - 1))]
                          .closesHyphen;
                    from = dash + 1;
                }
            }
            for (const auto& entry : words_) {
                std::string_view v = entry.first;
                // Solid words the lists hold: a book's own coinages are few,
                // and a text of made-up words costs one look-up a word.
                if (v.size() < 4 || !Known(v)) continue;
                for (std::size_t i = 2; i + 2 <= v.size(); ++i) {
                    if (!Known(v.substr(i)) || !Known(v.substr(0, i))) continue;
                    if (v.size() - i >= 3) ++combines_[std::string(v.substr(0, i))].opensSolid;
                    if (i >= 3) ++combines_[std::string(v.substr(i))].closesSolid;
                }
            }
        }
        static const Combines none;
        auto it = combines_.find(w);
        return it == combines_.end() ? none : it->second;
    }

    // Decides a word split between `upper` (ending with a hyphen of
    // `cut` bytes) and `lower`; true to join without the hyphen. `action`
    // receives the note's action; `word` the word as decided.
    //
    // The book's own uses come first: of the word, solid or hyphenated (both
    // alike: the hyphen stays, the book writes the compound so too), then
    // of its inflected forms. A second half that is an inflection ("heart-"
    // and "ed") joins. Then the lists, which also know a word by a known
    // stem and a common ending, and a half by the book's own use of it when
    // the lists lack it ("coloured"). A whole they lack whose halves are
    // words keeps its hyphen unless the book writes its first half solid
    // before other words far more often than hyphenated ("un", "re");
    // a whole they hold whose halves are words too is undecided and keeps
    // the hyphen when the book hyphenates compounds with its halves far more
    // often than it writes them solid ("snow-storm" in a book of "snow-white"
    // and "sea-storm").
    bool DecideSplit(std::string_view upper, std::size_t cut, std::string_view lower, const char*& action,
                     std::string& word) {
        CountWords();
        std::string_view head = upper.substr(0, upper.size() - cut);
        std::size_t i = head.size();
        while (i > 0 && (IsLetter(head[i - 1]) || (head[i - 1] == '-' && i > 1 && IsLetter(head[i - 2]))))
            --i;
        std::string_view a = head.substr(i);
        std::size_t j = 0;
        while (j < lower.size() && IsLetter(lower[j])) ++j;
        std::string_view b = lower.substr(0, j);
        std::string joined, hyph, last, tail;
        for (char c : a) joined += Lower(c);
        hyph = joined + "-";
        for (char c : b) tail += Lower(c);
        joined += tail;
        hyph += tail;
        const std::size_t lastDash = a.rfind('-');
        for (char c : a.substr(lastDash == a.npos ? 0 : lastDash + 1)) last += Lower(c);
        // A word split once is often split again (a 10 MB book splits the
        // same few thousand words over and over): decided once.
        auto [it, fresh] = splits_.try_emplace(hyph);
        if (fresh) it->second.join = JoinSplit(joined, hyph, last, tail, it->second.action);
        const bool join = it->second.join;
        action = it->second.action;
        word = std::string(a) + (join ? "" : "-") + std::string(b);
        return join;
    }

    // DecideSplit's decision for the split word `hyph` (lower case, the
    // split hyphen its last), `joined` without that hyphen, `last` the part
    // of `joined` before the split after any inner hyphen, `tail` the part
    // after it.
    bool JoinSplit(const std::string& joined, const std::string& hyph, const std::string& last,
                   const std::string& tail, const char*& action) {
        auto decided = [&](bool join) {
            action = join ? "joined-word" : "kept-hyphen";
            return join;
        };
        auto undecided = [&](bool join) {
            action = "undecided-word";
            return join;
        };
        const std::size_t cj = Uses(joined), ch = Uses(hyph);
        if (cj != ch || cj > 0) return decided(cj > ch);
        static constexpr std::string_view kInflections[] = {"s",    "es", "d",   "ed", "ing",
                                                            "ings", "er", "ers", "est"};
        if (std::find(std::begin(kInflections), std::end(kInflections), tail) != std::end(kInflections) &&
            !last.empty())
            return decided(true);
        const std::size_t fj = FormUses(joined), fh = FormUses(hyph);
        if (fj != fh) return decided(fj > fh);
        const std::size_t ua = Uses(last), ub = Uses(tail);
        // A half the lists lack is still a word when the book uses it or its
        // inflected forms alone ("undiscovered" for "undiscover-able"), or in
        // hyphenated words ("billiard-room" for "billiard-table").
        auto word = [&](const std::string& w, std::size_t uses) {
            if (KnownForm(w)) return true;
            if (!known_ || w.size() < 3) return false;
            if (w.size() >= 4 && uses + FormUses(w) >= 2) return true;
            const Combines& c = CombinesOf(w);
            return c.opensHyphen + c.closesHyphen > 0;
        };
        const bool jk = KnownForm(last + tail);
        const bool ak = word(last, ua), bk = word(tail, ub);
        // A half that the book never uses as a word on its own is a
        // fragment ("spend-ing"), whatever the lists hold.
        const bool fragment = ua == 0 || ub == 0;
        if (jk && (!(ak && bk) || fragment)) return decided(true);
        if (!jk && ak && bk) {
            const Combines& c = CombinesOf(last);
            if (ua == 0 && c.opensSolid >= 3 && c.opensSolid > 2 * c.opensHyphen) return undecided(true);
            return decided(false);
        }
        if (jk && ak && bk) {
            const Combines &ca = CombinesOf(last), &cb = CombinesOf(tail);
            const std::uint32_t hyphened = ca.opensHyphen + cb.closesHyphen,
                                solid = ca.opensSolid + cb.closesSolid;
            return undecided(!(hyphened >= 2 && hyphened > 2 * solid));
        }
        return undecided(true);
    }

    // Mends the word split at the end of `line` (ending with a hyphen of
    // `cut` bytes) before `next`: the hyphen dropped or kept. Returns the
    // byte offset in `line` where the word begins; sets its action and the
    // word as decided.
    std::size_t MendSplit(std::string& line, std::size_t cut, std::string_view next, Split split,
                          const char*& action, std::string& word) {
        bool join = false;
        if (split == Split::kWord) {
            join = DecideSplit(line, cut, next, action, word);
        } else {
            action = "kept-hyphen";
            std::size_t i = line.size() - cut, j = 0;
            while (i > 0 && IsLetter(line[i - 1])) --i;
            while (j < next.size() && IsLetter(next[j])) ++j;
            word = line.substr(i, line.size() - cut - i) + "-" + std::string(next.substr(0, j));
        }
        line.resize(line.size() - cut);
        if (!join) line += '-';
        std::size_t start = line.size();
        while (start > 0 && (IsLetter(line[start - 1]) || line[start - 1] == '-')) --start;
        return start;
    }

    // Appends body row `b`'s text to the paragraph `out` after row `a`.
    // Returns the byte offset in `out` where the note's word begins, and sets
    // the note's action and word when a split word was decided.
    void JoinInto(std::string& out, const Row& a, const Row& b, std::size_t outLine) {
        const Split split = SplitOf(out, b.text);
        if (split != Split::kNone) {
            const char* action = nullptr;
            std::string word;
            const std::size_t start = MendSplit(out, SplitHyphen(out), b.text, split, action, word);
            if (report_) report_->push_back({a.input + 1u, action, word, outLine, start, word.size()});
            AppendCollapsed(out, b.text);
            return;
        }
        if (!EndsDash(out)) out += ' ';
        AppendCollapsed(out, b.text);
    }

    // `t` with runs of spaces (a justified line's) as one.
    // Copied a stretch at a time: a stretch runs up to a tab or a run of
    // spaces (a single space between words is copied with them).
    static void AppendCollapsed(std::string& out, std::string_view t) {
        const std::size_t n = t.size();
        std::size_t i = 0;
        bool space = false;
        while (i < n) {
            if (IsSpace(t[i])) {
                space = true;
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < n && t[j] != '\t' && !(t[j] == ' ' && (j + 1 == n || IsSpace(t[j + 1])))) ++j;
            if (space) out += ' ';
            space = false;
            out.append(t.data() + i, j - i);
            i = j;
        }
    }

    Lines Paragraphs() {
        Lines out;
        out.reserve(body_.size(), in_.TextSize());
        std::string para;
        std::size_t k = 0;
        std::size_t nextNote = 0;  // removed rows noted up to here
        auto noteRemoved = [&](std::uint32_t upTo, std::size_t outLine, std::size_t col) {
            for (; nextNote < upTo; ++nextNote) {
                if (kind_[nextNote] == kHead || kind_[nextNote] == kPageNumber)
                    Note(rows_[nextNote].input, kind_[nextNote] == kHead ? "head" : "page-number",
                         rows_[nextNote].text, 0, outLine, col);
            }
        };
        bool open = false;
        std::size_t opened = 0;  // the body line that opened the paragraph
        for (k = 0; k < body_.size(); ++k) {
            const Row& b = rows_[body_[k]];
            const GapKind gap = k == 0 ? kNone : Gap(k);
            const bool on = k > 0 && open && RunsOn(k, gap, opened + 1 == k);
            if (on) {
                noteRemoved(body_[k], out.size(), para.size());
                JoinInto(para, rows_[body_[k - 1]], b, out.size());
                continue;
            }
            if (open) out.push_back(para);
            para.clear();
            opened = k;
            const RowKind kind = static_cast<RowKind>(kind_[body_[k]]);
            if (kind == kHeading && out.size() > 0 && !out.back().empty()) out.emplace_back();
            noteRemoved(body_[k], out.size(), 0);
            FixNotes(body_[k], out.size());
            AppendCollapsed(para, b.text);
            open = true;
            if (kind == kHeading) {
                out.push_back(para);
                out.emplace_back();
                para.clear();
                open = false;
            } else if (kind != kText) {
                out.push_back(para);
                para.clear();
                open = false;
            }
        }
        if (open) out.push_back(para);
        while (!out.empty() && out.back().empty()) out.pop_back();
        noteRemoved(static_cast<std::uint32_t>(rows_.size()), out.empty() ? 0 : out.size() - 1, 0);
        SortNotes();
        return out;
    }

    // Lines kept as they are, less furniture (Furniture, or a text that is
    // not wrapped), or with split words mended (SplitWords).
    Lines KeepLines() {
        Lines out;
        out.reserve(in_.size(), in_.TextSize());
        const bool words = mode_ == ReflowMode::SplitWords;
        std::string line, carry;
        bool useCarry = false;
        std::size_t r = 0;
        while (r < rows_.size()) {
            // A run of blank lines and furniture goes whole when it holds
            // furniture: the blank lines framed the head or the number.
            if (rows_[r].blank() || kind_[r] == kHead || kind_[r] == kPageNumber) {
                std::size_t e = r;
                bool furniture = false;
                while (e < rows_.size() &&
                       (rows_[e].blank() || kind_[e] == kHead || kind_[e] == kPageNumber)) {
                    furniture |= kind_[e] != kText;
                    ++e;
                }
                for (std::size_t i = r; i < e; ++i) {
                    if (kind_[i] != kText)
                        Note(rows_[i].input, kind_[i] == kHead ? "head" : "page-number", rows_[i].text, 0,
                             out.size(), 0);
                    else if (!furniture)
                        out.emplace_back();
                }
                r = e;
                continue;
            }
            const Row& row = rows_[r];
            const std::string_view whole = in_[row.input];
            const std::string_view text = whole.find('\f') != whole.npos ? row.text : TrimRightWhite(whole);
            if (useCarry) {
                useCarry = false;
                if (carry.empty()) {
                    ++r;
                    continue;
                }
                line = carry;
            } else {
                line.assign(text);
            }
            Split split = Split::kNone;
            if (words && r + 1 < rows_.size() && (split = SplitOf(line, rows_[r + 1].text)) != Split::kNone) {
                const Row& next = rows_[r + 1];
                const char* action = nullptr;
                std::string word;
                const std::size_t start = MendSplit(line, SplitHyphen(line), next.text, split, action, word);
                std::size_t j = 0;
                while (j < next.text.size() && !IsSpace(next.text[j])) ++j;
                line.append(next.text.substr(0, j));
                if (report_)
                    report_->push_back({row.input + 1u, action, word, out.size(), start, word.size()});
                carry.assign(TrimLeftWhite(next.text.substr(j)));
                useCarry = true;
            }
            out.push_back(line);
            ++r;
        }
        SortNotes();
        return out;
    }

    // ---- notes ----

    void Note(std::uint32_t input, const char* action, std::string_view text, std::uint32_t row,
              std::size_t outLine = 0, std::size_t col = 0) {
        if (!report_) return;
        report_->push_back({input + 1u, action, Cut(text), outLine, col, 0});
        // Heading and verse notes learn their output line when written.
        if (action == std::string_view("heading-kept") || action == std::string_view("verse-kept"))
            pending_.push_back({row, report_->size() - 1});
    }
    void FixNotes(std::uint32_t row, std::size_t outLine) {
        if (!report_) return;
        while (pendingAt_ < pending_.size() && pending_[pendingAt_].first < row) ++pendingAt_;
        for (std::size_t i = pendingAt_; i < pending_.size() && pending_[i].first == row; ++i) {
            ReflowNote& n = (*report_)[pending_[i].second];
            n.outputLine = outLine;
            n.column = 0;
            n.length = Chars(rows_[row].text) ? rows_[row].text.size() : 0;
        }
    }
    void SortNotes() {
        if (report_)
            std::stable_sort(report_->begin(), report_->end(), [](const ReflowNote& a, const ReflowNote& b) {
                return a.inputLine < b.inputLine;
            });
    }

    const Lines& in_;
    ReflowMode mode_;
    const KnownWord& known_;
    ReflowReport* report_;

    std::vector<Row> rows_;
    std::vector<std::uint8_t> kind_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pageRanges_;
    std::vector<std::uint32_t> body_;
    std::vector<std::pair<std::uint32_t, std::size_t>> pending_;
    std::size_t pendingAt_ = 0;
    std::unordered_map<std::string, std::uint32_t> words_;     // solid
    std::unordered_map<std::string, std::uint32_t> hyphened_;  // with inner hyphens (few, a small table)
    bool wordsCounted_ = false;
    std::unordered_map<std::string, Combines> combines_;
    struct SplitDecision {
        bool join = false;
        const char* action = nullptr;
    };
    std::unordered_map<std::string, SplitDecision> splits_;  // by the word with its split hyphen
    bool combinesCounted_ = false;
    bool formFeeds_ = false;
    bool wrapKnown_ = false, wrapped_ = false;  // LinesNeedRows's finding, before any furniture
    bool asIs_ = true;                          // no line LinesNeedRows read needs trimming
    std::size_t rowsAtPage_ = 0;
    int measure_ = 0, base_ = 0, paraIndent_ = 0, slack_ = 0;
    std::vector<std::int16_t> pageBase_, pagePara_;  // per page, with form feeds and an indent
    bool blankStyle_ = false;
    bool typeset_ = false;              // widths are read in a proportional face
    GlyphTable glyph_ = kByteGlyph;     // its glyph widths (FitGlyphs)
    std::uint32_t typeShort_ = 0;       // a typeset reach below this had room
    std::uint32_t typeShortFirst_ = 0;  // the same for a paragraph's first row
    std::array<std::uint32_t, static_cast<std::size_t>(kEnds) * kStarts> midCount_{}, endCount_{};
    // Fills of full first and continued rows, by the length of the word
    // after them (thirds of the lengths of words opening continued rows).
    static constexpr std::size_t kWordClasses = 3;
    std::size_t WordClass(int fill) const {
        std::size_t c = 0;
        while (c + 1 < kWordClasses && fill > wordCuts_[c]) ++c;
        return c;
    }
    std::array<Histogram, kWordClasses> firstFills_ = MakeFills();
    std::array<Histogram, kWordClasses> contFills_ = MakeFills();
    static std::array<Histogram, kWordClasses> MakeFills() {
        return {Histogram(0, 4000), Histogram(0, 4000), Histogram(0, 4000)};
    }
    std::array<int, kWordClasses> wordCuts_{};
    std::size_t firstTotal_ = 0;
    double fullOdds_ = 1;  // a full row's odds of ending its paragraph, against the patterns' (FullOdds)
};

}  // namespace

Lines Reflow(const Lines& lines, ReflowMode mode, const KnownWord& known, ReflowReport* report) {
    return Reflower(lines, mode, known, report).Run();
}

std::string ReflowText(std::string_view text, ReflowMode mode, const KnownWord& known, ReflowReport* report) {
    return JoinLines(Reflow(SplitLines(text), mode, known, report));
}

}  // namespace varnel
