// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// EPUB books through the main window: a text saved as EPUB after the Book
// Details question, and an opened EPUB edited and saved back.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "TestSupport.h"
#include "WindowRig.h"
#include "app/dialogs/BookDetailsForm.h"
#include "app/main/MainForm.h"
#include "core/FileIO.h"
#include "formats/DocFile.h"
#include "formats/Epub.h"

using namespace varnel;

class EpubWindowTest : public QObject {
    Q_OBJECT
private slots:
    void firstSaveAsEpubAsksForTheDetailsAndCancelWritesNothing() {
        test::WindowRig r;
        r.form.TextBox->setPlainText("Chapter 1\n\nIt began.\n\nChapter 2\n\nIt ended.");
        int asked = 0;
        bool answer = false;
        std::string offered;
        r.form.AskBookDetails = [&](BookDetails& d, std::string&) {
            ++asked;
            offered = d.title;
            d.title = "The Tale";
            d.author = "A. Writer";
            return answer;
        };
        r.SaveAs(r.dir.File("tale.epub"), 6);
        QCOMPARE(asked, 1);
        QCOMPARE(QString::fromStdString(offered), QString("tale"));  // from the file name
        QVERIFY(!FileExists(r.dir.File("tale.epub")));

        answer = true;
        r.SaveAs(r.dir.File("tale.epub"), 6);
        QCOMPARE(asked, 2);
        const EpubBook book = ReadEpub(ReadFileBytes(r.dir.File("tale.epub")));
        QCOMPARE(QString::fromStdString(book.details.title), QString("The Tale"));
        QCOMPARE(QString::fromStdString(book.details.author), QString("A. Writer"));
        QCOMPARE(book.package->chapterPaths.size(), std::size_t{2});
        QVERIFY(!r.form.document().Modified);
        QCOMPARE(r.form.document().docType(), DocType::TXT);  // the text is still plain text

        // Saved again: no second question, and the same identifier.
        r.SaveAs(r.dir.File("again.epub"), 6);
        QCOMPARE(asked, 2);
        QCOMPARE(ReadEpub(ReadFileBytes(r.dir.File("again.epub"))).details.identifier,
                 book.details.identifier);
    }

    // A PalmDoc book names itself (its database name, Windows-1252): Book
    // Details offers that title, not the file's name.
    void anOpenedPalmDocBooksOwnTitleIsOffered() {
        test::WindowRig r;
        TDocFile::CreateNew(r.dir.File("cafe01.pdb"), "Caf\xE9 Stories", true).SaveText("It began.\r\n");
        r.Open(r.dir.File("cafe01.pdb"), 1);
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join("\n")));
        std::string offered;
        r.form.AskBookDetails = [&](BookDetails& d, std::string&) {
            offered = d.title;
            return true;
        };
        r.SaveAs(r.dir.File("cafe.epub"), 6);
        QCOMPARE(QString::fromStdString(offered), QString::fromUtf8("Caf\u00e9 Stories"));
        QCOMPARE(QString::fromStdString(ReadEpub(ReadFileBytes(r.dir.File("cafe.epub"))).details.title),
                 QString::fromUtf8("Caf\u00e9 Stories"));

        // A text file opened after it names nothing: the file name again.
        WriteFileAtomic(r.dir.File("plain.txt"), "Plain.\r\n");
        r.Open(r.dir.File("plain.txt"), 1);
        r.SaveAs(r.dir.File("plain.epub"), 6);
        QCOMPARE(QString::fromStdString(offered), QString("plain"));
    }

    void everyLabelOfBookDetailsHasItsField() {
        TBookDetailsForm form(nullptr, {"T", "A", "", ""}, "");
        const auto labels = form.findChildren<QLabel*>();
        QCOMPARE(labels.size(), 4);
        for (QLabel* label : labels) {
            QVERIFY2(label->buddy() != nullptr, qPrintable(label->text()));  // else "&" shows
        }
        QCOMPARE(form.Language->text(), QString("en"));
        QCOMPARE(form.Details().title, std::string("T"));
    }

    void anOpenedEpubIsEditedAndSavedBack() {
        test::WindowRig r;
        EpubWriteOptions options;
        WriteFileAtomic(r.dir.File("in.epub"),
                        WriteEpub("Chapter 1\r\n\r\nThe rnoon rose over \xCE\xA9 hill.\r\n",
                                  {"Moon", "", "en", ""}, options));
        r.Open(r.dir.File("in.epub"), 6);
        QString text = r.form.TextBox->toPlainText();
        QVERIFY2(text.startsWith("<!-- chapter file: OEBPS/text/ch001.xhtml -->"), qPrintable(text));
        QVERIFY2(text.contains(QString::fromUtf8("over \u03A9 hill")), qPrintable(text));
        QCOMPARE(r.form.document().docType(), DocType::HTM);
        text.replace("rnoon", "moon");
        r.form.TextBox->setPlainText(text);
        bool asked = false;
        r.form.AskBookDetails = [&](BookDetails&, std::string&) {
            asked = true;  // an opened EPUB has its details
            return false;
        };
        r.SaveAs(r.dir.File("out.epub"), 6);
        QVERIFY(!asked);
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join("\n")));
        const EpubBook saved = ReadEpub(ReadFileBytes(r.dir.File("out.epub")));
        QCOMPARE(QString::fromStdString(saved.details.title), QString("Moon"));
        QVERIFY(saved.text.find("The moon rose over \xCE\xA9 hill.") != std::string::npos);

        // Save writes the book back in place, still an EPUB.
        text.replace("hill", "hills");
        r.form.TextBox->setPlainText(text);
        r.Save();
        QVERIFY(ReadEpub(ReadFileBytes(r.dir.File("out.epub"))).text.find("hills.") != std::string::npos);

        // As plain text: one paragraph a line, the heading on its own.
        r.SaveAs(r.dir.File("out.txt"), 1);
        QCOMPARE(QString::fromStdString(ReadFileBytes(r.dir.File("out.txt"))),
                 QString::fromUtf8("Chapter 1\r\nThe moon rose over \u03A9 hills.\r\n"));

        // New forgets the book: its first Save As EPUB asks again.
        r.form.Action("Action5")->trigger();
        r.form.TextBox->setPlainText("Another book.");
        r.SaveAs(r.dir.File("new.epub"), 6);
        QVERIFY(asked);
        QVERIFY(!FileExists(r.dir.File("new.epub")));
    }
};

QTEST_MAIN(EpubWindowTest)
#include "EpubWindowTest.moc"
