// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "checks/CheckRegistry.h"

#include <algorithm>

namespace varnel {

// Looks each row up in turn, in menu order. Only the argument's ASCII capitals are folded to small
// letters. A row's kind is compared as it stands.
const CheckDef* FindCheck(std::string_view kind) {
    for (const CheckDef& c : CheckRegistry()) {
        const std::string_view k = c.kind;
        // The sizes are compared first, so the three-iterator std::equal never reads past the end
        // of `kind`.
        if (k.size() == kind.size() && std::equal(k.begin(), k.end(), kind.begin(), [](char a, char b) {
                return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : b);
            }))
            return &c;
    }
    return nullptr;
}

// Puts ", " before every kind but the first. An empty registry gives an empty string.
std::string CheckKinds() {
    std::string s;
    for (const CheckDef& c : CheckRegistry()) s += (s.empty() ? "" : ", ") + std::string(c.kind);
    return s;
}

}  // namespace varnel
