// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Builds the bytes of Palm database files by hand, so tests can write well
// formed and deliberately broken files without going through the writer.

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::test {

inline std::string Be16(std::uint32_t v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline std::string Be32(std::uint32_t v) {
    return Be16(v >> 16) + Be16(v);
}

// The big-endian values at `at` of a byte string.
inline std::uint32_t At16(const std::string& s, std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(s[at])} << 8) | static_cast<unsigned char>(s[at + 1]);
}
inline std::uint32_t At32(const std::string& s, std::size_t at) {
    return (At16(s, at) << 16) | At16(s, at + 2);
}

// A 78-byte header, its record list (offsets packed with no gap) and the
// records. `count` overrides the record count of the header when >= 0.
inline std::string PdbBytes(const std::string& type, const std::string& creator,
                            const std::vector<std::string>& records, int count = -1,
                            const std::string& name = "test") {
    std::string h(78, '\0');
    h.replace(0, name.size(), name);
    h.replace(60, type.size(), type);
    h.replace(64, creator.size(), creator);
    h.replace(76, 2, Be16(count >= 0 ? static_cast<std::uint32_t>(count) : records.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(78 + 8 * records.size());
    std::string list, data;
    for (const auto& r : records) {
        list += Be32(offset) + std::string(4, '\0');
        offset += static_cast<std::uint32_t>(r.size());
        data += r;
    }
    return h + list + data;
}

// Record 0 of a Doc file.
inline std::string Record0(std::uint32_t code, std::uint32_t textLength, std::uint32_t count,
                           std::uint32_t recordSize = 4096, std::uint32_t position = 0) {
    return Be16(code) + Be16(0) + Be32(textLength) + Be16(count) + Be16(recordSize) + Be32(position);
}

}  // namespace varnel::test
