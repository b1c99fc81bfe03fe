// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Values that begin or end with blanks, or are enclosed in quotes, such as
// RTF marks ("\i " and "\i0 "), come back from varnel.ini as written.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/FileIO.h"
#include "core/Settings.h"

namespace varnel {
namespace {

TEST(SettingsQuoting, TagMarksWithBlanksAndQuotesReadBackAsWritten) {
    test::TempDir dir;
    TConfig written;
    written.CurrentPath = dir.path();
    written.DefaultExt = 1;
    written.UseSpaces = true;
    written.NumSpaces = 2;
    written.TagNames = {"Bold", "Italic", "Quote"};
    written.HtmlTags = {"<b>", "</b>", "<i>", "</i>", "\"", "\""};
    written.RtfTags = {"{\\b ", "}", "\\i ", "\\i0 ", "\"x\"", "'y'"};
    written.TxtTags = {" *", "* ", "\t_", "_\t", "\"\"", ""};
    WriteSettings(written, dir.path());
    TConfig read;
    ReadSettings(read, dir.path());
    EXPECT_EQ(read, written);
    // Plain values are written as they are.
    const std::string file = ReadFileBytes(dir.File("varnel.ini"));
    EXPECT_NE(file.find("Bold_On=<b>\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Italic_On=\"\\i \"\r\n"), std::string::npos) << file;
}

}  // namespace
}  // namespace varnel
