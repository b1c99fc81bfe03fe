// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Reflow Book in the editor: one undo step, the results panel under the
// text, and a double click that selects the note's place in the result.

#include <QAction>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include "TestSupport.h"
#include "app/main/MainForm.h"
#include "app/panels/ReflowPanel.h"
#include "core/Editor.h"

using namespace varnel;

namespace {

// Three pages with a numbered head each and a word split between the first
// two.
std::string PagedBook() {
    std::string text;
    const char* body[] = {
        "   The morning was grey and the road was long, and",
        "the two travellers walked on in silence for a good",
        "while before either of them thought of speaking.",
        "   It was the elder who spoke first, and he spoke of",
        "the weather, as men will when they have something",
        "else on their minds and do not yet know how to come",
        "to it, and then he said that Mr. Wood-",
        "house had sent for them both before the winter.",
        "   The younger answered him shortly, for he was tired",
        "and cold, and he had not slept well in the little",
        "inn where they had passed the night among carters.",
        "   They came at last to the bridge over the river,",
        "where the water ran high and brown after the rains.",
    };
    for (int i = 0; i < 13; ++i) {
        if (i % 5 == 0) text += std::string(i ? "\f" : "") + "THE ROAD " + std::to_string(i / 5 + 3) + "\n\n";
        text += std::string(body[i]) + "\n";
    }
    return text;
}

}  // namespace

class ReflowPanelTest : public QObject {
    Q_OBJECT
private slots:
    void reflowFillsThePanelAndADoubleClickSelectsThePlace() {
        test::TempDir dir;
        TMainForm form(dir.path());
        form.show();
        form.editor().SetText(PagedBook());
        const std::string before = form.editor().Text();
        QVERIFY(form.ReflowResults() == nullptr);
        form.Action("EditReflowBook")->trigger();

        const std::string after = form.editor().Text();
        QVERIFY(after.find("THE ROAD") == std::string::npos);
        QVERIFY(after.find("Mr. Woodhouse had sent") != std::string::npos);
        ReflowPanel* panel = form.ReflowResults();
        QVERIFY(panel && panel->isVisible());
        QTableView* table = panel->table();
        const int rows = table->model()->rowCount();
        QVERIFY(rows >= 4);  // three heads, two form feeds, the split word
        int wordRow = -1;
        for (int r = 0; r < rows; ++r)
            if (table->model()->index(r, 2).data().toString() == "Woodhouse") wordRow = r;
        QVERIFY(wordRow >= 0);
        QCOMPARE(table->model()->index(wordRow, 0).data().toString(), QString("11"));

        // A double click selects the word in the reflowed text.
        const QModelIndex cell = table->model()->index(wordRow, 2);
        table->scrollTo(cell);
        const QRect rect = table->visualRect(cell);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(QString::fromStdString(form.editor().SelText()), QString("Woodhouse"));

        // One undo step takes it all back.
        form.TextBox->undo();
        QCOMPARE(form.editor().Text(), before);
    }
};

QTEST_MAIN(ReflowPanelTest)
#include "ReflowPanelTest.moc"
