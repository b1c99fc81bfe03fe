// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include "TestSupport.h"
#include "app/panels/RtfView.h"
#include "core/FileIO.h"

using namespace varnel;

namespace {

// The fragment holding `text`, which must lie within one fragment.
QTextFragment FragmentWith(const QTextDocument& doc, const QString& text) {
    // Walks every block and each fragment in it in document order and returns the first fragment
    // whose text contains `text`. A fragment is a run with one character format, so its format
    // describes all of `text` only when `text` does not straddle a format change.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text)) return it.fragment();
    // When nothing matches, an invalid default fragment comes back.
    return {};
}

// Returns the first block whose plain text contains `text`, or an invalid block when none does;
// used for paragraph-level formats such as alignment.
QTextBlock BlockWith(const QTextDocument& doc, const QString& text) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text().contains(text)) return b;
    return {};
}

// Reads a book fixture's raw bytes, so RenderRichText sees the file exactly as stored.
std::string Fixture(const char* name) {
    return ReadFileBytes(std::string(VARNEL_TEST_FIXTURES "/books/") + name);
}

}  // namespace

class RtfViewTest : public QObject {
    Q_OBJECT
private slots:
    // Both fixtures carry the same text; only the heading size differs, 18 points in one and 16 in
    // the other.
    void boldAndItalicFromFilesOfOtherPrograms_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("headingPoints");
        QTest::newRow("pandoc") << "sample-pandoc.rtf" << 18.0;
        QTest::newRow("LibreOffice") << "sample-libreoffice.rtf" << 16.0;
    }
    void boldAndItalicFromFilesOfOtherPrograms() {
        QFETCH(QString, file);
        QFETCH(double, headingPoints);
        QTextDocument doc;
        RenderRichText(doc, Fixture(file.toUtf8().constData()));
        // Four paragraphs: heading, two body paragraphs and the last line. The expected text holds
        // é as one code point and a literal ampersand, so the RTF escapes must come out decoded.
        QCOMPARE(doc.blockCount(), 4);
        QCOMPARE(
            doc.toPlainText(),
            QStringLiteral("Chapter One\n"
                           "The lamps were lit early in the old town, and the river ran high under the "
                           "bridge.\n"
                           "Mary Ann walked home to the caf\u00E9 by the long road. She did not hurry: the "
                           "evening was mild & still.\n"
                           "A last short line."));
        const QTextCharFormat heading = FragmentWith(doc, "Chapter One").charFormat();
        QCOMPARE(heading.fontWeight(), int(QFont::Bold));
        QCOMPARE(heading.fontPointSize(), headingPoints);
        // Requiring the fragment to be exactly "river" proves the italic run starts and ends at
        // the word, not merely that some italic run contains it.
        const QTextFragment river = FragmentWith(doc, "river");
        QCOMPARE(river.text(), QStringLiteral("river"));
        QVERIFY(river.charFormat().fontItalic());
        // "river" is italic but not bold and "high" is bold but not italic, so neither format may
        // leak into the other run.
        QVERIFY(river.charFormat().fontWeight() != QFont::Bold);
        const QTextFragment high = FragmentWith(doc, "high");
        QCOMPARE(high.text(), QStringLiteral("high"));
        QCOMPARE(high.charFormat().fontWeight(), int(QFont::Bold));
        QVERIFY(!high.charFormat().fontItalic());
        QVERIFY(!FragmentWith(doc, "The lamps").charFormat().fontItalic());
    }

    void alignmentUnderlineAndTable() {
        QTextDocument doc;
        RenderRichText(doc, Fixture("layout-libreoffice.rtf"));
        // Centered, right-aligned and justified paragraphs each keep their own alignment.
        QCOMPARE(BlockWith(doc, "Contents").blockFormat().alignment(), Qt::AlignHCenter);
        QCOMPARE(BlockWith(doc, "Signed").blockFormat().alignment(), Qt::AlignRight);
        QCOMPARE(BlockWith(doc, "Done.").blockFormat().alignment(), Qt::AlignJustify);
        // The table row comes out as one block whose cells are each followed by a tab.
        QCOMPARE(BlockWith(doc, "Chapter").text(), QStringLiteral("Chapter\tPage\t"));
        QVERIFY(FragmentWith(doc, "the editor").charFormat().fontUnderline());
        // Underlining must stop before "Signed".
        QVERIFY(!FragmentWith(doc, "Signed").charFormat().fontUnderline());
    }

    void lineBreakStaysInsideTheParagraph() {
        QTextDocument doc;
        // \line breaks inside the paragraph while \par starts a new one, so "one" and "two" share
        // the first block and "three" forms the second.
        RenderRichText(doc, "{\\rtf1 one\\line two\\par three}");
        QCOMPARE(doc.blockCount(), 2);
        // U+2028 is the line separator Qt keeps inside a block.
        QCOMPARE(doc.begin().text(), QStringLiteral("one\u2028two"));
    }

    // A text that is no RTF is put in directly: the document the plain-text
    // model gives.
    void textThatIsNoRtfAsItsModelDescribes() {
        // Inputs cover empty text, CR LF, lone CR and lone LF in several mixes, an embedded NUL
        // (the explicit length of 15 keeps it and what follows), valid multi-byte UTF-8 beside a
        // stray byte, and control characters.
        const std::string cases[] = {
            "",
            "one line",
            "two\r\nlines\r\n",
            "blank\r\n\r\n\r\nlines",
            "lone\rCR and lone\nLF\n",
            "final lone CR\r",
            "LF CR\n\r\r\n",
            std::string("a NUL\0 ends it", 15),
            "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D \xF0\x9F\x98\x80 and a stray \x93 byte",
            "tab\tform feed\x0C line separator\xE2\x80\xA8 end",
        };
        // Each input rendered directly must equal the rendering of its plain-text model: the same
        // raw text, which keeps block separators, and the same block count.
        for (const std::string& text : cases) {
            QTextDocument direct, model;
            RenderRichText(direct, text);
            RenderRtfDocument(model, PlainTextDocument(text));
            QVERIFY2(direct.toRawText() == model.toRawText(), test::Escaped(text).c_str());
            QCOMPARE(direct.blockCount(), model.blockCount());
            // Walks both documents in step; the equal block counts checked above keep `b` valid
            // while `a` is.
            for (QTextBlock a = direct.begin(), b = model.begin(); a.isValid(); a = a.next(), b = b.next()) {
                QVERIFY(a.blockFormat() == b.blockFormat());
                QVERIFY(a.charFormat() == b.charFormat());
                // Runs while either side has fragments left, and the assertion fails if one side
                // ends first, so fragment counts must match as well as each format.
                for (auto f = a.begin(), g = b.begin(); !f.atEnd() || !g.atEnd(); ++f, ++g)
                    QVERIFY(!f.atEnd() && !g.atEnd() &&
                            f.fragment().charFormat() == g.fragment().charFormat());
            }
        }
    }

    void textThatIsNoRtfIsShownUnchanged() {
        QTextDocument doc;
        // In text that is not RTF, braces and a control word stay literal and the lone byte 0xE9
        // shows as é. The CR LF pair gives a paragraph break, the doubled pair an empty paragraph
        // between, and the trailing pair no empty last line.
        RenderRichText(doc, "plain {\\b not bold}\r\n\r\ncaf\xE9\tend\r\n");
        QCOMPARE(doc.toPlainText(), QStringLiteral("plain {\\b not bold}\n\ncaf\u00E9\tend"));
        QVERIFY(FragmentWith(doc, "not bold").charFormat().fontWeight() != QFont::Bold);
        // Rendering leaves undo and redo off for the document.
        QVERIFY(!doc.isUndoRedoEnabled());
        // A second rendering replaces the first.
        RenderRichText(doc, "{\\rtf1 x}");
        // Only the second rendering's text remains.
        QCOMPARE(doc.toPlainText(), QStringLiteral("x"));
    }
};

QTEST_MAIN(RtfViewTest)
#include "RtfViewTest.moc"
