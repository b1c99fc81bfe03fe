// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/Document.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "core/Errors.h"
#include "core/FileIO.h"

namespace varnel {

const char* DocTypeWord(DocType type) {
    switch (type) {
        case DocType::HTM: return "HTM";
        case DocType::RTF: return "RTF";
        case DocType::TXT: break;
    }
    // Any value not listed falls through to TXT; EncodingName and LineEndName do the same with
    // Windows-1252 and CR LF.
    return "TXT";
}

const char* EncodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8: return "UTF-8";
        case Encoding::Utf16LE: return "UTF-16 LE";
        case Encoding::Utf16BE: return "UTF-16 BE";
        case Encoding::Windows1252: break;
    }
    return "Windows-1252";
}

const char* LineEndName(LineEnd lineEnd) {
    switch (lineEnd) {
        case LineEnd::Lf: return "LF";
        case LineEnd::Cr: return "CR";
        case LineEnd::CrLf: break;
    }
    return "CR LF";
}

int PercentOf(std::int64_t a, std::int64_t b) {
    // A zero or negative total gives 0; otherwise the figure truncates: 3 of 7 gives 300 / 7 = 42.
    if (b <= 0) return 0;
    // 64-bit arithmetic: a is a count of lines or bytes of a text the editor
    // can hold (at most 2^30), so a * 100 never overflows, and no command
    // fails on a long text because of its progress figure.
    std::int64_t figure = a * 100 / b;
    // The clamp keeps an out-of-range figure from wrapping when narrowed to int.
    return static_cast<int>(std::clamp<std::int64_t>(figure, INT32_MIN, INT32_MAX));
}

std::string CaptionFor(std::string_view currentFile) {
    if (currentFile.empty()) return "Varnel";
    return "Varnel (" + FileNameOf(currentFile) + ")";
}

Document::Document(Editor& editor, StatusView& status) : editor_(editor), status_(status) {
    // The handler captures `this`, so the editor calls into this document on each change for as
    // long as it keeps the handler.
    editor_.SetChangeHandler([this] { TextBoxChange(); });
}

Lines Document::WorkingLines(bool& addedEmptyLine) const {
    addedEmptyLine = false;
    // Without a selection the whole text is the working text.
    if (editor_.SelLength() == 0) {
        // An editor that holds its text as bytes is read where it lies.
        if (const std::string* held = editor_.HeldText()) return Lines::FromText(*held);
        return Lines::FromText(editor_.Text());
    }
    std::string sel = editor_.SelText();
    Lines lines = Lines::FromText(sel);
    // A selection ending in CR LF gets an extra empty line, flagged so RunOperation can hide it
    // from the transformation and put it back.
    if (sel.size() >= 2 && sel.compare(sel.size() - 2, 2, "\r\n") == 0) {
        lines.emplace_back();
        addedEmptyLine = true;
    }
    return lines;
}

Lines Document::GetWorkingLines() const {
    bool added;
    return WorkingLines(added);
}

namespace {

// Redrawing suspended for the life of one write.
class UpdateScope {
public:
    explicit UpdateScope(Editor& editor) : editor_(editor) { editor_.BeginUpdate(); }
    ~UpdateScope() { editor_.EndUpdate(); }

private:
    Editor& editor_;
};

}  // namespace

void Document::PutWorkingText(std::string_view text) {
    if (editor_.SelLength() == 0) return SetWholeText(text);
    // Redrawing stays off until the write ends, and comes back on through the destructor even when
    // the editor throws.
    UpdateScope update(editor_);
    // With a selection the last two bytes are cut: "a\r\nb\r\n" goes in as "a\r\nb"; a text under
    // two bytes empties the selection.
    editor_.ReplaceSelection(text.size() < 2 ? std::string_view() : text.substr(0, text.size() - 2));
}

void Document::SetWholeText(std::string_view text) {
    UpdateScope update(editor_);
    editor_.SetText(text);
}

void Document::AdoptWholeText(std::string text) {
    UpdateScope update(editor_);
    editor_.AdoptText(std::move(text));
}

void Document::SetDocType(DocType type) {
    docType_ = type;
    status_.SetPanel(0, DocTypeWord(type));
    status_.SetDocTypeMark(type);
}

void Document::SetEncoding(Encoding encoding) {
    FileEncoding form = form_;
    form.encoding = encoding;
    // UTF-16 is always written with its byte-order mark.
    if (encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE) form.byteOrderMark = true;
    // Windows-1252 never carries a mark; UTF-8 keeps whatever the form had.
    if (encoding == Encoding::Windows1252) form.byteOrderMark = false;
    SetFileEncoding(form);
}

void Document::SetLineEnd(LineEnd lineEnd) {
    FileEncoding form = form_;
    form.lineEnd = lineEnd;
    SetFileEncoding(form);
}

void Document::SetFileEncoding(const FileEncoding& form) {
    form_ = form;
    // The form Save writes: "UTF-8 LF", "UTF-8 BOM CR LF", "Windows-1252 CR LF".
    std::string panel = EncodingName(form.encoding);
    if (form.encoding == Encoding::Utf8 && form.byteOrderMark) panel += " BOM";
    status_.SetPanel(3, panel + " " + LineEndName(form.lineEnd));
    status_.SetEncodingMark(form);
}

void Document::ShowProgress(int n) { status_.SetPanel(2, std::to_string(n) + "%"); }

void Document::ClearProgress() {
    status_.SetPanel(2, "");
}

void Document::SetModified(bool modified) {
    // Called on every keystroke: the caption changes only with the state.
    if (modified == Modified && modified == markShown_) return;
    Modified = modified;
    markShown_ = modified;
    status_.SetModifiedMark(modified);
}

void Document::ShowState(const std::string& word) { status_.SetPanel(1, word); }

void Document::SetCurrentFile(const std::string& path) {
    CurrentFile = path;
    status_.SetCaption(CaptionFor(path));
}

void Document::SetProgressPace(std::chrono::milliseconds pace, ProgressClock clock) {
    // A pace of zero or less shows every new figure at once and never reads the clock.
    pace_ = pace;
    clock_ = std::move(clock);
}

ProgressFn Document::MakeProgress() {
    // Each operation gets fresh state, shared by the callback and progress_ so ShowLastProgress
    // can find a figure held back.
    auto state = std::make_shared<ProgressState>();
    if (pace_.count() > 0) state->lastShown = clock_();
    progress_ = state;
    return [this, state](std::int64_t done, std::int64_t total) {
        const int figure = PercentOf(done, total);
        if (figure == state->reported) return;
        state->reported = figure;
        // The clock is read only when the figure changes: at most 101
        // times a pass, however many steps report.
        if (pace_.count() > 0) {
            const auto now = clock_();
            // 100 always shows. With a 100 ms pace, 41 arriving 30 ms after 40 was shown is held
            // back, leaving reported 41 and shown 40.
            if (figure != 100 && now - state->lastShown < pace_) return;
            state->lastShown = now;
        }
        state->shown = figure;
        ShowProgress(figure);
        status_.LetMessagesThrough();
    };
}

void Document::ShowLastProgress() {
    // Moving out of progress_ clears it, so a later call does nothing until the next MakeProgress.
    const std::shared_ptr<ProgressState> state = std::move(progress_);
    if (state && state->reported != state->shown) ShowProgress(state->reported);
}

StateScope::StateScope(Document& doc, const std::string& word, bool busy) : doc_(doc), busy_(busy) {
    if (busy_) doc_.editor().SetBusy(true);
    doc_.ShowState(word);
}

// Puts back Idle and clears busy on every exit, also when the operation throws.
StateScope::~StateScope() {
    doc_.ShowState("Idle");
    if (busy_) doc_.editor().SetBusy(false);
}

void Document::RunOperation(const std::string& stateWord,
                            const std::function<void(Lines&, const ProgressFn&)>& transform) {
    // The editor's text is not written before the transformation returns, so one that throws
    // leaves it as it was.
    StateScope scope(*this, stateWord);
    bool addedEmptyLine;
    Lines lines = WorkingLines(addedEmptyLine);
    // The empty line marking a CR LF-ended selection is removed for the transformation and
    // restored before writing.
    if (addedEmptyLine) lines.pop_back();
    transform(lines, MakeProgress());
    ShowLastProgress();
    if (addedEmptyLine) lines.emplace_back();
    PutWorkingText(CheckFits(lines).Text());
}

const Lines& Document::CheckFits(const Lines& lines) const {
    // Too large a result throws before anything is written to the editor.
    if (lines.TextSize() > editor_.Capacity() + 2) throw EOutOfCapacity();
    return lines;
}

void Document::RunOperationOwnList(const std::string& stateWord,
                                   const std::function<Lines(const ProgressFn&)>& build) {
    StateScope scope(*this, stateWord);
    // No working lines are read; the builder's list alone replaces the selection or the whole
    // text.
    Lines lines = build(MakeProgress());
    ShowLastProgress();
    PutWorkingText(CheckFits(lines).Text());
}

}  // namespace varnel
