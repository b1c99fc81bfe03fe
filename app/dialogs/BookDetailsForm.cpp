// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/dialogs/BookDetailsForm.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnel {
namespace {

// The BookDetails fields and the cover path arrive as UTF-8 bytes, so they are read as UTF-8.
QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
// Surrounding white space is trimmed before the text goes back to UTF-8, so a title typed as "
// Emma " is kept as "Emma".
std::string U(const QString& s) {
    return s.trimmed().toStdString();
}

}  // namespace

TBookDetailsForm::TBookDetailsForm(QWidget* parent, const BookDetails& details, const std::string& coverFile)
    : QDialog(parent), identifier_(details.identifier) {
    setWindowTitle("Book Details");
    Title = new QLineEdit(Q(details.title), this);
    Author = new QLineEdit(Q(details.author), this);
    // An empty language shows "en", so the book gets that tag unless the user types another.
    Language = new QLineEdit(Q(details.language.empty() ? std::string("en") : details.language), this);
    Language->setToolTip("A language tag: en, en-GB, fr, de ...");
    Cover = new QLineEdit(Q(coverFile), this);
    Cover->setPlaceholderText("No cover picture");
    BrowseButton = new QPushButton("&Browse...", this);
    auto* coverRow = new QHBoxLayout;
    coverRow->addWidget(Cover, 1);
    coverRow->addWidget(BrowseButton);

    auto* form = new QFormLayout;
    form->addRow("&Title:", Title);
    form->addRow("&Author:", Author);
    form->addRow("&Language:", Language);
    // A row of a layout gets no buddy by itself: without one the label
    // would show its "&".
    auto* coverLabel = new QLabel("&Cover picture:", this);
    coverLabel->setBuddy(Cover);
    form->addRow(coverLabel, coverRow);

    auto* buttons = new QDialogButtonBox(this);
    OkButton = buttons->addButton(QDialogButtonBox::Ok);
    CancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Browse calls through this member when it is clicked, so a replacement set after construction
    // is the one that runs.
    AskCoverFile = [this](const QString& start) {
        return QFileDialog::getOpenFileName(this, "Cover Picture", start, "Pictures (*.jpg *.jpeg *.png)");
    };
    connect(BrowseButton, &QPushButton::clicked, this, [this] {
        const QString file = AskCoverFile(Cover->text());
        // An empty result means the user cancelled, so the path already in the field stays.
        if (!file.isEmpty()) Cover->setText(file);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The width is set to 460 pixels, while the height is the one the layout asks for.
    resize(460, sizeHint().height());
}

BookDetails TBookDetailsForm::Details() const {
    BookDetails d;
    d.title = U(Title->text());
    d.author = U(Author->text());
    // The language comes back trimmed and may be empty: the "en" default is applied only when the
    // dialog opens.
    d.language = U(Language->text());
    d.identifier = identifier_;
    return d;
}

std::string TBookDetailsForm::CoverFile() const {
    return U(Cover->text());
}

}  // namespace varnel
