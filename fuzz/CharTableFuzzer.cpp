// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the chars.ext reader and applies what it reads.
// The input up to its first NUL is the table's file; what follows is the
// text (made valid UTF-8, as every document is). Reading may end in nothing
// but Varnel's own errors. The table applied in one pass must give the
// entry-by-entry result; past the 64 KiB limit it must refuse with the
// capacity error and leave the lines as they were. Any difference, other
// exception, sanitizer report or timeout is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ReferenceCharTable.h"
#include "cleanup/CharCleanup.h"
#include "core/Errors.h"
#include "core/Unicode.h"

namespace {

// Small, so a table of line-end entries that doubles the text reaches it in
// a few steps and each input stays fast.
constexpr std::size_t kLimit = std::size_t{1} << 16;

void Check(bool same) {
    if (!same) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = bytes.find('\0');
    varnel::CharTable table;
    try {
        table = varnel::ParseCharTable(std::string_view(bytes).substr(0, nul));
    } catch (const varnel::Error&) {
        return 0;
    }
    // A table written back entry by entry reads as the same table.
    std::string written;
    for (const auto& c : table)
        written += varnel::CharTableCode(c.from) + "=" + varnel::CharTableCode(c.to) + "\r\n";
    Check(varnel::ParseCharTable(written) == table);

    std::string text = nul == std::string::npos ? std::string() : bytes.substr(nul + 1);
    std::erase(text, '\0');
    const varnel::Lines in = varnel::SplitLines(varnel::Utf8OrCp1252(std::move(text)));
    varnel::Lines fast = in;
    try {
        varnel::ApplyCharTable(fast, table, kLimit);
    } catch (const varnel::EOutOfCapacity&) {
        Check(fast == in);
        return 0;
    }
    // Every step stayed under the limit, so the reference's do too.
    Check(fast == varnel::test::ReferenceConvert(in, table));
    return 0;
}
