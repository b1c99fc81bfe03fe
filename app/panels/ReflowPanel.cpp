// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/panels/ReflowPanel.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

#include "app/main/AnsiCodec.h"

namespace varnel {

// The notes as a table; a model rather than a widget of items, so a book
// with a hundred thousand notes lists at once.
class ReflowResultsModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // One listed note: the shown line, the action as a Latin-1 C string, the note's text, and the
    // byte start and length in the document that Place hands back.
    struct Row {
        std::size_t line;
        const char* action;
        QString text;
        std::size_t start, length;
    };

    // Resetting between beginResetModel and endResetModel makes the view drop its old indexes and
    // selection and reread every row at once.
    void Reset(std::vector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const Row& At(int row) const { return rows_[static_cast<std::size_t>(row)]; }

    // A flat table: only the invisible root has rows, and no row has children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    // Only display text is given: column 0 shows the line, column 1 the action read as Latin-1,
    // and column 2 the decoded note text.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        const Row& r = At(index.row());
        switch (index.column()) {
            case 0:
                return QString::number(r.line);
            case 1:
                return QString::fromLatin1(r.action);
            default:
                return r.text;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        static const char* const kTitles[] = {"Line", "Action", "Text"};
        return QString::fromLatin1(kTitles[section]);
    }

private:
    std::vector<Row> rows_;
};

// Whole rows are selected, one at a time, and cells cannot be edited; the last column stretches
// and does not wrap.
ReflowPanel::ReflowPanel(QWidget* parent) : QDockWidget(tr("Reflow results"), parent) {
    setObjectName("ReflowPanel");
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    model_ = new ReflowResultsModel(this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setWordWrap(false);
    setWidget(table_);
    // A double click turns the row into its document place and emits it as placeChosen.
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        const auto [start, length] = Place(index.row());
        emit placeChosen(start, length);
    });
}

std::pair<std::size_t, std::size_t> ReflowPanel::Place(int row) const {
    const auto& r = model_->At(row);
    return {r.start, r.length};
}

void ReflowPanel::ShowReport(const ActionReport& report, std::string_view text, std::size_t base,
                             std::size_t firstLine) {
    // Where each line of the result starts, up to the last line a note
    // names: one pass over the result.
    std::size_t lastLine = 0;
    for (const ActionNote& n : report) lastLine = std::max(lastLine, n.outputLine);
    std::vector<std::size_t> starts{std::min(base, text.size())};
    for (std::size_t i = starts[0]; i + 1 < text.size() && starts.size() <= lastLine; ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') starts.push_back(i + 2);
    std::vector<ReflowResultsModel::Row> rows;
    rows.reserve(report.size());
    for (const ActionNote& n : report) {
        // A note on a line past the last one found takes the last start found, and its start is
        // clamped to the text's end.
        const std::size_t lineStart = starts[std::min(n.outputLine, starts.size() - 1)];
        rows.push_back({firstLine + n.inputLine, n.action, DecodeAnsi(n.text),
                        std::min(lineStart + n.column, text.size()), n.length});
    }
    model_->Reset(std::move(rows));
    // Only the line and action columns are sized to their contents; the text column keeps
    // stretching.
    table_->resizeColumnToContents(0);
    table_->resizeColumnToContents(1);
    // Shows the panel and raises it above any docks tabbed with it.
    show();
    raise();
}

}  // namespace varnel
