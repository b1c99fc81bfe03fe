// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Windows-1252 bytes (the settings file's) and the document's UTF-8 to and
// from Qt's strings, for the widgets. Decoding then encoding gives every byte back: the
// five bytes the code page leaves undefined become U+0081 U+008D U+008F
// U+0090 U+009D and encode to the same bytes again.

#include <QString>
#include <string>
#include <string_view>

namespace varnel {

// One character for every byte; never fails.
QString DecodeAnsi(std::string_view bytes);

// One byte for every character the code page holds; any other character (a
// surrogate pair counting as one) becomes "?".
std::string EncodeAnsi(const QString& text);

// One byte to its UTF-16 unit, and one UTF-16 unit to its byte ('?' for a
// unit the code page cannot hold), for callers that convert as they go.
char16_t AnsiToUnicode(unsigned char byte);
char UnicodeToAnsi(char16_t unit);

// The document's UTF-8 to a Qt string and back: every character as it is
// (a byte that is no UTF-8 becomes U+FFFD).
QString DocToQString(std::string_view utf8);
std::string QStringToDoc(const QString& text);

// The document's UTF-8 as QTextCursor::insertText takes it: each CR LF, lone
// CR and lone LF one '\n' (a block separator once inserted), a byte that is
// no UTF-8 its Windows-1252 character.
QString DocToEditorText(std::string_view bytes);

}  // namespace varnel
