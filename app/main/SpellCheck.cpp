// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Edit > Spell Check: the working text through the checker and its dialog,
// in the operation frame, written back as one undo step.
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
    doc_->RunOperation("Checking", [this, &speller](Lines& lines, const ProgressFn&) {
        std::string text = JoinLines(lines);
        speller.Check(text, [this](TkivSpeller& s) {
            return std::make_unique<TkivSpellerF>(s, AnsiCodecFns{DecodeAnsi, EncodeAnsi}, this);
        });
        lines = SplitLines(text);
    });
}

}  // namespace varnel
