// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// varnel-batch's --from-encoding and --to-encoding, on the real executable.
#include <gtest/gtest.h>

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

// Runs varnel-batch in `dir` with `args`; standard output and error caught.
test::Outcome RunBatchIn(const TempDir& dir, const std::vector<std::string>& args) {
    // Files are named relative to dir, which the run gets as its working folder, instead of by
    // RunBatch's "@" names; -q keeps off standard error the notices that
    // ReferencesAreCountedOnStandardError reads without it.
    std::vector<std::string> all{"-q"};
    all.insert(all.end(), args.begin(), args.end());
    return test::RunProgram(VARNEL_BATCH_EXE, all, nullptr, "/dev/null", dir.path());
}

// "“Café” — Привет, 中文" as UTF-8, with CR LF line ends.
const std::string kUtf8Book =
    "\xE2\x80\x9C"
    "Caf\xC3\xA9\xE2\x80\x9D \xE2\x80\x94 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "
    "\xE4\xB8\xAD\xE6\x96\x87\r\nsecond line\r\n";
// kUtf8Book as Windows-1252: what that code page holds is one byte each, everything else a decimal
// &#N; reference, line ends unchanged.
const std::string kAnsiBook =
    "\x93"
    "Caf\xE9\x94 \x97 &#1055;&#1088;&#1080;&#1074;&#1077;&#1090;, "
    "&#20013;&#25991;\r\nsecond line\r\n";

TEST(BatchEncoding, FromAndToEncoding) {
    TempDir dir;
    WriteFileAtomic(dir.File("book.txt"), kUtf8Book);
    WriteFileAtomic(dir.File("bom.txt"), "\xEF\xBB\xBF" + kUtf8Book);
    WriteFileAtomic(dir.File("ansi.txt"), "caf\xE9\r\n");
    // Without --to-encoding an unedited output keeps the input's encoding and byte-order mark,
    // even when --from-encoding cp1252 is forced on a UTF-8 file; --to-encoding converts, and what
    // Windows-1252 lacks becomes references.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string output;  // the bytes of out.txt, or of standard output for "-"
    } cases[] = {
        {"UTF-8 round-trips byte for byte", {"book.txt", "out.txt"}, kUtf8Book},
        {"with its byte-order mark", {"bom.txt", "out.txt"}, "\xEF\xBB\xBF" + kUtf8Book},
        {"through a command that changes nothing",
         {"--run", "Trim Spaces", "bom.txt", "out.txt"},
         "\xEF\xBB\xBF" + kUtf8Book},
        {"to Windows-1252: references for what it lacks",
         {"--to-encoding", "cp1252", "bom.txt", "out.txt"},
         kAnsiBook},
        {"read as Windows-1252 and kept so", {"--from-encoding", "cp1252", "book.txt", "out.txt"}, kUtf8Book},
        {"read as Windows-1252, written as UTF-8",
         {"--from-encoding", "cp1252", "--to-encoding", "utf-8", "ansi.txt", "out.txt"},
         "caf\xC3\xA9\r\n"},
        {"Windows-1252 detected, written as UTF-8",
         {"--to-encoding", "UTF-8", "ansi.txt", "out.txt"},
         "caf\xC3\xA9\r\n"},
        {"forced UTF-8 on a Windows-1252 file keeps its bytes",
         {"--from-encoding", "utf-8", "ansi.txt", "out.txt"},
         "caf\xC3\xA9\r\n"},
        {"standard output in the input's encoding", {"bom.txt", "-"}, "\xEF\xBB\xBF" + kUtf8Book},
        {"standard output as Windows-1252", {"--to-encoding", "cp1252", "book.txt", "-"}, kAnsiBook},
        {"HTML input is detected too", {"book.htm", "out.txt"}, "Caf\xC3\xA9\r\n\r\n\r\n"},
    };
    // Written after the table but before any run; its UTF-8 "é" comes out as UTF-8 text, followed
    // by the paragraph's line ends.
    WriteFileAtomic(dir.File("book.htm"), "<html><body><p>Caf\xC3\xA9</p></body></html>\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each run so a row whose run writes nothing cannot pass on an earlier
        // row's out.txt.
        std::remove(dir.File("out.txt").c_str());
        Outcome o = RunBatchIn(dir, c.args);
        EXPECT_EQ(o.status, 0) << o.err;
        const std::string got = c.args.back() == "-" ? o.out : ReadFileBytes(dir.File("out.txt"));
        EXPECT_EQ(Escaped(got), Escaped(c.output));
    }
}

// Every encoding x every line-end style x with and without a last line end,
// literal references and bytes that are no UTF-8: an unedited run gives the
// input's bytes back.
TEST(BatchEncoding, UneditedFilesComeBackByteForByte) {
    // Builds UTF-16 with its byte-order mark, FE FF big-endian or FF FE little-endian, by pairing
    // each byte with a zero, which is right only for ASCII input.
    auto utf16 = [](std::string_view ascii, bool big) {
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char c : ascii) out += big ? std::string{'\0', c} : std::string{c, '\0'};
        return out;
    };
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    int n = 0;
    // Three line-end styles, with and without a final one, times five encodings make in0.txt to
    // in29.txt.
    for (const char* end : {"\r\n", "\n", "\r"}) {
        for (bool last : {true, false}) {
            // The literal "&#937;" and "&amp;" must come back as typed, not turned into the
            // characters they name.
            std::string body = std::string("Literal &#937; &amp; x") + end + end + "two";
            if (last) body += end;
            // The byte 0xE9 followed by a space is not valid UTF-8, so this variant cannot be read
            // as UTF-8.
            const std::string ansi = "caf\xE9 \x81 " + body;
            const std::string utf8 = "caf\xC3\xA9 \xCE\xA9 \xE2\x89\xA0 " + body;
            for (const std::string& bytes : {ansi, utf8, "\xEF\xBB\xBF" + utf8, utf16(body, false), utf16(body, true)})
                files.emplace_back("in" + std::to_string(n++) + ".txt", bytes);
        }
    }
    // Valid UTF-8 mixed with cut-short sequences and a stray continuation byte must also come back
    // unchanged.
    files.emplace_back("invalid.txt", "caf\xC3\xA9 \xC3 \xF0\x9F \xA9\r\n");
    files.emplace_back("bom-invalid.txt", "\xEF\xBB\xBF\xE9t\xE9\n");
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name + " " + Escaped(bytes));
        WriteFileAtomic(dir.File(name), bytes);
        Outcome o = RunBatchIn(dir, {name, "out.txt"});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(Escaped(ReadFileBytes(dir.File("out.txt"))), Escaped(bytes));
        // The same input sent to standard output must give the same bytes as the file.
        Outcome piped = RunBatchIn(dir, {name, "-"});
        EXPECT_EQ(Escaped(piped.out), Escaped(bytes)) << "standard output too";
    }
}

// What a file cannot hold is written as its reference, and standard error
// says how many and which.
TEST(BatchEncoding, ReferencesAreCountedOnStandardError) {
    TempDir dir;
    // The text holds a literal "&#937;" and two characters outside Windows-1252; only those two
    // are counted, and the message lists them as UTF-8.
    WriteFileAtomic(dir.File("book.txt"), "Literal &#937; and caf\xC3\xA9 \xCE\xA9 \xC4\x81\r\n");
    // Doc and RTF outputs report references even without --to-encoding; with cp1252 the typed
    // "&#937;" and the converted character look alike in the file; a UTF-8 text output needs no
    // reference, so standard error stays empty.
    struct Case {
        std::vector<std::string> args;
        std::string file, bytes, err;
    } cases[] = {
        {{"book.txt", "out.pdb"}, "", "", "out.pdb: 2 characters written as &#N;: \xCE\xA9 \xC4\x81\n"},
        {{"book.txt", "out.rtf"}, "", "", "out.rtf: 2 characters written as \\uN?: \xCE\xA9 \xC4\x81\n"},
        {{"--to-encoding", "cp1252", "book.txt", "out.txt"},
         "out.txt",
         "Literal &#937; and caf\xE9 &#937; &#257;\r\n",
         "out.txt: 2 characters written as &#N;: \xCE\xA9 \xC4\x81\n"},
        {{"book.txt", "same.txt"}, "same.txt", "Literal &#937; and caf\xC3\xA9 \xCE\xA9 \xC4\x81\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        // Without -q: the count is shown.
        Outcome o = test::RunProgram(VARNEL_BATCH_EXE, c.args, nullptr, "/dev/null", dir.path());
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(Escaped(o.err), Escaped(c.err));
        if (!c.file.empty()) {
            EXPECT_EQ(Escaped(ReadFileBytes(dir.File(c.file))), Escaped(c.bytes));
        }
    }
}

TEST(BatchEncoding, HtmlRtfAndPalmDocOutputsStayWindows1252) {
    TempDir dir;
    WriteFileAtomic(dir.File("book.txt"), kUtf8Book);
    // Asking for UTF-8 does not change the Doc file: reading it back to standard output gives
    // kAnsiBook, the same bytes a cp1252 text output gets.
    Outcome o = RunBatchIn(dir, {"--to-encoding", "utf-8", "book.txt", "book.pdb"});
    ASSERT_EQ(o.status, 0) << o.err;
    o = RunBatchIn(dir, {"book.pdb", "-"});
    EXPECT_EQ(Escaped(o.out), Escaped(kAnsiBook));
}

TEST(BatchEncoding, UnknownValuesAreUsageErrors) {
    TempDir dir;
    WriteFileAtomic(dir.File("book.txt"), "x\r\n");
    // An encoding name the tool does not know, one it does not write, and --to-encoding with no
    // value at the end are each a usage error with status 2 and nothing on standard output, though
    // OUTPUT is "-".
    for (auto args : std::vector<std::vector<std::string>>{{"--from-encoding", "latin1", "book.txt", "-"},
                                                           {"--to-encoding", "utf-16", "book.txt", "-"},
                                                           {"book.txt", "-", "--to-encoding"}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        Outcome o = RunBatchIn(dir, args);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find("encoding"), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
    }
}

}  // namespace
}  // namespace varnel
