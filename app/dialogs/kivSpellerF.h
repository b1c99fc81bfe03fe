// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The "Spelling checker" dialog: the unlisted word in an edit box, up to
// eight suggestions under it, 75 characters of the text from the word on,
// and the buttons Skip, Skip All, Add, Change and Cancel. It holds no
// checking logic: its buttons call the checker's handlers.

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "spell/kivSpeller.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace varnel {

// How the dialog turns the document's text (UTF-8) into Qt's strings and
// back; the window passes its own codec.
struct AnsiCodecFns {
    QString (*decode)(std::string_view bytes);
    std::string (*encode)(const QString& text);
};

class TkivSpellerF final : public QDialog, public SpellerView {
    Q_OBJECT
public:
    TkivSpellerF(TkivSpeller& speller, AnsiCodecFns codec, QWidget* parent = nullptr);

    TkivSpeller& Speller;
    // Called with each word shown: its start in the text the check was
    // given, and its length. The window selects it in the editor.
    std::function<void(std::size_t start, std::size_t length)> OnShowWord;

    QWidget* Panel1 = nullptr;
    QLineEdit* txtspell = nullptr;
    QListWidget* lstsuggest = nullptr;
    QLabel* lblcontext = nullptr;
    QWidget* Panel2 = nullptr;
    QPushButton* btnSkip = nullptr;
    QPushButton* btnskipall = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnchange = nullptr;
    QPushButton* btncancel = nullptr;

    // ---- SpellerView ----
    void SetAddVisible(bool visible) override;
    void ShowWord(const std::string& word, const std::string& context) override;
    std::string EditText() const override;
    void SetEditText(const std::string& text) override;
    void CloseOk() override;
    bool Execute() override;

private:
    // Runs a handler of the checker; an error ends the dialog with Cancel
    // and goes on to the command once the dialog has closed.
    void Run(void (TkivSpeller::*handler)());

    AnsiCodecFns codec_;
    std::exception_ptr failure_;
};

}  // namespace varnel
