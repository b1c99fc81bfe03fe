// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "markup/TagScan.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "core/TextRules.h"

namespace varnel {

namespace {

// The automaton's transition table may take this many entries (64 MB); a
// table of find texts that needs more runs step by step.
constexpr std::size_t kMaxTableEntries = std::size_t{1} << 24;

// The pass folds letter case byte by byte, which is the text rules' folding
// for find texts of ASCII only; any other find text declines it.
bool IsAsciiText(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool HoldsLineBreak(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Aho-Corasick over the folded find texts, as a full transition table over
// the bytes the find texts hold (every other byte leads back to the root).
class Automaton {
public:
    // False when the table would be too big.
    bool Build(const std::vector<std::string>& finds) {
        std::array<bool, 256> used{};
        std::size_t nodes = 1;
        for (const std::string& f : finds) {
            nodes += f.size();
            for (unsigned char c : f) used[c] = true;
        }
        classes_ = 1;
        std::array<std::int32_t, 256> cls{};
        for (int c = 0; c < 256; ++c) cls[c] = used[c] ? classes_++ : 0;
        if (nodes * classes_ > kMaxTableEntries) return false;
        // The text is read through the fold: a byte's class is its upper
        // case's.
        for (int c = 0; c < 256; ++c) classOf_[c] = cls[UpperAnsi(static_cast<unsigned char>(c))];

        next_.assign(classes_, -1);
        term_.assign(1, -1);
        for (std::size_t id = 0; id < finds.size(); ++id) {
            std::int32_t s = 0;
            for (unsigned char c : finds[id]) {
                std::int32_t& t = next_[s * classes_ + cls[c]];
                if (t < 0) {
                    t = static_cast<std::int32_t>(term_.size());
                    term_.push_back(-1);
                    next_.resize(next_.size() + classes_, -1);
                }
                s = next_[s * classes_ + cls[c]];
            }
            term_[s] = static_cast<std::int32_t>(id);
        }
        // Breadth first: failure links, and the missing transitions filled
        // from the failure state's.
        const std::size_t n = term_.size();
        fail_.assign(n, 0);
        hasOut_.assign(n, false);
        std::vector<std::int32_t> queue;
        queue.reserve(n);
        for (std::int32_t c = 0; c < classes_; ++c) {
            std::int32_t& t = next_[c];
            if (t < 0) {
                t = 0;
            } else {
                fail_[t] = 0;
                queue.push_back(t);
            }
        }
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::int32_t s = queue[head];
            hasOut_[s] = term_[s] >= 0 || hasOut_[fail_[s]];
            for (std::int32_t c = 0; c < classes_; ++c) {
                std::int32_t& t = next_[s * classes_ + c];
                const std::int32_t viaFail = next_[fail_[s] * classes_ + c];
                if (t < 0) {
                    t = viaFail;
                } else {
                    fail_[t] = viaFail;
                    queue.push_back(t);
                }
            }
        }
        // The bytes that begin a find text, so the scan can skip the rest
        // while it is at the root.
        startCount_ = 0;
        for (int c = 0; c < 256; ++c) {
            starts_[c] = next_[classOf_[c]] != 0;
            if (starts_[c]) {
                ++startCount_;
                onlyStart_ = static_cast<unsigned char>(c);
            }
        }
        return true;
    }

    // The first position at or after `i` where a find text may begin.
    std::size_t NextStart(std::string_view text, std::size_t i) const {
        if (startCount_ == 1) {
            const void* p = std::memchr(text.data() + i, onlyStart_, text.size() - i);
            return p ? static_cast<std::size_t>(static_cast<const char*>(p) - text.data()) : text.size();
        }
        while (i < text.size() && !starts_[static_cast<unsigned char>(text[i])]) ++i;
        return i;
    }

    // True when no find text holds another, none ends with the start of
    // another or of itself: then no two occurrences of find texts overlap,
    // in any text, and a state that ends a find text ends only that one.
    bool OccurrencesAreDisjoint(const std::vector<std::string>& finds) const {
        for (const std::string& f : finds) {
            std::int32_t s = 0;
            for (std::size_t i = 0; i < f.size(); ++i) {
                s = Step(s, static_cast<unsigned char>(f[i]));
                if (i + 1 < f.size() && hasOut_[s]) return false;
            }
            if (fail_[s] != 0) return false;
        }
        return true;
    }

    std::int32_t Step(std::int32_t s, unsigned char c) const { return next_[s * classes_ + classOf_[c]]; }
    // The find text ending at state s, or -1.
    std::int32_t Ends(std::int32_t s) const { return term_[s]; }

private:
    std::int32_t classes_ = 1;
    std::array<std::int32_t, 256> classOf_{};
    std::vector<std::int32_t> next_;
    std::vector<std::int32_t> term_;
    std::vector<std::int32_t> fail_;
    std::vector<bool> hasOut_;
    std::array<bool, 256> starts_{};
    int startCount_ = 0;
    unsigned char onlyStart_ = 0;
};

struct Occurrence {
    std::uint32_t end;  // one past the occurrence's last byte
    std::uint32_t id;   // the find text
};

}  // namespace

bool ReplaceStepsInOnePass(std::string_view text, const std::vector<TagStep>& steps, std::size_t limit,
                           std::string& out, std::size_t* replaced) {
    if (replaced) *replaced = 0;
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return false;
    // The distinct folded find texts; for each the step that replaces it
    // (the first with that text: a later one finds none left) and the last
    // step that looks for it.
    std::vector<std::string> finds;
    std::vector<std::size_t> firstStep, lastStep;
    std::vector<std::int32_t> idOfStep(steps.size(), -1);
    std::unordered_map<std::string, std::uint32_t> ids;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        if (steps[s].find.empty()) continue;
        if (HoldsLineBreak(steps[s].find) || HoldsLineBreak(steps[s].replace) || !IsAsciiText(steps[s].find))
            return false;
        const auto [it, added] =
            ids.emplace(UpperCaseAnsi(steps[s].find), static_cast<std::uint32_t>(finds.size()));
        if (added) {
            finds.push_back(it->first);
            firstStep.push_back(s);
            lastStep.push_back(s);
        }
        lastStep[it->second] = s;
        idOfStep[s] = static_cast<std::int32_t>(it->second);
    }
    if (finds.empty()) {
        if (!replaced) out.assign(text);
        return true;
    }
    Automaton automaton;
    if (!automaton.Build(finds) || !automaton.OccurrencesAreDisjoint(finds)) return false;

    // Every occurrence, in order. They never overlap, so each is one a step
    // replaces. A text dense with them is left to the steps, so the list
    // stays small beside the text.
    std::vector<Occurrence> found;
    std::vector<std::size_t> count(finds.size(), 0);
    const std::size_t maxFound = text.size() / 8 + 1024;
    std::int32_t state = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (state == 0 && (i = automaton.NextStart(text, i)) == text.size()) break;
        state = automaton.Step(state, static_cast<unsigned char>(text[i]));
        const std::int32_t id = automaton.Ends(state);
        if (id < 0) continue;
        if (found.size() == maxFound) return false;
        found.push_back({static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(id)});
        ++count[id];
    }

    // The length after each step, checked as each step checks it.
    std::size_t size = text.size();
    for (std::size_t s = 0; s < steps.size(); ++s) {
        if (idOfStep[s] < 0) continue;
        const std::size_t id = static_cast<std::size_t>(idOfStep[s]);
        const std::size_t n = firstStep[id] == s ? count[id] : 0;
        const std::size_t findSize = steps[s].find.size(), replaceSize = steps[s].replace.size();
        if (replaceSize > findSize) {
            const std::size_t growth = replaceSize - findSize;
            if (size > limit || n > (limit - size) / growth) return false;
            size += n * growth;
        } else {
            size -= n * (findSize - replaceSize);
        }
    }

    if (replaced) {
        *replaced = found.size();
        if (found.empty()) return true;
    }
    out.clear();
    out.reserve(size);
    std::size_t copied = 0;
    for (const Occurrence& o : found) {
        const std::size_t start = o.end - finds[o.id].size();
        out.append(text.data() + copied, start - copied);
        out.append(steps[firstStep[o.id]].replace);
        copied = o.end;
    }
    out.append(text.data() + copied, text.size() - copied);
    if (found.empty()) return true;

    // The result read again: an occurrence of a find text over a
    // replacement (or across a removal) made by an earlier step than the
    // last that looks for that text means the chain would have replaced it.
    // Pass-through text holds no occurrence of its own (the pass replaced
    // them all), so every occurrence met here touches a replacement.
    std::size_t longest = 0;
    for (const std::string& f : finds) longest = std::max(longest, f.size());
    // The replacements as places in the result: `lo` is the first that may
    // reach an occurrence ending at the current position, `loStart` its start.
    std::size_t lo = 0, loStart = found[0].end - finds[found[0].id].size();
    state = 0;
    for (std::size_t e = 1; e <= out.size(); ++e) {
        if (state == 0 && (e = automaton.NextStart(out, e - 1) + 1) > out.size()) break;
        state = automaton.Step(state, static_cast<unsigned char>(out[e - 1]));
        const std::int32_t id = automaton.Ends(state);
        if (id < 0) continue;
        const std::size_t a = e - finds[id].size();
        const std::size_t from = e > longest ? e - longest : 0;
        auto replacementSize = [&](std::size_t j) { return steps[firstStep[found[j].id]].replace.size(); };
        auto nextStart = [&](std::size_t j, std::size_t start) {
            // The start of replacement j + 1 in the result.
            return start + replacementSize(j) +
                   (found[j + 1].end - finds[found[j + 1].id].size() - found[j].end);
        };
        while (lo + 1 < found.size() && loStart + replacementSize(lo) <= from) {
            loStart = nextStart(lo, loStart);
            ++lo;
        }
        std::size_t start = loStart;
        for (std::size_t j = lo; j < found.size() && start < e; ++j) {
            const std::size_t end = start + replacementSize(j);
            // A replacement touches [a, e) when it overlaps it; a removal
            // when it lies strictly inside.
            if (end > a && firstStep[found[j].id] < lastStep[id]) return false;
            if (j + 1 < found.size()) start = nextStart(j, start);
        }
    }
    return true;
}

}  // namespace varnel
