// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "core/Editor.h"

namespace varnel {

// The editor without a widget, for varnel-batch and the tests. Positions are
// taken literally, even one between a CR and its LF.
class MemoryEditor final : public Editor {
public:
    MemoryEditor() = default;
    explicit MemoryEditor(std::string_view text) { SetText(text); }

    std::string Text() const override { return text_; }
    void SetText(std::string_view text) override;
    // SetText without a copy: a text already as the editor keeps it
    // (IsEditorText) becomes the editor's text itself.
    void AdoptText(std::string text) override;
    // AdoptText for a text the caller knows is as the editor keeps it (a
    // loaded plain-text file: AsEditorText's result), so it is not looked
    // through again.
    void AdoptEditorText(std::string text);
    // True when the text is known to be as the editor keeps it
    // (IsEditorText): set by SetText and AdoptText, lost by a replacement
    // that may break it. A save can skip its own look then.
    bool HoldsEditorText() const { return editorText_; }
    const std::string* HeldText() const override { return &text_; }
    // The text where it lies, valid until the next change.
    std::string_view TextView() const { return text_; }
    std::size_t SelStart() const override { return selStart_; }
    std::size_t SelLength() const override { return selLength_; }
    std::string SelText() const override { return text_.substr(selStart_, selLength_); }
    void Select(std::size_t start, std::size_t length) override;
    void ReplaceSelection(std::string_view text) override;
    void BeginUpdate() override { ++updateDepth_; }
    void EndUpdate() override { --updateDepth_; }
    void SetBusy(bool busy) override { busy_ = busy; }
    int DisplayLineCount() const override;
    std::string DisplayLine(int index) const override;
    std::size_t DisplayLineStart(int index) const override;
    int DisplayLineOf(std::size_t pos) const override;
    std::size_t Capacity() const override { return capacity_; }

    // Display lines wrap at this many characters, breaking after the last
    // blank that fits (or inside a word longer than the width); 0 means no
    // wrap, so display lines are the working lines.
    void SetWrapWidth(int width);
    void SetCapacity(std::size_t capacity) { capacity_ = capacity; }
    bool Busy() const { return busy_; }
    int UpdateDepth() const { return updateDepth_; }
    std::size_t Changes() const { return changes_; }

private:
    struct Row {
        // 32 bits each: the text is at most the editor's capacity, and a
        // book of short lines has as many rows as bytes.
        std::uint32_t start, length;
    };
    void Changed();
    static Row RowOf(std::size_t start, std::size_t end);
    const std::vector<Row>& Rows() const;

    std::string text_;
    bool editorText_ = true;
    std::size_t selStart_ = 0, selLength_ = 0;
    int updateDepth_ = 0;
    bool busy_ = false;
    int wrapWidth_ = 0;
    std::size_t capacity_ = kEditorCapacity;
    std::size_t changes_ = 0;
    mutable std::vector<Row> rows_;
    mutable bool rowsValid_ = false;
};

}  // namespace varnel
