// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to Strip HTML, Strip RTF and the tag conversion, and
// checks each against its step-by-step version. The input up to its first
// NUL is a tag table (entries separated by byte 1, taken in turn as name,
// source on, source off, target on, target off); what follows is the text
// converted. Stripping gets the whole input. Any difference, exception,
// sanitizer report or timeout is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ReferenceMarkup.h"
#include "core/Errors.h"
#include "markup/Strip.h"
#include "markup/TagConvert.h"

namespace {

void Check(bool same) {
    if (!same) std::abort();
}

void Convert(const std::string& bytes) {
    const std::size_t nul = bytes.find('\0');
    const std::string table = bytes.substr(0, nul);
    const std::string text = nul == std::string::npos ? std::string() : bytes.substr(nul + 1);
    std::vector<std::string> entries;
    std::size_t from = 0;
    while (from <= table.size() && entries.size() < 40) {
        const std::size_t to = std::min(table.find('\x01', from), table.size());
        entries.push_back(table.substr(from, to - from));
        from = to + 1;
    }
    std::vector<std::string> names, source, target;
    for (std::size_t k = 0; k + 4 < entries.size(); k += 5) {
        names.push_back(entries[k]);
        source.push_back(entries[k + 1]);
        source.push_back(entries[k + 2]);
        target.push_back(entries[k + 3]);
        target.push_back(entries[k + 4]);
    }
    const varnel::Lines in = varnel::SplitLines(text);
    varnel::Lines fast = in;
    try {
        // A table can grow a text many times over; beyond 1 MB the
        // conversion refuses, and then leaves the lines alone.
        varnel::ConvertTags(fast, names, source, target, 1u << 20);
        Check(fast == varnel::test::ReferenceConvert(in, names, source, target));
    } catch (const varnel::EOutOfCapacity&) {
        Check(fast == in);
    }
    Check(varnel::StripTextTags(text, names, source) == varnel::test::ReferenceStripTextTags(text, names, source));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(varnel::StripHtml(bytes) == varnel::test::ReferenceStripHtml(bytes));
    Check(varnel::StripRtf(bytes) == varnel::test::ReferenceStripRtf(bytes));
    Convert(bytes);
    return 0;
}
