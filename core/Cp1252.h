// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The Windows-1252 code page as one table each way. The five bytes the code
// page leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) map to the control
// characters of the same number (U+0081 ..), so every byte has a character
// and decoding then encoding gives every byte back.

namespace varnel {

// The character of byte `b`.
char32_t Cp1252ToUnicode(unsigned char b);

// The byte of character `c`, or -1 when the code page has none for it.
int UnicodeToCp1252(char32_t c);

}  // namespace varnel
