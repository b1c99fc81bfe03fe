// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/main/TextBoxAdapter.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <utility>

#include "app/main/AnsiCodec.h"
#include "core/Errors.h"
#include "core/Cp1252.h"
#include "core/Unicode.h"

namespace varnel {

namespace {

constexpr char16_t kBlockSeparator = 0x2029;

// The document's UTF-8 to the text QTextCursor::insertText takes: every
// CR LF, lone CR and lone LF becomes one '\n' (a block separator once
// inserted). A byte that is no UTF-8 shows as its Windows-1252 character.
QString ToEditorText(std::string_view bytes) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* w = out.data();
    const QChar* begin = w;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            *w++ = QChar(u'\n');
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else if (c < 0x80) {
            *w++ = QChar(static_cast<char16_t>(c));
        } else {
            int len = 1;
            char32_t u = DecodeUtf8At(bytes, i, len);
            if (u == kInvalidUtf8) u = Cp1252ToUnicode(c);
            if (u >= 0x10000) {
                *w++ = QChar(QChar::highSurrogate(u));
                *w++ = QChar(QChar::lowSurrogate(u));
            } else {
                *w++ = QChar(static_cast<char16_t>(u));
            }
            i += static_cast<std::size_t>(len - 1);
        }
    }
    out.truncate(w - begin);
    return out;
}

// Qt text with block separators to the document's UTF-8 with CR LF.
std::string FromEditorText(const QString& text) {
    const QChar* q = text.constData();
    const qsizetype n = text.size();
    std::size_t size = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = q[i].unicode();
        size += u < 0x80 ? 1 : u < 0x800 ? 2 : (u >= 0xD800 && u <= 0xDFFF) ? 2 : 3;
        size += (u == kBlockSeparator) | (u == u'\n');
    }
    std::string out(size, '\0');
    char* w = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = q[i].unicode();
        if (u < 0x80 && u != u'\n') {
            *w++ = static_cast<char>(u);  // ASCII, most of a book
        } else if (u == kBlockSeparator || u == u'\n') {
            *w++ = '\r';
            *w++ = '\n';
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && q[i + 1].isLowSurrogate()) {
            PutUtf8(w, QChar::surrogateToUcs4(u, q[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            // An unpaired surrogate is no character: U+FFFD in its place,
            // three bytes where two were counted, so the string grows.
            const std::size_t at = static_cast<std::size_t>(w - out.data());
            out.insert(at, 1, '\0');
            w = out.data() + at;
            PutUtf8(w, 0xFFFD);
        } else {
            PutUtf8(w, u);
        }
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
    return out;
}

}  // namespace

TextBoxAdapter::TextBoxAdapter(QPlainTextEdit* edit) : QObject(edit), edit_(edit) {
    // Every change of the text, typed or written back, reports once.
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        rowsValid_ = false;
        textValid_ = false;
        blocksValid_ = false;
        NotifyChange();
    });
    edit_->installEventFilter(this);
}

bool TextBoxAdapter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Undo and redo keep the reader's place.
        if (!edit_->isReadOnly() && key == QKeySequence::Undo) {
            Undo();
            return true;
        }
        if (!edit_->isReadOnly() && key == QKeySequence::Redo) {
            Redo();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

std::string TextBoxAdapter::Text() const { return TextRef(); }

const std::string& TextBoxAdapter::TextRef() const {
    // Kept until the next change: Find Next pressed again and again reads a
    // whole book each time.
    const int count = edit_->document()->characterCount();
    if (!textValid_ || count != textCount_) {
        text_ = FromEditorText(edit_->document()->toRawText());
        textCount_ = count;
        textValid_ = true;
        blocksValid_ = false;
    }
    return text_;
}

void TextBoxAdapter::Replace(int from, int to, std::string_view text) {
    QTextCursor cursor(edit_->document());
    cursor.beginEditBlock();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.insertText(ToEditorText(text));
    cursor.endEditBlock();
    edit_->setTextCursor(cursor);
    ++stepWrites_;
}

void TextBoxAdapter::SetText(std::string_view text) {
    std::string normal = NormalizeLineEnds(text);
    if (normal.size() > kCapacity) throw EOutOfCapacity();
    if (normal == Text()) return;
    const Place place = SavePlace();
    QTextCursor end(edit_->document());
    end.movePosition(QTextCursor::End);
    Replace(0, end.position(), normal);
    RestorePlace(place);
}

TextBoxAdapter::Place TextBoxAdapter::SavePlace() const {
    const QTextDocument* doc = edit_->document();
    // The vertical scroll bar of a QPlainTextEdit counts rows from the top.
    const int topLine = edit_->verticalScrollBar()->value();
    QTextBlock top = doc->findBlockByLineNumber(topLine);
    if (!top.isValid()) top = doc->lastBlock();
    const QTextCursor caret = edit_->textCursor();
    return {top.blockNumber(), std::max(0, topLine - top.firstLineNumber()), caret.blockNumber(),
            caret.positionInBlock()};
}

void TextBoxAdapter::RestorePlace(const Place& place) {
    const QTextDocument* doc = edit_->document();
    const int last = doc->blockCount() - 1;
    QTextBlock caretBlock = doc->findBlockByNumber(std::min(place.caretBlock, last));
    QTextCursor caret(caretBlock);
    caret.setPosition(caretBlock.position() + std::min(place.caretColumn, caretBlock.length() - 1));
    edit_->setTextCursor(caret);
    QTextBlock top = doc->findBlockByNumber(std::min(place.topBlock, last));
    edit_->verticalScrollBar()->setValue(top.firstLineNumber() +
                                         std::min(place.topRow, std::max(0, top.lineCount() - 1)));
}

void TextBoxAdapter::Undo() {
    if (!edit_->document()->isUndoAvailable()) return;
    const Place place = SavePlace();
    edit_->undo();
    RestorePlace(place);
}

void TextBoxAdapter::Redo() {
    if (!edit_->document()->isRedoAvailable()) return;
    const Place place = SavePlace();
    edit_->redo();
    RestorePlace(place);
}

void TextBoxAdapter::LoadText(std::string_view text) {
    QTextDocument* doc = edit_->document();
    doc->setUndoRedoEnabled(false);  // also drops the history
    try {
        SetText(text);
    } catch (...) {
        doc->setUndoRedoEnabled(true);
        throw;
    }
    doc->setUndoRedoEnabled(true);
    // A new document opens at its start.
    edit_->setTextCursor(QTextCursor(doc));
    edit_->verticalScrollBar()->setValue(0);
}

void TextBoxAdapter::IndexBlocks() const {
    if (blocksValid_ && textValid_ && edit_->document()->characterCount() == textCount_) return;
    const std::string& text = TextRef();
    ascii_ = IsAscii(text);
    blockStarts_.clear();
    if (!ascii_) {
        // Every block but the first starts after a CR LF.
        blockStarts_.reserve(static_cast<std::size_t>(edit_->document()->blockCount()));
        blockStarts_.push_back(0);
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at)
            blockStarts_.push_back(at + 1);
    }
    blocksValid_ = true;
}

std::size_t TextBoxAdapter::ToDocPos(int qtPos) const {
    IndexBlocks();
    QTextBlock block = edit_->document()->findBlock(qtPos);
    const auto number = static_cast<std::size_t>(std::max(0, block.blockNumber()));
    if (ascii_) return static_cast<std::size_t>(qtPos) + number;
    // The block's bytes up to the position: one to four a character, a
    // character beyond the BMP being two positions.
    const std::string& text = TextRef();
    std::size_t p = number < blockStarts_.size() ? blockStarts_[number] : text.size();
    int units = qtPos - block.position();
    while (units > 0 && p < text.size() && text[p] != '\r') {
        int len = 1;
        DecodeUtf8At(text, p, len);
        units -= len == 4 ? 2 : 1;
        p += static_cast<std::size_t>(len);
    }
    return p;
}

int TextBoxAdapter::ToQtPos(std::size_t docPos) const {
    IndexBlocks();
    const QTextDocument* doc = edit_->document();
    if (!ascii_) {
        const std::string& text = TextRef();
        auto it = std::upper_bound(blockStarts_.begin(), blockStarts_.end(), docPos);
        const auto k = static_cast<int>(it - blockStarts_.begin()) - 1;
        QTextBlock b = doc->findBlockByNumber(std::max(0, k));
        std::size_t p = blockStarts_[static_cast<std::size_t>(std::max(0, k))];
        int units = 0;
        while (p < text.size() && text[p] != '\r') {
            int len = 1;
            DecodeUtf8At(text, p, len);
            if (p + static_cast<std::size_t>(len) > docPos) break;
            units += len == 4 ? 2 : 1;
            p += static_cast<std::size_t>(len);
        }
        return b.position() + std::min(units, b.length() - 1);
    }
    // Block k starts at Qt position p(k) and document position p(k) + k.
    int lo = 0, hi = doc->blockCount() - 1;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        QTextBlock b = doc->findBlockByNumber(mid);
        if (static_cast<std::size_t>(b.position()) + static_cast<std::size_t>(mid) <= docPos) lo = mid;
        else hi = mid - 1;
    }
    QTextBlock b = doc->findBlockByNumber(lo);
    std::size_t offset = docPos - (static_cast<std::size_t>(b.position()) + static_cast<std::size_t>(lo));
    return b.position() + static_cast<int>(std::min<std::size_t>(offset, static_cast<std::size_t>(b.length() - 1)));
}

std::size_t TextBoxAdapter::SelStart() const { return ToDocPos(edit_->textCursor().selectionStart()); }

std::size_t TextBoxAdapter::SelLength() const {
    QTextCursor c = edit_->textCursor();
    return ToDocPos(c.selectionEnd()) - ToDocPos(c.selectionStart());
}

std::string TextBoxAdapter::SelText() const { return FromEditorText(edit_->textCursor().selectedText()); }

void TextBoxAdapter::Select(std::size_t start, std::size_t length) {
    QTextCursor c(edit_->document());
    c.setPosition(ToQtPos(start));
    c.setPosition(ToQtPos(start + length), QTextCursor::KeepAnchor);
    edit_->setTextCursor(c);
}

void TextBoxAdapter::ReplaceSelection(std::string_view text) {
    QTextCursor c = edit_->textCursor();
    if (TextRef().size() - SelLength() + text.size() > kCapacity)
        throw EOutOfCapacity();
    Replace(c.selectionStart(), c.selectionEnd(), text);
}

void TextBoxAdapter::BeginUpdate() {
    if (updateDepth_++ == 0) edit_->setUpdatesEnabled(false);
}

void TextBoxAdapter::EndUpdate() {
    if (--updateDepth_ == 0) {
        edit_->setUpdatesEnabled(true);
        edit_->viewport()->update();
    }
}

void TextBoxAdapter::BeginUndoStep() {
    if (undoDepth_++ > 0) return;
    undoStepsBefore_ = edit_->document()->availableUndoSteps();
    stepWrites_ = 0;
}

// Each write is an edit block of its own while the step runs: an edit block
// left open across writes would have the widget place its cursor on a
// layout that is not updated until the block closes. So a step of several
// writes is joined at its end: the writes are undone and the final text is
// written back as one.
void TextBoxAdapter::EndUndoStep(bool keep) {
    if (undoDepth_ == 0 || --undoDepth_ > 0) return;
    if (keep && stepWrites_ <= 1) return;
    QTextDocument* doc = edit_->document();
    std::string finalText;
    std::size_t start = 0, length = 0;
    if (keep) {
        finalText = Text();
        start = SelStart();
        length = SelLength();
    }
    for (int i = 0; i < stepWrites_ && doc->availableUndoSteps() > undoStepsBefore_; ++i) doc->undo();
    // Ctrl+Shift+Z must not bring back the parts of the step.
    doc->clearUndoRedoStacks(QTextDocument::RedoStack);
    if (keep) {
        // Writes that ended where they began leave no step at all.
        if (Text() != finalText) {
            QTextCursor end(doc);
            end.movePosition(QTextCursor::End);
            Replace(0, end.position(), finalText);
        }
        Select(start, length);
    }
}

void TextBoxAdapter::SetBusy(bool busy) {
    edit_->viewport()->setCursor(busy ? Qt::WaitCursor : Qt::IBeamCursor);
}

TextBoxAdapter::RowKey TextBoxAdapter::CurrentRowKey() const {
    return {edit_->document()->revision(), edit_->viewport()->width(),
            static_cast<int>(edit_->lineWrapMode()), edit_->font().toString()};
}

void TextBoxAdapter::LayOutDisplayLines(const std::function<void(std::int64_t, std::int64_t)>& progress) {
    IndexRows(&progress);
}

void TextBoxAdapter::IndexRows(const std::function<void(std::int64_t, std::int64_t)>* progress) const {
    RowKey key = CurrentRowKey();
    if (rowsValid_ && key == rowKey_) return;
    rowKey_ = key;
    const QTextDocument* doc = edit_->document();
    auto* layout = doc->documentLayout();
    rowStarts_.assign(static_cast<std::size_t>(doc->blockCount()) + 1, 0);
    int row = 0;
    int k = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next(), ++k) {
        rowStarts_[static_cast<std::size_t>(k)] = row;
        layout->blockBoundingRect(b);  // lays the block out if it is not yet
        row += std::max(1, b.layout()->lineCount());
        if (progress) (*progress)(k, doc->blockCount() - 1);
    }
    // An empty last block (after a final line end) is no display line.
    QTextBlock last = doc->lastBlock();
    if (last.length() <= 1) row -= 1;
    rowStarts_[static_cast<std::size_t>(k)] = std::max(0, row);
    rowsValid_ = true;
}

int TextBoxAdapter::DisplayLineCount() const {
    IndexRows();
    return rowStarts_.back();
}

TextBoxAdapter::RowRef TextBoxAdapter::Row(int index) const {
    IndexRows();
    if (index < 0 || index >= rowStarts_.back()) return {};
    auto it = std::upper_bound(rowStarts_.begin(), rowStarts_.end() - 1, index);
    int block = static_cast<int>(it - rowStarts_.begin()) - 1;
    return {block, index - rowStarts_[static_cast<std::size_t>(block)]};
}

std::string TextBoxAdapter::DisplayLine(int index) const {
    RowRef r = Row(index);
    if (r.block < 0) return {};
    QTextBlock b = edit_->document()->findBlockByNumber(r.block);
    QTextLayout* layout = b.layout();
    if (layout->lineCount() == 0) return FromEditorText(b.text());
    QTextLine line = layout->lineAt(r.line);
    return FromEditorText(b.text().mid(line.textStart(), line.textLength()));
}

std::size_t TextBoxAdapter::DisplayLineStart(int index) const {
    RowRef r = Row(index);
    if (r.block < 0) return index < 0 ? 0 : ToDocPos(edit_->document()->characterCount() - 1);
    QTextBlock b = edit_->document()->findBlockByNumber(r.block);
    QTextLayout* layout = b.layout();
    int start = layout->lineCount() == 0 ? 0 : layout->lineAt(r.line).textStart();
    return ToDocPos(b.position() + start);
}

int TextBoxAdapter::DisplayLineOf(std::size_t pos) const {
    IndexRows();
    int qt = ToQtPos(pos);
    QTextBlock b = edit_->document()->findBlock(qt);
    QTextLayout* layout = b.layout();
    int line = layout->lineCount() == 0 ? 0 : std::max(0, layout->lineForTextPosition(qt - b.position()).lineNumber());
    int row = rowStarts_[static_cast<std::size_t>(b.blockNumber())] + line;
    return std::min(row, std::max(0, rowStarts_.back() - 1));
}

}  // namespace varnel
