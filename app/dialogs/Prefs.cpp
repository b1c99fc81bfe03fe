// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/dialogs/Prefs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include "app/main/MainForm.h"
#include "core/FileIO.h"
#include "prefs/PrefsData.h"

namespace varnel {

namespace {

// The tag pages' indices select their Add and Delete buttons, their grid names and their Delete
// handlers, so they must follow the order in which the tabs are added.
enum Page { kHtml, kRtf, kText };

// Every push button here is 75 by 25 pixels; only its position differs.
QPushButton* Button(const char* caption, QWidget* parent, int left, int top) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(left, top, 75, 25);
    return b;
}

}  // namespace

// The dialog holds the caller's settings by reference and writes into them only from OkClick;
// Cancel leaves them as they were.
TPrefsForm::TPrefsForm(TConfig& settings, std::string dataDir, AnsiText ansi, QWidget* parent)
    : QDialog(parent), settings_(settings), dataDir_(std::move(dataDir)), ansi_(ansi) {
    setWindowTitle("Preferences");
    setFixedSize(427, 310);
    // Both hooks are set before any widget exists; Button3Click and OkClick call through them, so
    // a replacement set after construction takes effect.
    ExecTagForm = [](TTagForm& form) { return form.exec(); };
    ShowError = [this](const QString& text) { QMessageBox::critical(this, "Varnel", text); };

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(4, 4, 419, 261);
    PageControl1->addTab(BuildGeneralPage(), "General");
    // BuildTagPage stores the new grid and header editor into these members through its reference
    // and pointer arguments; the Text page passes nullptr and gets no header editor.
    PageControl1->addTab(BuildTagPage(kHtml, HTMLTags, &HTMLHeader), "HTML");
    PageControl1->addTab(BuildTagPage(kRtf, RTFTags, &RTFHeader), "RTF");
    PageControl1->addTab(BuildTagPage(kText, TXTTags, nullptr), "Text");
    // Index 3 is the Text tab, so the dialog opens on it.
    PageControl1->setCurrentIndex(3);

    OkButton = Button("&Ok", this, 264, 277);
    OkButton->setDefault(true);
    CancelButton = Button("&Cancel", this, 344, 277);
    connect(OkButton, &QPushButton::clicked, this, &TPrefsForm::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Opening, steps 1 to 3.
    LastDir->setText(QFile::decodeName(settings_.CurrentPath.c_str()));
    // A value outside 1 to 4 selects no item; Ok then keeps it.
    if (QAbstractButton* item = DefExt->button(settings_.DefaultExt)) item->setChecked(true);
    (settings_.UseSpaces ? SpaceButton : TabButton)->setChecked(true);
    // The number of spaces is shown as text and handed back as text to ApplyGeneralPrefs by
    // OkClick.
    NumSpaces->setText(QString::number(settings_.NumSpaces));
    FillGrid(HTMLTags, settings_.HtmlTags);
    FillGrid(RTFTags, settings_.RtfTags);
    FillGrid(TXTTags, settings_.TxtTags);
    // The header files in the data directory are read as bytes and decoded as the settings are.
    HTMLHeader->setPlainText(ansi_.decode(ReadHeaderEdit(JoinPath(dataDir_, "header.htm"))));
    RTFHeader->setPlainText(ansi_.decode(ReadHeaderEdit(JoinPath(dataDir_, "header.rtf"))));
}

QWidget* TPrefsForm::BuildGeneralPage() {
    auto* page = new QWidget;
    auto* label = new QLabel("Last used Directory", page);
    label->setGeometry(8, 8, 200, 16);
    LastDir = new QLineEdit(page);
    LastDir->setObjectName("LastDir");
    LastDir->setGeometry(8, 26, 397, 23);
    label->setBuddy(LastDir);

    auto* extBox = new QGroupBox("Default Extension", page);
    extBox->setGeometry(8, 60, 185, 129);
    DefExt = new QButtonGroup(page);
    DefExt->setObjectName("DefExt");
    const char* items[] = {"*.TXT", "*.PDB", "*.HTM", "*.RTF"};
    for (int i = 0; i < 4; ++i) {
        auto* item = new QRadioButton(items[i], extBox);
        item->setGeometry(12, 24 + 24 * i, 150, 20);
        // The ids start at 1, so *.TXT is 1 and *.RTF is 4, the values of settings_.DefaultExt;
        // checkedId gives -1 while no item is checked.
        DefExt->addButton(item, i + 1);
    }

    auto* indent = new QGroupBox("Indent", page);
    indent->setGeometry(208, 60, 197, 129);
    TabButton = new QRadioButton("Tab", indent);
    TabButton->setObjectName("TabButton");
    TabButton->setGeometry(12, 24, 150, 20);
    SpaceButton = new QRadioButton("Spaces", indent);
    SpaceButton->setObjectName("SpaceButton");
    SpaceButton->setGeometry(12, 48, 80, 20);
    NumSpaces = new QLineEdit(indent);
    NumSpaces->setObjectName("NumSpaces");
    NumSpaces->setGeometry(96, 46, 57, 23);
    return page;
}

// grid is a reference to the member pointer, so the caller's member receives the new table; header
// may be null, and then no header editor is built.
QWidget* TPrefsForm::BuildTagPage(int pageIndex, QTableWidget*& grid, QPlainTextEdit** header) {
    auto* page = new QWidget;
    auto* label = new QLabel("Tags", page);
    label->setGeometry(8, 4, 100, 16);
    grid = new QTableWidget(0, 2, page);
    // The name is picked by pageIndex, so pageIndex must be kHtml, kRtf or kText.
    static const char* const kGridNames[] = {"HTMLTags", "RTFTags", "TXTTags"};
    grid->setObjectName(kGridNames[pageIndex]);
    grid->setGeometry(8, 20, 265, 105);
    grid->setHorizontalHeaderLabels({"On", "Off"});
    grid->horizontalHeader()->setDefaultSectionSize(80);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setFixedHeight(24);
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row headings carry the tag names, so the heading column gets a fixed width of its own.
    grid->verticalHeader()->setFixedWidth(80);
    grid->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setCornerButtonEnabled(false);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    label->setBuddy(grid);

    AddButton[pageIndex] = Button("Add", page, 288, 20);
    DeleteButton[pageIndex] = Button("Delete", page, 288, 52);
    connect(AddButton[pageIndex], &QPushButton::clicked, this, &TPrefsForm::Button3Click);
    // Each page gets its own Delete handler, picked by pageIndex; all three end in DeleteRow,
    // which removes the row from every grid.
    void (TPrefsForm::*remove[])() = {&TPrefsForm::Button4Click, &TPrefsForm::Button6Click,
                                      &TPrefsForm::Button8Click};
    connect(DeleteButton[pageIndex], &QPushButton::clicked, this, remove[pageIndex]);

    if (header) {
        auto* headerLabel = new QLabel("Header", page);
        headerLabel->setGeometry(8, 130, 100, 16);
        *header = new QPlainTextEdit(page);
        (*header)->setObjectName(pageIndex == kHtml ? "HTMLHeader" : "RTFHeader");
        (*header)->setGeometry(8, 148, 397, 80);
        (*header)->setLineWrapMode(QPlainTextEdit::NoWrap);
        headerLabel->setBuddy(*header);
    }
    return page;
}

QString TPrefsForm::RowName(const QTableWidget* grid, int row) {
    const QTableWidgetItem* item = grid->verticalHeaderItem(row);
    return item ? item->text() : QString();
}

void TPrefsForm::FillGrid(QTableWidget* grid, const std::vector<std::string>& pairs) {
    // A table without tags leaves one empty row under the heading.
    const std::size_t tags = settings_.TagNames.size();
    // Three tag names give three rows; no tag names give one empty row, so the grid still shows
    // its columns.
    grid->setRowCount(static_cast<int>(std::max<std::size_t>(tags, 1)));
    for (int row = 0; row < grid->rowCount(); ++row) {
        const std::size_t k = static_cast<std::size_t>(row);
        // Every row carries a heading item, so Qt never shows a row number.
        grid->setVerticalHeaderItem(
            row, new QTableWidgetItem(k < tags ? ansi_.decode(settings_.TagNames[k]) : ""));
        for (int column = 0; column < 2; ++column) {
            // pairs holds each tag's on and off texts one after the other: row 1 reads entries 2
            // and 3. Entries missing from a short list leave their cells empty.
            const std::size_t entry = 2 * k + static_cast<std::size_t>(column);
            grid->setItem(
                row, column,
                new QTableWidgetItem(entry < pairs.size() && k < tags ? ansi_.decode(pairs[entry]) : ""));
        }
    }
    // Starting on the first cell gives Delete a current row before the user clicks anything.
    grid->setCurrentCell(0, 0);
}

std::string TPrefsForm::Cell(const QTableWidget* grid, int row, int column) const {
    const QTableWidgetItem* item = grid->item(row, column);
    // A cell without an item reads as an empty string.
    return item ? ansi_.encode(item->text()) : std::string();
}

void TPrefsForm::Button3Click() {
    std::vector<std::string> names;
    for (int row = 0; row < HTMLTags->rowCount(); ++row) {
        // The names come from the HTML grid alone; Add and Delete change all three grids together,
        // so their row names match.
        std::string name = ansi_.encode(RowName(HTMLTags, row));
        if (!name.empty()) names.push_back(std::move(name));
    }
    TTagForm form(this, ansi_, std::move(names));
    // Cancel leaves every grid as it was.
    if (ExecTagForm(form) != QDialog::Accepted) return;
    const QString name = ansi_.decode(form.Name());
    for (QTableWidget* grid : {HTMLTags, RTFTags, TXTTags}) {
        const int last = grid->rowCount();
        grid->insertRow(last);
        grid->setVerticalHeaderItem(last, new QTableWidgetItem(""));
        // The first row without a name takes it: the new last row, or the
        // empty row of a table that had no tags.
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (RowName(grid, row).isEmpty()) {
                // In a grid with the tags A and B, row 2 is inserted empty and is the first row
                // without a name, so it takes the new name.
                grid->verticalHeaderItem(row)->setText(name);
                break;
            }
        }
    }
}

void TPrefsForm::DeleteRow(QTableWidget* grid) {
    // The current row of the grid whose Delete was pressed; a grid with no current cell gives -1
    // and nothing is removed.
    const int row = grid->currentRow();
    // Without a tag row there is nothing to delete; the heading stays.
    if (row < 0 || row >= grid->rowCount()) return;
    // The same row leaves all three grids, so a given row means the same tag on every page.
    for (QTableWidget* g : {HTMLTags, RTFTags, TXTTags}) g->removeRow(row);
}

void TPrefsForm::Button4Click() {
    DeleteRow(HTMLTags);
}
void TPrefsForm::Button6Click() {
    DeleteRow(RTFTags);
}
void TPrefsForm::Button8Click() {
    DeleteRow(TXTTags);
}

void TPrefsForm::OkClick() {
    // A cell still being edited gives its text to the grid first.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) focus->clearFocus();
    try {
        // When no extension is checked the id is -1, so the setting's old value is passed on.
        const int ext = DefExt->checkedId();
        ApplyGeneralPrefs(settings_, QFile::encodeName(LastDir->text()).toStdString(),
                          ext >= 1 ? ext : settings_.DefaultExt, !TabButton->isChecked(),
                          ansi_.encode(NumSpaces->text()));
        // One TagRow per row gathers the tag name and its on and off texts from each of the three
        // grids; the HTML grid's row count serves for all, since all three have the same rows.
        std::vector<TagRow> rows;
        for (int row = 0; row < HTMLTags->rowCount(); ++row) {
            rows.push_back({ansi_.encode(RowName(HTMLTags, row)),
                            {Cell(HTMLTags, row, 0), Cell(HTMLTags, row, 1)},
                            {Cell(RTFTags, row, 0), Cell(RTFTags, row, 1)},
                            {Cell(TXTTags, row, 0), Cell(TXTTags, row, 1)}});
        }
        // The header texts go back into the settings' bytes and are passed on with the data
        // directory.
        StoreTagsAndHeaders(settings_, rows, ansi_.encode(HTMLHeader->toPlainText()),
                            ansi_.encode(RTFHeader->toPlainText()), dataDir_);
    } catch (const std::exception& e) {
        // The dialog stays open, so nothing typed into it is lost.
        ShowError(MessageText(e.what()));
        // Returning here skips accept, so the dialog stays open after the error.
        return;
    }
    // The dialog closes with Accepted only after both calls have returned without throwing.
    accept();
}

}  // namespace varnel
