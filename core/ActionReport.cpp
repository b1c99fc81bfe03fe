// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/ActionReport.h"

namespace varnel {

std::string ReportTsv(const ActionReport& report) {
    std::string out;
    for (const ActionNote& n : report) {
        out += std::to_string(n.inputLine);
        out += '\t';
        out += n.action;
        out += '\t';
        // Tab, CR, LF and form feed become spaces so each note stays one row of three fields; the
        // action is written unchanged.
        for (char c : n.text) out += (c == '\t' || c == '\r' || c == '\n' || c == '\f') ? ' ' : c;
        out += '\n';
    }
    return out;
}

}  // namespace varnel
