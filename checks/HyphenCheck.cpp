// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "checks/HyphenCheck.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

#include "checks/Words.h"

namespace varnel {

namespace {

// Closed words that books also write open ("any one", "to day"). Other
// closed words are compared with their open form only when the book also
// hyphenates them: "of ten" is no variant of "often".
bool IsOpenCompound(std::string_view closed) {
    static constexpr std::array<std::string_view, 44> kWords = {
        "anyone",     "anybody",        "anything",   "anywhere",   "anyhow",       "everyone",  "everybody",
        "everything", "everywhere",     "someone",    "somebody",   "something",    "somewhere", "somehow",
        "sometimes",  "nobody",         "nowhere",    "myself",     "yourself",     "himself",   "herself",
        "itself",     "ourselves",      "themselves", "yourselves", "today",        "tonight",   "tomorrow",
        "forever",    "cannot",         "meantime",   "meanwhile",  "however",      "whatever",  "whenever",
        "wherever",   "whoever",        "therefore",  "wherefore",  "nevertheless", "whosoever", "whatsoever",
        "inasmuch",   "notwithstanding"};
    return std::find(kWords.begin(), kWords.end(), closed) != kWords.end();
}

bool AllLetters(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// A run of words joined by single hyphens, as token indexes [first, last].
struct Run {
    std::size_t first, last;
};

}  // namespace

CheckResult CheckHyphens(std::string_view text) {
    CheckResult result;
    const BookWords w(text);
    const auto& t = w.tokens();
    const std::size_t n = t.size();

    // Each group is keyed by its closed form ("today"); its places are the
    // token ranges of each form.
    struct Group {
        std::vector<Run> hyphenated, closed, open;
        std::vector<std::uint32_t> parts;
    };
    std::map<std::string, Group> groups;                     // ordered: findings come out in a stable order
    std::unordered_map<std::uint64_t, std::string> openKey;  // two-word open forms -> group key
    const auto pairKey = [](std::uint32_t a, std::uint32_t b) {
        return (static_cast<std::uint64_t>(a) << 32) | b;
    };

    // Hyphenated compounds.
    for (std::size_t k = 0; k < n;) {
        std::size_t e = k;
        while (e + 1 < n && t[e + 1].gap == BookWords::Gap::Hyphen) ++e;
        if (e > k) {
            std::string key;
            std::vector<std::uint32_t> parts;
            bool letters = true;
            for (std::size_t j = k; j <= e; ++j) {
                key += w.Form(t[j].id);
                parts.push_back(t[j].id);
                letters = letters && AllLetters(w.Form(t[j].id));
            }
            if (letters && parts.size() <= 4) {
                Group& g = groups[key];
                g.parts = parts;
                g.hyphenated.push_back({k, e});
                if (parts.size() == 2) openKey.emplace(pairKey(parts[0], parts[1]), key);
            }
        }
        k = e + 1;
    }
    // Closed words that the book also writes open: every two-word open pair
    // whose joined form is a word of the book.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (t[k + 1].gap != BookWords::Gap::Blank) continue;
        if (k + 2 < n && t[k + 2].gap == BookWords::Gap::Hyphen) continue;  // part of a compound
        if (t[k].gap == BookWords::Gap::Hyphen) continue;
        const std::string& a = w.Form(t[k].id);
        const std::string& b = w.Form(t[k + 1].id);
        const std::uint64_t pk = pairKey(t[k].id, t[k + 1].id);
        auto it = openKey.find(pk);
        if (it == openKey.end()) {
            if (a.size() < 2 || b.size() < 2 || !AllLetters(a) || !AllLetters(b)) continue;
            const std::string joined = a + b;
            if (!IsOpenCompound(joined) || w.CountOf(joined) == 0) continue;
            Group& g = groups[joined];
            if (g.parts.empty()) g.parts = {t[k].id, t[k + 1].id};
            it = openKey.emplace(pk, joined).first;
        }
        groups[it->second].open.push_back({k, k + 1});
    }
    // Closed forms of every group.
    std::unordered_map<std::uint32_t, Group*> byClosed;
    for (auto& [key, g] : groups) {
        const std::uint32_t id = w.Find(key);
        if (id != BookWords::kNone) byClosed[id] = &g;
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (t[k].gap == BookWords::Gap::Hyphen || (k + 1 < n && t[k + 1].gap == BookWords::Gap::Hyphen))
            continue;
        auto it = byClosed.find(t[k].id);
        if (it != byClosed.end()) it->second->closed.push_back({k, k});
    }

    for (auto& [key, g] : groups) {
        const int forms = !g.hyphenated.empty() + !g.closed.empty() + !g.open.empty();
        if (forms < 2) continue;
        std::string hyphenated, open;
        for (std::size_t j = 0; j < g.parts.size(); ++j) {
            hyphenated += (j ? "-" : "") + w.Form(g.parts[j]);
            open += (j ? " " : "") + w.Form(g.parts[j]);
        }
        std::string counts;
        const auto add = [&](const std::string& form, std::size_t count) {
            if (count) counts += (counts.empty() ? "" : ", ") + ("\"" + form + "\" " + std::to_string(count));
        };
        add(hyphenated, g.hyphenated.size());
        add(key, g.closed.size());
        add(open, g.open.size());
        for (const auto* list : {&g.hyphenated, &g.closed, &g.open})
            for (const Run& r : *list)
                result.Add({t[r.first].offset, t[r.last].offset + t[r.last].length - t[r.first].offset,
                            "written in " + std::to_string(forms) + " forms: " + counts});
    }
    std::stable_sort(result.findings.begin(), result.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
    return result;
}

}  // namespace varnel
