// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/dialogs/FindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnel {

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
    grid->addWidget(FindEdit, 0, 1);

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
    grid->addWidget(MatchCaseBox, row + 1, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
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
    for (QPushButton* b : {FindNextButton, ReplaceButton, ReplaceAllButton, CloseButton})
        if (b && b != FindNextButton) b->setAutoDefault(false);
    grid->addLayout(buttons, 0, 2, row + 2, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(FindEdit, &QLineEdit::textChanged, this, &TFindDialog::UpdateButtons);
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

void TFindDialog::Open() {
    show();
    raise();
    activateWindow();
    FindEdit->setFocus();
    FindEdit->selectAll();
}

void TFindDialog::UpdateButtons() {
    // An empty find text finds nothing: the buttons that search wait for one.
    const bool any = !FindEdit->text().isEmpty();
    for (QPushButton* b : {FindNextButton, ReplaceButton, ReplaceAllButton})
        if (b) b->setEnabled(any);
}

}  // namespace varnel
