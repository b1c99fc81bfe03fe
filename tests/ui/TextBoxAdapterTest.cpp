// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <QPlainTextEdit>
#include <QTest>

#include "SelectionCases.h"
#include "TestSupport.h"
#include "app/main/TextBoxAdapter.h"
#include "core/Document.h"

using namespace varnel;
using test::NullStatus;

namespace {

// The real editor widget with the document on top, at a fixed size and font.
struct Rig {
    QPlainTextEdit edit;
    TextBoxAdapter adapter{&edit};
    NullStatus status;
    Document doc{adapter, status};
    Rig() {
        QFont mono("DejaVu Sans Mono");
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(12);
        edit.setFont(mono);
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        edit.resize(400, 300);
    }
};

QString Shown(const std::string& bytes) { return QString::fromStdString(test::Escaped(bytes)); }

}  // namespace

class TextBoxAdapterTest : public QObject {
    Q_OBJECT
private slots:
    void everyByteButNulSurvives() {
        Rig r;
        std::string all;
        for (int b = 1; b < 256; ++b)
            if (b != '\r' && b != '\n') all += static_cast<char>(b);
        all += "\r\nsecond line\r\n";
        all = test::Ansi(all);  // every character of Windows-1252, as the document holds it
        r.adapter.SetText(all);
        QCOMPARE(Shown(r.adapter.Text()), Shown(all));
        r.adapter.Select(3, 10);
        QCOMPARE(Shown(r.adapter.SelText()), Shown(all.substr(3, 10)));
    }

    void setTextNormalisesAndSkipsIdentical() {
        Rig r;
        int changes = 0;
        r.adapter.SetChangeHandler([&] { ++changes; });
        r.adapter.SetText("a\rb\nc");
        QCOMPARE(Shown(r.adapter.Text()), Shown("a\r\nb\r\nc"));
        QCOMPARE(changes, 1);
        r.adapter.SetText("a\r\nb\r\nc");
        QCOMPARE(changes, 1);
    }

    void positionsCountCrAndLf() {
        Rig r;
        r.adapter.SetText("ab\r\ncd\r\n\r\nef");
        r.adapter.Select(4, 2);  // "cd"
        QCOMPARE(Shown(r.adapter.SelText()), Shown("cd"));
        QCOMPARE(r.adapter.SelStart(), std::size_t{4});
        QCOMPARE(r.adapter.SelLength(), std::size_t{2});
        r.adapter.Select(2, 2);  // a CR LF alone
        QCOMPARE(Shown(r.adapter.SelText()), Shown("\r\n"));
        QCOMPARE(r.adapter.SelLength(), std::size_t{2});
        r.adapter.Select(10, 2);
        QCOMPARE(Shown(r.adapter.SelText()), Shown("ef"));
    }

    void selectionCasesThroughTheFrame() {
        // The table DocumentTest runs against the in-memory editor.
        for (const auto& c : test::SelectionCases()) {
            Rig r;
            r.adapter.SetText(c.text);
            r.adapter.Select(c.selStart, c.selLength);
            QVERIFY2(r.doc.GetWorkingLines() == c.lines, c.name);
            r.doc.RunOperation("Joining", [](Lines&, const ProgressFn&) {});
            QVERIFY2(r.adapter.Text() == c.afterIdentity, c.name);
            QVERIFY2(r.adapter.SelLength() == 0, c.name);
        }
    }

    void commandDeletingEverySelectedLine() {
        Rig r;
        r.adapter.SetText("keep\r\ndrop\r\nkeep\r\n");
        r.adapter.Select(6, 6);
        r.doc.RunOperation("Removing", [](Lines& lines, const ProgressFn&) { lines.clear(); });
        QCOMPARE(Shown(r.adapter.Text()), Shown("keep\r\nkeep\r\n"));
    }

    void modifiedAfterIdenticalWrite() {
        Rig r;
        r.adapter.SetText("a\r\n");
        r.doc.Modified = false;
        r.doc.RunOperation("Joining", [](Lines&, const ProgressFn&) {});
        QVERIFY(!r.doc.Modified);
        r.doc.RunOperation("Joining", [](Lines& l, const ProgressFn&) { l = Lines{"b"}; });
        QVERIFY(r.doc.Modified);
    }

    void undoTakesBackAWholeCommand() {
        Rig r;
        r.adapter.SetText("one\r\ntwo\r\nthree\r\n");
        r.edit.document()->clearUndoRedoStacks();
        r.doc.RunOperation("Trimming", [](Lines& l, const ProgressFn&) {
            MapLines(l, [](std::string_view s) { return "[" + std::string(s) + "]"; });
        });
        QCOMPARE(Shown(r.adapter.Text()), Shown("[one]\r\n[two]\r\n[three]\r\n"));
        r.edit.undo();
        QCOMPARE(Shown(r.adapter.Text()), Shown("one\r\ntwo\r\nthree\r\n"));
        r.adapter.Select(5, 5);  // "two\r\n"
        r.doc.RunOperation("Trimming", [](Lines& l, const ProgressFn&) { l = Lines{"2"}; });
        QCOMPARE(Shown(r.adapter.Text()), Shown("one\r\n2\r\nthree\r\n"));
        r.edit.undo();
        QCOMPARE(Shown(r.adapter.Text()), Shown("one\r\ntwo\r\nthree\r\n"));
    }

    void displayLinesFollowTheLayout() {
        Rig r;
        r.edit.show();
        r.adapter.SetText("short\r\n" + std::string(30, 'x') + " " + std::string(30, 'y') + " " +
                          std::string(30, 'z') + "\r\nlast\r\n");
        QCOMPARE(r.adapter.DisplayLineCount(), 3);
        QCOMPARE(QString::fromStdString(r.adapter.DisplayLine(2)), QString("last"));
        // Room for about 45 characters: each 31-character word fits, two do not.
        r.edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        int chars = QFontMetrics(r.edit.font()).horizontalAdvance('x');
        r.edit.resize(r.edit.width() - r.edit.viewport()->width() + 45 * chars, 300);
        QTRY_COMPARE(r.adapter.DisplayLineCount(), 5);
        QCOMPARE(QString::fromStdString(r.adapter.DisplayLine(1)), QString(30, 'x') + " ");
        QCOMPARE(QString::fromStdString(r.adapter.DisplayLine(2)), QString(30, 'y') + " ");
        QCOMPARE(r.adapter.DisplayLineStart(2), std::size_t{7 + 31});
        QCOMPARE(r.adapter.DisplayLineOf(7 + 31 + 5), 2);
        QCOMPARE(r.adapter.DisplayLineOf(0), 0);
    }
};

QTEST_MAIN(TextBoxAdapterTest)
#include "TextBoxAdapterTest.moc"
