// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The Add Tag dialog: asks for the name of a new tag and refuses, with a
// message that says why, a name that varnel.ini could not keep.

#include <QDialog>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QLineEdit;
class QPushButton;

namespace varnel {

// The program's text conversion for settings and headers (Windows-1252 with
// every byte kept), given by the window that opens the dialogs.
struct AnsiText {
    QString (*decode)(std::string_view bytes);
    std::string (*encode)(const QString& text);
};

class TTagForm final : public QDialog {
    Q_OBJECT
public:
    // `existing`: the names already in the table.
    TTagForm(QWidget* parent, AnsiText ansi, std::vector<std::string> existing);

    QLineEdit* NewTag = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The name typed, in the settings' bytes.
    std::string Name() const;

    // Replaceable for tests: the message box for a refused name.
    std::function<void(const QString& text)> ShowMessage;

private:
    void OkClick();

    AnsiText ansi_;
    std::vector<std::string> existing_;
};

}  // namespace varnel
