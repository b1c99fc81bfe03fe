// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Edit > Find and Replace with their modeless dialogs, and Tools > Add
// Conversion: wiring between the dialogs and the core's Find Next, Replace,
// Replace All and conversion table.
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <memory>

#include "app/dialogs/AddConv.h"
#include "app/dialogs/FindDialog.h"
#include "app/main/AnsiCodec.h"
#include "app/main/MainForm.h"
#include "app/main/TextBoxAdapter.h"
#include "cleanup/CharCleanup.h"
#include "cleanup/FindReplace.h"
#include "cleanup/ReplaceAll.h"
#include "core/Cp1252.h"
#include "core/LineEnds.h"
#include "core/Unicode.h"

namespace varnel {

namespace {

Match MatchOf(const TFindDialog& dialog) {
    return dialog.MatchCase() ? Match::Exact : Match::IgnoreCase;
}

// The dialog's pattern, compiled once for as long as it and the Match case
// box stay as they are (the count, Find Next and Replace all use it).
// Throws ERegexSyntax.
const Regex& PatternOf(const TFindDialog& dialog) {
    static std::unique_ptr<Regex> compiled;
    static std::string pattern;
    static bool ignoreCase = false;
    const std::string typed = dialog.FindText().toStdString();
    if (!compiled || typed != pattern || ignoreCase != !dialog.MatchCase()) {
        compiled.reset();
        compiled = std::make_unique<Regex>(typed, !dialog.MatchCase());
        pattern = typed;
        ignoreCase = !dialog.MatchCase();
    }
    return *compiled;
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
        connect(FindDialog1, &TFindDialog::CountWanted, this, [this] { ShowMatchCount(*FindDialog1); });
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
        connect(ReplaceDialog1, &TFindDialog::CountWanted, this, [this] { ShowMatchCount(*ReplaceDialog1); });
    }
    ReplaceDialog1->Open();
}

void TMainForm::ShowMatchCount(TFindDialog& dialog) {
    if (dialog.FindText().isEmpty()) return dialog.ShowCount(QString());
    try {
        const RegexCount c = CountRegexInEditor(editor(), PatternOf(dialog));
        QString text = c.matches == 0   ? QString("No match")
                       : c.matches == 1 ? QString("1 match")
                                        : QString("%1 matches").arg(c.matches);
        if (c.inSelection) text += " in the selection";
        dialog.ShowCount(text);
    } catch (const Error& e) {  // a bad pattern, or one too complex for this text
        dialog.ShowCount(QString::fromStdString(e.what()), true);
    }
}

void TMainForm::FindNextWith(const TFindDialog& dialog) {
    if (dialog.RegularExpression()) {
        if (FindNextRegexInEditor(editor(), PatternOf(dialog)))
            TextBox->setFocus();
        else
            ShowMessage("Varnel", BoxText(NotFoundMessage(QStringToDoc(dialog.FindText()))));
        return;
    }
    const std::string find = QStringToDoc(dialog.FindText());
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
    if (ReplaceDialog1->RegularExpression()) {
        const Regex& regex = PatternOf(*ReplaceDialog1);
        const RegexReplacement replacement(regex, QStringToDoc(ReplaceDialog1->ReplaceText()));
        if (!ReplaceDialog1->ReplaceOne()) {
            const std::size_t n = ReplaceRegexInDocument(*doc_, regex, replacement);
            ReplaceDialog1->ShowCount(n == 1 ? QString("Replaced 1") : QString("Replaced %1").arg(n));
            return;
        }
        const bool found = ReplaceRegexInEditor(editor(), regex, replacement);
        ShowMatchCount(*ReplaceDialog1);
        if (found)
            TextBox->setFocus();
        else
            ShowMessage("Varnel", BoxText(NotFoundMessage(QStringToDoc(ReplaceDialog1->FindText()))));
        return;
    }
    const std::string find = QStringToDoc(ReplaceDialog1->FindText());
    const std::string replace = QStringToDoc(ReplaceDialog1->ReplaceText());
    const Match match = MatchOf(*ReplaceDialog1);
    if (!ReplaceDialog1->ReplaceOne()) {
        // Counted first on the text as Replace All sees it, so the message
        // can say how many it replaced.
        std::string copy;
        const std::string* text = editor().HeldText();
        if (!text) text = &(copy = editor().Text());
        // Relined, as Replace All reads it, unless it is so already (the
        // editor's text with its last line end).
        if (!IsRelined(*text)) text = &(copy = Relined(*text));
        const std::size_t count = CountOccurrences(*text, ExpandEscapes(find), match);
        if (count == 0) return ShowMessage("Varnel", BoxText(NotFoundMessage(find)));
        ReplaceAllInDocument(*doc_, find, replace, match);
        ShowMessage("Replace All", BoxText(ReplacedMessage(count)));
        return;
    }
    if (ReplaceInEditor(editor(), find, replace, match))
        TextBox->setFocus();
    else
        ShowMessage("Varnel", BoxText(NotFoundMessage(find)));
}

void TMainForm::Action29Execute() {
    const std::string selected = editor().SelText();
    if (selected.empty()) {
        ShowMessage("Add Conversion",
                    "Nothing is selected. Select the character to convert first: Add Conversion adds a "
                    "conversion for the first selected character.");
        return;
    }
    // chars.ext names the selection's first character by its Windows-1252
    // code, or as U+XXXX when the code page has none.
    int len = 1;
    const char32_t from = DecodeUtf8At(selected, 0, len);
    if (from == kInvalidUtf8) return;  // the editor holds only valid UTF-8
    TConvForm form(this);
    form.ShowCode(QString::fromStdString(CharTableCode(from)));
    form.CharFrom->setToolTip(DocToQString(selected.substr(0, static_cast<std::size_t>(len))));
    if (!RunConvForm(form)) return;

    const QString typed = form.CharTo->text();
    if (typed.isEmpty()) {
        ShowMessage("Add Conversion", "No character was typed to convert to, so no conversion was added.");
        return;
    }
    // A code as chars.ext writes one: digits (a Windows-1252 code, 0 to
    // 255) or U+ and hexadecimal digits; anything else is the character.
    static const QRegularExpression digits("^[0-9]+$");
    static const QRegularExpression unicode("^[Uu]\\+([0-9A-Fa-f]{1,6})$");
    char32_t to = 0;
    if (digits.match(typed).hasMatch()) {
        bool ok = false;
        const int code = typed.toInt(&ok);
        if (!ok || code > 255) {
            ShowMessage("Add Conversion",
                        QString("%1 is no character code: a code is a number from 0 to 255 (a "
                                "Windows-1252 code) or U+ and hexadecimal digits, or type the character "
                                "itself.")
                            .arg(typed));
            return;
        }
        to = Cp1252ToUnicode(static_cast<unsigned char>(code));
    } else if (const QRegularExpressionMatch m = unicode.match(typed); m.hasMatch()) {
        const uint value = m.captured(1).toUInt(nullptr, 16);
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            ShowMessage("Add Conversion",
                        QString("%1 is no character: U+ names a character from U+0000 to U+10FFFF, "
                                "surrogates excepted.")
                            .arg(typed));
            return;
        }
        to = static_cast<char32_t>(value);
    } else {
        to = typed.toUcs4().front();  // the first character typed
    }
    if (!AddConversion(dataDir_, from, to)) ShowMessage("Error!", BoxText(ConversionExistsMessage(from)));
}

}  // namespace varnel
