// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/main/TextBoxAdapter.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "app/main/AnsiCodec.h"
#include "core/Cp1252.h"
#include "core/Errors.h"
#include "core/LineEnds.h"
#include "core/Unicode.h"

namespace varnel {

namespace {

constexpr char16_t kBlockSeparator = 0x2029;

// Qt text with block separators to the document's UTF-8 with CR LF.
std::string FromEditorText(QStringView text) {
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

// The Qt positions `bytes` (document UTF-8, CR LF line ends) takes: one a
// character, two for one beyond the BMP, one for a CR LF; as ToEditorText
// writes them.
int QtLength(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    unsigned char high = 0;
    for (std::size_t i = 0; i < n; ++i) high |= p[i];
    if (high < 0x80) {
        // ASCII: a byte a position but for the LF of each CR LF.
        std::size_t breaks = 0;
        for (std::size_t i = 0; i + 1 < n; ++i) breaks += (p[i] == '\r') & (p[i + 1] == '\n');
        return static_cast<int>(n - breaks);
    }
    int units = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == '\r') {
            ++units;
            if (i + 1 < n && p[i + 1] == '\n') ++i;
        } else if (p[i] < 0x80) {
            ++units;
        } else {
            int len = 1;
            const char32_t u = DecodeUtf8At(bytes, i, len);
            units += u != kInvalidUtf8 && u >= 0x10000 ? 2 : 1;
            i += static_cast<std::size_t>(len - 1);
        }
    }
    return units;
}

// A byte where a text may be cut without cutting a character or a CR LF in
// two: not a UTF-8 continuation byte, not the LF of a CR LF.
bool CutsNothing(std::string_view s, std::size_t at) {
    if (at == 0 || at >= s.size()) return true;
    const auto b = static_cast<unsigned char>(s[at]);
    return (b & 0xC0) != 0x80 && !(b == '\n' && s[at - 1] == '\r');
}

// The lines of `text` (CR LF line ends) as offsets: line k is
// [starts[k], starts[k + 1] - 2), the last one running to the end.
std::vector<std::size_t> LineStarts(std::string_view text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string_view::npos;) starts.push_back(++at);
    starts.push_back(text.size() + 2);
    return starts;
}

// One stretch that differs: lines [oldFrom, oldTo) of the old text became
// lines [newFrom, newTo) of the new one.
struct Stretch {
    std::size_t oldFrom, oldTo, newFrom, newTo;
};

// The stretches in which `after` differs from `before`, in order, found by
// walking both line lists: equal lines are passed over together; at a
// difference, the nearest pair of equal lines ahead (within a window of
// lines on each side) ends the stretch. Every alignment gives the right
// text; this one keeps the lines a command left alone out of the edits
// (a blank line between paragraphs is enough to find the way back).
std::vector<Stretch> Differences(std::string_view before, const std::vector<std::size_t>& beforeStarts,
                                 std::string_view after, const std::vector<std::size_t>& afterStarts) {
    auto line = [](std::string_view text, const std::vector<std::size_t>& starts, std::size_t k) {
        const std::size_t end = std::min(starts[k + 1] - 2, text.size());
        return text.substr(starts[k], end - starts[k]);
    };
    const std::size_t n = beforeStarts.size() - 1, m = afterStarts.size() - 1;
    // Compared where they lie: lines of different lengths (most pairs the
    // search below tries) differ at once, and hashing every line of both
    // texts first cost more than the comparisons it spared.
    auto same = [&](std::size_t i, std::size_t j) {
        return line(before, beforeStarts, i) == line(after, afterStarts, j);
    };
    constexpr std::size_t kWindow = 24;
    std::vector<Stretch> out;
    std::size_t i = 0, j = 0;
    while (i < n && j < m) {
        if (same(i, j)) {
            ++i, ++j;
            continue;
        }
        // The nearest equal pair (i + a, j + b), a + b > 0 smallest.
        std::size_t a = 0, b = 0;
        bool found = false;
        for (std::size_t d = 1; d <= 2 * kWindow && !found; ++d) {
            for (std::size_t x = 0; x <= d && !found; ++x) {
                const std::size_t y = d - x;
                if (x > kWindow || y > kWindow || i + x >= n || j + y >= m) continue;
                if (same(i + x, j + y)) a = x, b = y, found = true;
            }
        }
        if (!found) a = b = 1;  // no way back near: this line for that one
        out.push_back({i, i + a, j, j + b});
        i += a, j += b;
    }
    if (i < n || j < m) out.push_back({i, n, j, m});
    return out;
}
}  // namespace

TextBoxAdapter::TextBoxAdapter(QPlainTextEdit* edit)
    : QObject(edit), edit_(edit), history_{edit->document()}, widgetOwner_(edit->document()->parent()) {
    // Every change of the text, typed or written back, reports once.
    connect(edit_, &QPlainTextEdit::textChanged, this, &TextBoxAdapter::TextChanged);
    Watch(edit_->document());
    edit_->installEventFilter(this);
    edit_->viewport()->installEventFilter(this);
}

TextBoxAdapter::~TextBoxAdapter() {
    // The shown document goes back to the widget's owner (when it is still
    // there), which deletes it with the widget; the others go with the
    // adapter.
    QTextDocument* shown = history_[current_];
    if (widgetOwner_ && shown->parent() == this) shown->setParent(widgetOwner_);
}

void TextBoxAdapter::Watch(QTextDocument* doc) {
    connect(doc, &QTextDocument::contentsChange, this, [this, doc](int from, int removed, int added) {
        if (doc != edit_->document()) return;
        // A change that is no undo or redo of the history: what Redo
        // would go forward to is gone.
        if (!travelling_) DropRedoDocuments();
        emit ContentsChange(from, removed, added);
    });
}

void TextBoxAdapter::TextChanged() {
    ++revision_;
    rowsValid_ = false;
    textValid_ = false;
    blocksValid_ = false;
    if (!quietChange_) NotifyChange();
}

bool TextBoxAdapter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_->viewport() && event->type() == QEvent::ContextMenu) {
        // The menu's Undo and Redo go through the history too.
        std::unique_ptr<QMenu> menu(edit_->createStandardContextMenu());
        for (QAction* a : menu->actions()) {
            const bool undo = a->objectName() == QLatin1String("edit-undo");
            if (!undo && a->objectName() != QLatin1String("edit-redo")) continue;
            a->disconnect();
            a->setEnabled(!edit_->isReadOnly() && (undo ? CanUndo() : CanRedo()));
            connect(a, &QAction::triggered, this, undo ? &TextBoxAdapter::Undo : &TextBoxAdapter::Redo);
        }
        menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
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

std::string TextBoxAdapter::Text() const {
    return TextRef();
}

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
    cursor.insertText(DocToEditorText(text));
    cursor.endEditBlock();
    edit_->setTextCursor(cursor);
    ++stepWrites_;
}

void TextBoxAdapter::SetText(std::string_view text) {
    // A command's result is in the editor's form already: no copy.
    std::string normalized;
    if (!IsEditorText(text)) {
        normalized = NormalizeLineEnds(text);
        text = normalized;
    }
    const std::string_view normal = text;
    if (normal.size() > kCapacity) throw EOutOfCapacity();
    const std::string& old = TextRef();
    if (normal == old) return;
    const Place place = SavePlace();
    WriteDifferences(0, old, normal);
    RestorePlace(place);
}

void TextBoxAdapter::WriteDifferences(int from, std::string_view before, std::string_view after) {
    const std::vector<std::size_t> beforeStarts = LineStarts(before), afterStarts = LineStarts(after);
    const std::vector<Stretch> stretches = Differences(before, beforeStarts, after, afterStarts);
    const std::size_t beforeLines = beforeStarts.size() - 1;
    // A write of the whole text that edits most of its lines, or removes and
    // inserts as many, builds a new document instead: editing them one by
    // one cost as much as building the document (more where lines are
    // joined or split), and undoing them as much again.
    if (from == 0) {
        std::size_t touched = 0;
        for (const Stretch& d : stretches)
            touched += d.oldTo - d.oldFrom == d.newTo - d.newFrom
                           ? d.newTo - d.newFrom
                           : (d.oldTo - d.oldFrom) + (d.newTo - d.newFrom);
        if (touched >= kNewDocumentLines && 2 * touched >= afterStarts.size() - 1 &&
            QtLength(before) == edit_->document()->characterCount() - 1) {
            WriteNewDocument(after);
            return;
        }
    }
    auto lineEnd = [](std::string_view text, const std::vector<std::size_t>& starts, std::size_t k) {
        return std::min(starts[k + 1] - 2, text.size());
    };
    QTextCursor cursor(edit_->document());
    cursor.beginEditBlock();
    // Walking the old text: its first `done` bytes, as edited, end at Qt
    // position `at`.
    std::size_t done = 0;
    int at = from;
    // Replaces before[b0, b1) by after[a0, a1), less what they share at
    // either end. REQUIRES: what precedes them is the same text, and what
    // follows them becomes the same once the later edits are made.
    auto edit = [&](std::size_t b0, std::size_t b1, std::size_t a0, std::size_t a1) {
        std::string_view oldPart = before.substr(b0, b1 - b0), newPart = after.substr(a0, a1 - a0);
        auto head = static_cast<std::size_t>(
            std::mismatch(oldPart.begin(), oldPart.end(), newPart.begin(), newPart.end()).first -
            oldPart.begin());
        while (!CutsNothing(oldPart, head) || !CutsNothing(newPart, head)) --head;
        oldPart.remove_prefix(head);
        newPart.remove_prefix(head);
        auto tail = static_cast<std::size_t>(
            std::mismatch(oldPart.rbegin(), oldPart.rend(), newPart.rbegin(), newPart.rend()).first -
            oldPart.rbegin());
        while (!CutsNothing(oldPart, oldPart.size() - tail) || !CutsNothing(newPart, newPart.size() - tail))
            --tail;
        oldPart.remove_suffix(tail);
        newPart.remove_suffix(tail);
        if (oldPart.empty() && newPart.empty()) return;
        const std::size_t start = b0 + head;
        at += QtLength(before.substr(done, start - done));
        const int removed = QtLength(oldPart);
        const QString added = DocToEditorText(newPart);
        // Bytes that differ can show the same characters (a stray byte and
        // the UTF-8 of its Windows-1252 character): nothing to write there.
        if (removed != added.size() || DocToEditorText(oldPart) != added) {
            cursor.setPosition(at);
            cursor.setPosition(at + removed, QTextCursor::KeepAnchor);
            cursor.insertText(added);
        }
        at += static_cast<int>(added.size());
        done = start + oldPart.size();
    };
    for (const Stretch& d : stretches) {
        if (d.oldTo - d.oldFrom == d.newTo - d.newFrom) {
            // Line for line: each line edited in place, no line end touched.
            for (std::size_t k = 0; k < d.oldTo - d.oldFrom; ++k) {
                const std::size_t b = d.oldFrom + k, a = d.newFrom + k;
                edit(beforeStarts[b], lineEnd(before, beforeStarts, b), afterStarts[a],
                     lineEnd(after, afterStarts, a));
            }
        } else if (d.oldTo < beforeLines) {
            // Ends before a pair of equal lines: the lines with their line
            // ends.
            edit(beforeStarts[d.oldFrom], beforeStarts[d.oldTo], afterStarts[d.newFrom],
                 afterStarts[d.newTo]);
        } else {
            // Runs to the end of both: from the end of the last equal line
            // (its line end is the one a last line lacks).
            edit(d.oldFrom > 0 ? lineEnd(before, beforeStarts, d.oldFrom - 1) : 0, before.size(),
                 d.newFrom > 0 ? lineEnd(after, afterStarts, d.newFrom - 1) : 0, after.size());
        }
    }
    cursor.endEditBlock();
    // The caret after the written text, as one replacement leaves it.
    cursor.setPosition(from + QtLength(after));
    edit_->setTextCursor(cursor);
    ++stepWrites_;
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

bool TextBoxAdapter::CanUndo() const {
    return edit_->document()->isUndoAvailable() || current_ > 0;
}

bool TextBoxAdapter::CanRedo() const {
    return edit_->document()->isRedoAvailable() || current_ + 1 < history_.size();
}

void TextBoxAdapter::Undo() {
    if (!CanUndo()) return;
    const Place place = SavePlace();
    UndoStep();
    RestorePlace(place);
}

void TextBoxAdapter::Redo() {
    if (!CanRedo()) return;
    const Place place = SavePlace();
    RedoStep();
    RestorePlace(place);
}

bool TextBoxAdapter::UndoStep() {
    const bool was = std::exchange(travelling_, true);
    const auto back = qScopeGuard([&] { travelling_ = was; });
    if (edit_->document()->isUndoAvailable())
        edit_->undo();
    else if (current_ > 0)
        ShowDocument(current_ - 1);
    else
        return false;
    return true;
}

bool TextBoxAdapter::RedoStep() {
    const bool was = std::exchange(travelling_, true);
    const auto back = qScopeGuard([&] { travelling_ = was; });
    if (edit_->document()->isRedoAvailable())
        edit_->redo();
    else if (current_ + 1 < history_.size())
        ShowDocument(current_ + 1);
    else
        return false;
    return true;
}

void TextBoxAdapter::DropRedoDocuments() {
    for (std::size_t k = current_ + 1; k < history_.size(); ++k) Delete(history_[k]);
    history_.resize(current_ + 1);
}

void TextBoxAdapter::WriteNewDocument(std::string_view after) {
    // Ctrl+Shift+Z must not bring back what this write replaces; the
    // documents it would have gone forward to go first, so that the new one
    // takes their memory, whose pages are there already.
    edit_->document()->clearUndoRedoStacks(QTextDocument::RedoStack);
    DropRedoDocuments();
    // With no undo records: its undo is the document shown before. Given
    // to the widget while still empty and then written: given it full, the
    // widget's layout would first visit each of its blocks (0.1-0.2 s on a
    // 10 MB book), where writing into the shown document costs little more
    // than writing into one apart.
    auto* doc = new QTextDocument(this);
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    doc->setUndoRedoEnabled(false);
    history_.push_back(doc);
    const int removed = edit_->document()->characterCount() - 1;
    ShowDocument(history_.size() - 1, false);
    // The oldest documents past the budget go first: the new one takes
    // their pages.
    TrimPastDocuments();
    {
        // Showing it was the one change to report.
        const bool was = std::exchange(quietChange_, true);
        const auto back = qScopeGuard([&] { quietChange_ = was; });
        QTextCursor(doc).insertText(DocToEditorText(after));
    }
    doc->setUndoRedoEnabled(true);
    Watch(doc);
    emit ContentsChange(0, removed, doc->characterCount() - 1);
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    edit_->setTextCursor(end);
    ++stepWrites_;
    // Read back, the document gives `after` again unless it holds a byte
    // that is no UTF-8 or a paragraph separator (a line end once in the
    // widget): kept, the next read of the book costs nothing.
    if (IsValidUtf8(after) && after.find("\xE2\x80\xA9") == std::string_view::npos) {
        text_.assign(after);
        textValid_ = true;
        textCount_ = doc->characterCount();
        blocksValid_ = false;
    }
}

void TextBoxAdapter::TrimPastDocuments() {
    std::size_t past = 0;
    for (std::size_t k = 0; k < current_; ++k)
        past += static_cast<std::size_t>(history_[k]->characterCount());
    // A script step in progress may go back to the document it began on.
    const std::size_t keepFrom = undoDepth_ > 0 ? std::min(undoDocumentBefore_, current_ - 1) : current_ - 1;
    std::size_t drop = 0;
    while (drop < keepFrom && past > pastBudget_)
        past -= static_cast<std::size_t>(history_[drop++]->characterCount());
    if (drop == 0) return;
    for (std::size_t k = 0; k < drop; ++k) Delete(history_[k]);
    history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(drop));
    current_ -= drop;
    if (undoDepth_ > 0) undoDocumentBefore_ -= drop;
}

void TextBoxAdapter::Delete(QTextDocument* doc) {
    heldTexts_.erase(doc);
    delete doc;
}

void TextBoxAdapter::ShowDocument(std::size_t index, bool report) {
    QTextDocument* shown = edit_->document();
    QTextDocument* doc = history_[index];
    current_ = index;
    if (doc == shown) return;
    const int removed = shown->characterCount() - 1;
    // The text read from the document that goes stays with it, and comes
    // back when it is shown again: a command after an Undo reads the book
    // at no cost.
    if (textValid_ && textCount_ == shown->characterCount())
        heldTexts_[shown] = {std::move(text_), textCount_};
    else
        heldTexts_.erase(shown);
    // The widget deletes a document it owns when it is given another.
    if (shown->parent() != this) shown->setParent(this);
    // In the widget's font and text options, which it sets on the document
    // it shows (and the font may have changed since this one was shown).
    if (doc->defaultFont() != shown->defaultFont()) doc->setDefaultFont(shown->defaultFont());
    const QTextOption a = doc->defaultTextOption(), b = shown->defaultTextOption();
    if (a.wrapMode() != b.wrapMode() || a.flags() != b.flags() ||
        a.tabStopDistance() != b.tabStopDistance() || a.alignment() != b.alignment() ||
        a.textDirection() != b.textDirection())
        doc->setDefaultTextOption(b);
    if (doc->documentMargin() != shown->documentMargin()) doc->setDocumentMargin(shown->documentMargin());
    const std::uint64_t revision = revision_;
    edit_->setDocument(doc);
    // One change, whether or not the widget reported it.
    if (revision_ == revision) TextChanged();
    if (const auto held = heldTexts_.find(doc); held != heldTexts_.end()) {
        if (held->second.count == doc->characterCount()) {
            text_ = std::move(held->second.text);
            textCount_ = held->second.count;
            textValid_ = true;
            blocksValid_ = false;
        }
        heldTexts_.erase(held);
    }
    if (report) emit ContentsChange(0, removed, doc->characterCount() - 1);
}

void TextBoxAdapter::LoadText(std::string_view text) {
    std::string normal = NormalizeLineEnds(text);
    if (normal.size() > kCapacity) throw EOutOfCapacity();
    QTextDocument* doc = edit_->document();
    // Another book: the documents of the history go with their undo.
    for (QTextDocument* other : history_)
        if (other != doc) delete other;
    heldTexts_.clear();
    history_.assign(1, doc);
    current_ = 0;
    doc->setUndoRedoEnabled(false);  // also drops the history
    // Another book: written whole, not as its differences from the last.
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    Replace(0, end.position(), normal);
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
        if (static_cast<std::size_t>(b.position()) + static_cast<std::size_t>(mid) <= docPos)
            lo = mid;
        else
            hi = mid - 1;
    }
    QTextBlock b = doc->findBlockByNumber(lo);
    std::size_t offset = docPos - (static_cast<std::size_t>(b.position()) + static_cast<std::size_t>(lo));
    return b.position() +
           static_cast<int>(std::min<std::size_t>(offset, static_cast<std::size_t>(b.length() - 1)));
}

std::size_t TextBoxAdapter::SelStart() const {
    return ToDocPos(edit_->textCursor().selectionStart());
}

std::size_t TextBoxAdapter::SelLength() const {
    QTextCursor c = edit_->textCursor();
    return ToDocPos(c.selectionEnd()) - ToDocPos(c.selectionStart());
}

std::string TextBoxAdapter::SelText() const {
    return FromEditorText(edit_->textCursor().selectedText());
}

void TextBoxAdapter::Select(std::size_t start, std::size_t length) {
    QTextCursor c(edit_->document());
    c.setPosition(ToQtPos(start));
    c.setPosition(ToQtPos(start + length), QTextCursor::KeepAnchor);
    edit_->setTextCursor(c);
}

void TextBoxAdapter::ReplaceSelection(std::string_view text) {
    QTextCursor c = edit_->textCursor();
    const std::size_t start = SelStart(), length = SelLength();
    if (TextRef().size() - length + text.size() > kCapacity) throw EOutOfCapacity();
    const std::string normal = NormalizeLineEnds(text);
    WriteDifferences(c.selectionStart(), std::string_view(TextRef()).substr(start, length), normal);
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
    undoDocumentBefore_ = current_;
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
    std::string finalText;
    std::size_t start = 0, length = 0;
    if (keep) {
        finalText = Text();
        start = SelStart();
        length = SelLength();
    }
    auto inStep = [&] {
        return current_ > undoDocumentBefore_ || edit_->document()->availableUndoSteps() > undoStepsBefore_;
    };
    for (int i = 0; i < stepWrites_ && inStep(); ++i) UndoStep();
    // Ctrl+Shift+Z must not bring back the parts of the step.
    edit_->document()->clearUndoRedoStacks(QTextDocument::RedoStack);
    DropRedoDocuments();
    if (keep) {
        // Writes that ended where they began leave no step at all.
        if (TextRef() != finalText) WriteDifferences(0, TextRef(), finalText);
        Select(start, length);
    }
}

void TextBoxAdapter::SetBusy(bool busy) {
    edit_->viewport()->setCursor(busy ? Qt::WaitCursor : Qt::IBeamCursor);
}

TextBoxAdapter::RowKey TextBoxAdapter::CurrentRowKey() const {
    return {edit_->document()->revision(), edit_->viewport()->width(),
            static_cast<int>(edit_->lineWrapMode()), edit_->font()};
}

void TextBoxAdapter::LayOutDisplayLines(const std::function<void(std::int64_t, std::int64_t)>& progress) {
    IndexRows(&progress);
}

namespace {

// Whether a character may be set on the font's grid inside a wrapped block:
// printable ASCII, the Latin-1 letters and signs and the general
// punctuation dashes and quotes; not the no-break space or the soft hyphen,
// which the layout breaks by rules of their own.
bool GridWrappable(char16_t u) {
    return (u >= 0x20 && u < 0x7F) || (u >= 0xA1 && u <= 0xFF && u != 0xAD) || (u >= 0x2010 && u <= 0x2027);
}

// Line-breaking rules that hold in any context, for the characters of a
// book's paragraphs: they settle nearly every boundary inside a word, and
// only the others need Qt's line-break analysis of the paragraph.
enum : unsigned char { kNoBreakAfter = 1, kNoBreakBefore = 2, kAlnum = 4, kLetter = 8 };

unsigned BreakClasses(char16_t u) {
    static constexpr auto kClasses = [] {
        std::array<unsigned char, 256> c{};
        // Quotation marks, opening and closing brackets, the punctuation
        // that never starts a line, and the hyphen.
        for (char16_t q : {u'"', u'\''}) c[q] = kNoBreakAfter | kNoBreakBefore;
        for (char16_t q : {u'(', u'[', u'{'}) c[q] = kNoBreakAfter;
        for (char16_t q : {u')', u']', u'}', u',', u'.', u':', u';', u'!', u'?', u'-'}) c[q] = kNoBreakBefore;
        for (char16_t q = u'0'; q <= u'9'; ++q) c[q] = kAlnum;
        c[u'_'] = kAlnum;
        for (char16_t q = u'A'; q <= u'Z'; ++q) c[q] = c[q + 32] = kAlnum | kLetter;
        for (char16_t q = 0xC0; q <= 0xFF; ++q)
            if (q != 0xD7 && q != 0xF7) c[q] = kAlnum | kLetter;
        return c;
    }();
    if (u < 0x100) return kClasses[u];
    // The curly quotation marks.
    return u == 0x2018 || u == 0x2019 || u == 0x201C || u == 0x201D ? kNoBreakAfter | kNoBreakBefore : 0;
}

// No break between `a` and `b`: after a quotation mark or an opening
// bracket, before a quotation mark, a closing bracket, a hyphen, , . : ; !
// or ?, and between two letters, digits or underscores (ASCII and Latin-1).
bool NoBreakBetween(char16_t a, char16_t b) {
    const unsigned x = BreakClasses(a), y = BreakClasses(b);
    return (x & kNoBreakAfter) || (y & kNoBreakBefore) || (x & y & kAlnum);
}

// A break between `a` and `b`, `z` before them: after a hyphen that follows
// a letter or a hyphen, before a letter ("well-known", "it--but").
bool BreakAfterHyphen(char16_t z, char16_t a, char16_t b) {
    return a == u'-' && (BreakClasses(b) & kLetter) && (z == u'-' || (BreakClasses(z) & kLetter));
}

}  // namespace

void TextBoxAdapter::MeasureGrid() const {
    // Each character's advance is measured when first met; the grid is the
    // advance every printable ASCII character shares, in the font's 1/64
    // pixel units as the layout adds them, or 0 when they differ or when a
    // line the layout sets is not as wide as its characters' advances (a
    // kerning pair, a ligature): then only the layout says where rows end.
    const QFont& font = edit_->font();
    const QFontMetricsF metrics(font);
    advances_.assign(0x10000, -1.0f);
    overhangs_.assign(0x10000, -1);
    grid_ = static_cast<float>(metrics.horizontalAdvance(QChar(u'x')));
    for (char16_t u = 0x20; u < 0x7F; ++u)
        if (static_cast<float>(metrics.horizontalAdvance(QChar(u))) != grid_) grid_ = 0;
    gridUnits_ = 0;
    if (grid_ <= 0) return;
    // A line of the grid characters the font has, laid out as the editor
    // lays out its text, must be exactly as wide as their advances.
    QString sample;
    for (int round = 0; round < 3; ++round)
        for (char16_t u = 0x20; u < 0x2028; ++u)
            if (GridWrappable(u) && static_cast<float>(metrics.horizontalAdvance(QChar(u))) == grid_)
                sample += QChar(u);
    QTextLayout layout(sample, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const auto units = std::lround(grid_ * 64.0);
    if (line.isValid() && std::lround(line.horizontalAdvance() * 64.0) == units * sample.size())
        gridUnits_ = units;
}

bool TextBoxAdapter::GridRows(QStringView text, std::int64_t widthUnits, std::vector<int>& starts) const {
    // The rows of a wrapped block, found as the layout finds them: words
    // (up to a break opportunity or a space) go on a row while its width
    // with them, and with the spaces before them, stays within the line's
    // width; the spaces where a row ends hang past it; the last character's
    // ink past its advance counts. A decision too close to the edge to be
    // sure of, or a word wider than a row (the layout then breaks inside
    // words), is left to the layout: false, `starts` as it was.
    const std::size_t first = starts.size();
    const QFontMetricsF metrics(edit_->font());
    auto overhang = [&](char16_t u) {
        int& o = overhangs_[u];
        if (o < 0) o = static_cast<int>(std::max(0.0, -metrics.rightBearing(QChar(u))) * 64.0 + 0.999);
        return o;
    };
    const qsizetype n = text.size();
    // Qt's line-break analysis of the block, made only when a boundary
    // inside a word is one the rules above do not settle (a slash, a dash,
    // digits among punctuation).
    std::optional<QTextBoundaryFinder> breaks;
    auto fail = [&] {
        starts.resize(first);
        return false;
    };
    starts.push_back(0);
    std::int64_t line = 0, spaces = 0;
    bool empty = true;
    qsizetype i = 0;
    while (i < n) {
        if (text[i] == u' ') {
            qsizetype j = i;
            while (j < n && text[j] == u' ') ++j;
            spaces += (j - i) * gridUnits_;
            if (spaces >= widthUnits) return fail();
            i = j;
            continue;
        }
        // The word runs to the next break opportunity or space.
        qsizetype j = i + 1;
        for (; j < n && text[j] != u' '; ++j) {
            if (NoBreakBetween(text[j - 1].unicode(), text[j].unicode())) continue;
            if (j >= i + 2 &&
                BreakAfterHyphen(text[j - 2].unicode(), text[j - 1].unicode(), text[j].unicode()))
                break;
            if (!breaks) breaks.emplace(QTextBoundaryFinder::Line, text.data(), n);
            breaks->setPosition(j);
            if (breaks->isAtBoundary()) break;
        }
        const std::int64_t word = (j - i) * gridUnits_;
        const std::int64_t ink = overhang(text[j - 1].unicode());
        const std::int64_t wide = line + spaces + word + ink;
        if (!empty && std::abs(wide - widthUnits) <= 1) return fail();
        if (!empty && wide > widthUnits) {
            starts.push_back(static_cast<int>(i));
            line = word;
            if (line + ink >= widthUnits - 1) return fail();
        } else {
            line += spaces + word;
            if (empty && line + ink >= widthUnits - 1) return fail();
        }
        spaces = 0;
        empty = false;
        i = j;
    }
    return true;
}

bool TextBoxAdapter::RowsCurrent() const {
    // Asked once a display line: compared where they lie, without a copy.
    return rowsValid_ && rowKey_.revision == edit_->document()->revision() &&
           rowKey_.width == edit_->viewport()->width() &&
           rowKey_.wrap == static_cast<int>(edit_->lineWrapMode()) && rowKey_.font == edit_->font();
}

void TextBoxAdapter::IndexRows(const std::function<void(std::int64_t, std::int64_t)>* progress) const {
    if (RowsCurrent()) return;
    RowKey key = CurrentRowKey();
    if (key.font != rowKey_.font || advances_.empty()) MeasureGrid();
    rowKey_ = key;
    const QTextDocument* doc = edit_->document();
    auto* layout = doc->documentLayout();
    // A block whose characters all advance by the font's one advance (a font
    // whose printable ASCII characters all advance alike sets them on a
    // grid: no kerning, no ligature) and add up to less than a row takes one
    // row: it need not be laid out, which was most of the time Split Lines
    // took on a book of short lines. A longer block of such characters is
    // wrapped on the grid the way the layout wraps it (GridRows), which
    // was most of the time on a book of long paragraphs. A character off the
    // grid (a wide one from another font, a tab, a line separator) leaves
    // the block to the layout.
    const QTextOption option = doc->defaultTextOption();
    const QFontMetricsF metrics(edit_->font());
    const bool quick = grid_ > 0 && qobject_cast<const QPlainTextDocumentLayout*>(layout) &&
                       !(option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators);
    // The editor lays its text out at the width of its viewport.
    const int width = edit_->viewport()->width();
    const bool unbounded = option.wrapMode() == QTextOption::NoWrap || width <= 0;
    const bool wordWrap = option.wrapMode() == QTextOption::WordWrap ||
                          option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
    const qreal room = unbounded ? 0 : width - 2 * doc->documentMargin() - 2;
    // The width of a row as the layout has it, read from the first block it
    // lays out.
    std::int64_t rowUnits = 0;
    const QString raw = quick ? doc->toRawText() : QString();
    // 1: one row; 2: wrapped on the grid; 0: to the layout.
    auto onGrid = [&](const QTextBlock& b) {
        if (!quick) return 0;
        const qsizetype start = b.position(), end = start + b.length() - 1;
        const bool short_ = unbounded || (end - start) * qreal(grid_) * 1.01 <= room;
        if (!short_ && (!wordWrap || gridUnits_ == 0 || rowUnits == 0)) return 0;
        for (qsizetype i = start; i < end; ++i) {
            const char16_t u = raw[i].unicode();
            if (u < 0x20 || u == 0x2028 || QChar::isSurrogate(u)) return 0;
            if (!short_ && !GridWrappable(u)) return 0;
            float& advance = advances_[u];
            if (advance < 0) advance = static_cast<float>(metrics.horizontalAdvance(QChar(u)));
            if (advance != grid_) return 0;
        }
        return short_ ? 1 : 2;
    };
    rowStarts_.assign(static_cast<std::size_t>(doc->blockCount()) + 1, 0);
    rowOffsets_.clear();
    rowOffsets_.reserve(static_cast<std::size_t>(doc->blockCount()));
    int k = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next(), ++k) {
        rowStarts_[static_cast<std::size_t>(k)] = static_cast<int>(rowOffsets_.size());
        const int kind = onGrid(b);
        if (kind == 1) {
            rowOffsets_.push_back(0);
        } else if (kind == 2 &&
                   GridRows(QStringView(raw).mid(b.position(), b.length() - 1), rowUnits, rowOffsets_)) {
        } else {
            layout->blockBoundingRect(b);  // lays the block out if it is not yet
            const QTextLayout* lines = b.layout();
            if (lines->lineCount() == 0) rowOffsets_.push_back(0);
            for (int i = 0; i < lines->lineCount(); ++i) rowOffsets_.push_back(lines->lineAt(i).textStart());
            if (rowUnits == 0 && lines->lineCount() > 0)
                rowUnits = std::lround(lines->lineAt(0).width() * 64.0);
        }
        if (progress) (*progress)(k, doc->blockCount() - 1);
    }
    int row = static_cast<int>(rowOffsets_.size());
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
    // Split Lines reads the rows in order: most are in the block of the
    // row before.
    if (lineBlock_ >= 0 && static_cast<std::size_t>(lineBlock_) + 1 < rowStarts_.size() &&
        rowStarts_[static_cast<std::size_t>(lineBlock_)] <= index &&
        index < rowStarts_[static_cast<std::size_t>(lineBlock_) + 1])
        return {lineBlock_, index - rowStarts_[static_cast<std::size_t>(lineBlock_)]};
    auto it = std::upper_bound(rowStarts_.begin(), rowStarts_.end() - 1, index);
    int block = static_cast<int>(it - rowStarts_.begin()) - 1;
    return {block, index - rowStarts_[static_cast<std::size_t>(block)]};
}

std::string TextBoxAdapter::DisplayLine(int index) const {
    RowRef r = Row(index);
    if (r.block < 0) return {};
    // Split Lines reads a block's rows one after another: its text is read
    // once.
    if (lineBlock_ != r.block || lineBlockRevision_ != revision_) {
        lineBlockText_ = edit_->document()->findBlockByNumber(r.block).text();
        lineBlock_ = r.block;
        lineBlockRevision_ = revision_;
    }
    const auto row = static_cast<std::size_t>(rowStarts_[static_cast<std::size_t>(r.block)] + r.line);
    const int start = rowOffsets_[row];
    const bool last = static_cast<int>(row) + 1 >= rowStarts_[static_cast<std::size_t>(r.block) + 1];
    const QString& text = lineBlockText_;
    return FromEditorText(last ? QStringView(text).mid(start)
                               : QStringView(text).mid(start, rowOffsets_[row + 1] - start));
}

std::size_t TextBoxAdapter::DisplayLineStart(int index) const {
    RowRef r = Row(index);
    if (r.block < 0) return index < 0 ? 0 : ToDocPos(edit_->document()->characterCount() - 1);
    QTextBlock b = edit_->document()->findBlockByNumber(r.block);
    const auto row = static_cast<std::size_t>(rowStarts_[static_cast<std::size_t>(r.block)] + r.line);
    return ToDocPos(b.position() + rowOffsets_[row]);
}

int TextBoxAdapter::DisplayLineOf(std::size_t pos) const {
    IndexRows();
    int qt = ToQtPos(pos);
    QTextBlock b = edit_->document()->findBlock(qt);
    const auto k = static_cast<std::size_t>(b.blockNumber());
    // The block's rows in rowOffsets_: from its first row to the next
    // block's (the last block's run to the end).
    const auto begin = rowOffsets_.begin() + rowStarts_[k];
    const auto end = k + 2 < rowStarts_.size() ? rowOffsets_.begin() + rowStarts_[k + 1] : rowOffsets_.end();
    const int line =
        std::max(0, static_cast<int>(std::upper_bound(begin, end, qt - b.position()) - begin) - 1);
    int row = rowStarts_[k] + line;
    return std::min(row, std::max(0, rowStarts_.back() - 1));
}

}  // namespace varnel
