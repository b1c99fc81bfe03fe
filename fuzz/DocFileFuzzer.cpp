// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the Doc file reader as a file, and the codec as a
// chunk. A file may only end in Varnel's own errors; anything else (another
// exception, a sanitizer report, a timeout, running out of memory) is a
// finding. A chunk must compress to the bytes of the step-by-step reference
// encoder and decompress back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ReferencePalmDoc.h"
#include "formats/DocFile.h"

namespace {

// The file is read from memory: no file system round trip per input.
void ReadAsDocFile(const std::string& bytes) {
    try {
        varnel::TDocFile doc = varnel::TDocFile::CreateFromBytes(bytes);
        std::string text = doc.GetText();
        // Decoding yields at most 5 bytes per stored byte, line-end expansion doubles.
        if (text.size() > 10 * bytes.size()) std::abort();
    } catch (const varnel::Error&) {
    }
}

void RoundTripChunk(const std::string& bytes) {
    std::string chunk = bytes.substr(0, varnel::TDocFile::kRecordTextSize);
    chunk = chunk.substr(0, chunk.find('\0'));
    varnel::DataBuffer record = varnel::TDocFile::CompressRecord(chunk);
    if (record.size() > 2 * chunk.size()) std::abort();
    if (record != varnel::test::ReferenceCompress(chunk)) std::abort();
    std::string back;
    varnel::TDocFile::Decompress(record, back);
    if (back != chunk) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAsDocFile(bytes);
    RoundTripChunk(bytes);
    return 0;
}
