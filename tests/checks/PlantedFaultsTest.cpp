// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Faults planted at random (seeded) into a clean public-domain novel (the
// first 24 chapters of Pride and Prejudice, from Debian's r-cran-janeaustenr;
// scripts/make-check-fixture.sh makes the fixture): each check must find most
// of them and report almost nothing on the clean book. The aims: quotes 95%
// found, scannos 90%, both at most one false finding per 500 paragraphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "checks/CheckRegistry.h"
#include "core/FileIO.h"
#include "spell/kivSpeller.h"

namespace varnel {
namespace {

// The trailing slash lets file names be appended directly.
const std::string kDataDir = std::string(VARNEL_TEST_DATA_DIR) + "/";

std::string Book() {
    return ReadFileBytes(std::string(VARNEL_TEST_FIXTURES) + "/books/pride-and-prejudice-1-24.txt");
}

struct Paragraph {
    std::size_t begin, end;
};

// Paragraphs are split on "\n\n", and the inner loop skips runs of extra newlines; each paragraph
// ends where its "\n\n" starts, or at the end of the text.
std::vector<Paragraph> Paragraphs(const std::string& text) {
    std::vector<Paragraph> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == '\n') ++i;
        if (i >= text.size()) break;
        std::size_t e = text.find("\n\n", i);
        if (e == std::string::npos) e = text.size();
        out.push_back({i, e});
        i = e;
    }
    return out;
}

CheckResult RunCheck(const char* kind, const std::string& text) {
    // Every kind used in this file must be registered, because the result of FindCheck is
    // dereferenced without a test.
    return FindCheck(kind)->run({text, kDataDir});
}

// How many findings fall into [begin, end).
std::size_t FindingsIn(const CheckResult& r, std::size_t begin, std::size_t end) {
    // A finding counts only by its start offset, not by its length.
    return std::count_if(r.findings.begin(), r.findings.end(),
                         [&](const Finding& f) { return f.offset >= begin && f.offset < end; });
}

TEST(PlantedFaults, CleanBookHasAlmostNoFindings) {
    const std::string book = Book();
    const std::size_t paragraphs = Paragraphs(book).size();
    ASSERT_GT(paragraphs, 500u);
    for (const char* kind : {"quotes", "scannos", "encoding"}) {
        SCOPED_TRACE(kind);
        const CheckResult r = RunCheck(kind, book);
        std::string shown;
        for (const auto& f : LocateFindings(book, r.findings)) shown += f.message + " | " + f.context + "\n";
        // At most one finding per 500 paragraphs: 1000 paragraphs allow two findings.
        EXPECT_LE(r.findings.size() * 500, paragraphs) << shown;
    }
}

TEST(PlantedFaults, Quotes) {
    std::string book = Book();
    const auto paragraphs = Paragraphs(book);
    // A fixed seed picks the same paragraphs and faults on every run.
    std::mt19937 random(26);
    // Paragraphs with speech, none next to another chosen one.
    std::vector<std::size_t> chosen;
    std::vector<bool> taken(paragraphs.size());
    std::vector<std::size_t> order(paragraphs.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t k : order) {
        if (chosen.size() == 120) break;
        const Paragraph& p = paragraphs[k];
        if (std::count(book.begin() + p.begin, book.begin() + p.end, '"') < 2) continue;
        // taken marks chosen paragraphs, so a paragraph whose neighbour on either side is already
        // chosen is passed over.
        if ((k > 0 && taken[k - 1]) || taken[k] || (k + 1 < taken.size() && taken[k + 1])) continue;
        taken[k] = true;
        chosen.push_back(k);
    }
    std::sort(chosen.rbegin(), chosen.rend());  // from the end: offsets before stay valid
    // Faults: a quote deleted, or both quotes around a speaker ('"Yes," said
    // he, "I will."' -> '"Yes, said he, I will."').
    const std::regex speaker(
        R"re(([,!?])" ((?:[A-Za-z.]+ ){0,2}(?:said|cried|replied)(?: [A-Za-z.]+){0,2}), ")re");
    // Planted holds the paragraph indexes, which stay valid after editing because the paragraph
    // count is asserted below to be unchanged.
    std::vector<std::size_t> planted;  // paragraph begin offsets, later shifted
    std::size_t attributions = 0;
    for (std::size_t n = 0; n < chosen.size(); ++n) {
        const Paragraph& p = paragraphs[chosen[n]];
        std::string para = book.substr(p.begin, p.end - p.begin);
        std::smatch m;
        // Even rows try the attribution fault; odd rows, and even rows the regex misses, delete
        // one quote instead.
        if (n % 2 == 0 && std::regex_search(para, m, speaker)) {
            para.replace(static_cast<std::size_t>(m.position(0)), static_cast<std::size_t>(m.length(0)),
                         m[1].str() + " " + m[2].str() + ", ");
            ++attributions;
        } else {
            std::vector<std::size_t> quotes;
            for (std::size_t i = 0; i < para.size(); ++i)
                if (para[i] == '"') quotes.push_back(i);
            // A paragraph is only chosen with at least two quotes, and this branch has not changed
            // it, so quotes is never empty.
            std::size_t at = quotes[random() % quotes.size()];
            // A closing quote at the paragraph's end before a paragraph that
            // opens with a quote is English usage once deleted (speech that
            // goes on): no fault to plant.
            const bool last = para.find_first_not_of(" \n", at + 1) == std::string::npos;
            // If that quote is the last character other than space or newline, and the next
            // paragraph opens with a quote, the first quote is deleted instead.
            if (last && chosen[n] + 1 < paragraphs.size() && book[paragraphs[chosen[n] + 1].begin] == '"')
                at = quotes[0];
            para.erase(at, 1);
        }
        // Lengths change here; working from the end keeps the begin offsets of the paragraphs
        // still to edit correct.
        book.replace(p.begin, p.end - p.begin, para);
        planted.push_back(chosen[n]);
    }
    // About half the 120 rows are even, so at least ten attributions must match the regex.
    EXPECT_GE(attributions, 10u);
    const auto after = Paragraphs(book);
    ASSERT_EQ(after.size(), paragraphs.size());
    const CheckResult r = RunCheck("quotes", book);
    std::size_t found = 0;
    // Found counts planted paragraphs with any finding; 120 planted would need 114 found for the
    // 95% aim.
    for (std::size_t k : planted) found += FindingsIn(r, after[k].begin, after[k].end) > 0;
    std::size_t elsewhere = r.findings.size();
    for (std::size_t k : planted) elsewhere -= FindingsIn(r, after[k].begin, after[k].end);
    // The count goes into the test's XML report.
    RecordProperty("quotes_found", static_cast<int>(found));
    EXPECT_GE(found * 100, planted.size() * 95) << found << " of " << planted.size();
    EXPECT_LE(elsewhere * 500, after.size()) << elsewhere << " findings outside the planted paragraphs";
}

TEST(PlantedFaults, Scannos) {
    std::string book = Book();
    TkivSpeller lists;
    // The dictionary is used while planting, to skip swaps that would make a real word.
    lists.LoadMainDictionary(kDataDir + "english.dic");
    ASSERT_FALSE(lists.MainDictionary.empty());
    const auto paragraphs = Paragraphs(book);
    std::mt19937 random(2026);
    struct Swap {
        const char *from, *to;
    };
    // OCR's confusions inside a word, and real-word pairs.
    const Swap inside[] = {{"m", "rn"}, {"h", "li"}, {"d", "cl"}, {"th", "tb"}, {"h", "b"},
                           {"e", "c"},  {"l", "1"},  {"o", "0"},  {"rn", "m"},  {"cl", "d"}};
    const Swap whole[] = {{"he", "be"}, {"and", "arid"}, {"had", "bad"}, {"of", "cf"}};
    const std::regex word("[a-z]{2,}");
    std::vector<std::size_t> order(paragraphs.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), random);
    // Any 160 paragraphs, with no rule about neighbours.
    std::vector<std::size_t> chosen(order.begin(), order.begin() + 160);
    std::sort(chosen.rbegin(), chosen.rend());
    std::vector<std::pair<std::size_t, std::string>> plantedAt;  // paragraph, planted word
    for (std::size_t n = 0; n < chosen.size(); ++n) {
        const Paragraph& p = paragraphs[chosen[n]];
        std::string para = book.substr(p.begin, p.end - p.begin);
        std::vector<std::pair<std::size_t, std::string>> words;
        for (auto it = std::sregex_iterator(para.begin(), para.end(), word); it != std::sregex_iterator();
             ++it)
            words.push_back({static_cast<std::size_t>(it->position(0)), it->str()});
        // A paragraph with no run of two lowercase letters is left unchanged and nothing is
        // recorded.
        if (words.empty()) continue;
        std::shuffle(words.begin(), words.end(), random);
        bool done = false;
        for (const auto& [at, w] : words) {
            if (done) break;
            // Every sixth row gets a whole-word swap, only on a word that is followed by a space
            // and is at the start or after a space; if no word qualifies, nothing is planted.
            if (n % 6 == 0) {
                for (const Swap& s : whole)
                    if (w == s.from && (at == 0 || para[at - 1] == ' ') && at + w.size() < para.size() &&
                        para[at + w.size()] == ' ') {
                        para.replace(at, w.size(), s.to);
                        plantedAt.push_back({chosen[n], s.to});
                        done = true;
                        break;
                    }
                continue;
            }
            // Swaps are tried in table order on the first occurrence in the word, "time" giving
            // "tirne" by m to rn; a result without 0 or 1 is skipped if the dictionary knows it or
            // it already occurs in the book.
            for (const Swap& s : inside) {
                const std::size_t k = w.find(s.from);
                if (k == std::string::npos) continue;
                std::string bad = w;
                bad.replace(k, std::string(s.from).size(), s.to);
                std::string letters = bad;
                if (letters.find_first_of("01") == std::string::npos &&
                    (lists.IsKnown(bad) || book.find(bad) != std::string::npos))
                    continue;  // a real word: a fault no reader could see
                para.replace(at, w.size(), bad);
                plantedAt.push_back({chosen[n], bad});
                done = true;
                break;
            }
        }
        book.replace(p.begin, p.end - p.begin, para);
    }
    // Skipped paragraphs and failed whole-word rows may plant nothing, so at least 100 of the 160
    // must hold.
    ASSERT_GT(plantedAt.size(), 100u);
    const auto after = Paragraphs(book);
    ASSERT_EQ(after.size(), paragraphs.size());
    const CheckResult r = RunCheck("scannos", book);
    std::size_t found = 0, inPlanted = 0;
    std::string missed;
    for (const auto& [k, bad] : plantedAt) {
        const std::size_t hits = FindingsIn(r, after[k].begin, after[k].end);
        inPlanted += hits;
        if (hits)
            ++found;
        else {
            // Around 60 bytes near each missed word go into the failure message.
            const std::size_t w = book.find(" " + bad + " ", after[k].begin);
            missed += "[" + book.substr(w > 30 ? w - 30 : 0, 60) + "] ";
        }
    }
    EXPECT_GE(found * 100, plantedAt.size() * 90)
        << found << " of " << plantedAt.size() << "; missed: " << missed;
    std::string outside;
    for (const Finding& f : r.findings)
        if (std::none_of(plantedAt.begin(), plantedAt.end(), [&](const auto& p) {
                return f.offset >= after[p.first].begin && f.offset < after[p.first].end;
            }))
            outside += f.message + "\n";
    // False findings are the total minus those in planted paragraphs, at the same one-per-500
    // limit.
    EXPECT_LE((r.findings.size() - inPlanted) * 500, after.size())
        << r.findings.size() - inPlanted << " findings outside the planted paragraphs\n"
        << outside;
}

TEST(PlantedFaults, HyphenVariantsAndMojibake) {
    std::string book = Book();
    // "everything" is the book's only form; one "every-thing" planted makes
    // a second form, reported at every place.
    const std::size_t at = book.find("everything");
    ASSERT_NE(at, std::string::npos);
    // The 11 bytes replace 10, shifting later text by one byte, so only the finding at `at` is
    // tested.
    book.replace(at, 10, "every-thing");
    const CheckResult h = RunCheck("hyphens", book);
    // Exactly one finding of the new variant starts at the planted word.
    EXPECT_EQ(FindingsIn(h, at, at + 1), 1u);
    // Mojibake planted into ten places, all found, nothing else.
    std::string mixed = Book();
    std::size_t pos = 1000;
    std::vector<std::size_t> places;
    for (int i = 0; i < 10; ++i) {
        // Each insertion goes after a space at least 5000 bytes past the last, so earlier places
        // keep their offsets.
        pos = mixed.find(" ", pos + 5000);
        mixed.insert(pos + 1, "Caf\xC3\x83\xC2\xA9 ");
        places.push_back(pos + 1);
    }
    const CheckResult e = RunCheck("encoding", mixed);
    ASSERT_EQ(e.findings.size(), 10u);
    // The inserted text starts with three ASCII letters, so each finding lies three bytes after
    // its place, and findings come in text order.
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(e.findings[i].offset, places[i] + 3);
}

}  // namespace
}  // namespace varnel
