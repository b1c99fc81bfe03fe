// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The Add Conversion dialog: shows the code of the character to convert and
// takes the character it becomes. It has no logic of its own; the main
// window's Action29Execute fills it, runs it and does the work.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace varnel {

class TConvForm final : public QDialog {
    Q_OBJECT
public:
    explicit TConvForm(QWidget* owner);

    // CharFrom := `code`; a code wider than the box ("U+1F600") widens the
    // box, and the dialog with it, so it shows whole.
    void ShowCode(const QString& code);

    QLabel* Label1 = nullptr;
    QLineEdit* CharFrom = nullptr;  // the decimal code; shown, not editable
    QLabel* Label2 = nullptr;
    QLineEdit* CharTo = nullptr;     // the replacement character, typed by the user
    QPushButton* Button1 = nullptr;  // "Ok": closes with Accepted
    QPushButton* Button2 = nullptr;  // "Cancel": closes with Rejected
};

}  // namespace varnel
