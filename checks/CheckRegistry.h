// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The registry of checks: one row a check (kind, caption, run). The types and
// the lookup are here; the rows are in commands/CheckRows.cpp, which sits
// above the feature folders and so may bind the spell checker's word lists
// to the checks that need them. The editor's Check menu and varnel-batch's
// --check both run a check through its row.

#include <span>
#include <string>
#include <string_view>

#include "checks/Finding.h"

namespace varnel {

// What a check reads: the text (UTF-8, any line ends) and the data folder
// (english.dic, user.dic, scannos.txt), ending with '/'.
struct CheckContext {
    std::string_view text;
    const std::string& dataDir;
};

// Runs one check. Throws Error with a message the user can act on when the
// check cannot run (no word list, a data file too large to read).
using CheckFn = CheckResult (*)(const CheckContext& ctx);

struct CheckDef {
    const char* kind;     // "quotes": varnel-batch's --check KIND and the panel's kind column
    const char* action;   // the command table's action of the Check menu item
    const char* caption;  // "Quotes"
    CheckFn run;
};

// Every row, in menu order (defined in commands/CheckRows.cpp).
std::span<const CheckDef> CheckRegistry();

// The row of `kind` (letter case ignored), or nullptr.
const CheckDef* FindCheck(std::string_view kind);

// The kinds, joined by ", " ("quotes, scannos, ...").
std::string CheckKinds();

}  // namespace varnel
