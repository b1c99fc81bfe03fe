// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// New, Open and Save As, and the Preview page.
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>

#include "app/main/MainForm.h"
#include "app/main/TextBoxAdapter.h"
#include "core/FileIO.h"
#include "formats/OpenSave.h"
#include "formats/PalmDocFile.h"
#include "markup/AnsiCodec.h"
#include "markup/HtmlView.h"
#include "formats/Renderers.h"
#include "markup/RtfView.h"

namespace varnel {

namespace {

QStringList DialogFilters(const std::array<FileFilter, 5>& filters) {
    QStringList out;
    for (const FileFilter& f : filters)
        out << QString::fromLatin1(f.description.data(), static_cast<qsizetype>(f.description.size()));
    return out;
}

}  // namespace

void TMainForm::InitFileDialogs() {
    auto run = [this](bool save, const FileDialogSetup& setup, FileChoice& choice) {
        QFileDialog dialog(this, save ? "Save As" : "Open", setup.folder);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The savers deal with extensions and the question of replacing.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setNameFilters(setup.filters);
        dialog.selectNameFilter(setup.filters.value(setup.filterPosition - 1));
        if (!setup.fileName.isEmpty()) dialog.selectFile(setup.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        choice.name = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
        choice.filterPosition = static_cast<int>(setup.filters.indexOf(dialog.selectedNameFilter())) + 1;
        if (choice.filterPosition < 1) choice.filterPosition = 1;
        return true;
    };
    AskOpenFile = [run](const FileDialogSetup& s, FileChoice& c) { return run(false, s, c); };
    AskSaveFile = [run](const FileDialogSetup& s, FileChoice& c) { return run(true, s, c); };
}

void TMainForm::FileNew1Execute() {
    if (!ConfirmDiscard()) return;
    adapter().LoadText("");
    doc_->SetCurrentFile("");
    doc_->Modified = false;
}

TMainForm::FileDialogSetup TMainForm::FileOpen1BeforeExecute() const {
    return {DialogFilters(kOpenFilters), Settings.DefaultExt, QFile::decodeName(Settings.CurrentPath.c_str()), {}};
}

void TMainForm::FileOpenExecute() {
    FileChoice choice;
    if (AskOpenFile(FileOpen1BeforeExecute(), choice)) FileOpen1Accept(choice.name, choice.filterPosition);
}

void TMainForm::FileOpen1Accept(const std::string& name, int filterPosition) {
    if (!ConfirmDiscard()) return;
    // Open and Save As show their word but not the busy cursor.
    StateScope state(*doc_, "Loading", false);
    FileFormat format = OpenFilterFormat(filterPosition);
    // The file is read whole before anything changes: a file that cannot be
    // read leaves the editor, the caption and the settings as they were.
    std::string text;
    switch (format) {
        case FileFormat::Text: text = LoadTextFile(name); break;
        case FileFormat::PalmDoc: text = LoadPalmDocFile(name); break;
        case FileFormat::Html: text = LoadHtmlFile(name); break;
        case FileFormat::Rtf: text = LoadRtfFile(name); break;
        case FileFormat::AllFiles: text = LoadAnyFile(name); break;
    }
    adapter().LoadText(text);
    doc_->CurrentFile = name;
    SetDocType(DocTypeFor(format));
    doc_->Modified = false;
    Settings.CurrentPath = FolderOf(name);
    SetCaption(CaptionFor(name));
    WriteSettings(Settings, dataDir_);
}

TMainForm::FileDialogSetup TMainForm::FileSaveAs1BeforeExecute() const {
    return {DialogFilters(kSaveFilters), SaveFilterPositionFor(doc_->docType()),
            QFile::decodeName(Settings.CurrentPath.c_str()),
            QFile::decodeName(DocNameFromCaption(QFile::encodeName(windowTitle()).toStdString()).c_str())};
}

void TMainForm::FileSaveAsExecute() {
    FileChoice choice;
    if (AskSaveFile(FileSaveAs1BeforeExecute(), choice)) FileSaveAs1Accept(choice.name, choice.filterPosition);
}

void TMainForm::FileSaveAs1Accept(const std::string& name, int filterPosition) {
    StateScope state(*doc_, "Saving", false);
    FileFormat format = SaveFilterFormat(filterPosition);
    doc_->CurrentFile = name;
    const std::string text = adapter().Text();
    bool saved = false;
    std::string written = SaveFileName(format, name);
    switch (format) {
        case FileFormat::Text: saved = SaveAsText(name, text); break;
        case FileFormat::Html: saved = SaveAsHtml(name, text, dataDir_); break;
        case FileFormat::Rtf: saved = SaveAsRtf(name, text, dataDir_); break;
        case FileFormat::AllFiles: saved = SaveAsAnyFile(name, text); break;
        case FileFormat::PalmDoc:
            saved = SaveAsPalmDoc(name, text, [this](int percent) {
                ShowProgress(percent);
                LetMessagesThrough();
            });
            break;
    }
    SetCaption(CaptionFor(written));
    if (!saved) ShowError(MessageText(SaveErrorMessage(name)));
    SetDocType(DocTypeFor(format));
    // A failed save keeps Modified: New or Open must still ask before the
    // unsaved text is discarded.
    if (saved) doc_->Modified = false;
    Settings.CurrentPath = FolderOf(name);
    WriteSettings(Settings, dataDir_);
}

void TMainForm::ShowHtmlPreview(const QString& html) {
    // A page of Varnel's own renderer is read by our reader (the same
    // document, several times faster on a book) into a fresh document that
    // is then shown: filling the shown one would lay all of it out at once.
    // Any other page goes to Qt's reader.
    QTextDocument* shown = HTMPreview->document();
    auto* doc = new QTextDocument(HTMPreview);
    doc->setDefaultFont(shown->defaultFont());
    doc->setDefaultStyleSheet(shown->defaultStyleSheet());
    doc->setDocumentMargin(shown->documentMargin());
    doc->setUndoRedoEnabled(false);
    if (!RenderSimpleHtml(*doc, html)) {
        delete doc;
        return HTMPreview->setHtml(html);
    }
    // A previous document of ours (the browser's child) goes with the swap;
    // the browser's own first one is emptied.
    if (shown->parent() != HTMPreview) shown->clear();
    HTMPreview->setDocument(doc);
}

void TMainForm::PageControl1Change() {
    if (PageControl1->currentWidget() != PreviewSheet) return;
    const std::string text = adapter().Text();
    switch (doc_->docType()) {
        case DocType::HTM:
            RTFPreview->hide();
            HTMPreview->show();
            ShowHtmlPreview(DecodeAnsi(TextToHtml(text, dataDir_)));
            break;
        case DocType::RTF:
            HTMPreview->hide();
            RTFPreview->show();
            RenderRichText(*RTFPreview->document(), TextToRtf(text, dataDir_));
            break;
        case DocType::TXT:
            HTMPreview->hide();
            RTFPreview->show();
            RenderRichText(*RTFPreview->document(), text);
            break;
    }
}

}  // namespace varnel
