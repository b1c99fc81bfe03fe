// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// varnel-batch with recipes, dry runs and many books: the real executable on
// real folders, every file it leaves behind checked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "TestSupport.h"
#include "core/FileIO.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using test::Escaped;
using test::Outcome;
using test::RunProgram;
using test::TempDir;

const std::string kBatch = VARNEL_BATCH_EXE;

// Parent folders are created first; the path is taken whole, not relative to a TempDir.
void Put(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    WriteFileAtomic(path, bytes);
}

// Every regular file below `root` with its bytes, by relative path.
std::map<std::string, std::string> Tree(const std::string& root) {
    std::map<std::string, std::string> out;
    // A missing root gives an empty map, so comparing two trees that were never made would pass as
    // equal.
    if (!fs::exists(root)) return out;
    // Only regular files are kept, so folders are left out. The map is sorted by relative path,
    // which fixes the order of the name lists built from it.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out[fs::relative(e.path(), root).string()] = ReadFileBytes(e.path().string());
    return out;
}

// A scanned page: hard-wrapped lines, spaces at the ends, hyphens at line ends.
const std::string kScan =
    "  The quick brown fox jum-  \r\nped over the lazy dog.   \r\n\r\n\r\n"
    "A second para-\r\ngraph, wrapped  \r\nby hand.\r\n";

// The recipe's steps run where --recipe stands, between Remove Extra Blank Lines and the later
// --replace-all. The line "# Remove Blank Lines" is a comment and is not run, which is why
// byOptions has no matching step.
TEST(RecipeBatch, ARecipeGivesTheSameBytesAsTheSameOptions) {
    TempDir dir;
    Put(dir.File("book.txt"), kScan);
    Put(dir.File("tidy.recipe"),
        "# a scanned book\nTrim Spaces\nReplace All \"-^p\" \"\"\n# Remove Blank Lines\nJoin Lines\n");
    Outcome byRecipe = RunProgram(
        kBatch, {"--run", "Remove Extra Blank Lines", "--recipe", dir.File("tidy.recipe"), "--replace-all",
                 "by", "BY", "--match-case", dir.File("book.txt"), dir.File("a.txt")});
    Outcome byOptions =
        RunProgram(kBatch, {"--run", "Remove Extra Blank Lines", "--run", "Trim Spaces", "--replace-all",
                            "-^p", "", "--run", "Join Lines", "--replace-all", "by", "BY", "--match-case",
                            dir.File("book.txt"), dir.File("b.txt")});
    ASSERT_EQ(byRecipe.status, 0) << byRecipe.err;
    ASSERT_EQ(byOptions.status, 0) << byOptions.err;
    const std::string a = ReadFileBytes(dir.File("a.txt"));
    // Escaped makes line ends visible when the comparison fails.
    EXPECT_EQ(Escaped(a), Escaped(ReadFileBytes(dir.File("b.txt"))));
    // Guards against both runs passing only because neither changed anything.
    EXPECT_NE(a, kScan);
}

TEST(RecipeBatch, ABadRecipeStopsBeforeAnyStepRuns) {
    TempDir dir;
    Put(dir.File("book.txt"), kScan);
    struct Case {
        const char* name;
        std::string recipe;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"unknown step on line 3", "Trim Spaces\n\nJion Lines\n",
         "bad.recipe: line 3: unknown step 'Jion Lines'"},
        {"unclosed quote", "Replace All \"a\" \"b\n",
         "bad.recipe: line 1: Replace All's replace text has no closing quote"},
        {"empty file", "", "bad.recipe: the recipe has no steps"},
        {"every step switched off", "# Join Lines\n", "bad.recipe: the recipe has no steps"},
        {"binary",
         std::string("\x7F"
                     "ELF\0\0\0",
                     7),
         "bad.recipe: not a recipe: the file holds a NUL byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same bad.recipe is overwritten for each case, and out.txt must be absent after every
        // run.
        Put(dir.File("bad.recipe"), c.recipe);
        Outcome r = RunProgram(
            kBatch, {"--recipe", dir.File("bad.recipe"), dir.File("book.txt"), dir.File("out.txt")});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir.File("out.txt")));
    }
    // A recipe file that does not exist also exits with 2, and the message names the file.
    Outcome missing =
        RunProgram(kBatch, {"--recipe", dir.File("none.recipe"), dir.File("book.txt"), dir.File("out.txt")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("none.recipe"), std::string::npos) << missing.err;
}

TEST(RecipeBatch, DryRunDiffPatchedIntoTheInputIsTheRealOutput) {
    TempDir dir;
    Put(dir.File("join.recipe"), "Trim Spaces\nReplace All \"-^p\" \"\"\nJoin Lines\n");
    struct Case {
        const char* name;
        std::string input, output, bytes;
        std::vector<std::string> extra;
    };
    std::string book = test::MakeBook(30000, 3);
    const std::vector<Case> cases = {
        {"CR LF book to plain text", "scan.txt", "scan-out.txt", kScan, {}},
        {"LF book without a final line end", "lf.txt", "lf-out.txt", "one-\ntwo  \n\nthree", {}},
        {"UTF-8 book kept UTF-8", "u.txt", "u-out.txt", "caf\xC3\xA9 au-\r\nlait\r\n", {}},
        {"plain text to HTML", "h.txt", "h-out.htm", "a\r\nb\r\n\r\nc\r\n", {}},
        {"generated book, Windows-1252 written",
         "g.txt",
         "g-out.txt",
         book + "\xE9t\xE9\r\n",
         {"--to-encoding", "cp1252"}},
        {"nothing to change", "same.txt", "same-out.txt", "plain line\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = dir.File(c.input), out = dir.File(c.output);
        Put(in, c.bytes);
        // The input's modification time is compared to the nanosecond, so a dry run may not even
        // rewrite the input with the same bytes.
        struct stat before {};
        ASSERT_EQ(::stat(in.c_str(), &before), 0);
        std::vector<std::string> args = {"--recipe", dir.File("join.recipe"), "--dry-run"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.insert(args.end(), {in, out});
        Outcome dry = RunProgram(kBatch, args);
        ASSERT_EQ(dry.status, 0) << dry.err;
        EXPECT_FALSE(fs::exists(out)) << "a dry run writes nothing";
        EXPECT_EQ(ReadFileBytes(in), c.bytes);
        struct stat after {};
        ASSERT_EQ(::stat(in.c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        // One count line per step on standard error.
        EXPECT_NE(dry.err.find(c.input + ": Trim Spaces: "), std::string::npos) << dry.err;
        EXPECT_NE(dry.err.find(c.input + ": Replace All \"-^p\" by \"\": "), std::string::npos) << dry.err;
        EXPECT_NE(dry.err.find(c.input + ": Join Lines: "), std::string::npos) << dry.err;

        // Index 2 is "--dry-run", after "--recipe" and its path. Any extra options and the two
        // paths stay as they were.
        args.erase(args.begin() + 2);  // the real run
        Outcome real = RunProgram(kBatch, args);
        ASSERT_EQ(real.status, 0) << real.err;
        const std::string written = ReadFileBytes(out);
        // An empty standard output from the dry run means no diff, so the real output must equal
        // the input byte for byte.
        if (dry.out.empty()) {
            EXPECT_EQ(Escaped(written), Escaped(c.bytes));
            continue;
        }
        // The dry run's standard output is a diff. patch -o writes the patched input to a new
        // file, which must match the real run's output exactly.
        Put(dir.File("diff"), dry.out);
        Outcome patched =
            RunProgram("/usr/bin/patch", {"-s", "-o", dir.File("patched"), in, dir.File("diff")});
        ASSERT_EQ(patched.status, 0) << patched.out << patched.err;
        EXPECT_EQ(Escaped(ReadFileBytes(dir.File("patched"))), Escaped(written));
    }
    // The steps' counts: a replacement count for Replace All.
    Put(dir.File("two.txt"), "a-\r\nb-\r\nc\r\n");
    // No output path is given, so this run is a dry run only.
    Outcome counted =
        RunProgram(kBatch, {"--recipe", dir.File("join.recipe"), "--dry-run", dir.File("two.txt")});
    EXPECT_NE(counted.err.find("two.txt: Replace All \"-^p\" by \"\": 2 replaced, 3 lines out, 1 in"),
              std::string::npos)
        << counted.err;
}

// A folder of books with the trouble a real one has: books in sub-folders, a
// broken book, a FIFO and a link that loops back to the folder.
void MakeLibrary(const std::string& root) {
    Put(root + "/a.txt", kScan);
    Put(root + "/shelf/b.txt", test::MakeBook(20000, 4));
    Put(root + "/shelf/deep/c.htm", "<body><p>one-</p>\n<p>two</p></body>\n");
    Put(root + "/shelf/deep/d.txt", "short  \r\nbook-\r\nend\r\n");
    // notes.jpg is neither written nor given a summary row, so the summary holds six books and not
    // seven.
    Put(root + "/bad.pdb", "not a palm database");
    Put(root + "/notes.jpg", "\xFF\xD8 not a book");
    ::mkfifo((root + "/pipe.txt").c_str(), 0644);
    // A link back to the library's root: following it would walk the same folders again.
    fs::create_directory_symlink("..", root + "/shelf/loop");
}

TEST(RecipeBatch, ManyBooksGoOnPastABadOneAndGiveTheSameFilesForAnyJobs) {
    TempDir dir;
    const std::string lib = dir.File("lib");
    MakeLibrary(lib);
    Put(dir.File("tidy.recipe"), "Trim Spaces\nReplace All \"-^p\" \"\"\nJoin Lines\n");
    std::map<std::string, std::string> first;
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        // Each jobs count writes to its own folder, out1 or out3, while both runs overwrite the
        // same summary.tsv.
        const std::string out = dir.File(std::string("out") + jobs);
        fs::create_directory(out);
        Outcome r = RunProgram(kBatch, {"-r", "--recipe", dir.File("tidy.recipe"), "--to", "txt", "--out-dir",
                                        out, "--jobs", jobs, "--summary", dir.File("summary.tsv"), lib});
        // The bad book and the FIFO make the status 1, while the good books are still written.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("bad.pdb: Not a Palm database"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("pipe.txt: Not a regular file"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("shelf/loop: a link to a folder; not followed"), std::string::npos) << r.err;
        const auto files = Tree(out);
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files) names.push_back(name);
        // c.htm comes out as c.txt because of --to txt. Neither bad book has an output.
        EXPECT_EQ(names,
                  (std::vector<std::string>{"a.txt", "shelf/b.txt", "shelf/deep/c.txt", "shelf/deep/d.txt"}));
        // d.txt traced through the recipe: Trim Spaces gives "short\r\nbook-\r\nend\r\n", Replace
        // All removes "-\r\n" to give "short\r\nbookend\r\n", and Join Lines gives "short
        // bookend\r\n".
        EXPECT_EQ(Escaped(files.at("shelf/deep/d.txt")), "short bookend\\r\\n");
        // The first round's files are kept so the later round is compared with them.
        if (first.empty())
            first = files;
        else
            EXPECT_TRUE(files == first) << "the outputs differ between --jobs 1 and --jobs 3";

        // The summary: a header and one row per book, in the order listed.
        const std::string tsv = ReadFileBytes(dir.File("summary.tsv"));
        std::vector<std::string> rows;
        // A final piece without '\n' is taken whole, and a trailing '\n' ends the loop without
        // adding an empty row.
        for (std::size_t at = 0, end; at < tsv.size(); at = end + 1) {
            end = tsv.find('\n', at);
            if (end == std::string::npos) end = tsv.size();
            rows.push_back(tsv.substr(at, end - at));
        }
        // A header plus six books: a, bad, pipe, and b, c, d in the shelf folders.
        ASSERT_EQ(rows.size(), 7u) << tsv;
        EXPECT_EQ(rows[0], "input\toutput\tstatus\treason\tbytes_in\tbytes_out\tseconds");
        // rfind at position 0 is a starts-with test. bytes_in must be kScan's size, while
        // bytes_out and seconds are left unchecked.
        EXPECT_EQ(
            rows[1].rfind(lib + "/a.txt\t" + out + "/a.txt\tok\t\t" + std::to_string(kScan.size()) + "\t", 0),
            0u)
            << rows[1];
        // A failed book still lists the output it would have had, here bad.txt.
        EXPECT_NE(rows[2].find("/bad.pdb\t" + out + "/bad.txt\tfailed\tNot a Palm database"),
                  std::string::npos)
            << rows[2];
        EXPECT_NE(rows[3].find("/pipe.txt\t" + out + "/pipe.txt\tfailed\tNot a regular file"),
                  std::string::npos)
            << rows[3];
    }
}

// The output folder lies inside the input folder. The second round must not treat tidy/a.txt as a
// book, which would add tidy/tidy/a.txt.
TEST(RecipeBatch, AnOutputFolderInsideTheInputIsNeverRead) {
    TempDir dir;
    const std::string lib = dir.File("lib");
    Put(lib + "/a.txt", kScan);
    Put(lib + "/sub/b.txt", "b  \r\n");
    fs::create_directory(lib + "/tidy");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Outcome r = RunProgram(
            kBatch, {"-r", "--run", "Trim Spaces", "--to", "txt", "--out-dir", lib + "/tidy", lib});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> names;
        for (const auto& [name, bytes] : Tree(lib)) names.push_back(name);
        EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub/b.txt", "tidy/a.txt", "tidy/sub/b.txt"}));
    }
}

// With --to txt, x/a.txt and x/a.htm both map to out/x/a.txt. Only that pair is refused: b.txt is
// still written and the status is 1.
TEST(RecipeBatch, TwoBooksForOneOutputAreRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    Put(dir.File("lib/x/a.txt"), "1\r\n");
    Put(dir.File("lib/x/a.htm"), "<body>2</body>\n");
    Put(dir.File("lib/b.txt"), "3\r\n");
    fs::create_directory(dir.File("out"));
    Outcome r = RunProgram(kBatch, {"-r", "--to", "txt", "--out-dir", dir.File("out"), dir.File("lib")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none is written"), std::string::npos) << r.err;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Tree(dir.File("out"))) names.push_back(name);
    EXPECT_EQ(names, std::vector<std::string>{"b.txt"});

    // An output that is its own input is not written over.
    Outcome self = RunProgram(kBatch, {"-r", "--run", "Trim Spaces", "--to", "txt", "--out-dir",
                                       dir.File("lib"), dir.File("lib/b.txt")});
    EXPECT_EQ(self.status, 1);
    EXPECT_NE(self.err.find("is one of the inputs; not overwritten"), std::string::npos) << self.err;
    EXPECT_EQ(ReadFileBytes(dir.File("lib/b.txt")), "3\r\n");
}

TEST(RecipeBatch, GnuParallelGivesTheSameFilesAsJobs) {
    // Skips when GNU parallel cannot be run.
    if (::access("/usr/bin/parallel", X_OK) != 0) VARNEL_SKIP_UNLESS_CI("GNU parallel is not installed");
    TempDir dir;
    const std::string lib = dir.File("lib");
    Put(lib + "/a.txt", kScan);
    Put(lib + "/shelf/b.txt", test::MakeBook(20000, 4));
    Put(lib + "/shelf/deep/d.txt", "short  \r\nbook-\r\nend\r\n");
    Put(dir.File("tidy.recipe"), "Trim Spaces\nReplace All \"-^p\" \"\"\nJoin Lines\n");
    fs::create_directory(dir.File("jobs"));
    // The reference run: one varnel-batch over the whole folder into jobs.
    Outcome jobs = RunProgram(kBatch, {"-r", "--recipe", dir.File("tidy.recipe"), "--to", "txt", "--out-dir",
                                       dir.File("jobs"), lib});
    ASSERT_EQ(jobs.status, 0) << jobs.err;
    // The README's example: each book one job, its folder made first.
    const std::string script = "cd '" + lib +
                               "' && find . -name '*.txt' | parallel --will-cite 'mkdir -p ../par/{//} && '" +
                               kBatch + "' --recipe ../tidy.recipe {} ../par/{}'";
    Outcome par = RunProgram("/bin/bash", {"-c", script});
    ASSERT_EQ(par.status, 0) << par.out << par.err;
    // Makes sure the next comparison is not between two empty trees.
    EXPECT_FALSE(Tree(dir.File("jobs")).empty());
    EXPECT_TRUE(Tree(dir.File("par")) == Tree(dir.File("jobs")));
}

}  // namespace
}  // namespace varnel
