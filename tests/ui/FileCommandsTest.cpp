// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// New, Open, Save As and the Preview page through the main window, with the
// file dialogs answered by the test.
#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "TestSupport.h"
#include "WindowRig.h"
#include "formats/PdbBytes.h"
#include "app/main/MainForm.h"
#include "core/FileIO.h"
#include "core/Settings.h"

using namespace varnel;

namespace {

using Rig = test::WindowRig;

QString Shown(const std::string& bytes) { return QString::fromStdString(test::Escaped(bytes)); }

// The database name in a Palm database file's header: its title.
QString PalmTitle(const std::string& path) {
    const std::string head = ReadFileBytes(path).substr(0, 32);
    return QString::fromLatin1(head.c_str());
}

// While alive, a write may not make a file larger than `bytes`: a disk
// filling up, for root too.
struct FileSizeLimit {
    struct rlimit saved {};
    void (*handler)(int);
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
};

}  // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void openTextSetsTheDocumentState() {
        Rig r;
        WriteFileAtomic(r.dir.File("book.txt"), "one\ntwo\r\n");
        QString during;  // panel 1 while the text is put in the editor
        auto watch = QObject::connect(r.form.TextBox, &QPlainTextEdit::textChanged,
                                      [&] { during = r.form.Panel(1)->text(); });
        r.Open(r.dir.File("book"), 1);  // typed without extension
        QObject::disconnect(watch);
        QCOMPARE(during, QString("Loading"));
        QCOMPARE(Shown(r.Text()), Shown("one\r\ntwo\r\n"));
        QCOMPARE(r.form.windowTitle(), QString("Varnel (book)"));
        QCOMPARE(r.form.document().CurrentFile, r.dir.File("book"));
        QVERIFY(!r.form.document().Modified);
        QCOMPARE(r.form.Panel(1)->text(), QString("Idle"));
        QCOMPARE(r.form.Settings.CurrentPath, r.dir.path());
        TConfig onDisk;
        ReadSettings(onDisk, r.dir.path());
        QCOMPARE(onDisk.CurrentPath, r.dir.path());
        QCOMPARE(r.lastSetup.filterPosition, 1);
        QCOMPARE(r.lastSetup.filters.size(), 5);
        QCOMPARE(r.lastSetup.filters[1], QString("Palm Documents (*.PDB)"));
        // Undo does not go back past the opened book.
        r.form.TextBox->undo();
        QCOMPARE(Shown(r.Text()), Shown("one\r\ntwo\r\n"));
    }

    void openHtmlAndRtfSetTheDocumentType() {
        Rig r;
        WriteFileAtomic(r.dir.File("BOOK.HTM"),
                        "<html><body><p>One</p><p>Two<BR>Three</p></body></html>\r\n");
        r.Open(r.dir.File("BOOK.HTM"), 3);
        QCOMPARE(Shown(r.Text()), Shown("One\r\n\r\nTwo\r\nThree\r\n\r\n\r\n"));
        QCOMPARE(r.form.Panel(0)->text(), QString("HTM"));
        QVERIFY(r.form.Action("DocTypeHTM")->isChecked());
        WriteFileAtomic(r.dir.File("b.rtf"), "{\\rtf1{\\fonttbl{\\f0 Times;}}\r\nHello\\par\r\n}");
        r.Open(r.dir.File("b.rtf"), 4);
        QCOMPARE(Shown(r.Text()), Shown("Hello\r\n\r\n"));
        QCOMPARE(r.form.document().docType(), DocType::RTF);
    }

    void unreadableFileChangesNothing() {
        Rig r;
        r.form.editor().SetText("keep me\r\n");
        r.form.document().Modified = false;
        r.form.SetDocType(DocType::RTF);
        r.Open(r.dir.File("missing.txt"), 1);
        QCOMPARE(r.errors.size(), 1);
        QVERIFY(r.errors[0].startsWith("Cannot open file \""));
        QCOMPARE(Shown(r.Text()), Shown("keep me\r\n"));
        QCOMPARE(r.form.windowTitle(), QString("Varnel"));
        QCOMPARE(r.form.document().docType(), DocType::RTF);
        QCOMPARE(r.form.Panel(1)->text(), QString("Idle"));
        QVERIFY(!FileExists(r.dir.File("varnel.ini")));

        // PalmDoc books in another folder that cannot be read, a broken
        // container and a text that cannot be decoded (its first code copies
        // from before the text's start): each is reported, and the editor,
        // caption, document type and settings stay as the last Open left them.
        WriteFileAtomic(r.dir.File("good.txt"), "keep me\r\n");
        r.Open(r.dir.File("good.txt"), 1);
        r.form.SetDocType(DocType::RTF);
        const std::string ini = ReadFileBytes(r.dir.File("varnel.ini"));
        std::filesystem::create_directory(r.dir.File("sub"));
        WriteFileAtomic(r.dir.File("sub/bad.pdb"), std::string(100, 'x'));
        WriteFileAtomic(r.dir.File("sub/undecodable.pdb"),
                        test::PdbBytes("TEXt", "REAd", {test::Record0(2, 3, 1), std::string("\x80\x08", 2)}));
        for (const char* name : {"sub/bad.pdb", "sub/undecodable.pdb"}) {
            r.errors.clear();
            r.Open(r.dir.File(name), 2);
            QCOMPARE(r.errors.size(), 1);
            QCOMPARE(Shown(r.Text()), Shown("keep me\r\n"));
            QCOMPARE(r.form.windowTitle(), QString("Varnel (good.txt)"));
            QCOMPARE(r.form.document().CurrentFile, r.dir.File("good.txt"));
            QCOMPARE(r.form.document().docType(), DocType::RTF);
            QVERIFY(!r.form.document().Modified);
            QCOMPARE(r.form.Settings.CurrentPath, r.dir.path());
            QCOMPARE(Shown(ReadFileBytes(r.dir.File("varnel.ini"))), Shown(ini));
            QCOMPARE(r.form.Panel(1)->text(), QString("Idle"));
        }
    }

    void changedDocumentQuestion() {
        Rig r;
        WriteFileAtomic(r.dir.File("a.txt"), "from file\r\n");
        r.form.editor().SetText("typed\r\n");
        QVERIFY(r.form.document().Modified);
        r.answer = false;
        r.Open(r.dir.File("a.txt"), 1);
        QCOMPARE(r.questions, 1);
        QCOMPARE(Shown(r.Text()), Shown("typed\r\n"));
        r.form.Action("Action5")->trigger();  // New, answered No
        QCOMPARE(r.questions, 2);
        QCOMPARE(Shown(r.Text()), Shown("typed\r\n"));
        r.answer = true;
        r.form.SetDocType(DocType::HTM);
        r.form.Action("Action5")->trigger();
        QCOMPARE(Shown(r.Text()), Shown(""));
        QCOMPARE(r.form.document().docType(), DocType::HTM);  // New keeps the type
        QCOMPARE(r.form.Panel(0)->text(), QString("HTM"));
        QVERIFY(!r.form.document().Modified);
        QCOMPARE(r.form.windowTitle(), QString("Varnel"));
        r.form.Action("Action5")->trigger();  // unchanged: no question
        QCOMPARE(r.questions, 3);
    }

    void saveAsWritesTheWholeTextUnderTheFormatsName() {
        Rig r;
        r.form.editor().SetText("alpha\r\nbeta\r\n");
        r.form.editor().Select(0, 3);  // the selection plays no part
        QCOMPARE(r.lastSetup.fileName, QString());
        r.SaveAs(r.dir.File("book"), 1);
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("book.txt"))), Shown("alpha\r\nbeta\r\n"));
        QCOMPARE(r.form.windowTitle(), QString("Varnel (book.txt)"));
        QCOMPARE(r.form.document().CurrentFile, r.dir.File("book"));
        QVERIFY(!r.form.document().Modified);
        QCOMPARE(r.lastSetup.filterPosition, 1);

        // The dialog proposes the caption's name without extension, on the
        // document type's filter.
        r.form.SetDocType(DocType::RTF);
        r.SaveAs(r.dir.File("book"), 3);
        QCOMPARE(r.lastSetup.fileName, QString("book"));
        QCOMPARE(r.lastSetup.filterPosition, 3);
        QVERIFY(ReadFileBytes(r.dir.File("book.rtf")).find("alpha\\par\r\n") != std::string::npos);
        QCOMPARE(r.form.document().docType(), DocType::RTF);

        r.SaveAs(r.dir.File("book"), 2);
        QVERIFY(ReadFileBytes(r.dir.File("book.htm")).find("<P>alpha<BR>") != std::string::npos);
        QCOMPARE(r.form.Panel(0)->text(), QString("HTM"));
    }

    void palmDocRoundTripAndProgress() {
        Rig r;
        std::string book = test::MakeBook(20000, 3);
        r.form.editor().SetText(book);
        r.SaveAs(r.dir.File("novel"), 4);
        QVERIFY(r.errors.isEmpty());
        QCOMPARE(r.form.Panel(2)->text(), QString("100%"));
        QCOMPARE(r.form.document().docType(), DocType::TXT);
        r.form.Action("Action5")->trigger();
        r.Open(r.dir.File("novel.pdb"), 2);
        QCOMPARE(r.Text() == book, true);
        QCOMPARE(r.form.windowTitle(), QString("Varnel (novel.pdb)"));
    }

    void failedSaveKeepsModifiedAndThePreviousFile() {
        Rig r;
        WriteFileAtomic(r.dir.File("old.txt"), "previous\r\n");
        std::string text;
        for (int i = 0; i < 10000; ++i) text += "new text\r\n";
        r.form.editor().SetText(text);
        r.form.SetDocType(DocType::RTF);
        QVERIFY(r.form.document().Modified);
        QString during;  // panel 1 while the message is shown
        r.form.ShowError = [&](const QString& t) {
            r.errors << t;
            during = r.form.Panel(1)->text();
        };
        {
            // The new text (100,000 bytes) fails midway; varnel.ini fits.
            FileSizeLimit limit(1 << 16);
            r.SaveAs(r.dir.File("old.txt"), 1);
        }
        QCOMPARE(r.errors, QStringList({"Error Saving: old.txt"}));
        QCOMPARE(during, QString("Saving"));
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("old.txt"))), Shown("previous\r\n"));
        QVERIFY(r.form.document().Modified);
        QCOMPARE(r.form.Panel(1)->text(), QString("Idle"));
        // Caption, file, document type and settings as after a successful save.
        QCOMPARE(r.form.windowTitle(), QString("Varnel (old.txt)"));
        QCOMPARE(r.form.document().CurrentFile, r.dir.File("old.txt"));
        QCOMPARE(r.form.document().docType(), DocType::TXT);
        QCOMPARE(r.form.Panel(0)->text(), QString("TXT"));
        TConfig onDisk;
        ReadSettings(onDisk, r.dir.path());
        QCOMPARE(onDisk.CurrentPath, r.dir.path());
        // New still asks, so the unsaved text is not lost.
        r.answer = false;
        r.form.Action("Action5")->trigger();
        QCOMPARE(r.questions, 1);
        QVERIFY(r.Text() == text);
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("old.txt"))), Shown("previous\r\n"));
    }

    // Open starts on the default format's filter in the current folder, Save
    // As in the current folder; Save As moves the current folder to where it
    // saved and writes it to varnel.ini.
    void dialogsStartInTheCurrentFolderAndSaveAsMovesIt() {
        Rig r;
        std::filesystem::create_directory(r.dir.File("books"));
        std::filesystem::create_directory(r.dir.File("out"));
        r.form.Settings.DefaultExt = 3;
        r.form.Settings.CurrentPath = r.dir.File("books/");
        r.cancel = true;
        r.form.Action("FileOpen2")->trigger();
        QCOMPARE(r.lastSetup.filterPosition, 3);
        QCOMPARE(r.lastSetup.folder, QString::fromStdString(r.dir.File("books/")));
        r.lastSetup = {};
        r.form.Action("FileSaveAs2")->trigger();
        QCOMPARE(r.lastSetup.folder, QString::fromStdString(r.dir.File("books/")));
        QVERIFY(!FileExists(r.dir.File("varnel.ini")));

        r.cancel = false;
        r.form.editor().SetText("x\r\n");
        r.SaveAs(r.dir.File("out/book"), 1);
        QVERIFY(r.errors.isEmpty());
        QCOMPARE(r.form.Settings.CurrentPath, r.dir.File("out/"));
        TConfig onDisk;
        ReadSettings(onDisk, r.dir.path());
        QCOMPARE(onDisk.CurrentPath, r.dir.File("out/"));
        QCOMPARE(onDisk.DefaultExt, 3);
        r.SaveAs(r.dir.File("out/book"), 1);
        QCOMPARE(r.lastSetup.folder, QString::fromStdString(r.dir.File("out/")));
    }

    // A PalmDoc book's title is its file's name without folder and
    // extension, cut to 31 characters.
    void palmDocTitleIsTheFileName() {
        Rig r;
        r.form.editor().SetText("x\r\n");
        r.SaveAs(r.dir.File("ch.1"), 4);
        QCOMPARE(PalmTitle(r.dir.File("ch.1.pdb")), QString("ch.1"));
        r.SaveAs(r.dir.File("The long and winding road to nowhere.PDB"), 4);
        QCOMPARE(PalmTitle(r.dir.File("The long and winding road to nowhere.PDB")),
                 QString("The long and winding road to no"));
        QVERIFY(r.errors.isEmpty());
    }

    void allFilesKeepsTheNameAsGiven() {
        Rig r;
        r.form.editor().SetText("x\r\n");
        r.SaveAs(r.dir.File("notes.md"), 5);
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("notes.md"))), Shown("x\r\n"));
        QVERIFY(!FileExists(r.dir.File("notes.md.txt")));
        r.Open(r.dir.File("notes.md"), 5);
        QCOMPARE(Shown(r.Text()), Shown("x\r\n"));
    }

    void aFileWithNulBytesIsOpenedOnlyWhenTheUserAgrees() {
        Rig r;
        WriteFileAtomic(r.dir.File("nul.txt"), std::string("abc\0def\r\n", 9));
        r.form.editor().SetText("before\r\n");
        r.form.document().Modified = false;  // no changed-document question
        r.answer = false;                    // the question's No: nothing changes
        r.Open(r.dir.File("nul.txt"), 1);
        QCOMPARE(r.questions, 1);
        QCOMPARE(Shown(r.Text()), Shown("before\r\n"));
        r.answer = true;  // Yes: the whole text, without the NUL
        r.Open(r.dir.File("nul.txt"), 1);
        QCOMPARE(Shown(r.Text()), Shown("abcdef\r\n"));
        QCOMPARE(r.questions, 2);  // the NUL question each time, no other
        QVERIFY(r.errors.isEmpty());
    }

    void previewFollowsTheDocumentType() {
        Rig r;
        r.form.editor().SetText("{\\rtf1 plain {\\b bold} and {\\i italic}\\par}\r\n");
        r.form.SetDocType(DocType::TXT);
        r.form.PageControl1->setCurrentIndex(1);
        QVERIFY(r.form.RTFPreview->isVisibleTo(r.form.PreviewSheet));
        QVERIFY(!r.form.HTMPreview->isVisibleTo(r.form.PreviewSheet));
        // TXT: the text goes to the rich-text view, which renders RTF.
        QVERIFY(r.form.RTFPreview->toPlainText().contains("plain bold and italic"));
        bool sawBold = false;
        for (QTextBlock b = r.form.RTFPreview->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().text().contains("bold") && it.fragment().charFormat().fontWeight() >= QFont::Bold)
                    sawBold = true;
        QVERIFY(sawBold);

        r.form.PageControl1->setCurrentIndex(0);
        r.form.editor().SetText("First para\r\n\r\nSecond\r\n");
        r.form.editor().Select(0, 3);  // the preview shows the whole text
        r.form.SetDocType(DocType::HTM);
        r.form.PageControl1->setCurrentIndex(1);
        QVERIFY(r.form.HTMPreview->isVisibleTo(r.form.PreviewSheet));
        QVERIFY(!r.form.RTFPreview->isVisibleTo(r.form.PreviewSheet));
        QVERIFY(r.form.HTMPreview->toPlainText().contains("First para"));
        QVERIFY(r.form.HTMPreview->toPlainText().contains("Second"));

        r.form.PageControl1->setCurrentIndex(0);
        WriteFileAtomic(r.dir.File("header.rtf"), ReadFileBytes(std::string(VARNEL_TEST_DATA_DIR) + "/header.rtf"));
        r.form.SetDocType(DocType::RTF);
        r.form.PageControl1->setCurrentIndex(1);
        QVERIFY(r.form.RTFPreview->isVisibleTo(r.form.PreviewSheet));
        QVERIFY(r.form.RTFPreview->toPlainText().contains("First para"));
        QVERIFY(!r.form.RTFPreview->toPlainText().contains("\\par"));
    }
};

QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
