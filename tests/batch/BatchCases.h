// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// varnel-batch end to end, shared by the Batch tests: the real executable
// run on files in a fresh folder, and a table runner that checks its
// standard output, standard error, exit status and every file it leaves.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRunner.h"
#include "TestSupport.h"

namespace varnel::test {

inline const std::string kBatch = VARNEL_BATCH_EXE;
inline const std::string kProgramData = std::string(VARNEL_TEST_DATA_DIR) + "/";

// Runs varnel-batch with `args`; "@name" stands for the file `name` in `dir`.
Outcome RunBatch(const std::vector<std::string>& args, const TempDir& dir);

// Every regular file below `dir`, by its path relative to `dir`.
std::set<std::string> FilesIn(const TempDir& dir);

// Writes `bytes` to `name` in `dir`, making its folders; a `name` ending in
// '/' makes that folder.
void Put(const TempDir& dir, const std::string& name, const std::string& bytes);

// The bytes of a compressed Doc file holding `text`, as Save As writes it.
std::string DocBytes(const std::string& text);
std::string DocText(const std::string& path);
// A Doc file whose type is not the Doc file's ("ABCD" over "TEXt").
std::string WrongTypeDoc();
// A Doc file cut in half: its last text records lie past its end.
std::string CutDoc();

std::size_t LineCount(const std::string& s);

struct Expected {
    std::string name;
    std::string bytes;     // the file's bytes; for a Doc file its text
    bool palmDoc = false;  // read the file as a Doc file
};

struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // made before the run; "x/" a folder
    std::vector<std::string> args;
    int status;
    std::optional<std::string> out;   // standard output, exactly
    std::vector<Expected> written;    // files the run leaves, besides `files` unchanged
    std::vector<std::string> errHas;  // each in standard error; none: standard error empty
    std::size_t errLines = 0;         // when not 0: standard error has this many lines
};

// Runs each case in a fresh folder and checks its exit status, standard
// output, standard error and every file the run leaves behind.
void RunCases(const std::vector<Case>& cases);

inline const std::string kTinyHtmlHeader = "<HTML>\r\n";
inline const std::string kTinyRtfHeader = "{\\rtf1{\\fonttbl{\\f0 Times;}}\r\n";
inline const std::pair<std::string, std::string> kData[] = {{"data/header.htm", kTinyHtmlHeader},
                                                            {"data/header.rtf", kTinyRtfHeader}};

inline const std::string kPara = "One line\r\nsecond\r\n\r\nTwo\r\n";
inline const std::string kParaHtml =
    "<HTML>\r\n<BODY>\r\n<P>One line<BR>\r\nsecond</P>\r\n<P>Two<BR>\r\n</P>\r\n</BODY></HTML>\r\n";
inline const std::string kParaRtf =
    "{\\rtf1{\\fonttbl{\\f0 Times;}}One line\\par\r\nsecond\\par\r\n\\par\r\nTwo\\par\r\n}\r\n";

// The earlier bytes of an OUTPUT that a failed run must leave alone.
inline const std::string kEarlierOutput = "an earlier OUTPUT\r\n";

}  // namespace varnel::test
