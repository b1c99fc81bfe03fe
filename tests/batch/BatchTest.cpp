// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// varnel-batch end to end: the real executable run on files in a fresh
// folder, its standard output, standard error, exit status and every file it
// leaves behind checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRunner.h"
#include "TestSupport.h"
#include "core/CommandTable.h"
#include "core/FileIO.h"
#include "formats/DocFile.h"
#include "formats/OpenSave.h"
#include "formats/Renderers.h"

extern char** environ;

namespace varnel {
namespace {

namespace fs = std::filesystem;
using test::Escaped;
using test::Outcome;
using test::RunProgram;
using test::TempDir;

// The executable under test, its path fixed at build time. Every run in this file goes through it.
const std::string kBatch = VARNEL_BATCH_EXE;
// Ends in '/', so file names are appended directly, as in kProgramData + "header.htm". Cases
// without --data expect the headers from this folder.
const std::string kProgramData = std::string(VARNEL_TEST_DATA_DIR) + "/";

// "@name" stands for the file `name` in `dir`.
std::vector<std::string> Expand(const std::vector<std::string>& args, const TempDir& dir) {
    // Only an argument longer than one character that starts with '@' is rewritten. "@in.txt"
    // becomes dir.File("in.txt"), while "-", a lone "@" and options such as "--data" pass through
    // unchanged.
    std::vector<std::string> out;
    for (const auto& a : args) out.push_back(a.size() > 1 && a[0] == '@' ? dir.File(a.substr(1)) : a);
    return out;
}

Outcome RunBatch(const std::vector<std::string>& args, const TempDir& dir) {
    // Every table case, and most single tests, start the program through this.
    return RunProgram(kBatch, Expand(args, dir));
}

// Every regular file below `dir`, by its path relative to `dir`.
std::set<std::string> FilesIn(const TempDir& dir) {
    std::set<std::string> out;
    // Only regular files are listed, so folders made with "x/" never appear. Any leftover
    // temporary file anywhere below dir does appear. The relative paths, such as "o/a.pdb", match
    // the names the cases use.
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir.path()).string());
    return out;
}

void Put(const TempDir& dir, const std::string& name, const std::string& bytes) {
    // A name ending in '/' makes a folder and its parents instead of a file. This is how cases
    // make "o/", or an OUTPUT that is a folder.
    if (!name.empty() && name.back() == '/') {
        fs::create_directories(dir.File(name));
        return;
    }
    // Parents are made first, so names such as "x/a.txt" or "data/header.htm" can be written in
    // one step.
    fs::create_directories(fs::path(dir.File(name)).parent_path());
    WriteFileAtomic(dir.File(name), bytes);
}

// The bytes of a compressed Doc file holding `text`, as Save As writes it.
std::string DocBytes(const std::string& text) {
    // Saves into a folder of its own and returns the bytes, so a case can place them under any
    // name, such as "IN.PDB" or "book" with no extension.
    TempDir dir;
    TDocFile::CreateNew(dir.File("book.pdb"), "book", true).SaveText(text);
    return ReadFileBytes(dir.File("book.pdb"));
}

std::string DocText(const std::string& path) {
    // Used wherever a Doc file is checked by its decoded text rather than its bytes.
    return TDocFile::CreateFromFile(path).GetText();
}

// A Doc file whose type is not the Doc file's ("ABCD" over "TEXt").
std::string WrongTypeDoc() {
    // Starts from a valid Doc file so that only these four bytes at offset 60 differ. The run must
    // then fail on the type, not on a damaged database.
    std::string bytes = DocBytes("text\r\n");
    bytes.replace(60, 4, "ABCD");
    return bytes;
}

// A Doc file cut in half: its last text records lie past its end.
std::string CutDoc() {
    // The file error case expects exactly "2 of 3 text records (4558 bytes of text)" missing for
    // this book and this cut. Changing the book's size or the halving changes that message.
    std::string bytes = DocBytes(test::MakeBook(9000));
    bytes.resize(bytes.size() / 2);
    return bytes;
}

std::size_t LineCount(const std::string& s) {
    // Counts '\n' only. errLines relies on each message line ending in a newline.
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

// One file that a case expects to find after the run.
struct Expected {
    std::string name;
    std::string bytes;     // the file's bytes; for a Doc file its text
    bool palmDoc = false;  // read the file as a Doc file
};

// One run of the program: the folder it starts with, its arguments, and everything it must leave.
// The tables fill it in field order, so a case may leave off errLines to get 0.
struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // made before the run; "x/" a folder
    std::vector<std::string> args;
    int status;
    // nullopt skips the check. The tables give "" to require empty standard output.
    std::optional<std::string> out;   // standard output, exactly
    std::vector<Expected> written;    // files the run leaves, besides `files` unchanged
    std::vector<std::string> errHas;  // each in standard error; none: standard error empty
    std::size_t errLines = 0;         // when not 0: standard error has this many lines
};

// Short headers placed under data/. The expected kParaHtml and kParaRtf begin with exactly these
// bytes.
const std::string kTinyHtmlHeader = "<HTML>\r\n";
const std::string kTinyRtfHeader = "{\\rtf1{\\fonttbl{\\f0 Times;}}\r\n";
// The two header files, for cases that pass --data @data.
const std::pair<std::string, std::string> kData[] = {{"data/header.htm", kTinyHtmlHeader},
                                                     {"data/header.rtf", kTinyRtfHeader}};

// Two paragraphs split by an empty line. kParaHtml makes each paragraph a <P> with <BR> between
// its lines; kParaRtf ends every line with \par, the empty one included.
const std::string kPara = "One line\r\nsecond\r\n\r\nTwo\r\n";
const std::string kParaHtml =
    "<HTML>\r\n<BODY>\r\n<P>One line<BR>\r\nsecond</P>\r\n<P>Two<BR>\r\n</P>\r\n</BODY></HTML>\r\n";
const std::string kParaRtf =
    "{\\rtf1{\\fonttbl{\\f0 Times;}}One line\\par\r\nsecond\\par\r\n\\par\r\nTwo\\par\r\n}\r\n";

// The earlier bytes of an OUTPUT that a failed run must leave alone.
const std::string kEarlierOutput = "an earlier OUTPUT\r\n";

// ---- formats by extension and by option ----
std::vector<Case> FormatCases() {
    // Built once and shared by the Doc cases, whose expected text is this book itself.
    const std::string book = test::MakeBook(20000, 3);
    // In the first case, "a\nb\rc" becomes "a\nb\nc": the first line ends in LF, so the CR after b
    // is written as LF, and c, which had no line end, gets none.
    std::vector<Case> cases = {
        {"plain text in, plain text out: lines end as the input's first line end, the last as it did",
         {{"in.txt", "a\nb\rc"}},
         {"@in.txt", "@out.txt"},
         0,
         "",
         {{"out.txt", "a\nb\nc"}},
         {}},
        {"an unknown extension is plain text, written under exactly its name",
         {{"in.md", "# A\r\n"}},
         {"@in.md", "@out.text"},
         0,
         "",
         {{"out.text", "# A\r\n"}},
         {}},
        {".PDB in capitals is a Doc file, both ways",
         {{"IN.PDB", DocBytes(book)}},
         {"@IN.PDB", "@OUT.PDB"},
         0,
         "",
         {{"OUT.PDB", book, true}},
         {}},
        {"a Doc file to plain text",
         {{"in.pdb", DocBytes(book)}},
         {"@in.pdb", "@out.txt"},
         0,
         "",
         {{"out.txt", book}},
         {}},
        {".htm output: the text under header.htm from --data",
         {kData[0], kData[1], {"in.txt", kPara}},
         {"--data", "@data", "@in.txt", "@out.htm"},
         0,
         "",
         {{"out.htm", kParaHtml}},
         {}},
        {".HTML output is HTML too",
         {kData[0], kData[1], {"in.txt", kPara}},
         {"--data", "@data", "@in.txt", "@out.HTML"},
         0,
         "",
         {{"out.HTML", kParaHtml}},
         {}},
        {".rtf output: the text under header.rtf from --data",
         {kData[0], kData[1], {"in.txt", kPara}},
         {"--data", "@data/", "@in.txt", "@out.Rtf"},
         0,
         "",
         {{"out.Rtf", kParaRtf}},
         {}},
        {".Html input: head and tags go as Open does",
         {{"in.Html", "<html><head><title>x</title></head><body><p>One</p>Two<br>Three</body></html>\r\n"}},
         {"@in.Html", "-"},
         0,
         "One\r\n\r\nTwo\r\nThree\r\n",
         {},
         {}},
        {".rtf input: header groups and paragraph marks go as Open does",
         {{"in.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\r\nOne\\par\r\nTwo\\par\r\n}"}},
         {"@in.rtf", "-"},
         0,
         "One\r\nTwo\r\n\r\n",
         {},
         {}},
        {"--from and --to win over the extensions",
         {kData[0], kData[1], {"in.dat", kParaHtml}},
         {"--from", "htm", "--to", "RTF", "--data", "@data", "@in.dat", "@out.txt"},
         0,
         "",
         {{"out.txt",
           "{\\rtf1{\\fonttbl{\\f0 Times;}}One line\\par\r\nsecond\\par\r\n\\par\r\nTwo\\par\r\n"
           "\\par\r\n\\par\r\n\\par\r\n}\r\n"}},
         {}},
        {"--from pdb reads the name as given, no extension added",
         {{"book", DocBytes(kPara)}},
         {"--from", "pdb", "@book", "-"},
         0,
         kPara,
         {},
         {}},
        {"--to pdb writes a Doc file under a .txt name",
         {{"in.txt", kPara}},
         {"--to", "pdb", "@in.txt", "@out.txt"},
         0,
         "",
         {{"out.txt", kPara, true}},
         {}},
        {"the program's own folder is the default data folder",
         {{"in.txt", "x\r\n"}},
         {"@in.txt", "@out.htm"},
         0,
         "",
         {{"out.htm", Relined(ReadFileBytes(kProgramData + "header.htm")) +
                          "<BODY>\r\n<P>x<BR>\r\n</P>\r\n</BODY></HTML>\r\n"}},
         {}},
    };
    return cases;
}

// ---- standard output ----
std::vector<Case> StandardOutputCases() {
    // With "-" as OUTPUT and no --to, the text's bytes come out unchanged. With --to htm and no
    // --data, the header comes from kProgramData.
    std::vector<Case> cases = {
        {"- writes the text's bytes as they are without --to",
         {{"in.txt", kPara}},
         {"@in.txt", "-"},
         0,
         kPara,
         {},
         {}},
        {"- with --to htm writes the HTML file's bytes",
         {{"in.txt", "x\r\n"}},
         {"--to", "htm", "@in.txt", "-"},
         0,
         Relined(ReadFileBytes(kProgramData + "header.htm")) + "<BODY>\r\n<P>x<BR>\r\n</P>\r\n</BODY></HTML>\r\n",
         {},
         {}},
    };
    return cases;
}

// ---- commands ----
std::vector<Case> CommandCases() {
    // For "--select 5:8" on "aaa\r\nbbb\r\nccc\r\nddd\r\n": offset 5 is the first b, and 8
    // characters run through "bbb\r\nccc". So only that one line end is joined, giving "bbb ccc".
    std::vector<Case> cases = {
        {"--run by caption, & and letter case ignored",
         {{"in.txt", "aaa\r\nbbb\r\n"}},
         {"--run", "&join LINES", "@in.txt", "-"},
         0,
         "aaa bbb\r\n",
         {},
         {}},
        {"--select: the first command works on the selection only",
         {{"in.txt", "aaa\r\nbbb\r\nccc\r\nddd\r\n"}},
         {"--select", "5:8", "--run", "Join Lines", "@in.txt", "-"},
         0,
         "aaa\r\nbbb ccc\r\nddd\r\n",
         {},
         {}},
        {"--select: afterwards nothing is selected, the second command takes the whole text",
         {{"in.txt", "aaa\r\nbbb\r\n\r\nccc\r\n"}},
         {"--select", "0:3", "--run", "Remove Blank Lines", "--run", "Join Lines", "@in.txt", "-"},
         0,
         "aaa bbb ccc\r\n",
         {},
         {}},
        {"--select between CR and LF is taken literally",
         {{"in.txt", "ab\r\ncd\r\n"}},
         {"--select", "3:3", "--run", "Join Lines", "@in.txt", "-"},
         0,
         "ab\rcd\r\n",
         {},
         {}},
        {"several --run steps in the order given (blank lines out, then one after each)",
         {{"in.txt", "a\r\n\r\nb\r\n"}},
         {"--run", "Remove Blank Lines", "--run", "Add CR After Paragraph", "@in.txt", "-"},
         0,
         "a\r\n\r\nb\r\n\r\n",
         {},
         {}},
        {"several --run steps in the order given (the other order)",
         {{"in.txt", "a\r\n\r\nb\r\n"}},
         {"--run", "Add CR After Paragraph", "--run", "Remove Blank Lines", "@in.txt", "-"},
         0,
         "a\r\nb\r\n",
         {},
         {}},
        {"Indent reads varnel.ini from --data",
         {{"data/varnel.ini", "[Indent]\r\nUseTabs=1\r\n"}, {"in.txt", " a\r\n"}},
         {"--data", "@data", "--run", "Indent", "@in.txt", "-"},
         0,
         "\ta\r\n",
         {},
         {}},
    };
    return cases;
}

// ---- Replace All ----
std::vector<Case> ReplaceAllCases() {
    // ^p stands for a line end. Replacing "^p^p" by "^p" in "a\r\n\r\nb\r\n\r\n\r\nc\r\n" turns
    // the pair after a into one line end; after b the first two of three become one, leaving two.
    std::vector<Case> cases = {
        {"--replace-all -^p by nothing: FIND may begin with -",
         {{"in.txt", "wor-\r\nld\r\n"}},
         {"--replace-all", "-^p", "", "@in.txt", "-"},
         0,
         "world\r\n",
         {},
         {}},
        {"--replace-all ^p^p by ^p halves the runs of line ends",
         {{"in.txt", "a\r\n\r\nb\r\n\r\n\r\nc\r\n"}},
         {"--replace-all", "^p^p", "^p", "@in.txt", "-"},
         0,
         "a\r\nb\r\n\r\nc\r\n",
         {},
         {}},
        {"--replace-all REPLACE may look like an option",
         {{"in.txt", "a x\r\n"}},
         {"--replace-all", "x", "--run", "@in.txt", "-"},
         0,
         "a --run\r\n",
         {},
         {}},
        {"--match-case right after applies to that step only",
         {{"in.txt", "The the THE\r\n"}},
         {"--replace-all", "the", "X", "--match-case", "--replace-all", "THE", "Y", "@in.txt", "-"},
         0,
         "Y X Y\r\n",
         {},
         {}},
        {"without --match-case letter case is ignored",
         {{"in.txt", "The the\r\n"}},
         {"--replace-all", "The", "X", "@in.txt", "-"},
         0,
         "X X\r\n",
         {},
         {}},
        {"Replace All among the --run steps, in order (doubled line ends, then blank lines out)",
         {{"in.txt", "a\r\n\r\nb\r\n"}},
         {"--replace-all", "^p", "^p^p", "--run", "Remove Blank Lines", "@in.txt", "-"},
         0,
         "a\r\nb\r\n",
         {},
         {}},
    };
    return cases;
}

// ---- usage errors: exit 2, nothing written, an existing OUTPUT survives ----
std::vector<Case> UsageErrorCases() {
    // Cases that create out.txt with these bytes expect them back unchanged, because RunCases
    // compares every given file after the run.
    const std::string keep = kEarlierOutput;
    // Every case exits with 2. For "--select 3:3" on "abc\r\n", 3 + 3 = 6 passes the 5 characters,
    // so the error names the size. A start too large for any integer is rejected with the
    // START:LENGTH message.
    std::vector<Case> cases = {
        {"no arguments", {}, {}, 2, "", {}, {"INPUT and OUTPUT", "--help"}},
        {"INPUT without OUTPUT", {{"in.txt", "a\r\n"}}, {"@in.txt"}, 2, "", {}, {"INPUT and OUTPUT"}},
        {"three files without --out-dir",
         {{"in.txt", "a\r\n"}},
         {"@in.txt", "@b", "@c"},
         2,
         "",
         {},
         {"INPUT and OUTPUT"}},
        {"an unknown option",
         {{"in.txt", "a\r\n"}},
         {"--frob", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"'--frob'"}},
        {"an unknown format",
         {{"in.txt", "a\r\n"}},
         {"--to", "doc", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"'doc'"}},
        {"an unknown caption lists the near ones",
         {{"in.txt", "a\r\n"}, {"out.txt", keep}},
         {"--run", "Join Lnes", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"'Join Lnes'", "  Join Lines\n"}},
        {"a command that needs a dialog is refused",
         {{"in.txt", "a\r\n"}},
         {"--run", "Find", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"'Find'", "does not run here", "  Join Lines\n"}},
        {"Preferences is refused",
         {{"in.txt", "a\r\n"}},
         {"--run", "preferences", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"'preferences'"}},
        {"Replace is refused, pointing at --replace-all",
         {{"in.txt", "a\r\n"}},
         {"--run", "Replace", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"--replace-all"}},
        {"--select without a colon",
         {{"in.txt", "a\r\n"}},
         {"--select", "5", "@in.txt", "-"},
         2,
         "",
         {},
         {"START:LENGTH"}},
        {"--select with a negative start",
         {{"in.txt", "a\r\n"}},
         {"--select", "-1:2", "@in.txt", "-"},
         2,
         "",
         {},
         {"START:LENGTH"}},
        {"--select with a number beyond any size",
         {{"in.txt", "a\r\n"}},
         {"--select", "99999999999999999999999:0", "@in.txt", "-"},
         2,
         "",
         {},
         {"START:LENGTH"}},
        {"--select outside the text: the OUTPUT there survives",
         {{"in.txt", "abc\r\n"}, {"out.txt", keep}},
         {"--select", "3:3", "--run", "Join Lines", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"in.txt: --select 3:3 lies outside the text (5 characters)"},
         1},
        {"--match-case alone",
         {{"in.txt", "a\r\n"}},
         {"--match-case", "@in.txt", "-"},
         2,
         "",
         {},
         {"--match-case goes right after"}},
        {"--replace-all with FIND only",
         {{"in.txt", "a\r\n"}},
         {"@in.txt", "-", "--replace-all", "a"},
         2,
         "",
         {},
         {"FIND and REPLACE"}},
        {"--out-dir without --to",
         {{"in.txt", "a\r\n"}, {"o/", ""}},
         {"--out-dir", "@o", "@in.txt"},
         2,
         "",
         {},
         {"--to"}},
        {"--out-dir that does not exist",
         {{"in.txt", "a\r\n"}},
         {"--out-dir", "@nowhere", "--to", "txt", "@in.txt"},
         2,
         "",
         {},
         {"no such folder"}},
        {"--data that does not exist",
         {{"in.txt", "a\r\n"}},
         {"--data", "@nowhere", "@in.txt", "-"},
         2,
         "",
         {},
         {"no such folder"}},
        {"--data that names a file",
         {{"in.txt", "a\r\n"}, {"out.txt", keep}},
         {"--data", "@in.txt", "@in.txt", "@out.txt"},
         2,
         "",
         {},
         {"no such folder"}},
    };
    return cases;
}

// ---- files that cannot be read or written: exit 1, one line naming the file ----
std::vector<Case> FileErrorCases() {
    const std::string keep = kEarlierOutput;
    // Each case exits with 1, and errLines 1 allows a single line of standard error naming the
    // file.
    std::vector<Case> cases = {
        {"a missing INPUT",
         {},
         {"@gone.txt", "@out.txt"},
         1,
         "",
         {},
         {"gone.txt: Cannot open file", "No such file or directory"},
         1},
        {"a .pdb that is no Palm database: the OUTPUT there survives",
         {{"bad.pdb", "not a database at all"}, {"out.txt", keep}},
         {"@bad.pdb", "@out.txt"},
         1,
         "",
         {},
         {"bad.pdb: Not a Palm database or database corrupt"},
         1},
        {"a Palm database of another type",
         {{"other.pdb", WrongTypeDoc()}},
         {"@other.pdb", "@out.txt"},
         1,
         "",
         {},
         {"other.pdb: Not a valid Doc file"},
         1},
        {"a Doc file cut in half: nothing on standard output, and how much is missing",
         {{"cut.pdb", CutDoc()}},
         {"@cut.pdb", "-"},
         1,
         "",
         {},
         {"cut.pdb: Doc file cut short: 2 of 3 text records (4558 bytes of text) are missing"},
         1},
        {"an OUTPUT whose folder does not exist",
         {{"in.txt", "a\r\n"}},
         {"@in.txt", "@nowhere/out.pdb"},
         1,
         "",
         {},
         {"in.txt: Unable to write to ", "nowhere/out.pdb"},
         1},
        {"an OUTPUT that is a folder",
         {{"in.txt", "a\r\n"}, {"out.htm/", ""}},
         {"@in.txt", "@out.htm"},
         1,
         "",
         {},
         {"Unable to write to ", "out.htm"},
         1},
    };
    return cases;
}

// ---- many inputs ----
std::vector<Case> ManyInputCases() {
    // With --out-dir, each output takes the input's base name and the --to format's extension, so
    // b.HTM becomes o/b.pdb. A failing input is reported while the others are still written. The
    // status follows the failure: 1 for a file that cannot be read, 2 for --select 0:12 on
    // "b\r\n", which has only 3 characters.
    std::vector<Case> cases = {
        {"--out-dir: every INPUT under its own name with the format's extension",
         {{"a.txt", "aaa\r\n"}, {"b.HTM", "<body>bbb<br></body>\n"}, {"o/", ""}},
         {"--out-dir", "@o", "--to", "pdb", "@a.txt", "@b.HTM"},
         0,
         "",
         {{"o/a.pdb", "aaa\r\n", true}, {"o/b.pdb", "bbb\r\n\r\n", true}},
         {}},
        {"--out-dir: one bad file among good ones is reported, the rest go on",
         {{"a.txt", "aaa\r\n"}, {"bad.pdb", "junk"}, {"c.txt", "ccc\r\n"}, {"o/", ""}},
         {"--out-dir", "@o", "--to", "txt", "--run", "Join Lines", "@a.txt", "@bad.pdb", "@c.txt"},
         1,
         "",
         {{"o/a.txt", "aaa\r\n"}, {"o/c.txt", "ccc\r\n"}},
         {"bad.pdb: Not a Palm database or database corrupt"},
         1},
        {"--out-dir: two inputs of one name are both refused, the rest go on",
         {{"x/a.txt", "1\r\n"}, {"y/a.htm", "<body>2</body>\n"}, {"b.txt", "3\r\n"}, {"o/", ""}},
         {"--out-dir", "@o", "--to", "txt", "@x/a.txt", "@y/a.htm", "@b.txt"},
         1,
         "",
         {{"o/b.txt", "3\r\n"}},
         {"x/a.txt: ", "o/a.txt would hold each of 2 inputs (", "x/a.txt, ", "y/a.htm); none is written"},
         1},
        {"--out-dir: --select outside one book's text, the others are written",
         {{"a.txt", "aaaa\r\nbbbb\r\n"}, {"b.txt", "b\r\n"}, {"o/", ""}},
         {"--out-dir", "@o", "--to", "txt", "--select", "0:12", "--run", "Join Lines", "@a.txt", "@b.txt"},
         2,
         "",
         {{"o/a.txt", "aaaa bbbb\r\n"}},
         {"b.txt: --select 0:12 lies outside the text (3 characters)"},
         1},
    };
    return cases;
}

TEST(Batch, StandardInputAndOutputInEveryFormat) {
    TempDir dir;
    // \xE9 is a single byte, so the text must pass through unchanged both ways, not be re-encoded.
    const std::string text = "First line\r\n\r\nSecond \xE9\r\n";
    Put(dir, "in.txt", text);
    Put(dir, "in.pdb", DocBytes(text));
    // Standard input as plain text (the default) and as PalmDoc.
    Outcome o = RunProgram(kBatch, {"-", dir.File("out.txt")}, nullptr, dir.File("in.txt").c_str());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), text);
    // A "-" input has no extension to pick a format from, so --from pdb is needed to read it as
    // PalmDoc.
    o = RunProgram(kBatch, {"--from", "pdb", "-", dir.File("back.txt")}, nullptr, dir.File("in.pdb").c_str());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFileBytes(dir.File("back.txt")), text);
    // --to pdb - writes a PalmDoc book that reads back to the text, titled
    // after the input; --to rtf - writes the RTF file's bytes.
    o = RunBatch({"--to", "pdb", "@in.txt", "-"}, dir);
    EXPECT_EQ(o.status, 0) << o.err;
    // The piped bytes are written to a file so that TDocFile::CreateFromFile can read them back.
    Put(dir, "piped.pdb", o.out);
    TDocFile piped = TDocFile::CreateFromFile(dir.File("piped.pdb"));
    EXPECT_EQ(piped.GetText(), text);
    EXPECT_EQ(piped.Header.Name, "in");
    o = RunBatch({"--to", "rtf", "@in.txt", "-"}, dir);
    EXPECT_EQ(o.status, 0) << o.err;
    // No --data is given, so the expected RTF is rendered with the headers from kProgramData.
    EXPECT_EQ(o.out, TextToRtf(text, kProgramData));
    // The set holds only files this test made itself, so any temporary file left behind by a piped
    // run shows up as extra.
    EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"in.txt", "in.pdb", "out.txt", "back.txt", "piped.pdb"}))
        << "no scratch file is left in the folder";
}

// A PalmDoc book's title is its file's name without folder and extension,
// cut to 31 characters.
TEST(Batch, PalmDocTitleIsTheFileName) {
    TempDir dir;
    Put(dir, "in.txt", "x\r\n");
    Put(dir, "o/", "");
    // "ch.1.pdb" loses only its last extension and keeps "ch.1". The long name has 36 characters
    // before ".PDB"; its first 31 end in "to no".
    for (const auto& [name, title] : std::vector<std::pair<std::string, std::string>>{
             {"o/ch.1.pdb", "ch.1"}, {"o/The long and winding road to nowhere.PDB", "The long and winding road to no"}}) {
        SCOPED_TRACE(name);
        const Outcome o = RunBatch({"--to", "pdb", "@in.txt", "@" + name}, dir);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(TDocFile::CreateFromFile(dir.File(name)).Header.Name, title);
    }
}

// Every message has the form "varnel-batch: INPUT: what failed: reason", with the reason from the
// system.
TEST(Batch, MessagesCarryTheReasonAndShortTexts) {
    TempDir dir;
    Put(dir, "in.txt", "abc\r\n");
    Put(dir, "ro.txt", "old\r\n");
    // A read-only OUTPUT makes the write fail with "Permission denied". Its old bytes must still
    // be there afterwards.
    chmod(dir.File("ro.txt").c_str(), 0444);
    Outcome o = RunBatch({"@in.txt", "@ro.txt"}, dir);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "varnel-batch: " + dir.File("in.txt") + ": Unable to write to " + dir.File("ro.txt") +
                         ": Permission denied\n");
    EXPECT_EQ(ReadFileBytes(dir.File("ro.txt")), "old\r\n");
    // A missing .pdb gives the Doc file error with the system's reason appended.
    o = RunBatch({"@missing.pdb", "@out.txt"}, dir);
    EXPECT_EQ(o.err, "varnel-batch: " + dir.File("missing.pdb") +
                         ": Not a Palm database or database corrupt: No such file or directory\n");
}

TEST(Batch, ResultsBeyondTheEditorsCapacityStopAtOnce) {
    // 10,000 replacements of 130,000 characters (1.3 GB), and an indent of
    // 2,147,483,647 spaces: each stops before building its result, nothing
    // is written, and the message cuts the long text.
    TempDir dir;
    Put(dir, "in.txt", std::string(10000, 'a') + "\r\n");
    Put(dir, "data/varnel.ini", "[Indent]\r\nUseSpaces=1\r\nNumSpaces=2147483647\r\n");
    // Because 10,000 'a' each become 130,000 characters, the run must stop before building its
    // result.
    const std::string longText(130000, 'r');
    Outcome o = RunBatch({"--replace-all", "a", longText, "@in.txt", "@out.txt"}, dir);
    EXPECT_EQ(o.status, 1);
    // The message shows only the first 40 characters of REPLACE, followed by "...".
    EXPECT_EQ(o.err, "varnel-batch: " + dir.File("in.txt") + ": Replace All \"a\" by \"" + std::string(40, 'r') +
                         "...\": Text exceeds memo capacity\n");
    o = RunBatch({"--data", "@data", "--run", "Indent", "@in.txt", "@out.txt"}, dir);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "varnel-batch: " + dir.File("in.txt") + ": Indent: Text exceeds memo capacity\n");
    // Neither run leaves an out.txt or any temporary file.
    EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"in.txt", "data/varnel.ini"}));
}

// Runs each case in a fresh folder and checks its exit status, standard
// output, standard error and every file the run leaves behind.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Files and folders are made before the run, in the order the case lists them.
        for (const auto& [name, bytes] : c.files) Put(dir, name, bytes);
        const Outcome o = RunBatch(c.args, dir);

        EXPECT_EQ(o.status, c.status) << o.err;
        if (c.out) {
            EXPECT_EQ(Escaped(o.out), Escaped(*c.out));
        }
        // An empty errHas requires empty standard error. So every successful case also shows that
        // nothing was printed when standard error is not a terminal.
        if (c.errHas.empty()) {
            EXPECT_EQ(o.err, "");
        }
        for (const auto& part : c.errHas)
            EXPECT_NE(o.err.find(part), std::string::npos) << part << "\n" << o.err;
        if (c.errLines) {
            EXPECT_EQ(LineCount(o.err), c.errLines) << o.err;
        }

        // Nothing but the expected files: no temporary left, no extension
        // added, nothing for a failed input; the files given are unchanged.
        std::set<std::string> expectedNames;
        // Folders are skipped because FilesIn lists only regular files. Each given file must be
        // byte for byte as made, which is how an earlier OUTPUT is shown to survive a failed run.
        for (const auto& [name, bytes] : c.files) {
            if (name.back() == '/') continue;
            expectedNames.insert(name);
            EXPECT_EQ(Escaped(ReadFileBytes(dir.File(name))), Escaped(bytes)) << name;
        }
        for (const Expected& w : c.written) {
            expectedNames.insert(w.name);
            // A missing file is reported and skipped, so its bytes are never read.
            if (!FileExists(dir.File(w.name))) {
                ADD_FAILURE() << w.name << " was not written";
                continue;
            }
            // Files marked palmDoc are compared by decoded text, and all others by their raw
            // bytes.
            const std::string got = w.palmDoc ? DocText(dir.File(w.name)) : ReadFileBytes(dir.File(w.name));
            EXPECT_EQ(Escaped(got), Escaped(w.bytes)) << w.name;
        }
        // The exact set catches any extra file: a leftover temporary, an appended extension, or
        // output for an input that failed.
        EXPECT_EQ(FilesIn(dir), expectedNames);
    }
}

// Each of these tests runs one table through RunCases.
TEST(Batch, Formats) {
    RunCases(FormatCases());
}
TEST(Batch, StandardOutput) {
    RunCases(StandardOutputCases());
}
TEST(Batch, Commands) {
    RunCases(CommandCases());
}
TEST(Batch, ReplaceAll) {
    RunCases(ReplaceAllCases());
}
TEST(Batch, UsageErrors) {
    RunCases(UsageErrorCases());
}
TEST(Batch, FilesThatCannotBeReadOrWritten) {
    RunCases(FileErrorCases());
}
TEST(Batch, ManyInputs) {
    RunCases(ManyInputCases());
}

TEST(Batch, ListHelpVersion) {
    TempDir dir;
    std::string captions;
    // The expected list is built from the same command table the program uses, so adding a text
    // command changes both sides together.
    for (const CommandDef& c : CommandTable())
        if (c.IsTextCommand()) captions += PlainCaption(c.caption) + "\n";
    Outcome list = RunBatch({"--list"}, dir);
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, captions) << "every text command of the table, one a line";
    EXPECT_NE(captions.find("Join Lines\n"), std::string::npos);

    // Each option on its own exits with 0 and prints something, needing no INPUT or OUTPUT.
    for (const char* word : {"--list", "--help", "--version"}) {
        SCOPED_TRACE(word);
        Outcome o = RunBatch({word}, dir);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        EXPECT_FALSE(o.out.empty());
    }
    EXPECT_NE(RunBatch({"--help"}, dir).out.find("--replace-all FIND REPLACE"), std::string::npos);
    // rfind with position 0 checks that the output begins with "varnel-batch ".
    EXPECT_EQ(RunBatch({"--version"}, dir).out.rfind("varnel-batch ", 0), 0u);
}

// A book through all four formats, each step a separate run reading what the
// one before wrote: txt -> pdb -> htm -> rtf -> txt. Text and PalmDoc keep the
// text exactly; HTML and RTF give what Open makes of what Save As wrote,
// which for a book of paragraphs is the book with empty lines added at its end.
TEST(Batch, BookRoundTripsThroughAllFourFormats) {
    TempDir dir;
    const std::string book = test::MakeBook(300000, 7);
    Put(dir, "book.txt", book);
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{{"book.txt", "book.pdb"},
                                                                                  {"book.pdb", "book.htm"},
                                                                                  {"book.htm", "book.rtf"},
                                                                                  {"book.rtf", "back.txt"}}) {
        // Each step is a separate run, and both formats are chosen by extension alone.
        const Outcome o = RunBatch({"@" + in, "@" + out}, dir);
        ASSERT_EQ(o.status, 0) << in << " -> " << out << ": " << o.err;
        EXPECT_EQ(o.err, "");
    }
    EXPECT_EQ(DocText(dir.File("book.pdb")), book) << "text and PalmDoc keep the text exactly";
    // The renderers take and give the editor's UTF-8; the files are
    // Windows-1252.
    EXPECT_EQ(ReadFileBytes(dir.File("book.htm")),
              EncodeCp1252(TextToHtml(test::Ansi(book), kProgramData), ReferenceStyle::Html));

    // The RTF step reads the HTML file, so its expected output is rendered from what Open makes of
    // book.htm, not from the book.
    const std::string fromHtml = HtmlToEditorText(LoadAnyFile(dir.File("book.htm")));
    EXPECT_EQ(ReadFileBytes(dir.File("book.rtf")), EncodeCp1252(TextToRtf(fromHtml, kProgramData), ReferenceStyle::Rtf));
    const std::string back = ReadFileBytes(dir.File("back.txt"));
    // back.txt is expected to be Open's reading of the RTF, relined and encoded.
    EXPECT_EQ(back, EncodeCp1252(Relined(RtfToEditorText(LoadAnyFile(dir.File("book.rtf")))), ReferenceStyle::Html));

    Lines bookLines = SplitLines(book), backLines = SplitLines(back);
    // ASSERT, not EXPECT, so std::equal below never reads past the end of backLines.
    ASSERT_GE(backLines.size(), bookLines.size());
    EXPECT_TRUE(std::equal(bookLines.begin(), bookLines.end(), backLines.begin()))
        << "every line of the book comes back, in order";
    // Every line after the book's last line is checked, starting at index bookLines.size().
    EXPECT_TRUE(std::all_of(backLines.begin() + static_cast<std::ptrdiff_t>(bookLines.size()),
                            backLines.end(), [](std::string_view l) { return l.empty(); }))
        << "only empty lines are added, at the end";

    // And back to PalmDoc: the Doc file of the round-tripped text.
    ASSERT_EQ(RunBatch({"@back.txt", "@back.pdb"}, dir).status, 0);
    // The round-tripped text must decode from back.pdb byte for byte.
    EXPECT_EQ(DocText(dir.File("back.pdb")), back);
}

std::optional<std::string> FindOnPath(const std::string& program) {
    // With PATH unset, rest is "" and the loop tries once with an empty folder.
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    // The test is start <= size, so an empty last entry after a trailing ':' is still tried. Each
    // entry is joined with program as given.
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = rest.find(':', start);
        if (end == std::string::npos) end = rest.size();
        std::string candidate = JoinPath(rest.substr(start, end - start), program);
        // Returns the first candidate that is executable, in PATH order.
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

std::string WithoutCr(std::string s) {
    // Removes every CR, so CR LF becomes LF and a lone CR disappears.
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

// txt2pdbdoc reads what varnel-batch writes, and varnel-batch reads what
// txt2pdbdoc writes (LF text only: it mishandles CR LF split by its buffer).
TEST(Batch, DocFilesInterchangeWithTxt2pdbdoc) {
    const auto peer = FindOnPath("txt2pdbdoc");
    if (!peer) VARNEL_SKIP_UNLESS_CI("txt2pdbdoc is not on PATH");
    TempDir dir;
    const std::string book = test::MakeBook(200000, 11);
    Put(dir, "book.txt", book);
    ASSERT_EQ(RunBatch({"@book.txt", "@ours.pdb"}, dir).status, 0);
    // The peer's decoding of our Doc file must equal the book with every CR removed.
    Outcome decoded = RunProgram(*peer, {"-d", dir.File("ours.pdb"), dir.File("ours-peer.txt")});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(ReadFileBytes(dir.File("ours-peer.txt")), WithoutCr(book));

    Put(dir, "book-lf.txt", WithoutCr(book));
    // The peer encodes the LF-only copy into peer.pdb.
    Outcome encoded = RunProgram(*peer, {"-b", "Book", dir.File("book-lf.txt"), dir.File("peer.pdb")});
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    Outcome read = RunBatch({"@peer.pdb", "-"}, dir);
    EXPECT_EQ(read.status, 0) << read.err;
    // Reading the peer's LF-only book gives back the original text with its CR LF line ends.
    EXPECT_EQ(read.out, book);
}

// Reads a pseudo-terminal's master side until the child has ended and
// everything it wrote has been read.
std::string RunWithTerminalStderr(const std::vector<std::string>& args, int& status) {
    // posix_openpt, grantpt and unlockpt must all succeed before the slave side can be opened.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "cannot open a pseudo-terminal";
        return {};
    }
    // Copied at once into a std::string, because ptsname returns a buffer that later calls may
    // reuse.
    const std::string slaveName = ptsname(master);
    // Held open here too, so the master never reads a hang-up before the
    // child has opened its side.
    const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    std::atomic<bool> ended{false};
    std::string seen;
    // Reads while the child runs, so output to the terminal is drained as it comes instead of
    // piling up.
    std::thread reader([&] {
        char buf[4096];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            // Polls with a 100 ms timeout. Reading stops only when ended is set and a poll then
            // finds nothing more.
            if (::poll(&p, 1, 100) <= 0) {
                if (ended) break;  // the child has ended and nothing is left
                continue;
            }
            ssize_t n = ::read(master, buf, sizeof buf);
            // End of file or a read error ends the loop.
            if (n <= 0) break;
            seen.append(buf, static_cast<std::size_t>(n));
        }
    });
    // The slave's name is passed so that the child's standard error is the terminal.
    Outcome o = RunProgram(kBatch, args, slaveName.c_str());
    status = o.status;
    ::close(slave);
    // Set only after the child has ended, so a quiet pause in the child's output does not end
    // reading early.
    ended = true;
    reader.join();
    ::close(master);
    return seen;
}

TEST(Batch, ProgressOnlyOnATerminalAndNotWithQ) {
    // Where no pseudo-terminal can be opened the test is skipped; otherwise the probe is closed at
    // once.
    if (int probe = posix_openpt(O_RDWR | O_NOCTTY); probe < 0)
        GTEST_SKIP() << "no pseudo-terminals here";
    else
        ::close(probe);
    TempDir dir;
    Put(dir, "book.txt", test::MakeBook(200000, 5));
    int status = -1;
    const std::string shown =
        RunWithTerminalStderr({"--run", "Join Lines", dir.File("book.txt"), dir.File("out.pdb")}, status);
    EXPECT_EQ(status, 0);
    // The progress names the file and each stage, and reaches "100%".
    for (const char* part : {"book.txt: Loading", "book.txt: Joining [", "book.txt: Saving [", "100%"})
        EXPECT_NE(shown.find(part), std::string::npos) << part << "\n" << Escaped(shown);
    // The last four bytes are CR followed by ESC [ K, which returns to the start of the line and
    // erases it. The tail printed on failure is at most 40 bytes.
    EXPECT_TRUE(shown.size() >= 4 && shown.compare(shown.size() - 4, 4, "\r\033[K") == 0)
        << "the line is wiped at the end: "
        << Escaped(shown.substr(shown.size() > 40 ? shown.size() - 40 : 0));

    const std::string quiet = RunWithTerminalStderr(
        {"-q", "--run", "Join Lines", dir.File("book.txt"), dir.File("out.pdb")}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Escaped(quiet), "");
    // Not a terminal: standard error stays empty (every successful run of
    // the tables above checks it too).
    Outcome piped = RunBatch({"--run", "Join Lines", "@book.txt", "@out.pdb"}, dir);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
}

}  // namespace
}  // namespace varnel
