// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "about/CEVersionInfo.h"

namespace varnel {

namespace {

// The names looked up, in the order of the first ten properties.
struct Field {
    const char* name;
    std::string TCEVersionInfo::*property;
};
constexpr Field kFields[] = {
    {"CompanyName", &TCEVersionInfo::CompanyName},
    {"FileDescription", &TCEVersionInfo::FileDescription},
    {"FileVersion", &TCEVersionInfo::FileVersion},
    {"InternalName", &TCEVersionInfo::Internalname},
    {"LegalCopyright", &TCEVersionInfo::LegalCopyright},
    {"LegalTradeMarks", &TCEVersionInfo::LegalTradeMarks},
    {"OriginalFilename", &TCEVersionInfo::OriginalFilename},
    {"ProductName", &TCEVersionInfo::ProductName},
    {"ProductVersion", &TCEVersionInfo::ProductVersion},
    {"Comments", &TCEVersionInfo::Comments},
};

}  // namespace

VersionParts SplitFileVersion(std::string_view v) {
    const std::string na(kInfoNotAvailable);
    char sep;
    if (v.find('.') != std::string_view::npos)
        sep = '.';
    else if (v.find(',') != std::string_view::npos)
        sep = ',';
    else
        return {na, na, na, na};  // also the empty version

    VersionParts parts;
    std::size_t at = v.find(sep);
    parts.MajorVersion = std::string(v.substr(0, at));
    std::string_view rest = v.substr(at + 1);
    // The part up to the rest's first separator, or "" with the rest kept.
    auto take = [&rest, sep]() {
        std::size_t p = rest.find(sep);
        if (p == std::string_view::npos) return std::string();
        std::string part(rest.substr(0, p));
        rest.remove_prefix(p + 1);
        return part;
    };
    parts.MinorVersion = take();
    parts.Release = take();
    parts.Build = std::string(rest);
    return parts;
}

TCEVersionInfo::TCEVersionInfo() {
    GetInfo(&ProgramVersionTable());
}

void TCEVersionInfo::GetInfo(const VersionTable* table) {
    for (const Field& f : kFields) {
        const std::string* value = nullptr;
        if (table) {
            auto it = table->find(std::string_view(f.name));
            if (it != table->end()) value = &it->second;
        }
        this->*f.property = value ? *value : std::string(kInfoNotAvailable);
    }
    // Without version data FileVersion reads "<info not available>", which
    // holds no separator, so the parts read the same.
    VersionParts parts = SplitFileVersion(FileVersion);
    MajorVersion = parts.MajorVersion;
    MinorVersion = parts.MinorVersion;
    Release = parts.Release;
    Build = parts.Build;
}

}  // namespace varnel
