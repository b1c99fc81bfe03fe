// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/LineDiff.h"

#include <algorithm>
#include <unordered_map>

namespace varnel {

std::vector<std::string_view> LinesWithEnds(std::string_view bytes) {
    std::vector<std::string_view> out;
    // Each view points into `bytes`, so the lines stay valid only while those bytes live; "a\nb"
    // gives "a\n" and "b", and "a\n" gives just "a\n".
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        out.push_back(bytes.substr(at, end - at));
        at = end;
    }
    return out;
}

namespace {

// A piece still to be matched: old lines [a0, a1) against new lines [b0, b1), both half-open.
struct Range {
    std::size_t a0, a1, b0, b1;
};

struct Occurrence {
    // The counts stop at 2 because only "exactly once" matters; oldAt and newAt keep the last
    // position seen, which is the only one when the count is 1.
    std::size_t inOld = 0, inNew = 0;  // how often, up to 2
    std::size_t oldAt = 0, newAt = 0;
};

// The pairs (old, new) of lines unique in both ranges, longest run that keeps
// its order in both (patience sorting on the new positions).
std::vector<std::pair<std::size_t, std::size_t>> Anchors(std::span<const std::string_view> a,
                                                         std::span<const std::string_view> b,
                                                         const Range& r) {
    std::unordered_map<std::string_view, Occurrence> seen;
    seen.reserve((r.a1 - r.a0) + (r.b1 - r.b0));
    for (std::size_t i = r.a0; i < r.a1; ++i) {
        Occurrence& o = seen[a[i]];
        o.inOld = std::min<std::size_t>(o.inOld + 1, 2);
        o.oldAt = i;
    }
    for (std::size_t j = r.b0; j < r.b1; ++j) {
        auto it = seen.find(b[j]);
        // A new line absent from the old range can never be an anchor, so it is not added and the
        // map holds old lines only.
        if (it == seen.end()) continue;
        it->second.inNew = std::min<std::size_t>(it->second.inNew + 1, 2);
        it->second.newAt = j;
    }
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = r.a0; i < r.a1; ++i) {
        // Every a[i] was entered above, so this finds rather than inserts; scanning in old order
        // leaves `pairs` sorted by old position, so only the new positions need the increasing-run
        // search.
        const Occurrence& o = seen[a[i]];
        if (o.inOld == 1 && o.inNew == 1) pairs.push_back({i, o.newAt});
    }
    // Longest increasing run of new positions: tails[k] is the pair index
    // ending the best run of length k + 1.
    std::vector<std::size_t> tails, before(pairs.size(), static_cast<std::size_t>(-1));
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        // New positions 5, 2, 7, 3 give tails [0], then [1], [1, 2], [1, 3], with before[3] = 1;
        // the run read back is the pairs with new positions 2 and 3.
        auto pos = std::lower_bound(tails.begin(), tails.end(), pairs[p].second,
                                    [&](std::size_t t, std::size_t v) { return pairs[t].second < v; });
        if (pos != tails.begin()) before[p] = *(pos - 1);
        if (pos == tails.end())
            tails.push_back(p);
        else
            *pos = p;
    }
    std::vector<std::pair<std::size_t, std::size_t>> run;
    // Following `before` from the last tail gives the run back to front; -1 marks its first pair.
    for (std::size_t p = tails.empty() ? static_cast<std::size_t>(-1) : tails.back();
         p != static_cast<std::size_t>(-1); p = before[p])
        run.push_back(pairs[p]);
    std::reverse(run.begin(), run.end());
    return run;
}

}  // namespace

std::vector<LineChange> DiffLines(std::span<const std::string_view> a, std::span<const std::string_view> b) {
    std::vector<LineChange> changes;
    // Ranges wait on an explicit stack, so anchoring inside anchored gaps needs no recursion.
    std::vector<Range> work{{0, a.size(), 0, b.size()}};
    while (!work.empty()) {
        Range r = work.back();
        work.pop_back();
        while (r.a0 < r.a1 && r.b0 < r.b1 && a[r.a0] == b[r.b0]) ++r.a0, ++r.b0;
        while (r.a0 < r.a1 && r.b0 < r.b1 && a[r.a1 - 1] == b[r.b1 - 1]) --r.a1, --r.b1;
        // Once the common ends are trimmed, one empty side means a pure insertion or deletion, and
        // two empty sides mean nothing changed.
        if (r.a0 == r.a1 || r.b0 == r.b1) {
            if (r.a0 < r.a1 || r.b0 < r.b1) changes.push_back({r.a0, r.a1 - r.a0, r.b0, r.b1 - r.b0});
            continue;
        }
        // Anchors are sought again inside each gap, so a line repeated across the whole text can
        // be unique in a smaller range and anchor there.
        const auto anchors = Anchors(a, b, r);
        if (anchors.empty()) {
            changes.push_back({r.a0, r.a1 - r.a0, r.b0, r.b1 - r.b0});
            continue;
        }
        std::size_t pa = r.a0, pb = r.b0;
        // The anchors are equal lines and drop out; each gap before them, empty or not, and the
        // part after the last one go back on the stack.
        for (auto [i, j] : anchors) {
            work.push_back({pa, i, pb, j});
            pa = i + 1;
            pb = j + 1;
        }
        work.push_back({pa, r.a1, pb, r.b1});
    }
    // The stack hands ranges out last-in-first-out, so changes arrive out of order and are sorted
    // here.
    std::sort(changes.begin(), changes.end(), [](const LineChange& x, const LineChange& y) {
        return x.oldStart < y.oldStart || (x.oldStart == y.oldStart && x.newStart < y.newStart);
    });
    // Regions that touch become one.
    std::vector<LineChange> merged;
    // {2,1,2,0} and {3,2,2,1} touch, since 2+1 == 3 and 2+0 == 2, and become {2,3,2,1}.
    for (const LineChange& c : changes) {
        if (!merged.empty() && merged.back().oldStart + merged.back().oldCount == c.oldStart &&
            merged.back().newStart + merged.back().newCount == c.newStart) {
            merged.back().oldCount += c.oldCount;
            merged.back().newCount += c.newCount;
        } else {
            merged.push_back(c);
        }
    }
    return merged;
}

ChangedPart ChangedPartOf(std::string_view a, std::string_view b) {
    std::size_t front = 0;
    while (front < a.size() && front < b.size() && a[front] == b[front]) ++front;
    std::size_t back = 0;
    // `back` is bounded by what `front` left, so the two ends never overlap: "abc" against "abbc"
    // gives front 2, back 1, result {2,0,1}.
    while (back < a.size() - front && back < b.size() - front &&
           a[a.size() - 1 - back] == b[b.size() - 1 - back])
        ++back;
    return {front, a.size() - front - back, b.size() - front - back};
}

namespace {

void AddLine(std::string& out, char mark, std::string_view line) {
    out += mark;
    out += line;
    // The LF before the marker ends the diff line that had none.
    if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

// "-START,COUNT": an empty range names the line before it.
std::string RangeText(std::size_t start, std::size_t count) {
    return std::to_string(count == 0 ? start : start + 1) + "," + std::to_string(count);
}

}  // namespace

std::string UnifiedDiff(std::string_view oldBytes, std::string_view newBytes, std::string_view oldName,
                        std::string_view newName, std::size_t context) {
    if (oldBytes == newBytes) return {};
    const auto a = LinesWithEnds(oldBytes);
    const auto b = LinesWithEnds(newBytes);
    const auto changes = DiffLines(a, b);
    std::string out = "--- " + std::string(oldName) + "\n+++ " + std::string(newName) + "\n";
    for (std::size_t first = 0; first < changes.size();) {
        std::size_t last = first;
        // Changes at most 2 * context equal lines apart share a hunk because their contexts would
        // meet: with context 3, a gap of 6 joins them.
        while (last + 1 < changes.size() &&
               changes[last + 1].oldStart - (changes[last].oldStart + changes[last].oldCount) <= 2 * context)
            ++last;
        const LineChange& f = changes[first];
        const LineChange& l = changes[last];
        // Lines before a change are equal in both texts, so the same lead shifts both starts back.
        const std::size_t lead = std::min(context, f.oldStart);
        const std::size_t oldEnd = std::min(a.size(), l.oldStart + l.oldCount + context);
        // The trailing context is cut at the old text's end; the equal lines after the last change
        // pair one to one, so the new end grows by the same count.
        const std::size_t trail = oldEnd - (l.oldStart + l.oldCount);
        const std::size_t oldStart = f.oldStart - lead, newStart = f.newStart - lead;
        const std::size_t newEnd = l.newStart + l.newCount + trail;
        out += "@@ -" + RangeText(oldStart, oldEnd - oldStart) + " +" +
               RangeText(newStart, newEnd - newStart) + " @@\n";
        std::size_t i = oldStart;
        for (std::size_t k = first; k <= last; ++k) {
            const LineChange& c = changes[k];
            // Lines between changes in a hunk are equal, so they are printed once from the old
            // text.
            for (; i < c.oldStart; ++i) AddLine(out, ' ', a[i]);
            for (std::size_t n = 0; n < c.oldCount; ++n) AddLine(out, '-', a[c.oldStart + n]);
            for (std::size_t n = 0; n < c.newCount; ++n) AddLine(out, '+', b[c.newStart + n]);
            i = c.oldStart + c.oldCount;
        }
        for (; i < oldEnd; ++i) AddLine(out, ' ', a[i]);
        first = last + 1;
    }
    return out;
}

}  // namespace varnel
