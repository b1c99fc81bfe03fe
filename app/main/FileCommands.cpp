// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// New, Open and Save As, and the Preview page.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>

#include "app/main/AnsiCodec.h"
#include "app/main/MainForm.h"
#include "app/main/TextBoxAdapter.h"
#include "app/panels/HtmlView.h"
#include "app/panels/RtfView.h"
#include "commands/EpubSave.h"
#include "core/FileIO.h"
#include "formats/DocFile.h"
#include "formats/Format.h"
#include "formats/OpenSave.h"
#include "formats/Renderers.h"

namespace varnel {

namespace {

QStringList DialogFilters(std::span<const FileFilter> filters) {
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
        return QMessageBox::warning(
                   this, "Save As",
                   QString("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(name).fileName()),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
}

namespace {

QString FullPath(const std::string& name) {
    return QFileInfo(QFile::decodeName(name.c_str())).absoluteFilePath();
}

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

}  // namespace

void TMainForm::FileNew1Execute() {
    if (!ConfirmDiscard()) return;
    adapter().LoadText("");
    doc_->SetCurrentFile("");
    doc_->SetModified(false);
    savePath_.clear();
    SetBook(nullptr);
}

TMainForm::FileDialogSetup TMainForm::FileOpen1BeforeExecute() const {
    return {DialogFilters(kOpenFilters),
            Settings.DefaultExt,
            QFile::decodeName(Settings.CurrentPath.c_str()),
            {}};
}

void TMainForm::FileOpenExecute() {
    FileChoice choice;
    if (AskOpenFile(FileOpen1BeforeExecute(), choice)) FileOpen1Accept(choice.name, choice.filterPosition);
}

void TMainForm::FileOpen1Accept(const std::string& name, int filterPosition) {
    if (!ConfirmDiscard()) return;
    // Open and Save As show their word but not the busy cursor.
    StateScope state(*doc_, "Loading", false);
    const FormatDef* format = &FormatOf(OpenFilterFormat(filterPosition));
    std::string path = LoadFileName(format->id, name);
    // A format that knows its files by their header (PalmDoc) reads them
    // whatever the filter says.
    if (const FormatDef* recognised = FormatRecognisedIn(path)) format = recognised;
    // The file is read whole before anything changes: a file that cannot be
    // read leaves the editor, the caption and the settings as they were.
    std::string text;
    FileEncoding found;
    NulBytes nuls;  // left out of the text; the user is asked before they go
    TMissingText missing;
    EpubBook book;  // an EPUB's details and package, for saving it back
    try {
        text = ReadFormatFile(*format, path,
                              {.found = &found, .nuls = &nuls, .missing = &missing, .book = &book});
    } catch (const std::exception&) {
        // The message keeps its text; beneath it the file and the reason.
        ErrorDetails = ReadFailureDetails(path);
        if (path != name && QFileInfo::exists(QFile::decodeName(name.c_str())))
            ErrorDetails +=
                QString("\n\"%1\" exists; the %2 filter added \"%3\" to the name.")
                    .arg(FullPath(name),
                         QString::fromUtf8(format->name.data(), static_cast<qsizetype>(format->name.size())),
                         QString::fromStdString(path.substr(name.size())));
        throw;
    }
    if (nuls.count != 0 &&
        !AskYesNo("Open", QString::fromStdString(NulBytesMessage(nuls) +
                                                 ": it may not be a text file. Open it without them?")))
        return;
    adapter().LoadText(text);
    SetBook(format->holds.bookDetails ? &book : nullptr);
    // A format without book details may still name its book (a PalmDoc
    // database name): Book Details offers that title.
    if (!format->holds.bookDetails) bookDetails_.title = book.details.title;
    doc_->CurrentFile = name;
    SetDocType(format->docType);
    doc_->SetFileEncoding(found);
    doc_->SetModified(false);
    // Save writes the file back in its own format; a book cut short is not
    // overwritten by what was rescued of it without a new name.
    savePath_ = missing.Any() ? std::string() : path;
    saveFormat_ = format->id;
    Settings.CurrentPath = FolderOf(name);
    SetCaption(CaptionFor(name));
    WriteSettings(Settings, dataDir_);
    RememberRecentFile(path);
    if (missing.Any()) {
        ErrorDetails =
            FullPath(path) +
            "\nThe file ends before the book does (a copy that failed?). The text before the cut is "
            "open; Save asks for a new name, so the damaged file stays as it is.";
        ShowWarning(MessageText(CutShortMessage(missing)));
        ErrorDetails.clear();
    }
}

TMainForm::FileDialogSetup TMainForm::FileSaveAs1BeforeExecute() const {
    return {DialogFilters(kSaveFilters), SaveFilterPositionFor(doc_->docType()),
            QFile::decodeName(Settings.CurrentPath.c_str()),
            QFile::decodeName(DocNameFromCaption(caption_).c_str())};
}

bool TMainForm::FileSaveExecute() {
    if (savePath_.empty()) return FileSaveAsExecute();
    return WriteDocumentTo(savePath_, saveFormat_);
}

bool TMainForm::FileSaveAsExecute() {
    FileChoice choice;
    if (!AskSaveFile(FileSaveAs1BeforeExecute(), choice)) return false;
    // The dialog asked about the name as chosen; the saver may add an
    // extension that names another existing file.
    const FileFormat format = SaveFormatFor(choice.name, SaveFilterFormat(choice.filterPosition));
    const std::string written = SaveFileName(format, choice.name);
    if (written != choice.name && QFileInfo::exists(QFile::decodeName(written.c_str())) &&
        !AskReplace(FullPath(written)))
        return false;
    return FileSaveAs1Accept(choice.name, choice.filterPosition);
}

bool TMainForm::FileSaveAs1Accept(const std::string& name, int filterPosition) {
    const FileFormat format = SaveFormatFor(name, SaveFilterFormat(filterPosition));
    const std::string written = SaveFileName(format, name);
    if (!WriteDocumentTo(written, format, name)) return false;
    doc_->CurrentFile = name;
    SetCaption(CaptionFor(written));
    // A book saved as EPUB stays what it was (an opened EPUB is HTML
    // already): its text is not the EPUB's.
    if (!FormatOf(format).holds.bookDetails) SetDocType(DocTypeFor(format));
    Settings.CurrentPath = FolderOf(name);
    WriteSettings(Settings, dataDir_);
    return true;
}

bool TMainForm::WriteDocumentTo(const std::string& path, FileFormat id, const std::string& shownName) {
    const FormatDef& format = FormatOf(id);
    const FormatHolds& holds = format.holds;
    // The first save of a book with details offers them before it is
    // written; Cancel there saves nothing.
    if (holds.bookDetails && !bookDetailsAsked_ && !FileBookDetailsExecute(path)) return false;
    StateScope state(*doc_, "Saving", false);
    const std::string whole = adapter().Text();
    // An opened EPUB's HTML saved as text, RTF or PalmDoc: its paragraphs
    // and headings, one a line.
    std::string held;
    const std::string_view text = TextFor(format, whole, held);
    // Plain text is written back in the form it was read in (encoding,
    // byte-order mark, line ends); HTML, RTF and PalmDoc are Windows-1252.
    const FileEncoding& encoding = doc_->fileEncoding();
    // A form with no code for some of the text's characters asks first:
    // Windows-1252 plain text may become UTF-8 instead; PalmDoc can only
    // write them as "&#N;", which its readers show as typed.
    const bool cp1252Text = holds.documentEncoding && encoding.encoding == Encoding::Windows1252;
    if (holds.asksBeforeReferences && (!holds.documentEncoding || cp1252Text)) {
        const Unrepresented missing = UnrepresentedInCp1252(text);
        if (missing.count > 0) {
            const QString name = QString::fromStdString(FileNameOf(shownName.empty() ? path : shownName));
            const QString which = QString("%1 %2 of the text: %3")
                                      .arg(missing.count)
                                      .arg(missing.count == 1 ? "character" : "characters")
                                      .arg(DocToQString(missing.first));
            const QString question =
                cp1252Text ? QString(
                                 "%1 is saved in Windows-1252, which has no code for %2.\n\nSave it in "
                                 "UTF-8, which holds every character, or keep Windows-1252 and write "
                                 "those characters as &#N; (the file then holds &#937; where \u03A9 "
                                 "was)?")
                                 .arg(name, which)
                           : QString(
                                 "A PalmDoc book has no code for %1.\n\nWrite them as &#N; (readers "
                                 "show them as typed), or cancel and save in another format?")
                                 .arg(which);
            switch (AskUnrepresentable("Save", question, cp1252Text)) {
                case UnrepresentableAnswer::Cancel:
                    return false;
                case UnrepresentableAnswer::Utf8: {
                    FileEncoding utf8 = encoding;
                    utf8.encoding = Encoding::Utf8;
                    utf8.byteOrderMark = false;
                    doc_->SetFileEncoding(utf8);
                    break;
                }
                case UnrepresentableAnswer::References:
                    break;
            }
        }
    }
    std::string reason;
    Unrepresented lost;
    bool saved = false;
    try {
        WriteOptions options{.dataDir = dataDir_,
                             .encoding = doc_->fileEncoding(),
                             .progress =
                                 [this](int percent) {
                                     ShowProgress(percent);
                                     LetMessagesThrough();
                                 },
                             .lost = &lost};
        EpubInfo book;
        if (holds.bookDetails) {
            book = BookToSave(text);
            options.epub = &book;
        }
        WriteFormatFile(format, path, text, options);
        saved = true;
    } catch (const std::exception& e) {
        reason = MessageWithReason(e);
    }
    if (!saved) {
        // Nothing changes but the message: the caption keeps the name of the
        // file the text really is in, and New or Open still ask.
        ErrorDetails = WriteFailureDetails(path, reason);
        ShowError(MessageText(SaveErrorMessage(shownName.empty() ? path : shownName)));
        ErrorDetails.clear();
        return false;
    }
    // Characters the file's form cannot hold were written as references:
    // the status line says how many and which.
    if (lost.count > 0 && holds.references)
        statusBar()->showMessage(DocToQString(lost.Message(ReferenceForm(*holds.references))), 15000);
    doc_->SetModified(false);
    savePath_ = path;
    saveFormat_ = id;
    RememberRecentFile(path);
    return true;
}

void TMainForm::SetBook(const EpubBook* book) {
    // An EPUB's own details; any other book starts without.
    bookDetails_ = book ? book->details : BookDetails{};
    epubPackage_ = book ? book->package : nullptr;
    coverFile_.clear();
    bookDetailsAsked_ = book != nullptr;
}

bool TMainForm::FileBookDetailsExecute(const std::string& savedName) {
    BookDetails shown = bookDetails_;
    const std::string& named = doc_->CurrentFile.empty() ? savedName : doc_->CurrentFile;
    if (shown.title.empty() && !named.empty()) {
        std::string title = FileNameOf(named);
        if (const auto dot = title.rfind('.'); dot != std::string::npos && dot > 0) title.resize(dot);
        shown.title = title;
    }
    if (!AskBookDetails(shown, coverFile_)) return false;
    bookDetails_ = shown;
    bookDetailsAsked_ = true;
    return true;
}

EpubInfo TMainForm::BookToSave(std::string_view text) const {
    EpubInfo info;
    info.details = bookDetails_;
    info.package = epubPackage_;
    // An HTML document without a single tag is taken as the text it is.
    info.html = doc_->docType() == DocType::HTM && text.find('<') != std::string_view::npos;
    info.rtf = doc_->docType() == DocType::RTF;
    SetEpubMarkup(info, Settings);
    if (!coverFile_.empty()) info.cover = CoverFromBytes(ReadFileBytes(coverFile_));
    return info;
}

namespace {

// A new, empty page for `browser` with the settings (font, style sheet,
// margin) of the one it shows.
QTextDocument* NewPageFor(QTextBrowser* browser) {
    QTextDocument* shown = browser->document();
    auto* doc = new QTextDocument(browser);
    doc->setDefaultFont(shown->defaultFont());
    doc->setDefaultStyleSheet(shown->defaultStyleSheet());
    doc->setDocumentMargin(shown->documentMargin());
    doc->setUndoRedoEnabled(false);
    return doc;
}

// Shows `doc` in `browser`; the document shown before goes.
void SwapPage(QTextBrowser* browser, QTextDocument* doc) {
    QTextDocument* shown = browser->document();
    // Decided before the swap: the browser deletes its own first document
    // when it is given another.
    const bool ours = shown->parent() == browser;
    if (!ours) shown->clear();
    browser->setDocument(doc);
    if (ours) shown->deleteLater();
}

// Fills a fresh page and shows it in `browser`: filling the shown one would
// have the browser lay all of it out at once. `fill` returns false when it
// cannot fill it; nothing changes then.
bool ShowFresh(QTextBrowser* browser, const std::function<bool(QTextDocument&)>& fill) {
    QTextDocument* doc = NewPageFor(browser);
    if (!fill(*doc)) {
        delete doc;
        return false;
    }
    SwapPage(browser, doc);
    return true;
}

// Whether Qt has laid `doc` out to its end (it lays a page out in order).
bool LaidOutToEnd(const QTextDocument& doc) {
    const QTextLayout* last = doc.lastBlock().layout();
    return last && last->lineCount() > 0;
}

// Shows plain text in `view` from a fresh document, which the view lays out
// a screen at a time: a whole book in a browser is laid out to its end
// before its height is known (seconds for a large one). The document shown
// before goes.
void ShowPlainText(QPlainTextEdit* view, std::string_view text) {
    QTextDocument* shown = view->document();
    auto* doc = new QTextDocument(view);
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    doc->setDefaultFont(shown->defaultFont());
    doc->setDocumentMargin(shown->documentMargin());
    doc->setUndoRedoEnabled(false);
    RenderRichText(*doc, text);  // no RTF: a paragraph a line
    // Decided before the swap: the view deletes its own first document when
    // it is given another.
    const bool ours = shown->parent() == view;
    view->setDocument(doc);
    if (ours) shown->deleteLater();
}

// What a preview of the document type `type` is made from besides the
// text: the header template it goes under, as the file now holds it.
std::string PreviewHeader(DocType type, const std::string& dataDir) {
    if (type == DocType::TXT) return {};
    QFile file(
        QFile::decodeName(JoinPath(dataDir, type == DocType::HTM ? "header.htm" : "header.rtf").c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? std::string("\0unreadable", 11) : std::string();
    return file.readAll().toStdString();
}

}  // namespace

void TMainForm::ShowHtmlPreview(const QString& html) {
    // A page of Varnel's own renderer is read by our reader (the same
    // document, several times faster on a book); any other page goes to
    // Qt's reader.
    if (!ShowFresh(HTMPreview, [&html](QTextDocument& doc) { return RenderSimpleHtml(doc, html); }))
        ShowFresh(HTMPreview, [&html](QTextDocument& doc) {
            doc.setHtml(html);
            return true;
        });
}

// A browser's page is laid out by Qt in timer steps to its end after the
// first screen (seconds on a book), shown or not. Set aside, the page
// leaves the browser and drops its layout; one laid out to its end already
// costs nothing more and stays as it is.
void TMainForm::ParkPage(PreviewPage& page) {
    QTextBrowser* browser = page.browser;
    if (!browser || !page.key || page.parked) return;
    QTextDocument* doc = browser->document();
    if (LaidOutToEnd(*doc)) return;
    const QTextBlock top = browser->cursorForPosition(QPoint(0, 0)).block();
    page.topBlock = top.blockNumber();
    page.topOffset =
        browser->verticalScrollBar()->value() - qRound(doc->documentLayout()->blockBoundingRect(top).top());
    doc->setParent(browser);  // not the browser's own, which it deletes when given another
    browser->setDocument(NewPageFor(browser));
    doc->setDocumentLayout(nullptr);
    page.parked = doc;
}

void TMainForm::UnparkPage(PreviewPage& page) {
    if (!page.parked) return;
    QTextDocument* doc = page.parked;
    page.parked = nullptr;
    SwapPage(page.browser, doc);  // a new layout: the first screen now, the rest in steps
    if (page.topBlock == 0 && page.topOffset <= 0) return;
    // The reading place again. The page is laid out to it now, a piece at a
    // time with the progress figure, the window repainting between pieces.
    const QTextBlock top = doc->findBlockByNumber(page.topBlock);
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const ProgressFn progress = doc_->MakeProgress();
    constexpr int kPiece = 100000;  // characters
    for (int at = kPiece; at < top.position(); at += kPiece) {
        layout->blockBoundingRect(doc->findBlock(at));
        progress(at, top.position());
    }
    const QRectF rect = layout->blockBoundingRect(top);
    progress(top.position(), top.position());
    // The browser widens its scroll range as the layout goes on, in its own
    // time: wide enough for the place now.
    QScrollBar* bar = page.browser->verticalScrollBar();
    const int value = qRound(rect.top()) + page.topOffset;
    bar->setMaximum(std::max(bar->maximum(), value));
    bar->setValue(value);
}

// A page of an earlier text, never to be shown again: its memory goes.
void TMainForm::DropPage(PreviewPage& page) {
    if (!page.key) return;
    page.key.reset();
    delete page.parked.data();
    if (page.browser)
        SwapPage(page.browser, NewPageFor(page.browser));
    else
        ShowPlainText(TXTPreview, {});
}

// Shows the view of `shown` alone; the others' pages are set aside.
void TMainForm::ShowPreviewView(PreviewPage& shown) {
    for (PreviewPage* page : {&htmPage_, &rtfPage_, &txtPage_}) {
        page->view->setVisible(page == &shown);
        if (page != &shown) ParkPage(*page);
    }
}

void TMainForm::PageControl1Change() {
    if (PageControl1->currentWidget() != PreviewSheet) {
        // No view of the Preview page shown: none of them goes on working.
        for (PreviewPage* page : {&htmPage_, &rtfPage_}) ParkPage(*page);
        return;
    }
    // What takes a while on a book: the busy cursor and the state word
    // meanwhile.
    const auto whileBusy = [this](const std::function<void()>& work) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        StateScope state(*doc_, "Previewing", false);
        LetMessagesThrough();
        work();
    };
    const DocType type = doc_->docType();
    PreviewKey key{adapter().Revision(), type, PreviewHeader(type, dataDir_)};
    // A view whose page shows this text under this header: shown again, not
    // redone (laid out again to the reading place if set aside).
    for (PreviewPage* page : {&htmPage_, &rtfPage_, &txtPage_}) {
        if (page->key != key) continue;
        ShowPreviewView(*page);
        if (page->parked && (page->topBlock > 0 || page->topOffset > 0))
            whileBusy([&] { UnparkPage(*page); });
        else
            UnparkPage(*page);
        return;
    }
    whileBusy([&] {
        const std::string& text = adapter().Text();
        // A text document that is RTF shows rendered, as an RTF document does.
        const bool plain = type == DocType::TXT && !IsRtfDocument(text);
        PreviewPage& page = type == DocType::HTM ? htmPage_ : plain ? txtPage_ : rtfPage_;
        for (PreviewPage* other : {&htmPage_, &rtfPage_, &txtPage_})
            if (other != &page && other->key && other->key->revision != key.revision) DropPage(*other);
        ShowPreviewView(page);
        page.key.reset();
        delete page.parked.data();
        switch (type) {
            case DocType::HTM:
                ShowHtmlPreview(DocToQString(TextToHtml(text, dataDir_)));
                break;
            case DocType::TXT:
                if (plain) {
                    ShowPlainText(TXTPreview, text);
                    break;
                }
                [[fallthrough]];
            case DocType::RTF: {
                const std::string rtf = type == DocType::RTF ? TextToRtf(text, dataDir_) : std::string();
                ShowFresh(RTFPreview, [&](QTextDocument& doc) {
                    RenderRichText(doc,
                                   type == DocType::RTF ? std::string_view(rtf) : std::string_view(text));
                    return true;
                });
                break;
            }
        }
        page.key = std::move(key);
    });
}

}  // namespace varnel
