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

#include "TestSupport.h"
#include "WindowRig.h"
#include "app/main/MainForm.h"
#include "core/FileIO.h"
#include "core/Settings.h"

using namespace varnel;

namespace {

using Rig = test::WindowRig;

QString Shown(const std::string& bytes) { return QString::fromStdString(test::Escaped(bytes)); }

}  // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void openTextSetsTheDocumentState() {
        Rig r;
        WriteFileAtomic(r.dir.File("book.txt"), "one\ntwo\r\n");
        r.Open(r.dir.File("book"), 1);  // typed without extension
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

        // A damaged PalmDoc book: reported, editor kept.
        WriteFileAtomic(r.dir.File("bad.pdb"), std::string(100, 'x'));
        r.Open(r.dir.File("bad.pdb"), 2);
        QCOMPARE(r.errors.size(), 2);
        QCOMPARE(Shown(r.Text()), Shown("keep me\r\n"));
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
        r.form.Action("Action5")->trigger();
        QCOMPARE(Shown(r.Text()), Shown(""));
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
        r.form.editor().SetText("new text\r\n");
        QVERIFY(r.form.document().Modified);
        r.SaveAs(r.dir.File("nofolder/old.txt"), 1);
        QCOMPARE(r.errors, QStringList({"Error Saving: old.txt"}));
        QVERIFY(r.form.document().Modified);
        QCOMPARE(r.form.Panel(1)->text(), QString("Idle"));
        // New still asks, so the unsaved text is not lost.
        r.answer = false;
        r.form.Action("Action5")->trigger();
        QCOMPARE(r.questions, 1);
        QCOMPARE(Shown(r.Text()), Shown("new text\r\n"));
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("old.txt"))), Shown("previous\r\n"));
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
