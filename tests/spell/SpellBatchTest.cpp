// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// varnel-batch --check-spelling: the real executable on books in a fresh
// folder with word lists of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "TestSupport.h"
#include "core/FileIO.h"
#include "formats/DocFile.h"

namespace varnel {
namespace {

using test::Escaped;
using test::Outcome;
using test::TempDir;

// Runs the executable named by VARNEL_BATCH_EXE with args and returns its exit status, standard
// output and standard error as an Outcome.
test::Outcome RunBatch(const TempDir&, const std::vector<std::string>& args) {
    return test::RunProgram(VARNEL_BATCH_EXE, args);
}

const std::string kBook = "Teh cat sat.\r\n\r\n  on teh MAT, don't\r\nwrod";

// Each row sets the main list ("-" writes no english.dic), the user list (empty writes no
// user.dic) and the input ("pdb" builds a Doc file). It also gives extra arguments ("@book"
// repeats the input path), the exit status, the exact standard output and a piece the standard
// error must contain.
TEST(SpellBatch, Report) {
    struct Row {
        const char* name;
        std::string mainList, userList, input, from;
        std::vector<std::string> extra;
        int status;
        std::string out, errHas;
    } rows[] = {
        {"one line per unlisted word, LINE:COLUMN: WORD as written, in text order; an inner apostrophe "
         "belongs to the word",
         "cat\r\ndon\r\nmat\r\non\r\nsat\r\nt\r\n",
         "",
         kBook,
         "",
         {},
         0,
         "1:1: Teh\n3:6: teh\n3:15: don't\n4:1: wrod\n",
         ""},
        {"the user list counts",
         "cat\r\ndon\r\nmat\r\non\r\nsat\r\n",
         "teh\r\ndon't\r\n",
         kBook,
         "",
         {},
         0,
         "4:1: wrod\n",
         ""},
        {"a Doc file is read as a book", "cat\r\n", "", "pdb", "", {}, 0, "1:5: wrod\n", ""},
        {"no unlisted word: nothing printed", "cat\r\n", "", "cat\r\n", "", {}, 0, "", ""},
        {"english.dic of 0 bytes", "", "", kBook, "", {}, 1, "", "varnel-batch: no dictionary loaded\n"},
        {"english.dic missing", "-", "", kBook, "", {}, 1, "", "varnel-batch: no dictionary loaded\n"},
        {"a second INPUT is a usage error", "cat\r\n", "", kBook, "", {"@book"}, 2, "", "one INPUT"},
        {"an OUTPUT format with --check-spelling is a usage error",
         "cat\r\n",
         "",
         kBook,
         "",
         {"--suggest", "--to", "txt"},
         2,
         "",
         "only --from"},
    };
    // Each row gets its own TempDir, so word lists written for one row never reach the next.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir dir;
        std::filesystem::create_directories(dir.File("data"));
        // A main list of "" still writes a 0-byte file, unlike "-". Both rows expect status 1 and
        // "no dictionary loaded".
        if (r.mainList != "-") WriteFileAtomic(dir.File("data/english.dic"), r.mainList);
        if (!r.userList.empty()) WriteFileAtomic(dir.File("data/user.dic"), r.userList);
        std::string book = dir.File("book");
        if (r.input == "pdb") {
            book += ".pdb";
            // The Doc file's text holds only "cat" and "wrod", so with "cat" listed the single
            // report is 1:5: wrod.
            TDocFile::CreateNew(book, "book", true).SaveText("cat wrod\r\n");
        } else {
            WriteFileAtomic(book, r.input);
        }
        std::vector<std::string> args{"--data", dir.File("data"), "--check-spelling", book};
        // "@book" turns into the same path again, which gives two INPUTs and exit status 2.
        for (const auto& e : r.extra) args.push_back(e == "@book" ? book : e);
        const Outcome o = RunBatch(dir, args);
        EXPECT_EQ(o.status, r.status) << o.err;
        // Escaped shows CR and LF, so a stray line end shows up in the failure message.
        EXPECT_EQ(Escaped(o.out), Escaped(r.out));
        // find("") returns 0, so this check passes for any stderr when errHas is empty. The next
        // lines then require stderr to be empty instead.
        EXPECT_NE(o.err.find(r.errHas), std::string::npos) << o.err;
        if (r.errHas.empty()) {
            EXPECT_EQ(o.err, "");
        }
    }
}

// With --suggest each report line gains " -> " followed by corrections, which are separated by ",
// ".
TEST(SpellBatch, SuggestAppendsCorrections) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("data"));
    WriteFileAtomic(dir.File("data/english.dic"), "cat\r\n");
    WriteFileAtomic(dir.File("book.txt"), "cat wrod\r\n");
    const Outcome o =
        RunBatch(dir, {"--data", dir.File("data"), "--check-spelling", dir.File("book.txt"), "--suggest"});
    EXPECT_EQ(o.status, 0) << o.err;
    // Without the system's Hunspell en_US dictionary there is nothing to suggest from, so the line
    // ends right after "-> ".
    if (!FileExists("/usr/share/hunspell/en_US.dic")) {
        EXPECT_EQ(o.out, "1:5: wrod -> \n");
        return;
    }
    // rfind with position 0 only matches at the start, so this is a starts-with test.
    ASSERT_EQ(o.out.rfind("1:5: wrod -> ", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("word"), std::string::npos) << o.out;
    // ", " only appears when two or more corrections were printed.
    EXPECT_NE(o.out.find(", "), std::string::npos) << o.out;
}

}  // namespace
}  // namespace varnel
