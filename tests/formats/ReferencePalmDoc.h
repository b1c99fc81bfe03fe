// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnel::test {

// The record encoder as Varnel's design states it, step by step, with its
// plain search of the window and a separate pass that merges escapes. Slow;
// the production encoder must give exactly its bytes.
inline std::string ReferenceCompress(std::string_view chunk) {
    chunk = chunk.substr(0, chunk.find('\0'));
    const std::size_t end = chunk.size();
    std::vector<std::string> codes;
    bool pendingSpace = false;
    auto literal = [&](unsigned char c) {
        if (pendingSpace) {
            pendingSpace = false;
            if (c >= 0x40 && c <= 0x7F) {
                codes.push_back(std::string(1, static_cast<char>(c ^ 0x80)));
                return;
            }
            codes.push_back(" ");
        } else if (c == 0x20) {
            pendingSpace = true;
            return;
        }
        if ((c >= 0x01 && c <= 0x08) || c >= 0x80) {
            codes.push_back(std::string{'\x01', static_cast<char>(c)});
        } else {
            codes.push_back(std::string(1, static_cast<char>(c)));
        }
    };
    std::size_t pos = 0, probeEnd = 1, matchAt = 0;
    while (pos < end) {
        if (pos - matchAt > 2047) matchAt = pos - 2047;
        const std::size_t len = probeEnd - pos;
        // The first place from matchAt on that holds the same len bytes
        // (pos itself always does).
        const std::size_t p = matchAt + chunk.substr(matchAt, probeEnd - matchAt).find(chunk.substr(pos, len));
        if (p < pos && len <= 10 && probeEnd != end) {
            matchAt = p;
        } else {
            if (len < 4) {
                literal(static_cast<unsigned char>(chunk[pos]));
                pos += 1;
            } else {
                if (pendingSpace) {
                    codes.push_back(" ");
                    pendingSpace = false;
                }
                unsigned v =
                    0x8000 + static_cast<unsigned>(pos - matchAt) * 8 + static_cast<unsigned>(len - 1 - 3);
                codes.push_back(std::string{static_cast<char>(v >> 8), static_cast<char>(v)});
                pos += len - 1;
            }
            matchAt = 0;
        }
        if (probeEnd != end) ++probeEnd;
    }
    if (pendingSpace) codes.push_back(" ");

    std::string out;
    for (std::size_t i = 0; i < codes.size();) {
        if (codes[i].size() == 2 && codes[i][0] == '\x01') {
            std::string run;
            while (i < codes.size() && run.size() < 8 && codes[i].size() == 2 && codes[i][0] == '\x01')
                run += codes[i++][1];
            out += static_cast<char>(run.size());
            out += run;
        } else {
            out += codes[i++];
        }
    }
    return out;
}

}  // namespace varnel::test
