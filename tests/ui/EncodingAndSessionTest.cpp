// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// UTF-8 books in the window (panel 3, the "UTF-8" item, Save As), every
// character typed, pasted, found and copied in the real editor, the recent files
// of the File menu and files dropped on the window.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include "TestSupport.h"
#include "WindowRig.h"
#include "app/main/MainForm.h"
#include "app/main/TextBoxAdapter.h"
#include "cleanup/FindReplace.h"
#include "core/FileIO.h"
#include "core/RecentFiles.h"
#include "formats/PalmDocFile.h"

using namespace varnel;

namespace {

using Rig = test::WindowRig;

QString Shown(const std::string& bytes) {
    return QString::fromStdString(test::Escaped(bytes));
}

// "“Café” — Привет" as UTF-8 with a byte-order mark, CR LF line ends.
const std::string kBook =
    "\xEF\xBB\xBF\xE2\x80\x9C"
    "Caf\xC3\xA9\xE2\x80\x9D \xE2\x80\x94 "
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n";

QStringList RecentCaptions(TMainForm& form) {
    QStringList out;
    for (QAction* a : form.RecentFileActions()) out << a->text();
    return out;
}

// Drags `data` onto the editor and drops it there, as a window system would.
void DropOnEditor(TMainForm& form, QMimeData* data) {
    QWidget* target = form.TextBox->viewport();
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

}  // namespace

class EncodingAndSessionTest : public QObject {
    Q_OBJECT
private slots:
    void utf8BookOpensEditsAndSavesBack() {
        Rig r;
        WriteFileAtomic(r.dir.File("book.txt"), kBook);
        r.Open(r.dir.File("book.txt"), 1);
        QCOMPARE(Shown(r.Text()), Shown(kBook.substr(3)));  // every character as it is
        QCOMPARE(r.form.Panel(3)->text(), QString("UTF-8 BOM CR LF"));
        QVERIFY(r.form.Action("DocUTF8BOM")->isChecked());
        QVERIFY(r.form.Action("DocCrLf")->isChecked());
        QCOMPARE(r.form.TextBox->toPlainText(), QString::fromUtf8(kBook.substr(3)).replace("\r\n", "\n"));

        r.SaveAs(r.dir.File("copy"), 1);
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("copy.txt"))), Shown(kBook));
        QVERIFY(r.errors.isEmpty());

        // The item changes the encoding, not the text; New keeps it. The
        // characters Windows-1252 lacks are written as references and the
        // status line counts them.
        r.form.Action("DocCp1252")->trigger();
        QCOMPARE(r.form.document().encoding(), Encoding::Windows1252);
        QVERIFY(!r.form.Action("DocUTF8BOM")->isChecked());
        QCOMPARE(r.form.Panel(3)->text(), QString("Windows-1252 CR LF"));
        QVERIFY(!r.form.document().Modified);
        r.SaveAs(r.dir.File("ansi"), 1);
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("ansi.txt"))),
                 Shown("\x93"
                       "Caf\xE9\x94 \x97 &#1055;&#1088;&#1080;&#1074;&#1077;&#1090;\r\n"));
        QVERIFY(r.form.statusBar()->currentMessage().startsWith(
            QString::fromUtf8("6 characters written as &#N;: \xD0\x9F")));
        r.form.Action("DocUTF8")->trigger();
        r.form.Action("Action5")->trigger();  // New
        QCOMPARE(r.form.document().encoding(), Encoding::Utf8);
        QCOMPARE(r.form.Panel(3)->text(), QString("UTF-8 CR LF"));

        // HTML is written as Windows-1252, a literal reference as text; a
        // Windows-1252 file sets the encoding back.
        r.form.editor().SetText("caf\xC3\xA9 \xCE\xA9 &#937;\r\n");
        r.SaveAs(r.dir.File("page"), 3);
        QVERIFY(ReadFileBytes(r.dir.File("page.htm")).find("caf\xE9 &#937; &#937;") != std::string::npos);
        WriteFileAtomic(r.dir.File("old.txt"), "caf\xE9\r\n");
        r.Open(r.dir.File("old.txt"), 1);
        QCOMPARE(r.form.document().encoding(), Encoding::Windows1252);
        QVERIFY(!r.form.Action("DocUTF8")->isChecked());
        QVERIFY(r.form.Action("DocCp1252")->isChecked());
        QCOMPARE(r.form.Panel(3)->text(), QString("Windows-1252 CR LF"));
        QCOMPARE(Shown(r.Text()), Shown("caf\xC3\xA9\r\n"));
    }

    // Document > Encoding and Line Ends: opening shows the file's form, an
    // unedited save keeps it, and a choice there is what Save writes
    // without being a change of the text.
    void documentMenuChoosesWhatSaveWrites() {
        Rig r;
        const std::string lf = "\xCE\xA9 a\nb";  // UTF-8, LF, no final line end
        WriteFileAtomic(r.dir.File("lf.txt"), lf);
        r.Open(r.dir.File("lf.txt"), 1);
        QVERIFY(r.form.Action("DocUTF8")->isChecked());
        QVERIFY(r.form.Action("DocLf")->isChecked());
        QCOMPARE(r.form.Panel(3)->text(), QString("UTF-8 LF"));
        r.Save();
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("lf.txt"))), Shown(lf));

        struct Choice {
            const char* encoding;
            const char* lineEnd;
            const char* panel;
            std::string bytes;
        } choices[] = {
            {"DocUTF16BE", "DocCrLf", "UTF-16 BE CR LF",
             std::string("\xFE\xFF\x03\xA9\0 \0a\0\r\0\n\0b", 14)},
            {"DocUTF16LE", "DocCr", "UTF-16 LE CR", std::string("\xFF\xFE\xA9\x03 \0a\0\r\0b\0", 12)},
            {"DocUTF8BOM", "DocCr", "UTF-8 BOM CR", "\xEF\xBB\xBF\xCE\xA9 a\rb"},
            {"DocCp1252", "DocLf", "Windows-1252 LF", "&#937; a\nb"},
            {"DocUTF8", "DocLf", "UTF-8 LF", lf},
        };
        for (const Choice& c : choices) {
            r.form.Action(c.encoding)->trigger();
            r.form.Action(c.lineEnd)->trigger();
            QCOMPARE(r.form.Panel(3)->text(), QString(c.panel));
            QVERIFY(r.form.Action(c.encoding)->isChecked());
            QVERIFY(!r.form.document().Modified);
            r.unrepresentableAnswer = TMainForm::UnrepresentableAnswer::References;
            r.Save();
            QCOMPARE(Shown(ReadFileBytes(r.dir.File("lf.txt"))), Shown(c.bytes));
        }
        QVERIFY(r.errors.isEmpty());
    }

    // Save asks before a form with no code for some characters: Windows-1252
    // text may become UTF-8, or take references, or nothing is written;
    // PalmDoc offers references only; a form that holds them asks nothing.
    void saveAsksWhenTheFormCannotHoldTheText() {
        using A = TMainForm::UnrepresentableAnswer;
        Rig r;
        const std::string old = "caf\xE9\r\n";
        WriteFileAtomic(r.dir.File("old.txt"), old);
        r.Open(r.dir.File("old.txt"), 1);
        r.form.editor().SetText("caf\xC3\xA9 \xCE\xA9\r\n");

        r.unrepresentableAnswer = A::Cancel;
        r.Save();
        QCOMPARE(r.unrepresentableAsked.size(), 1);
        QVERIFY2(r.unrepresentableAsked[0].startsWith(
                     QString::fromUtf8("utf8: old.txt is saved in Windows-1252, which has no code for 1 "
                                       "character of the text: \xCE\xA9")),
                 qPrintable(r.unrepresentableAsked[0]));
        QCOMPARE(ReadFileBytes(r.dir.File("old.txt")), old);
        QVERIFY(r.form.document().Modified);

        r.unrepresentableAnswer = A::Utf8;
        r.Save();
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("old.txt"))), Shown("caf\xC3\xA9 \xCE\xA9\r\n"));
        QCOMPARE(r.form.Panel(3)->text(), QString("UTF-8 CR LF"));
        QVERIFY(!r.form.document().Modified);
        r.Save();  // UTF-8 holds it: no second question
        QCOMPARE(r.unrepresentableAsked.size(), 2);

        r.unrepresentableAnswer = A::References;
        r.SaveAs(r.dir.File("book.pdb"), 2);
        QCOMPARE(r.unrepresentableAsked.size(), 3);
        QVERIFY(r.unrepresentableAsked[2].startsWith("A PalmDoc book has no code for 1 character"));
        QCOMPARE(Shown(ReadPalmDocBook(r.dir.File("book.pdb"))), Shown("caf\xC3\xA9 &#937;\r\n"));
        QVERIFY(r.errors.isEmpty());
    }

    // The editor once with Omega: pasted, typed, found, copied and saved.
    void everyCharacterTypedOrPastedEntersAsItIs() {
        Rig r;
        r.form.editor().SetText("ab\r\n");
        r.form.editor().Select(1, 0);
        QApplication::clipboard()->setText(
            QString::fromUtf8("\xCE\xA9 \xE2\x80\x9C\xF0\x9F\x98\x80\xE2\x80\x9D\nz"));
        r.form.Action("Action3")->trigger();  // Paste
        const std::string pasted = "a\xCE\xA9 \xE2\x80\x9C\xF0\x9F\x98\x80\xE2\x80\x9D\r\nzb\r\n";
        QCOMPARE(Shown(r.Text()), Shown(pasted));
        // The caret after the pasted text (document positions are bytes of
        // the UTF-8); one undo step.
        QCOMPARE(r.form.editor().SelStart(), pasted.find("b\r\n"));
        QCOMPARE(r.form.TextBox->textCursor().position(), 9);  // the emoji is two QChars
        r.form.TextBox->undo();
        QCOMPARE(Shown(r.Text()), Shown("ab\r\n"));
        r.form.TextBox->redo();
        QCOMPARE(Shown(r.Text()), Shown(pasted));

        r.form.editor().SetText("");
        r.form.TextBox->setFocus();
        // Typed keys as the window system sends them (QTest knows only ASCII).
        for (const QString& typed : {QString("x"), QString::fromUtf8("\xE4\xB8\xAD"), QString("y"),
                                     QString::fromUtf8("\xCE\xA9"), QString::fromUtf8("\xC3\xA9")}) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
            QApplication::sendEvent(r.form.TextBox, &press);
        }
        QCOMPARE(Shown(r.Text()), Shown("x\xE4\xB8\xADy\xCE\xA9\xC3\xA9"));
        // Found, letter case ignored (the small omega finds the capital).
        QVERIFY(FindNextInEditor(r.form.editor(), "\xCF\x89", Match::IgnoreCase));
        QCOMPARE(r.form.TextBox->textCursor().selectedText(), QString::fromUtf8("\xCE\xA9"));
        r.form.Action("Action2")->trigger();  // Copy
        QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8("\xCE\xA9"));
        // Saved as UTF-8 every character comes back.
        r.form.document().SetEncoding(Encoding::Utf8);
        r.SaveAs(r.dir.File("typed"), 1);
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("typed.txt"))), Shown("x\xE4\xB8\xADy\xCE\xA9\xC3\xA9\r\n"));
    }

    void recentFiles() {
        Rig r;
        QVERIFY(r.form.RecentFileActions().empty());
        for (const char* name : {"a.txt", "b.htm", "c.txt"}) WriteFileAtomic(r.dir.File(name), "text\r\n");
        r.Open(r.dir.File("a"), 1);  // read as a.txt: listed so
        r.Open(r.dir.File("b.htm"), 3);
        r.form.editor().SetText("saved\r\n");
        r.SaveAs(r.dir.File("d"), 1);
        QCOMPARE(RecentCaptions(r.form).size(), 3);
        QVERIFY(RecentCaptions(r.form)[0].startsWith("&1 ") && RecentCaptions(r.form)[0].endsWith("d.txt"));
        QCOMPARE(r.form.RecentFiles(),
                 (std::vector<std::string>{r.dir.File("d.txt"), r.dir.File("b.htm"), r.dir.File("a.txt")}));
        QCOMPARE(ReadRecentFiles(r.dir.path()), r.form.RecentFiles());

        // Chosen: the changed-document question, then opened by its extension.
        r.form.editor().SetText("changed\r\n");
        r.answer = TMainForm::UnsavedAnswer::Cancel;
        r.form.RecentFileActions()[1]->trigger();
        QCOMPARE(r.questions, 1);
        QCOMPARE(Shown(r.Text()), Shown("changed\r\n"));
        r.answer = TMainForm::UnsavedAnswer::DontSave;
        r.form.RecentFileActions()[1]->trigger();
        QCOMPARE(r.form.document().CurrentFile, r.dir.File("b.htm"));
        QCOMPARE(r.form.document().docType(), DocType::HTM);
        QCOMPARE(r.form.RecentFiles().front(), r.dir.File("b.htm"));

        // A file that is gone is reported and dropped from the list.
        std::remove(r.dir.File("a.txt").c_str());
        r.form.RecentFileActions()[2]->trigger();
        QCOMPARE(r.errors.size(), 1);
        QVERIFY(r.errors[0].contains("no longer exists"));
        QCOMPARE(r.form.RecentFiles(), (std::vector<std::string>{r.dir.File("b.htm"), r.dir.File("d.txt")}));
        QCOMPARE(ReadRecentFiles(r.dir.path()), r.form.RecentFiles());

        // A new window starts with the list.
        TMainForm again(r.dir.path());
        QCOMPARE(again.RecentFiles(), r.form.RecentFiles());
        QCOMPARE(again.RecentFileActions().size(), std::size_t{2});
    }

    void droppedFileOpens() {
        Rig r;
        WriteFileAtomic(r.dir.File("dropped.htm"), "<html><body><p>Dropped</p></body></html>\r\n");
        r.form.editor().SetText("changed\r\n");
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(r.dir.File("dropped.htm")))});
        r.answer = TMainForm::UnsavedAnswer::Cancel;
        DropOnEditor(r.form, data);
        QTRY_COMPARE(r.questions, 1);
        QCOMPARE(Shown(r.Text()), Shown("changed\r\n"));  // not opened, no address inserted
        r.answer = TMainForm::UnsavedAnswer::DontSave;
        DropOnEditor(r.form, data);
        QTRY_COMPARE(r.form.document().CurrentFile, r.dir.File("dropped.htm"));
        QCOMPARE(Shown(r.Text()), Shown("Dropped\r\n\r\n\r\n"));
        QCOMPARE(r.form.document().docType(), DocType::HTM);
        QCOMPARE(r.form.windowTitle(), QString("Varnel (dropped.htm)"));
        QCOMPARE(r.form.RecentFiles().front(), r.dir.File("dropped.htm"));

        // Text that is no file goes in as the editor puts it.
        data->clear();
        data->setText(QString::fromUtf8("x\xCE\xA9"));
        DropOnEditor(r.form, data);
        QVERIFY(r.Text().find("x\xCE\xA9") != std::string::npos);
        delete data;
    }
};

QTEST_MAIN(EncodingAndSessionTest)
#include "EncodingAndSessionTest.moc"
