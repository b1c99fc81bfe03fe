// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/panels/HtmlView.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace varnel {

namespace {

const QString kBodyStart = QStringLiteral("<BODY>\r\n");
const QString kBodyEnd = QStringLiteral("</BODY></HTML>");

// A body holding each thing the reader builds: a line end before the first
// paragraph, a line end inside one, plain paragraphs, a paragraph after an
// empty one, a line end after an empty one, and an empty one at the end. Qt reads it under
// the page's own header; the blocks it gives show the header changes none
// of the rules below, and lend their formats.
const QString kSampleBody = QStringLiteral(
    "<BR>\r\n<P>x<BR>\r\ny</P>\r\n<P>z</P>\r\n<P></P>\r\n<P>w</P>\r\n<P></P>\r\n<BR>\r\n<P>v</P>\r\n<P></"
    "P>\r\n"
    "</BODY></HTML>\r\n");

bool IsHtmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Whether Qt's HTML reader takes the '&' at the start of `at` for a
// character reference. It reads up to a ';' close by with no white space
// before it, and keeps the '&' as it is unless what lies between names a
// character ("&c." in a book, or "&c;", stays as it is). Qt itself says
// which names it knows, each asked once.
bool NamesCharacter(QStringView at) {
    qsizetype end = 1;
    for (; end < at.size() && end <= 10 && at[end] != u';'; ++end)
        if (at[end].isSpace()) return false;
    if (end >= at.size() || at[end] != u';' || end == 1) return false;
    const QString reference = at.left(end + 1).toString();
    static QHash<QString, bool> known;
    auto it = known.find(reference);
    if (it == known.end()) {
        QTextDocument probe;
        probe.setHtml(reference);
        it = known.insert(reference, probe.toPlainText() != reference);
    }
    return *it;
}

// The blocks Qt's HTML reader builds for such a page.
enum class BlockKind {
    Bare,            // a "<BR>" before the first paragraph
    Paragraph,       // "<P>" .. "</P>"
    AfterEmpty,      // a paragraph after an empty one, which makes no block
    TrailingEmpty,   // an empty paragraph at the end: an empty block
    BareAfterEmpty,  // a "<BR>" after an empty paragraph
};
constexpr int kKinds = 5;

struct Block {
    BlockKind kind;
    qsizetype start;  // in the text being built
};

// Reads the body the renderer writes into `text` (blocks joined by
// paragraph separators) and `blocks`. Qt's whitespace rules: a run of
// spaces, tabs and line ends is one space, dropped at the start of a block
// and after a line separator; "</P>" does not end its block, so the line end
// after it is the block's last space and a "<BR>" after it goes there too.
// An empty paragraph makes no block but marks the next, or is an empty
// block at the end; a "<BR>" after it is a block of its own, and the next
// paragraph is unmarked. Returns false for anything else: another tag, an
// entity, a control character, text outside a paragraph.
bool ReadBody(QStringView body, QString& text, std::vector<Block>& blocks) {
    text.reserve(body.size());
    bool afterSpace = true;  // a space here would be dropped
    bool open = false;       // inside "<P>" .. "</P>"
    const qsizetype n = body.size();
    qsizetype i = 0;
    // The last block is a paragraph with nothing in it yet.
    auto emptyParagraph = [&] {
        return !blocks.empty() && blocks.back().kind != BlockKind::Bare &&
               blocks.back().kind != BlockKind::BareAfterEmpty && text.size() == blocks.back().start;
    };
    auto openBlock = [&](BlockKind kind) {
        if (!blocks.empty()) text += QChar(QChar::ParagraphSeparator);
        blocks.push_back({kind, text.size()});
        afterSpace = true;
    };
    while (i < n) {
        const QChar c = body[i];
        if (c == u'<') {
            QStringView rest = body.mid(i);
            if (rest.startsWith(u"<P>")) {
                if (emptyParagraph())
                    blocks.back().kind = BlockKind::AfterEmpty;
                else
                    openBlock(BlockKind::Paragraph);
                open = true;
                i += 3;
            } else if (rest.startsWith(u"</P>")) {
                if (!open) return false;
                open = false;
                i += 4;
            } else if (rest.startsWith(u"<BR>")) {
                if (blocks.empty())
                    openBlock(BlockKind::Bare);
                else if (blocks.back().kind == BlockKind::Bare ||
                         blocks.back().kind == BlockKind::BareAfterEmpty)
                    return false;  // a second line end before the first paragraph or after an empty one
                else if (emptyParagraph())
                    blocks.back().kind = BlockKind::BareAfterEmpty;  // a block of its own
                text += QChar(QChar::LineSeparator);
                afterSpace = true;
                i += 4;
            } else if (rest.startsWith(kBodyEnd) && !open) {
                for (i += kBodyEnd.size(); i < n; ++i)
                    if (!IsHtmlSpace(body[i])) return false;
                break;
            } else {
                return false;
            }
        } else if (IsHtmlSpace(c)) {
            if (!afterSpace && !blocks.empty()) {
                text += u' ';
                afterSpace = true;
            }
            ++i;
        } else {
            if (!open || c.unicode() < 0x20) return false;
            if (c == u'&' && NamesCharacter(body.mid(i))) return false;
            const qsizetype from = i;
            while (i < n && body[i] != u'<' && body[i] != u'&' && !IsHtmlSpace(body[i]) &&
                   body[i].unicode() >= 0x20)
                ++i;
            if (i == from) ++i;  // a lone '&'
            text += body.mid(from, i - from);
            afterSpace = false;
        }
    }
    if (blocks.empty()) return false;
    if (emptyParagraph()) blocks.back().kind = BlockKind::TrailingEmpty;
    return true;
}

}  // namespace

bool RenderSimpleHtml(QTextDocument& doc, const QString& html) {
    const qsizetype bodyAt = html.indexOf(kBodyStart);
    // A header with a body tag of its own is no page of ours.
    if (bodyAt < 0 || QStringView(html).left(bodyAt).contains(u"<BODY", Qt::CaseInsensitive)) return false;
    QString text;
    std::vector<Block> blocks;
    if (!ReadBody(QStringView(html).mid(bodyAt + kBodyStart.size()), text, blocks)) return false;

    // The header read by Qt, with the sample body: the document-wide settings
    // stay, and the sample's blocks give the formats.
    const qsizetype headEnd = bodyAt + kBodyStart.size();
    doc.setHtml(html.left(headEnd) + kSampleBody);
    const QString ls(QChar(QChar::LineSeparator));
    const QString expected[] = {ls,
                                QStringLiteral("x") + ls + QStringLiteral("y "),
                                QStringLiteral("z "),
                                QStringLiteral("w "),
                                ls,
                                QStringLiteral("v "),
                                QString()};
    constexpr int kSampleBlocks = 7;
    if (doc.blockCount() != kSampleBlocks) return false;
    QTextBlock sample[kSampleBlocks];
    sample[0] = doc.begin();
    for (int k = 0; k < kSampleBlocks; ++k) {
        if (k > 0) sample[k] = sample[k - 1].next();
        if (sample[k].text() != expected[k]) return false;
    }
    // Formats by kind, in BlockKind's order.
    const QTextBlock byKind[kKinds] = {sample[0], sample[1], sample[3], sample[6], sample[4]};
    const QTextCharFormat textFormat = sample[1].begin().fragment().charFormat();
    for (int k : {0, 2, 3, 4, 5})
        if (sample[k].begin().fragment().charFormat() != textFormat) return false;
    for (int k : {2, 5})
        if (sample[k].blockFormat() != sample[1].blockFormat()) return false;
    QTextBlockFormat blockFormats[kKinds];
    QTextCharFormat blockChars[kKinds];
    for (int k = 0; k < kKinds; ++k) {
        blockFormats[k] = byKind[k].blockFormat();
        blockChars[k] = byKind[k].charFormat();
    }
    const int paragraph = static_cast<int>(BlockKind::Paragraph);

    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // Every block the text's paragraph separators open takes the first
    // block's formats: the paragraphs' ones; the few others are set after.
    cursor.setBlockFormat(blockFormats[paragraph]);
    cursor.setBlockCharFormat(blockChars[paragraph]);
    cursor.insertText(text, textFormat);
    QTextBlock block = doc.begin();
    for (const Block& b : blocks) {
        if (b.kind != BlockKind::Paragraph) {
            QTextCursor at(block);
            at.setBlockFormat(blockFormats[static_cast<int>(b.kind)]);
            at.setBlockCharFormat(blockChars[static_cast<int>(b.kind)]);
        }
        block = block.next();
    }
    cursor.endEditBlock();
    doc.setUndoRedoEnabled(undo);
    return true;
}

void RenderHtml(QTextDocument& doc, const QString& html) {
    if (!RenderSimpleHtml(doc, html)) doc.setHtml(html);
}

}  // namespace varnel
