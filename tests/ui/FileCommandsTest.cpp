// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// New, Open, Save As and the Preview page through the main window, with the
// file dialogs answered by the test.
#include <sys/resource.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <csignal>
#include <filesystem>

#include "TestSupport.h"
#include "WindowRig.h"
#include "app/main/MainForm.h"
#include "core/FileIO.h"
#include "core/Settings.h"
#include "core/Unicode.h"
#include "formats/PalmDocFile.h"
#include "formats/PdbBytes.h"

using namespace varnel;

namespace {

using Rig = test::WindowRig;

QString Shown(const std::string& bytes) {
    return QString::fromStdString(test::Escaped(bytes));
}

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
        QCOMPARE(r.lastSetup.filters.size(), 6);
        QCOMPARE(r.lastSetup.filters[1], QString("Palm Documents (*.PDB)"));
        QCOMPARE(r.lastSetup.filters[5], QString("EPUB Books (*.EPUB)"));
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
        r.form.document().SetModified(false);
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
        r.answer = TMainForm::UnsavedAnswer::Cancel;
        r.Open(r.dir.File("a.txt"), 1);
        QCOMPARE(r.questions, 1);
        QCOMPARE(Shown(r.Text()), Shown("typed\r\n"));
        r.form.Action("Action5")->trigger();  // New, answered No
        QCOMPARE(r.questions, 2);
        QCOMPARE(Shown(r.Text()), Shown("typed\r\n"));
        r.answer = TMainForm::UnsavedAnswer::DontSave;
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
        r.SaveAs(r.dir.File("book"), 4);
        QCOMPARE(r.lastSetup.fileName, QString("book"));
        QCOMPARE(r.lastSetup.filterPosition, 4);
        QVERIFY(ReadFileBytes(r.dir.File("book.rtf")).find("alpha\\par\r\n") != std::string::npos);
        QCOMPARE(r.form.document().docType(), DocType::RTF);

        r.SaveAs(r.dir.File("book"), 3);
        QVERIFY(ReadFileBytes(r.dir.File("book.htm")).find("<P>alpha<BR>") != std::string::npos);
        QCOMPARE(r.form.Panel(0)->text(), QString("HTM"));
    }

    void palmDocRoundTripAndProgress() {
        Rig r;
        std::string book = test::Ansi(test::MakeBook(20000, 3));
        r.form.editor().SetText(book);
        r.SaveAs(r.dir.File("novel"), 2);
        QVERIFY(r.errors.isEmpty());
        QCOMPARE(r.form.Panel(2)->text(), QString());  // no figure once the save is over
        QCOMPARE(r.form.document().docType(), DocType::TXT);
        r.form.Action("Action5")->trigger();
        r.Open(r.dir.File("novel.pdb"), 2);
        QCOMPARE(r.Text() == book, true);
        QCOMPARE(r.form.windowTitle(), QString("Varnel (novel.pdb)"));
    }

    void failedSaveKeepsModifiedAndThePreviousFile() {
        Rig r;
        std::filesystem::create_directory(r.dir.File("elsewhere"));
        WriteFileAtomic(r.dir.File("elsewhere/old.txt"), "previous\r\n");
        WriteFileAtomic(r.dir.File("first.txt"), "first\r\n");
        r.Open(r.dir.File("first.txt"), 1);
        TConfig before;
        ReadSettings(before, r.dir.path());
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
            r.SaveAs(r.dir.File("elsewhere/old.txt"), 1);
        }
        QCOMPARE(r.errors, QStringList({"Error Saving: old.txt"}));
        QCOMPARE(during, QString("Saving"));
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("elsewhere/old.txt"))), Shown("previous\r\n"));
        QVERIFY(r.form.document().Modified);
        QCOMPARE(r.form.Panel(1)->text(), QString("Idle"));
        // Nothing changes but the message: the caption keeps the name of the
        // file the text came from, with the mark of unsaved changes; Save
        // still writes there; type and settings stay.
        QCOMPARE(r.form.windowTitle(), QString("*Varnel (first.txt)"));
        QCOMPARE(r.form.document().CurrentFile, r.dir.File("first.txt"));
        QCOMPARE(r.form.SavePath(), r.dir.File("first.txt"));
        QCOMPARE(r.form.document().docType(), DocType::RTF);
        QCOMPARE(r.form.Panel(0)->text(), QString("RTF"));
        TConfig onDisk;
        ReadSettings(onDisk, r.dir.path());
        QCOMPARE(onDisk.CurrentPath, before.CurrentPath);
        // New still asks, so the unsaved text is not lost.
        r.answer = TMainForm::UnsavedAnswer::Cancel;
        r.form.Action("Action5")->trigger();
        QCOMPARE(r.questions, 1);
        QVERIFY(r.Text() == text);
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("elsewhere/old.txt"))), Shown("previous\r\n"));
    }

    // Ctrl+S writes the open file in place, in its own format and encoding,
    // without a dialog; the caption's mark of unsaved changes comes and goes.
    void saveWritesTheOpenFileInPlace() {
        Rig r;
        r.form.show();
        QVERIFY(QTest::qWaitForWindowActive(&r.form));
        WriteFileAtomic(r.dir.File("book.txt"), "caf\xC3\xA9\r\n");  // UTF-8
        r.Open(r.dir.File("book.txt"), 1);
        QCOMPARE(r.form.windowTitle(), QString("Varnel (book.txt)"));
        r.form.TextBox->setFocus();
        QTest::keyClick(r.form.TextBox, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(r.form.TextBox, "x");
        QCOMPARE(r.form.windowTitle(), QString("*Varnel (book.txt)"));
        r.lastSetup = {};
        r.lastSetup.filterPosition = -1;  // stays so unless a dialog is shown
        QTest::keyClick(r.form.TextBox, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(r.lastSetup.filterPosition, -1);
        QVERIFY(r.errors.isEmpty());
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("book.txt"))), Shown("caf\xC3\xA9\r\nx\r\n"));
        QVERIFY(!r.form.document().Modified);
        QCOMPARE(r.form.windowTitle(), QString("Varnel (book.txt)"));

        // A PalmDoc book stays one; the tool bar's button is Save.
        r.form.editor().SetText("chapter one\r\n");
        r.SaveAs(r.dir.File("novel"), 2);
        r.form.editor().SetText("chapter two\r\n");
        QCOMPARE(r.form.windowTitle(), QString("*Varnel (novel.pdb)"));
        QAction* button = r.form.ActionToolBar1->actions().at(2);
        QCOMPARE(button, r.form.Action("FileSave2"));
        r.lastSetup.filterPosition = -1;
        button->trigger();
        QCOMPARE(r.lastSetup.filterPosition, -1);
        QCOMPARE(Shown(ReadPalmDocBook(r.dir.File("novel.pdb"))), Shown("chapter two\r\n"));
        QCOMPARE(r.form.windowTitle(), QString("Varnel (novel.pdb)"));

        // A new document has no file yet: Save asks for one.
        r.form.Action("Action5")->trigger();
        r.form.editor().SetText("fresh\r\n");
        r.next = {r.dir.File("fresh"), 1};
        r.Save();
        QCOMPARE(r.lastSetup.filterPosition, 1);
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("fresh.txt"))), Shown("fresh\r\n"));
        QCOMPARE(r.form.SavePath(), r.dir.File("fresh.txt"));
    }

    // A name with one of the four extensions gives its format whatever type
    // the dialog shows; a PalmDoc book opens as one whatever its name or the
    // filter.
    void typeFollowsTheName() {
        Rig r;
        r.form.editor().SetText("alpha\r\nbeta\r\n");
        r.SaveAs(r.dir.File("x.htm"), 1);  // Plain Text chosen
        QVERIFY(r.errors.isEmpty());
        QVERIFY(ReadFileBytes(r.dir.File("x.htm")).find("<P>alpha<BR>") != std::string::npos);
        QVERIFY(!FileExists(r.dir.File("x.htm.txt")));
        QCOMPARE(r.form.document().docType(), DocType::HTM);
        QCOMPARE(r.form.windowTitle(), QString("Varnel (x.htm)"));

        r.SaveAs(r.dir.File("book.pdb"), 1);
        std::filesystem::rename(r.dir.File("book.pdb"), r.dir.File("disguised.txt"));
        r.form.Action("Action5")->trigger();
        r.Open(r.dir.File("disguised.txt"), 1);
        QVERIFY(r.errors.isEmpty());
        QCOMPARE(Shown(r.Text()), Shown("alpha\r\nbeta\r\n"));
        QCOMPARE(r.form.SaveFormat(), FileFormat::PalmDoc);
    }

    // The changed-document question offers Save: it saves, and a save that
    // is cancelled cancels New and the close.
    void unsavedQuestionCanSave() {
        Rig r;
        WriteFileAtomic(r.dir.File("a.txt"), "old\r\n");
        r.Open(r.dir.File("a.txt"), 1);
        r.form.editor().SetText("new\r\n");
        r.answer = TMainForm::UnsavedAnswer::Save;
        r.form.Action("Action5")->trigger();
        QCOMPARE(r.questions, 1);
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("a.txt"))), Shown("new\r\n"));
        QCOMPARE(Shown(r.Text()), Shown(""));

        r.form.editor().SetText("unsaved\r\n");
        r.cancel = true;  // the Save As dialog cancelled
        r.form.Action("Action5")->trigger();
        QCOMPARE(Shown(r.Text()), Shown("unsaved\r\n"));
        r.form.show();
        QVERIFY(!r.form.close());
        QVERIFY(r.form.isVisible());
        r.cancel = false;
        r.next = {r.dir.File("kept"), 1};
        QVERIFY(r.form.close());
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("kept.txt"))), Shown("unsaved\r\n"));
    }

    // `varnel a.txt b.txt`: the first book opens (a relative name from the
    // current folder), and a message names the ones that did not.
    void commandLineOpensTheFirstBook() {
        Rig r;
        WriteFileAtomic(r.dir.File("a.txt"), "first\r\n");
        const QString before = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(r.dir.path()));
        r.form.OpenFromCommandLine({"a.txt", "b.txt", "c.pdb"});
        QDir::setCurrent(before);
        QVERIFY(r.errors.isEmpty());
        QCOMPARE(Shown(r.Text()), Shown("first\r\n"));
        QCOMPARE(r.form.SavePath(), r.dir.File("a.txt"));
        QCOMPARE(r.notes, QStringList{"Varnel: Varnel opens one book at a time: it opened a.txt. Not opened: "
                                      "b.txt, c.pdb."});
    }

    // A PalmDoc book whose file ends before its records do opens with a
    // warning saying how much is missing; Save does not overwrite it.
    void bookCutShortOpensWithAWarning() {
        Rig r;
        // The document's form of the book (UTF-8), as the window shows it.
        const std::string book = Cp1252ToUtf8(test::MakeBook(20000, 3));
        QVERIFY(SaveAsPalmDoc(r.dir.File("whole.pdb"), book, {}));
        std::string bytes = ReadFileBytes(r.dir.File("whole.pdb"));
        bytes.resize(bytes.size() * 2 / 3);
        WriteFileAtomic(r.dir.File("cut.pdb"), bytes);
        r.Open(r.dir.File("cut.pdb"), 2);
        QVERIFY(r.errors.isEmpty());
        QCOMPARE(r.warnings.size(), 1);
        QVERIFY2(
            QRegularExpression("^Doc file cut short: [1-4] of 5 text records \\([1-9][0-9]* bytes of text\\) "
                               "are missing$")
                .match(r.warnings[0])
                .hasMatch(),
            qPrintable(r.warnings[0]));
        QVERIFY(r.details.back().contains(QString::fromStdString(r.dir.File("cut.pdb"))));
        QVERIFY(!r.Text().empty() && r.Text().size() < book.size());
        QVERIFY(book.compare(0, r.Text().size(), r.Text()) == 0);
        QCOMPARE(r.form.windowTitle(), QString("Varnel (cut.pdb)"));
        r.cancel = true;
        r.lastSetup.filterPosition = -1;
        r.Save();
        QCOMPARE(r.lastSetup.filterPosition, 1);  // Save As asked for a name
        QCOMPARE(ReadFileBytes(r.dir.File("cut.pdb")) == bytes, true);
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
        r.SaveAs(r.dir.File("ch.1"), 2);
        QCOMPARE(PalmTitle(r.dir.File("ch.1.pdb")), QString("ch.1"));
        r.SaveAs(r.dir.File("The long and winding road to nowhere.PDB"), 2);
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
        r.yesNoAnswer = false;               // the question's No: nothing changes
        r.Open(r.dir.File("nul.txt"), 1);
        QCOMPARE(r.yesNoQuestions, 1);
        QCOMPARE(Shown(r.Text()), Shown("before\r\n"));
        r.yesNoAnswer = true;  // Yes: the whole text, without the NUL
        r.Open(r.dir.File("nul.txt"), 1);
        QCOMPARE(Shown(r.Text()), Shown("abcdef\r\n"));
        QCOMPARE(r.yesNoQuestions, 2);  // the NUL question each time
        QCOMPARE(r.questions, 0);       // and no other
        QVERIFY(r.errors.isEmpty());
    }

    void previewFollowsTheDocumentType() {
        Rig r;
        r.form.editor().SetText("{\\rtf1 plain {\\b bold} and {\\i italic}\\par}\r\n");
        r.form.SetDocType(DocType::TXT);
        r.form.PageControl1->setCurrentIndex(1);
        QVERIFY(r.form.RTFPreview->isVisibleTo(r.form.PreviewSheet));
        QVERIFY(!r.form.HTMPreview->isVisibleTo(r.form.PreviewSheet));
        QVERIFY(!r.form.TXTPreview->isVisibleTo(r.form.PreviewSheet));
        // TXT that is RTF: the text goes to the rich-text view, which renders it.
        QVERIFY(r.form.RTFPreview->toPlainText().contains("plain bold and italic"));
        bool sawBold = false;
        for (QTextBlock b = r.form.RTFPreview->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().text().contains("bold") &&
                    it.fragment().charFormat().fontWeight() >= QFont::Bold)
                    sawBold = true;
        QVERIFY(sawBold);

        // Plain TXT: the plain view, the text as it is, a paragraph a line.
        r.form.PageControl1->setCurrentIndex(0);
        r.form.editor().SetText("plain {\\b text}\r\n\r\nline two\r\n");
        r.form.PageControl1->setCurrentIndex(1);
        QVERIFY(r.form.TXTPreview->isVisibleTo(r.form.PreviewSheet));
        QVERIFY(!r.form.RTFPreview->isVisibleTo(r.form.PreviewSheet));
        QCOMPARE(r.form.TXTPreview->toPlainText(), QString("plain {\\b text}\n\nline two"));

        r.form.PageControl1->setCurrentIndex(0);
        r.form.editor().SetText("First para\r\n\r\nSecond\r\n");
        r.form.editor().Select(0, 3);  // the preview shows the whole text
        r.form.SetDocType(DocType::HTM);
        r.form.PageControl1->setCurrentIndex(1);
        QVERIFY(r.form.HTMPreview->isVisibleTo(r.form.PreviewSheet));
        QVERIFY(!r.form.RTFPreview->isVisibleTo(r.form.PreviewSheet));
        QVERIFY(!r.form.TXTPreview->isVisibleTo(r.form.PreviewSheet));
        QVERIFY(r.form.HTMPreview->toPlainText().contains("First para"));
        QVERIFY(r.form.HTMPreview->toPlainText().contains("Second"));

        r.form.PageControl1->setCurrentIndex(0);
        WriteFileAtomic(r.dir.File("header.rtf"),
                        ReadFileBytes(std::string(VARNEL_TEST_DATA_DIR) + "/header.rtf"));
        r.form.SetDocType(DocType::RTF);
        r.form.PageControl1->setCurrentIndex(1);
        QVERIFY(r.form.RTFPreview->isVisibleTo(r.form.PreviewSheet));
        QVERIFY(r.form.RTFPreview->toPlainText().contains("First para"));
        QVERIFY(!r.form.RTFPreview->toPlainText().contains("\\par"));
    }
};

QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
