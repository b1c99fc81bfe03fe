// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "checks/ScannoCheck.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace varnel {

namespace {

bool IsLowerWord(std::string_view w) {
    if (w.empty() || w.size() > 40) return false;
    return std::all_of(w.begin(), w.end(), [](char c) { return (c >= 'a' && c <= 'z'); });
}

// The confusions, as lower-case replacements; each is tried both ways.
struct Confusion {
    std::string_view a, b;
};
constexpr Confusion kConfusions[] = {
    {"rn", "m"}, {"li", "h"}, {"cl", "d"}, {"tb", "th"}, {"b", "h"}, {"c", "e"}, {"l", "i"},
};

// The spelling of `lower` in the letter case of `model` (capitalised or all
// capitals).
std::string InCaseOf(std::string_view model, const std::string& lower) {
    std::string s = lower;
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    std::size_t uppers = 0, letters = 0;
    for (char c : model) {
        if ((c >= 'a' && c <= 'z') || upper(c)) ++letters;
        if (upper(c)) ++uppers;
    }
    if (letters > 1 && uppers == letters) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    } else if (!model.empty() && upper(model[0]) && !s.empty() && s[0] >= 'a' && s[0] <= 'z') {
        s[0] = static_cast<char>(s[0] - 32);
    }
    return s;
}

class Scanner {
public:
    Scanner(std::string_view text, const WordListLookup& listed) : words_(text), listed_(listed) {
        listedCache_.assign(words_.FormCount(), -1);
    }

    bool Listed(std::uint32_t id) {
        if (listedCache_[id] < 0) listedCache_[id] = listed_(words_.Form(id)) ? 1 : 0;
        return listedCache_[id] == 1;
    }
    bool Listed(const std::string& lower) {
        const std::uint32_t id = words_.Find(lower);
        return id != BookWords::kNone ? Listed(id) : listed_(lower);
    }
    // A word of the lists or of the book.
    bool Known(const std::string& lower) { return words_.CountOf(lower) > 0 || Listed(lower); }

    // The best word a confusion makes of `form`, or "".
    std::string BestCandidate(const std::string& form) {
        std::string best;
        std::uint32_t bestCount = 0;
        bool bestListed = false;
        const auto consider = [&](const std::string& c) {
            if (c == form || c.empty() || !Known(c)) return;
            const std::uint32_t n = words_.CountOf(c);
            const bool l = Listed(c);
            if (best.empty() || n > bestCount || (n == bestCount && l && !bestListed)) {
                best = c;
                bestCount = n;
                bestListed = l;
            }
        };
        if (form.find_first_of("0123456789") != std::string::npos) {
            if (form.find_first_not_of("0123456789") == std::string::npos) return {};
            // Digits for letters: all at once.
            std::string l = form, i = form;
            for (std::size_t k = 0; k < form.size(); ++k) {
                if (form[k] == '1')
                    l[k] = 'l', i[k] = 'i';
                else if (form[k] == '0')
                    l[k] = 'o', i[k] = 'o';
            }
            if (l.find_first_of("0123456789") == std::string::npos) consider(l);
            if (i.find_first_of("0123456789") == std::string::npos) consider(i);
            return best;
        }
        for (const Confusion& c : kConfusions) {
            for (int way = 0; way < 2; ++way) {
                const std::string_view from = way ? c.b : c.a, to = way ? c.a : c.b;
                for (std::size_t at = form.find(from); at != std::string::npos;
                     at = form.find(from, at + 1)) {
                    std::string cand = form;
                    cand.replace(at, from.size(), to);
                    consider(cand);
                }
            }
        }
        return best;
    }

    const BookWords& words() const { return words_; }

private:
    BookWords words_;
    const WordListLookup& listed_;
    std::vector<std::int8_t> listedCache_;
};

// True when `cand` comes from `form` by one of OCR's letter pairs turned
// back into its one letter (rn -> m, li -> h, cl -> d, tb -> th).
bool MadeOfPair(const std::string& form, const std::string& cand) {
    for (const Confusion& c :
         {Confusion{"rn", "m"}, Confusion{"li", "h"}, Confusion{"cl", "d"}, Confusion{"tb", "th"}})
        for (std::size_t at = form.find(c.a); at != std::string::npos; at = form.find(c.a, at + 1)) {
            std::string t = form;
            t.replace(at, c.a.size(), c.b);
            if (t == cand) return true;
        }
    return false;
}

// The spans a plain text sets in italics with underscores ("_bon mot_"),
// as [begin, end) in text order. Books set foreign words in italics, so a
// word there that the lists lack is the author's choice, not a misreading.
// A mark left open ends at its paragraph's end (a blank line).
std::vector<std::pair<std::size_t, std::size_t>> UnderscoredSpans(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::size_t open = std::string_view::npos;
    for (std::size_t i = text.find_first_of("_\n"); i != std::string_view::npos;
         i = text.find_first_of("_\n", i + 1)) {
        if (text[i] == '_') {
            if (open == std::string_view::npos)
                open = i;
            else
                spans.emplace_back(open, i), open = std::string_view::npos;
        } else {
            const std::size_t next = i + 1 < text.size() && text[i + 1] == '\r' ? i + 2 : i + 1;
            if (next >= text.size() || text[next] == '\n') open = std::string_view::npos;
        }
    }
    return spans;
}

bool IsRomanNumeral(std::string_view lower) {
    return lower.find_first_not_of("ivxlcdm") == std::string_view::npos;
}

// True when an apostrophe touches the word: the ends of contractions
// ("you'll", "'em") are not words of their own.
bool InContraction(std::string_view text, std::size_t begin, std::size_t end) {
    const auto apostrophe = [&](std::size_t i) {
        return text[i] == '\'' || (text.substr(i, 3) == "\xE2\x80\x99");
    };
    if (begin > 0 && text[begin - 1] == '\'') return true;
    if (begin >= 3 && apostrophe(begin - 3)) return true;
    return end < text.size() && apostrophe(end);
}

constexpr std::uint32_t kBoundary = 0xFFFFFFFE;

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

}  // namespace

std::vector<ScannoPair> ParseScannos(std::string_view file, std::vector<std::string>& notes) {
    std::vector<ScannoPair> pairs;
    std::size_t bad = 0, lineNo = 0;
    for (std::size_t i = 0; i < file.size();) {
        std::size_t end = file.find_first_of("\r\n", i);
        if (end == std::string_view::npos) end = file.size();
        std::string_view line = file.substr(i, end - i);
        ++lineNo;
        i = end + (end < file.size() && file[end] == '\r' && end + 1 < file.size() && file[end + 1] == '\n'
                       ? 2
                       : 1);
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string> parts;
        for (std::size_t k = 0; k < line.size();) {
            while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
            const std::size_t w = k;
            while (k < line.size() && line[k] != ' ' && line[k] != '\t') ++k;
            if (k > w) parts.emplace_back(LowerAscii(line.substr(w, k - w)));
        }
        if (parts.empty()) continue;
        if (parts.size() != 2 || !IsLowerWord(parts[0]) || !IsLowerWord(parts[1]) || parts[0] == parts[1]) {
            if (++bad <= 5)
                notes.push_back("scannos.txt, line " + std::to_string(lineNo) +
                                ": not two different words of letters; skipped");
            continue;
        }
        pairs.push_back({std::move(parts[0]), std::move(parts[1])});
    }
    if (bad > 5) notes.push_back("scannos.txt: " + std::to_string(bad - 5) + " more lines skipped");
    return pairs;
}

CheckResult CheckScannos(std::string_view text, const WordListLookup& listed,
                         const std::vector<ScannoPair>& pairs) {
    CheckResult result;
    Scanner s(text, listed);
    const BookWords& w = s.words();
    const auto& tokens = w.tokens();

    // Non-words: each form once, then every place of the reported ones.
    std::vector<std::string> suggestion(w.FormCount());
    std::unordered_map<std::string_view, const ScannoPair*> pairOf;
    for (const ScannoPair& p : pairs) pairOf.emplace(p.wrong, &p);
    for (std::uint32_t id = 0; id < w.FormCount(); ++id) {
        const std::string& form = w.Form(id);
        if (form.size() < 2 || s.Listed(id)) continue;
        if (!std::all_of(form.begin(), form.end(),
                         [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
            continue;  // letters of other scripts, accents: not OCR's confusions
        std::string cand;
        if (auto p = pairOf.find(form); p != pairOf.end() && s.Known(p->second->right))
            cand = p->second->right;
        if (cand.empty()) cand = s.BestCandidate(form);
        if (cand.empty()) continue;
        const std::uint32_t n = w.Count(id), other = w.CountOf(cand);
        // A word the lists hold but the book never uses is a poor guess for a
        // short word of the book (British spellings, foreign words: "bon",
        // "dews"): the lists' word alone counts for digits inside a word, for
        // the letter pairs OCR makes of one letter (rn, li, cl, tb) and for
        // words of eight letters or more.
        if (other == 0 && form.find_first_of("0123456789") == std::string::npos && form.size() < 8 &&
            !MadeOfPair(form, cand))
            continue;
        if (IsRomanNumeral(form)) continue;
        // A word only the book has must be the commoner of the two: else the
        // misread form may be the other one ("Derbysliire" for "Derbyshire").
        if (!s.Listed(cand) && other <= n) continue;
        if (n <= 2 || other >= 4 * n) suggestion[id] = std::move(cand);
    }

    // Real-word pairs, judged by the neighbours each occurrence has.
    struct PairIds {
        std::uint32_t wrong, right;
    };
    std::vector<PairIds> real;
    std::unordered_set<std::uint32_t> interesting;
    for (const ScannoPair& p : pairs) {
        const std::uint32_t a = w.Find(p.wrong), b = w.Find(p.right);
        if (a == BookWords::kNone || b == BookWords::kNone || !s.Listed(a)) continue;
        real.push_back({a, b});
        interesting.insert(a);
        interesting.insert(b);
    }
    std::unordered_map<std::uint64_t, std::uint32_t> bigram;
    const auto prevOf = [&](std::size_t k) {
        return k > 0 && tokens[k].gap == BookWords::Gap::Blank ? tokens[k - 1].id : kBoundary;
    };
    const auto nextOf = [&](std::size_t k) {
        return k + 1 < tokens.size() && tokens[k + 1].gap == BookWords::Gap::Blank ? tokens[k + 1].id
                                                                                   : kBoundary;
    };
    // A neighbour the book has too seldom beside either word is stood for
    // by its ending (its last two letters): "bad persuaded" against the
    // many "had ...ed" of the book.
    const auto classOf = [&](std::uint32_t id) -> std::uint32_t {
        if (id == kBoundary) return kBoundary;
        const std::string& f = w.Form(id);
        const auto last = static_cast<unsigned char>(f.back());
        const auto before = f.size() > 1 ? static_cast<unsigned char>(f[f.size() - 2]) : 0u;
        return 0x80000000u | (before << 8) | last;
    };
    std::unordered_map<std::uint64_t, std::uint32_t> classBigram;
    std::unordered_map<std::uint32_t, double> classCount;
    std::uint32_t boundaries = 0;
    if (!real.empty()) {
        for (std::size_t k = 0; k < tokens.size(); ++k) {
            if (tokens[k].gap != BookWords::Gap::Blank) ++boundaries;
            if (!interesting.count(tokens[k].id)) continue;
            ++bigram[PairKey(prevOf(k), tokens[k].id)];
            ++bigram[PairKey(tokens[k].id, nextOf(k))];
            ++classBigram[PairKey(classOf(prevOf(k)), tokens[k].id)];
            ++classBigram[PairKey(tokens[k].id, classOf(nextOf(k)))];
        }
        for (std::uint32_t id = 0; id < w.FormCount(); ++id) classCount[classOf(id)] += w.Count(id);
        classCount[kBoundary] = boundaries;
    }
    const auto classPairCount = [&](std::uint32_t a, std::uint32_t b) {
        auto it = classBigram.find(PairKey(a, b));
        return it == classBigram.end() ? 0.0 : static_cast<double>(it->second);
    };
    const double total = static_cast<double>(tokens.size()) + 1;
    const auto count = [&](std::uint32_t id) {
        return id == kBoundary ? static_cast<double>(boundaries) : static_cast<double>(w.Count(id));
    };
    const auto pairCount = [&](std::uint32_t a, std::uint32_t b) {
        auto it = bigram.find(PairKey(a, b));
        return it == bigram.end() ? 0.0 : static_cast<double>(it->second);
    };
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> rightsOf;
    for (const PairIds& p : real) rightsOf[p.wrong].push_back(p.right);
    constexpr double kBeta = 10, kRatio = 50, kSide = 2;

    const auto italics = UnderscoredSpans(w.text());
    std::size_t italic = 0;  // the first span that does not end before the token
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const auto& t = tokens[k];
        while (italic < italics.size() && italics[italic].second < t.offset) ++italic;
        const bool inItalics = italic < italics.size() && italics[italic].first < t.offset;
        if (!suggestion[t.id].empty() && !inItalics &&
            !InContraction(w.text(), t.offset, t.offset + t.length)) {
            const std::string_view spelled = w.Spelling(t);
            result.Add({t.offset, t.length,
                        "\"" + std::string(spelled) + "\": probably \"" +
                            InCaseOf(spelled, suggestion[t.id]) + "\""});
            continue;
        }
        auto r = rightsOf.find(t.id);
        if (r == rightsOf.end()) continue;
        // A right word the book has a hundred times as often as the wrong one
        // (arid and, cf of): the scan, not the author.
        {
            std::uint32_t best = BookWords::kNone;
            for (std::uint32_t y : r->second)
                if (count(y) >= 100 * count(t.id) && (best == BookWords::kNone || count(y) > count(best)))
                    best = y;
            if (best != BookWords::kNone) {
                const std::string_view spelled = w.Spelling(t);
                result.Add({t.offset, t.length,
                            "\"" + std::string(spelled) + "\": probably \"" +
                                InCaseOf(spelled, w.Form(best)) + "\" (the book has it " +
                                std::to_string(w.Count(best)) + " times)"});
                continue;
            }
        }
        const std::uint32_t a = prevOf(k), b = nextOf(k);
        const std::uint32_t ca = classOf(a), cb = classOf(b);
        // The occurrence itself is left out of its own word's counts.
        const double cx = std::max(count(t.id) - 1, 0.5);
        for (std::uint32_t y : r->second) {
            const double cy = count(y);
            // Each side on the neighbour itself when the book has the other
            // word beside it twice or more, else on the neighbour's ending.
            double leftX, leftY, rightX, rightY;
            if (pairCount(a, y) >= 2) {
                leftX = (pairCount(a, t.id) - 1 + kBeta * cx / total) / (count(a) + kBeta);
                leftY = (pairCount(a, y) + kBeta * cy / total) / (count(a) + kBeta);
            } else if (classPairCount(ca, y) >= 3) {
                leftX = (classPairCount(ca, t.id) - 1 + kBeta * cx / total) / (classCount[ca] + kBeta);
                leftY = (classPairCount(ca, y) + kBeta * cy / total) / (classCount[ca] + kBeta);
            } else {
                continue;
            }
            if (pairCount(y, b) >= 2) {
                rightX = (pairCount(t.id, b) - 1 + kBeta * count(b) / total) / (cx + kBeta);
                rightY = (pairCount(y, b) + kBeta * count(b) / total) / (cy + kBeta);
            } else if (classPairCount(y, cb) >= 3) {
                rightX = (classPairCount(t.id, cb) - 1 + kBeta * classCount[cb] / total) / (cx + kBeta);
                rightY = (classPairCount(y, cb) + kBeta * classCount[cb] / total) / (cy + kBeta);
            } else {
                continue;
            }
            if (leftY >= kSide * leftX && rightY >= kSide * rightX &&
                leftY * rightY >= kRatio * leftX * rightX) {
                const std::string_view spelled = w.Spelling(t);
                result.Add({t.offset, t.length,
                            "\"" + std::string(spelled) + "\": probably \"" + InCaseOf(spelled, w.Form(y)) +
                                "\" here"});
                break;
            }
        }
    }
    return result;
}

}  // namespace varnel
