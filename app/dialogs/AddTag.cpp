// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/dialogs/AddTag.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "prefs/PrefsData.h"

namespace varnel {

// The names already in the table are moved into the dialog, which keeps them for the duplicate
// check each time Ok is pressed.
TTagForm::TTagForm(QWidget* parent, AnsiText ansi, std::vector<std::string> existing)
    : QDialog(parent), ansi_(ansi), existing_(std::move(existing)) {
    setWindowTitle("Add Tag");
    setFixedSize(233, 97);
    auto* label = new QLabel("Tag Name", this);
    label->setGeometry(16, 12, 200, 16);
    NewTag = new QLineEdit(this);
    NewTag->setObjectName("NewTag");
    NewTag->setGeometry(16, 30, 201, 23);
    label->setBuddy(NewTag);
    OkButton = new QPushButton("Ok", this);
    OkButton->setGeometry(62, 62, 75, 25);
    OkButton->setDefault(true);
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setGeometry(142, 62, 75, 25);
    // Ok does not close the dialog by itself: OkClick checks the name first and accepts only when
    // there is nothing wrong with it.
    connect(OkButton, &QPushButton::clicked, this, &TTagForm::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ShowMessage = [this](const QString& text) { QMessageBox::warning(this, "Add Tag", text); };
}

std::string TTagForm::Name() const {
    // The typed text is encoded into the settings' bytes, so the check and the caller both see the
    // name as varnel.ini would hold it.
    return ansi_.encode(NewTag->text());
}

void TTagForm::OkClick() {
    // An empty text means the name is acceptable; any other text is the reason, in the settings'
    // bytes, so it is decoded before it is shown.
    std::string problem = TagNameProblem(Name(), existing_);
    if (!problem.empty()) {
        ShowMessage(ansi_.decode(problem));
        // The focus goes back to the field with the refused name selected, so the next name can be
        // typed straight over it.
        NewTag->setFocus();
        NewTag->selectAll();
        return;
    }
    accept();
}

}  // namespace varnel
