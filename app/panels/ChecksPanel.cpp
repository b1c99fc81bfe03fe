// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/panels/ChecksPanel.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/main/TextBoxAdapter.h"
#include "core/CommandTable.h"
#include "core/Document.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Unicode.h"

namespace varnel {

namespace {

enum Column { kLine, kColumn, kKind, kMessage, kContext, kColumns };

QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The widget's units in text[from, to): a CR LF is one, a character beyond
// the BMP two, any other character one. A `to` between CR and LF stops
// at the line's end.
std::size_t WidgetUnits(std::string_view text, std::size_t from, std::size_t to) {
    std::size_t units = 0;
    while (from < to) {
        const auto b = static_cast<unsigned char>(text[from]);
        int len = 1;
        if (b == '\r' && from + 1 < text.size() && text[from + 1] == '\n') {
            if (from + 2 > to) break;
            len = 2;
        } else if (b >= 0x80) {
            DecodeUtf8At(text, from, len);
        }
        units += len == 4 ? 2 : 1;
        from += static_cast<std::size_t>(len);
    }
    return units;
}

// The check's caption without its menu letter ("Hyphen Variants").
QString CaptionOf(const std::string& kind) {
    const CheckDef* check = FindCheck(kind);
    return check ? QString::fromStdString(PlainCaption(check->caption)) : FromUtf8(kind);
}

}  // namespace

// The list as Qt's views see it: one row a finding, read from the panel's
// FindingList; line and column are worked out from the text as it is now,
// only for the rows shown.
class FindingsModel final : public QAbstractTableModel {
public:
    FindingsModel(const ChecksPanel& panel, FindingList& list, QObject* parent)
        : QAbstractTableModel(parent), panel_(panel), list_(list) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(list_.Size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const FindingList::Entry& e = list_[static_cast<std::size_t>(index.row())];
        if (role == Qt::TextAlignmentRole && index.column() <= kColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
        switch (index.column()) {
            case kLine:
                return static_cast<qulonglong>(panel_.LineAndColumn(e.position).first);
            case kColumn:
                return static_cast<qulonglong>(panel_.LineAndColumn(e.position).second);
            case kKind:
                return FromUtf8(list_.Kinds()[e.kind]);
            case kMessage:
                return FromUtf8(e.message);
            case kContext:
                return FromUtf8(e.context);
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const kTitles[kColumns] = {"Line", "Column", "Kind", "Message", "Context"};
        return section >= 0 && section < kColumns ? QString(kTitles[section]) : QVariant();
    }

    void sort(int column, Qt::SortOrder order) override {
        const FindingList::SortKey key = column == kKind      ? FindingList::SortKey::Kind
                                         : column == kMessage ? FindingList::SortKey::Message
                                         : column == kContext ? FindingList::SortKey::Context
                                                              : FindingList::SortKey::Place;
        beginResetModel();
        list_.Sort(key, order == Qt::AscendingOrder);
        endResetModel();
    }

    // Changes of the list, told to the views the way Qt wants them.
    void Reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }
    // Takes the rows `rows` (ascending) off: runs of neighbours at a time,
    // the last first; a scattered many in one reset.
    void RemoveRows(const std::vector<std::size_t>& rows) {
        if (rows.empty()) return;
        std::vector<std::pair<std::size_t, std::size_t>> runs;  // first, last
        for (const std::size_t r : rows) {
            if (!runs.empty() && runs.back().second + 1 == r)
                runs.back().second = r;
            else
                runs.emplace_back(r, r);
        }
        if (runs.size() > 16) {
            Reset([&] { list_.Remove(rows); });
            return;
        }
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            beginRemoveRows({}, static_cast<int>(run->first), static_cast<int>(run->second));
            std::vector<std::size_t> gone;
            for (std::size_t r = run->first; r <= run->second; ++r) gone.push_back(r);
            list_.Remove(std::move(gone));
            endRemoveRows();
        }
    }

private:
    const ChecksPanel& panel_;
    FindingList& list_;
};

ChecksPanel::ChecksPanel(Document& doc, TextBoxAdapter& adapter, QPlainTextEdit* edit, std::string dataDir,
                         QWidget* parent)
    : QDockWidget("Findings", parent),
      doc_(doc),
      adapter_(adapter),
      edit_(edit),
      dataDir_(std::move(dataDir)) {
    setObjectName("ChecksPanel");
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    buttons_ = new QWidget;
    auto* buttonLayout = new QHBoxLayout(buttons_);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    top->addWidget(buttons_);
    note_ = new QLabel;
    note_->setObjectName("ChecksNote");
    note_->setTextFormat(Qt::PlainText);
    top->addWidget(note_, 1);
    layout->addLayout(top);

    model_ = new FindingsModel(*this, list_, this);
    view_ = new QTreeView;
    view_->setObjectName("FindingsView");
    view_->setModel(model_);
    view_->setRootIsDecorated(false);
    view_->setUniformRowHeights(true);  // 100,000 rows without measuring each
    view_->setAlternatingRowColors(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSortingEnabled(true);
    view_->sortByColumn(kLine, Qt::AscendingOrder);
    view_->header()->setStretchLastSection(true);
    view_->setColumnWidth(kLine, 60);
    view_->setColumnWidth(kColumn, 60);
    view_->setColumnWidth(kKind, 80);
    view_->setColumnWidth(kMessage, 360);
    layout->addWidget(view_, 1);
    setWidget(body);

    // A double click or Enter selects the finding in the text and hands
    // the focus to the editor, ready for the fix.
    connect(view_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        GoTo(index.row());
        edit_->setFocus();
    });
    // Fixing the current finding takes it off; the one after takes its row.
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                if (visited_.isValid() && visited_.row() >= first && visited_.row() <= last)
                    visitedRow_ = first;
            });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { visitedRow_ = -1; });

    connect(&adapter_, &TextBoxAdapter::ContentsChange, this, &ChecksPanel::TextChanged);
    ShowCounts();
}

ChecksPanel::~ChecksPanel() {
    // The list and the editor go before the widgets that Qt deletes after
    // this: the view must not read them any more.
    view_->setModel(nullptr);
}

void ChecksPanel::SetCommands(QAction* again, QAction* ignore, QAction* exportFindings) {
    for (QAction* a : {again, ignore, exportFindings}) {
        auto* button = new QToolButton;
        button->setDefaultAction(a);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        buttons_->layout()->addWidget(button);
    }
    auto* del = new QShortcut(QKeySequence::Delete, view_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, ignore, &QAction::trigger);
}

void ChecksPanel::RunCheck(const CheckDef& check) {
    std::vector<LocatedFinding> found;
    std::vector<std::string> notes;
    {
        StateScope state(doc_, "Checking");
        const std::string text = adapter_.Text();
        CheckResult result = check.run({text, dataDir_});
        notes = std::move(result.notes);
        found = LocateFindings(text, std::move(result.findings));
        // The list keeps the widget's positions (see TextChanged): one walk
        // over the text, the findings being in text order.
        std::size_t at = 0, units = 0;
        for (LocatedFinding& f : found) {
            units += WidgetUnits(text, at, f.offset);
            at = std::max(at, f.offset);
            f.bytes = WidgetUnits(text, f.offset, f.offset + f.bytes);
            f.offset = units;
        }
    }
    model_->Reset([&] { list_.Replace(check.kind, std::move(found)); });
    changedAway_ = 0;
    QStringList shown;
    for (const std::string& n : notes) shown << FromUtf8(n);
    if (shown.isEmpty() && list_.CountOf(check.kind) == 0)
        shown << QString("%1: nothing found.").arg(CaptionOf(check.kind));
    SetNote(shown.join("; "));
    ShowCounts();
    show();
    raise();
}

void ChecksPanel::RunAgain() {
    const std::vector<std::string> kinds = list_.Kinds();
    if (kinds.empty()) {
        SetNote("No check has run yet: choose one from the Check menu.");
        show();
        return;
    }
    for (const std::string& kind : kinds)
        if (const CheckDef* check = FindCheck(kind)) RunCheck(*check);
}

void ChecksPanel::GoTo(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const FindingList::Entry& e = list_[static_cast<std::size_t>(row)];
    QTextCursor cursor(edit_->document());
    cursor.setPosition(static_cast<int>(e.position));
    cursor.setPosition(static_cast<int>(e.position + e.length), QTextCursor::KeepAnchor);
    edit_->setTextCursor(cursor);
    edit_->ensureCursorVisible();
    const QModelIndex index = model_->index(row, 0);
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
    visited_ = index;
    visitedRow_ = row;
}

void ChecksPanel::GoToNext() {
    show();
    const int rows = model_->rowCount();
    if (rows == 0) return;
    int row = 0;
    if (visited_.isValid())
        row = visited_.row() + 1;
    else if (visitedRow_ >= 0)
        row = visitedRow_;  // the last one went: the one in its place
    GoTo(std::min(row, rows - 1));
}

void ChecksPanel::GoToPrevious() {
    show();
    const int rows = model_->rowCount();
    if (rows == 0) return;
    int row = rows - 1;
    if (visited_.isValid())
        row = visited_.row() - 1;
    else if (visitedRow_ >= 0)
        row = visitedRow_ - 1;
    GoTo(std::max(row, 0));
}

void ChecksPanel::IgnoreSelected() {
    std::vector<std::size_t> rows;
    for (const QModelIndex& i : view_->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(i.row()));
    std::sort(rows.begin(), rows.end());
    model_->RemoveRows(rows);
    ShowCounts();
}

void ChecksPanel::ExportTo(const std::string& path) const {
    std::string out;
    for (const std::size_t i : list_.TextOrder()) {
        const FindingList::Entry& e = list_[i];
        LocatedFinding f;
        std::tie(f.line, f.column) = LineAndColumn(e.position);
        f.position = e.position;
        f.length = e.length;
        f.message = e.message;
        f.context = e.context;
        out += FormatFinding(f, list_.Kinds()[e.kind]);
        out += '\n';
    }
    WriteFileAtomic(path, out);
}

void ChecksPanel::Export() {
    QString path;
    if (AskExportFile) {
        if (!AskExportFile(path)) return;
    } else {
        path = QFileDialog::getSaveFileName(this, "Export Findings", "findings.tsv",
                                            "Findings (*.tsv);;All files (*)");
        if (path.isEmpty()) return;
    }
    ExportTo(path.toStdString());
}

std::pair<std::size_t, std::size_t> ChecksPanel::LineAndColumn(std::size_t pos) const {
    const int qt = static_cast<int>(pos);
    const QTextBlock block = edit_->document()->findBlock(qt);
    if (!block.isValid()) return {1, 1};
    // Characters, not UTF-16 units: a pair of surrogates is one.
    const QString head = block.text().left(qt - block.position());
    const auto pairs = std::count_if(head.begin(), head.end(), [](QChar c) { return c.isLowSurrogate(); });
    return {static_cast<std::size_t>(block.blockNumber()) + 1,
            static_cast<std::size_t>(head.size() - pairs) + 1};
}

QString ChecksPanel::Note() const {
    return note_->text();
}

void ChecksPanel::SetNote(const QString& note) {
    note_->setText(note);
}

void ChecksPanel::TextChanged(int from, int removed, int added) {
    // The list keeps the widget's positions, so an edit costs no look at
    // the document's bytes: typing into a large book stays as fast with the
    // panel as without.
    if (list_.Size() == 0) return;
    const QTextDocument* text = edit_->document();
    const int end = text->characterCount() - 1;
    // An edit counts for the whole of the lines it touches: closing a
    // quotation at the end of its paragraph fixes the quote finding at its
    // start. The lines' end is taken back to the text before the edit.
    const QTextBlock first = text->findBlock(std::min(from, end));
    const QTextBlock last = text->findBlock(std::min(from + added, end));
    const auto lineStart = static_cast<std::size_t>(first.position());
    const auto lineEnd = static_cast<std::size_t>(last.position() + last.length() - 1 + removed - added);
    const std::vector<std::size_t> touched = list_.Touched(lineStart, lineEnd + 1 - lineStart);
    model_->RemoveRows(touched);
    list_.Edited(static_cast<std::size_t>(from), static_cast<std::size_t>(removed),
                 static_cast<std::size_t>(added));
    // Lines and columns are worked out when shown: a repaint shows them
    // moved (a dataChanged over 100,000 rows costs the view a walk of all).
    view_->viewport()->update();
    if (!touched.empty()) {
        changedAway_ += touched.size();
        SetNote(QString("%1 finding%2 left the list because %3 line changed; Check Again looks afresh.")
                    .arg(changedAway_)
                    .arg(changedAway_ == 1 ? "" : "s")
                    .arg(changedAway_ == 1 ? "its" : "their"));
        ShowCounts();
    }
}

void ChecksPanel::ShowCounts() {
    QStringList kinds;
    for (const std::string& kind : list_.Kinds())
        kinds << QString("%1 %2").arg(CaptionOf(kind)).arg(list_.CountOf(kind));
    QString title = QString("Findings: %1").arg(list_.Size());
    if (!kinds.isEmpty()) title += " (" + kinds.join(", ") + ")";
    setWindowTitle(title);
}

}  // namespace varnel
