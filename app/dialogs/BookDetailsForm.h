// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The Book Details dialog: the title, author and language written into an
// EPUB book, and a cover picture (JPEG or PNG) for it.

#include <QDialog>
#include <functional>
#include <string>

#include "formats/Epub.h"

class QLineEdit;
class QPushButton;

namespace varnel {

class TBookDetailsForm final : public QDialog {
    Q_OBJECT
public:
    // `details` and `coverFile` fill the fields (UTF-8).
    TBookDetailsForm(QWidget* parent, const BookDetails& details, const std::string& coverFile);

    QLineEdit* Title = nullptr;
    QLineEdit* Author = nullptr;
    QLineEdit* Language = nullptr;
    QLineEdit* Cover = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // What the fields hold; the identifier is the one given at the start.
    BookDetails Details() const;
    std::string CoverFile() const;

    // Replaceable for tests: asks for the cover picture's file ("" when the
    // user cancels).
    std::function<QString(const QString& start)> AskCoverFile;

private:
    std::string identifier_;
};

}  // namespace varnel
