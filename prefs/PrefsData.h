// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// What the Preferences dialog reads and writes, without the widgets: the
// check of a new tag name, the header files and the Ok steps.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/Settings.h"

namespace varnel {

// Why `name` cannot be the name of a new tag, or "" when it can. Tag names
// are keys of varnel.ini, so a name must read back as written and must not
// share its keys with another tag: refused are the empty name, blanks or
// control characters at either end, a line end, "=", a name starting with
// "[" or ";", one enclosed in quotation marks, one longer than a value can
// be, and one equal to an entry of `existing` when letter case is ignored.
std::string TagNameProblem(std::string_view name, const std::vector<std::string>& existing);

// The text a header edit shows: the lines of the file at `path` joined by
// "\n", or "" when the file does not exist. Throws EFOpenError when it exists
// but cannot be read, so an unreadable header is never replaced by an empty
// one.
std::string ReadHeaderEdit(const std::string& path);

// The bytes of a header file for an edit's text: each line of the edit
// (split at "\n", "\r\n" or "\r") followed by CR LF; an empty edit has no
// lines. Reading the file back into an edit gives the same text.
std::string HeaderFileBytes(std::string_view editText);

// One row of the three tag grids: the name (from the HTML grid) and the on
// and off texts in each notation.
struct TagRow {
    std::string name;
    std::array<std::string, 2> html, rtf, txt;
};

// Ok, steps 1 to 4: the page "General" into `settings`. Throws
// EConvertError("'%s' is not a valid integer value") when `numSpaces` is
// not an integer, after the first three values have been set.
void ApplyGeneralPrefs(TConfig& settings, const std::string& lastDir, int defaultExt, bool useSpaces,
                       std::string_view numSpaces);

// Ok, steps 5 to 8: the tag table from `rows` (a row without a name is not
// stored: it would end the tag list when varnel.ini is read again), then
// header.htm and header.rtf, then varnel.ini, each file through the atomic
// write. A file that cannot be written throws EWriteError; the files after
// it are not written and every file stays whole.
void StoreTagsAndHeaders(TConfig& settings, const std::vector<TagRow>& rows, std::string_view htmlHeader,
                         std::string_view rtfHeader, const std::string& dataDir);

}  // namespace varnel
