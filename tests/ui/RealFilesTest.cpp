// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Books written by other programs, through the window as a user takes
// them: open, preview, save in each of the four formats, open again.
#include <QAction>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include "TestSupport.h"
#include "WindowRig.h"
#include "app/main/MainForm.h"
#include "core/FileIO.h"

using namespace varnel;

namespace {

// Builds the path of a sample book in the books folder under VARNEL_TEST_FIXTURES.
std::string Fixture(const char* name) { return std::string(VARNEL_TEST_FIXTURES) + "/books/" + name; }

// The window with the shipped header templates in its data folder.
struct Rig : test::WindowRig {
    // Copies both shipped header templates from VARNEL_TEST_DATA_DIR into the rig's folder before
    // any book is opened.
    Rig() {
        for (const char* header : {"header.htm", "header.rtf"})
            WriteFileAtomic(dir.File(header), ReadFileBytes(std::string(VARNEL_TEST_DATA_DIR) + "/" + header));
    }
    // Switches to the second tab and reads whichever preview widget is visible on the preview
    // sheet, falling back to the RTF one when neither of the other two is. It returns to the first
    // tab before handing back the text.
    QString Preview() {
        form.PageControl1->setCurrentIndex(1);
        QString shown = form.HTMPreview->isVisibleTo(form.PreviewSheet)   ? form.HTMPreview->toPlainText()
                        : form.TXTPreview->isVisibleTo(form.PreviewSheet) ? form.TXTPreview->toPlainText()
                                                                          : form.RTFPreview->toPlainText();
        form.PageControl1->setCurrentIndex(0);
        return shown;
    }
};

}  // namespace

class RealFilesTest : public QObject {
    Q_OBJECT
private slots:
    // The position column is the format number given to Open: 2 for PalmDoc, 3 for HTML and 4 for
    // RTF, the same numbers the save table below pairs with .pdb, .htm and .rtf.
    void openPreviewSaveInEveryFormatReopen_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");  // words the book must show
        QTest::newRow("PalmDoc by txt2pdbdoc") << "sample-txt2pdbdoc.pdb" << 2 << "Caf\u00e9 au lait.";
        QTest::newRow("HTML by pandoc") << "sample-pandoc.html" << 3 << "walked home to the caf";
        QTest::newRow("HTML by LibreOffice") << "sample-libreoffice.htm" << 3 << "lamps were lit early";
        QTest::newRow("RTF by LibreOffice") << "sample-libreoffice.rtf" << 4 << "lamps were lit early";
        QTest::newRow("RTF by pandoc") << "sample-pandoc.rtf" << 4 << "lamps were lit early";
    }

    void openPreviewSaveInEveryFormatReopen() {
        QFETCH(QString, file);
        QFETCH(int, position);
        QFETCH(QString, expected);
        Rig r;
        r.Open(Fixture(file.toLatin1().constData()), position);
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join("; ")));
        QVERIFY(!r.Text().empty());
        QString preview = r.Preview();
        QVERIFY2(preview.contains(expected), qPrintable(preview.left(300)));

        // Save in all four formats, then open each again.
        const std::string text = r.Text();
        // Each entry gives the same format number for Save As and for Open, and the extension
        // under which the copy is reopened.
        struct Format {
            int save, open;
            const char* ext;
        } formats[] = {{1, 1, ".txt"}, {3, 3, ".htm"}, {4, 4, ".rtf"}, {2, 2, ".pdb"}};
        for (const Format& f : formats) {
            // The reference text is put back each time, since the previous Open replaced it with a
            // reopened copy.
            r.form.editor().SetText(text);
            // Saved under the bare name "copy", while the Open below adds the extension, so the
            // save must add it.
            r.SaveAs(r.dir.File("copy"), f.save);
            QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join("; ")));
            r.Open(r.dir.File(std::string("copy") + f.ext), f.open);
            QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join("; ")));
            // Text and PalmDoc copies must give back the same characters. HTML and RTF copies are
            // only checked for the expected words in the preview.
            if (f.save == 1 || f.save == 2) {
                QVERIFY2(r.Text() == text, f.ext);  // exact for text and PalmDoc
            } else {
                QVERIFY2(r.Preview().contains(expected), f.ext);
            }
        }
    }
};

QTEST_MAIN(RealFilesTest)
#include "RealFilesTest.moc"
