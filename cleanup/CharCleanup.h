// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The Characters menu's clean-up commands and the conversion table
// chars.ext they and Add Conversion share. None reports progress.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CommandTable.h"

namespace varnel {

// One entry of chars.ext, as characters: every character equal to `from`
// with letter case ignored becomes `to`; a `to` of U+0000 removes it (the
// text never holds a NUL, and a NUL would cut it short). Case is ignored as
// it always was for the characters of Windows-1252 (their codes folded
// through UpperAnsi); a character outside Windows-1252 matches only an
// entry for a character outside it, with both taken to upper case as Find
// does (UpperCharacter, when the upper case has as many UTF-8 bytes), so an
// entry for U+03C9 converts both Ω and ω.
struct CharConversion {
    char32_t from;
    char32_t to;
    bool operator==(const CharConversion&) const = default;
};
using CharTable = std::vector<CharConversion>;

// The name of the table in the data folder.
inline constexpr const char* kCharTableName = "chars.ext";

// Parses the table's bytes: lines under SplitLines, each "from=to" with the
// from part before the first "=" and the to part after it (a line without
// "=" has an empty from part and the line less its first character as to
// part). The to part is read first. A part is either a Windows-1252 code
// through ParseInteger (standing for its low eight bits, as chars.ext has
// always been written) or "U+" and one to six hexadecimal digits naming any
// character (leading spaces allowed before either; "u+" too). Throws
// EConvertError naming the first part that fails: "'%s' is not a valid
// integer value" for a code, "'%s' is not a valid character: U+ takes one
// to six hexadecimal digits naming a character up to U+10FFFF, not a
// surrogate" for a U+ part.
CharTable ParseCharTable(std::string_view bytes);

// How chars.ext names `c`: its decimal Windows-1252 code when the code page
// has one, else "U+" and four to six upper-case hexadecimal digits.
std::string CharTableCode(char32_t c);

// The table of `dataDir`, or nullopt when the folder has no chars.ext.
// Throws EFOpenError when the file exists but cannot be read, and
// EConvertError as ParseCharTable.
std::optional<CharTable> ReadCharTable(const std::string& dataDir);

// Applies the entries in order, each to the result of the ones before, with
// exactly the result of replacing each entry's character in the joined
// lines (case ignored) and splitting them again after every entry. Entries
// that leave CR and LF alone compose into one byte map applied in one pass;
// an entry from or to CR or LF changes the line structure and runs alone
// over the joined text, still in linear time. Such entries can grow the
// text (10=13 makes every line end two): throws EOutOfCapacity, before the
// memory is taken and with `lines` as they were, when the text would grow
// past `limit`.
void ApplyCharTable(Lines& lines, const CharTable& table, std::size_t limit = static_cast<std::size_t>(-1));

// Conv Extended Ascii: ApplyCharTable with the table read afresh from
// ctx.dataDir, limited to the editor's capacity; lines unchanged when there
// is no table. On any error the lines are left as they were.
void ConvExtendedAscii(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

// Delete Extended Ascii: every character beyond ASCII becomes one space;
// lengths in characters and every other character stay.
void DeleteExtendedAscii(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

// Remove Extra Spaces: every run of spaces (code 32 only) becomes one
// space, at the start, inside and at the end of a line. Tabs stay.
void RemoveExtraSpaces(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

// Single 2 Double Quotes, in one pass with the result of these five
// replacements over the joined lines, in order, case ignored: "'" CR LF ->
// '"' CR LF; CR LF "'" -> CR LF '"'; "' " -> '" '; " '" -> ' "'; 's" ' ->
// "s' " (a capital S matches and becomes a small s). So a quote next to a
// space or a line end turns double, except at the very start of the first
// line (no line end before it), and a double quote between an s and a space
// turns back into a single one.
void SingleToDoubleQuotes(Lines& lines, const CommandContext& ctx, const ProgressFn& progress);

// ---- Add Conversion ----

// Appends the entry "from=to" (each as CharTableCode writes it) to chars.ext
// in `dataDir`, creating the file when there is none, unless a line's text
// before its first "=" is already the code of `from` as written here
// (leading zeros, spaces or lower-case hexadecimal digits make another
// text). The file's bytes stay as they were,
// with CR LF put after a last line that has no line end; the write is
// atomic. Returns false, changing nothing, when the entry exists. Throws
// EFOpenError when the file cannot be read and EWriteError when it cannot
// be written; the file is then unchanged.
// REQUIRES: from and to are Unicode scalar values.
bool AddConversion(const std::string& dataDir, char32_t from, char32_t to);

// The text of the "Error!" message for an existing entry.
std::string ConversionExistsMessage(char32_t from);

}  // namespace varnel
