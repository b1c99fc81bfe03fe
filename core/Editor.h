// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// What the document needs of the editor widget. Text and positions are in
// document terms: bytes of Windows-1252, CR LF line ends, positions from 0
// with CR and LF counting one each.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace varnel {

// The longest text the editors take (1 GiB), in the window and in
// varnel-batch alike; a longer one gives "Text exceeds memo capacity".
inline constexpr std::size_t kEditorCapacity = std::size_t{1} << 30;

// Turns every lone CR and lone LF into CR LF; a NUL byte ends the text.
std::string NormalizeLineEnds(std::string_view text);

class Editor {
public:
    virtual ~Editor() = default;

    virtual std::string Text() const = 0;
    // Sets the whole text after NormalizeLineEnds. Does nothing at all (no
    // change notification) when the result equals the current text.
    // Throws EOutOfCapacity when the text is longer than Capacity().
    virtual void SetText(std::string_view text) = 0;
    // SetText of a text the caller gives away: an editor that keeps its text
    // as bytes takes it without a copy.
    virtual void AdoptText(std::string text) { SetText(text); }
    // The text where it lies, without a copy, for an editor that keeps it
    // as bytes (or keeps what it last read); nullptr otherwise (then Text()
    // builds it). Valid until the next change.
    virtual const std::string* HeldText() const { return nullptr; }

    virtual std::size_t SelStart() const = 0;
    virtual std::size_t SelLength() const = 0;
    virtual std::string SelText() const = 0;
    // Clamped to the text.
    virtual void Select(std::size_t start, std::size_t length) = 0;
    // Inserts `text` as it is over the selection (or at the caret), leaves
    // the caret after it with nothing selected, and reports a change.
    virtual void ReplaceSelection(std::string_view text) = 0;

    // Redrawing is suspended between these two calls (they nest).
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // The busy cursor over the editor.
    virtual void SetBusy(bool busy) = 0;

    // Every change between these two calls makes one undo step (they nest).
    // With `keep` false the step is dropped from the undo history: the
    // caller has already put the text back as it was.
    virtual void BeginUndoStep() {}
    virtual void EndUndoStep(bool keep) { (void)keep; }

    // Display lines: rows as shown, with word wrap applied. An empty row
    // after a final line end does not count; an empty text has none.
    virtual int DisplayLineCount() const = 0;
    // The row's text as shown, without a line end.
    virtual std::string DisplayLine(int index) const = 0;
    // Document position of the row's first character.
    virtual std::size_t DisplayLineStart(int index) const = 0;
    // The display line holding document position `pos`.
    virtual int DisplayLineOf(std::size_t pos) const = 0;

    // Lays out every display line ahead of the calls above, reporting
    // progress(done, total) on the way; an editor whose lines cost nothing to
    // lay out does nothing.
    virtual void LayOutDisplayLines(const std::function<void(std::int64_t done, std::int64_t total)>& progress) {
        (void)progress;
    }

    // Largest text length the editor takes.
    virtual std::size_t Capacity() const = 0;

    // Called after every change of the text.
    void SetChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }

protected:
    void NotifyChange() {
        if (onChange_) onChange_();
    }

private:
    std::function<void()> onChange_;
};

}  // namespace varnel
