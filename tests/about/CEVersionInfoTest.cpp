// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>

#include "Version.h"
#include "about/CEVersionInfo.h"

namespace varnel {

// gtest finds this PrintTo by argument-dependent lookup in namespace varnel, so a failed
// comparison of two VersionParts prints "{major | minor | release | build}" instead of raw bytes.
void PrintTo(const VersionParts& p, std::ostream* os) {
    *os << "{" << p.MajorVersion << " | " << p.MinorVersion << " | " << p.Release << " | " << p.Build << "}";
}

namespace {

const std::string NA(kInfoNotAvailable);

TEST(CEVersionInfo, SplitsFileVersion) {
    struct Case {
        const char* name;
        const char* version;
        VersionParts parts;
    };
    // Read down the rows: any dot makes dots the only separator, else commas; the first part is
    // the major, the build takes all after the last separator used, up to the third, so
    // "1.2.3.4.5" keeps "4.5"; unfilled parts are empty strings, and only text with no separator,
    // empty text included, gives NA in all four.
    const Case cases[] = {
        {"four parts with dots", "0.1.5.2", {"0", "1", "5", "2"}},
        {"four parts with commas", "1,0,3,7", {"1", "0", "3", "7"}},
        {"two parts: the middle ones are empty", "1.2", {"1", "", "", "2"}},
        {"three parts: the release is empty", "1.2.3", {"1", "2", "", "3"}},
        {"more than four: the build keeps the rest", "1.2.3.4.5", {"1", "2", "3", "4.5"}},
        {"a dot wins over commas", "1,2.3", {"1,2", "", "", "3"}},
        {"empty parts stay empty", "..", {"", "", "", ""}},
        {"no separator", "7", {NA, NA, NA, NA}},
        {"empty", "", {NA, NA, NA, NA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitFileVersion(c.version), c.parts);
    }
}

TEST(CEVersionInfo, WithoutVersionDataEveryPropertyIsNotAvailable) {
    TCEVersionInfo info;
    // A null table sets every string property, the four version parts too, to NA, replacing what
    // the constructor filled in from the build.
    info.GetInfo(nullptr);
    for (const std::string* p :
         {&info.CompanyName, &info.FileDescription, &info.FileVersion, &info.Internalname,
          &info.LegalCopyright, &info.LegalTradeMarks, &info.OriginalFilename, &info.ProductName,
          &info.ProductVersion, &info.Comments, &info.MajorVersion, &info.MinorVersion, &info.Release,
          &info.Build})
        EXPECT_EQ(*p, NA);
}

TEST(CEVersionInfo, ReadsEachNameIntoItsPropertyAndMarksMissingOnes) {
    // LegalTradeMarks and ProductVersion are absent and become NA, while Comments is present but
    // empty and stays "": a missing name and an empty value differ.
    const VersionTable table = {
        {"CompanyName", "Co"},        {"FileDescription", "Desc"},
        {"FileVersion", " 1,0,3,7 "}, {"InternalName", "int"},
        {"LegalCopyright", "(c)"},    {"OriginalFilename", "orig"},
        {"ProductName", "Prod"},      {"Comments", ""},
    };
    TCEVersionInfo info;
    info.GetInfo(&table);
    EXPECT_EQ(info.CompanyName, "Co");
    EXPECT_EQ(info.FileDescription, "Desc");
    EXPECT_EQ(info.FileVersion, " 1,0,3,7 ");
    EXPECT_EQ(info.Internalname, "int");
    EXPECT_EQ(info.LegalCopyright, "(c)");
    EXPECT_EQ(info.LegalTradeMarks, NA);
    EXPECT_EQ(info.OriginalFilename, "orig");
    EXPECT_EQ(info.ProductName, "Prod");
    EXPECT_EQ(info.ProductVersion, NA);
    EXPECT_EQ(info.Comments, "");
    // The parts are split from FileVersion as stored, spaces kept: " 1,0,3,7 " splits on commas
    // into " 1", "0", "3" and "7 ".
    EXPECT_EQ(info.MajorVersion, " 1");
    EXPECT_EQ(info.MinorVersion, "0");
    EXPECT_EQ(info.Release, "3");
    EXPECT_EQ(info.Build, "7 ");

    const VersionTable noVersion = {{"ProductName", "Prod"}};
    // A second read on the same object without FileVersion puts the version and its parts back to
    // NA instead of keeping "1,0,3,7".
    info.GetInfo(&noVersion);
    EXPECT_EQ(info.FileVersion, NA);
    EXPECT_EQ(info.MajorVersion, NA);
    EXPECT_EQ(info.Build, NA);
}

TEST(CEVersionInfo, TheProgramsVersionComesFromTheBuild) {
    TCEVersionInfo info;
    EXPECT_EQ(info.FileVersion, std::string(VARNEL_VERSION) + ".0");
    EXPECT_EQ(info.ProductVersion, VARNEL_VERSION);
    EXPECT_EQ(info.MajorVersion, std::to_string(VARNEL_VERSION_MAJOR));
    EXPECT_EQ(info.MinorVersion, std::to_string(VARNEL_VERSION_MINOR));
    EXPECT_EQ(info.Release, std::to_string(VARNEL_VERSION_PATCH));
    EXPECT_EQ(info.Build, "0");
    EXPECT_EQ(info.ProductName, "Varnel");
}

TEST(CEVersionInfo, TheBatchToolReportsTheSameVersion) {
    // popen runs the command through the shell; the single quotes keep a path with spaces as one
    // word.
    FILE* pipe = popen((std::string("'") + VARNEL_BATCH_EXE + "' --version").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(out, std::string("varnel-batch ") + VARNEL_VERSION + "\n");
}

}  // namespace
}  // namespace varnel
