// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Doc files exchanged with txt2pdbdoc, a converter written by others: it
// must read every file Varnel writes, and Varnel every file it writes. It
// takes and gives LF text (it removes CRs only after cutting its input into
// pieces, so CR LF input could be split), so it is fed the LF form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "TestSupport.h"
#include "core/FileIO.h"
#include "formats/DocFile.h"

namespace varnel {
namespace {

using test::Escaped;

bool HaveTxt2PdbDoc() {
    return std::system("command -v txt2pdbdoc >/dev/null 2>&1") == 0;
}

void RunQuietly(const std::string& command) {
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

std::string WithoutCr(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

// Texts as the editor holds them: CR LF line ends, no NUL.
std::vector<std::pair<std::string, std::string>> Texts() {
    std::mt19937 rng(99);
    std::string mixed;
    std::uniform_int_distribution<int> byte(1, 255);
    while (mixed.size() < 30000) {
        int c = byte(rng);
        if (c == '\r' || c == '\n') {
            mixed += "\r\n";
        } else {
            mixed += static_cast<char>(c);
        }
    }
    return {
        {"prose, 300 KB", test::MakeBook(300000, 11)},
        {"every byte value but NUL", mixed},
        {"runs of one byte and of spaces", std::string(10000, 'k') + std::string(7000, ' ') + "\r\n" + "end"},
        {"exactly 4096 bytes", std::string(4096, 'z')},
        {"4097 bytes", std::string(4095, 'z') + "\r\n" + "zz"},
        {"one byte", "x"},
    };
}

TEST(DocFileInterop, Txt2PdbDocReadsWhatVarnelWrites) {
    if (!HaveTxt2PdbDoc()) VARNEL_SKIP_UNLESS_CI("txt2pdbdoc is not installed (Debian package txt2pdbdoc)");
    test::TempDir dir;
    const std::string pdb = dir.File("varnel.pdb"), txt = dir.File("decoded.txt");
    for (bool compressed : {true, false}) {
        for (const auto& [name, text] : Texts()) {
            SCOPED_TRACE(name + (compressed ? ", compressed" : ", stored"));
            TDocFile::CreateNew(pdb, "Interop", compressed).SaveText(text);
            RunQuietly("txt2pdbdoc -d '" + pdb + "' '" + txt + "'");
            std::string decoded = ReadFileBytes(txt);
            std::string expected = WithoutCr(text);
            EXPECT_EQ(decoded.size(), expected.size());
            EXPECT_TRUE(decoded == expected) << Escaped(decoded.substr(0, 300));
        }
    }
}

TEST(DocFileInterop, VarnelReadsWhatTxt2PdbDocWrites) {
    if (!HaveTxt2PdbDoc()) VARNEL_SKIP_UNLESS_CI("txt2pdbdoc is not installed (Debian package txt2pdbdoc)");
    test::TempDir dir;
    const std::string pdb = dir.File("peer.pdb"), txt = dir.File("source.txt");
    for (bool compressed : {true, false}) {
        for (const auto& [name, text] : Texts()) {
            SCOPED_TRACE(name + (compressed ? ", compressed" : ", stored"));
            const std::string lf = WithoutCr(text);
            WriteFileAtomic(txt, lf);
            RunQuietly(std::string("txt2pdbdoc -b ") + (compressed ? "" : "-c ") + "Peer '" + txt + "' '" +
                       pdb + "'");
            TDocFile doc = TDocFile::CreateFromFile(pdb);
            EXPECT_EQ(doc.Compressed, compressed);
            std::string read = doc.GetText();
            EXPECT_EQ(read.size(), text.size());
            EXPECT_TRUE(read == text) << Escaped(read.substr(0, 300));
            if (!compressed) continue;
            // On LF text without NUL the peer's compressor and Varnel's give
            // the same records, byte for byte.
            ASSERT_EQ(static_cast<std::size_t>(doc.TextRecordCount), (lf.size() + 4095) / 4096);
            for (int k = 1; k <= doc.TextRecordCount; ++k) {
                std::string piece = lf.substr((k - 1) * 4096u, 4096);
                ASSERT_EQ(Escaped(doc.ReadRecord(k + 1)), Escaped(TDocFile::CompressRecord(piece)))
                    << "record " << k;
            }
        }
    }
}

}  // namespace
}  // namespace varnel
