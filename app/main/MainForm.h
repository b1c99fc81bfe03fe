// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The main window: wiring between the widgets, the command table and the
// document in the core. It holds no text algorithm.

#include <QFont>
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/CommandTable.h"
#include "core/Document.h"
#include "core/Settings.h"

class QAction;
class QActionGroup;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTextBrowser;
class QToolBar;

namespace varnel {

class TextBoxAdapter;

class TMainForm final : public QMainWindow, public StatusView {
    Q_OBJECT
public:
    // `dataDir`: the folder of varnel.ini and the other data files.
    explicit TMainForm(std::string dataDir, QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- the document (core) ----
    Document& document() { return *doc_; }
    Editor& editor();
    TConfig Settings;
    const std::string& dataDir() const { return dataDir_; }

    Lines GetWorkingLines() const { return doc_->GetWorkingLines(); }
    void PutWorkingText(std::string_view text) { doc_->PutWorkingText(text); }
    void SetDocType(DocType type) { doc_->SetDocType(type); }
    void ShowProgress(int n) { doc_->ShowProgress(n); }

    // ---- StatusView ----
    void SetPanel(int panel, const std::string& text) override;
    void SetDocTypeMark(DocType type) override;
    void SetCaption(const std::string& caption) override;
    void LetMessagesThrough() override;

    // ---- widgets, by the names the program gives them ----
    QPlainTextEdit* TextBox = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* EditSheet = nullptr;
    QWidget* PreviewSheet = nullptr;
    QTextBrowser* RTFPreview = nullptr;
    QTextBrowser* HTMPreview = nullptr;
    QToolBar* ActionToolBar1 = nullptr;
    QLabel* Panel(int index) const { return panels_[index]; }
    QAction* Action(const char* name) const;

    // ---- handlers ----
    void FormCreate();
    void FormActivate();
    void FormDestroy();
    void EditCutExecute();
    void EditCopyExecute();
    void EditPasteExecute();
    void EditSelectAllExecute();
    void FormatWordwrap1Execute();
    void FormatSetFontExecute();
    void Action26Execute();  // Help
    void Action27Execute();  // About

    // ---- New, Open, Save As (FileCommands.cpp) and the Preview page ----
    void FileNew1Execute();
    // Runs the Open dialog (prepared by FileOpen1BeforeExecute) and, when a
    // file is chosen, FileOpen1Accept.
    void FileOpenExecute();
    void FileOpen1Accept(const std::string& name, int filterPosition);
    void FileSaveAsExecute();
    void FileSaveAs1Accept(const std::string& name, int filterPosition);
    void PageControl1Change();
    // The HTML page into the preview's browser.
    void ShowHtmlPreview(const QString& html);

    // What a file dialog is given and what it gives back.
    struct FileDialogSetup {
        QStringList filters;   // descriptions with their patterns, in order
        int filterPosition;    // from 1
        QString folder;
        QString fileName;      // proposed name (Save As)
    };
    struct FileChoice {
        std::string name;
        int filterPosition;  // from 1
    };
    FileDialogSetup FileOpen1BeforeExecute() const;
    FileDialogSetup FileSaveAs1BeforeExecute() const;
    // Replaceable for tests: the dialogs. False when cancelled.
    std::function<bool(const FileDialogSetup&, FileChoice&)> AskOpenFile;
    std::function<bool(const FileDialogSetup&, FileChoice&)> AskSaveFile;

    // Runs `handler`, showing any error's message in a message box.
    void Guarded(const std::function<void()>& handler);
    // The changed-document question; true to go on. Asks only when Modified.
    bool ConfirmDiscard();

    // Replaceable for tests: the Yes/No question, and the error message box.
    std::function<bool(const QString& title, const QString& text)> AskYesNo;
    std::function<void(const QString& text)> ShowError;
    // The font dialog, given the editor's font; true with the chosen font in
    // `font`, false when cancelled.
    std::function<bool(QFont& font)> AskFont;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildWidgets();
    void BuildActions();
    void BuildMenus();
    void BindHandlers();
    void InitFileDialogs();
    CommandContext Context();
    TextBoxAdapter& adapter() { return *adapter_; }

    std::string dataDir_;
    std::unique_ptr<TextBoxAdapter> adapter_;
    std::unique_ptr<Document> doc_;
    QLabel* panels_[4] = {};
    std::map<std::string, QAction*> actions_;
    std::map<std::string, std::function<void()>> handlers_;
    QActionGroup* docTypeGroup_ = nullptr;
    QWidget* helpWindow_ = nullptr;
};

// Text for a message box: UTF-8 when it is valid UTF-8 (file names), else
// Windows-1252 (document text).
QString MessageText(const std::string& bytes);

}  // namespace varnel
