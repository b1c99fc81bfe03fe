// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Edit > Spell Check through the main window and the real "Spelling checker"
// dialog, driven while it is shown modally.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "TestSupport.h"
#include "WindowRig.h"
#include "app/dialogs/kivSpellerF.h"
#include "core/FileIO.h"

using namespace varnel;

namespace {

using Rig = test::WindowRig;

QString Shown(const std::string& bytes) {
    return QString::fromStdString(test::Escaped(bytes));
}

const std::string kList = "cat\r\nmat\r\non\r\nsat\r\nthe\r\n";
const std::string kText = "Teh cat sat on teh mat.\r\nwrod\r\n";

// Runs Spell Check; `drive` works the dialog while it is shown, and is told
// the state word the window showed meanwhile.
void SpellCheck(Rig& r, const std::function<void(TkivSpellerF&, const QString& state)>& drive) {
    bool driven = false;
    // Owned here, so a timer left over when no dialog came goes with it.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TkivSpellerF*>(QApplication::activeModalWidget());
        if (!dialog) return;  // no dialog: the check ended before showing one
        driven = true;
        const QString state = r.form.Panel(1)->text();
        drive(*dialog, state);
        if (dialog->isVisible()) dialog->reject();  // never leave the test hanging
    });
    timer.start(0);
    r.form.Action("Action8")->trigger();
    QVERIFY2(driven || !drive, "the dialog was not shown");
}

}  // namespace

class SpellCheckTest : public QObject {
    Q_OBJECT
private slots:
    void changeAddAndOneUndoStep() {
        Rig r;
        WriteFileAtomic(r.dir.File("english.dic"), kList);
        r.form.editor().SetText(kText);
        r.form.document().Modified = false;
        SpellCheck(r, [&](TkivSpellerF& d, const QString& state) {
            QCOMPARE(state, QString("Checking"));
            QCOMPARE(d.windowTitle(), QString("Spelling checker"));
            QCOMPARE(d.txtspell->text(), QString("Teh"));
            QCOMPARE(d.lblcontext->text(), QString("Teh cat sat on teh mat.\r\nwrod\r\n"));
            QVERIFY(d.btnAdd->isVisible());
            QVERIFY(d.lstsuggest->count() <= 8);
            d.txtspell->setText("The");
            QTest::mouseClick(d.btnchange, Qt::LeftButton);
            QCOMPARE(d.txtspell->text(), QString("teh"));
            QTest::mouseClick(d.btnAdd, Qt::LeftButton);
            QCOMPARE(d.txtspell->text(), QString("wrod"));
            QCOMPARE(d.lblcontext->text(), QString("wrod\r\n"));
            if (d.lstsuggest->count() > 0) {
                // Choosing a suggestion puts it into the edit box.
                d.lstsuggest->setCurrentRow(0);
                QCOMPARE(d.txtspell->text(), d.lstsuggest->item(0)->text());
            }
            // Skip All ends the check and keeps the changes made before it.
            d.txtspell->setText("word");
            QTest::mouseClick(d.btnskipall, Qt::LeftButton);
        });
        QCOMPARE(Shown(r.Text()), Shown("The cat sat on teh mat.\r\nwrod\r\n"));
        QCOMPARE(Shown(ReadFileBytes(r.dir.File("user.dic"))), Shown("teh\r\n"));
        QCOMPARE(r.form.Panel(1)->text(), QString("Idle"));
        QVERIFY(r.form.document().Modified);
        QVERIFY(r.errors.isEmpty());
        // The whole check is one undo step.
        r.form.TextBox->undo();
        QCOMPARE(Shown(r.Text()), Shown(kText));
    }

    // Each word shown is selected in the editor where it stands (after the
    // changes made before it), the selection comes back before the text is
    // written, and a check that reaches the end says so.
    void theWordShownIsSelectedAndTheEndIsTold() {
        Rig r;
        WriteFileAtomic(r.dir.File("english.dic"), kList);
        r.form.editor().SetText(kText);
        r.form.editor().Select(0, 0);
        std::vector<std::pair<std::size_t, std::size_t>> selections;
        auto sel = [&r] { return std::make_pair(r.form.editor().SelStart(), r.form.editor().SelLength()); };
        SpellCheck(r, [&](TkivSpellerF& d, const QString&) {
            selections.push_back(sel());
            d.txtspell->setText("Thee");  // one letter longer
            QTest::mouseClick(d.btnchange, Qt::LeftButton);
            selections.push_back(sel());
            QTest::mouseClick(d.btnSkip, Qt::LeftButton);
            selections.push_back(sel());
            QTest::mouseClick(d.btnSkip, Qt::LeftButton);  // the last word: the end
        });
        using P = std::pair<std::size_t, std::size_t>;
        QCOMPARE(selections, (std::vector<P>{P{0, 3}, P{15, 3}, P{25, 4}}));
        QCOMPARE(Shown(r.Text()), Shown("Thee cat sat on teh mat.\r\nwrod\r\n"));
        QCOMPARE(r.notes, QStringList{"Spell Check: The spelling check is complete."});

        r.notes.clear();
        r.form.editor().SetText("the cat\r\n");
        SpellCheck(r, {});
        QCOMPARE(
            r.notes,
            QStringList{"Spell Check: The spelling check is complete: every word is in the word lists."});
    }

    void doubleClickOnASuggestionChangesTheWord() {
        Rig r;
        WriteFileAtomic(r.dir.File("english.dic"), kList);
        r.form.editor().SetText("the wrod\r\n");
        QString chosen;
        SpellCheck(r, [&](TkivSpellerF& d, const QString&) {
            if (d.lstsuggest->count() == 0) return;
            QListWidgetItem* item = d.lstsuggest->item(0);
            chosen = item->text();
            emit d.lstsuggest->itemActivated(item);
        });
        if (chosen.isEmpty() && test::UnderCi()) QFAIL("no Hunspell dictionary installed (CI=true)");
        if (chosen.isEmpty()) QSKIP("no Hunspell dictionary installed");
        QCOMPARE(QString::fromStdString(r.Text()), "the " + chosen + "\r\n");
    }

    void cancelAndTheWindowFrameDiscardEveryChange() {
        for (bool byFrame : {false, true}) {
            Rig r;
            WriteFileAtomic(r.dir.File("english.dic"), kList);
            r.form.editor().SetText(kText);
            SpellCheck(r, [&](TkivSpellerF& d, const QString&) {
                d.txtspell->setText("The");
                QTest::mouseClick(d.btnchange, Qt::LeftButton);
                QTest::mouseClick(d.btnAdd, Qt::LeftButton);
                if (byFrame)
                    d.close();
                else
                    QTest::mouseClick(d.btncancel, Qt::LeftButton);
            });
            QCOMPARE(Shown(r.Text()), Shown(kText));
            QVERIFY(!FileExists(r.dir.File("user.dic")));
            QCOMPARE(r.form.Panel(1)->text(), QString("Idle"));
        }
    }

    void withoutAWordListTheCheckSaysSo() {
        Rig r;
        r.form.editor().SetText(kText);
        SpellCheck(r, nullptr);
        QCOMPARE(r.errors, QStringList{"no dictionary loaded"});
        QCOMPARE(Shown(r.Text()), Shown(kText));
        QCOMPARE(r.form.Panel(1)->text(), QString("Idle"));
    }

    void aSelectionIsCheckedAlone() {
        Rig r;
        WriteFileAtomic(r.dir.File("english.dic"), kList);
        r.form.editor().SetText(kText);
        r.form.editor().Select(0, 8);  // "Teh cat "
        SpellCheck(r, [&](TkivSpellerF& d, const QString&) {
            QCOMPARE(d.txtspell->text(), QString("Teh"));
            d.txtspell->setText("The");
            QTest::mouseClick(d.btnchange, Qt::LeftButton);
        });
        QCOMPARE(Shown(r.Text()), Shown("The cat sat on teh mat.\r\nwrod\r\n"));
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join("; ")));
    }
};

QTEST_MAIN(SpellCheckTest)
#include "SpellCheckTest.moc"
