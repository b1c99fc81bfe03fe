// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// A whole tag table in one pass over the text. The tag conversion is a chain
// of replace-all steps, each on the result of the one before; applied one by
// one, a table of 10,000 tags reads a 10 MB text 20,000 times. Here every find
// text goes into one automaton (Aho-Corasick over the folded find texts) and
// the text is read once, every occurrence replaced as it is met.
//
// That gives the chain's result only when the steps cannot see each other's
// work, so the pass is taken only when it provably does:
// - no find text holds another, and no find text ends with the start of
//   another or of itself (then the occurrences of all find texts in any text
//   are disjoint, and each step's occurrences are the ones the pass meets);
// - no find or replacement text holds a line end or a NUL (the conversion
//   relines the text after such a tag), and every find text is ASCII (whose
//   letter case folds byte by byte);
// - in the result, no find text of a step occurs over text that an earlier
//   step inserted, or across the place where an earlier step removed text.
//   An occurrence a later step would have met in the chain shows there as
//   such an occurrence, so a result without any is the chain's result.
// Otherwise the caller runs the steps one by one.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// One replace-all step of the chain: every `find` (letter case ignored, as the
// text rules' replace-all) replaced by `replace`.
struct TagStep {
    std::string_view find;
    std::string_view replace;
};

// Runs `steps` in order over `text` in one pass. Returns true with the
// chain's result in `out` when the pass gives it exactly (see above); false,
// with `out` unspecified, when the chain must run step by step, including
// when a step would make the text longer than `limit` (the step-by-step run
// then refuses with the capacity message). Empty find texts are skipped.
// With `replaced`, it receives how many occurrences were replaced, and when
// there were none `out` is left as it was (the result is `text` itself).
bool ReplaceStepsInOnePass(std::string_view text, const std::vector<TagStep>& steps, std::size_t limit,
                           std::string& out, std::size_t* replaced = nullptr);

}  // namespace varnel
