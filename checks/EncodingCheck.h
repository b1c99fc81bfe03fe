// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The encoding check and Repair Encoding.
//
// Mojibake is UTF-8 that was read as Windows-1252 and saved again: "é" became
// "Ã©", "“" became "â€œ". A run of such characters is found by writing the
// non-ASCII characters back as Windows-1252 bytes (a C1 control character,
// U+0080 to U+009F, as its own byte) and reading them as UTF-8: where a whole
// multi-byte sequence decodes cleanly, the characters are mojibake. The check
// also reports C1 control characters outside such runs (Windows-1252 bytes
// read as ISO 8859-1: U+0093 for "“"), replacement characters (U+FFFD: a
// character lost in an earlier conversion) and bytes that are no UTF-8.

#include <string>
#include <string_view>

#include "checks/Finding.h"

namespace varnel {

CheckResult CheckEncoding(std::string_view text);

// Undoes double encoding: every run of mojibake becomes the characters it
// stands for, repeatedly while a result is mojibake again (text encoded
// twice or three times), and a lone C1 control character becomes the
// Windows-1252 character of its number (U+0093 -> "“"; the five numbers
// Windows-1252 leaves undefined stay). Everything else is left as it is,
// byte for byte. `repaired` (if given) receives the number of places
// changed.
std::string RepairEncoding(std::string_view text, std::size_t* repaired = nullptr);

}  // namespace varnel
