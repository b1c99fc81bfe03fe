// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The character encoding and line ends of files, converted at the file
// boundary: the editor's text is always UTF-8 with CR LF line ends, and a
// file is written back in the encoding, byte-order mark, line-end style and
// final line end it was read with.
//
// Reading (detection). A file that starts with the UTF-8 byte-order mark and
// is valid UTF-8 after it, or that is valid UTF-8 holding at least one
// multi-byte sequence, is UTF-8; a file that starts with FF FE is UTF-16
// little-endian, FE FF big-endian; anything else is Windows-1252, every byte
// its character (the five bytes the code page leaves undefined as U+0081,
// U+008D, U+008F, U+0090, U+009D), so every byte comes back on saving. A
// file with a UTF-8 byte-order mark that is not valid UTF-8 after it is
// Windows-1252 with the mark remembered and written back. An unpaired UTF-16
// surrogate and an odd last byte become U+FFFD.
//
// Line ends. The style is the file's first line end (CR LF, LF or CR; CR LF
// when it has none); the file's lines end with it on saving, and the last
// line ends only when the file's did.
//
// Writing Windows-1252 (plain text, HTML, PalmDoc, RTF). A character the
// code page lacks is written as the format's character reference: "&#N;"
// (N decimal) in plain text, HTML and PalmDoc, "\uN?" in RTF. How many were
// written so, and which, is reported through `Unrepresented`. Nothing else
// is ever turned into or out of a reference: a literal "&#937;" in the text
// is text.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/Document.h"
#include "core/FileIO.h"

namespace varnel {

// How a loader is told to read a file: by detection (above), or as one
// encoding whatever the bytes look like.
enum class ReadEncoding { Detect, Utf8, Windows1252 };

struct DecodedText {
    std::string text;  // UTF-8, line ends as in the file
    FileEncoding found;
};

// The file's bytes as UTF-8, with what they were read as (line ends
// included). A Windows-1252 or UTF-8 file of ASCII only is handed back
// without a copy.
//
// Forced UTF-8 (`ReadEncoding::Utf8`) drops a UTF-8 byte-order mark (and
// remembers it) and reads the rest as UTF-8; a byte that starts no valid
// sequence is taken as its Windows-1252 character. Forced Windows-1252 takes
// every byte as its character, a byte-order mark included.
DecodedText DetectAndDecode(std::string bytes, ReadEncoding how = ReadEncoding::Detect);

// The line-end style of `text` (its first line end) and whether its last
// line ends, into `form`.
void FindLineEnds(std::string_view text, FileEncoding& form);

// True when `bytes` is valid UTF-8 (no overlong form, no surrogate, nothing
// above U+10FFFF) and holds at least one multi-byte sequence.
bool IsUtf8WithMultiByte(std::string_view bytes);

// The characters a save wrote as references: how many, and the first few
// different ones (UTF-8).
struct Unrepresented {
    std::size_t count = 0;
    std::string first;
    int shown = 0;
    void Add(char32_t c);
    // "" when count is 0, else e.g. "2 characters written as &#N;: Ω ≠".
    std::string Message(std::string_view form) const;
};

enum class ReferenceStyle { Html, Rtf };

// The UTF-8 text as Windows-1252 bytes; characters the code page lacks as
// references of `style`, counted into `lost` when given.
std::string EncodeCp1252(std::string_view text, ReferenceStyle style, Unrepresented* lost = nullptr);

// The longest a character's Windows-1252 bytes grow: an RTF surrogate
// pair, "\u-10240?\u-9216?".
inline constexpr std::size_t kLongestCp1252Character = 32;

// The bytes EncodeCp1252 writes, with HTML references, for the one
// character of the UTF-8 text that starts at byte `at`: into `out` (room for
// kLongestCp1252Character bytes), their count returned; `length` receives
// the bytes of the text the character takes (a byte that starts no UTF-8
// is its own character, as EncodeCp1252 takes it). A character the code
// page lacks is counted into `lost` when given.
std::size_t Cp1252OfCharacterAt(std::string_view text, std::size_t at, char* out, std::size_t& length,
                                Unrepresented* lost);

// The same bytes handed to `write` in pieces of about 128 KiB, encoded
// through one small buffer: a book saved in Windows-1252 needs no buffer of
// its size (and no page faults for one).
void WriteCp1252(std::string_view text, ReferenceStyle style, Unrepresented* lost, const PieceWriter& write);

// The characters of the UTF-8 text that Windows-1252 has no code for, as
// EncodeCp1252 would count them (bytes that are no UTF-8 are not counted:
// they are written as they are).
Unrepresented UnrepresentedInCp1252(std::string_view text);

// The bytes a plain-text file is written with: the editor's text with its
// lines ending in `form`'s style (a last line end added, or taken away
// when `form` says the last line does not end), in `form`'s encoding with
// its byte-order mark. Windows-1252 counts its references into `lost`.
// With `reline` false (standard output) a text that is not the editor's own
// (a lone CR or LF, no last line end) keeps its line ends as they are: only
// a last CR LF is taken away when `form` says so, and CR LF pairs take the
// style.
std::string EncodeForFile(std::string_view text, const FileEncoding& form, Unrepresented* lost = nullptr,
                          bool reline = true);

// The bytes EncodeForFile gives, handed to `write`: Windows-1252 in pieces
// of about 128 KiB as WriteCp1252, any other encoding as one piece.
void WriteForFile(std::string_view text, const FileEncoding& form, Unrepresented* lost, bool reline,
                  const PieceWriter& write);

// What EncodeForFile gives, as parts that lie in `text` (a byte-order mark,
// the text, a last line end), when it would change no byte: the editor's
// own text with CR LF line ends to be written as UTF-8, or, when all of it
// is ASCII, as Windows-1252. Empty when the text has to be encoded.
// `editorText`: the text is known to be the editor's own (IsEditorText),
// which is then not looked at again.
std::optional<std::array<std::string_view, 3>> FilePartsInPlace(std::string_view text,
                                                                const FileEncoding& form,
                                                                bool editorText = false);

// "&#N;" for character `c`.
std::string CharacterReference(char32_t c);

}  // namespace varnel
