// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The findings the editor's results panel lists: those of every check run
// on the document so far, each kept on its text while the user edits. The
// panel shows this list; it holds no Qt and is tested headless.
//
// Places are positions in the text, in whatever unit the caller keeps
// (Replace takes LocatedFinding's offset and bytes; the editor's panel turns
// them into the widget's positions first, so that an edit is told in them). An edit moves the findings after
// it; a finding whose own text an edit touches is taken off the list (the user has fixed it, or changed it so
// that only running the check again can tell).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "checks/Finding.h"

namespace varnel {

class FindingList {
public:
    struct Entry {
        std::size_t position = 0;  // editor position of the finding's first byte
        std::size_t length = 0;    // bytes
        std::size_t kind = 0;      // index into Kinds()
        std::string message;
        std::string context;  // the words around it when the check ran
    };

    // What the panel can sort by. Line and Column both sort by the place in
    // the text.
    enum class SortKey { Place, Kind, Message, Context };

    // The kinds run so far, in the order they were first run.
    const std::vector<std::string>& Kinds() const { return kinds_; }
    const std::vector<Entry>& Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }
    const Entry& operator[](std::size_t i) const { return entries_[i]; }
    // Findings of kind `kind` on the list.
    std::size_t CountOf(std::string_view kind) const;

    // A new run of check `kind`: its earlier findings go and `found` takes
    // their place; the list is then in the order of the last Sort.
    void Replace(std::string_view kind, std::vector<LocatedFinding> found);

    // The text changed: `removed` bytes at `position` became `added` bytes. Findings that end at or before
    // `position` stay; those that start at or after the removed range's end move by added - removed (text put
    // in just before a finding moves it); the rest overlap the change and are taken off. Returns the indexes
    // taken off, ascending, as they were before the call.
    std::vector<std::size_t> Edited(std::size_t position, std::size_t removed, std::size_t added);
    // The indexes Edited(position, removed, ...) would take off, ascending.
    // The panel asks it for the whole lines an edit touched, and takes
    // those findings off before Edited moves the rest.
    std::vector<std::size_t> Touched(std::size_t position, std::size_t removed) const;

    // Takes the findings at `indexes` off the list (Ignore); any order,
    // duplicates allowed.
    void Remove(std::vector<std::size_t> indexes);

    // Sorts the list; ties keep the text's order. Later runs and edits keep
    // the sort.
    void Sort(SortKey key, bool ascending);

    // The indexes of the list in text order.
    std::vector<std::size_t> TextOrder() const;

private:
    void SortEntries();

    std::vector<std::string> kinds_;
    std::vector<Entry> entries_;
    SortKey key_ = SortKey::Place;
    bool ascending_ = true;
};

}  // namespace varnel
