// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/dialogs/FindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace varnel {

// One class builds both dialogs; the Replace kind adds the replace field and two buttons, which
// stay null in the Find kind, so later code checks them before use.
TFindDialog::TFindDialog(Kind kind, QWidget* owner) : QDialog(owner), kind_(kind) {
    const bool replace = kind == Kind::Replace;
    setObjectName(replace ? "ReplaceDialog1" : "FindDialog1");
    setWindowTitle(replace ? "Replace" : "Find");
    setModal(false);

    auto* grid = new QGridLayout(this);
    auto* findLabel = new QLabel("Fi&nd what:");
    FindEdit = new QLineEdit;
    FindEdit->setObjectName("FindEdit");
    FindEdit->setMinimumWidth(220);
    findLabel->setBuddy(FindEdit);
    grid->addWidget(findLabel, 0, 0);
    CountLabel = new QLabel;
    CountLabel->setObjectName("CountLabel");
    // The label has a fixed width and wraps its text, so a long error about the pattern grows
    // downwards instead of widening the dialog.
    CountLabel->setFixedWidth(180);
    CountLabel->setWordWrap(true);
    CountLabel->setVisible(false);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(FindEdit);
    findRow->addWidget(CountLabel);
    grid->addLayout(findRow, 0, 1);

    // row is the first free grid row: 1 in the Find dialog, 2 in the Replace dialog once its field
    // is added.
    int row = 1;
    if (replace) {
        auto* replaceLabel = new QLabel("Re&place with:");
        ReplaceEdit = new QLineEdit;
        ReplaceEdit->setObjectName("ReplaceEdit");
        replaceLabel->setBuddy(ReplaceEdit);
        grid->addWidget(replaceLabel, row, 0);
        grid->addWidget(ReplaceEdit, row, 1);
        ++row;
    }
    MatchCaseBox = new QCheckBox("Match &case");
    MatchCaseBox->setObjectName("MatchCaseBox");
    RegexBox = new QCheckBox("Regular e&xpression");
    RegexBox->setObjectName("RegexBox");
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(MatchCaseBox);
    boxes->addWidget(RegexBox);
    boxes->addStretch(1);
    // The check boxes go one row below the fields and the empty row between them takes the
    // stretch, which keeps them at the bottom, level with the lower buttons.
    grid->addLayout(boxes, row + 1, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    grid->setRowStretch(row, 1);

    auto* buttons = new QVBoxLayout;
    FindNextButton = new QPushButton("&Find Next");
    FindNextButton->setObjectName("FindNextButton");
    FindNextButton->setDefault(true);  // Enter
    buttons->addWidget(FindNextButton);
    connect(FindNextButton, &QPushButton::clicked, this, &TFindDialog::OnFind);
    if (replace) {
        ReplaceButton = new QPushButton("&Replace");
        ReplaceButton->setObjectName("ReplaceButton");
        ReplaceAllButton = new QPushButton("Replace &All");
        ReplaceAllButton->setObjectName("ReplaceAllButton");
        buttons->addWidget(ReplaceButton);
        buttons->addWidget(ReplaceAllButton);
        // replaceOne_ is set before the signal is emitted, so a handler that reads ReplaceOne()
        // while handling OnReplace sees which button was pressed.
        connect(ReplaceButton, &QPushButton::clicked, this, [this] {
            replaceOne_ = true;
            emit OnReplace();
        });
        connect(ReplaceAllButton, &QPushButton::clicked, this, [this] {
            replaceOne_ = false;
            emit OnReplace();
        });
    }
    CloseButton = new QPushButton("Close");
    CloseButton->setObjectName("CloseButton");
    buttons->addWidget(CloseButton);
    buttons->addStretch(1);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);  // Escape too
    // Only Find Next stays auto-default, so Enter runs it whichever button last had the focus; the
    // null buttons of the Find dialog are skipped.
    for (QPushButton* b : {FindNextButton, ReplaceButton, ReplaceAllButton, CloseButton})
        if (b && b != FindNextButton) b->setAutoDefault(false);
    // The button column spans all row + 2 grid rows, so it stands beside both the fields and the
    // check boxes.
    grid->addLayout(buttons, 0, 2, row + 2, 1);
    // The dialog takes its layout's size and cannot be resized, so it grows or shrinks when the
    // count label's text changes height.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(FindEdit, &QLineEdit::textChanged, this, &TFindDialog::UpdateButtons);
    // Counting a 10 MB book takes a noticeable moment: it waits until the
    // typing pauses.
    typing_ = new QTimer(this);
    // Every keystroke restarts the single-shot timer, so the count comes 150 ms after the last
    // key: five keys typed 100 ms apart give one count, not five.
    typing_->setSingleShot(true);
    typing_->setInterval(150);
    connect(typing_, &QTimer::timeout, this, &TFindDialog::CountWanted);
    connect(FindEdit, &QLineEdit::textChanged, this, [this] {
        // With the regular-expression box off nothing is counted, so the timer is not started.
        if (RegularExpression()) typing_->start();
    });
    connect(MatchCaseBox, &QCheckBox::toggled, this, &TFindDialog::OptionsChanged);
    connect(RegexBox, &QCheckBox::toggled, this, &TFindDialog::OptionsChanged);
    UpdateButtons();
}

QString TFindDialog::FindText() const {
    return FindEdit->text();
}

QString TFindDialog::ReplaceText() const {
    return ReplaceEdit ? ReplaceEdit->text() : QString();
}

bool TFindDialog::MatchCase() const {
    return MatchCaseBox->isChecked();
}

bool TFindDialog::RegularExpression() const {
    return RegexBox->isChecked();
}

void TFindDialog::ShowCount(const QString& text, bool error) {
    CountLabel->setText(text);
    // An empty style sheet puts the label back to the normal colour after an error was shown.
    CountLabel->setStyleSheet(error ? "color: #b00000;" : QString());
}

void TFindDialog::OptionsChanged() {
    // The label shows only while the box is on; a pending timer is stopped because the count is
    // asked for at once here, and it would otherwise be asked for twice.
    CountLabel->setVisible(RegularExpression());
    typing_->stop();
    if (RegularExpression()) emit CountWanted();
}

void TFindDialog::Open() {
    show();
    raise();
    activateWindow();
    FindEdit->setFocus();
    FindEdit->selectAll();
    // The count is asked for again each time the dialog is opened, even when the pattern has not
    // changed.
    if (RegularExpression()) emit CountWanted();  // the text may have changed meanwhile
}

void TFindDialog::UpdateButtons() {
    // An empty find text finds nothing: the buttons that search wait for one.
    const bool any = !FindEdit->text().isEmpty();
    // Find Next and both replace buttons follow the find text; the null checks skip the buttons
    // the Find dialog lacks.
    for (QPushButton* b : {FindNextButton, ReplaceButton, ReplaceAllButton})
        if (b) b->setEnabled(any);
}

}  // namespace varnel
