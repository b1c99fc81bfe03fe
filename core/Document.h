// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The document: the editor's text with its state, the working list every
// text command reads and writes back, the operation frame, and what the
// status bar and caption show.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/Editor.h"
#include "core/TextRules.h"

namespace varnel {

enum class DocType { TXT = 0, HTM = 1, RTF = 2 };

// "TXT", "HTM" or "RTF".
const char* DocTypeWord(DocType type);

// The encoding plain text is saved in. The text itself is always UTF-8;
// formats/TextEncoding.h converts at the file boundary.
enum class Encoding { Windows1252, Utf8, Utf16LE, Utf16BE };

// "Windows-1252", "UTF-8", "UTF-16 LE" or "UTF-16 BE".
const char* EncodingName(Encoding encoding);

// The line ends a plain-text file is written with (the text itself holds
// CR LF).
enum class LineEnd { CrLf, Lf, Cr };

// "CR LF", "LF" or "CR".
const char* LineEndName(LineEnd lineEnd);

// How a file was read and is written back: its encoding, its byte-order
// mark (UTF-8; UTF-16 always has one), its line-end style and whether its
// last line ends.
struct FileEncoding {
    Encoding encoding = Encoding::Windows1252;
    bool byteOrderMark = false;
    LineEnd lineEnd = LineEnd::CrLf;
    bool finalLineEnd = true;
    bool operator==(const FileEncoding&) const = default;
};

// What the window shows of the document. The editor's window implements it;
// varnel-batch and the tests use their own.
class StatusView {
public:
    virtual ~StatusView() = default;
    // Panel 0 the document type, 1 the state word, 2 the progress figure.
    virtual void SetPanel(int panel, const std::string& text) = 0;
    // Puts the check mark on the Document menu's item for `type`.
    virtual void SetDocTypeMark(DocType type) = 0;
    // The check marks of the Document menu's encoding and line-end items.
    virtual void SetEncodingMark(const FileEncoding&) {}
    virtual void SetCaption(const std::string& caption) = 0;
    // Whether the caption marks unsaved changes.
    virtual void SetModifiedMark(bool) {}
    // Lets pending window messages through (repaints, never input that could
    // move the selection). Called only when the progress figure changes.
    virtual void LetMessagesThrough() {}
};

// The integer percentage of a in b, truncated toward zero; 0 when b <= 0.
// Computed in 64 bits (|a| below 2^56), the result clamped to 32 bits.
int PercentOf(std::int64_t a, std::int64_t b);

// "Varnel", or "Varnel (name)" with the file's name without its folder.
std::string CaptionFor(std::string_view currentFile);

// Progress of one pass of a command: report(done, total) after each step.
// The figure PercentOf(done, total) reaches the status bar only when it
// differs from the one shown, so a pass shows at most 101 figures and the
// last figure shown is the one of its last report. With a pace set
// (Document::SetProgressPace) a changed figure is shown only when the pace
// has passed since the last one shown (or since the operation began), and
// always when it is 100; the last figure reported is shown when the
// operation ends.
using ProgressFn = std::function<void(std::int64_t done, std::int64_t total)>;

class Document;

// Shows `word` in panel 1, and the busy cursor over the editor when `busy`,
// until destroyed; then "Idle" and the normal cursor, also when an error
// ends the work.
class StateScope {
public:
    StateScope(Document& doc, const std::string& word, bool busy = true);
    ~StateScope();
    StateScope(const StateScope&) = delete;
    StateScope& operator=(const StateScope&) = delete;

private:
    Document& doc_;
    bool busy_;
};

class Document {
public:
    Document(Editor& editor, StatusView& status);

    Editor& editor() { return editor_; }
    StatusView& status() { return status_; }

    // Unsaved changes. Set it through SetModified, so the caption's mark
    // follows.
    bool Modified = false;
    void SetModified(bool modified);
    std::string CurrentFile;
    DocType docType() const { return docType_; }
    Encoding encoding() const { return form_.encoding; }
    // Everything a plain-text save writes back as the file had it.
    const FileEncoding& fileEncoding() const { return form_; }

    // The selected text split into lines, or the whole text when nothing is
    // selected. A selection ending with CR LF gets one empty line at the end.
    Lines GetWorkingLines() const;
    // Over the selection: the text less its last two characters, whatever
    // they are. Without a selection: the whole text (normalised; an identical
    // text is not written). Redrawing is suspended meanwhile.
    void PutWorkingText(std::string_view text);

    // The whole text, whatever is selected (normalised; an identical text is
    // not written), with redrawing suspended meanwhile.
    void SetWholeText(std::string_view text);
    // The same for a text the caller gives away (Editor::AdoptText).
    void AdoptWholeText(std::string text);

    // DocType, panel 0 and the Document menu's mark.
    void SetDocType(DocType type);
    // The encoding, panel 3 (encoding and line ends, "UTF-8 CR LF") and the
    // Document menu's marks. Not a change of the text: Modified stays.
    void SetEncoding(Encoding encoding);
    // The whole file form (Open, the Document menu); panel 3 and the marks
    // follow. Modified stays.
    void SetFileEncoding(const FileEncoding& form);
    void SetLineEnd(LineEnd lineEnd);
    // Panel 2 := n followed by "%".
    void ShowProgress(int n);
    // Panel 2 emptied: no figure while nothing runs.
    void ClearProgress();
    // Panel 1.
    void ShowState(const std::string& word);
    // CurrentFile := path, and the caption follows it ("Varnel" when empty).
    void SetCurrentFile(const std::string& path);

    // The operation frame: busy cursor, `stateWord` in panel 1, the working
    // list, `transform`, write-back, then "Idle" and the normal cursor, also
    // when the transformation or the write-back throws (the error goes on to
    // the caller; a failed transformation leaves the text unchanged).
    // When the selection ends with CR LF, the empty line GetWorkingLines adds
    // for it is set aside during `transform` and put back after, so no
    // command loses or moves the line end after the selection.
    void RunOperation(const std::string& stateWord,
                      const std::function<void(Lines&, const ProgressFn&)>& transform);
    // The same frame for a command that builds its own list (Split Lines):
    // `build` returns the lines to write back.
    void RunOperationOwnList(const std::string& stateWord,
                             const std::function<Lines(const ProgressFn&)>& build);

    // A progress callback that shows figures as described at ProgressFn.
    ProgressFn MakeProgress();

    // Shows a changed progress figure, and lets messages through, at most
    // once per `pace` of `clock` (besides 100%): letting messages through
    // repaints the window, which under an X server costs a round trip each
    // time. 0, the default, shows every change.
    using ProgressClock = std::function<std::chrono::steady_clock::time_point()>;
    void SetProgressPace(std::chrono::milliseconds pace,
                         ProgressClock clock = std::chrono::steady_clock::now);

    // Set by the editor's change notification.
    void TextBoxChange() { SetModified(true); }

private:
    Lines WorkingLines(bool& addedEmptyLine) const;
    // `lines`, after checking that their text (each line and its CR LF) fits
    // the editor's capacity. Throws EOutOfCapacity before anything is built.
    const Lines& CheckFits(const Lines& lines) const;
    // The figure reported last, if it is not the one shown (a paced figure
    // held back), goes to the status bar.
    void ShowLastProgress();

    // The figures of the running operation.
    struct ProgressState {
        int reported = -1;
        int shown = -1;
        std::chrono::steady_clock::time_point lastShown;
    };
    std::shared_ptr<ProgressState> progress_;
    std::chrono::milliseconds pace_{0};
    ProgressClock clock_ = std::chrono::steady_clock::now;

    Editor& editor_;
    StatusView& status_;
    DocType docType_ = DocType::TXT;
    FileEncoding form_;
    bool markShown_ = false;  // what the caption last showed
};

}  // namespace varnel
