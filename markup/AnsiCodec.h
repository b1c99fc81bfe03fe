// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Windows-1252 bytes to and from QString, exact both ways: the five bytes the
// code page leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) map to the control
// characters with the same number, so every byte survives a round trip.

#include <QString>
#include <string>
#include <string_view>

namespace varnel {

QString DecodeAnsi(std::string_view bytes);
// One byte and one UTF-16 unit; UnicodeToAnsi gives '?' for a character the
// code page cannot hold.
char16_t AnsiToUnicode(unsigned char byte);
char UnicodeToAnsi(char16_t unit);
// Characters the code page cannot hold become '?'.
std::string EncodeAnsi(const QString& text);

}  // namespace varnel
