// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The document's characters: UTF-8 in a std::string. Walking it, measuring
// it in characters, and the letter case and letter class of a character.
//
// A text given to these routines is expected to be valid UTF-8 (every
// loader and the editor produce only that); a byte that starts no valid
// sequence is taken as one character of its own and copied unchanged, so
// no routine here loses a byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnel {

// What DecodeUtf8At gives for a byte that starts no valid sequence.
inline constexpr char32_t kInvalidUtf8 = 0xFFFFFFFF;

// The character at s[i] and its length in bytes (1 to 4); kInvalidUtf8 and
// length 1 when no valid sequence (strict: no overlong form, surrogate or
// value above U+10FFFF) starts there. REQUIRES: i < s.size().
char32_t DecodeUtf8At(std::string_view s, std::size_t i, int& length);

// The length of the valid sequence at p (2 to 4) with its character in c;
// 0 when none starts there. For a byte of 0x80 or above.
int Utf8SequenceAt(const unsigned char* p, const unsigned char* end, char32_t& c);

// Appends c as UTF-8. REQUIRES: c is a Unicode scalar value.
void AppendUtf8(std::string& out, char32_t c);
// Writes c as UTF-8 at w and moves w past it.
void PutUtf8(char*& w, char32_t c);
int Utf8Length(char32_t c);

// The number of bytes below 0x80 at the start of s, looked at sixteen at a
// time: the ASCII fast path of the routines here and at the file boundary.
std::size_t AsciiPrefix(std::string_view s);
// True when every byte is below 0x80.
bool IsAscii(std::string_view s);

// The number of characters of s.
std::size_t CountCharacters(std::string_view s);
// The byte offset of the character `chars` characters into s (s.size()
// when s has fewer).
std::size_t ByteOffsetOfCharacter(std::string_view s, std::size_t chars);
// The number of characters before byte offset `bytes` (clamped to s).
std::size_t CharacterOffsetOfByte(std::string_view s, std::size_t bytes);

// ---- Windows-1252 ----
// The UTF-8 of a Windows-1252 text: exact for all 256 bytes (core/Cp1252.h).
// ASCII runs are copied sixteen bytes at a time; the result's size is
// counted first, so it is allocated once.
std::string Cp1252ToUtf8(std::string_view bytes);
// The same in the text's own buffer, grown once by the bytes decoding adds
// and filled from the back: no copy at all of ASCII-only text or of the
// part before the first byte of 0x80 and above. (A buffer read with some
// spare capacity does not move.) REQUIRES: the first `asciiPrefix` bytes
// are below 0x80 (a caller that has looked at them already says so).
void Cp1252ToUtf8InPlace(std::string& text, std::size_t asciiPrefix = 0);
// A data file's text (a recipe, a command-line argument): itself when it is
// valid UTF-8 (a UTF-8 byte-order mark dropped), else its Windows-1252
// decoded.
std::string Utf8OrCp1252(std::string bytes);
// True when s is valid UTF-8 (strict, as DecodeUtf8At).
bool IsValidUtf8(std::string_view s);

// The UTF-8 of one Windows-1252 byte.
std::string Cp1252ByteToUtf8(unsigned char b);

// ---- letter case and letters (ICU) ----
// The simple upper and lower case of c. A character of Windows-1252 whose
// case partner is not in Windows-1252 (micro sign, f with hook) keeps its
// case, so a Windows-1252 book changes exactly as it did when the text was
// that code page's bytes.
char32_t UpperCharacter(char32_t c);
char32_t LowerCharacter(char32_t c);
// The other case of c when it has one (upper first), else c.
char32_t SwappedCharacter(char32_t c);
// True for a letter: every alphabetic character of Unicode; in
// Windows-1252's range exactly the letters that code page has.
bool IsLetterCharacter(char32_t c);

// The whole text mapped character by character; ASCII text takes a byte
// path, and a byte that is no valid UTF-8 stays as it is.
std::string UpperCaseText(std::string_view s);
std::string LowerCaseText(std::string_view s);
std::string SwapCaseText(std::string_view s);

}  // namespace varnel
