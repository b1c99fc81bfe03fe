// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The Preferences dialog: the settings, the tag table and the two header
// templates. Nothing changes until Ok; then the dialog's contents replace
// the settings in memory, and header.htm, header.rtf and varnel.ini are
// written.

#include <QDialog>
#include <functional>
#include <string>

#include "app/dialogs/AddTag.h"
#include "core/Settings.h"

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace varnel {

class TPrefsForm final : public QDialog {
    Q_OBJECT
public:
    // Shows `settings` and the header files of `dataDir` (Opening, steps 1
    // to 3). Throws EFOpenError when a header file exists but cannot be read.
    TPrefsForm(TConfig& settings, std::string dataDir, AnsiText ansi, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    // "General"
    QLineEdit* LastDir = nullptr;
    QButtonGroup* DefExt = nullptr;  // ids 1 to 4: "*.TXT", "*.PDB", "*.HTM", "*.RTF"
    QRadioButton* TabButton = nullptr;
    QRadioButton* SpaceButton = nullptr;
    QLineEdit* NumSpaces = nullptr;
    // "HTML", "RTF", "Text": the on and off texts in columns 0 and 1, the
    // tag names in the row headings.
    QTableWidget* HTMLTags = nullptr;
    QTableWidget* RTFTags = nullptr;
    QTableWidget* TXTTags = nullptr;
    QPlainTextEdit* HTMLHeader = nullptr;
    QPlainTextEdit* RTFHeader = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    // The "Add" and "Delete" buttons of the pages "HTML", "RTF", "Text".
    QPushButton* AddButton[3] = {};
    QPushButton* DeleteButton[3] = {};

    // The name in a grid row's heading, as shown.
    static QString RowName(const QTableWidget* grid, int row);

    void Button3Click();  // Add, on every page
    void Button4Click();  // Delete on "HTML"
    void Button6Click();  // Delete on "RTF"
    void Button8Click();  // Delete on "Text"
    // Ok: stores everything and closes with Ok; on a failure shows the
    // message and stays open.
    void OkClick();

    // Replaceable for tests: runs the Add Tag dialog (normally exec()).
    std::function<int(TTagForm& form)> ExecTagForm;
    // Replaceable for tests: the message box for a failure on Ok.
    std::function<void(const QString& text)> ShowError;

private:
    QWidget* BuildGeneralPage();
    QWidget* BuildTagPage(int page, QTableWidget*& grid, QPlainTextEdit** header);
    void FillGrid(QTableWidget* grid, const std::vector<std::string>& pairs);
    void DeleteRow(QTableWidget* grid);
    std::string Cell(const QTableWidget* grid, int row, int column) const;

    TConfig& settings_;
    std::string dataDir_;
    AnsiText ansi_;
};

}  // namespace varnel
