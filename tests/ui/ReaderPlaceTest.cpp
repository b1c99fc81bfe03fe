// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The reader's place in the main window: after a command writes its result
// back, and after undo and redo (menu items and keys), the line at the top of
// the view and the caret's line stay where they were.
#include <QAction>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "TestSupport.h"
#include "app/main/MainForm.h"

using namespace varnel;

namespace {

// "line 0   \r\n" ... with trailing blanks that Trim Spaces takes away, and
// a blank line after every `blankEvery` lines when it is not 0.
std::string Book(int lines, int blankEvery = 0) {
    std::string out;
    for (int i = 0; i < lines; ++i) {
        out += "line " + std::to_string(i) + "   \r\n";
        if (blankEvery && i % blankEvery == blankEvery - 1) out += "\r\n";
    }
    return out;
}

// The line of the text at the top of the view and the caret's line and
// column, as the widget shows them.
struct Seen {
    int top, caretLine, caretColumn;
    bool operator==(const Seen&) const = default;
};
char* toString(const Seen& s) {
    return qstrdup(QString("top %1, caret %2:%3").arg(s.top).arg(s.caretLine).arg(s.caretColumn).toUtf8());
}

Seen Look(TMainForm& form) {
    QCoreApplication::processEvents();
    QTextCursor c = form.TextBox->textCursor();
    return {form.TextBox->cursorForPosition(QPoint(4, 4)).blockNumber(), c.blockNumber(),
            c.positionInBlock()};
}

// Shows `book` with line `top` at the top of the view and the caret on
// line `caret`, column 3.
void Place(TMainForm& form, const std::string& book, int top, int caret) {
    form.editor().SetText(book);
    QTextCursor c(form.TextBox->document()->findBlockByNumber(caret));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    form.TextBox->setTextCursor(c);
    form.TextBox->verticalScrollBar()->setValue(
        form.TextBox->document()->findBlockByNumber(top).firstLineNumber());
}

}  // namespace

class ReaderPlaceTest : public QObject {
    Q_OBJECT
private slots:
    void placeKeptThroughCommandUndoAndRedo_data() {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("keys");
        QTest::addColumn<int>("lines");
        // 3000 lines changed: a new document; 1000: edits in place.
        QTest::newRow("word wrap, menu items") << true << false << 3000;
        QTest::newRow("word wrap, keys") << true << true << 3000;
        QTest::newRow("no wrap, keys") << false << true << 3000;
        QTest::newRow("edits in place, word wrap, keys") << true << true << 1000;
    }
    void placeKeptThroughCommandUndoAndRedo() {
        QFETCH(bool, wrap);
        QFETCH(bool, keys);
        QFETCH(int, lines);
        test::TempDir dir;
        TMainForm form(dir.path());
        form.resize(700, 500);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (!wrap) form.Action("Action6")->trigger();
        Place(form, Book(lines), lines / 2, lines / 2 + 10);
        const Seen before{lines / 2, lines / 2 + 10, 3};
        QCOMPARE(Look(form), before);

        form.Action("Action14")->trigger();  // Trim Spaces: every line changes
        QCOMPARE(QString::fromStdString(form.editor().Text()).left(8), QString("line 0\r\n"));
        QCOMPARE(Look(form), before);

        form.TextBox->setFocus();
        if (keys)
            QTest::keyClick(form.TextBox, Qt::Key_Z, Qt::ControlModifier);
        else
            form.Action("EditUndo")->trigger();
        QCOMPARE(QString::fromStdString(form.editor().Text()), QString::fromStdString(Book(lines)));
        QCOMPARE(Look(form), before);

        if (keys)
            QTest::keyClick(form.TextBox, Qt::Key_Y, Qt::ControlModifier);
        else
            form.Action("EditRedo")->trigger();
        QCOMPARE(QString::fromStdString(form.editor().Text()).left(8), QString("line 0\r\n"));
        QCOMPARE(Look(form), before);
    }

    void placeGoesToTheNearestLineLeft() {
        test::TempDir dir;
        TMainForm form(dir.path());
        form.resize(700, 500);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // 4000 lines; Remove Blank Lines leaves 2000.
        Place(form, Book(2000, 1), 1000, 3900);
        form.Action("Action11")->trigger();
        QCOMPARE(form.TextBox->document()->blockCount(), 2001);
        Seen after = Look(form);
        QCOMPARE(after.top, 1000);
        QCOMPARE(after.caretLine, 2000);  // the last line, empty after the final line end
        QCOMPARE(after.caretColumn, 0);
        form.Action("EditUndo")->trigger();
        QCOMPARE(Look(form).top, 1000);
    }

    void undoAndRedoAtTheTopOfTheEditMenu() {
        test::TempDir dir;
        TMainForm form(dir.path());
        QCOMPARE(form.Action("EditUndo")->shortcut(), QKeySequence("Ctrl+Z"));
        QCOMPARE(form.Action("EditRedo")->shortcut(), QKeySequence("Ctrl+Y"));
        // Each command is one step of the editor's history.
        form.editor().SetText("a  \r\nb  \r\n");
        form.Action("Action14")->trigger();
        form.Action("Action35")->trigger();  // Indent
        const std::string indented = form.editor().Text();
        form.Action("EditUndo")->trigger();
        QCOMPARE(QString::fromStdString(form.editor().Text()), QString("a\r\nb\r\n"));
        form.Action("EditUndo")->trigger();
        QCOMPARE(QString::fromStdString(form.editor().Text()), QString("a  \r\nb  \r\n"));
        form.Action("EditRedo")->trigger();
        form.Action("EditRedo")->trigger();
        QCOMPARE(form.editor().Text(), indented);
        form.Action("EditRedo")->trigger();  // nothing more to redo
        QCOMPARE(form.editor().Text(), indented);
    }
};

QTEST_MAIN(ReaderPlaceTest)
#include "ReaderPlaceTest.moc"
