// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <random>

#include "SelectionCases.h"
#include "TestSupport.h"
#include "app/main/TextBoxAdapter.h"
#include "core/Document.h"
#include "core/FileIO.h"
#include "core/TextRules.h"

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

QString Shown(const std::string& bytes) {
    return QString::fromStdString(test::Escaped(bytes));
}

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

    // A whole-text write changes only where the texts differ, and gives the
    // document a whole write would give, undone and redone as one step.
    void writesOnlyTheDifferences() {
        struct Case {
            const char* name;
            std::string before, after;
        };
        const std::string emoji = "\xF0\x9F\x98\x80", e = "\xC3\xA9", quote = "\xE2\x80\x9C";
        const std::vector<Case> cases = {
            {"one line changed", "a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n"},
            {"every line changed", "ab\r\n\r\ncd", "AB\r\n\r\nCD"},
            {"line added at the start", "b\r\nc", "a\r\nb\r\nc"},
            {"first line removed", "x\r\na", "a"},
            {"last line removed", "a\r\nb", "a"},
            {"last line added", "a", "a\r\nb"},
            {"final line end added", "a\r\nb", "a\r\nb\r\n"},
            {"final line end removed", "a\r\nb\r\n", "a\r\nb"},
            {"blank lines removed at the end", "a\r\n\r\n\r\n", "a"},
            {"paragraphs joined", "one\r\ntwo\r\n\r\nthree\r\nfour\r\n", "one two\r\n\r\nthree four\r\n"},
            {"lines split", "one two three\r\n\r\nfour five\r\n",
             "one\r\ntwo\r\nthree\r\n\r\nfour\r\nfive\r\n"},
            {"everything to nothing", "a\r\nb\r\n", ""},
            {"nothing to something", "", "a\r\nb"},
            {"a character beyond the BMP changed", "x" + emoji + "y\r\nz", "x" + emoji + "Y\r\nz"},
            {"differences inside a character", e + "\r\n" + quote, "\xC3\xA8\r\n\xE2\x80\x9D"},
            {"a CR LF pair kept whole", "a\r\nb", "a\r\r\nb"},
            {"a byte that is no UTF-8", "\x93quoted\x94\r\nx", "\x93Quoted\x94\r\nx"},
            {"no equal line anywhere", "1\r\n2\r\n3\r\n4", "5\r\n6\r\n7"},
        };
        std::vector<Case> all = cases;
        // Seeded random edits of random short texts: lines changed, added,
        // removed, joined and split, with characters beyond ASCII.
        std::mt19937 random(30);
        const std::vector<std::string> words = {"a", "bc", "def", "", " ", e, quote, emoji, "\xE9"};
        auto line = [&] {
            std::string l;
            for (int k = static_cast<int>(random() % 4); k-- > 0;) l += words[random() % words.size()];
            return l;
        };
        for (int c = 0; c < 300; ++c) {
            std::vector<std::string> lines(random() % 8);
            for (auto& l : lines) l = line();
            std::vector<std::string> edited = lines;
            for (int k = static_cast<int>(random() % 4); k-- > 0;) {
                const std::size_t at = edited.empty() ? 0 : random() % edited.size();
                switch (random() % 4) {
                    case 0:
                        edited.insert(edited.begin() + static_cast<long>(at), line());
                        break;
                    case 1:
                        if (!edited.empty()) edited.erase(edited.begin() + static_cast<long>(at));
                        break;
                    case 2:
                        if (!edited.empty()) edited[at] = line();
                        break;
                    case 3:
                        if (at + 1 < edited.size()) {
                            edited[at] += " " + edited[at + 1];
                            edited.erase(edited.begin() + static_cast<long>(at) + 1);
                        }
                        break;
                }
            }
            auto join = [&](const std::vector<std::string>& ls) {
                std::string t;
                for (std::size_t k = 0; k < ls.size(); ++k) t += (k ? "\r\n" : "") + ls[k];
                return t + (random() % 2 ? "\r\n" : "");
            };
            all.push_back({"random", join(lines), join(edited)});
        }
        for (const Case& c : all) {
            const std::string name =
                c.name + (" " + test::Escaped(c.before) + " -> " + test::Escaped(c.after));
            Rig r, whole;
            // What a whole write gives: the oracle.
            whole.adapter.LoadText(c.before);
            const std::string before = whole.adapter.Text();
            whole.adapter.LoadText(c.after);
            const std::string after = whole.adapter.Text();
            r.adapter.LoadText(c.before);
            r.adapter.SetText(c.after);
            QVERIFY2(r.adapter.Text() == after, name.c_str());
            QVERIFY2(r.edit.toPlainText() == whole.edit.toPlainText(), name.c_str());
            QVERIFY2(r.edit.document()->isUndoAvailable() == (before != after), name.c_str());
            r.adapter.Undo();  // one step takes it all back
            QVERIFY2(r.adapter.Text() == before, name.c_str());
            QVERIFY2(!r.edit.document()->isUndoAvailable(), name.c_str());
            r.adapter.Redo();
            QVERIFY2(r.adapter.Text() == after, name.c_str());
        }

        // The lines a write leaves as they were are not touched.
        Rig r;
        r.adapter.SetText("keep\r\nchange\r\nkeep\r\n\r\njoin\r\nthese\r\n\r\nkeep");
        std::vector<int> revisions;
        for (QTextBlock b = r.edit.document()->begin(); b.isValid(); b = b.next())
            revisions.push_back(b.revision());
        r.adapter.SetText("keep\r\nCHANGE\r\nkeep\r\n\r\njoin these\r\n\r\nkeep");
        std::vector<int> now;
        for (QTextBlock b = r.edit.document()->begin(); b.isValid(); b = b.next())
            now.push_back(b.revision());
        QCOMPARE(now.size(), std::size_t{7});
        for (int k : {0, 2, 3, 5, 6})
            QCOMPARE(now[static_cast<std::size_t>(k)], revisions[static_cast<std::size_t>(k + (k > 4))]);
        QVERIFY(now[1] != revisions[1]);
    }

    // A command that changes most lines of a large text gives the widget a
    // new document; undo and redo walk back and forth through the shown
    // documents' own steps and the documents themselves, as one history.
    void wholeTextWritesAsNewDocuments() {
        Rig r;
        std::string book;
        for (int k = 0; k < 6000; ++k) book += "line " + std::to_string(k) + "\r\n";
        r.adapter.LoadText(book);
        int changes = 0;
        r.adapter.SetChangeHandler([&] {
            ++changes;
            r.doc.TextBoxChange();
        });
        r.adapter.Select(0, 0);
        r.adapter.ReplaceSelection("typed ");  // a step inside the first document
        const std::string typed = "typed " + book;
        QTextDocument* first = r.edit.document();
        r.adapter.Select(typed.find("line 1500\r\n") + 3, 0);
        QCOMPARE(r.edit.textCursor().blockNumber(), 1500);
        r.doc.SetModified(false);  // saved
        const std::uint64_t revision = r.adapter.Revision();
        changes = 0;

        auto bracket = [](Lines& l, const ProgressFn&) {
            MapLines(l, [](std::string_view s) { return "[" + std::string(s) + "]"; });
        };
        r.doc.RunOperation("Converting", bracket);
        Lines expected = SplitLines(typed);
        bracket(expected, nullptr);
        const std::string upper = JoinLines(expected);
        QTextDocument* second = r.edit.document();
        QVERIFY(second != first);
        QCOMPARE(Shown(r.adapter.Text()), Shown(upper));
        QCOMPARE(r.edit.textCursor().blockNumber(), 1500);
        QCOMPARE(changes, 1);
        QVERIFY(r.doc.Modified);
        QVERIFY(r.adapter.Revision() != revision);

        struct Step {
            const char* name;
            bool undo;
            const std::string& text;
            QTextDocument* shown;
        };
        const Step steps[] = {
            {"undo the command", true, typed, first},       {"undo the typing", true, book, first},
            {"redo the typing", false, typed, first},       {"redo the command", false, upper, second},
            {"undo the command again", true, typed, first},
        };
        for (const Step& step : steps) {
            r.doc.SetModified(false);
            changes = 0;
            const std::uint64_t before = r.adapter.Revision();
            step.undo ? r.adapter.Undo() : r.adapter.Redo();
            QVERIFY2(r.adapter.Text() == step.text, step.name);
            QVERIFY2(r.edit.document() == step.shown, step.name);
            QVERIFY2(changes == 1 && r.doc.Modified && r.adapter.Revision() != before, step.name);
        }
        QVERIFY(r.adapter.CanRedo());
        QVERIFY(r.adapter.CanUndo());

        // A new change drops what Redo would have gone forward to.
        r.adapter.Select(0, 0);
        r.adapter.ReplaceSelection("x");
        QVERIFY(!r.adapter.CanRedo());
        r.adapter.Redo();
        QCOMPARE(Shown(r.adapter.Text()), Shown("x" + typed));

        // The font set while another document was shown is the one shown.
        r.doc.RunOperation("Converting", [](Lines& l, const ProgressFn&) {
            MapLines(l, [](std::string_view s) { return "(" + std::string(s) + ")"; });
        });
        QVERIFY(r.edit.document() != first);
        QFont font = r.edit.font();
        font.setPixelSize(17);
        r.edit.setFont(font);
        r.adapter.Undo();
        QCOMPARE(r.edit.document(), first);
        QCOMPARE(r.edit.document()->defaultFont().pixelSize(), 17);

        // Opening another book leaves nothing to undo or redo.
        r.adapter.LoadText("other");
        QVERIFY(!r.adapter.CanUndo());
        QVERIFY(!r.adapter.CanRedo());
    }

    // The documents to go back to stay within their budget: the oldest go,
    // the last command can always be undone, and what is kept undoes to
    // the exact texts.
    void pastDocumentsWithinTheirBudget() {
        Rig r;
        std::string book;
        for (int k = 0; k < 6000; ++k) book += "line " + std::to_string(k) + "\r\n";
        r.adapter.LoadText(book);
        const std::size_t perDocument = static_cast<std::size_t>(r.edit.document()->characterCount());
        // Room for two past documents, not three (every text is as long).
        r.adapter.SetPastDocumentsBudget(2 * perDocument + perDocument / 2);
        auto command = [&r](char letter) {
            r.doc.RunOperation("Converting", [letter](Lines& l, const ProgressFn&) {
                MapLines(l, [letter](std::string_view s) { return letter + std::string(s.substr(1)); });
            });
        };
        std::vector<std::string> texts{r.adapter.Text()};
        for (int k = 1; k <= 5; ++k) {
            command(static_cast<char>('a' + k));
            texts.push_back(r.adapter.Text());
            QCOMPARE(texts[k].size(), texts[0].size());
        }
        // Back two documents, to the third command's text, and no further.
        for (int k = 4; k >= 3; --k) {
            QVERIFY(r.adapter.CanUndo());
            r.adapter.Undo();
            QVERIFY2(r.adapter.Text() == texts[static_cast<std::size_t>(k)], std::to_string(k).c_str());
        }
        QVERIFY(!r.adapter.CanUndo());
        for (int k = 4; k <= 5; ++k) {
            r.adapter.Redo();
            QVERIFY2(r.adapter.Text() == texts[static_cast<std::size_t>(k)], std::to_string(k).c_str());
        }
        // A budget of nothing still keeps the last command's document.
        r.adapter.SetPastDocumentsBudget(0);
        command('z');
        QVERIFY(r.adapter.Text() != texts[5]);
        r.adapter.Undo();
        QVERIFY(r.adapter.Text() == texts[5]);
        QVERIFY(!r.adapter.CanUndo());
    }

    // A script's several writes, one of them a new document, are one step.
    void scriptStepWithANewDocument_data() {
        QTest::addColumn<bool>("keep");
        QTest::newRow("kept") << true;
        QTest::newRow("dropped, the text put back first") << false;
    }
    void scriptStepWithANewDocument() {
        QFETCH(bool, keep);
        {
            Rig r;
            std::string book;
            for (int k = 0; k < 5000; ++k) book += "w" + std::to_string(k) + "\r\n";
            r.adapter.LoadText(book);
            r.adapter.Select(0, 0);
            r.adapter.ReplaceSelection("a");
            const std::string before = r.adapter.Text();
            r.adapter.BeginUndoStep();
            std::string all = before;
            for (char& c : all)
                if (c == 'w') c = 'W';
            QTextDocument* first = r.edit.document();
            r.adapter.SetText(all);
            QVERIFY(r.edit.document() != first);
            r.adapter.Select(0, 0);
            r.adapter.ReplaceSelection("b");
            if (!keep) {
                r.adapter.Undo();
                r.adapter.Undo();
            }
            r.adapter.EndUndoStep(keep);
            QVERIFY(!r.adapter.CanRedo());
            if (keep) {
                QCOMPARE(Shown(r.adapter.Text().substr(0, 8)), Shown("baW0\r\nW1"));
                r.adapter.Undo();
            }
            QCOMPARE(Shown(r.adapter.Text()), Shown(before));
            r.adapter.Undo();  // the typed "a": the step took one step
            QCOMPARE(Shown(r.adapter.Text()), Shown(book));
            QVERIFY(!r.adapter.CanUndo());
        }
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

    // Rows counted without laying a block out (a short block in a font
    // whose characters advance alike) agree with the laid-out blocks, near
    // the edge, with wide characters from a fallback font and with tabs.
    void rowsCountedWithoutLayoutAgree() {
        Rig r;
        r.edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        r.edit.show();
        const int chars = QFontMetrics(r.edit.font()).horizontalAdvance('x');
        r.edit.resize(r.edit.width() - r.edit.viewport()->width() + 40 * chars, 300);
        QVERIFY(QTest::qWaitForWindowExposed(&r.edit));
        std::string text;
        // One character each: mostly letters and spaces, now and then a
        // wide one, a tab or a curly quote; 32 to 47 of them a line.
        const std::vector<std::string> pieces = {"x",  "x",           "x", "x", " ", "\xE4\xB8\xAD",
                                                 "\t", "\xE2\x80\x9C"};
        std::mt19937 random(7);
        for (int line = 0; line < 400; ++line) {
            const int length = 32 + static_cast<int>(random() % 16);
            for (int k = 0; k < length; ++k)
                text += pieces[random() % 20 < 18 ? random() % 5 : 5 + random() % 3];
            text += "\r\n";
        }
        r.adapter.SetText(text);
        const int counted = r.adapter.DisplayLineCount();
        int laidOut = 0;
        for (QTextBlock b = r.edit.document()->begin(); b.isValid(); b = b.next()) {
            r.edit.document()->documentLayout()->blockBoundingRect(b);
            laidOut += std::max(1, b.layout()->lineCount());
        }
        QCOMPARE(counted, laidOut - 1);  // the empty block after the last line end is no row
        QVERIFY(counted > 400);          // some lines do wrap
        QVERIFY(counted < 800);
    }

    // Long blocks wrapped on the font's grid, without a layout, break where
    // the layout breaks them: a novel's paragraphs joined into lines, and
    // lines made to meet the edge cases of breaking (hyphens, slashes,
    // runs of spaces at the edge, curly quotes and dashes, accented
    // letters, a word wider than a row), at many widths.
    void rowsWrappedOnTheGridBreakWhereTheLayoutDoes() {
        std::string book = ReadFileBytes(VARNEL_TEST_FIXTURES "/books/pride-and-prejudice-1-24.txt");
        std::string text;
        std::size_t at = 0;
        while (at < book.size()) {
            std::size_t end = book.find("\n\n", at);
            if (end == std::string::npos) end = book.size();
            std::string paragraph = book.substr(at, end - at);
            std::replace(paragraph.begin(), paragraph.end(), '\n', ' ');
            text += paragraph + "\r\n";
            at = end + 2;
        }
        for (int copy = 0; copy < 4; ++copy)
            for (const std::string& line : kMadeLines)
                text += std::string(copy * 3, 'w') + " " + line + "\r\n";
        CompareRowsWithTheLayout(text, {21, 40, 57, 64, 75, 88, 101, 137}, true);
    }

    // The made lines alone at every width from 12 to 72 characters: each
    // break opportunity inside a word meets the edge of a row.
    void madeLinesBreakWhereTheLayoutDoesAtEveryWidth() {
        std::string text;
        for (const std::string& line : kMadeLines) text += line + "\r\n";
        std::vector<int> widths;
        for (int chars = 12; chars <= 72; ++chars) widths.push_back(chars);
        CompareRowsWithTheLayout(text, widths, false);
    }

private:
    static inline const std::string kMadeLines[] = {
        "well-known, self-evident; and/or either/or http://example.org/a/long/path/to/somewhere/else",
        "spaces     at        the    edge              of             rows                  many times "
        "over",
        "\xE2\x80\x9C"
        "Curly,\xE2\x80\x9D she said\xE2\x80\x94twice\xE2\x80\x94\xE2\x80\x98"
        "and "
        "again\xE2\x80\x99 "
        "\xE2\x80\xA6 caf\xC3\xA9 na\xC3\xAFve r\xC3\xB4le \xC2\xBFqu\xC3\xA9? (1,000.50) [note] {x} 3-4 "
        "a--b",
        "Supercalifragilisticexpialidociousandthensomemorelettersthatmakeawordwiderthananyrowcouldhold "
        "ends",
        "_Italics_ don't e.g.,Mr.Darcy's (see p.12)--\xE2\x80\x9CQuoted!\xE2\x80\x9D\xE2\x80\x93"
        "dash 10-20 -lead x-(y) [a]b {c}d 'e'f ok?yes 1.5.2,3;4:5",
        "page-10 ch-3a well--known ----shire \xC3\xA9t\xC3\xA9-\xC3\xA9t\xC3\xA9 co-op's (re-)do "
        "\xE2\x80\x9Cto-morrow\xE2\x80\x9D x-_y_ a_b-c 9-a-9",
        "   leading spaces then words words words words words words words words words words words words",
        "trailing spaces then words words words words words words words words words words words words    "
        "  ",
    };

    // Every row the adapter reads from `text` at each width (in characters
    // of the font, and a part of one) is the row the layout sets; with
    // `mostUnlaid`, most long blocks were counted without a layout.
    void CompareRowsWithTheLayout(const std::string& text, const std::vector<int>& widths, bool mostUnlaid) {
        Rig r;
        r.edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        r.edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        r.edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.edit));
        r.adapter.SetText(text);
        QTextDocument* doc = r.edit.document();
        for (int chars : widths) {
            // A width of some characters and a part of one.
            const int width = chars * QFontMetrics(r.edit.font()).horizontalAdvance('x') + chars % 5;
            r.edit.resize(r.edit.width() - r.edit.viewport()->width() + width, 300);
            QTRY_COMPARE(r.edit.viewport()->width(), width);
            doc->documentLayout()->documentSize();  // the relayout for the width is done
            for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) b.layout()->clearLayout();
            const int rows = r.adapter.DisplayLineCount();
            const QString where = QString("a row of %1 characters").arg(chars);
            if (mostUnlaid) {
                // Most long blocks were not laid out to count their rows.
                int wrapped = 0, unlaid = 0;
                for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
                    if (b.length() > chars + 1) {
                        ++wrapped;
                        unlaid += b.layout()->lineCount() == 0;
                    }
                QVERIFY2(
                    unlaid * 10 > wrapped * 8,
                    qPrintable(where + QString(": %1 of %2 blocks not laid out").arg(unlaid).arg(wrapped)));
            }
            // Each row as the layout has it.
            int row = 0;
            for (QTextBlock b = doc->begin(); b.isValid() && b != doc->lastBlock(); b = b.next()) {
                doc->documentLayout()->blockBoundingRect(b);
                QTextLayout* layout = b.layout();
                for (int i = 0; i < std::max(1, layout->lineCount()); ++i, ++row) {
                    const QString expected =
                        layout->lineCount()
                            ? b.text().mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength())
                            : b.text();
                    const QString shown = QString::fromStdString(r.adapter.DisplayLine(row));
                    QVERIFY2(shown == expected,
                             qPrintable(where + ": \"" + shown + "\" for \"" + expected + "\""));
                    QCOMPARE(r.adapter.DisplayLineOf(r.adapter.DisplayLineStart(row)), row);
                }
            }
            QCOMPARE(rows, row);
        }
    }
};

QTEST_MAIN(TextBoxAdapterTest)
#include "TextBoxAdapterTest.moc"
