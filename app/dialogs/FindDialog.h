// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The modeless Find and Replace dialogs. They search forwards only, with a
// Match case box and no whole-word box; they keep their texts and options
// while the program runs (the main window hides them on Close and shows
// them again). Enter runs Find Next, Escape closes. The dialog holds no
// search logic: its buttons raise OnFind and OnReplace, which the main
// window handles.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace varnel {

class TFindDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Find, Replace };
    TFindDialog(Kind kind, QWidget* owner);

    Kind kind() const { return kind_; }
    QString FindText() const;
    QString ReplaceText() const;  // empty in the Find dialog
    bool MatchCase() const;
    // After OnReplace: true for the Replace button, false for Replace All.
    bool ReplaceOne() const { return replaceOne_; }

    // Shows the dialog (again) and puts the focus in its find box.
    void Open();

    QLineEdit* FindEdit = nullptr;
    QLineEdit* ReplaceEdit = nullptr;  // nullptr in the Find dialog
    QCheckBox* MatchCaseBox = nullptr;
    QPushButton* FindNextButton = nullptr;
    QPushButton* ReplaceButton = nullptr;     // nullptr in the Find dialog
    QPushButton* ReplaceAllButton = nullptr;  // nullptr in the Find dialog
    QPushButton* CloseButton = nullptr;

signals:
    // Find Next.
    void OnFind();
    // Replace or Replace All; ReplaceOne() tells which.
    void OnReplace();

private:
    void UpdateButtons();

    Kind kind_;
    bool replaceOne_ = false;
};

}  // namespace varnel
