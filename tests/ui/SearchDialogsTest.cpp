// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Find, Replace and Add Conversion through the main window and the real
// editor widget, with the dialogs driven as a user would (keys and buttons)
// and the message boxes answered by the test.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "TestSupport.h"
#include "WindowRig.h"
#include "app/dialogs/AddConv.h"
#include "app/dialogs/FindDialog.h"
#include "app/main/MainForm.h"
#include "core/FileIO.h"

using namespace varnel;

namespace {

QString Shown(const std::string& bytes) {
    return QString::fromStdString(test::Escaped(bytes));
}

// A window whose plain message boxes the test reads.
struct SearchRig : test::WindowRig {
    QStringList messages;  // "caption: text"
    SearchRig() {
        form.ShowMessage = [this](const QString& caption, const QString& text) {
            messages << caption + ": " + text;
        };
    }
    void SetText(const std::string& text) { form.editor().SetText(text); }
    std::pair<std::size_t, std::size_t> Sel() {
        return {form.editor().SelStart(), form.editor().SelLength()};
    }
};

}  // namespace

class SearchDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void findDialogSearchesForwardWithAndWithoutCase() {
        SearchRig r;
        r.SetText("The cat saw the dog.\r\nTHE END\r\n");
        r.form.Action("Action24")->trigger();
        TFindDialog* d = r.form.FindDialog1;
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->windowTitle(), QString("Find"));
        QVERIFY(!d->isModal());
        QVERIFY(!d->ReplaceEdit && !d->ReplaceButton && !d->ReplaceAllButton);
        QVERIFY(!d->FindNextButton->isEnabled());  // nothing to find yet

        QTest::keyClicks(d->FindEdit, "the");
        QTest::keyClick(d->FindEdit, Qt::Key_Return);  // Enter is Find Next
        QCOMPARE(r.Sel(), std::make_pair(std::size_t{0}, std::size_t{3}));
        QTest::keyClick(d->FindEdit, Qt::Key_Return);
        QCOMPARE(r.Sel(), std::make_pair(std::size_t{12}, std::size_t{3}));
        QTest::keyClick(d->FindEdit, Qt::Key_Return);
        QCOMPARE(r.Sel(), std::make_pair(std::size_t{22}, std::size_t{3}));
        QTest::keyClick(d->FindEdit, Qt::Key_Return);  // no wrap
        QCOMPARE(r.messages, QStringList{"Varnel: \"the\" Not Found!"});
        QCOMPARE(r.Sel(), std::make_pair(std::size_t{22}, std::size_t{3}));

        d->MatchCaseBox->setChecked(true);
        r.form.editor().Select(0, 0);
        QTest::mouseClick(d->FindNextButton, Qt::LeftButton);
        QCOMPARE(r.Sel(), std::make_pair(std::size_t{12}, std::size_t{3}));

        QTest::keyClick(d, Qt::Key_Escape);  // closes, keeps texts and options
        QVERIFY(!d->isVisible());
        r.form.Action("Action24")->trigger();
        QCOMPARE(r.form.FindDialog1, d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->FindText(), QString("the"));
        QVERIFY(d->MatchCase());
        QCOMPARE(Shown(r.Text()), Shown("The cat saw the dog.\r\nTHE END\r\n"));
    }

    // The real adapter maps CR LF to one block separator: a "^p" match
    // selects both characters, Replace and Replace All change the text as
    // one undo step each.
    void replaceDialogThroughTheRealEditor() {
        SearchRig r;
        r.SetText("one-\r\ntwo-\r\nthree-\r\nfour\r\n");
        r.form.document().Modified = false;
        r.form.Action("Action25")->trigger();
        TFindDialog* d = r.form.ReplaceDialog1;
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->windowTitle(), QString("Replace"));
        d->FindEdit->setText("-^p");

        QTest::mouseClick(d->ReplaceButton, Qt::LeftButton);  // nothing selected: only finds
        QCOMPARE(r.Sel(), std::make_pair(std::size_t{3}, std::size_t{3}));
        QCOMPARE(r.form.TextBox->textCursor().selectedText(), QString("-") + QChar(0x2029));
        QVERIFY(!r.form.document().Modified);

        QTest::mouseClick(d->ReplaceButton, Qt::LeftButton);  // replaces it, finds the next
        QCOMPARE(Shown(r.Text()), Shown("onetwo-\r\nthree-\r\nfour\r\n"));
        QCOMPARE(r.Sel(), std::make_pair(std::size_t{6}, std::size_t{3}));
        QVERIFY(r.form.document().Modified);
        r.form.TextBox->undo();
        QCOMPARE(Shown(r.Text()), Shown("one-\r\ntwo-\r\nthree-\r\nfour\r\n"));
        r.form.TextBox->redo();

        QTest::mouseClick(d->ReplaceAllButton, Qt::LeftButton);
        QCOMPARE(Shown(r.Text()), Shown("onetwothreefour\r\n"));
        QCOMPARE(r.form.Panel(1)->text(), QString("Idle"));
        QCOMPARE(r.messages, QStringList{"Replace All: Replaced 2 occurrences."});
        r.messages.clear();
        r.form.TextBox->undo();  // Replace All is one step
        QCOMPARE(Shown(r.Text()), Shown("onetwo-\r\nthree-\r\nfour\r\n"));

        // A selection that does not match is replaced all the same; then
        // nothing more is found.
        r.SetText("abc xyz\r\n");
        d->FindEdit->setText("abc");
        d->ReplaceEdit->setText("^t");
        r.form.editor().Select(4, 3);
        QTest::mouseClick(d->ReplaceButton, Qt::LeftButton);
        QCOMPARE(Shown(r.Text()), Shown("abc \t\r\n"));
        QCOMPARE(r.messages, QStringList{"Varnel: \"abc\" Not Found!"});
    }

    void addConversionDialogLayout() {
        QWidget owner;
        TConvForm form(&owner);
        QCOMPARE(form.windowTitle(), QString("Add Conversion"));
        QCOMPARE(form.size(), QSize(213, 110));
        QCOMPARE(form.Label1->text(), QString("Convert Character"));
        QVERIFY(!form.CharFrom->isEnabled());
        QCOMPARE(form.CharTo->geometry(), QRect(160, 24, 33, 21));
        QVERIFY(!form.Button1->geometry().intersects(form.Button2->geometry()));
        // A U+ code widens the box and the dialog; nothing overlaps.
        TConvForm wide(&owner);
        wide.ShowCode("U+1F600");
        QVERIFY(wide.CharFrom->width() >= wide.CharFrom->fontMetrics().horizontalAdvance("U+1F600"));
        QVERIFY(wide.CharFrom->geometry().right() < wide.Label2->geometry().left());
        QVERIFY(wide.CharTo->geometry().right() < wide.width());
        QVERIFY(wide.Button2->geometry().right() < wide.width());
        form.show();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        form.show();
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void addConversionThenConvert() {
        SearchRig r;
        QString shownCode;
        int runs = 0;
        QString answer = "ab";
        r.form.RunConvForm = [&](TConvForm& form) {
            ++runs;
            shownCode = form.CharFrom->text();
            form.CharTo->setText(answer);
            return true;
        };
        const std::string table = r.dir.File("chars.ext");

        r.SetText("xyz\r\n");
        r.form.Action("Action29")->trigger();  // nothing selected: no dialog, and why
        QCOMPARE(runs, 0);
        QCOMPARE(r.messages.size(), 1);
        QVERIFY(r.messages[0].startsWith("Add Conversion: Nothing is selected."));
        r.messages.clear();

        r.form.editor().Select(0, 3);
        r.form.Action("Action29")->trigger();
        QCOMPARE(shownCode, QString("120"));
        QCOMPARE(Shown(ReadFileBytes(table)), Shown("120=97\r\n"));

        r.form.Action("Action29")->trigger();  // the entry exists
        QCOMPARE(r.messages, QStringList{"Error!: A conversion for Character 120 already exists.\n"
                                         "Please edit CHAR.EXT manually."});
        QCOMPARE(Shown(ReadFileBytes(table)), Shown("120=97\r\n"));

        answer = "";
        r.form.editor().Select(1, 1);
        r.form.Action("Action29")->trigger();
        QCOMPARE(r.messages.size(), 2);
        QVERIFY(r.messages[1].startsWith("Add Conversion: No character was typed"));
        QCOMPARE(Shown(ReadFileBytes(table)), Shown("120=97\r\n"));

        // The "to" field takes a code as the "from" field shows one.
        answer = "300";
        r.form.Action("Action29")->trigger();
        QCOMPARE(r.messages.size(), 3);
        QVERIFY(r.messages[2].startsWith("Add Conversion: 300 is no character code"));
        answer = "98";
        r.form.Action("Action29")->trigger();
        QCOMPARE(Shown(ReadFileBytes(table)), Shown("120=97\r\n121=98\r\n"));

        r.form.editor().Select(0, 0);
        r.form.Action("Action16")->trigger();  // Conv Extended Ascii with that table
        QCOMPARE(Shown(r.Text()), Shown("abz\r\n"));
        QVERIFY(r.errors.isEmpty());
        r.form.TextBox->undo();
        QCOMPARE(Shown(r.Text()), Shown("xyz\r\n"));
    }

    // A character outside Windows-1252 is named U+XXXX in chars.ext, on
    // either side, and Conv Extended Ascii then converts it.
    void addConversionNamesOtherCharactersAsUPlus() {
        SearchRig r;
        QString shownCode, answer;
        r.form.RunConvForm = [&](TConvForm& form) {
            shownCode = form.CharFrom->text();
            form.CharTo->setText(answer);
            return true;
        };
        const std::string table = r.dir.File("chars.ext");
        r.SetText("\xCE\xA9 z\r\n");  // "Ω z"; editor positions count the text's bytes
        r.form.editor().Select(0, 2);
        answer = "U+2126";
        r.form.Action("Action29")->trigger();
        QCOMPARE(shownCode, QString("U+03A9"));
        r.form.editor().Select(3, 1);
        answer = QString::fromUtf8("\xC4\x81");  // ā typed
        r.form.Action("Action29")->trigger();
        QCOMPARE(shownCode, QString("122"));
        r.form.editor().Select(0, 2);
        answer = "U+D800";  // a surrogate is no character
        r.form.Action("Action29")->trigger();
        QCOMPARE(r.messages.size(), 1);
        QVERIFY(r.messages[0].startsWith("Add Conversion: U+D800 is no character"));
        QCOMPARE(Shown(ReadFileBytes(table)), Shown("U+03A9=U+2126\r\n122=U+0101\r\n"));
        r.form.editor().Select(0, 0);
        r.form.Action("Action16")->trigger();
        QCOMPARE(Shown(r.Text()), Shown("\xE2\x84\xA6 \xC4\x81\r\n"));  // "Ω ā"
        QVERIFY(r.errors.isEmpty());
    }

    // The Replace dialog with "Regular expression" on, as a user cleans a
    // scanned book: watch the count, see a bad pattern's fault, step through
    // with Find Next and Replace, then Replace All in one undo step.
    void regularExpressionsInTheReplaceDialog() {
        SearchRig r;
        const std::string book =
            "The wor-\r\nld is\r\nPage 5 of 9\r\nround and\r\nPage 6 of 9\r\nfl\xC3\xA4t.\r\n";
        r.SetText(book);
        r.form.Action("Action25")->trigger();
        TFindDialog* d = r.form.ReplaceDialog1;
        QVERIFY(!d->CountLabel->isVisible());
        d->RegexBox->setChecked(true);
        QVERIFY(d->CountLabel->isVisible());

        QTest::keyClicks(d->FindEdit, "^Page \\d+ of (\\d+\\n");
        QTRY_COMPARE(d->CountLabel->text(), QString("missing closing parenthesis at offset 19"));
        d->FindEdit->setText("^Page \\d+ of \\d+\\n");
        QTRY_COMPARE(d->CountLabel->text(), QString("2 matches"));
        // A block of lines selected: the count is the selection's.
        r.form.editor().Select(0, 30);
        d->FindEdit->setText("^Page \\d+ of \\d+$");
        QTRY_COMPARE(d->CountLabel->text(), QString("1 match in the selection"));

        r.form.editor().Select(0, 0);
        QTest::keyClick(d->FindEdit, Qt::Key_Return);  // Find Next selects the match
        QCOMPARE(r.Sel(), std::make_pair(std::size_t{17}, std::size_t{11}));
        QTest::mouseClick(d->ReplaceButton, Qt::LeftButton);  // replaced by nothing, next selected
        QCOMPARE(Shown(r.Text().substr(0, 30)), Shown("The wor-\r\nld is\r\n\r\nround and\r\n"));
        QCOMPARE(r.Sel(), std::make_pair(std::size_t{30}, std::size_t{11}));
        QCOMPARE(d->CountLabel->text(), QString("1 match"));

        d->FindEdit->setText("(\\w)-\\n(\\w)|(\\w)\\w(t)\\.");
        d->ReplaceEdit->setText("$1$2\\U$3$4");
        QTRY_COMPARE(d->CountLabel->text(), QString("2 matches"));
        const std::string before = r.Text();
        QTest::mouseClick(d->ReplaceAllButton, Qt::LeftButton);
        QCOMPARE(d->CountLabel->text(), QString("Replaced 2"));
        QCOMPARE(Shown(r.Text()), Shown("The world is\r\n\r\nround and\r\nPage 6 of 9\r\nfLT\r\n"));
        r.form.TextBox->undo();  // one step
        QCOMPARE(Shown(r.Text()), Shown(before));
        QVERIFY(r.messages.isEmpty());
        QVERIFY(r.errors.isEmpty());
    }

    void badTableEntryIsReportedAndTheTextStays() {
        SearchRig r;
        WriteFileAtomic(r.dir.File("chars.ext"), "65=66\r\n65 =66\r\n");
        r.SetText("ABC\r\n");
        r.form.Action("Action16")->trigger();
        QCOMPARE(r.errors, QStringList{"'65 ' is not a valid integer value"});
        QCOMPARE(Shown(r.Text()), Shown("ABC\r\n"));
        QCOMPARE(r.form.Panel(1)->text(), QString("Idle"));
    }
};

QTEST_MAIN(SearchDialogsTest)
#include "SearchDialogsTest.moc"
