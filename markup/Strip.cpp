// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "markup/Strip.h"

#include "core/Unicode.h"

#include <cstdint>
#include <cstring>

namespace varnel {

namespace {

// Reports `a` of `b`, scaled down on books of more than 20 MB so that the
// percentage never overflows.
void Report(const ProgressFn& progress, std::int64_t a, std::int64_t b) {
    if (!progress) return;
    if (a > b) a = b;
    constexpr std::int64_t kLimit = 20'000'000;
    if (b > kLimit) {
        const std::int64_t k = b / kLimit + 1;
        a /= k;
        b /= k;
    }
    progress(a, b);
}

// ---- Strip HTML, phase 1: tags ----

// Everything from a "<" through the next ">" removed. Positions before the
// scan point are final and the text after it is the input's, so "the last
// character" is the input's last character throughout.
std::string RemoveHtmlTags(std::string_view s, const ProgressFn& progress) {
    const std::size_t n = s.size();
    std::string out;
    out.reserve(n);
    std::size_t i = 0;
    while (i + 1 < n) {
        const void* lt = std::memchr(s.data() + i, '<', n - 1 - i);
        if (!lt) break;
        const std::size_t p = static_cast<const char*>(lt) - s.data();
        out.append(s.data() + i, p - i);
        const void* gt = std::memchr(s.data() + p + 1, '>', n - p - 1);
        if (!gt) {
            i = n;
            Report(progress, static_cast<std::int64_t>(out.size()) + 1, 2 * static_cast<std::int64_t>(out.size()));
            break;
        }
        i = static_cast<const char*>(gt) - s.data() + 1;
        Report(progress, static_cast<std::int64_t>(out.size()) + 1,
               2 * static_cast<std::int64_t>(out.size() + (n - i)));
    }
    if (i < n) out.append(s.data() + i, n - i);
    return out;
}

// ---- Strip HTML, phases 2 and 3 as a chain of streaming stages ----
//
// Each stage takes characters one at a time and hands its output to the next,
// holding back only the few characters of a match in progress. Run one after
// the other on the whole text or chained like this, the stages give the same
// result, because each decides what to emit from what it has seen so far.

struct StringSink {
    std::string& out;
    void Put(char c) { out.push_back(c); }
    void Finish() {}
};

// Phase 3: numeric references.
template <class Next>
class NumericRefStage {
public:
    explicit NumericRefStage(Next& next) : next_(next) {}
    bool Idle() const { return state_ == kText; }
    bool Skipping() const { return state_ == kSkip; }
    // References looked at so far, for the progress figure.
    std::size_t examined = 0;

    void Put(char c) {
        switch (state_) {
            case kText:
                if (c == '&') {
                    state_ = kAmp;
                } else {
                    next_.Put(c);
                }
                return;
            case kAmp:
                if (c == '#') {
                    state_ = kDigits;
                    digits_ = 0;
                    value_ = 0;
                    return;
                }
                next_.Put('&');
                state_ = kText;
                Put(c);
                return;
            case kDigits:
                if (c >= '0' && c <= '9' && digits_ < 3) {
                    held_[digits_++] = c;
                    value_ = value_ * 10 + (c - '0');
                    return;
                }
                ++examined;
                if (c == ';' && digits_ > 0 && value_ >= 1 && value_ <= 255) {
                    // The decoded byte is where the scan goes on.
                    state_ = kText;
                    // As UTF-8: the Windows-1252 character of that code.
                    for (char b : Cp1252ByteToUtf8(static_cast<unsigned char>(value_))) Put(b);
                    return;
                }
                // Not decoded: everything through the first ";" stays.
                FlushHeld();
                next_.Put(c);
                state_ = c == ';' ? kText : kSkip;
                return;
            case kSkip:
                next_.Put(c);
                if (c == ';') state_ = kText;
                return;
        }
    }
    void Finish() {
        if (state_ == kAmp) next_.Put('&');
        if (state_ == kDigits) FlushHeld();
        state_ = kText;
        next_.Finish();
    }

private:
    void FlushHeld() {
        next_.Put('&');
        next_.Put('#');
        for (int k = 0; k < digits_; ++k) next_.Put(held_[k]);
    }

    enum State { kText, kAmp, kDigits, kSkip };
    Next& next_;
    State state_ = kText;
    char held_[3] = {};
    int digits_ = 0;
    int value_ = 0;
};

// Phase 2: one entity replaced throughout, letter case ignored. REQUIRES:
// `find` begins with '&', holds no other '&' and is at most 8 characters, so
// the characters of a failed match can start no other match.
template <class Next>
class EntityStage {
public:
    EntityStage(std::string_view find, std::string_view replace, Next& next)
        : find_(find), replace_(replace), next_(next) {}
    bool Idle() const { return held_ == 0; }

    void Put(char c) {
        if (held_ > 0) {
            if (UpperAnsi(static_cast<unsigned char>(c)) ==
                UpperAnsi(static_cast<unsigned char>(find_[held_]))) {
                heldChars_[held_++] = c;
                if (held_ == find_.size()) {
                    held_ = 0;
                    for (char r : replace_) next_.Put(r);
                }
                return;
            }
            Flush();
        }
        if (c == '&') {
            heldChars_[0] = c;
            held_ = 1;
            return;
        }
        next_.Put(c);
    }
    void Finish() {
        Flush();
        next_.Finish();
    }

private:
    void Flush() {
        for (std::size_t k = 0; k < held_; ++k) next_.Put(heldChars_[k]);
        held_ = 0;
    }

    std::string_view find_, replace_;
    Next& next_;
    char heldChars_[8] = {};
    std::size_t held_ = 0;
};

std::string DecodeReferences(std::string_view s, const ProgressFn& progress) {
    std::string out;
    out.reserve(s.size());
    StringSink sink{out};
    NumericRefStage refs(sink);
    EntityStage hellip("&hellip;", "...", refs);
    EntityStage mdash("&mdash;", "-", hellip);
    EntityStage amp("&amp;", "&", mdash);
    EntityStage quot("&quot;", "\"", amp);
    EntityStage nbsp("&nbsp;", "", quot);
    auto entitiesIdle = [&] { return nbsp.Idle() && quot.Idle() && amp.Idle() && mdash.Idle() && hellip.Idle(); };

    const std::int64_t n = static_cast<std::int64_t>(s.size());
    std::size_t i = 0, reported = 0;
    while (i < s.size()) {
        if (entitiesIdle() && !refs.Skipping() && refs.Idle()) {
            // Nothing in progress: text up to the next '&' passes every stage.
            const void* amp = std::memchr(s.data() + i, '&', s.size() - i);
            const std::size_t stop = amp ? static_cast<const char*>(amp) - s.data() : s.size();
            out.append(s.data() + i, stop - i);
            i = stop;
            if (i == s.size()) break;
        } else if (entitiesIdle() && refs.Skipping()) {
            // Passing over an undecoded reference: up to the next '&' or ';'.
            std::size_t stop = i;
            while (stop < s.size() && s[stop] != '&' && s[stop] != ';') ++stop;
            out.append(s.data() + i, stop - i);
            i = stop;
            if (i == s.size()) break;
        }
        nbsp.Put(s[i++]);
        if (refs.examined != reported) {
            reported = refs.examined;
            Report(progress, n + static_cast<std::int64_t>(i), 2 * n);
        }
    }
    nbsp.Finish();
    return out;
}

// ---- Strip RTF ----

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string StripHtml(std::string_view text, const ProgressFn& progress) {
    return DecodeReferences(RemoveHtmlTags(text, progress), progress);
}

std::string StripRtf(std::string_view s, const ProgressFn& progress) {
    const std::size_t n = s.size();
    std::string out;
    if (n == 0) return out;
    out.reserve(n);
    // The characters kept before the scan point, closing braces included
    // (they go only at the end), for the progress figure.
    std::size_t kept = 0;
    std::size_t i = 0;
    // Keeps s[from, to) but its closing braces.
    auto keep = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (s[k] != '}') out.push_back(s[k]);
        kept += to - from;
    };
    const std::size_t last = n - 1;
    while (true) {
        std::size_t p = i;
        while (p < last && s[p] != '\\' && s[p] != '{') ++p;
        if (p >= last) break;
        keep(i, p);
        std::size_t q = p;
        if (s[p] == '{') {
            // The group: up to the brace that closes it, never the last character.
            std::int64_t depth = 0;
            do {
                if (s[q] == '{')
                    ++depth;
                else if (s[q] == '}')
                    --depth;
                ++q;
            } while (depth != 0 && q < last);
            if (s[q - 1] != '}') {
                i = p;
                break;
            }
        } else {
            q = p + 1;
            while (q < last && IsAsciiAlnum(s[q])) ++q;
            if (s[q] == ' ' || s[q] == '-') ++q;
        }
        i = q;
        Report(progress, static_cast<std::int64_t>(kept) + 1, static_cast<std::int64_t>(kept + (n - i)));
    }
    keep(i, n);
    return out;
}

void StripHtmlTags(Lines& lines, const CommandContext&, const ProgressFn& progress) {
    std::string text = StripHtml(lines.Text(), progress);
    lines = SplitLines(text);
}

void StripRtfTags(Lines& lines, const CommandContext&, const ProgressFn& progress) {
    std::string text = StripRtf(lines.Text(), progress);
    lines = SplitLines(text);
}

}  // namespace varnel
