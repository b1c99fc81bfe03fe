// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// A main window whose questions, error messages and file dialogs the test
// answers, with its data folder in a fresh temporary folder.

#include <QAction>
#include <QStringList>

#include "TestSupport.h"
#include "app/main/MainForm.h"

namespace varnel::test {

struct WindowRig {
    TempDir dir;
    TMainForm form{dir.path()};
    QStringList errors;    // messages shown
    QStringList warnings;  // warnings shown
    QStringList notes;     // plain messages shown, "caption: text"
    int questions = 0;     // changed-document questions asked
    TMainForm::UnsavedAnswer answer = TMainForm::UnsavedAnswer::DontSave;  // the answer to them
    int yesNoQuestions = 0;                                                // other Yes/No questions asked
    bool yesNoAnswer = true;                                               // the answer to them
    TMainForm::FileDialogSetup lastSetup;  // what the last file dialog was given
    TMainForm::FileChoice next;            // what the next file dialog answers
    bool cancel = false;
    QStringList details;               // informative texts of the messages shown
    QStringList replaceAsked;          // files Save As asked before replacing
    QStringList unrepresentableAsked;  // questions before a form that cannot hold the text
    TMainForm::UnrepresentableAnswer unrepresentableAnswer = TMainForm::UnrepresentableAnswer::References;
    bool replace = true;  // the answer

    WindowRig() {
        form.ShowError = [this](const QString& t) {
            errors << t;
            details << form.ErrorDetails;
        };
        form.AskReplace = [this](const QString& name) {
            replaceAsked << name;
            return replace;
        };
        form.ShowMessage = [this](const QString& caption, const QString& text) {
            notes << caption + ": " + text;
        };
        form.ShowWarning = [this](const QString& t) {
            warnings << t;
            details << form.ErrorDetails;
        };
        form.AskYesNo = [this](const QString&, const QString&) {
            ++yesNoQuestions;
            return yesNoAnswer;
        };
        form.AskUnsaved = [this](const QString&, const QString&) {
            ++questions;
            return answer;
        };
        form.AskUnrepresentable = [this](const QString&, const QString& text, bool offerUtf8) {
            unrepresentableAsked << (offerUtf8 ? "utf8: " : "") + text;
            return unrepresentableAnswer;
        };
        auto dialog = [this](const TMainForm::FileDialogSetup& s, TMainForm::FileChoice& c) {
            lastSetup = s;
            c = next;
            return !cancel;
        };
        form.AskOpenFile = dialog;
        form.AskSaveFile = dialog;
    }
    void Open(const std::string& name, int position) {
        next = {name, position};
        form.Action("FileOpen2")->trigger();
    }
    void Save() { form.Action("FileSave2")->trigger(); }
    void SaveAs(const std::string& name, int position) {
        next = {name, position};
        form.Action("FileSaveAs2")->trigger();
    }
    std::string Text() { return form.editor().Text(); }
};

}  // namespace varnel::test
