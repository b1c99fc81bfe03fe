// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The character encoding of plain-text and HTML files, converted at the file
// boundary: the editor's text is always Windows-1252 bytes, so every command
// works unchanged on a book stored in UTF-8.
//
// Reading. A file that starts with the UTF-8 byte-order mark, or that is
// valid UTF-8 holding at least one multi-byte sequence, is UTF-8; a file that
// starts with a UTF-16 byte-order mark (FF FE little-endian, FE FF big-endian)
// is UTF-16; anything else is Windows-1252 and its bytes are taken as they
// are. Each character of a UTF-8 or UTF-16 file becomes its Windows-1252 byte;
// a character Windows-1252 lacks becomes the decimal reference "&#N;" (N its
// code point, no leading zeros), so nothing is lost. The byte-order mark is
// dropped from the text and remembered.
//
// Writing UTF-8. Every byte becomes its character again, every "&#N;" with N
// above 255 (written without leading zeros, a Unicode scalar value) becomes
// that character, and a remembered byte-order mark is written first. Decoding
// then encoding gives an unedited UTF-8 file back byte for byte, with one
// exception: the C1 control characters U+0080 to U+009F that Windows-1252
// puts no byte on (all but U+0081 U+008D U+008F U+0090 U+009D) are read as
// "&#128;" to "&#159;" and stay so.

#include <string>
#include <string_view>

#include "core/Document.h"

namespace varnel {

// What a file was read as, and what a saver writes: the document's encoding
// and its remembered byte-order mark (meaningful for UTF-8 only).
struct FileEncoding {
    Encoding encoding = Encoding::Windows1252;
    bool byteOrderMark = false;
    bool operator==(const FileEncoding&) const = default;
};

// How a loader is told to read a file: by detection (above), or as one
// encoding whatever the bytes look like.
enum class ReadEncoding { Detect, Utf8, Windows1252 };

struct DecodedText {
    std::string text;  // Windows-1252 bytes, line ends as in the file
    FileEncoding found;
};

// The file's bytes as the editor's text, with what they were read as. A
// Windows-1252 file's bytes are handed back without a copy. One linear pass
// decides; a second converts only a UTF-8 or UTF-16 file.
//
// Forced UTF-8 (`ReadEncoding::Utf8`) drops a UTF-8 byte-order mark (and
// remembers it) and reads the rest as UTF-8. In that case, and after a UTF-8
// byte-order mark, a byte that starts no valid sequence is taken as its
// Windows-1252 character, so a file that is not quite UTF-8 loses nothing.
// In UTF-16 an unpaired surrogate, and a last odd byte, become "&#65533;".
// Forced Windows-1252 takes every byte as it is, a byte-order mark included.
DecodedText DetectAndDecode(std::string bytes, ReadEncoding how = ReadEncoding::Detect);

// True when `bytes` is valid UTF-8 (no overlong form, no surrogate, nothing
// above U+10FFFF) and holds at least one multi-byte sequence.
bool IsUtf8WithMultiByte(std::string_view bytes);

// The editor's text as UTF-8 (see above), the byte-order mark first when
// `byteOrderMark`.
std::string EncodeUtf8(std::string_view text, bool byteOrderMark);

// The bytes a text file is written with: the text as it is for Windows-1252,
// EncodeUtf8 for UTF-8.
std::string EncodeForFile(std::string text, const FileEncoding& encoding);

// "&#N;" for character `c`: how a character Windows-1252 lacks is kept.
std::string CharacterReference(char32_t c);

}  // namespace varnel
