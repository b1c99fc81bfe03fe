// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "batch/BatchCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/FileIO.h"
#include "formats/DocFile.h"

namespace varnel::test {

namespace fs = std::filesystem;

namespace {

// "@name" stands for the file `name` in `dir`.
std::vector<std::string> Expand(const std::vector<std::string>& args, const TempDir& dir) {
    std::vector<std::string> out;
    for (const auto& a : args) out.push_back(a.size() > 1 && a[0] == '@' ? dir.File(a.substr(1)) : a);
    return out;
}

}  // namespace

Outcome RunBatch(const std::vector<std::string>& args, const TempDir& dir) {
    return RunProgram(kBatch, Expand(args, dir));
}

// Every regular file below `dir`, by its path relative to `dir`.
std::set<std::string> FilesIn(const TempDir& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir.path()).string());
    return out;
}

void Put(const TempDir& dir, const std::string& name, const std::string& bytes) {
    if (!name.empty() && name.back() == '/') {
        fs::create_directories(dir.File(name));
        return;
    }
    fs::create_directories(fs::path(dir.File(name)).parent_path());
    WriteFileAtomic(dir.File(name), bytes);
}

// The bytes of a compressed Doc file holding `text`, as Save As writes it.
std::string DocBytes(const std::string& text) {
    TempDir dir;
    TDocFile::CreateNew(dir.File("book.pdb"), "book", true).SaveText(text);
    return ReadFileBytes(dir.File("book.pdb"));
}

std::string DocText(const std::string& path) {
    return TDocFile::CreateFromFile(path).GetText();
}

// A Doc file whose type is not the Doc file's ("ABCD" over "TEXt").
std::string WrongTypeDoc() {
    std::string bytes = DocBytes("text\r\n");
    bytes.replace(60, 4, "ABCD");
    return bytes;
}

// A Doc file cut in half: its last text records lie past its end.
std::string CutDoc() {
    std::string bytes = DocBytes(test::MakeBook(9000));
    bytes.resize(bytes.size() / 2);
    return bytes;
}

std::size_t LineCount(const std::string& s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& [name, bytes] : c.files) Put(dir, name, bytes);
        const Outcome o = RunBatch(c.args, dir);

        EXPECT_EQ(o.status, c.status) << o.err;
        if (c.out) {
            EXPECT_EQ(Escaped(o.out), Escaped(*c.out));
        }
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
        for (const auto& [name, bytes] : c.files) {
            if (name.back() == '/') continue;
            expectedNames.insert(name);
            EXPECT_EQ(Escaped(ReadFileBytes(dir.File(name))), Escaped(bytes)) << name;
        }
        for (const Expected& w : c.written) {
            expectedNames.insert(w.name);
            if (!FileExists(dir.File(w.name))) {
                ADD_FAILURE() << w.name << " was not written";
                continue;
            }
            const std::string got = w.palmDoc ? DocText(dir.File(w.name)) : ReadFileBytes(dir.File(w.name));
            EXPECT_EQ(Escaped(got), Escaped(w.bytes)) << w.name;
        }
        EXPECT_EQ(FilesIn(dir), expectedNames);
    }
}

}  // namespace varnel::test
