// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The letter-case commands in the window: funcs.scp compiled at start, one
// Ctrl+Z per command through the real editor, a failing script, a missing
// funcs.scp and the Stop box of a runaway script.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "TestSupport.h"
#include "app/main/AnsiCodec.h"
#include "app/main/MainForm.h"
#include "core/FileIO.h"
#include "script/ScriptHost.h"

using namespace varnel;

namespace {

// A window whose data folder holds `script` as funcs.scp (none when null).
struct ScriptWindow {
    // Temporary data folder for the window; funcs.scp must be written here before the form is
    // built.
    test::TempDir dir;
    std::unique_ptr<TMainForm> form;
    QStringList errors;

    // The script is written before TMainForm is constructed, because the tests read StartupError
    // right after construction.
    explicit ScriptWindow(const char* script) {
        if (script) WriteFileAtomic(dir.File("funcs.scp"), script);
        form = std::make_unique<TMainForm>(dir.path());
        // Errors are collected instead of shown, so tests can count and read them.
        form->ShowError = [this](const QString& t) { errors << t; };
    }
    // Sets the editor from Windows-1252 bytes decoded to Unicode.
    void SetText(const std::string& bytes) { form->TextBox->setPlainText(DecodeAnsi(bytes)); }
    // Reads the document back as bytes; expected values pass through test::Ansi before comparing.
    std::string Text() { return form->editor().Text(); }
    // Triggers the named menu action as a user's click would.
    void Run(const char* action) { form->Action(action)->trigger(); }
};

// Text of the funcs.scp in the data directory; tests append their own functions after it.
std::string Shipped() {
    return ReadFileBytes(std::string(VARNEL_TEST_DATA_DIR) + "/funcs.scp");
}

}  // namespace

class ScriptCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void eachCaseCommandIsOneUndoStep() {
        // Invert Case of the shipped file replaced by one that writes TextBox
        // three times.
        const std::string script =
            Shipped() +
            "\nfunction ReverseCase() StartOp('Converting') TextBox = SwapCase(TextBox) "
            "TextBox = TextBox .. '!' TextBox = ReplaceAll(TextBox, '!', '?\\r\\n') EndOp() end\n";
        ScriptWindow w(script.c_str());
        // An empty startup error means the combined script compiled, so the commands below run it.
        QVERIFY(w.form->StartupError().isEmpty());
        // Shown, so the widget lays out and places its cursor after each write.
        w.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        // Bytes above 0x7F and a CR LF inside with none at the end, so case mapping has to work
        // beyond ASCII.
        const std::string book =
            "caf\xE9 cr\xE8me. \xE9t\xE9 \x9C\r\nbr\xFBl\xE9"
            "e";
        struct Case {
            const char* action;
            std::string expected;
        };
        // Action36 swaps case, appends "!" and then turns each "!" into "?\r\n". Each read of
        // TextBox ends in CR LF, so the "!" lands after that CR LF and becomes "?\r\n", and the
        // final read adds another CR LF.
        const Case cases[] = {
            {"Action21",
             "CAF\xC9 CR\xC8ME. \xC9T\xC9 \x8C\r\nBR\xDBL\xC9"
             "E\r\n"},
            {"Action22",
             "caf\xE9 cr\xE8me. \xE9t\xE9 \x9C\r\nbr\xFBl\xE9"
             "e\r\n"},
            {"Action23",
             "Caf\xE9 cr\xE8me. \xC9t\xE9 \x9C\r\nbr\xFBl\xE9"
             "e\r\n"},
            {"Action36",
             "CAF\xC9 CR\xC8ME. \xC9T\xC9 \x8C\r\nBR\xDBL\xC9"
             "E\r\n?\r\n\r\n"},  // each read ends in CR LF
        };
        // Each case starts from the same text with Modified cleared, so the flag and the undo
        // stack show only this command's effect.
        for (const Case& c : cases) {
            w.SetText(book);  // through the Windows-1252 codec: the document holds UTF-8
            w.form->document().Modified = false;
            w.Run(c.action);
            QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join("\n")));
            QVERIFY2(w.Text() == test::Ansi(c.expected),
                     qPrintable(QString::fromStdString(c.action + (": " + test::Escaped(w.Text())))));
            // Panel 1 shows "Idle" again once the command finishes.
            QCOMPARE(w.form->Panel(1)->text(), QString("Idle"));
            QVERIFY(w.form->document().Modified);
            // One undo must restore the book exactly and leave nothing to undo, so the three
            // writes of Action36 formed a single step.
            w.form->TextBox->undo();
            QCOMPARE(test::Escaped(w.Text()), test::Escaped(test::Ansi(book)));
            QVERIFY(!w.form->TextBox->document()->isUndoAvailable());
        }
    }

    void aFailingScriptChangesNothingAndLeavesNoUndoStep() {
        const std::string script =
            Shipped() + "\nfunction ToLower() StartOp('Converting') TextBox = 'gone' error('broken') end\n";
        ScriptWindow w(script.c_str());
        w.SetText("abc. def");
        // A successful To Uppercase first leaves an undo step behind the failing command.
        w.Run("Action21");
        QCOMPARE(w.Text(), std::string("ABC. DEF\r\n"));
        // The three-character selection must survive the failure unchanged.
        w.form->editor().Select(0, 3);
        w.form->document().Modified = false;
        w.Run("Action22");
        QCOMPARE(w.errors.size(), 1);
        // The message is prefixed with the script file name and ends with the error text.
        QVERIFY(w.errors[0].startsWith("funcs.scp:") && w.errors[0].endsWith(": broken"));
        QCOMPARE(w.Text(), std::string("ABC. DEF\r\n"));
        QCOMPARE(w.form->editor().SelLength(), std::size_t{3});
        QVERIFY(!w.form->document().Modified);
        QCOMPARE(w.form->Panel(1)->text(), QString("Idle"));
        // No redo is available, and Modified stays clear.
        QVERIFY(!w.form->TextBox->document()->isRedoAvailable());
        // Ctrl+Z takes back To Uppercase, the command before.
        w.form->TextBox->undo();
        QCOMPARE(w.Text(), std::string("abc. def"));
    }

    void writesThatEndWhereTheyBeganLeaveNoUndoStep() {
        // The script writes a different text and then restores the original; a net change of
        // nothing must push no undo step.
        ScriptWindow w("function ToUpper() local t = TextBox TextBox = 'x' TextBox = t end");
        w.SetText("abc\r\n");
        w.Run("Action21");
        QVERIFY(w.errors.isEmpty());
        QCOMPARE(w.Text(), std::string("abc\r\n"));
        QVERIFY(!w.form->TextBox->document()->isUndoAvailable());
    }

    void missingFuncsScpIsReportedOnceAndTheCommandsSayNoScript() {
        ScriptWindow w(nullptr);
        // Without funcs.scp the startup error is recorded but not yet shown.
        QVERIFY(w.form->StartupError().startsWith("Cannot open file \""));
        w.form->ReportStartupError();
        w.form->ReportStartupError();
        // Reporting twice shows the error once.
        QCOMPARE(w.errors.size(), 1);
        w.SetText("abc");
        w.Run("Action21");
        QCOMPARE(w.errors.size(), 2);
        // A script command reports the startup error instead of running, and leaves the text
        // untouched.
        QVERIFY2(w.errors[1].startsWith("No script available: Cannot open file"), qPrintable(w.errors[1]));
        QCOMPARE(w.Text(), std::string("abc"));
        // Commands without the script still work.
        w.Run("Action14");
        QCOMPARE(w.Text(), std::string("abc\r\n"));
    }

    void stopEndsARunawayScript() {
        ScriptWindow w("function ToUpper() StartOp('Converting') TextBox = 'x' while true do end end");
        // Patience is cut to 100 ms; the test then expects the Stop box while the endless loop
        // runs.
        w.form->ScriptProgram->patience = std::chrono::milliseconds(100);
        w.SetText("book");
        bool clicked = false;
        QTimer poll;
        // The timer fires while Run is still inside the script. It clicks Stop the first time the
        // box is visible, and `clicked` keeps later ticks from clicking again.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = w.form->findChild<QDialog*>("ScriptStopper");
            if (!box || !box->isVisible() || clicked) return;
            QVERIFY(box->findChild<QLabel*>()->text().startsWith("The script is still running"));
            box->findChild<QPushButton*>("StopButton")->click();
            clicked = true;
        });
        poll.start(20);
        w.Run("Action21");
        QVERIFY(clicked);
        // The stop is reported as one error, and the text written before the loop is discarded.
        QCOMPARE(w.errors, QStringList{"Script stopped by the user"});
        QCOMPARE(w.Text(), std::string("book"));
        QCOMPARE(w.form->Panel(1)->text(), QString("Idle"));
        // The box goes away later than Run returns, so QTRY_VERIFY polls until it is gone.
        QTRY_VERIFY(!w.form->findChild<QDialog*>("ScriptStopper"));
    }
};

QTEST_MAIN(ScriptCommandsTest)
#include "ScriptCommandsTest.moc"
