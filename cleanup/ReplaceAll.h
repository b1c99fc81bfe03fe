// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Replace All of the Replace dialog, without the dialog.

#include <string>
#include <string_view>

#include "core/TextRules.h"

namespace varnel {

// The find and replace texts' escapes: every "^t" becomes a tab, then every
// "^p" becomes CR LF (letter case ignored, so "^T" and "^P" work too).
std::string ExpandEscapes(std::string_view text);

// The whole text relined, every occurrence of the expanded `find` replaced by
// the expanded `replace` (left to right, not overlapping, replaced text not
// searched again), and relined again. An empty `find` changes nothing.
std::string ReplaceAllInText(std::string_view text, std::string_view find, std::string_view replace,
                             Match match);

}  // namespace varnel
