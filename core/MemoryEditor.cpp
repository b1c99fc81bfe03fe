// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/MemoryEditor.h"

#include <algorithm>
#include <cstring>

#include "core/Errors.h"
#include "core/LineEnds.h"
#include "core/Unicode.h"

namespace varnel {

std::string NormalizeLineEnds(std::string_view text) {
    // A command's result is usually in the editor's form already: one check
    // and a copy, not a walk line by line.
    if (IsEditorText(text)) return std::string(text);
    text = BeforeNul(text);
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 16);
    out.assign(text);
    RelineInPlace(out, false);
    return out;
}

void MemoryEditor::SetText(std::string_view text) {
    // A text in the editor's form (a command's result) is compared and
    // copied into the buffer the editor already has, whose pages are there:
    // no new book-sized buffer.
    if (IsEditorText(text)) {
        if (text.size() > capacity_) throw EOutOfCapacity();
        editorText_ = true;  // the same text or this one
        if (text == text_) return;
        text_.assign(text);
        selStart_ = selLength_ = 0;
        Changed();
        return;
    }
    std::string normal = NormalizeLineEnds(text);
    if (normal.size() > capacity_) throw EOutOfCapacity();
    editorText_ = true;
    if (normal == text_) return;
    text_ = std::move(normal);
    selStart_ = selLength_ = 0;
    Changed();
}

void MemoryEditor::AdoptText(std::string text) {
    // Relined in its own buffer, which a book's reader gives room to grow.
    if (!IsEditorText(text)) {
        text.resize(BeforeNul(text).size());
        RelineInPlace(text, false);
    }
    AdoptEditorText(std::move(text));
}

void MemoryEditor::AdoptEditorText(std::string text) {
    if (text.size() > capacity_) throw EOutOfCapacity();
    editorText_ = true;
    if (text == text_) return;
    text_ = std::move(text);
    selStart_ = selLength_ = 0;
    Changed();
}

void MemoryEditor::Select(std::size_t start, std::size_t length) {
    selStart_ = std::min(start, text_.size());
    selLength_ = std::min(length, text_.size() - selStart_);
}

void MemoryEditor::ReplaceSelection(std::string_view text) {
    if (text_.size() - selLength_ + text.size() > capacity_) throw EOutOfCapacity();
    text_.replace(selStart_, selLength_, text);
    editorText_ = false;  // a piece may hold a lone CR or LF, or split a CR LF
    selStart_ += text.size();
    selLength_ = 0;
    Changed();
}

void MemoryEditor::Changed() {
    ++changes_;
    rowsValid_ = false;
    NotifyChange();
}

void MemoryEditor::SetWrapWidth(int width) {
    wrapWidth_ = std::max(0, width);
    rowsValid_ = false;
}

MemoryEditor::Row MemoryEditor::RowOf(std::size_t start, std::size_t end) {
    return {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)};
}

const std::vector<MemoryEditor::Row>& MemoryEditor::Rows() const {
    if (rowsValid_) return rows_;
    rows_.clear();
    rows_.shrink_to_fit();
    const std::size_t n = text_.size();
    // One row a line, as long as nothing wraps.
    rows_.reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1);
    std::size_t p = 0;
    while (p < n) {
        std::size_t q = p;
        while (q < n && text_[q] != '\r' && text_[q] != '\n') ++q;
        // Wrap the line [p, q) into rows of at most wrapWidth_ characters.
        std::size_t s = p;
        if (wrapWidth_ > 0) {
            const std::size_t w = static_cast<std::size_t>(wrapWidth_);
            // Widths count characters: the cut is w characters on.
            const bool ascii = IsAscii(std::string_view(text_).substr(p, q - p));
            auto cutAfter = [&](std::size_t from) {
                return ascii
                           ? from + w
                           : from + ByteOffsetOfCharacter(std::string_view(text_).substr(from, q - from), w);
            };
            while (q - s > w && cutAfter(s) < q) {
                std::size_t cut = cutAfter(s);
                // Break after the last blank that fits, keeping it on the upper row.
                std::size_t b = cut;
                while (b > s && text_[b - 1] != ' ' && text_[b - 1] != '\t') --b;
                if (b > s) cut = b;
                rows_.push_back(RowOf(s, cut));
                s = cut;
            }
        }
        rows_.push_back(RowOf(s, q));
        if (q == n) break;
        p = (text_[q] == '\r' && q + 1 < n && text_[q + 1] == '\n') ? q + 2 : q + 1;
    }
    rowsValid_ = true;
    return rows_;
}

int MemoryEditor::DisplayLineCount() const {
    return static_cast<int>(Rows().size());
}

std::string MemoryEditor::DisplayLine(int index) const {
    const auto& rows = Rows();
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return {};
    return text_.substr(rows[index].start, rows[index].length);
}

std::size_t MemoryEditor::DisplayLineStart(int index) const {
    const auto& rows = Rows();
    if (index < 0 || rows.empty()) return 0;
    if (static_cast<std::size_t>(index) >= rows.size()) return text_.size();
    return rows[index].start;
}

int MemoryEditor::DisplayLineOf(std::size_t pos) const {
    const auto& rows = Rows();
    if (rows.empty()) return 0;
    // The last row whose start is at or before pos.
    auto it = std::upper_bound(rows.begin(), rows.end(), pos,
                               [](std::size_t p, const Row& r) { return p < r.start; });
    if (it == rows.begin()) return 0;
    return static_cast<int>(it - rows.begin()) - 1;
}

}  // namespace varnel
