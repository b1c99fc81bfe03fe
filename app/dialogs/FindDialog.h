// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The modeless Find and Replace dialogs. They search forwards only, with a
// Match case box and no whole-word box; they keep their texts and options
// while the program runs (the main window hides them on Close and shows
// them again). Enter runs Find Next, Escape closes. The dialog holds no
// search logic: its buttons raise OnFind and OnReplace, which the main
// window handles.
//
// With the "Regular expression" box on, the find text is a pattern: a label
// beside it shows how many matches there are (or what is wrong with the
// pattern), which the window works out when the dialog raises
// CountWanted (a moment after the user stops typing, or at once when a box
// changes) and hands back through ShowCount.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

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
    bool RegularExpression() const;

    // The label beside the find text: a count, or an error shown in red.
    void ShowCount(const QString& text, bool error = false);
    // After OnReplace: true for the Replace button, false for Replace All.
    bool ReplaceOne() const { return replaceOne_; }

    // Shows the dialog (again) and puts the focus in its find box.
    void Open();

    QLineEdit* FindEdit = nullptr;
    QLineEdit* ReplaceEdit = nullptr;  // nullptr in the Find dialog
    QCheckBox* MatchCaseBox = nullptr;
    QCheckBox* RegexBox = nullptr;
    QLabel* CountLabel = nullptr;
    QPushButton* FindNextButton = nullptr;
    QPushButton* ReplaceButton = nullptr;     // nullptr in the Find dialog
    QPushButton* ReplaceAllButton = nullptr;  // nullptr in the Find dialog
    QPushButton* CloseButton = nullptr;

signals:
    // Find Next.
    void OnFind();
    // Replace or Replace All; ReplaceOne() tells which.
    void OnReplace();
    // The pattern or its options changed while the regular-expression box
    // is on: the window counts the matches again.
    void CountWanted();

private:
    void UpdateButtons();
    void OptionsChanged();

    QTimer* typing_ = nullptr;
    Kind kind_;
    bool replaceOne_ = false;
};

}  // namespace varnel
