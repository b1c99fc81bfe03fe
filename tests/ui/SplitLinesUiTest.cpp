// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Split Lines through the real editor widget: the rows it splits at are the
// ones the widget's layout shows.
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "TestSupport.h"
#include "app/main/TextBoxAdapter.h"
#include "core/CommandTable.h"
#include "core/Document.h"

using namespace varnel;
using test::NullStatus;

namespace {

// Three 30-letter words joined by single spaces, 92 characters in all; at about 45 characters a
// row each word with its following space (31 characters) fits, but two words (62) do not, so the
// block wraps into three rows.
const std::string kParagraph = std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c');

// The members are built in declaration order, so the widget exists before the adapter wraps it,
// and the adapter and status exist before the document is made on them.
struct Rig {
    QPlainTextEdit edit;
    TextBoxAdapter adapter{&edit};
    NullStatus status;
    Document doc{adapter, status};
    TConfig settings;
    std::string dataDir;

    // Passing true wraps at the widget's width and false never wraps; the widget is shown so that
    // its layout runs and the display rows exist.
    explicit Rig(bool wrap) {
        QFont mono("DejaVu Sans Mono");
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(12);
        edit.setFont(mono);
        edit.setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        edit.show();
        // Room for about 45 characters: each 31-character word fits, two do not.
        int chars = QFontMetrics(edit.font()).horizontalAdvance('x');
        // The outer width minus the viewport's width is what the frame and scroll bar take, so
        // adding 45 character widths leaves a viewport of exactly 45 characters of the monospace
        // font.
        edit.resize(edit.width() - edit.viewport()->width() + 45 * chars, 300);
    }
    // The caption must name a table entry, since the lookup's result is dereferenced without a
    // check.
    void Run() {
        CommandContext ctx{settings, dataDir, adapter};
        RunTextCommand(doc, *FindCommandByCaption("Split Lines"), ctx);
    }
};

// Escaping makes CR and LF readable in comparison failures.
QString Shown(const std::string& bytes) { return QString::fromStdString(test::Escaped(bytes)); }

}  // namespace

class SplitLinesUiTest : public QObject {
    Q_OBJECT
private slots:
    // The 3000-line book leaves block 2000 unlaid after SetText (checked below), so figures
    // counted while it is still unlaid show that progress is reported during the row count, not
    // only after it.
    void progressShowsWhileTheRowsAreLaidOut() {
        // A status bar that notes each figure and whether line 2000 of the book
        // had its rows laid out yet.
        struct Watch : NullStatus {
            QPlainTextEdit* edit = nullptr;
            int beforeLayoutEnds = 0, figures = 0;
            void SetPanel(int panel, const std::string&) override {
                if (panel != 2) return;
                ++figures;
                // Only panel 2 counts, and a line count of 0 means block 2000 has not been laid
                // out yet.
                if (edit->document()->findBlockByNumber(2000).layout()->lineCount() == 0) ++beforeLayoutEnds;
            }
        };
        QPlainTextEdit edit;
        TextBoxAdapter adapter{&edit};
        Watch watch;
        watch.edit = &edit;
        Document doc{adapter, watch};
        edit.resize(400, 300);
        edit.show();
        std::string book;
        for (int i = 0; i < 3000; ++i) book += kParagraph + "\r\n";
        adapter.SetText(book + "last");
        QCOMPARE(edit.document()->findBlockByNumber(2000).layout()->lineCount(), 0);
        TConfig settings;
        std::string dataDir;
        CommandContext ctx{settings, dataDir, adapter};
        RunTextCommand(doc, *FindCommandByCaption("Split Lines"), ctx);
        QVERIFY2(watch.beforeLayoutEnds >= 50, qPrintable(QString::number(watch.beforeLayoutEnds)));
        QVERIFY(watch.figures > watch.beforeLayoutEnds);
    }

    // Without wrapping each block is one row, so no line breaks are added.
    void wrapOffLeavesTheText() {
        Rig r(false);
        std::string text = "first\r\n" + kParagraph + "\r\nlast\r\n";
        r.adapter.SetText(text);
        r.Run();
        QCOMPARE(Shown(r.adapter.Text()), Shown(text));
    }

    void wrapOnMakesEveryRowALine() {
        Rig r(true);
        r.adapter.SetText("first\r\n" + kParagraph + "\r\nlast\r\n");
        // This waits for the layout to settle: 5 rows are "first", the three rows of the
        // paragraph, and "last"; the empty block after the final CR LF is not counted.
        QTRY_COMPARE(r.adapter.DisplayLineCount(), 5);
        r.Run();
        // Each row becomes its own line and keeps its trailing space.
        QCOMPARE(Shown(r.adapter.Text()), Shown("first\r\n" + std::string(30, 'a') + " \r\n" + std::string(30, 'b') +
                                                " \r\n" + std::string(30, 'c') + "\r\nlast\r\n"));
    }

    void selectionOfTwoRowsSplitsOnlyBetweenThem() {
        Rig r(true);
        r.adapter.SetText("first\r\n" + kParagraph + "\r\nlast\r\n");
        QTRY_COMPARE(r.adapter.DisplayLineCount(), 5);
        // "first\r\n" is 7 bytes, so the selection starts at the a's, and 62 = 31 + 31 covers the
        // a row and the b row; the c row stays joined to the b row.
        r.adapter.Select(7, 62);  // the rows of a's and b's
        r.Run();
        QCOMPARE(Shown(r.adapter.Text()), Shown("first\r\n" + std::string(30, 'a') + " \r\n" + std::string(30, 'b') +
                                                " " + std::string(30, 'c') + "\r\nlast\r\n"));
        // A single undo restores the text, so the command is one undo step.
        r.edit.undo();
        QCOMPARE(Shown(r.adapter.Text()), Shown("first\r\n" + kParagraph + "\r\nlast\r\n"));
    }
};

QTEST_MAIN(SplitLinesUiTest)
#include "SplitLinesUiTest.moc"
