// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// A small driver for whole-process measurements of the PalmDoc codec (time
// against other converters, peak memory of a save):
//   palmdoc_tool book BYTES out.txt     a generated book with LF line ends
//   palmdoc_tool encode in.txt out.pdb  save the file's text as a compressed Doc file
//   palmdoc_tool decode in.pdb out.txt  write a Doc file's text with LF line ends
// With VARNEL_PEAK=1 in the environment it prints the peak resident memory.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TestSupport.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "formats/DocFile.h"

int main(int argc, char** argv) {
    using namespace varnel;
    if (argc != 4) {
        std::fprintf(stderr, "usage: palmdoc_tool book|encode|decode IN OUT\n");
        return 2;
    }
    const std::string mode = argv[1];
    try {
        if (mode == "book") {
            std::string s = test::MakeBook(std::strtoull(argv[2], nullptr, 10));
            s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
            WriteFileAtomic(argv[3], s);
        } else if (mode == "encode") {
            const std::string text = ReadFileBytes(argv[2]);
            TDocFile::CreateNew(argv[3], "Book", true).SaveText(text);
        } else if (mode == "decode") {
            std::string text = TDocFile::CreateFromFile(argv[2]).GetText();
            text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            // Plain stdio, as the converters it is compared with write: the
            // figure is about reading the Doc file, not about syncing a copy.
            std::FILE* out = std::fopen(argv[3], "wb");
            if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0)
                throw EWriteError(Format("Unable to write to %s", {argv[3]}));
        } else {
            std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
            return 2;
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (const char* peak = std::getenv("VARNEL_PEAK"); peak && std::strcmp(peak, "1") == 0) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::fprintf(stderr, "peak resident memory: %ld KB\n", usage.ru_maxrss);
    }
    return 0;
}
