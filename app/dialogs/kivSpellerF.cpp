// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/dialogs/kivSpellerF.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace varnel {

namespace {

// The client area: the described 371 x 153, with room under the edit box for
// eight suggestions.
constexpr int kWidth = 371;
// The four bands stack from top to bottom, and their heights sum to the fixed client height: 33 +
// 120 + 86 + 34 = 273.
constexpr int kTop = 33;  // Panel1
constexpr int kListHeight = 120;
constexpr int kContext = 86;  // lblcontext
constexpr int kBottom = 34;   // Panel2

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint, int x,
                        int w) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(name);
    b->setToolTip(QString::fromLatin1(hint));
    // The position is in Panel2's coordinates: every button sits 7 from its top and is 20 high.
    b->setGeometry(x, 7, w, 20);
    // No button answers the Enter key; every step is a deliberate click.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

TkivSpellerF::TkivSpellerF(TkivSpeller& speller, AnsiCodecFns codec, QWidget* parent)
    : QDialog(parent), Speller(speller), codec_(codec) {
    setObjectName("kivSpellerF");
    setWindowTitle("Spelling checker");
    // The size is fixed at 371 x 273, the sum of the bands below.
    setFixedSize(kWidth, kTop + kListHeight + kContext + kBottom);
    move(306, 251);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 0, kWidth, kTop);
    txtspell = new QLineEdit(Panel1);
    txtspell->setObjectName("txtspell");
    txtspell->setGeometry(7, 7, 293, 21);

    lstsuggest = new QListWidget(this);
    lstsuggest->setObjectName("lstsuggest");
    // The list is inset 2 from its band above and below: top 35, height 116.
    lstsuggest->setGeometry(7, kTop + 2, 293, kListHeight - 4);
    lstsuggest->setToolTip("Suggestions: click to take one, double-click to change to it");

    lblcontext = new QLabel(this);
    lblcontext->setObjectName("lblcontext");
    lblcontext->setGeometry(7, kTop + kListHeight, kWidth - 14, kContext);
    lblcontext->setWordWrap(true);
    lblcontext->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblcontext->setTextFormat(Qt::PlainText);
    lblcontext->setToolTip("look ahead box");

    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(0, kTop + kListHeight + kContext, kWidth, kBottom);
    btnSkip = MakeButton(Panel2, "btnSkip", "Skip", "Skip this word", 13, 61);
    btnskipall = MakeButton(Panel2, "btnskipall", "Skip All", "Skip all, update and finish", 85, 60);
    btnAdd = MakeButton(Panel2, "btnAdd", "Add", "Add to user Dictionary", 156, 61);
    btnchange = MakeButton(Panel2, "btnchange", "Change", "Change to corrected word", 228, 60);
    btncancel = MakeButton(Panel2, "btncancel", "Cancel", "Abort all changes", 299, 61);

    // Skip, Change and Add go through Run, so an exception from the checker ends the dialog; Skip
    // All and Cancel close at once with Accepted and Rejected.
    connect(btnSkip, &QPushButton::clicked, this, [this] { Run(&TkivSpeller::SkipWord); });
    connect(btnchange, &QPushButton::clicked, this, [this] { Run(&TkivSpeller::ChangeWord); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { Run(&TkivSpeller::AddWord); });
    connect(btnskipall, &QPushButton::clicked, this, &QDialog::accept);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);
    // A suggestion chosen goes into the edit box; a double-click changes the
    // word to it.
    connect(lstsuggest, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        // A change to no current item gives empty text, which leaves the edit box as it is.
        if (!text.isEmpty()) txtspell->setText(text);
    });
    connect(lstsuggest, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        txtspell->setText(item->text());
        Run(&TkivSpeller::ChangeWord);
    });
}

// The exception is caught and stored instead of leaving this slot; Execute raises it again once
// exec() has returned.
void TkivSpellerF::Run(void (TkivSpeller::*handler)()) {
    try {
        (Speller.*handler)();
    } catch (...) {
        failure_ = std::current_exception();
        reject();
    }
}

void TkivSpellerF::SetAddVisible(bool visible) {
    btnAdd->setVisible(visible);
}

void TkivSpellerF::ShowWord(const std::string& word, const std::string& context) {
    // Signals are held while the list is refilled, so clearing it and adding the first item do not
    // overwrite the edit box; the word is set just below.
    lstsuggest->blockSignals(true);
    lstsuggest->clear();
    for (const std::string& s : Speller.Suggest(word)) lstsuggest->addItem(codec_.decode(s));
    lstsuggest->blockSignals(false);
    txtspell->setText(codec_.decode(word));
    lblcontext->setText(codec_.decode(context));
    if (OnShowWord)
        OnShowWord(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(Speller.WordStart) - Speller.Growth),
                   word.size());
    // Focus and a full selection let typing replace the shown word at once.
    txtspell->setFocus();
    txtspell->selectAll();
}

std::string TkivSpellerF::EditText() const {
    return codec_.encode(txtspell->text());
}

void TkivSpellerF::SetEditText(const std::string& text) {
    txtspell->setText(codec_.decode(text));
}

void TkivSpellerF::CloseOk() {
    accept();
}

bool TkivSpellerF::Execute() {
    // Accepted comes only from Skip All or CloseOk; every other close, a stored failure included,
    // gives false.
    const bool ok = exec() == QDialog::Accepted;
    // A stored failure is thrown here, after the dialog has closed, and is not turned into a
    // return value.
    if (failure_) std::rethrow_exception(failure_);
    return ok;
}

}  // namespace varnel
