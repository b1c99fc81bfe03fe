// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// New, Open and Save As, and the Preview page.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <QTextDocument>

#include "app/main/AnsiCodec.h"
#include "app/main/MainForm.h"
#include "app/main/TextBoxAdapter.h"
#include "app/panels/HtmlView.h"
#include "app/panels/RtfView.h"
#include "core/FileIO.h"
#include "formats/OpenSave.h"
#include "formats/PalmDocFile.h"
#include "formats/Renderers.h"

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
        // Open takes a name that does not exist as typed: the loaders add
        // their extension, and a file still missing gets "Cannot open file".
        // Save As asks before replacing a file that exists as named.
        dialog.setFileMode(QFileDialog::AnyFile);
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
    AskReplace = [this](const QString& name) {
        // The Save As dialog's own question, for the name the saver writes.
        return QMessageBox::warning(this, "Save As",
                                    QString("%1 already exists.\nDo you want to replace it?")
                                        .arg(QFileInfo(name).fileName()),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
}

namespace {

QString FullPath(const std::string& name) { return QFileInfo(QFile::decodeName(name.c_str())).absoluteFilePath(); }

// The full path of a file that could not be read, and the system's reason.
QString ReadFailureDetails(const std::string& name) {
    QString path = FullPath(name);
    QFile file(path);
    if (QFileInfo(path).isDir()) return path + "\nIs a directory";
    if (!file.open(QIODevice::ReadOnly)) return path + "\n" + file.errorString();
    return path;
}

// The full path of a file that could not be written, and the system's
// reason, found by creating a file beside it; the saver's own reason where
// that succeeds.
QString WriteFailureDetails(const std::string& name, const std::string& reason) {
    QString path = FullPath(name);
    QTemporaryFile probe(QFileInfo(path).absolutePath() + "/.varnel-XXXXXX");
    if (!probe.open()) return path + "\n" + probe.errorString();
    return reason.empty() ? path : path + "\n" + MessageText(reason);
}

const char* FilterName(FileFormat format) {
    switch (format) {
        case FileFormat::Text: return "Text";
        case FileFormat::PalmDoc: return "PalmDoc";
        case FileFormat::Html: return "HTML";
        case FileFormat::Rtf: return "RTF";
        case FileFormat::AllFiles: break;
    }
    return "All Files";
}

}  // namespace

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
    FileEncoding found;
    NulBytes nuls;  // left out of the text; the user is asked before they go
    try {
        switch (format) {
            case FileFormat::Text:
                text = LoadTextFile(name, &found, &nuls);
                break;
            case FileFormat::PalmDoc:
                text = LoadPalmDocFile(name);
                DropNuls(text, nuls);
                break;
            case FileFormat::Html:
                text = LoadHtmlFile(name, &found, &nuls);
                break;
            case FileFormat::Rtf:
                text = LoadRtfFile(name, &nuls);
                break;
            case FileFormat::AllFiles:
                text = LoadAnyFile(name, &found, ReadEncoding::Detect, &nuls);
                break;
        }
    } catch (const std::exception&) {
        // The message keeps its text; beneath it the file and the reason.
        const std::string tried = LoadFileName(format, name);
        ErrorDetails = ReadFailureDetails(tried);
        if (tried != name && QFileInfo::exists(QFile::decodeName(name.c_str())))
            ErrorDetails += QString("\n\"%1\" exists; the %2 filter added \"%3\" to the name.")
                                .arg(FullPath(name), FilterName(format),
                                     QString::fromStdString(tried.substr(name.size())));
        throw;
    }
    if (nuls.count != 0 &&
        !AskYesNo("Open", QString::fromStdString(NulBytesMessage(nuls) +
                                                 ": it may not be a text file. Open it without them?")))
        return;
    adapter().LoadText(text);
    doc_->CurrentFile = name;
    SetDocType(DocTypeFor(format));
    doc_->SetEncoding(found.encoding);
    doc_->ByteOrderMark = found.byteOrderMark;
    doc_->Modified = false;
    Settings.CurrentPath = FolderOf(name);
    SetCaption(CaptionFor(name));
    WriteSettings(Settings, dataDir_);
    RememberRecentFile(LoadFileName(format, name));
}

TMainForm::FileDialogSetup TMainForm::FileSaveAs1BeforeExecute() const {
    return {DialogFilters(kSaveFilters), SaveFilterPositionFor(doc_->docType()),
            QFile::decodeName(Settings.CurrentPath.c_str()),
            QFile::decodeName(DocNameFromCaption(QFile::encodeName(windowTitle()).toStdString()).c_str())};
}

void TMainForm::FileSaveAsExecute() {
    FileChoice choice;
    if (!AskSaveFile(FileSaveAs1BeforeExecute(), choice)) return;
    // The dialog asked about the name as chosen; the saver may add an
    // extension that names another existing file.
    const std::string written = SaveFileName(SaveFilterFormat(choice.filterPosition), choice.name);
    if (written != choice.name && QFileInfo::exists(QFile::decodeName(written.c_str())) &&
        !AskReplace(FullPath(written)))
        return;
    FileSaveAs1Accept(choice.name, choice.filterPosition);
}

void TMainForm::FileSaveAs1Accept(const std::string& name, int filterPosition) {
    StateScope state(*doc_, "Saving", false);
    FileFormat format = SaveFilterFormat(filterPosition);
    doc_->CurrentFile = name;
    const std::string text = adapter().Text();
    bool saved = false;
    std::string written = SaveFileName(format, name);
    const FileEncoding encoding{doc_->encoding(), doc_->ByteOrderMark};
    std::string reason;
    switch (format) {
        case FileFormat::Text: saved = SaveAsText(name, text, &reason, encoding); break;
        case FileFormat::Html: saved = SaveAsHtml(name, text, dataDir_, &reason); break;
        case FileFormat::Rtf: saved = SaveAsRtf(name, text, dataDir_, &reason); break;
        case FileFormat::AllFiles: saved = SaveAsAnyFile(name, text, &reason, encoding); break;
        case FileFormat::PalmDoc:
            saved = SaveAsPalmDoc(name, text, [this](int percent) {
                ShowProgress(percent);
                LetMessagesThrough();
            }, &reason);
            break;
    }
    SetCaption(CaptionFor(written));
    if (!saved) {
        ErrorDetails = WriteFailureDetails(written, reason);
        ShowError(MessageText(SaveErrorMessage(name)));
        ErrorDetails.clear();
    }
    SetDocType(DocTypeFor(format));
    // A failed save keeps Modified: New or Open must still ask before the
    // unsaved text is discarded.
    if (saved) doc_->Modified = false;
    Settings.CurrentPath = FolderOf(name);
    WriteSettings(Settings, dataDir_);
    if (saved) RememberRecentFile(written);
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
    // A large book takes a while to render: the busy cursor meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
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
