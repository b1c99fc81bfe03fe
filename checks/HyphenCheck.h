// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The hyphen variants check: words the book writes in more than one form,
// hyphenated, closed and open ("to-day", "today", "to day"), letter case
// ignored. Every hyphenated compound of the book ("well-known",
// "good-for-nothing") is compared with its closed form and, for two parts,
// its open form; and the closed words that older books write open (anyone,
// everything, to-day's today, cannot, ...: a list in HyphenCheck.cpp) are
// compared with their open form. Other closed words are not: "of ten" is no
// variant of "often".
// A hyphen at a line end is taken for a line-end hyphenation and not
// counted. Every place of every form of a group with two or more forms is
// reported, with the counts of all its forms, so the user can make them
// agree.

#include "checks/Finding.h"

namespace varnel {

CheckResult CheckHyphens(std::string_view text);

}  // namespace varnel
