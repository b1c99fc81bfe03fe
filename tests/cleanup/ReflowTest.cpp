// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Reflow Book: one small paged book per decision that matters, the
// whole-book fixtures of tests/fixtures/reflow scored against their true
// paragraphs, the bad inputs, and --report through the real varnel-batch.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "ProgramRunner.h"
#include "TestSupport.h"
#include "cleanup/Reflow.h"
#include "core/FileIO.h"
#include "core/TextRules.h"
#include "spell/kivSpeller.h"

namespace varnel {
namespace {

using test::Escaped;

// Paragraphs wrapped at `width` columns, each first line indented `indent`.
std::vector<std::string> Wrap(const std::vector<std::string>& paragraphs, std::size_t width,
                              std::size_t indent) {
    // Greedy wrap: a word goes on the current line unless line plus space plus word would pass
    // width, and then the line is emitted first. A line holding only its indent is never emitted,
    // so an over-long word lands after the indent on a line of its own.
    std::vector<std::string> out;
    for (const std::string& p : paragraphs) {
        std::istringstream words(p);
        std::string word, line(indent, ' ');
        while (words >> word) {
            if (line.size() + word.size() + 1 > width && !TrimWhite(line).empty()) {
                out.push_back(line);
                line.clear();
            }
            if (!TrimWhite(line).empty()) line += ' ';
            line += word;
        }
        // The last line of each paragraph is always pushed, even when it holds only the indent.
        out.push_back(line);
    }
    return out;
}

// The seven paragraphs are wrapped at 46 columns with a three-space first-line indent. The tests
// cut them into pages and expect paragraphs back whole.
const std::vector<std::string> kProse = Wrap(
    {
        "The morning was grey and the road was long, and the two travellers walked on in silence for "
        "a good while before either of them thought of speaking about the business that had brought them "
        "out so early in the year.",
        "It was the elder who spoke first, and he spoke of the weather, as men will when they have "
        "something else on their minds and do not yet know how to come to it.",
        "The younger answered him shortly, for he was tired and cold, and he had not slept well in the "
        "little inn where they had passed the night among carters and drovers on their way to market.",
        "They came at last to the bridge over the river, where the water ran high and brown after the "
        "rains, and there they stopped to rest a little and to look back along the way they had come.",
        "Nothing moved on the road behind them but a cart and a dog, and the smoke of the village rose "
        "straight up into the still air as though the whole country were holding its breath.",
        "When they went on again the sun came out for a moment and lit the fields on either hand, and "
        "the elder laughed and said that it was a good sign, though he did not believe it himself.",
        "By noon they had reached the top of the hill, and from there they could see the town spread "
        "out below them with its church and its market and the long grey wall of the old priory.",
    },
    46, 3);

struct Page {
    std::vector<std::string> top, body, bottom;
};

// The pages as a converter gives them: a form feed before every page but
// the first, heads above the body, numbers below.
std::string Book(const std::vector<Page>& pages) {
    std::string text;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The form feed has no line end of its own, so it starts the next page's first line.
        if (i) text += "\f";
        for (const auto& l : pages[i].top) text += l + "\n";
        // A blank line separates head from body and body from foot, but only when there is a head
        // or a foot.
        if (!pages[i].top.empty()) text += "\n";
        for (const auto& l : pages[i].body) text += l + "\n";
        if (!pages[i].bottom.empty()) text += "\n";
        for (const auto& l : pages[i].bottom) text += l + "\n";
    }
    return text;
}

// kProse cut into pages of `per` lines, with `extra` put in front of page
// `at`'s body.
std::vector<Page> ProsePages(std::size_t per, std::size_t at = 99, std::vector<std::string> extra = {}) {
    // Pages are cut every `per` lines of kProse. The default at = 99 matches no page index, so
    // nothing extra is put in.
    std::vector<Page> pages;
    for (std::size_t i = 0; i < kProse.size(); i += per) {
        Page p;
        for (std::size_t j = i; j < std::min(kProse.size(), i + per); ++j) {
            // Before the page's first paragraph opening.
            if (pages.size() == at && kProse[j].starts_with("   ") && !extra.empty()) {
                p.body.insert(p.body.end(), extra.begin(), extra.end());
                // Clearing extra keeps it from being inserted again at the next opening.
                extra.clear();
            }
            p.body.push_back(kProse[j]);
        }
        pages.push_back(p);
    }
    return pages;
}

std::vector<std::string> OutputLines(const std::string& text) {
    std::vector<std::string> out;
    for (std::string_view l : SplitLines(text)) out.emplace_back(l);
    return out;
}

// For scoring, UTF-8 curly single and double quotes become straight ones, and any run of bytes up
// to 32 becomes one space, with none at either end. "  a\t\tb " gives "a b".
std::string Normalised(std::string_view s) {
    std::string out;
    bool space = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::string_view rest = s.substr(i);
        char c = s[i];
        // i += 2 plus the loop's ++i steps over the whole three-byte sequence.
        if (rest.starts_with("\xE2\x80\x98") || rest.starts_with("\xE2\x80\x99"))
            c = '\'', i += 2;
        else if (rest.starts_with("\xE2\x80\x9C") || rest.starts_with("\xE2\x80\x9D"))
            c = '"', i += 2;
        if (static_cast<unsigned char>(c) <= 32) {
            // space is set only when something is already out, so leading white space is dropped;
            // trailing white space sets it, but nothing is written after.
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

std::set<std::string> Words(std::initializer_list<const char*> words) {
    return {words.begin(), words.end()};
}

// Each case's lambda builds a book. The output must hold the wanted lines whole, contain none of
// the gone strings, and have every listed action in the report, and reflowing the output again
// must change nothing.
TEST(Reflow, OneDecisionAPage) {
    // Each book holds kProse's paragraphs; each case adds what it shows.
    const std::string para3 =
        "The younger answered him shortly, for he was tired and cold, and he had not slept well "
        "in the little inn where they had passed the night among carters and drovers on their "
        "way to market.";
    struct Case {
        const char* name;
        std::function<std::string()> book;
        std::vector<std::string> want;     // whole output lines
        std::vector<std::string> gone;     // found in no output line
        std::set<std::string> words;       // the word lists
        std::vector<std::string> actions;  // in the report
    } cases[] = {
        {"a head that carries the page number goes",
         [] {
             // Eight-line pages, each with a head "Middlemarch N" counting up from 37, expecting
             // head and form-feed notes.
             auto pages = ProsePages(8);
             for (std::size_t i = 0; i < pages.size(); ++i)
                 pages[i].top = {"Middlemarch " + std::to_string(37 + i)};
             return Book(pages);
         },
         {para3},
         {"Middlemarch"},
         {},
         {"head", "form-feed"}},
        {"odd and even heads go, each with its number",
         [] {
             // Odd pages carry title then number, even pages number then author, so the heads
             // differ by side but each holds its page's number.
             auto pages = ProsePages(7);
             for (std::size_t i = 0; i < pages.size(); ++i)
                 pages[i].top = {i % 2 ? "MIDDLEMARCH          " + std::to_string(39 + i)
                                       : std::to_string(39 + i) + "          GEORGE ELIOT"};
             return Book(pages);
         },
         {para3},
         {"MIDDLEMARCH", "GEORGE ELIOT"},
         {},
         {"head"}},
        {"page numbers between dashes go, also when OCR misread them (l for 1, O for 0)",
         [] {
             auto pages = ProsePages(6);
             // "- 1O -" and "- l1 -" have letters where digits belong, and they must be removed
             // like the others.
             const char* numbers[] = {"- 8 -",  "- 9 -",  "- 1O -", "- l1 -",
                                      "- 12 -", "- 13 -", "- 14 -", "- 15 -"};
             for (std::size_t i = 0; i < pages.size(); ++i) pages[i].bottom = {numbers[i]};
             return Book(pages);
         },
         {para3},
         {"1O", "l1", "- 12 -"},
         {},
         {"page-number"}},
        {"a heading on a page's top stays though the heads repeat it",
         [] {
             auto pages = ProsePages(7);
             for (std::size_t i = 0; i < pages.size(); ++i) {
                 // Every page gets a foot number from 20. Pages 1 and 2 get the head "CHAPTER II"
                 // and later pages "CHAPTER III". Pages 0 and 3 instead open their body with the
                 // heading and a blank line, and page 3's head is cleared. The real headings must
                 // stay even though heads repeat them.
                 pages[i].bottom = {std::to_string(20 + i)};
                 if (i >= 1) pages[i].top = {i < 3 ? "CHAPTER II" : "CHAPTER III"};
             }
             pages[0].body.insert(pages[0].body.begin(), {"CHAPTER II", ""});
             pages[3].top.clear();
             pages[3].body.insert(pages[3].body.begin(), {"CHAPTER III", ""});
             return Book(pages);
         },
         {"CHAPTER II", "CHAPTER III", para3},
         {},
         {},
         {"heading-kept", "head", "page-number"}},
        {"a split word joins as the book itself writes it",
         [] {
             // The same line writes "Woodhouse" solid and "to-day" hyphenated mid-line. With no
             // word list, the two line-end splits must follow those spellings.
             return Book(
                 ProsePages(8, 1,
                            {"   It was Mr. Woodhouse who had sent for them, and Mr. Wood-",
                             "house who would pay.", "   And to-day Harriet said to-", "day was the day."}));
         },
         {"It was Mr. Woodhouse who had sent for them, and Mr. Woodhouse who would pay.",
          "And to-day Harriet said to-day was the day."},
         {"Wood-house", "to- day", "Wood- house"},
         {},
         {"joined-word", "kept-hyphen"}},
        {"a word split in capitals joins; a compound of capitalised words keeps its hyphen",
         [] {
             // With no word list, "PRESI-" "DENCY" must join, while "Sword-" "Fish", both halves
             // capitalised, keeps its hyphen.
             return Book(ProsePages(
                 8, 1,
                 {"   A GRAND CONTESTED ELECTION FOR THE PRESI-", "DENCY OF THE UNITED STATES WAS HELD.",
                  "   They met at the sign of the Sword-", "Fish, an inn by the river."}));
         },
         {"A GRAND CONTESTED ELECTION FOR THE PRESIDENCY OF THE UNITED STATES WAS HELD.",
          "They met at the sign of the Sword-Fish, an inn by the river."},
         {},
         {},
         {"kept-hyphen", "undecided-word"}},
        {"a compound keeps its hyphen; a hyphenated word joins, by the lists",
         [] {
             // The lists hold "self" and "evident" but not "selfevident", so that hyphen stays.
             // "travellers" is listed whole, so "travel-" "lers" joins.
             return Book(ProsePages(
                 8, 1, {"   The truth was self-", "evident to all, and the travel-", "lers knew it."}));
         },
         {"The truth was self-evident to all, and the travellers knew it."},
         {},
         Words({"self", "evident", "travellers", "truth", "was", "the"}),
         {"kept-hyphen", "joined-word"}},
        {"verse set deeper than the paragraphs stays line by line",
         [] {
             // The verse lines start nine or eleven spaces in, deeper than the three-space
             // paragraph indent, with blank lines before and after.
             return Book(
                 ProsePages(8, 1,
                            {"   He sang a little song:", "", "         My first doth affliction denote,",
                             "           Which my second is destin'd to feel",
                             "         And my whole is the best antidote", ""}));
         },
         {"He sang a little song:", "My first doth affliction denote,", "Which my second is destin'd to feel",
          "And my whole is the best antidote"},
         {},
         {},
         {"verse-kept"}},
        {"a lone head whose words OCR misread still carries its page's number",
         [] {
             // Page 2's head reads "CHAPTER | " instead of the title, so only its number ties it
             // to the other heads.
             auto pages = ProsePages(6);
             for (std::size_t i = 0; i < pages.size(); ++i)
                 pages[i].top = {(i == 2 ? "CHAPTER | " : "Middlemarch ") + std::to_string(37 + i)};
             return Book(pages);
         },
         {para3},
         {"Middlemarch", "CHAPTER |"},
         {},
         {"head"}},
        {"blank lines OCR put inside a paragraph are no breaks",
         [] {
             // On the page holding "The younger", an empty line goes between every two body lines.
             // Inserting from the back keeps the smaller indices valid.
             auto pages = ProsePages(8);
             for (Page& p : pages)
                 if (std::any_of(p.body.begin(), p.body.end(),
                                 [](const std::string& l) { return l.find("The younger") != l.npos; }))
                     for (std::size_t i = p.body.size() - 1; i > 0; --i)
                         p.body.insert(p.body.begin() + i, "");
             return Book(pages);
         },
         {para3},
         {},
         {},
         {}},
        {"verse quoted line by line, not indented, stays line by line",
         [] {
             // Each quoted verse line starts at column 0 with a double quote, with no deeper
             // indent to mark it.
             return Book(ProsePages(8, 1,
                                    {"   She knew from Gray that", "\"Full many a flower is born",
                                     "\"To blush unseen,", "\"and waste its sweetness.\""}));
         },
         {"She knew from Gray that", "\"Full many a flower is born", "\"To blush unseen,",
          "\"and waste its sweetness.\""},
         {},
         {},
         {"verse-kept"}},
        {"a page set on columns of its own keeps its paragraphs (indent 1 there, 3 elsewhere)",
         [] {
             // Twelve-line pages. On the page holding "The younger", the three-space openings lose
             // two spaces, so that page opens paragraphs at one space and the others at three.
             auto pages = ProsePages(12);
             for (Page& p : pages)
                 if (std::any_of(p.body.begin(), p.body.end(),
                                 [](const std::string& l) { return l.find("The younger") != l.npos; }))
                     for (std::string& l : p.body)
                         if (l.starts_with("   ")) l = l.substr(2);
             return Book(pages);
         },
         {para3},
         {},
         {},
         {}},
        {"a paragraph that runs over a page break is one paragraph",
         [] {
             // Nine-line pages with a "THE ROAD N" head on each. The wanted lines include the
             // fourth paragraph whole, with no head left inside it.
             auto pages = ProsePages(9);
             for (std::size_t i = 0; i < pages.size(); ++i)
                 pages[i].top = {"THE ROAD " + std::to_string(i + 3)};
             return Book(pages);
         },
         {para3,
          "They came at last to the bridge over the river, where the water ran high and brown after the "
          "rains, "
          "and there they stopped to rest a little and to look back along the way they had come."},
         {"THE ROAD"},
         {},
         {"head"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = c.book();
        ReflowReport report;
        // The word lookup is backed by the case's set; an empty set knows no word.
        const KnownWord known = [&](std::string_view w) { return c.words.count(std::string(w)) > 0; };
        const std::string out = ReflowText(input, ReflowMode::Book, known, &report);
        const auto lines = OutputLines(out);
        for (const auto& w : c.want)
            EXPECT_NE(std::find(lines.begin(), lines.end(), w), lines.end()) << "missing: " << w << "\n"
                                                                             << out;
        for (const auto& g : c.gone)
            EXPECT_EQ(out.find(g), std::string::npos) << "left: " << g << "\n" << out;
        for (const std::string& a : c.actions)
            EXPECT_TRUE(
                std::any_of(report.begin(), report.end(), [&](const ReflowNote& n) { return a == n.action; }))
                << "no " << a;
        // Every paragraph of the prose comes back whole.
        for (const std::string& p : Wrap({para3}, 10000, 0))
            EXPECT_NE(std::find(lines.begin(), lines.end(), p), lines.end());
        // Reflowing the result again must return it unchanged.
        EXPECT_EQ(ReflowText(out, ReflowMode::Book, known), out) << "a second run changed the result";
    }
}

// Each case puts its usage lines, then a paragraph "   And <upper>" followed by <lower>, onto page
// 1. The result must hold the wanted spelling between spaces, and the first word note must name it
// with the expected action.
TEST(Reflow, SplitWordsDecidedByTheBookAndTheLists) {
    // Each case: lines of the book's own text (what it writes mid-line),
    // the split, the word lists, and the word and action the split gets.
    struct Case {
        const char* name;
        std::vector<std::string> uses;
        const char *upper, *lower;
        std::set<std::string> words;
        const char *want, *action;
    } cases[] = {
        {"a stem the lists hold with an ending joins",
         {},
         "redoubt it, they re-",
         "doubted him.",
         Words({"re", "doubted", "redoubt"}),
         "redoubted",
         "joined-word"},
        {"a noun of a listed adjective joins",
         {},
         "its in-",
         "admissibility was plain.",
         Words({"in", "admissibility", "inadmissible"}),
         "inadmissibility",
         "joined-word"},
        {"an adverb of a listed adjective joins",
         {},
         "he did it allow-",
         "ably well.",
         Words({"allow", "ably", "allowable"}),
         "allowably",
         "joined-word"},
        {"an inflection after a word joins",
         {},
         "was a glad-heart-",
         "ed man.",
         Words({"glad", "heart", "ed"}),
         "glad-hearted",
         "joined-word"},
        {"the book's inflected form decides",
         {"   The greatcoat hung by the door."},
         "his great-",
         "coats hung.",
         Words({"great", "coats"}),
         "greatcoats",
         "joined-word"},
        {"a compound the book writes both ways keeps its hyphen",
         {"   The main-mast and the mainmast were one."},
         "the main-",
         "mast stood.",
         Words({"main", "mast", "mainmast"}),
         "main-mast",
         "kept-hyphen"},
        {"a prefix the book writes only solid joins",
         {"   It was unknown, unseen, untouched and unloved."},
         "a thing un-",
         "tasted now.",
         Words({"un", "known", "seen", "touched", "loved", "tasted", "unknown", "unseen", "untouched",
                "unloved"}),
         "untasted",
         "undecided-word"},
        {"a first half the book uses alone keeps its hyphen",
         {"   To undertake it, underline it, the underside that underwent it under the sun."},
         "the jaw under-",
         "hung there.",
         Words({"under", "take", "line", "side", "went", "hung", "undertake", "underline", "underside",
                "underwent"}),
         "under-hung",
         "kept-hyphen"},
        {"a half the lists lack that the book hyphenates is a word",
         {"   The billiard-room was shut."},
         "the billiard-",
         "table stood.",
         Words({"table", "room"}),
         "billiard-table",
         "kept-hyphen"},
        {"a half the lists lack whose forms the book uses is a word",
         {"   The colour of it, a colour so red."},
         "in water-",
         "colours drawn.",
         Words({"water"}),
         "water-colours",
         "kept-hyphen"},
        {"a book that hyphenates compounds of both halves keeps the hyphen",
         {"   Snow fell on the snow-white and snow-drift sea; a sea-storm, a storm."},
         "a snow-",
         "storm came.",
         Words({"snow", "storm", "snowstorm", "white", "drift", "sea"}),
         "snow-storm",
         "undecided-word"},
        {"a word the lists hold whole, its halves not hyphenated, joins",
         {"   The sea and the son."},
         "the sea-",
         "son came.",
         Words({"sea", "son", "season"}),
         "season",
         "undecided-word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> extra = c.uses;
        // "   And " makes the upper half open a paragraph of its own at the three-space indent.
        extra.push_back(std::string("   And ") + c.upper);
        extra.push_back(c.lower);
        const std::string input = Book(ProsePages(8, 1, extra));
        ReflowReport report;
        const KnownWord known = [&](std::string_view w) { return c.words.count(std::string(w)) > 0; };
        const std::string out = ReflowText(input, ReflowMode::Book, known, &report);
        // Spaces on both sides ensure the whole word was matched, not part of a longer one.
        EXPECT_NE(out.find(std::string(" ") + c.want + " "), std::string::npos) << out;
        // The first note whose action ends in "-word", or is "kept-hyphen", is the split's note;
        // other notes, such as form feeds, are passed over.
        const auto note = std::find_if(report.begin(), report.end(), [](const ReflowNote& n) {
            return std::string_view(n.action).ends_with("-word") ||
                   std::string_view(n.action) == "kept-hyphen";
        });
        ASSERT_NE(note, report.end());
        EXPECT_EQ(note->text, c.want);
        EXPECT_STREQ(note->action, c.action);
    }
}

// Made-up prose: `n` paragraphs of sentences of words from a small
// vocabulary, the same for the same seed.
std::vector<std::string> MadeUpParagraphs(std::size_t n, std::uint32_t seed) {
    static const char* const kWords[] = {
        "the",        "road",    "was",      "long",    "and",       "grey",
        "travellers", "walked",  "on",       "in",      "silence",   "for",
        "a",          "while",   "before",   "either",  "of",        "them",
        "thought",    "speak",   "business", "brought", "morning",   "river",
        "bridge",     "water",   "ran",      "high",    "brown",     "after",
        "rains",      "village", "smoke",    "rose",    "country",   "holding",
        "breath",     "noon",    "hill",     "market",  "church",    "priory",
        "wall",       "carters", "drovers",  "inn",     "tired",     "cold",
        "answered",   "shortly", "weather",  "minds",   "something", "extraordinarily",
        "it",         "to"};
    // A linear congruential step with unsigned wraparound; the low 8 bits are dropped before the
    // modulo. The same seed always gives the same paragraphs.
    auto next = [&](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    std::vector<std::string> out;
    for (std::size_t p = 0; p < n; ++p) {
        std::string para;
        // Each paragraph has 3 to 10 sentences, and each sentence 5 to 14 words ending in a full
        // stop.
        const std::uint32_t sentences = 3 + next(8);
        for (std::uint32_t s = 0; s < sentences; ++s) {
            const std::uint32_t words = 5 + next(10);
            for (std::uint32_t w = 0; w < words; ++w) {
                std::string word = kWords[next(std::size(kWords))];
                // Subtracting 32 upper-cases the sentence's first ASCII letter.
                if (w == 0) word[0] = static_cast<char>(word[0] - 32);
                if (!para.empty()) para += ' ';
                para += word;
            }
            para += '.';
        }
        out.push_back(para);
    }
    return out;
}

TEST(Reflow, ParagraphsEndingWithAFullRowInABookWithoutIndents) {
    // As a converter gives a page set with a first-line indent: the indent
    // is gone, so a paragraph's first row holds less than the rows after
    // it. A paragraph whose last row is full is told only by that.
    std::vector<std::string> paragraphs;
    std::string book;
    std::set<std::size_t> fullEnds;  // paragraphs whose last row is full
    // add wraps at 66 columns with a five-space first-line indent and writes every row trimmed, so
    // the indent is lost. fullEnds records each paragraph whose last row could not have taken the
    // next row's first word.
    auto add = [&](const std::vector<std::string>& more) {
        const auto rows = Wrap(more, 66, 5);
        std::size_t n = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            book += std::string(TrimWhite(rows[i])) + "\n";
            // A row ends a paragraph when the next row opens with the indent or when no row
            // follows.
            if (i + 1 < rows.size() && !rows[i + 1].starts_with("     ")) continue;
            const std::string_view after = i + 1 < rows.size() ? TrimWhite(rows[i + 1]) : "";
            // For example, a 62-column last row before "extraordinarily" gives 62 + 1 + 15 = 78 >
            // 66, so only the lost indent marked the break. For the book's final row, after is
            // empty and the test is size + 1 > 66.
            if (rows[i].size() + 1 + after.substr(0, after.find(' ')).size() > 66)
                fullEnds.insert(paragraphs.size());
            paragraphs.push_back(more[n++]);
        }
    };
    add(MadeUpParagraphs(90, 7));
    // Speeches: a sentence end before a quotation ends three short rows and
    // stands twice inside lines; so few cases do not break the full row
    // "...said he." from the quotation that goes on its paragraph.
    book +=
        "\"I shall go down to the river,\" said the elder. \"You shall come\n"
        "with me,\" he said, and went.\n"
        "\"So shall I,\" said the younger. \"We go,\" said he.\n"
        "\"At dawn,\" said the elder. \"At dawn,\" said the other.\n"
        "\"Look at the water, all of you, see how high it runs,\" said he.\n"
        "\"Higher than ever,\" said the younger.\n";
    paragraphs.insert(
        paragraphs.end(),
        {"\"I shall go down to the river,\" said the elder. \"You shall come with me,\" he said, "
         "and went.",
         "\"So shall I,\" said the younger. \"We go,\" said he.",
         "\"At dawn,\" said the elder. \"At dawn,\" said the other.",
         "\"Look at the water, all of you, see how high it runs,\" said he. \"Higher than ever,\" "
         "said the younger."});
    add(MadeUpParagraphs(90, 11));
    // At least ten full-row endings are needed, or the count below measures too little.
    ASSERT_GE(fullEnds.size(), 10u);
    // Each output line holds whole paragraphs (no false break); count the
    // breaks found after the paragraphs that end with a full row.
    std::size_t next = 0, found = 0;
    for (const std::string& line : OutputLines(ReflowText(book, ReflowMode::Book, {}))) {
        std::string joined;
        // Paragraphs are taken in order until the joined text is at least as long as the output
        // line, and the line must equal them joined by spaces. A line may hold several paragraphs,
        // a missed break, but never part of one.
        while (next < paragraphs.size() && joined.size() < line.size())
            joined += (joined.empty() ? "" : " ") + paragraphs[next++];
        ASSERT_EQ(line, joined) << "a paragraph broken or joined wrongly";
        // next - 1 is the last paragraph on this line. If it is a full-row ending, the break after
        // it was found.
        found += fullEnds.count(next - 1);
    }
    EXPECT_EQ(next, paragraphs.size());
    std::printf("full last rows: %zu of %zu found\n", found, fullEnds.size());
    // At least a third of the full-row endings must be told apart.
    EXPECT_GE(found * 3, fullEnds.size());
}

// Every note's outputLine, column and length must fall inside the result, and a note with a length
// must cover exactly its text. The Woodhouse note's inputLine must name the line holding "Wood-".
TEST(Reflow, NotesPointAtTheirPlaceInTheResult) {
    auto pages = ProsePages(8, 1, {"   It was Mr. Wood-", "house who called."});
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i].top = {"THE ROAD " + std::to_string(i + 3)};
    ReflowReport report;
    const Lines out = Reflow(SplitLines(Book(pages)), ReflowMode::Book, {}, &report);
    ASSERT_FALSE(report.empty());
    for (const ReflowNote& n : report) {
        SCOPED_TRACE(std::string(n.action) + " " + n.text);
        ASSERT_LT(n.outputLine, out.size());
        ASSERT_LE(n.column + n.length, out[n.outputLine].size());
        if (n.length) {
            EXPECT_EQ(out[n.outputLine].substr(n.column, n.length), n.text);
        }
    }
    const auto word =
        std::find_if(report.begin(), report.end(), [](const ReflowNote& n) { return n.text == "Woodhouse"; });
    ASSERT_NE(word, report.end());
    const Lines input = SplitLines(Book(pages));
    // inputLine counts from 1, hence the - 1.
    EXPECT_EQ(input[word->inputLine - 1], "   It was Mr. Wood-");
}

// Furniture mode removes heads and form feeds but leaves body lines as they are, the split word
// included. SplitWords mode only joins the split word, moving "Woodhouse," onto the upper line and
// keeping the heads; with empty lists it gives one undecided-word note.
TEST(Reflow, TheTwoHalvesAlone) {
    std::vector<Page> pages = ProsePages(8, 1, {"   It was Mr. Wood-", "house, who called."});
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i].top = {"THE ROAD " + std::to_string(i + 3)};
    const std::string input = Book(pages);
    const std::string furniture = ReflowText(input, ReflowMode::Furniture, {});
    EXPECT_EQ(furniture.find("THE ROAD"), std::string::npos);
    EXPECT_EQ(furniture.find('\f'), std::string::npos);
    // The output ends lines with "\r\n", so a body line found between two of them was neither
    // joined nor changed.
    EXPECT_NE(furniture.find("\r\n" + kProse[1] + "\r\n"), std::string::npos) << "body lines stay lines";
    EXPECT_NE(furniture.find("Wood-\r\nhouse"), std::string::npos);

    ReflowReport report;
    const std::string words = ReflowText(input, ReflowMode::SplitWords, {}, &report);
    EXPECT_NE(words.find("It was Mr. Woodhouse,\r\nwho called."), std::string::npos) << Escaped(words);
    EXPECT_NE(words.find("THE ROAD 3"), std::string::npos);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_STREQ(report[0].action, "undecided-word");
}

// A poem, text already one paragraph a line, and a column of 300 numbers must come back byte for
// byte from Book mode.
TEST(Reflow, TextsWithoutPagesComeBackAsTheyAre) {
    const std::string poem =
        "Tyger Tyger, burning bright,\r\nIn the forests of the night;\r\nWhat immortal hand or eye,\r\n"
        "Could frame thy fearful symmetry?\r\n\r\nIn what distant deeps or skies.\r\nBurnt the fire of thine "
        "eyes?\r\nOn what wings dare he aspire?\r\nWhat the hand, dare seize the fire?\r\n";
    const std::string reflowed =
        "A paragraph that stands on one line, as Join Lines leaves it.\r\n"
        "Another, longer paragraph that also stands on one line and says a little "
        "more than the first.\r\n\"Yes.\"\r\n\"No.\"\r\n";
    std::string numbers;
    for (int i = 1; i <= 300; ++i) numbers += std::to_string(i) + "\r\n";
    for (const std::string& text : {poem, reflowed, numbers}) {
        SCOPED_TRACE(text.substr(0, 30));
        EXPECT_EQ(ReflowText(text, ReflowMode::Book, {}), text);
    }
    // White space at line ends goes, in every mode; a word split at a line
    // end still joins in Join Split Words.
    const std::string spaced = "A line with spaces after it.   \r\n \t \r\n\tAn indented line.\t\r\n";
    const std::string trimmed = "A line with spaces after it.\r\n\r\n\tAn indented line.\r\n";
    for (ReflowMode mode : {ReflowMode::Book, ReflowMode::Furniture, ReflowMode::SplitWords})
        EXPECT_EQ(ReflowText(spaced, mode, {}), trimmed);
    // In SplitWords mode "wood-" "house" joins as "woodhouse", and the rest of the lower line
    // stays on a line of its own.
    EXPECT_EQ(ReflowText(spaced + "The end of the wood-\r\nhouse line.\r\n", ReflowMode::SplitWords, {}),
              trimmed + "The end of the woodhouse\r\nline.\r\n");
}

// 1 MiB of one character with no line end gains only "\r\n". 1 MiB of form feeds is one line,
// which becomes empty with one form-feed note. 100000 lines of prose with no page break must be
// joined into far fewer lines.
TEST(Reflow, BadInputsEndSoundly) {
    // The sizes the benchmark times at 10 MB, smaller here.
    EXPECT_EQ(ReflowText(std::string(1 << 20, 'x'), ReflowMode::Book, {}),
              std::string(1 << 20, 'x') + "\r\n");
    ReflowReport report;
    EXPECT_EQ(ReflowText(std::string(1 << 20, '\f'), ReflowMode::Book, {}, &report), "");
    EXPECT_EQ(report.size(), 1u) << "one form-feed note for the one line";
    std::string longPage;
    for (int i = 0; i < 100000; ++i) longPage += kProse[static_cast<std::size_t>(i) % kProse.size()] + "\n";
    const std::string out = ReflowText(longPage, ReflowMode::Book, {});
    EXPECT_LT(SplitLines(out).size(), 20000u) << "the page's lines are joined into paragraphs";
}

// ---- the whole-book fixtures ----

struct Score {
    // f is the paragraph F-score. The counts are verse lines kept out of verse lines expected,
    // head matches beyond those the truth holds, and output lines that are only a page number.
    double f = 0;
    std::size_t verseKept = 0, verseLines = 0, headsLeft = 0, numbersLeft = 0;
};

// Truth and output are compared as multisets of normalised non-blank lines. hit counts each output
// line up to as many times as the truth holds it; precision is hit over output lines, recall is
// hit over truth lines, and f is their harmonic mean. For example, 8 hits with 10 output and 16
// truth lines give p 0.8, r 0.5 and f 0.615.
Score ScoreBook(const std::string& truthText, const std::string& out, const std::string& verseText,
                const std::string& head) {
    std::map<std::string, int> truth, got;
    std::size_t nt = 0, ng = 0;
    for (std::string_view l : SplitLines(truthText))
        if (!TrimWhite(l).empty()) ++truth[Normalised(l)], ++nt;
    for (std::string_view l : SplitLines(out))
        if (!TrimWhite(l).empty()) ++got[Normalised(l)], ++ng;
    std::size_t hit = 0;
    for (const auto& [l, n] : got) hit += std::min(n, truth.count(l) ? truth[l] : 0);
    Score s;
    // max with 1 keeps an empty output or truth from dividing by zero.
    const double p = static_cast<double>(hit) / std::max<std::size_t>(1, ng);
    const double r = static_cast<double>(hit) / std::max<std::size_t>(1, nt);
    s.f = p + r > 0 ? 2 * p * r / (p + r) : 0;
    for (std::string_view v : SplitLines(verseText)) {
        if (TrimWhite(v).empty()) continue;
        ++s.verseLines;
        // A verse line is kept when its normalised form is a whole output line.
        s.verseKept += got.count(Normalised(v)) > 0;
    }
    // head is the book's running-head pattern; number matches a whole line of 1 to 4 digits with
    // only dashes or white space around it.
    const std::regex headRe(head), number(R"([-\s]*\d{1,4}[-\s]*)");
    auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), headRe); it != std::sregex_iterator();
             ++it)
            ++n;
        return n;
    };
    const std::size_t inOut = count(out), inTruth = count(truthText);
    // Head matches that the truth itself holds are allowed; only the excess counts, and it never
    // goes below zero.
    s.headsLeft = inOut > inTruth ? inOut - inTruth : 0;
    for (const auto& [l, n] : got)
        if (std::regex_match(l, number)) s.numbersLeft += static_cast<std::size_t>(n);
    return s;
}

TEST(Reflow, WholeBooksScoredAgainstTheirParagraphs) {
    WordSet words;
    words.Build(ReadFileBytes(std::string(VARNEL_TEST_DATA_DIR) + "/english.dic"));
    const KnownWord known = [&](std::string_view w) { return words.Contains(w); };
    // The least paragraph F-score each layout reaches today; a change that
    // lowers one fails here. On the OCR pages the misread words (leamt for
    // learnt) bound it: their paragraphs come back whole but not equal.
    struct Book {
        const char* name;
        const char* head;
        double least;
    } books[] = {
        {"pride-nroff", "Pride and Prejudice|PRIDE AND PREJUDICE", 0.999},
        {"emma-layout", "EMMA", 0.999},
        {"emma-raw", "EMMA", 0.999},
        {"persuasion-block", "Persuasion", 0.992},
        {"sense-raw", "Sense and Sensibility", 0.948},
        {"moby-raw", "MOBY-DICK", 0.981},
        {"northanger-ocr", "NORTHANGER ABBEY", 0.653},
    };
    const std::string dir = std::string(VARNEL_TEST_FIXTURES) + "/reflow/";
    for (const Book& b : books) {
        SCOPED_TRACE(b.name);
        const std::string input = ReadFileBytes(dir + b.name + ".txt");
        const std::string out = ReflowText(input, ReflowMode::Book, known);
        const Score s = ScoreBook(ReadFileBytes(dir + b.name + ".truth"), out,
                                  ReadFileBytes(dir + b.name + ".verse"), b.head);
        std::printf("%-18s paragraphs F %.3f  heads-left %zu  numbers-left %zu  verse-kept %zu/%zu\n", b.name,
                    s.f, s.headsLeft, s.numbersLeft, s.verseKept, s.verseLines);
        EXPECT_GE(s.f, b.least);
        EXPECT_EQ(s.headsLeft, 0u);
        EXPECT_EQ(s.numbersLeft, 0u);
        // Every least listed is above zero, so the verse check runs for each book; a least of 0
        // would skip it.
        if (b.least > 0) {
            EXPECT_EQ(s.verseKept, s.verseLines);
        }
        EXPECT_EQ(ReflowText(out, ReflowMode::Book, known), out) << "a second run changed the result";
    }
}

TEST(Reflow, BatchWritesTheReport) {
    test::TempDir dir;
    auto pages = ProsePages(8, 1, {"   It was Mr. Wood-", "house who called."});
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i].top = {"THE ROAD " + std::to_string(i + 3)};
    WriteFileAtomic(dir.File("book.txt"), Book(pages));
    const Lines input = SplitLines(Book(pages));
    // The one-based input line of "Wood-", the form the report uses.
    const std::size_t line = std::find(input.begin(), input.end(), "   It was Mr. Wood-") - input.begin() + 1;
    const test::Outcome o =
        test::RunProgram(VARNEL_BATCH_EXE, {"-q", "--run", "Reflow Book", "--report", dir.File("report.tsv"),
                                            dir.File("book.txt"), dir.File("out.txt")});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string tsv = ReadFileBytes(dir.File("report.tsv"));
    // Each report row is the input line, the action and the text, separated by tabs.
    EXPECT_EQ(tsv.substr(0, tsv.find('\n') + 1), "1\thead\tTHE ROAD 3\n");
    // english.dic has "wood" and "house" but not "woodhouse".
    EXPECT_NE(tsv.find("\n" + std::to_string(line) + "\tkept-hyphen\tWood-house\n"), std::string::npos)
        << tsv;
    EXPECT_NE(tsv.find("\tform-feed\t"), std::string::npos) << tsv;
    EXPECT_EQ(ReadFileBytes(dir.File("out.txt")).find("THE ROAD"), std::string::npos);
}

}  // namespace
}  // namespace varnel
