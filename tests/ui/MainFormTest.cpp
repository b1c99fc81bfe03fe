// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>

#include "TestSupport.h"
#include "app/main/MainForm.h"
#include "core/CommandTable.h"
#include "core/Errors.h"
#include "core/FileIO.h"

using namespace varnel;

// Each private slot is run by Qt Test as one test case. Each case builds its own TMainForm on a
// fresh test::TempDir, so no settings or header files carry over from one case to the next.
class MainFormTest : public QObject {
    Q_OBJECT
private:
    // Lists a menu as the user sees it, so a whole menu can be compared as one string list. Hidden
    // actions are dropped, a separator becomes "-" and a submenu entry gets " >" appended. For
    // example, the Document menu reads {"&Text", ..., "-", "&Encoding >", "&Line Ends >"}.
    static QStringList Items(QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions()) {
            if (!a->isVisible()) continue;  // not shown
            if (a->isSeparator())
                out << "-";
            else if (a->menu())
                out << a->text() + " >";
            else
                out << a->text();
        }
        return out;
    }

private slots:
    // Checks the state straight after construction, before any FormActivate call reads settings.
    void startState() {
        test::TempDir dir;
        TMainForm form(dir.path());
        QCOMPARE(form.windowTitle(), QString("Varnel"));
        QCOMPARE(form.PageControl1->currentIndex(), 0);
        QCOMPARE(form.PageControl1->tabText(0), QString("Edit"));
        QCOMPARE(form.PageControl1->tabText(1), QString("Preview"));
        // Panel 0 is empty while the text type is checked. documentTypeRadioGroup shows it reading
        // "RTF" once that type is chosen.
        QCOMPARE(form.Panel(0)->text(), QString());
        QCOMPARE(form.Panel(1)->text(), QString("Idle"));
        QCOMPARE(form.Panel(2)->text(), QString());
        // Panel 3 joins the encoding name and the line-end name. These match the DocCp1252 and
        // DocCrLf actions checked below.
        QCOMPARE(form.Panel(3)->text(), QString("Windows-1252 CR LF"));
        QVERIFY(!form.Action("DocUTF8")->isChecked());
        QVERIFY(form.Action("DocCp1252")->isChecked());
        QVERIFY(form.Action("DocCrLf")->isChecked());
        QCOMPARE(form.document().encoding(), Encoding::Windows1252);
        // Action6 is the word-wrap toggle (see wordWrapToggles). Its checked state agrees with the
        // WidgetWidth wrap mode asserted further down.
        QVERIFY(form.Action("Action6")->isChecked());
        QVERIFY(form.Action("DocTypeText")->isChecked());
        QVERIFY(!form.Action("DocTypeHTM")->isChecked());
        QVERIFY(!form.document().Modified);
        QCOMPARE(form.TextBox->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // 2 is the value before any varnel.ini is read; activationReadsSettingsAndShowsTheEditPage
        // shows FormActivate replacing it.
        QCOMPARE(form.Settings.NumSpaces, 2);
    }

    // Every row of the command table: the window built its action with the
    // row's shortcut, tool tip (the hint before a "|") and status
    // tip (the hint after it, or the whole hint).
    void everyActionCarriesItsRowsShortcutAndHint() {
        test::TempDir dir;
        TMainForm form(dir.path());
        // Walks the whole table, so a row whose action is missing fails here with the row's name
        // as the message.
        for (const CommandDef& c : CommandTable()) {
            const QString name = QString::fromLatin1(c.name);
            QAction* a = form.Action(c.name);
            QVERIFY2(a, qPrintable(name));
            const std::string hint = c.hint;
            // find takes the first bar and rfind the last. So hint "A|B" gives tip "A" and status
            // "B"; hint "A" gives "A" for both; hint "A|B|C" gives tip "A" and status "C"; and
            // "|B" gives an empty tip, which is skipped below.
            const auto bar = hint.find('|');
            const std::string tip = hint.substr(0, bar);
            const std::string status = bar == std::string::npos ? hint : hint.substr(hint.rfind('|') + 1);
            // Without a tip of its own an action shows its text as the tip.
            if (!tip.empty()) {
                // Prefixing the row name to both sides makes a failing comparison print which
                // action is wrong.
                QCOMPARE(name + ": " + a->toolTip(), name + ": " + QString::fromLatin1(tip.c_str()));
            }
            QCOMPARE(name + ": " + a->statusTip(), name + ": " + QString::fromLatin1(status.c_str()));
            // The table string is also passed through QKeySequence, so both sides are compared in
            // the same PortableText form.
            QCOMPARE(name + ": " + a->shortcut().toString(QKeySequence::PortableText),
                     name + ": " +
                         QKeySequence(QString::fromLatin1(c.shortcut)).toString(QKeySequence::PortableText));
            // A non-empty table shortcut that QKeySequence cannot parse would make both texts
            // above empty and pass. This line catches that case, because the action would then
            // have no shortcut while the row has one.
            QCOMPARE(a->shortcut().isEmpty(), *c.shortcut == '\0');
        }
        // Two rows spelled out, so the table above cannot agree with itself
        // on wrong values.
        QCOMPARE(form.Action("Action10")->shortcut(), QKeySequence("Ctrl+J"));
        QCOMPARE(form.Action("Action35")->toolTip(), QString("Indent Paragraphs Using Tab or Spaces."));
    }

    void theEditorHasTheFocusWhenTheWindowOpens() {
        test::TempDir dir;
        TMainForm form(dir.path());
        form.show();
        // Waiting for activation is needed because focusWidget names the focused widget only once
        // the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.TextBox));
    }

    void menusInOrder() {
        test::TempDir dir;
        TMainForm form(dir.path());
        QStringList titles;
        // Titles keep their "&" mnemonics, as menu action texts do.
        for (QAction* a : form.menuBar()->actions()) titles << a->text();
        QCOMPARE(titles, QStringList({"&File", "&Edit", "&Document", "&Paragraphs", "&Lines", "T&ags",
                                      "&Characters", "Chec&k", "F&ormat", "&Tools", "&Help"}));
        // Indexes the top-level menus by position, so the title order checked above fixes which
        // menu each index means.
        auto menu = [&](int i) { return form.menuBar()->actions()[i]->menu(); };
        QCOMPARE(Items(menu(0)), QStringList({"&New", "&Open...", "-", "&Save", "Save &As...",
                                              "Book &Details...", "-", "E&xit"}));
        QCOMPARE(Items(menu(1)),
                 QStringList({"&Undo", "&Redo", "-", "&Cut", "C&opy", "&Paste", "-", "&Find", "&Replace",
                              "&Select All", "-", "Spell Check", "-", "Reflow &Book",
                              "Remove Page Furni&ture", "Join Split &Words"}));
        QCOMPARE(Items(menu(2)),
                 QStringList({"&Text", "&Html", "&Rich Text", "-", "&Encoding >", "&Line Ends >"}));
        // actions() counts hidden actions too, unlike Items. Index 4 is the Encoding submenu
        // because index 3 is the separator; a hidden action placed before it would shift this
        // index.
        QCOMPARE(Items(menu(2)->actions()[4]->menu()),
                 QStringList({"&UTF-8", "UTF-8 with &BOM", "UTF-16 &LE", "UTF-16 B&E", "&Windows-1252"}));
        QCOMPARE(Items(menu(2)->actions()[5]->menu()), QStringList({"CR &LF", "L&F", "&CR"}));
        QCOMPARE(Items(menu(3)), QStringList({"&Join Lines", "J&oin Quotes", "-", "&Split Lines", "-",
                                              "&Remove Blank Lines", "R&emove Extra Blank Lines", "-",
                                              "&Indent", "&UnIndent", "-", "&Add CR After Paragraph"}));
        QCOMPARE(Items(menu(4)), QStringList({"&Trim Spaces", "-", "R&emove Numeric",
                                              "&Delete Initial Numeric", "De&lete Trailing Numeric"}));
        QCOMPARE(Items(menu(5)),
                 QStringList({"&Convert >", "&Strip HTML Tags", "S&trip RTF Tags", "Strip Te&xt Tags"}));
        QCOMPARE(Items(menu(5)->actions()[0]->menu()),
                 QStringList({"&Rtf 2 Html", "R&tf 2 Text", "-", "&Html 2 Rtf", "Ht&ml 2 Text", "-",
                              "T&ext 2 Html", "Te&xt 2 Rtf"}));
        QCOMPARE(Items(menu(6)),
                 QStringList({"&Conv Extended Ascii", "&Delete Extended Ascii", "-", "&Remove Extra Spaces",
                              "-", "To &Uppercase", "&To Lowercase", "T&o Sentence Case", "&Invert Case", "-",
                              "&Single 2 Double Quotes"}));
        QCOMPARE(Items(menu(7)),
                 QStringList({"&Quotes", "S&cannos", "&Hyphen Variants", "&Encoding", "S&pelling", "-",
                              "&Next Finding", "Pre&vious Finding", "Check &Again", "&Ignore Finding",
                              "E&xport Findings...", "-", "&Repair Encoding"}));
        QCOMPARE(Items(menu(8)), QStringList({"&Word Wrap", "-", "&Font..."}));
        QCOMPARE(Items(menu(9)), QStringList({"&Add Conversion", "&Preferences", "-", "&Recipes..."}));
        QCOMPARE(Items(menu(10)), QStringList({"&Help", "&About"}));

        QStringList tools;
        // The toolbar is listed by objectName, the same command-table names that form.Action looks
        // up; separators become "-".
        for (QAction* a : form.ActionToolBar1->actions()) tools << (a->isSeparator() ? "-" : a->objectName());
        QCOMPARE(tools, QStringList({"Action5",  "FileOpen2", "FileSave2", "-",        "Action1",  "Action2",
                                     "Action3",  "-",         "Action24",  "Action25", "-",        "Action10",
                                     "Action28", "Action34",  "Action18",  "-",        "Action11", "Action12",
                                     "-",        "Action13",  "Action35",  "-",        "Action14", "Action15",
                                     "Action17", "Action19",  "-",         "Action20", "Action21", "Action22",
                                     "Action31"}));
    }

    // The changed-document question as the user sees it: Save (the
    // default), Don't Save and Cancel (Escape).
    void closeAsksOnlyWhenChanged() {
        test::TempDir dir;
        TMainForm form(dir.path());
        form.show();
        // With no change made, close() returns true without putting up a question.
        QVERIFY(form.close());

        // The same form is shown again and reused, now with a change typed into the editor.
        form.show();
        QTest::keyClicks(form.TextBox, "x");
        QVERIFY(form.document().Modified);
        QStringList buttons;
        QString question, title, defaultButton;
        // close() blocks inside the message box's modal loop, so the answer has to be queued
        // before close is called. The zero-delay timer fires inside that loop, records what the
        // box shows, and then presses Escape or clicks the button whose text matches.
        auto answerWith = [&](const QString& chosen) {
            // chosen is copied because answerWith's parameter is gone by the time the timer fires.
            // The other captures are locals that outlive the box.
            QTimer::singleShot(0, [&, chosen] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                // With no modal message box up, nothing is recorded, so the comparisons after
                // close fail rather than pass silently.
                if (!box) return;
                title = box->windowTitle();
                question = box->text();
                buttons.clear();
                for (QAbstractButton* b : box->buttons()) buttons << b->text();
                defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
                if (chosen == "Escape") {
                    QTest::keyClick(box, Qt::Key_Escape);
                    return;
                }
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == chosen) b->click();
            });
        };
        answerWith("Escape");
        // Escape acts as Cancel: close returns false and the window stays visible.
        QVERIFY(!form.close());
        QCOMPARE(title, QString("Document Changed"));
        QCOMPARE(question, QString("This Document Has Changed, Are you sure?"));
        // Sorted so the comparison does not depend on the order the box returns its buttons. '&'
        // sorts before 'C' and 'C' before 'D', which gives the order below.
        buttons.sort();
        QCOMPARE(buttons, QStringList({"&Save", "Cancel", "Do&n't Save"}));
        QCOMPARE(defaultButton, QString("&Save"));
        QVERIFY(form.isVisible());
        // Don't Save closes without writing anything.
        answerWith("Do&n't Save");
        QVERIFY(form.close());
    }

    void shortcutsReachTheirCommands() {
        test::TempDir dir;
        TMainForm form(dir.path());
        form.show();
        // Shortcuts reach their actions only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.editor().SetText("one\r\ntwo\r\n\r\nThree\r\n");
        form.TextBox->setFocus();
        // Ctrl+J is Action10's shortcut (checked in everyActionCarriesItsRowsShortcutAndHint). The
        // two lines of the first paragraph become "one two", and the blank line and "Three" are
        // kept.
        QTest::keyClick(form.TextBox, Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(QString::fromStdString(form.editor().Text()), QString("one two\r\n\r\nThree\r\n"));
        QCOMPARE(form.Panel(2)->text(), QString());  // the figure goes when the command ends
        // A single Ctrl+Z restores the text from before the whole join, so the command is one undo
        // step.
        QTest::keyClick(form.TextBox, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(QString::fromStdString(form.editor().Text()), QString("one\r\ntwo\r\n\r\nThree\r\n"));
    }

    void statusPanelsStayWhileAHintShows() {
        test::TempDir dir;
        TMainForm form(dir.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.editor().SetText("one\r\ntwo\r\n");
        // The pointer enters the Join Lines button, as it rests there after
        // the click, and the command runs: at its write-back the state word
        // and the figure are on show.
        QWidget* button = form.ActionToolBar1->widgetForAction(form.Action("Action10"));
        // No real pointer exists offscreen, so the enter event is sent straight to the toolbar
        // button. The hint area then shows Action10's status tip.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(button, &enter);
        QCOMPARE(form.HintArea()->text(), QString("Join Split Lines"));
        // A QStatusBar message would cover its normal widgets, so the hint must go to HintArea and
        // leave currentMessage empty.
        QVERIFY(form.statusBar()->currentMessage().isEmpty());
        QStringList seen;
        // The change handler runs when the command writes its result back to the editor. At that
        // moment it samples panels 1 and 2, recording "hidden" for a panel not on show.
        form.document().editor().SetChangeHandler([&] {
            for (int i = 1; i < 3; ++i)
                seen << (form.Panel(i)->isVisible() ? form.Panel(i)->text() : "hidden");
        });
        form.Action("Action10")->trigger();
        // The state word "Joining" and the figure "0%" are both visible at write-back.
        QCOMPARE(seen, QStringList({"Joining", "0%"}));
        for (int i = 0; i < 4; ++i) QVERIFY(form.Panel(i)->isVisible());
        // A menu item's hint shows there too.
        QStatusTipEvent tip("Trim Right Spaces");
        // Sent to the menu bar as a hovered menu item would send it.
        QCoreApplication::sendEvent(form.menuBar(), &tip);
        QCOMPARE(form.HintArea()->text(), QString("Trim Right Spaces"));
        QVERIFY(form.Panel(1)->isVisible());
    }

    void longLinesScrollSidewaysWithoutWordWrap() {
        test::TempDir dir;
        TMainForm form(dir.path());
        form.resize(600, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A single 2000-character line is far wider than the 600-pixel window.
        form.editor().SetText(std::string(2000, 'x') + "\r\n");
        form.Action("Action6")->trigger();  // word wrap off
        // Lets the editor lay the text out again and set the scroll bar's range before it is
        // checked.
        QCoreApplication::processEvents();
        QVERIFY(form.TextBox->horizontalScrollBar()->isVisible());
        QVERIFY(form.TextBox->horizontalScrollBar()->maximum() > 0);
    }

    void busyCursorWhileThePreviewRenders() {
        test::TempDir dir;
        TMainForm form(dir.path());
        form.editor().SetText("Some text\r\n");
        int busy = 0, changes = 0;
        QStringList states;
        // The rendered page arrives in the browser while the cursor is busy
        // and the status bar says what is going on, not "Idle".
        QObject::connect(form.TXTPreview, &QPlainTextEdit::textChanged, [&] {
            ++changes;
            if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
                ++busy;
            states << form.Panel(1)->text();
        });
        // No waiting follows this line, so the page is rendered during the tab switch itself.
        form.PageControl1->setCurrentIndex(1);
        QVERIFY(changes > 0);
        // busy equal to changes means every change to the preview happened under the wait cursor.
        QCOMPARE(busy, changes);
        QCOMPARE(states.front(), QString("Previewing"));
        // Once rendering ends, the override cursor is removed and panel 1 returns to "Idle".
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(form.Panel(1)->text(), QString("Idle"));
    }

    // The Preview page is made again only when what it shows would differ:
    // the text, the document type or the header template changed.
    void previewIsRemadeOnlyWhenItsSourceChanges() {
        test::TempDir dir;
        TMainForm form(dir.path());
        form.editor().SetText("Some text\r\n");
        // Shows the Preview page, takes the QTextDocument it displays, then returns to Edit. Equal
        // pointers mean no new page was built. The auto* parameter lets it take both the
        // QPlainTextEdit text view and the HTML browser.
        auto preview = [&](auto* view) {
            form.PageControl1->setCurrentIndex(1);
            const QTextDocument* shown = view->document();
            form.PageControl1->setCurrentIndex(0);
            return shown;
        };
        const QTextDocument* first = preview(form.TXTPreview);
        QCOMPARE(preview(form.TXTPreview), first);  // unchanged: the same page
        form.editor().SetText("Other text\r\n");
        const QTextDocument* second = preview(form.TXTPreview);
        QVERIFY(second != first);
        QVERIFY(form.TXTPreview->toPlainText().contains("Other text"));
        // Typed and undone: the same text, but a change came and went.
        form.TextBox->undo();
        const QTextDocument* third = preview(form.TXTPreview);
        QVERIFY(third != second);
        QVERIFY(form.TXTPreview->toPlainText().contains("Some text"));

        // With the HTML type, the page appears in HTMPreview instead.
        form.SetDocType(DocType::HTM);
        const QTextDocument* html = preview(form.HTMPreview);
        QVERIFY(form.HTMPreview->toPlainText().contains("Some text"));
        QCOMPARE(preview(form.HTMPreview), html);
        // Rewriting header.htm in the data folder changes the HTML page, so it is rebuilt though
        // text and type are unchanged.
        WriteFileAtomic(dir.File("header.htm"), "<HTML><HEAD><TITLE>Changed</TITLE></HEAD>\r\n");
        QVERIFY(preview(form.HTMPreview) != html);
        QVERIFY(form.HTMPreview->toPlainText().contains("Some text"));
        // Back to the text type, the text unchanged: its page as it was.
        form.SetDocType(DocType::TXT);
        // The text page built before the HTML detour was kept and is shown again as the same
        // object.
        QCOMPARE(preview(form.TXTPreview), third);
    }

    // A browser lays its page out to the end in timer steps after the first
    // screen, shown or not. A page not shown (another view, or the Edit
    // page) is not laid out meanwhile; shown again, the text unchanged, it is
    // the same page at the same reading place, and the layout goes on.
    void hiddenPreviewIsNotLaidOut() {
        test::TempDir dir;
        TMainForm form(dir.path());
        form.resize(600, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        std::string text;
        // 4000 paragraphs, each followed by a blank line, so laying the page out to its end takes
        // several timer steps.
        for (int i = 0; i < 4000; ++i) text += "Paragraph " + std::to_string(i) + " of the book.\r\n\r\n";
        form.editor().SetText(text);
        form.SetDocType(DocType::HTM);
        // The last block has lines only once layout has reached it.
        const auto laidOutToEnd = [](const QTextDocument* page) {
            return page->lastBlock().layout()->lineCount() > 0;
        };
        // The block at the view's top-left corner stands for the reading place.
        const auto topBlock = [](QTextBrowser* view) {
            return view->cursorForPosition(QPoint(0, 0)).block().blockNumber();
        };

        // Shown: laid out to the end a while after the first screen.
        QElapsedTimer clock;
        clock.start();
        form.PageControl1->setCurrentIndex(1);
        // A QPointer becomes null if the page is deleted, which the later QVERIFY(page) checks
        // rely on.
        QPointer<QTextDocument> page = form.HTMPreview->document();
        // Right after the switch, only the first screen has been laid out.
        QVERIFY(!laidOutToEnd(page));
        QTRY_VERIFY(laidOutToEnd(page));
        // At least 100 ms. The later waits of three times this value would let a page finish if
        // its layout were still going on while hidden.
        const int layoutTime = std::max<int>(100, clock.elapsed());
        form.PageControl1->setCurrentIndex(0);
        QCOMPARE(form.HTMPreview->document(), page.data());  // laid out already: kept as it is
        QVERIFY(laidOutToEnd(page));

        // A new page, read half way down, then the text type shown.
        form.editor().SetText(text + "The end.\r\n");
        form.PageControl1->setCurrentIndex(1);
        page = form.HTMPreview->document();
        // Moves the cursor to the middle block and scrolls to it. The top > 100 check confirms the
        // view really moved down.
        form.HTMPreview->setTextCursor(QTextCursor(page->findBlockByNumber(page->blockCount() / 2)));
        form.HTMPreview->ensureCursorVisible();
        const int top = topBlock(form.HTMPreview);
        QVERIFY(top > 100);
        form.PageControl1->setCurrentIndex(0);
        // Switching type while Edit is current; Preview then shows the text view inside
        // PreviewSheet.
        form.SetDocType(DocType::TXT);
        form.PageControl1->setCurrentIndex(1);
        QVERIFY(form.TXTPreview->isVisibleTo(form.PreviewSheet));
        QVERIFY(form.TXTPreview->toPlainText().endsWith("The end."));
        // After three layout times the HTML page still exists but is not laid out to its end, so
        // layout stopped while it was not shown.
        QTest::qWait(3 * layoutTime);
        QVERIFY(page);
        QVERIFY(!laidOutToEnd(page));
        QVERIFY(form.HTMPreview->document() != page);

        // Back to HTML: the same page at the same place, laid out on.
        form.PageControl1->setCurrentIndex(0);
        form.SetDocType(DocType::HTM);
        form.PageControl1->setCurrentIndex(1);
        // Text unchanged, so the paused page comes back as the same object and at the same top
        // block.
        QCOMPARE(form.HTMPreview->document(), page.data());
        QVERIFY(form.HTMPreview->toPlainText().contains("The end."));
        QCOMPARE(topBlock(form.HTMPreview), top);
        QCOMPARE(form.Panel(1)->text(), QString("Idle"));
        QCOMPARE(form.Panel(2)->text(), QString());  // no figure once it is there
        // Once shown again, the layout goes on to the end.
        QTRY_VERIFY(laidOutToEnd(page));

        // The Edit page shown before the layout's end: none meanwhile.
        form.PageControl1->setCurrentIndex(0);
        // Different from the previous text (no "The end."), so a new page is built.
        form.editor().SetText(text);
        form.PageControl1->setCurrentIndex(1);
        page = form.HTMPreview->document();
        form.PageControl1->setCurrentIndex(0);
        QTest::qWait(3 * layoutTime);
        QVERIFY(page);
        QVERIFY(!laidOutToEnd(page));
        form.PageControl1->setCurrentIndex(1);
        QCOMPARE(form.HTMPreview->document(), page.data());
        // The page kept is the new, unfinished one for the shorter text, not the earlier finished
        // page.
        QVERIFY(!form.HTMPreview->toPlainText().contains("The end."));
    }

    void wordWrapToggles() {
        test::TempDir dir;
        TMainForm form(dir.path());
        // Each trigger flips both the checked state and the wrap mode; a second trigger restores
        // WidgetWidth.
        form.Action("Action6")->trigger();
        QCOMPARE(form.TextBox->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(!form.Action("Action6")->isChecked());
        form.Action("Action6")->trigger();
        QCOMPARE(form.TextBox->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(form.Action("Action6")->isChecked());
    }

    void fontDialog() {
        test::TempDir dir;
        TMainForm form(dir.path());
        const QFont start = form.TextBox->font();
        QString offered;
        // AskFont stands in for the font dialog. It gets the font by reference and returns whether
        // the user accepted.
        form.AskFont = [&](QFont& f) {
            offered = f.family();
            f.setPointSize(14);
            return false;  // cancelled
        };
        form.Action("Action7")->trigger();
        // The hook is offered the family actually in use (QFontInfo), not just the family that was
        // requested.
        QCOMPARE(offered, QFontInfo(start).family());
        // The size set on f before returning false does not reach the editor.
        QCOMPARE(form.TextBox->font(), start);
        form.AskFont = [](QFont& f) {
            f.setPointSize(14);
            f.setItalic(true);
            return true;
        };
        form.Action("Action7")->trigger();
        QCOMPARE(form.TextBox->font().pointSize(), 14);
        QVERIFY(form.TextBox->font().italic());
    }

    void documentTypeRadioGroup() {
        test::TempDir dir;
        TMainForm form(dir.path());
        // Triggering one type action unchecks the others, and panel 0 shows the type's name.
        form.Action("DocTypeRTF")->trigger();
        QVERIFY(form.Action("DocTypeRTF")->isChecked());
        QVERIFY(!form.Action("DocTypeText")->isChecked());
        QCOMPARE(form.Panel(0)->text(), QString("RTF"));
        QCOMPARE(form.document().docType(), DocType::RTF);
        // SetDocType updates the checked action as well, not only the document.
        form.SetDocType(DocType::HTM);
        QVERIFY(form.Action("DocTypeHTM")->isChecked());
        QVERIFY(!form.Action("DocTypeRTF")->isChecked());
    }

    void activationReadsSettingsAndShowsTheEditPage() {
        test::TempDir dir;
        TMainForm form(dir.path());
        // Preview is made current first, so the return to Edit is visible.
        form.PageControl1->setCurrentIndex(1);
        // The file is written after construction, so the value 7 can only come from FormActivate
        // reading it.
        WriteFileAtomic(dir.File("varnel.ini"), "[Indent]\r\nNumSpaces=7\r\n");
        form.FormActivate();
        QCOMPARE(form.Settings.NumSpaces, 7);
        QCOMPARE(form.PageControl1->currentIndex(), 0);
    }

    void errorsFromCommandsAreShownAndTheProgramGoesOn() {
        test::TempDir dir;
        TMainForm form(dir.path());
        QStringList shown, details;
        // ShowError stands in for the message box. ErrorDetails is read inside the hook, so it
        // must already be set when ShowError is called.
        form.ShowError = [&](const QString& text) {
            shown << text;
            details << form.ErrorDetails;
        };
        // Guarded catches the exception, reports it and returns, so the test goes on to the next
        // call.
        form.Guarded([] { throw EWriteError("Unable to write to /x/varnel.ini", "Permission denied"); });
        // The message is a byte string with one non-ASCII byte. The expected QString is built from
        // a two-byte UTF-8 sequence, so the byte text is converted before it is shown.
        form.Guarded([] { throw EConvertError("'caf\xE9' is not a valid integer value"); });
        QCOMPARE(shown, QStringList({"Unable to write to /x/varnel.ini",
                                     QString::fromUtf8("'caf\xC3\xA9' is not a valid integer value")}));
        // The system's reason goes beneath the message, as the box's
        // informative text; an error without one has none.
        QCOMPARE(details, QStringList({"Permission denied", ""}));
    }

    void clipboardCommands() {
        test::TempDir dir;
        TMainForm form(dir.path());
        form.editor().SetText("alpha beta\r\n");
        // Select takes a start and a length, so this selects "alpha".
        form.editor().Select(0, 5);
        form.Action("Action2")->trigger();  // Copy
        // "alpha beta\r\n" is 12 characters, so start 12 with length 0 puts the caret at the end.
        form.editor().Select(12, 0);
        form.Action("Action3")->trigger();  // Paste
        QCOMPARE(QString::fromStdString(form.editor().Text()), QString("alpha beta\r\nalpha"));
        // Selects "alpha " with its space, leaving "beta\r\nalpha" after Cut.
        form.editor().Select(0, 6);
        form.Action("Action1")->trigger();  // Cut
        QCOMPARE(QString::fromStdString(form.editor().Text()), QString("beta\r\nalpha"));
        form.editor().Select(0, 0);
        form.Action("Action1")->trigger();  // Cut with nothing selected does nothing
        QCOMPARE(QString::fromStdString(form.editor().Text()), QString("beta\r\nalpha"));
        form.Action("Action4")->trigger();
        // Select All selects "beta\r\nalpha", 11 characters with CR and LF counted separately, so
        // SelLength equals Text().size().
        QCOMPARE(form.editor().SelLength(), form.editor().Text().size());
    }
};

// Creates the QApplication and runs every private slot in declaration order. The .moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
