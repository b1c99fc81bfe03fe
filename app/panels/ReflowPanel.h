// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The results panel of Reflow Book (and of Remove Page Furniture and Join
// Split Words): a dock under the text listing what the command did, one row
// a note (input line, action, text). Double-clicking a row asks for that
// place in the reflowed text to be selected.

#include <QDockWidget>
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/ActionReport.h"

class QTableView;

namespace varnel {

class ReflowResultsModel;

class ReflowPanel final : public QDockWidget {
    Q_OBJECT
public:
    explicit ReflowPanel(QWidget* parent = nullptr);

    // Lists `report`. `text` is the document's text after the command, whose
    // result starts at document position `base` (the first line of the
    // command's input being document line `firstLine`, 0-based); positions
    // count the text's bytes, as the document's do.
    void ShowReport(const ActionReport& report, std::string_view text, std::size_t base,
                    std::size_t firstLine);

    QTableView* table() const { return table_; }
    // The document place of row `row`: start and length.
    std::pair<std::size_t, std::size_t> Place(int row) const;

signals:
    void placeChosen(qulonglong start, qulonglong length);

private:
    QTableView* table_ = nullptr;
    ReflowResultsModel* model_ = nullptr;
};

}  // namespace varnel
