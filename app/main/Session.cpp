// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// What the window keeps between runs and takes from outside: the recent
// files of the File menu, files dropped on the window, the window's place,
// and the Document menu's "UTF-8" mark.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include "app/main/MainForm.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/RecentFiles.h"
#include "formats/OpenSave.h"

namespace varnel {

namespace {

// The local file a drag carries first, or "" when it carries none.
std::string DroppedFile(const QMimeData* data) {
    // Returns "" for null mime data or a drag with no URLs.
    if (!data || !data->hasUrls()) return {};
    // Non-local URLs are skipped, and the first local file wins. encodeName turns the path into
    // the local file-system byte form used by the rest of the code.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return QFile::encodeName(url.toLocalFile()).toStdString();
    return {};
}

}  // namespace

// Checks one action from the encoding group and one from the line-end group. For example, Utf8
// with a byte order mark checks DocUTF8BOM.
void TMainForm::SetEncodingMark(const FileEncoding& form) {
    const char* encoding = "DocCp1252";
    if (form.encoding == Encoding::Utf8) encoding = form.byteOrderMark ? "DocUTF8BOM" : "DocUTF8";
    if (form.encoding == Encoding::Utf16LE) encoding = "DocUTF16LE";
    if (form.encoding == Encoding::Utf16BE) encoding = "DocUTF16BE";
    Action(encoding)->setChecked(true);
    Action(form.lineEnd == LineEnd::Lf   ? "DocLf"
           : form.lineEnd == LineEnd::Cr ? "DocCr"
                                         : "DocCrLf")
        ->setChecked(true);
}

void TMainForm::RestoreSession() {
    // Files dropped anywhere on the window open; the editor and the preview
    // would otherwise take them as text.
    setAcceptDrops(true);
    // Scroll areas deliver drag events to their viewports, so the filter goes on each viewport
    // rather than on the editor or preview widgets themselves.
    for (QWidget* w :
         {TextBox->viewport(), RTFPreview->viewport(), HTMPreview->viewport(), TXTPreview->viewport()})
        w->installEventFilter(this);

    // The separator is inserted before FileExit2 in every menu that holds Exit. ShowRecentFiles
    // later finds the menu through this separator, so it must exist before that call.
    recentSeparator_ = new QAction(this);
    recentSeparator_->setSeparator(true);
    QAction* exit = Action("FileExit2");
    for (QObject* o : exit->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o)) menu->insertAction(exit, recentSeparator_);
    recent_ = ReadRecentFiles(dataDir_);
    ShowRecentFiles();
    // Placed after the menus are built, since it attaches its own separator to the menu holding
    // ActionRecipes.
    InitRecipes();

    // With no saved place, the window keeps its default geometry.
    if (std::optional<WindowPlace> place = ReadWindowPlace(dataDir_)) {
        // The saved centre picks the screen. For example, left 100 and width 800 give a centre x
        // of 500.
        const QPoint centre(place->left + place->width / 2, place->top + place->height / 2);
        QScreen* screen = QGuiApplication::screenAt(centre);
        // Falls back to the primary screen when the saved centre lies on no current screen. With
        // no screen at all, nothing is restored.
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect r = screen->availableGeometry();
            // The saved place is fitted into the screen's available area, respecting the window's
            // minimum size hint.
            WindowPlace fitted = FitWindowPlace(*place, {r.x(), r.y(), r.width(), r.height(), false},
                                                minimumSizeHint().width(), minimumSizeHint().height());
            setGeometry(fitted.left, fitted.top, fitted.width, fitted.height);
            // Maximized after setGeometry, so the fitted rectangle becomes the normal size to
            // return to.
            if (place->maximized) setWindowState(windowState() | Qt::WindowMaximized);
        }
    }
}

void TMainForm::SaveWindowPlace() {
    // When maximized, the normal geometry is saved with the flag, so a restore gets back the
    // unmaximized size.
    const QRect r = isMaximized() ? normalGeometry() : geometry();
    try {
        WriteWindowPlace({r.x(), r.y(), r.width(), r.height(), isMaximized()}, dataDir_);
    } catch (const std::exception&) {
        // The place is a convenience: a folder that cannot be written must
        // not keep the window from closing.
    }
}

void TMainForm::ShowRecentFiles() {
    QMenu* menu = nullptr;
    for (QObject* o : recentSeparator_->associatedObjects())
        if ((menu = qobject_cast<QMenu*>(o))) break;
    // Old items are deleted before rebuilding; deleting a QAction also removes it from its menu.
    for (QAction* a : recentActions_) delete a;
    recentActions_.clear();
    // The separator stays in the menu even when hidden, keeping the insertion point for later
    // rebuilds.
    recentSeparator_->setVisible(!recent_.empty());
    if (!menu) return;
    const QFontMetrics metrics(menu->font());
    for (std::size_t i = 0; i < recent_.size(); ++i) {
        const std::string path = recent_[i];
        const QString shown = QFile::decodeName(path.c_str());
        // Long paths are shortened in the middle to about 50 average character widths. The full
        // path shows in the status and tool tips.
        QString text = metrics.elidedText(shown, Qt::ElideMiddle, 50 * metrics.averageCharWidth());
        // The number after "&" becomes the access key. Any "&" in the path is doubled so it shows
        // as text.
        auto* a = new QAction(QString("&%1 %2").arg(i + 1).arg(text.replace('&', "&&")), this);
        a->setObjectName(QString("RecentFile%1").arg(i + 1));
        a->setStatusTip(shown);
        a->setToolTip(shown);
        connect(a, &QAction::triggered, this,
                [this, path] { Guarded([this, path] { OpenRecentFile(path); }); });
        // Each item is inserted before the separator, so entry 1 ends up above entry 2.
        menu->insertAction(recentSeparator_, a);
        recentActions_.push_back(a);
    }
}

void TMainForm::RememberRecentFile(const std::string& path) {
    recent_ = ReadRecentFiles(dataDir_);  // another window may have added some
    AddRecentFile(recent_, path);
    ShowRecentFiles();
    // Unlike the recipe list, a write failure here propagates out of this method.
    WriteRecentFiles(recent_, dataDir_);
}

void TMainForm::OpenFileByName(const std::string& path) {
    FileOpen1Accept(path, OpenFilterPositionOf(path));
}

void TMainForm::OpenFromCommandLine(const QStringList& names) {
    if (names.isEmpty()) return;
    const QString first = QFileInfo(names.front()).absoluteFilePath();
    // Only the first name is opened, as an absolute path resolved against the working directory.
    // The rest are named in the message that follows.
    Guarded([this, &first] { OpenFileByName(QFile::encodeName(first).toStdString()); });
    if (names.size() > 1)
        ShowMessage("Varnel", QString("Varnel opens one book at a time: it opened %1. Not opened: %2.")
                                  .arg(QFileInfo(first).fileName(), names.mid(1).join(", ")));
}

void TMainForm::OpenRecentFile(const std::string& path) {
    // A missing file is dropped from the list and the list is saved again before the error is
    // thrown to the caller.
    if (!FileExists(path)) {
        recent_ = ReadRecentFiles(dataDir_);
        RemoveRecentFile(recent_, path);
        ShowRecentFiles();
        WriteRecentFiles(recent_, dataDir_);
        throw EFOpenError(Format(
            "Cannot open file \"%s\". It no longer exists and is removed from the recent files.", {path}));
    }
    OpenFileByName(path);
}

// With open false, this only reports whether the drag carries a local file, which is enough to
// accept it.
bool TMainForm::TakeDroppedFile(const QMimeData* data, bool open) {
    std::string path = DroppedFile(data);
    if (path.empty()) return false;
    // Opened once the drop is over: the changed-document question must not
    // run inside the drag and drop.
    if (open) QTimer::singleShot(0, this, [this, path] { Guarded([this, path] { OpenFileByName(path); }); });
    return true;
}

void TMainForm::dragEnterEvent(QDragEnterEvent* e) {
    if (TakeDroppedFile(e->mimeData(), false)) e->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* e) {
    if (TakeDroppedFile(e->mimeData(), true)) e->acceptProposedAction();
}

// Handles drags over the viewports. Returning true consumes a file drag, so the editor never
// inserts it as text; other drags go on to the base class.
bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::DragEnter:
        // DragMove is accepted as well as DragEnter; otherwise the viewport could refuse the drag
        // once it starts moving.
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(e);
            if (!TakeDroppedFile(drag->mimeData(), false)) break;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(e);
            if (!TakeDroppedFile(drop->mimeData(), true)) break;
            drop->acceptProposedAction();
            return true;
        }
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, e);
}

}  // namespace varnel
