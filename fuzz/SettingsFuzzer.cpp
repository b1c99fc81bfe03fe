// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the profile reader as varnel.ini, from memory.
// Reading may end in nothing but Varnel's own errors. The settings read are
// written back into the profile and read again; after that first round the
// settings must come back unchanged from every further write and read (a
// value the file could not keep as written was already normalised by the
// first round). Any difference, other exception, sanitizer report or timeout
// is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Errors.h"
#include "core/ProfileFile.h"
#include "core/Settings.h"

namespace {

varnel::TConfig ReadBack(const varnel::TConfig& settings, varnel::ProfileFile& ini) {
    varnel::WriteSettingsTo(settings, ini);
    varnel::TConfig again;
    varnel::ReadSettingsFrom(again, ini, "/data/");
    return again;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        varnel::ProfileFile ini("varnel.ini", text);
        varnel::TConfig first;
        varnel::ReadSettingsFrom(first, ini, "/data/");
        const varnel::TConfig second = ReadBack(first, ini);
        const varnel::TConfig third = ReadBack(second, ini);
        if (!(second == third)) std::abort();
        // The profile's text read again as a file gives the same settings.
        varnel::ProfileFile reread("varnel.ini", ini.Text());
        varnel::TConfig fourth;
        varnel::ReadSettingsFrom(fourth, reread, "/data/");
        if (!(fourth == third)) std::abort();
    } catch (const varnel::Error&) {
    }
    return 0;
}
