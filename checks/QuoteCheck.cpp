// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "checks/QuoteCheck.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace varnel {

namespace {

struct Range {
    std::size_t begin, end;
};

bool IsBlankLine(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The paragraphs of `text`: its non-blank lines, or in a wrapped text its
// blocks of non-blank lines.
std::vector<Range> Paragraphs(std::string_view text) {
    std::vector<Range> lines;
    std::size_t blank = 0, nonBlank = 0, longLines = 0;
    for (std::size_t i = 0; i <= text.size();) {
        std::size_t end = i;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        const std::string_view line = text.substr(i, end - i);
        if (IsBlankLine(line)) {
            ++blank;
            lines.push_back({i, i});  // marks a blank line
        } else {
            ++nonBlank;
            if (line.size() > 100) ++longLines;
            lines.push_back({i, end});
        }
        if (end >= text.size()) break;
        i = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    const bool wrapped = blank > 0 && longLines * 100 < nonBlank;
    std::vector<Range> paragraphs;
    for (const Range& l : lines) {
        if (l.begin == l.end) {
            if (wrapped && !paragraphs.empty() && paragraphs.back().end != 0) paragraphs.push_back({0, 0});
            continue;
        }
        if (wrapped && !paragraphs.empty() && paragraphs.back().end != 0)
            paragraphs.back().end = l.end;
        else if (wrapped && !paragraphs.empty())
            paragraphs.back() = l;
        else
            paragraphs.push_back(l);
    }
    if (!paragraphs.empty() && paragraphs.back().end == 0) paragraphs.pop_back();
    return paragraphs;
}

enum class Cls { Edge, Space, Word, OpenPunct, Dash, Punct, Quote };

bool IsQuoteChar(char32_t c) {
    return c == '"' || c == '\'' || c == 0x201C || c == 0x201D || c == 0x2018 || c == 0x2019;
}
bool IsDouble(char32_t c) {
    return c == '"' || c == 0x201C || c == 0x201D;
}

Cls Classify(char32_t c) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A))
        return Cls::Space;
    if (IsQuoteChar(c)) return Cls::Quote;
    if ((c >= '0' && c <= '9') || IsLetterish(c)) return Cls::Word;
    if (c == '(' || c == '[' || c == '{' || c == 0xAB || c == 0xBF || c == 0xA1) return Cls::OpenPunct;
    if (c == '-' || c == 0x2013 || c == 0x2014 || c == 0x2015) return Cls::Dash;
    return Cls::Punct;
}

// Words that begin with an apostrophe in English: "'tis", "'em", "'twas".
bool IsElision(std::string_view lower) {
    static constexpr std::array<std::string_view, 40> kWords = {
        "tis",  "twas", "twere", "twill",  "twould", "twixt", "tween", "em",    "im",    "er",
        "ee",   "ere",  "bout",  "cause",  "cos",    "til",   "till",  "round", "neath", "gainst",
        "un",   "n",    "ave",   "ad",     "ow",     "e",     "alf",   "ope",   "orse",  "ouse",
        "fore", "mid",  "midst", "mongst", "pon",    "o",     "a",     "scuse", "spose", "prentice"};
    return std::find(kWords.begin(), kWords.end(), lower) != kWords.end();
}

bool IsSpeechVerb(std::string_view lower) {
    static constexpr std::array<std::string_view, 24> kVerbs = {
        "said",      "says",      "say",    "cried",     "replied",  "answered", "asked",       "returned",
        "exclaimed", "continued", "added",  "whispered", "observed", "rejoined", "resumed",     "repeated",
        "muttered",  "shouted",   "called", "began",     "thought",  "remarked", "interrupted", "urged"};
    return std::find(kVerbs.begin(), kVerbs.end(), lower) != kVerbs.end();
}

bool IsAttributionWord(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kSmall = {"he",  "she", "i",   "they", "we",  "you",
                                                                "the", "his", "her", "my",   "our", "their"};
    std::string lower(word);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (std::find(kSmall.begin(), kSmall.end(), lower) != kSmall.end()) return true;
    if (word[0] >= 'A' && word[0] <= 'Z') return true;  // a name, "Mr."
    return lower.size() > 3 && lower.ends_with("ly");
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// In the quoted text q (between its quotes), the offset of a comma that
// starts a speech attribution followed by more speech (", said he, I will"),
// or npos.
std::size_t AttributionInside(std::string_view q) {
    for (std::size_t comma = q.find(','); comma != std::string_view::npos; comma = q.find(',', comma + 1)) {
        std::size_t i = comma + 1;
        if (i >= q.size() || q[i] != ' ') continue;
        bool verb = false, ok = true;
        int words = 0;
        while (true) {
            while (i < q.size() && q[i] == ' ') ++i;
            const std::size_t w = i;
            while (i < q.size() && IsAsciiLetter(q[i])) ++i;
            if (i == w) {
                ok = false;
                break;
            }
            const std::string_view word = q.substr(w, i - w);
            ++words;
            std::string lower(word);
            for (char& c : lower)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            if (IsSpeechVerb(lower))
                verb = true;
            else if (!IsAttributionWord(word)) {
                ok = false;
                break;
            }
            if (i < q.size() && q[i] == '.' && (lower == "mr" || lower == "mrs" || lower == "dr")) ++i;
            if (i >= q.size()) {
                ok = false;
                break;
            }
            if (q[i] == ',' || q[i] == ';' || q[i] == '.' || q[i] == ':') break;
            if (q[i] != ' ' || words >= 4) {
                ok = false;
                break;
            }
        }
        if (!ok || !verb || words < 2) continue;
        // More speech must follow: a word after the attribution's end.
        std::size_t j = i + 1;
        while (j < q.size() && q[j] == ' ') ++j;
        if (j >= q.size() || !IsAsciiLetter(q[j])) continue;
        // "said he" (a speaker other than "I", who may be quoting himself),
        // or "he said" before speech that starts anew with a capital.
        std::size_t w = comma + 1;
        while (w < q.size() && q[w] == ' ') ++w;
        std::size_t we = w;
        while (we < q.size() && IsAsciiLetter(q[we])) ++we;
        std::string first(q.substr(w, we - w));
        for (char& c : first)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        const std::string_view last = q.substr(i - 2, 2);
        const bool verbFirst = IsSpeechVerb(first) && first != "says" && first != "say" && last != " I";
        const bool fresh = q[j] >= 'A' && q[j] <= 'Z' && !IsSpeechVerb(first);
        if (verbFirst || fresh) return comma;
    }
    return std::string_view::npos;
}

struct QuoteState {
    bool open = false;
    std::size_t pos = 0;
    bool clear = false;  // the opening is certainly a quote (not an elision)
};

class QuoteScanner {
public:
    QuoteScanner(std::string_view text, bool singleSpeech, CheckResult& out)
        : t_(text), singleSpeech_(singleSpeech), out_(out) {}

    // Scans paragraph [b, e), going on with the quotations left open by the
    // paragraph before when `carry`.
    void Paragraph(std::size_t b, std::size_t e, bool carry) {
        b_ = b;
        e_ = e;
        if (!carry) {
            dbl_ = {};
            sgl_ = {};
        }
        candidate_ = false;
        lastOpened_ = false;
        lastQuoteEnd_ = std::string_view::npos;
        for (std::size_t i = b; i < e;) {
            std::size_t len;
            const char32_t c = DecodeUtf8At(t_, i, len);
            if (IsQuoteChar(c)) Quote(c, i, len);
            i += len;
        }
    }

    // True when a speech quotation is open at the paragraph's end.
    bool SpeechOpen() const { return (singleSpeech_ ? sgl_ : dbl_).open; }

    // Ends the paragraph: reports what is left open. `continues` when the
    // next paragraph opens with a speech quote.
    void EndParagraph(bool continues, bool newSpeaker) {
        QuoteState& speech = singleSpeech_ ? sgl_ : dbl_;
        if (speech.open && continues && newSpeaker) {
            Report(speech.pos,
                   "quotation not closed by the end of its paragraph (the next one opens with "
                   "another speaker)");
            speech.open = false;
        }
        QuoteState& nested = singleSpeech_ ? dbl_ : sgl_;
        // A nested single quote may be an elision this check does not know
        // ('ouse): it counts only when it is certainly a quote.
        if (nested.open && (singleSpeech_ || nested.clear))
            Report(nested.pos, "quotation not closed by the end of its paragraph");
        if (speech.open && !continues) Report(speech.pos, "quotation not closed by the end of its paragraph");
    }

private:
    void Report(std::size_t pos, const char* message) {
        if (out_.Full()) {
            ++out_.dropped;
            return;
        }
        std::size_t len;
        DecodeUtf8At(t_, pos, len);
        out_.Add({pos, len, std::move(message)});
    }

    bool AtLineStart(std::size_t i) const {
        while (i > b_ && (t_[i - 1] == ' ' || t_[i - 1] == '\t')) --i;
        return i > b_ && (t_[i - 1] == '\n' || t_[i - 1] == '\r');
    }

    Cls Prev(std::size_t i) const {
        if (i <= b_) return Cls::Edge;
        std::size_t len;
        return Classify(DecodeUtf8Before(t_, i, len));
    }
    Cls Next(std::size_t i) const {
        if (i >= e_) return Cls::Edge;
        std::size_t len;
        return Classify(DecodeUtf8At(t_, i, len));
    }

    void Quote(char32_t c, std::size_t i, std::size_t len) {
        Cls prev = Prev(i);
        const Cls next = Next(i + len);
        // A quote right after another takes that one's side.
        if (prev == Cls::Quote && lastQuoteEnd_ == i) prev = lastOpened_ ? Cls::OpenPunct : Cls::Punct;
        const bool prevOpenish = prev == Cls::Edge || prev == Cls::Space || prev == Cls::OpenPunct;
        const bool nextSpaceish = next == Cls::Edge || next == Cls::Space;
        const bool openLike = (prevOpenish || prev == Cls::Dash) && !nextSpaceish;
        const bool closeLike = !prevOpenish && next != Cls::Word && next != Cls::OpenPunct;
        lastQuoteEnd_ = i + len;
        // Old typesetting repeats the opening quote at the start of every
        // line (or verse line) of a quotation: inside an open quotation, a
        // quote that starts a line and opens is such a mark.
        if (openLike && !closeLike && AtLineStart(i)) {
            QuoteState& s = IsDouble(c) ? dbl_ : sgl_;
            if (s.open && (IsDouble(c) || s.clear)) {
                lastOpened_ = true;
                return;
            }
        }
        if (IsDouble(c)) return Double(c, i, prev, openLike, closeLike);
        Single(c, i, len, prev, next, openLike, closeLike);
    }

    void Double(char32_t c, std::size_t i, Cls prev, bool openLike, bool closeLike) {
        bool opens;
        if (c == 0x201C) {
            opens = true;
            if (closeLike && !openLike) {
                Report(i, "\xE2\x80\x9C faces the wrong way: a closing quote belongs here");
                opens = false;
            }
        } else if (c == 0x201D) {
            opens = false;
            if (openLike && !closeLike && prev != Cls::Dash) {
                Report(i, "\xE2\x80\x9D faces the wrong way: an opening quote belongs here");
                opens = true;
            }
        } else {
            if (prev == Cls::Word && !dbl_.open && !openLike && i > b_) {
                std::size_t l;
                const char32_t p = DecodeUtf8Before(t_, i, l);
                if (p >= '0' && p <= '9') {  // an inch mark: 12" long
                    lastOpened_ = false;
                    return;
                }
            }
            opens = openLike && !closeLike ? true : closeLike && !openLike ? false : !dbl_.open;
        }
        Mark(dbl_, c, i, opens, true, !singleSpeech_);
    }

    void Single(char32_t c, std::size_t i, std::size_t len, Cls prev, Cls next, bool openLike,
                bool closeLike) {
        // Apostrophes first: between letters, or after a stop before a
        // letter ("Mr. E.'s").
        if (next == Cls::Word && (prev == Cls::Word || prev == Cls::Punct)) {
            if (c == 0x2018)
                Report(i, "\xE2\x80\x98 faces the wrong way: an apostrophe (\xE2\x80\x99) belongs here");
            lastOpened_ = false;
            return;
        }
        if (openLike && next == Cls::Word) {
            std::size_t j = i + len;
            if (t_[j] >= '0' && t_[j] <= '9') {
                lastOpened_ = false;
                return;  // '90s
            }
            std::string word;
            while (j < e_ && IsAsciiLetter(t_[j]) && word.size() < 10)
                word += static_cast<char>(t_[j++] | 0x20);
            if (IsElision(word)) {
                lastOpened_ = false;
                return;
            }
        }
        if (prev == Cls::Word && !openLike) {
            // At a word's end: a quote only while a single quotation is open.
            if (!sgl_.open) {
                if (c == 0x2018)
                    Report(i, "\xE2\x80\x98 faces the wrong way: an apostrophe (\xE2\x80\x99) belongs here");
                lastOpened_ = false;
                return;
            }
            candidate_ = true;
            candidatePos_ = sgl_.pos;
            candidateClear_ = sgl_.clear;
            Mark(sgl_, c, i, false, false, singleSpeech_);
            return;
        }
        bool opens;
        if (c == 0x2018) {
            opens = true;
            if (closeLike && !openLike) {
                Report(i, "\xE2\x80\x98 faces the wrong way: a closing quote belongs here");
                opens = false;
            }
        } else if (c == 0x2019 && openLike && !closeLike && prev != Cls::Dash) {
            Report(i, "\xE2\x80\x99 faces the wrong way: an opening quote belongs here");
            opens = true;
        } else {
            opens = openLike && !closeLike ? true : closeLike && !openLike ? false : !sgl_.open;
        }
        if (!opens && !sgl_.open && candidate_) {
            // The earlier word-end quote was an apostrophe (goin'): this one
            // closes the quotation it seemed to close.
            candidate_ = false;
            sgl_ = {true, candidatePos_, candidateClear_};
        }
        // Certainly a quote: a curly opening one, or one before a capital
        // or right after another quote.
        const bool clear =
            c == 0x2018 || prev == Cls::Quote || (i + len < e_ && t_[i + len] >= 'A' && t_[i + len] <= 'Z');
        Mark(sgl_, c, i, opens, clear, singleSpeech_);
    }

    // Applies an opening or closing quote to its kind's state.
    void Mark(QuoteState& s, char32_t c, std::size_t i, bool opens, bool clear, bool speech) {
        lastOpened_ = opens;
        QuoteState& other = &s == &dbl_ ? sgl_ : dbl_;
        if (opens) {
            if (s.open && (speech || clear || s.clear || IsDouble(c)))
                Report(i, "quote opens inside a quotation already open (a closing quote missing?)");
            s = {true, i, clear};
            if (&s == &sgl_) candidate_ = false;
            return;
        }
        if (!s.open) {
            Report(i, "closing quote with no quotation open (an opening quote missing?)");
            return;
        }
        s.open = false;
        if (speech) {
            std::size_t len;
            DecodeUtf8At(t_, s.pos, len);
            const std::size_t from = s.pos + len;
            const std::size_t at = AttributionInside(t_.substr(from, i - from));
            if (at != std::string_view::npos)
                out_.Add({from + at, 1,
                          "speech attribution inside one quotation: a closing and an "
                          "opening quote missing around it?"});
        }
        // A nested quotation still open when the outer one closes.
        if (other.open && other.pos > s.pos) {
            if (other.clear || &other == &dbl_)
                Report(other.pos, "quotation not closed before the one around it closes");
            other.open = false;
        }
    }

    std::string_view t_;
    bool singleSpeech_;
    CheckResult& out_;
    std::size_t b_ = 0, e_ = 0;
    QuoteState dbl_, sgl_;
    bool candidate_ = false, candidateClear_ = false;
    std::size_t candidatePos_ = 0;
    bool lastOpened_ = false;
    std::size_t lastQuoteEnd_ = std::string_view::npos;
};

// The first character of a paragraph (after blanks) if it is an opening
// quote followed by a word; 0 otherwise.
char32_t OpeningQuote(std::string_view text, const Range& p) {
    std::size_t i = p.begin;
    while (i < p.end && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= p.end) return 0;
    std::size_t len;
    const char32_t c = DecodeUtf8At(text, i, len);
    if (c != '"' && c != 0x201C && c != '\'' && c != 0x2018) return 0;
    if (i + len >= p.end) return 0;
    std::size_t l2;
    const char32_t n = DecodeUtf8At(text, i + len, l2);
    if (Classify(n) == Cls::Space) return 0;
    if (c == '\'' && IsAsciiLetter(text[i + len])) {
        std::string word;
        for (std::size_t j = i + len; j < p.end && IsAsciiLetter(text[j]) && word.size() < 10; ++j)
            word += static_cast<char>(text[j] | 0x20);
        if (IsElision(word)) return 0;
    }
    return c;
}

// True when the paragraph opens with a short speech and its own speaker:
// '"Yes," said he' or '"No!" Emma cried'. Speech that goes on from the
// paragraph before seldom starts so, a new speaker's answer usually does.
bool OpensWithSpeaker(std::string_view text, const Range& p) {
    std::size_t i = p.begin;
    while (i < p.end && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t len;
    DecodeUtf8At(text, i, len);
    i += len;
    // The first closing quote after , ! or ?.
    for (; i < p.end; i += len) {
        const char32_t c = DecodeUtf8At(text, i, len);
        if (c != '"' && c != 0x201D && c != '\'' && c != 0x2019) continue;
        std::size_t pl;
        const char32_t before = DecodeUtf8Before(text, i, pl);
        if (c == '\'' || c == 0x2019) {
            if (before != ',' && before != '!' && before != '?') continue;
        } else if (before != ',' && before != '!' && before != '?') {
            return false;
        }
        break;
    }
    if (i >= p.end) return false;
    i += len;
    for (int words = 0; words < 4; ++words) {
        while (i < p.end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
        const std::size_t w = i;
        while (i < p.end && IsAsciiLetter(text[i])) ++i;
        if (i == w) return false;
        std::string lower(text.substr(w, i - w));
        for (char& ch : lower)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
        if (IsSpeechVerb(lower)) return true;
        if (i < p.end && text[i] == '.') ++i;  // "Mr."
    }
    return false;
}

// A paragraph set in from the margin by two blanks or more (or a tab), as
// verse and quoted letters are.
bool Indented(std::string_view text, const Range& p) {
    return p.end - p.begin > 2 &&
           (text[p.begin] == '\t' || (text[p.begin] == ' ' && text[p.begin + 1] == ' '));
}

}  // namespace

CheckResult CheckQuotes(std::string_view text) {
    CheckResult result;
    const std::vector<Range> paragraphs = Paragraphs(text);
    std::size_t doubles = 0, singles = 0;
    std::vector<char32_t> opening(paragraphs.size());
    for (std::size_t k = 0; k < paragraphs.size(); ++k) {
        opening[k] = OpeningQuote(text, paragraphs[k]);
        if (IsDouble(opening[k]))
            ++doubles;
        else if (opening[k])
            ++singles;
    }
    const bool singleSpeech = singles > doubles;
    QuoteScanner scanner(text, singleSpeech, result);
    bool carry = false;
    for (std::size_t k = 0; k < paragraphs.size(); ++k) {
        const bool nextOpensSpeech =
            k + 1 < paragraphs.size() && opening[k + 1] && IsDouble(opening[k + 1]) != singleSpeech;
        // Speech that goes on after an indented block (verse, a letter)
        // opens anew when the next paragraph starts with a quote.
        if (carry && opening[k] && IsDouble(opening[k]) != singleSpeech) carry = false;
        scanner.Paragraph(paragraphs[k].begin, paragraphs[k].end, carry);
        // A quotation open before an indented block (verse, a letter) goes
        // on through it and into the paragraph after it.
        carry = scanner.SpeechOpen() && k + 1 < paragraphs.size() &&
                (Indented(text, paragraphs[k + 1]) || Indented(text, paragraphs[k]));
        if (!carry)
            scanner.EndParagraph(nextOpensSpeech,
                                 nextOpensSpeech && OpensWithSpeaker(text, paragraphs[k + 1]));
    }
    std::stable_sort(result.findings.begin(), result.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
    return result;
}

}  // namespace varnel
