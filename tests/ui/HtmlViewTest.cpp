// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>

#include "TestSupport.h"
#include "app/main/AnsiCodec.h"
#include "app/panels/HtmlView.h"
#include "core/FileIO.h"
#include "formats/Renderers.h"

using namespace varnel;

namespace {

// Everything the preview shows of a document, block by block: text, block
// and character formats, and each fragment with its format.
void CompareDocuments(const QTextDocument& got, const QTextDocument& want) {
    // The title exists only for the header that holds a TITLE element; for the other two headers
    // both titles should be equal, since neither page sets one.
    QCOMPARE(got.metaInformation(QTextDocument::DocumentTitle),
             want.metaInformation(QTextDocument::DocumentTitle));
    // Frame formats are compared as property maps, because operator== also weighs the order in
    // which properties were set.
    QVERIFY(got.rootFrame()->frameFormat().properties() == want.rootFrame()->frameFormat().properties());
    // The block counts must match first, because the loop below walks only the expected document's
    // blocks and advances both cursors together.
    QCOMPARE(got.blockCount(), want.blockCount());
    QTextBlock g = got.begin(), w = want.begin();
    // The expected document drives the walk; n numbers the block for failure messages.
    for (int n = 0; w.isValid(); ++n, g = g.next(), w = w.next()) {
        // Failure label: the block number and at most 60 characters of the expected text, in UTF-8
        // for QVERIFY2.
        const QByteArray where = "block " + QByteArray::number(n) + ": " + w.text().left(60).toUtf8();
        QVERIFY2(g.text() == w.text(), where + " | got: " + g.text().left(60).toUtf8());
        // Formats compare by their properties (== also compares the order
        // in which they were set, which nothing shows).
        QVERIFY2(g.blockFormat().properties() == w.blockFormat().properties(), where);
        // The block's own character format, which still carries formatting when a block has no
        // fragments.
        QVERIFY2(g.charFormat().properties() == w.charFormat().properties(), where);
        auto gf = g.begin(), wf = w.begin();
        // Fragments are also walked by the expected side; gf is checked before each read, so a
        // missing fragment fails instead of reading past the end.
        for (; !wf.atEnd(); ++gf, ++wf) {
            QVERIFY2(!gf.atEnd(), where);
            QVERIFY2(gf.fragment().text() == wf.fragment().text(), where);
            QVERIFY2(gf.fragment().charFormat().properties() == wf.fragment().charFormat().properties(),
                     where);
        }
        // The rendered block must not hold more fragments than the expected one.
        QVERIFY2(gf.atEnd(), where);
    }
    // A final check on the whole plain text, newlines included.
    QCOMPARE(got.toPlainText(), want.toPlainText());
}

}  // namespace

class HtmlViewTest : public QObject {
    Q_OBJECT
private slots:
    // The page Save As HTML writes for a text, read by our reader and by
    // Qt's: the same document, and our reader takes ordinary texts.
    void sameDocumentAsQtsReader_data() {
        QTest::addColumn<QByteArray>("text");
        // ownReading is what RenderSimpleHtml should return for the page: true when our reader
        // takes it, false when it declines and Qt's reader must render it.
        QTest::addColumn<bool>("ownReading");
        QTest::newRow("generated book") << QByteArray::fromStdString(test::MakeBook(300000)) << true;
        QTest::newRow("a novel's first chapters")
            << QByteArray::fromStdString(
                   ReadFileBytes(VARNEL_TEST_FIXTURES "/books/pride-and-prejudice-1-24.txt"))
            << true;
        QTest::newRow("spaces, tabs, indents")
            << QByteArray("  lead  two\t\tspaces \r\n  indented line\r\n\r\n\tnext para  \r\nend ") << true;
        QTest::newRow("three line ends between paragraphs")
            << QByteArray("a\r\n\r\n\r\nb\r\n\r\n\r\nc\r\n") << true;
        QTest::newRow("text starting with a line end") << QByteArray("\r\nfirst\r\n\r\nsecond") << true;
        QTest::newRow("lone ampersands, greater-than, tilde")
            << QByteArray("AT & T > x &\r\na~b ~ c") << true;
        QTest::newRow("Windows-1252 letters and non-breaking space")
            << QByteArray("caf\xe9 \xa0 \x93quoted\x94 \x80\r\n") << true;
        QTest::newRow("empty text") << QByteArray() << true;
        QTest::newRow("empty paragraphs")
            << QByteArray("a\r\n\r\n\r\n\r\nb\r\n\r\n\r\n\r\n\r\n\r\nc\r\n\r\n") << true;
        QTest::newRow("a line end after an empty paragraph") << QByteArray("a\r\n\r\n\r\n\r\n\r\nb") << true;
        QTest::newRow("a line end after two empty paragraphs")
            << QByteArray("a\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nb\r\n\r\n\r\n\r\n\r\n") << true;
        // Rows marked false hold markup, entities or control characters, which our reader should
        // decline.
        QTest::newRow("tags in the text") << QByteArray("an <I>italic</I> word") << false;
        QTest::newRow("ampersands that name no character")
            << QByteArray("&c. and &c; &c.,\r\n&c.\r\n& ; &; &nosuchname; &toolongtobeaname;") << true;
        QTest::newRow("entity") << QByteArray("fish &amp; chips") << false;
        QTest::newRow("entity without letters") << QByteArray("&#233; &#x41;") << false;
        QTest::newRow("HTML already") << QByteArray("<P>own <B>page</B></P>") << false;
        QTest::newRow("control character") << QByteArray("bell \x07 here") << false;
    }
    void sameDocumentAsQtsReader() {
        QFETCH(QByteArray, text);
        QFETCH(bool, ownReading);
        // The shipped header, one with a title, none at all.
        for (const char* header : {"", "<HTML>\r\n<HEAD>\r\n<TITLE>My book</TITLE>\r\n</HEAD>\r\n", "-"}) {
            test::TempDir dir;
            std::string dataDir = VARNEL_TEST_DATA_DIR;
            if (header[0] == '-') {
                dataDir = dir.path();
            } else if (*header) {
                WriteFileAtomic(dir.File("header.htm"), header);
                dataDir = dir.path();
            }
            // TextToHtml returns bytes; DecodeAnsi turns them into the QString both readers take.
            const QString html = DecodeAnsi(TextToHtml(text.toStdString(), dataDir));
            QTextDocument want;
            want.setHtml(html);
            QTextDocument got;
            // The target starts with other paragraphs and bold text, so a render that leaves old
            // content or formats behind fails the comparison.
            got.setHtml("<P>what the page held before</P><P><B>bold</B></P>");
            QCOMPARE(RenderSimpleHtml(got, html), ownReading);
            if (!ownReading) RenderHtml(got, html);
            CompareDocuments(got, want);
            // QVERIFY failures inside CompareDocuments return only from that helper, so the test
            // stops here rather than running the remaining headers.
            if (QTest::currentTestFailed()) return;
        }
    }
};

QTEST_MAIN(HtmlViewTest)
#include "HtmlViewTest.moc"
