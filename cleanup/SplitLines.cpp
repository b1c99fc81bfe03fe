// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "cleanup/SplitLines.h"

#include <cstdint>

namespace varnel {

Lines SplitAtDisplayLines(const CommandContext& ctx, const ProgressFn& progress) {
    // Laying out a large book's rows takes a while: progress from the start.
    ctx.editor.LayOutDisplayLines(progress);
    const Editor& editor = ctx.editor;
    Lines out;
    const int count = editor.DisplayLineCount();
    if (count == 0) return out;

    const std::size_t selLength = editor.SelLength();
    if (selLength == 0) {
        out.reserve(static_cast<std::size_t>(count), 0);
        for (int k = 0; k < count; ++k) {
            out.push_back(editor.DisplayLine(k));
            progress(k, count - 1);
        }
        return out;
    }

    const std::size_t from = editor.SelStart();
    const std::size_t to = from + selLength;  // one past the last selected character
    const int first = editor.DisplayLineOf(from);
    const int last = editor.DisplayLineOf(to - 1);
    bool endsWithLineEnd = false;
    out.reserve(static_cast<std::size_t>(last - first + 2), 0);
    for (int k = first; k <= last; ++k) {
        std::string text = editor.DisplayLine(k);
        if (k == first || k == last) {
            const std::size_t start = editor.DisplayLineStart(k);
            if (k == last) {
                // Characters selected past the row's text are its line end.
                if (to - start > text.size() + 1) endsWithLineEnd = true;
                if (to - start < text.size()) text.resize(to - start);
            }
            if (k == first && from > start) text.erase(0, std::min(from - start, text.size()));
        }
        out.push_back(text);
        // Counted from the range's first row, so the figure runs from 0 to 100.
        progress(k - first, last - first);
    }
    if (endsWithLineEnd) {
        std::string tail = editor.SelText().substr(selLength >= 2 ? selLength - 2 : 0);
        if (tail == "\r\n") out.emplace_back();
    }
    return out;
}

}  // namespace varnel
