// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// What the user meets around files: the real Open and Save As dialogs and
// questions driven by key presses, and the messages of failed opens and
// saves with the file's full path and the reason beneath them.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "TestSupport.h"
#include "WindowRig.h"
#include "app/main/MainForm.h"
#include "core/FileIO.h"

using namespace varnel;

namespace {

// Runs `step` on the next modal window of type T once it shows; then the
// following steps on theirs.
template <class T>
void WhenShown(std::function<void(T*)> step) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            step(w);
        }
    });
    timer->start();
}

// Types `name` into a file dialog's name field and presses Enter. A dialog
// that refuses the name (with or without its own message box) and asks the
// test nothing is cancelled a moment later.
void TypeName(QFileDialog* dialog, const QString& name) {
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
    QTimer::singleShot(1000, dialog, [dialog] {
        if (!dialog->isVisible()) return;
        for (QMessageBox* refusal : dialog->findChildren<QMessageBox*>())
            if (refusal->isVisible()) refusal->done(QMessageBox::Ok);
        QTimer::singleShot(100, dialog, [dialog] { dialog->reject(); });
    });
}

}  // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void openDialogTakesANameWithoutItsExtension() {
        test::WindowRig r;
        WriteFileAtomic(r.dir.File("plain.txt"), "plain text\r\n");
        r.form.Settings.CurrentPath = r.dir.path();
        r.form.InitFileDialogs();  // the real dialogs
        WhenShown<QFileDialog>([](QFileDialog* d) { TypeName(d, "plain"); });
        r.form.Action("FileOpen2")->trigger();
        QCOMPARE(QString::fromStdString(r.Text()), QString("plain text\r\n"));
        QVERIFY(r.errors.isEmpty());
        // Still missing with the extension: the program's message.
        WhenShown<QFileDialog>([](QFileDialog* d) { TypeName(d, "nothing"); });
        r.form.Action("FileOpen2")->trigger();
        QCOMPARE(r.errors.size(), 1);
        QVERIFY(r.errors[0].startsWith("Cannot open file \""));
    }

    void saveDialogAsksBeforeReplacing() {
        test::WindowRig r;
        WriteFileAtomic(r.dir.File("old.txt"), "precious\r\n");
        r.form.Settings.CurrentPath = r.dir.path();
        r.form.InitFileDialogs();
        r.form.editor().SetText("new text\r\n");
        QString asked;
        // No: back in the dialog, which is then cancelled.
        WhenShown<QFileDialog>([&](QFileDialog* d) {
            WhenShown<QMessageBox>([&, d](QMessageBox* box) {
                asked = box->text();
                QTest::keyClick(box, Qt::Key_N, Qt::AltModifier);
                QTimer::singleShot(50, d, [d] { d->reject(); });
            });
            TypeName(d, "old.txt");
        });
        r.form.Action("FileSaveAs2")->trigger();
        QVERIFY(asked.contains("old.txt already exists"));
        QCOMPARE(ReadFileBytes(r.dir.File("old.txt")), std::string("precious\r\n"));
        // Yes: replaced.
        WhenShown<QFileDialog>([&](QFileDialog* d) {
            WhenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
            TypeName(d, "old.txt");
        });
        r.form.Action("FileSaveAs2")->trigger();
        QCOMPARE(ReadFileBytes(r.dir.File("old.txt")), std::string("new text\r\n"));
    }

    void saverExtensionNamingAnExistingFileIsAskedToo() {
        test::WindowRig r;
        WriteFileAtomic(r.dir.File("book.htm"), "precious\r\n");
        r.form.editor().SetText("new\r\n");
        r.replace = false;
        r.SaveAs(r.dir.File("book"), 3);  // the HTML saver writes book.htm
        QCOMPARE(r.replaceAsked, QStringList({QString::fromStdString(r.dir.File("book.htm"))}));
        QCOMPARE(ReadFileBytes(r.dir.File("book.htm")), std::string("precious\r\n"));
        QVERIFY(r.form.document().Modified);
        r.replace = true;
        r.SaveAs(r.dir.File("book"), 3);
        QVERIFY(ReadFileBytes(r.dir.File("book.htm")).find("new") != std::string::npos);
        // A new name is not asked about.
        r.SaveAs(r.dir.File("other"), 1);
        QCOMPARE(r.replaceAsked.size(), 2);
        QVERIFY(FileExists(r.dir.File("other.txt")));
    }

    void enterKeepsTheChangedDocument() {
        test::TempDir dir;
        TMainForm form(dir.path());
        form.editor().SetText("typed\r\n");
        QVERIFY(form.document().Modified);
        // Enter is Save: with no file yet, Save As asks for a name, and
        // cancelling that keeps the text.
        QString defaultButton;
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        int saveDialogs = 0;
        form.AskSaveFile = [&](const TMainForm::FileDialogSetup&, TMainForm::FileChoice&) {
            ++saveDialogs;
            return false;
        };
        QVERIFY(!form.ConfirmDiscard());
        QCOMPARE(defaultButton, QString("&Save"));
        QCOMPARE(saveDialogs, 1);
        QCOMPARE(QString::fromStdString(form.editor().Text()), QString("typed\r\n"));
    }

    void messagesNameTheFileAndTheReason() {
        test::WindowRig r;
        const QString folder = QDir(QString::fromStdString(r.dir.path())).absolutePath();
        r.Open(r.dir.File("missing"), 1);
        QCOMPARE(r.errors.size(), 1);
        QVERIFY(r.errors[0].startsWith("Cannot open file \""));
        QCOMPARE(r.details[0], folder + "/missing.txt\nNo such file or directory");

        // The HTML filter adds ".htm" to a name that exists as chosen.
        WriteFileAtomic(r.dir.File("page"), "<p>x</p>\r\n");
        r.Open(r.dir.File("page"), 3);
        QCOMPARE(r.details[1], folder + "/page.htm\nNo such file or directory\n\"" + folder +
                                   "/page\" exists; the HTML filter added \".htm\" to the name.");

        // A damaged PalmDoc book: its own message, and the file.
        WriteFileAtomic(r.dir.File("bad.pdb"), std::string(100, 'x'));
        r.Open(r.dir.File("bad.pdb"), 2);
        QCOMPARE(r.details[2], folder + "/bad.pdb");

        // A save into a folder that does not exist.
        r.form.editor().SetText("text\r\n");
        r.SaveAs(r.dir.File("gone/newbook"), 1);
        QCOMPARE(r.errors[3], QString("Error Saving: newbook"));
        QCOMPARE(r.details[3], folder + "/gone/newbook.txt\nNo such file or directory");
        // Messages that concern no file have no informative text.
        r.form.Guarded([] { throw std::runtime_error("Integer overflow"); });
        QCOMPARE(r.details[4], QString());
    }
};

QTEST_MAIN(FileDialogsTest)
#include "FileDialogsTest.moc"
