// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Edit > Spell Check: the working text through the checker and its dialog,
// in the operation frame, written back as one undo step.
#include <QPlainTextEdit>
#include <QScopeGuard>

#include "app/dialogs/kivSpellerF.h"
#include "app/main/AnsiCodec.h"
#include "app/main/MainForm.h"
#include "core/FileIO.h"
#include "spell/SpellSuggester.h"
#include "spell/kivSpeller.h"

namespace varnel {

void TMainForm::Action8Execute() {
    if (!kivSpeller1) {
        kivSpeller1 = std::make_shared<TkivSpeller>();
        kivSpeller1->SetSuggester(std::make_shared<SpellSuggester>());
    }
    TkivSpeller& speller = *kivSpeller1;
    speller.LoadMainDictionary(JoinPath(dataDir_, "english.dic"));
    speller.LoadUserDictionary(JoinPath(dataDir_, "user.dic"));
    // Each word the dialog shows is selected and scrolled into view in the
    // editor; the selection the command started with is put back before the
    // text is written back over it.
    const std::size_t selStart = editor().SelStart();
    const std::size_t selLength = editor().SelLength();
    const std::size_t base = selLength > 0 ? selStart : 0;
    bool shown = false;
    bool finished = false;
    doc_->RunOperation("Checking", [&](Lines& lines, const ProgressFn&) {
        std::string text = JoinLines(lines);
        const auto restore = qScopeGuard([&] { editor().Select(selStart, selLength); });
        speller.Check(text, [&](TkivSpeller& s) {
            shown = true;
            auto form = std::make_unique<TkivSpellerF>(s, AnsiCodecFns{DocToQString, QStringToDoc}, this);
            form->OnShowWord = [this, base](std::size_t start, std::size_t length) {
                editor().Select(base + start, length);
                TextBox->ensureCursorVisible();
            };
            connect(form.get(), &QDialog::accepted, this, [&finished] { finished = true; });
            return form;
        });
        lines = SplitLines(text);
    });
    // Cancel says nothing; a check that went through to the end says so.
    if (!shown)
        ShowMessage("Spell Check", "The spelling check is complete: every word is in the word lists.");
    else if (finished)
        ShowMessage("Spell Check", "The spelling check is complete.");
}

}  // namespace varnel
