// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The document's editor on a QPlainTextEdit. Converts between document terms
// (UTF-8, CR LF line ends, positions as byte offsets with CR and LF one
// each) and Qt terms (QString, one block separator per line end, a
// character beyond the BMP two positions), and writes every whole-text set
// or selection replacement as one undo step. Every character typed, pasted
// or dropped enters the document as it is.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

#include "core/Editor.h"

class QPlainTextEdit;
class QTextDocument;

namespace varnel {

class TextBoxAdapter final : public QObject, public Editor {
    Q_OBJECT
public:
    explicit TextBoxAdapter(QPlainTextEdit* edit);
    ~TextBoxAdapter() override;

    std::string Text() const override;
    // The text as last read, kept until the next change: a command reads
    // the book where it lies, not a copy of it.
    const std::string* HeldText() const override { return &TextRef(); }
    void SetText(std::string_view text) override;
    std::size_t SelStart() const override;
    std::size_t SelLength() const override;
    std::string SelText() const override;
    void Select(std::size_t start, std::size_t length) override;
    void ReplaceSelection(std::string_view text) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void SetBusy(bool busy) override;
    void BeginUndoStep() override;
    void EndUndoStep(bool keep) override;
    int DisplayLineCount() const override;
    std::string DisplayLine(int index) const override;
    std::size_t DisplayLineStart(int index) const override;
    int DisplayLineOf(std::size_t pos) const override;
    std::size_t Capacity() const override { return kCapacity; }
    void LayOutDisplayLines(const std::function<void(std::int64_t, std::int64_t)>& progress) override;

    // A new document's text (New, Open): set without an undo step, and the
    // undo history of the previous document is dropped, so Ctrl+Z never
    // brings back another book.
    void LoadText(std::string_view text);

    // The editor's history, one step per command or typed change. The first
    // visible line and the caret stay on the same line of the text (or the
    // nearest that still exists), as after every whole-text set. Ctrl+Z and
    // the redo keys in the editor come here too.
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;

    // A number that changes with every change of the text (typed, written
    // back, undone or redone) and only then: what the text was shown from
    // (the Preview page) is still what it shows while it stays.
    std::uint64_t Revision() const { return revision_; }

    // A write that touches at least this many lines, and as many as half the
    // lines it leaves, gives the widget a new document (see
    // WriteDifferences).
    static constexpr std::size_t kNewDocumentLines = 4096;

    // Largest text, in bytes, the editor takes.
    static constexpr std::size_t kCapacity = std::size_t{1} << 30;

    // The documents Undo goes back to (see history_) hold at most this many
    // characters together: a new one beyond it lets the oldest go, so a
    // long session of whole-text commands on a large book does not grow
    // without end (each document of a 10 MB book takes about 100 MB). The
    // last one is always kept: the last command can always be undone.
    void SetPastDocumentsBudget(std::size_t characters) { pastBudget_ = characters; }
    static constexpr std::size_t kPastDocumentsBudget = std::size_t{32} << 20;

    // Document position of a Qt cursor position, and back. A document
    // position between a CR and its LF maps to the end of its line.
    std::size_t ToDocPos(int qtPos) const;
    int ToQtPos(std::size_t docPos) const;

signals:
    // The shown text changed: `removed` characters at Qt position `from`
    // gave way to `added` ones. A write that gives the widget a new document
    // (and its undo and redo) reports the whole text replaced.
    void ContentsChange(int from, int removed, int added);

protected:
    // Ctrl+Z and Ctrl+Shift+Z keep the reader's place.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The text in document terms, kept until the next change.
    const std::string& TextRef() const;
    // The byte offset where each block starts, when the text is not ASCII
    // only; ASCII text maps positions by block number alone.
    void IndexBlocks() const;
    // The reader's place: the line of the text at the top of the view (and
    // the row within it) and the caret's line and column.
    struct Place {
        int topBlock = 0, topRow = 0, caretBlock = 0, caretColumn = 0;
    };
    Place SavePlace() const;
    void RestorePlace(const Place& place);

    // Display line k as (block number, line number in the block).
    struct RowRef {
        int block = -1;
        int line = 0;
    };
    RowRef Row(int index) const;
    // Measures the editor's font for the rows set on its grid (grid_,
    // gridUnits_, the tables of advances and overhangs).
    void MeasureGrid() const;
    // Appends the starts of the rows of a wrapped block of grid characters
    // `text`, at a row width of `widthUnits` (1/64 pixel), to `starts`, as
    // the layout would find them; false when only the layout can say.
    bool GridRows(QStringView text, std::int64_t widthUnits, std::vector<int>& starts) const;
    void IndexRows(const std::function<void(std::int64_t, std::int64_t)>* progress = nullptr) const;
    // Replaces [from, to) in Qt positions by `text` (document UTF-8) as one
    // undo step and leaves the caret after it.
    void Replace(int from, int to, std::string_view text);
    // Turns `before`, the text from Qt position `from` on, into `after`
    // (both document UTF-8 with CR LF line ends) as one undo step, writing
    // only where they differ: the lines a command left as they were are not
    // touched, so the write and its undo cost what the changes cost, not
    // what the book costs. Leaves the caret after the text.
    void WriteDifferences(int from, std::string_view before, std::string_view after);
    // The whole text replaced by `after` in a new document that the widget
    // is given; the one shown before stays in the history for Undo.
    void WriteNewDocument(std::string_view after);
    // Shows history_[index] in the widget, in the widget's font and text
    // options, and reports it (ContentsChange) as the whole text replaced
    // when `report`.
    void ShowDocument(std::size_t index, bool report = true);
    // One step back or forward through the history: inside the shown
    // document, or to the document before or after it.
    bool UndoStep();
    bool RedoStep();
    // The documents after the shown one go: a new change was made.
    void DropRedoDocuments();
    // A document of the history goes, with the text held for it.
    void Delete(QTextDocument* doc);
    // Reports `doc`'s changes while it is shown.
    void Watch(QTextDocument* doc);
    void TextChanged();

    QPlainTextEdit* edit_;
    // The text's history is a chain of documents, each with its own undo
    // stack: a write that replaces most of a large text builds a new
    // document (building one costs what inserting the text into the shown
    // one costs, but taking it back costs nothing, where undoing the edits
    // of every line cost as much again). history_[current_] is shown; the
    // ones before it are what Undo goes back to once the shown one's own
    // steps are spent, the ones after it what Redo goes forward to.
    std::vector<QTextDocument*> history_;
    std::size_t current_ = 0;
    std::size_t pastBudget_ = kPastDocumentsBudget;
    // The oldest documents go while those before the shown one pass the
    // budget (never the one before it, nor one a script step may go back to).
    void TrimPastDocuments();
    // The widget's own owner of its first document, which it deletes when
    // it is given another: the documents of the history are the adapter's
    // until then, the shown one the owner's again when the adapter goes.
    QPointer<QObject> widgetOwner_;
    // Inside an undo or redo of the history: the change is no new one.
    bool travelling_ = false;
    // Writing a new document already reported as shown: the widget's
    // change notices are not passed on.
    bool quietChange_ = false;
    std::uint64_t revision_ = 0;
    int updateDepth_ = 0;
    // The undo step of a script command: the history before it, and the
    // writes (edit blocks) made since it began.
    int undoDepth_ = 0;
    std::size_t undoDocumentBefore_ = 0;
    int undoStepsBefore_ = 0;
    int stepWrites_ = 0;
    // First display line of each block, filled on demand for Split Lines and
    // valid while the text, the width, the font and the wrap mode stay.
    struct RowKey {
        int revision = -1, width = -1, wrap = -1;
        QFont font;
        bool operator==(const RowKey&) const = default;
    };
    RowKey CurrentRowKey() const;
    // Whether the rows indexed are those of the text, width, font and wrap
    // mode shown.
    bool RowsCurrent() const;
    mutable std::vector<int> rowStarts_;
    // Where each display line starts in its block, in Qt positions: a
    // block's rows run from rowOffsets_[rowStarts_[block]].
    mutable std::vector<int> rowOffsets_;
    mutable RowKey rowKey_;
    // The text of the block DisplayLine read last, at the text's revision.
    mutable int lineBlock_ = -1;
    mutable std::uint64_t lineBlockRevision_ = 0;
    mutable QString lineBlockText_;
    mutable bool rowsValid_ = false;
    // Each character's advance in the editor's font, -1 until measured, and
    // the advance of every printable ASCII character when they all have
    // the same (else 0).
    mutable std::vector<float> advances_;
    mutable float grid_ = 0;
    // The grid in the font's 1/64 pixel units when a laid-out line of grid
    // characters is exactly as wide as their advances (else 0), and each
    // character's ink past its advance in those units, -1 until measured.
    mutable std::int64_t gridUnits_ = 0;
    mutable std::vector<int> overhangs_;
    // The whole text in document terms, valid until the text changes.
    mutable std::string text_;
    mutable bool textValid_ = false;
    mutable int textCount_ = -1;
    // The text of each document of the history that is not shown, where it
    // was read before the document went (text_ and textCount_ then).
    struct KeptText {
        std::string text;
        int count = -1;
    };
    std::map<const QTextDocument*, KeptText> heldTexts_;
    mutable std::vector<std::size_t> blockStarts_;
    mutable bool ascii_ = true;
    mutable bool blocksValid_ = false;
};

}  // namespace varnel
