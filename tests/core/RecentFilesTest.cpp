// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/FileIO.h"
#include "core/ProfileFile.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"

namespace varnel {
namespace {

using Files = std::vector<std::string>;

// Ten names added in order leave only the eight newest, newest first: 10 down to 3, so 1 and 2
// have fallen off the end.
TEST(RecentFiles, NewestFirstNoTwiceAtMostEight) {
    Files files;
    for (int i = 1; i <= 10; ++i) AddRecentFile(files, "/b/" + std::to_string(i) + ".txt");
    EXPECT_EQ(files, (Files{"/b/10.txt", "/b/9.txt", "/b/8.txt", "/b/7.txt", "/b/6.txt", "/b/5.txt",
                            "/b/4.txt", "/b/3.txt"}));
    // Adding a name that is already listed, here in sixth place, moves it to the front; the list
    // stays at eight and holds that name once.
    AddRecentFile(files, "/b/5.txt");
    EXPECT_EQ(files.front(), "/b/5.txt");
    EXPECT_EQ(files.size(), 8u) << "opened again: moved to the top, not added";
    EXPECT_EQ(std::count(files.begin(), files.end(), "/b/5.txt"), 1);
    // Removing a name closes the gap, keeps the order of the rest and leaves seven entries.
    RemoveRecentFile(files, "/b/9.txt");
    EXPECT_EQ(files,
              (Files{"/b/5.txt", "/b/10.txt", "/b/8.txt", "/b/7.txt", "/b/6.txt", "/b/4.txt", "/b/3.txt"}));
}

TEST(RecentFiles, KeptInASectionOfTheirOwn) {
    test::TempDir dir;
    // A folder without varnel.ini gives an empty list, not an error.
    EXPECT_TRUE(ReadRecentFiles(dir.path()).empty()) << "no varnel.ini";
    // Blanks at both ends and double quotes inside a name must survive the write and the read
    // unchanged.
    const Files files = {"/home/u/My Books/a.txt", " blank at the ends ", "/q/\"quoted\"", "/x/b.pdb"};
    WriteRecentFiles(files, dir.path());
    EXPECT_EQ(ReadRecentFiles(dir.path()), files);

    // The settings leave the section alone, and the list leaves the settings.
    TConfig s;
    ReadSettings(s, dir.path());
    s.NumSpaces = 5;
    WriteSettings(s, dir.path());
    EXPECT_EQ(ReadRecentFiles(dir.path()), files);
    // A second write replaces the whole list, and the NumSpaces written before by WriteSettings
    // must still read back as 5.
    WriteRecentFiles({"/only.txt"}, dir.path());
    TConfig back;
    ReadSettings(back, dir.path());
    EXPECT_EQ(back.NumSpaces, 5);
    EXPECT_EQ(ReadRecentFiles(dir.path()), Files{"/only.txt"}) << "the old entries are gone";

    // What cannot be a value is left out; a hand-edited list is cleaned.
    WriteRecentFiles({"/a\nb.txt", "", std::string(3000, 'x'), "/ok.txt"}, dir.path());
    // A name with a line break, an empty name and a 3000-character name are all dropped, so only
    // "/ok.txt" is read back.
    EXPECT_EQ(ReadRecentFiles(dir.path()), Files{"/ok.txt"});
    WriteFileAtomic(dir.File("varnel.ini"),
                    "[Recent Files]\r\nFile1=/a.txt\r\nFile2=/a.txt\r\nFile4=/c.txt\r\n"
                    "File9=/z.txt\r\n");
    // From the hand-written file, the repeated "/a.txt" is read once, File4 is still read although
    // File3 is missing, and File9 lies past the eight and is ignored.
    EXPECT_EQ(ReadRecentFiles(dir.path()), (Files{"/a.txt", "/c.txt"}));

    // Ten names given, eight written: the file itself holds File1 to File8
    // and no File9 (the reader, which stops at eight, could not tell).
    Files ten;
    for (int i = 1; i <= 10; ++i) ten.push_back("/t/" + std::to_string(i) + ".txt");
    WriteRecentFiles(ten, dir.path());
    const std::string ini = ReadFileBytes(dir.File("varnel.ini"));
    // Each expected key line must end in CR LF in the raw bytes.
    for (int i = 1; i <= 8; ++i)
        EXPECT_NE(ini.find("File" + std::to_string(i) + "=/t/" + std::to_string(i) + ".txt\r\n"), std::string::npos)
            << i << "\n" << ini;
    EXPECT_EQ(ini.find("File9"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("File10"), std::string::npos) << ini;
}

TEST(WindowPlace, WrittenReadAndFittedToTheScreen) {
    test::TempDir dir;
    EXPECT_FALSE(ReadWindowPlace(dir.path()));
    const WindowPlace place{10, 20, 800, 600, true};
    WriteWindowPlace(place, dir.path());
    EXPECT_EQ(ReadWindowPlace(dir.path()), place);
    WriteFileAtomic(dir.File("varnel.ini"), "[Window]\r\nWidth=0\r\nHeight=500\r\n");
    EXPECT_FALSE(ReadWindowPlace(dir.path())) << "no size, no place";

    const WindowPlace screen{0, 0, 1024, 768, false};
    struct Case {
        const char* name;
        WindowPlace in, out;
    } cases[] = {
        {"inside stays", {10, 20, 800, 600, false}, {10, 20, 800, 600, false}},
        {"off the right and bottom moves back", {900, 700, 800, 600, false}, {224, 168, 800, 600, false}},
        {"off the left and top moves back", {-300, -50, 800, 600, false}, {0, 0, 800, 600, false}},
        {"larger than the screen shrinks", {5, 5, 3000, 2000, true}, {0, 0, 1024, 768, true}},
        {"smaller than the least size grows", {10, 10, 20, 10, false}, {10, 10, 300, 200, false}},
    };
    // Each case is fitted to a 1024 by 768 screen with a least size of 300 by 200. For example,
    // 900 + 800 runs past 1024, so left becomes 1024 - 800 = 224, and top likewise becomes 768 -
    // 600 = 168. A 3000 by 2000 window is cut to the screen and keeps its last field true.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitWindowPlace(c.in, screen, 300, 200), c.out);
    }
    // The screen's own left and top count: its right edge is 1024 + 1280 = 2304, so a window 800
    // wide moves to 2304 - 800 = 1504, while top 100 + 600 fits under 1024 and stays.
    const WindowPlace second{1024, 0, 1280, 1024, false};  // a screen on the right
    EXPECT_EQ(FitWindowPlace({2500, 100, 800, 600, false}, second, 300, 200),
              (WindowPlace{1504, 100, 800, 600}));
}

}  // namespace
}  // namespace varnel
