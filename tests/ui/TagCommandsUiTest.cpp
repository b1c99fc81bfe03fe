// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The Tags menu's nine commands through the real editor widget: each works on
// the selection only, leaves the text around it alone, and is one undo step.
#include <QPlainTextEdit>
#include <QTest>

#include "TestSupport.h"
#include "app/main/TextBoxAdapter.h"
#include "core/CommandTable.h"
#include "core/Document.h"

using namespace varnel;
using test::NullStatus;

namespace {

// The tag lists are parallel: index 0 is bold and index 1 is italic, and each format lists its
// opening tag and then its closing tag for each name.
struct Rig {
    QPlainTextEdit edit;
    TextBoxAdapter adapter{&edit};
    NullStatus status;
    Document doc{adapter, status};
    TConfig settings;
    std::string dataDir;

    Rig() {
        settings.TagNames = {"Bold", "Italic"};
        settings.HtmlTags = {"<b>", "</b>", "<i>", "</i>"};
        settings.RtfTags = {"{\\b ", "}", "\\i ", "\\i0 "};
        settings.TxtTags = {"[b]", "[/b]", "_", "_"};
    }
    void Run(const char* caption) {
        CommandContext ctx{settings, dataDir, adapter};
        RunTextCommand(doc, *FindCommandByCaption(caption), ctx);
    }
};

QString Shown(const std::string& bytes) { return QString::fromStdString(test::Escaped(bytes)); }

}  // namespace

class TagCommandsUiTest : public QObject {
    Q_OBJECT
private slots:
    void eachCommandChangesTheSelectionOnlyAndUndoesInOneStep() {
        // The text before and after the selection holds tags in every format, plus a byte above
        // ASCII, so any change outside the selection shows in the comparison.
        const std::string before = "<b>x</b> [b]x[/b]\r\n";
        const std::string after = "\r\n{\\b y} \\i z\\i0  \xE9\r\n<i>end</i>\r\n";
        struct Case {
            const char* caption;
            std::string selected, result;
        };
        // Html 2 Rtf and Text 2 Html match tags regardless of case, Strip HTML Tags decodes
        // character entities, and Strip RTF Tags drops \* groups and control words.
        const Case cases[] = {
            {"Rtf 2 Html", "a {\\b bold} and \\i it\\i0 .\r\n", "a <b>bold</b> and <i>it</i>.\r\n"},
            {"Html 2 Rtf", "a <b>bold</B> and <I>it</i>.", "a {\\b bold} and \\i it\\i0 ."},
            {"Rtf 2 Text", "{\\b bold}\r\n\\i it\\i0 ", "[b]bold[/b]\r\n_it_"},
            {"Html 2 Text", "<b>bold</b> <i>it</i>", "[b]bold[/b] _it_"},
            {"Text 2 Html", "[B]bold[/b] _it_", "<b>bold</b> </i>it</i>"},
            {"Text 2 Rtf", "[b]bold[/b]\r\n", "{\\b bold}\r\n"},
            {"Strip Text Tags", "[b]bold[/b] _it_ <b>", "bold it <b>"},
            {"Strip HTML Tags", "<p class=x>caf&#233; &amp; <i>tea</i>&hellip;</p>\r\n\r\n",
             "caf\xE9 & tea...\r\n\r\n"},
            {"Strip RTF Tags", "{\\*\\gen x}\\pard bold \\b0 {\\i it}\\par\r\nnext}",
             "bold \r\nnext"},
        };
        for (const Case& c : cases) {
            // Each case gets a fresh widget and document, so no undo history carries from one case
            // into the next.
            Rig r;
            // The Windows-1252 texts above as the document holds them.
            const std::string whole = test::Ansi(before + c.selected + after);
            r.adapter.SetText(whole);
            // Clearing the stacks after loading leaves only the command's own steps, so after one
            // undo none should be left.
            r.edit.document()->clearUndoRedoStacks();
            // Offsets are taken from the converted texts, because the conversion can change byte
            // lengths where characters are above ASCII.
            r.adapter.Select(test::Ansi(before).size(), test::Ansi(c.selected).size());
            r.Run(c.caption);
            QVERIFY2(r.adapter.Text() == test::Ansi(before + c.result + after),
                     qPrintable(QString(c.caption) + ": " + Shown(r.adapter.Text())));
            r.edit.undo();
            QCOMPARE(Shown(r.adapter.Text()), Shown(whole));
            QVERIFY2(!r.edit.document()->isUndoAvailable(), c.caption);  // it was one step
        }
    }
};

QTEST_MAIN(TagCommandsUiTest)
#include "TagCommandsUiTest.moc"
