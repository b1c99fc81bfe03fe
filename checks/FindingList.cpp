// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "checks/FindingList.h"

#include <algorithm>
#include <numeric>

namespace varnel {

// An unknown kind has no index, so it gives 0.
std::size_t FindingList::CountOf(std::string_view kind) const {
    const auto k = std::find(kinds_.begin(), kinds_.end(), kind);
    if (k == kinds_.end()) return 0;
    const auto index = static_cast<std::size_t>(k - kinds_.begin());
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.kind == index; }));
}

void FindingList::Replace(std::string_view kind, std::vector<LocatedFinding> found) {
    auto k = std::find(kinds_.begin(), kinds_.end(), kind);
    // kinds_ only grows, so the index an entry holds stays valid.
    if (k == kinds_.end()) k = kinds_.insert(kinds_.end(), std::string(kind));
    const auto index = static_cast<std::size_t>(k - kinds_.begin());
    // The kind's old entries are dropped, then its new ones are added. The whole list is sorted
    // again by the current key.
    std::erase_if(entries_, [&](const Entry& e) { return e.kind == index; });
    entries_.reserve(entries_.size() + found.size());
    for (LocatedFinding& f : found)
        entries_.push_back({f.offset, f.bytes, index, std::move(f.message), std::move(f.context)});
    SortEntries();
}

namespace {

// True when an edit of `removed` characters at `position` leaves the entry
// where it is; false when it moves it or touches it.
bool Before(const FindingList::Entry& e, std::size_t position) {
    // True only when the entry starts and ends at or before `position`. For example, an entry at 5
    // with length 3 is left alone by an edit at 8 but touched by one at 7.
    return e.position < position && e.position + e.length <= position;
}

}  // namespace

std::vector<std::size_t> FindingList::Touched(std::size_t position, std::size_t removed) const {
    std::vector<std::size_t> touched;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!Before(entries_[i], position) && entries_[i].position < position + removed) touched.push_back(i);
    return touched;
}

// Returns the indexes the dropped entries had before the call. Kept entries are compacted in
// place, in order.
std::vector<std::size_t> FindingList::Edited(std::size_t position, std::size_t removed, std::size_t added) {
    std::vector<std::size_t> gone;
    const std::size_t removedEnd = position + removed;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!Before(e, position)) {
            if (e.position < removedEnd) {
                gone.push_back(i);
                continue;
            }
            // Here e.position ≥ position + removed, so the subtraction cannot wrap. For example,
            // an entry at 20 with an edit at 10 removing 2 and adding 5 moves to 23.
            e.position = e.position - removed + added;
        }
        if (kept != i) entries_[kept] = std::move(e);
        ++kept;
    }
    entries_.resize(kept);
    return gone;
}

void FindingList::Remove(std::vector<std::size_t> indexes) {
    // Sorting and removing duplicates lets one merge pass skip each index once. An index past the
    // end never matches.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    std::size_t kept = 0, next = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (next < indexes.size() && indexes[next] == i) {
            ++next;
            continue;
        }
        if (kept != i) entries_[kept] = std::move(entries_[i]);
        ++kept;
    }
    entries_.resize(kept);
}

void FindingList::Sort(SortKey key, bool ascending) {
    // The key is kept, so Replace sorts by it again later.
    key_ = key;
    ascending_ = ascending;
    SortEntries();
}

void FindingList::SortEntries() {
    // Text order first, so that equal keys stay in it.
    const auto place = [](const Entry& a, const Entry& b) {
        return a.position != b.position ? a.position < b.position : a.length < b.length;
    };
    // After this sort, each stable sort by a key leaves entries with equal keys in text order.
    std::stable_sort(entries_.begin(), entries_.end(), place);
    const auto by = [&](auto field) {
        if (ascending_)
            std::stable_sort(entries_.begin(), entries_.end(),
                             [&](const Entry& a, const Entry& b) { return field(a) < field(b); });
        else
            std::stable_sort(entries_.begin(), entries_.end(),
                             [&](const Entry& a, const Entry& b) { return field(b) < field(a); });
    };
    switch (key_) {
        case SortKey::Place:
            // Place descending reverses the whole text order, ties included.
            if (!ascending_) std::reverse(entries_.begin(), entries_.end());
            break;
        case SortKey::Kind:
            by([&](const Entry& e) -> const std::string& { return kinds_[e.kind]; });
            break;
        case SortKey::Message:
            by([](const Entry& e) -> const std::string& { return e.message; });
            break;
        case SortKey::Context:
            by([](const Entry& e) -> const std::string& { return e.context; });
            break;
    }
}

std::vector<std::size_t> FindingList::TextOrder() const {
    std::vector<std::size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so entries at the same position keep their current order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return entries_[a].position < entries_[b].position;
    });
    return order;
}

}  // namespace varnel
