// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Multi-byte integers of .pdb files are big-endian.

#include <cstdint>

namespace varnel::bigendian {

inline std::uint32_t Get16(const unsigned char* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }

inline std::uint32_t Get32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

inline void Put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

inline void Put32(unsigned char* p, std::uint32_t v) {
    Put16(p, v >> 16);
    Put16(p + 2, v);
}

}  // namespace varnel::bigendian
