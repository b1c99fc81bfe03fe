// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Edit > Find and Replace with their modeless dialogs, and Tools > Add
// Conversion: wiring between the dialogs and the core's Find Next, Replace,
// Replace All and conversion table.
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>

#include "app/dialogs/AddConv.h"
#include "app/dialogs/FindDialog.h"
#include "app/main/AnsiCodec.h"
#include "app/main/MainForm.h"
#include "app/main/TextBoxAdapter.h"
#include "cleanup/CharCleanup.h"
#include "cleanup/FindReplace.h"
#include "cleanup/ReplaceAll.h"

namespace varnel {

namespace {

Match MatchOf(const TFindDialog& dialog) {
    return dialog.MatchCase() ? Match::Exact : Match::IgnoreCase;
}

// Message texts carry CR LF line ends; a message box wants one '\n'.
QString BoxText(const std::string& bytes) {
    return MessageText(bytes).replace("\r\n", "\n");
}

}  // namespace

void TMainForm::InitSearchDialogs() {
    ShowMessage = [this](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, this);
        box.exec();
    };
    RunConvForm = [](TConvForm& form) { return form.exec() == QDialog::Accepted; };
}

void TMainForm::SearchFindExecute() {
    if (!FindDialog1) {
        FindDialog1 = new TFindDialog(TFindDialog::Kind::Find, this);
        connect(FindDialog1, &TFindDialog::OnFind, this, [this] { Guarded([this] { FindDialog1Find(); }); });
    }
    FindDialog1->Open();
}

void TMainForm::SearchReplaceExecute() {
    if (!ReplaceDialog1) {
        ReplaceDialog1 = new TFindDialog(TFindDialog::Kind::Replace, this);
        connect(ReplaceDialog1, &TFindDialog::OnFind, this,
                [this] { Guarded([this] { ReplaceDialog1Find(); }); });
        connect(ReplaceDialog1, &TFindDialog::OnReplace, this,
                [this] { Guarded([this] { ReplaceDialog1Replace(); }); });
    }
    ReplaceDialog1->Open();
}

void TMainForm::FindNextWith(const TFindDialog& dialog) {
    const std::string find = EncodeAnsi(dialog.FindText());
    if (FindNextInEditor(editor(), find, MatchOf(dialog))) {
        // The editor becomes the window's focus; the dialog stays active, so
        // Enter runs Find Next again instead of typing into the text.
        TextBox->setFocus();
    } else {
        ShowMessage("Varnel", BoxText(NotFoundMessage(find)));
    }
}

void TMainForm::FindDialog1Find() {
    FindNextWith(*FindDialog1);
}

void TMainForm::ReplaceDialog1Find() {
    FindNextWith(*ReplaceDialog1);
}

void TMainForm::ReplaceDialog1Replace() {
    const std::string find = EncodeAnsi(ReplaceDialog1->FindText());
    const std::string replace = EncodeAnsi(ReplaceDialog1->ReplaceText());
    const Match match = MatchOf(*ReplaceDialog1);
    if (!ReplaceDialog1->ReplaceOne()) {
        ReplaceAllInDocument(*doc_, find, replace, match);
        return;
    }
    if (ReplaceInEditor(editor(), find, replace, match))
        TextBox->setFocus();
    else
        ShowMessage("Varnel", BoxText(NotFoundMessage(find)));
}

void TMainForm::Action29Execute() {
    const std::string selected = editor().SelText();
    if (selected.empty()) return;
    const auto from = static_cast<unsigned char>(selected[0]);
    TConvForm form(this);
    form.CharFrom->setText(QString::number(from));
    if (!RunConvForm(form)) return;

    const QString typed = form.CharTo->text();
    if (typed.isEmpty()) {
        ShowMessage("Add Conversion", "No character was typed to convert to, so no conversion was added.");
        return;
    }
    // The first character typed; one the code page lacks has no code.
    const QString first = typed.left(typed.at(0).isHighSurrogate() ? 2 : 1);
    const std::string to = EncodeAnsi(first);
    if (to == "?" && first != "?") {
        ShowMessage("Add Conversion",
                    QString("The character %1 has no code in the Windows-1252 code page, so no "
                            "conversion was added.")
                        .arg(first));
        return;
    }
    if (!AddConversion(dataDir_, from, static_cast<unsigned char>(to[0])))
        ShowMessage("Error!", BoxText(ConversionExistsMessage(from)));
}

}  // namespace varnel
