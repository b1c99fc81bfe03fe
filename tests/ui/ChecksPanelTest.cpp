// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The Check menu and its results panel in the main window: findings listed
// with their places, walked through and fixed in the text, kept on their
// text through edits above them, sorted, ignored, exported, run again.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

#include "TestSupport.h"
#include "WindowRig.h"
#include "app/panels/ChecksPanel.h"
#include "core/FileIO.h"

using namespace varnel;

namespace {

using Rig = test::WindowRig;

// An open quotation on line 2, "CafÃ©" and "naÃ¯ve" (UTF-8 read as
// Windows-1252) on line 3.
const std::string kText = "First line.\r\nHe said \"yes.\r\nCaf\xC3\x83\xC2\xA9 and na\xC3\x83\xC2\xAFve\r\n";

QString Cell(ChecksPanel& p, int row, int column) {
    return p.View()->model()->index(row, column).data().toString();
}

QStringList Row(ChecksPanel& p, int row) {
    QStringList cells;
    for (int c = 0; c < 4; ++c) cells << Cell(p, row, c);
    return cells;
}

// Bytes with escapes, so that a failure reads as text.
QString Shown(const std::string& bytes) {
    return QString::fromStdString(test::Escaped(bytes));
}

void Show(Rig& r) {
    r.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r.form));
}

}  // namespace

class ChecksPanelTest : public QObject {
    Q_OBJECT
private slots:
    // A check from the menu fills the panel; a double click selects the
    // finding; a line typed above moves it; closing the quotation takes it
    // off and counts down; Check Again then finds nothing.
    void findingWalkedToFollowedThroughEditsAndFixed() {
        Rig r;
        Show(r);
        r.form.editor().SetText(kText);
        ChecksPanel& p = *r.form.ChecksPanel1;
        QVERIFY(!p.isVisible());
        r.form.Action("CheckQuotes")->trigger();
        QVERIFY(r.errors.isEmpty());
        QVERIFY(p.isVisible());
        QCOMPARE(p.windowTitle(), QString("Findings: 1 (Quotes 1)"));
        QCOMPARE(Row(p, 0),
                 QStringList({"2", "9", "quotes", "quotation not closed by the end of its paragraph"}));
        QCOMPARE(Cell(p, 0, 4), QString("He said \"yes."));

        const QRect cell = p.View()->visualRect(p.View()->model()->index(0, 3));
        // A double click is a click and then the double-click event.
        QTest::mouseClick(p.View()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(p.View()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(r.form.editor().SelStart(), std::size_t{21});
        QCOMPARE(r.form.editor().SelText(), std::string("\""));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(r.form.TextBox));

        // A new first line: the finding moves down with its text.
        r.form.editor().Select(0, 0);
        QTest::keyClicks(r.form.TextBox, "Chapter 1");
        QTest::keyClick(r.form.TextBox, Qt::Key_Return);
        QCOMPARE(p.windowTitle(), QString("Findings: 1 (Quotes 1)"));
        QCOMPARE(Row(p, 0).mid(0, 2), QStringList({"3", "9"}));
        r.form.Action("CheckNext")->trigger();
        QCOMPARE(r.form.editor().SelStart(), std::size_t{32});
        QCOMPARE(r.form.editor().SelText(), std::string("\""));
        // Typing on another line leaves it.
        r.form.editor().Select(3, 0);
        QTest::keyClicks(r.form.TextBox, "x");
        QCOMPARE(p.Findings().Size(), std::size_t{1});
        QCOMPARE(Row(p, 0).mid(0, 2), QStringList({"3", "9"}));

        // The fix: the quotation closed at the end of its paragraph.
        r.form.editor().Select(38, 0);
        QTest::keyClicks(r.form.TextBox, "\"");
        QCOMPARE(Shown(r.Text()), Shown("Chaxpter 1\r\nFirst line.\r\nHe said "
                                        "\"yes.\"\r\nCaf\xC3\x83\xC2\xA9 and na\xC3\x83\xC2\xAFve\r\n"));
        QCOMPARE(p.windowTitle(), QString("Findings: 0 (Quotes 0)"));
        QCOMPARE(p.Note(),
                 QString("1 finding left the list because its line changed; Check Again looks afresh."));
        r.form.Action("CheckAgain")->trigger();
        QCOMPARE(p.windowTitle(), QString("Findings: 0 (Quotes 0)"));
        QCOMPARE(p.Note(), QString("Quotes: nothing found."));
        // Ctrl+Z brings the fault back, and the check finds it again.
        QTest::keyClick(r.form.TextBox, Qt::Key_Z, Qt::ControlModifier);
        r.form.Action("CheckAgain")->trigger();
        QCOMPARE(p.windowTitle(), QString("Findings: 1 (Quotes 1)"));
    }

    // Two checks on one list: walked with Next and Previous, sorted by a
    // column, one ignored, the rest exported as varnel-batch prints them;
    // Repair Encoding rewrites the text, which empties the list until
    // Check Again.
    void twoChecksSortedIgnoredExportedAndRunAgain() {
        Rig r;
        Show(r);
        r.form.editor().SetText(kText);
        ChecksPanel& p = *r.form.ChecksPanel1;
        r.form.Action("CheckEncoding")->trigger();
        r.form.Action("CheckQuotes")->trigger();
        QCOMPARE(p.windowTitle(), QString("Findings: 3 (Encoding 2, Quotes 1)"));

        const std::string quote = "\"", cafe = "\xC3\x83\xC2\xA9", naive = "\xC3\x83\xC2\xAF";
        const std::string walk[] = {quote, cafe, naive, naive};
        for (const std::string& expected : walk) {
            r.form.Action("CheckNext")->trigger();
            QCOMPARE(r.form.editor().SelText(), expected);
        }
        r.form.Action("CheckPrevious")->trigger();
        QCOMPARE(r.form.editor().SelText(), cafe);
        QCOMPARE(r.form.editor().SelStart(), std::size_t{31});

        p.View()->sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(Cell(p, 0, 2), QString("quotes"));
        QCOMPARE(Row(p, 1).mid(0, 3), QStringList({"3", "4", "encoding"}));
        p.View()->sortByColumn(1, Qt::DescendingOrder);
        QCOMPARE(Row(p, 0).mid(0, 3), QStringList({"3", "13", "encoding"}));

        // Ignore the quote finding (Delete on the list).
        p.View()->setFocus();
        p.View()->setCurrentIndex(p.View()->model()->index(2, 0));
        QCOMPARE(Cell(p, 2, 2), QString("quotes"));
        QTest::keyClick(p.View(), Qt::Key_Delete);
        QCOMPARE(p.windowTitle(), QString("Findings: 2 (Encoding 2, Quotes 0)"));

        const std::string file = r.dir.File("found.tsv");
        p.AskExportFile = [&](QString& path) {
            path = QString::fromStdString(file);
            return true;
        };
        r.form.Action("CheckExport")->trigger();
        QVERIFY(r.errors.isEmpty());
        QCOMPARE(
            ReadFileBytes(file),
            std::string("3\t4\tencoding\tmojibake: \"\xC3\x83\xC2\xA9\" is \"\xC3\xA9\" in UTF-8 read as "
                        "Windows-1252\tCaf\xC3\x83\xC2\xA9 and na\xC3\x83\xC2\xAFve\n"
                        "3\t13\tencoding\tmojibake: \"\xC3\x83\xC2\xAF\" is \"\xC3\xAF\" in UTF-8 read as "
                        "Windows-1252\tCaf\xC3\x83\xC2\xA9 and na\xC3\x83\xC2\xAFve\n"));

        r.form.editor().Select(0, 0);  // nothing selected: the whole text
        r.form.Action("ActionRepairEncoding")->trigger();
        QCOMPARE(Shown(r.Text()), Shown("First line.\r\nHe said \"yes.\r\nCaf\xC3\xA9 and na\xC3\xAFve\r\n"));
        QCOMPARE(p.windowTitle(), QString("Findings: 0 (Encoding 0, Quotes 0)"));
        r.form.Action("CheckAgain")->trigger();
        QCOMPARE(p.windowTitle(), QString("Findings: 1 (Encoding 0, Quotes 1)"));
    }

    // The word checks need english.dic: without it the check's message is
    // shown and the panel stays as it was.
    void aCheckThatCannotRunSaysWhy() {
        Rig r;
        r.form.editor().SetText("Teh cat.\r\n");
        r.form.Action("CheckSpelling")->trigger();
        QCOMPARE(r.errors, QStringList({"no dictionary loaded"}));
        QCOMPARE(r.form.ChecksPanel1->Findings().Size(), std::size_t{0});
        WriteFileAtomic(r.dir.File("english.dic"), "cat\r\n");
        r.form.Action("CheckSpelling")->trigger();
        QCOMPARE(r.errors.size(), 1);
        QCOMPARE(r.form.ChecksPanel1->windowTitle(), QString("Findings: 1 (Spelling 1)"));
        QCOMPARE(Row(*r.form.ChecksPanel1, 0).mid(0, 3), QStringList({"1", "1", "spelling"}));
    }
};

QTEST_MAIN(ChecksPanelTest)
#include "ChecksPanelTest.moc"
