// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// varnel-batch --check KIND: the real executable on small books.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "TestSupport.h"
#include "core/FileIO.h"

namespace varnel {
namespace {

using test::Escaped;
using test::Outcome;
using test::TempDir;

// Each row runs the real executable in a fresh folder; in the first row the unclosed quote is at
// column 10 because "He said, " takes nine characters, and the context shows the tab turned into a
// space and CRLF into \n.
TEST(CheckBatch, KindsUsageAndData) {
    struct Row {
        const char* name;
        std::vector<std::string> args;  // "@book" is the book, "@data" a data folder of the test's own
        std::string book;
        // Rows expect 0 whether or not findings are printed, 1 when scannos.txt is refused, and 2
        // for argument errors such as an unknown kind or a second INPUT.
        int status;
        // out must match standard output exactly, while errHas only needs to occur somewhere in
        // standard error.
        std::string out, errHas;
    } rows[] = {
        {"quotes: one finding a line, LINE TAB COLUMN TAB KIND TAB MESSAGE TAB CONTEXT",
         {"--check", "quotes", "@book"},
         "Fine.\r\nHe said, \"go\tnow.\r\n",
         0,
         "2\t10\tquotes\tquotation not closed by the end of its paragraph\tHe said, \"go now.\n",
         ""},
        {"the kind's letter case is free; a clean book prints nothing",
         {"--check", "QUOTES", "@book"},
         "\"Yes.\"\r\n",
         0,
         "",
         ""},
        {"encoding: mojibake in a UTF-8 book",
         {"--check", "encoding", "@book"},
         "Caf\xC3\x83\xC2\xA9\n",
         0,
         "1\t4\tencoding\tmojibake: \"\xC3\x83\xC2\xA9\" is \"\xC3\xA9\" in UTF-8 read as "
         "Windows-1252\tCaf\xC3\x83\xC2\xA9\n",
         ""},
        {"hyphens",
         {"--check", "hyphens", "@book"},
         "to-day\ntoday\n",
         0,
         "1\t1\thyphens\twritten in 2 forms: \"to-day\" 1, \"today\" 1\tto-day\n"
         "2\t1\thyphens\twritten in 2 forms: \"to-day\" 1, \"today\" 1\ttoday\n",
         ""},
        {"spelling through the spell checker's lists",
         {"--data", "@data", "--check", "spelling", "@book"},
         "cat wrod\n",
         0,
         "1\t5\tspelling\t\"wrod\" is in neither word list\tcat wrod\n",
         ""},
        {"scannos without scannos.txt: a note, the check still runs",
         {"--data", "@data", "--check", "scannos", "@book"},
         "the cat and tbe cat\n",
         0,
         "1\t13\tscannos\t\"tbe\": probably \"the\"\tthe cat and tbe cat\n",
         "scannos.txt not found"},
        {"scannos.txt over 4 MiB is refused",
         {"--data", "@data", "--check", "scannos", "@book"},
         "the\n",
         1,
         "",
         "scannos.txt is too large"},
        {"an unknown kind",
         {"--check", "grammar", "@book"},
         "x\n",
         2,
         "",
         "--check takes quotes, scannos, hyphens, encoding, spelling, not 'grammar'"},
        {"no other steps",
         {"--check", "quotes", "--run", "Trim Spaces", "@book"},
         "x\n",
         2,
         "",
         "--check takes only"},
        {"one INPUT", {"--check", "quotes", "@book", "@book"}, "x\n", 2, "", "one INPUT"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir dir;
        std::filesystem::create_directories(dir.File("data"));
        // Every row gets the same dictionary, so in the spelling row "cat" passes and only "wrod"
        // is reported, at column 5.
        WriteFileAtomic(dir.File("data/english.dic"), "cat\r\nthe\r\nand\r\n");
        // (4u << 20) + 1 is 4,194,305 bytes, one past 4 MiB; no other row writes scannos.txt,
        // which is why the scannos row expects a not-found note yet still exits 0.
        if (std::string(r.name).find("4 MiB") != std::string::npos)
            WriteFileAtomic(dir.File("data/scannos.txt"), std::string((4u << 20) + 1, 'a'));
        WriteFileAtomic(dir.File("book.txt"), r.book);
        std::vector<std::string> args;
        for (const auto& a : r.args)
            args.push_back(a == "@book" ? dir.File("book.txt") : a == "@data" ? dir.File("data") : a);
        const Outcome o = test::RunProgram(VARNEL_BATCH_EXE, args);
        EXPECT_EQ(o.status, r.status) << o.err;
        EXPECT_EQ(Escaped(o.out), Escaped(r.out));
        EXPECT_NE(o.err.find(r.errHas), std::string::npos) << o.err;
        // find of an empty string returns 0, so the check above passes for any error text; rows
        // with an empty errHas therefore need this exact test that standard error is empty.
        if (r.errHas.empty()) {
            EXPECT_EQ(o.err, "");
        }
    }
}

TEST(CheckBatch, RepairEncodingIsARunnableCommand) {
    const Outcome list = test::RunProgram(VARNEL_BATCH_EXE, {"--list"});
    // The trailing \n requires Repair Encoding to end its line in the list, so a longer name that
    // merely starts with it does not match.
    EXPECT_NE(list.out.find("Repair Encoding\n"), std::string::npos);
    TempDir dir;
    WriteFileAtomic(dir.File("good.txt"), "Caf\xC3\xA9 \xE2\x80\x94 fine\r\n");
    const Outcome o =
        test::RunProgram(VARNEL_BATCH_EXE, {"--run", "Repair Encoding", dir.File("good.txt"), "-"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Escaped(o.out), Escaped("Caf\xC3\xA9 \xE2\x80\x94 fine\r\n")) << "good text is left alone";
    // Each non-ASCII run here is UTF-8 text that was read as Windows-1252 and written out again;
    // the expected output below has each run restored to its original bytes, with the CRLF kept.
    WriteFileAtomic(dir.File("bad.txt"),
                    "Caf\xC3\x83\xC2\xA9 \xC3\xA2\xE2\x82\xAC\xC5\x93Hi\xC3\xA2\xE2\x82\xAC\xC2\x9D\r\n");
    const Outcome r =
        test::RunProgram(VARNEL_BATCH_EXE, {"--run", "Repair Encoding", dir.File("bad.txt"), "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Escaped(r.out), Escaped("Caf\xC3\xA9 \xE2\x80\x9CHi\xE2\x80\x9D\r\n"));
}

}  // namespace
}  // namespace varnel
