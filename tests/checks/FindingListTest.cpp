// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The results panel's list: findings kept on their text through edits, runs
// of one kind replacing that kind, ignoring and sorting.
#include <gtest/gtest.h>

#include "checks/FindingList.h"

using namespace varnel;

namespace {

// Only the offset and the length are set; the list takes an entry's position from the offset, as
// Positions shows.
LocatedFinding At(std::size_t position, std::size_t length, std::string message = "m",
                  std::string context = "c") {
    LocatedFinding f;
    f.offset = position;
    f.bytes = length;
    f.message = std::move(message);
    f.context = std::move(context);
    return f;
}

std::vector<std::size_t> Positions(const FindingList& list) {
    std::vector<std::size_t> out;
    // Entries are read in the list's current order, so the tests below also check the sort.
    for (const auto& e : list.Entries()) out.push_back(e.position);
    return out;
}

}  // namespace

// Findings at [10,13) and [20,25), a point finding at 30; one edit each.
TEST(FindingList, EditsMoveFindingsAfterThemAndTakeOffThoseTheyTouch) {
    // Touched is asked first and must predict exactly what Edited then takes off. Trace "deleting
    // across two findings": [12,22) covers parts of [10,13) and [20,25), so both go, and the point
    // at 30 moves to 30 - 10 + 1 = 21.
    struct Case {
        const char* name;
        std::size_t position, removed, added;
        std::vector<std::size_t> after;    // positions left
        std::vector<std::size_t> touched;  // indexes taken off
    };
    const Case cases[] = {
        {"typing before every finding moves them all", 0, 0, 2, {12, 22, 32}, {}},
        {"deleting a line above moves them back", 2, 5, 0, {5, 15, 25}, {}},
        {"typing right after a finding leaves it", 13, 0, 1, {10, 21, 31}, {}},
        {"typing right before a finding moves it", 10, 0, 1, {11, 21, 31}, {}},
        {"typing inside a finding takes it off", 11, 0, 1, {21, 31}, {0}},
        {"replacing a finding's text (the fix) takes it off", 10, 3, 3, {20, 30}, {0}},
        {"deleting up to a finding's start moves it", 15, 5, 0, {10, 15, 25}, {}},
        {"deleting over a finding's end takes it off", 24, 3, 0, {10, 27}, {1}},
        {"deleting across two findings takes both off", 12, 10, 1, {21}, {0, 1}},
        {"typing at a point finding moves it", 30, 0, 4, {10, 20, 34}, {}},
        {"deleting at a point finding takes it off", 30, 1, 0, {10, 20}, {2}},
        {"an edit after every finding changes nothing", 40, 3, 9, {10, 20, 30}, {}},
        {"replacing the whole text takes all off", 0, 50, 60, {}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FindingList list;
        // Each case starts from a fresh list, so edits never pile up between cases.
        list.Replace("quotes", {At(10, 3), At(20, 5), At(30, 0)});
        EXPECT_EQ(list.Touched(c.position, c.removed), c.touched);
        EXPECT_EQ(list.Edited(c.position, c.removed, c.added), c.touched);
        EXPECT_EQ(Positions(list), c.after);
    }
}

TEST(FindingList, ARunReplacesItsOwnKindOnlyAndCountsByKind) {
    FindingList list;
    // Replace swaps out all entries of the run's kind and leaves the other kinds alone.
    list.Replace("quotes", {At(5, 1), At(50, 1)});
    list.Replace("scannos", {At(20, 4)});
    EXPECT_EQ(Positions(list), (std::vector<std::size_t>{5, 20, 50}));
    list.Replace("quotes", {At(7, 1)});
    EXPECT_EQ(Positions(list), (std::vector<std::size_t>{7, 20}));
    EXPECT_EQ(list.CountOf("quotes"), 1u);
    EXPECT_EQ(list.CountOf("scannos"), 1u);
    EXPECT_EQ(list.CountOf("hyphens"), 0u);
    // A run that finds nothing keeps its kind on the list (Check Again runs it).
    list.Replace("hyphens", {});
    // Kinds keeps the order in which each kind first ran, including one that found nothing.
    EXPECT_EQ(list.Kinds(), (std::vector<std::string>{"quotes", "scannos", "hyphens"}));
    // After the second quotes run, two entries are left; the indexes are unordered and repeat 1,
    // yet both entries go.
    list.Remove({1, 0, 1});
    EXPECT_EQ(list.Size(), 0u);
}

TEST(FindingList, SortsByKindMessageOrContextWithTiesInTextOrderAndKeepsTheSort) {
    FindingList list;
    list.Replace("scannos", {At(40, 1, "b", "z"), At(10, 1, "a", "y")});
    list.Replace("quotes", {At(30, 1, "b", "x"), At(20, 1, "a", "x")});
    // Kind, ascending: quotes (20, 30) before scannos (10, 40), ties in text order.
    list.Sort(FindingList::SortKey::Kind, true);
    EXPECT_EQ(Positions(list), (std::vector<std::size_t>{20, 30, 10, 40}));
    // Message, descending: the "b" entries 30 and 40 come first, yet ties stay in ascending text
    // order even in a descending sort.
    list.Sort(FindingList::SortKey::Message, false);
    EXPECT_EQ(Positions(list), (std::vector<std::size_t>{30, 40, 10, 20}));
    list.Sort(FindingList::SortKey::Context, true);
    EXPECT_EQ(Positions(list), (std::vector<std::size_t>{20, 30, 10, 40}));
    list.Sort(FindingList::SortKey::Place, false);
    EXPECT_EQ(Positions(list), (std::vector<std::size_t>{40, 30, 20, 10}));
    // TextOrder gives entry indexes in text order; after the descending Place sort the entries are
    // 40, 30, 20, 10, so the indexes are 3, 2, 1, 0.
    EXPECT_EQ(list.TextOrder(), (std::vector<std::size_t>{3, 2, 1, 0}));
    // A new run is sorted in.
    list.Replace("hyphens", {At(25, 1)});
    // The last sort, Place descending, is kept: the new entry at 25 lands between 30 and 20.
    EXPECT_EQ(Positions(list), (std::vector<std::size_t>{40, 30, 25, 20, 10}));
}
