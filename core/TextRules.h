// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The text rules every command shares. A text is UTF-8 (core/Unicode.h); the
// editor's line ends are CR LF. Offsets are byte offsets. Every rule here is
// linear in the text and none copies the text to fold its case.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Lines.h"

namespace varnel {

// Splits at CR LF, at a lone CR and at a lone LF; LF CR is two line ends with
// an empty line between. A final line end starts no empty line; an empty text
// gives no lines. A NUL byte ends the text: what follows it is ignored.
Lines SplitLines(std::string_view text);

// Every line followed by CR LF, the last one included; no lines give "".
// (A copy of lines.Text().)
std::string JoinLines(const Lines& lines);

// JoinLines(SplitLines(text)) in one pass, without building the list: every
// line end becomes CR LF, a last line without one gets one, and a NUL byte
// ends the text.
std::string Relined(std::string_view text);

// ---- Windows-1252 letter case of single bytes: one table each way. For
// names and keys (settings, extensions, captions); the text's letter case
// is core/Unicode.h's ----
unsigned char UpperAnsi(unsigned char c);
unsigned char LowerAnsi(unsigned char c);
std::string UpperCaseAnsi(std::string_view s);
std::string LowerCaseAnsi(std::string_view s);
// True when a and b are equal with case folded through UpperAnsi.
bool SameTextAnsi(std::string_view a, std::string_view b);

// ---- search ----
// Case-insensitive matching compares characters by their upper case
// (UpperCharacter), where that has as many UTF-8 bytes as the character, so
// a match is always as long as the find text. A find text of ASCII only is
// matched over bytes.
enum class Match { IgnoreCase, Exact };

// Every non-overlapping occurrence of `find`, scanning left to right, replaced
// by `replace`; replaced text is not searched again. An empty `find` changes
// nothing. Throws EOutOfCapacity, before the result is built past it, when
// the result would be longer than `limit`.
std::string ReplaceAll(std::string_view source, std::string_view find,
                       std::string_view replace, Match match = Match::IgnoreCase,
                       std::size_t limit = static_cast<std::size_t>(-1));

// The same into `out`, whose memory is reused: returns true with the result
// in `out` when there was an occurrence; false, with `out` empty, when there
// was none (the result is then `source` itself). REQUIRES: `out` does not
// overlap `source`.
bool ReplaceAllInto(std::string_view source, std::string_view find, std::string_view replace, std::string& out,
                    Match match = Match::IgnoreCase);

// 0-based offset of the first occurrence of `find` at or after `from`, or
// npos. An empty `find` or `from` past the end gives npos.
std::size_t FindFrom(std::string_view text, std::string_view find, std::size_t from,
                     Match match = Match::IgnoreCase);

// The forward search rule with 1-based positions: the first occurrence at or
// after `start` (1-based), or 0 when there is none, `find` is empty, or
// `start` lies beyond the text.
std::size_t SearchForward(std::string_view text, std::string_view find, std::size_t start,
                          Match match = Match::IgnoreCase);

// 1-based position of the last occurrence of `find`, or 0.
std::size_t SearchLast(std::string_view text, std::string_view find,
                       Match match = Match::IgnoreCase);

// Number of non-overlapping occurrences, counted left to right; 0 for an
// empty `find`.
std::size_t CountOccurrences(std::string_view text, std::string_view find,
                             Match match = Match::IgnoreCase);

// ---- white space: every byte of code 32 or less ----
inline bool IsWhite(unsigned char c) { return c <= 32; }
std::string_view TrimLeftWhite(std::string_view s);
std::string_view TrimRightWhite(std::string_view s);
std::string_view TrimWhite(std::string_view s);

// ---- integers ----
// Reads the whole of `s` as a signed 32-bit integer: leading spaces (code 32
// only), one optional sign, then decimal digits or a hex prefix ("$", "x",
// "X", "0x", "0X") and hex digits, and nothing after. Decimal values are
// bounded by the 32-bit range; hex values by FFFFFFFF, taken as 32 bits.
// Returns false, leaving `value` alone, when `s` is no such integer.
bool TryParseInteger(std::string_view s, std::int32_t& value);
// The same; throws EConvertError("'%s' is not a valid integer value").
std::int32_t ParseInteger(std::string_view s);

}  // namespace varnel
