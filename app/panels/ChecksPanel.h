// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The results panel of the Check menu: a dock under the text listing the
// findings of the checks run on the document (checks/, through the check
// registry), one row each with its line, column, kind, message and the
// words around it. A double click (or Enter) on a row selects the finding
// in the text. The list lives in a FindingList: findings stay on their text
// while the user edits other lines, and an edit takes the findings of the
// lines it touches off the list, so fixing findings counts them down; Check
// Again runs the panel's checks afresh.

#include <QDockWidget>
#include <QPersistentModelIndex>
#include <functional>
#include <string>
#include <utility>

#include "checks/CheckRegistry.h"
#include "checks/FindingList.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QTreeView;

namespace varnel {

class Document;
class TextBoxAdapter;
class FindingsModel;

class ChecksPanel final : public QDockWidget {
    Q_OBJECT
public:
    // `edit` is the widget `adapter` wraps; `dataDir` the data folder of
    // the word lists and scannos.txt.
    ChecksPanel(Document& doc, TextBoxAdapter& adapter, QPlainTextEdit* edit, std::string dataDir,
                QWidget* parent = nullptr);
    ~ChecksPanel() override;

    // The window's commands the panel's buttons run: Check Again, Ignore
    // Finding (also the Delete key on the list) and Export Findings.
    void SetCommands(QAction* again, QAction* ignore, QAction* exportFindings);

    // Runs `check` on the whole text under "Checking" and lists its
    // findings in place of those of its earlier run; findings of other
    // kinds stay. Shows the panel. Throws Error when the check cannot run
    // (no word list, scannos.txt too large).
    void RunCheck(const CheckDef& check);
    // Runs every check on the list again (Check Again); with none, says so.
    void RunAgain();
    // Selects the finding of `row` (as the list shows it) in the text and
    // makes it the panel's current row.
    void GoTo(int row);
    // The row after (before) the one last gone to, in the list's order;
    // the first (last) row when none was. Shows the panel.
    void GoToNext();
    void GoToPrevious();
    // Takes the selected rows off the list.
    void IgnoreSelected();
    // Writes the list in text order to `path`, one
    // "LINE<TAB>COLUMN<TAB>KIND<TAB>MESSAGE<TAB>CONTEXT" line a finding as
    // varnel-batch --check prints them (UTF-8, LF). Throws Error when the
    // file cannot be written.
    void ExportTo(const std::string& path) const;
    // Export Findings: asks for a file (AskExportFile), then ExportTo.
    void Export();
    // Replaceable for tests: the save dialog; false when cancelled.
    std::function<bool(QString& path)> AskExportFile;

    // Line and column (from 1, in characters) of the widget's position `pos`
    // (a line end one, a character beyond the BMP two) in the text as it is
    // now. The list keeps such positions, so edits never need the
    // document's bytes.
    std::pair<std::size_t, std::size_t> LineAndColumn(std::size_t pos) const;

    const FindingList& Findings() const { return list_; }
    QTreeView* View() const { return view_; }
    // What the panel says under the title: the last run's notes, findings
    // taken off by edits.
    QString Note() const;

private:
    void TextChanged(int from, int removed, int added);
    void ShowCounts();
    void SetNote(const QString& note);

    Document& doc_;
    TextBoxAdapter& adapter_;
    QPlainTextEdit* edit_;
    std::string dataDir_;
    FindingList list_;
    FindingsModel* model_ = nullptr;
    QTreeView* view_ = nullptr;
    QLabel* note_ = nullptr;
    QWidget* buttons_ = nullptr;
    // The row last gone to; when it left the list, the row that took its
    // place.
    QPersistentModelIndex visited_;
    int visitedRow_ = -1;
    std::size_t changedAway_ = 0;  // findings taken off by edits since the last run
};

}  // namespace varnel
