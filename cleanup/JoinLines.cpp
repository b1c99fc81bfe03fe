// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "cleanup/JoinLines.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace varnel {

namespace {

bool IsLowerAscii(char c) {
    return c >= 'a' && c <= 'z';
}
bool IsDigitAscii(char c) {
    return c >= '0' && c <= '9';
}

// Pass 1 joins below an upper line whose trimmed text ends like this.
bool EndsOpen(char c) {
    return c == ',' || c == '-' || IsLowerAscii(c);
}
// ...unless the lower line begins like this.
bool BeginsClosed(char c) {
    return c == '"' || IsDigitAscii(c);
}

// The joining rule, on the last line of `out` (the upper line).
// REQUIRES: that line holds more than white space.
void AppendJoined(Lines& out, std::string_view lower) {
    const std::string_view upper = TrimRightWhite(out.back());
    if (upper.back() == '-') {
        out.ResizeLast(upper.size() - 1);
    } else {
        out.ResizeLast(upper.size());
        out.AppendToLast(" ");
    }
    out.AppendToLast(lower);
}

// What an upper line contributes when pass 2 joins a line to it: trimmed,
// then without its final hyphen or with one space; a line that is empty or
// white space only is kept as it is.
void AppendUpperPiece(std::string& out, std::string_view upper) {
    std::string_view p = TrimRightWhite(upper);
    if (p.empty()) {
        out += upper;
    } else if (p.back() == '-') {
        out.append(p.data(), p.size() - 1);
    } else {
        out += p;
        out += ' ';
    }
}

bool HasOddQuotes(std::string_view s) {
    return std::count(s.begin(), s.end(), '"') % 2 != 0;
}

using Count = std::int64_t;

// Pass 1 of Join Lines. The finished lines and, last, the line being
// joined onto (line i) are in `out`; lines[next..n) are still to come.
void JoinDownwards(Lines& lines, const ProgressFn& progress) {
    const std::size_t n = lines.size();
    if (n < 2) return;
    Lines out;
    out.reserve(n, lines.TextSize());
    out.push_back(lines[0]);
    std::size_t next = 1;
    while (next < n) {
        std::string_view s = TrimRightWhite(out.back());
        const std::string_view below = lines[next];
        if (!s.empty() && EndsOpen(s.back()) && !below.empty() && !BeginsClosed(below[0])) {
            AppendJoined(out, below);
            ++next;
        } else {
            out.push_back(below);
            ++next;
        }
        const Count i = static_cast<Count>(out.size() - 1);
        const Count count = i + 1 + static_cast<Count>(n - next);
        progress(i, 2 * (count - 2));
    }
    lines = std::move(out);
}

// Pass 2 of Join Lines. Walking upwards decides, line by line, whether the
// line as it then stands begins with a-z and so joins the line above; the
// lines are then put together top down, each group of joined lines once.
void JoinUpwards(Lines& lines, const ProgressFn& progress) {
    const std::size_t n = lines.size();
    if (n < 2) return;
    // joinsUp[j]: line j goes onto the end of line j-1.
    std::vector<char> joinsUp(n, 0);
    Count count = static_cast<Count>(n);
    bool belowJoined = false;  // line j+1 went onto line j
    for (std::size_t j = n - 1; j >= 1; --j) {
        const std::string_view t = lines[j];
        bool startsLower;
        if (!belowJoined) {
            startsLower = !t.empty() && IsLowerAscii(t[0]);
        } else {
            // Line j now is t's upper piece followed by a text that begins
            // with a-z; an empty piece leaves that letter in front.
            std::string_view p = TrimRightWhite(t);
            if (p.empty())
                startsLower = t.empty();
            else if (p == "-")
                startsLower = true;
            else
                startsLower = IsLowerAscii(t[0]);
        }
        joinsUp[j] = startsLower;
        belowJoined = startsLower;
        if (startsLower) --count;
        progress(2 * (count - 2) - static_cast<Count>(j), 2 * (count - 2));
    }

    // Each group of joined lines is put together once.
    Lines out;
    out.reserve(static_cast<std::size_t>(count), lines.TextSize());
    std::string joined;
    for (std::size_t a = 0; a < n;) {
        std::size_t b = a;
        while (b + 1 < n && joinsUp[b + 1]) ++b;
        if (a < b) {
            joined.clear();
            for (std::size_t k = a; k < b; ++k) AppendUpperPiece(joined, lines[k]);
            joined += lines[b];
            out.push_back(joined);
        } else {
            out.push_back(lines[a]);
        }
        a = b + 1;
    }
    lines = std::move(out);
}

}  // namespace

void JoinWrappedLines(Lines& lines, const CommandContext&, const ProgressFn& progress) {
    JoinDownwards(lines, progress);
    JoinUpwards(lines, progress);
}

void JoinQuotedLines(Lines& lines, const CommandContext&, const ProgressFn& progress) {
    const std::size_t n = lines.size();
    if (n < 2) return;
    Lines out;  // see JoinDownwards
    out.reserve(n, lines.TextSize());
    out.push_back(lines[0]);
    // The parity is carried along, so a long joined line is never recounted:
    // trimming and dropping a hyphen remove no quotes.
    bool odd = HasOddQuotes(lines[0]);
    std::size_t next = 1;
    while (next < n) {
        const std::string_view below = lines[next++];
        if (odd) {
            AppendJoined(out, below);
            odd = odd != HasOddQuotes(below);
        } else {
            out.push_back(below);
            odd = HasOddQuotes(below);
        }
        const Count i = static_cast<Count>(out.size() - 1);
        const Count count = i + 1 + static_cast<Count>(n - next);
        progress(i, count - 1);
    }
    lines = std::move(out);
}

}  // namespace varnel
