// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "markup/RtfView.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace varnel {

namespace {

// Left, and any value not listed, maps to Qt::AlignLeft.
Qt::Alignment AlignmentOf(RtfAlign align) {
    switch (align) {
        case RtfAlign::Center:
            return Qt::AlignHCenter;
        case RtfAlign::Right:
            return Qt::AlignRight;
        case RtfAlign::Justify:
            return Qt::AlignJustify;
        case RtfAlign::Left:
            break;
    }
    return Qt::AlignLeft;
}

// Only the properties a run sets are written, so the others inherit the document's default font;
// 24 half points give 12.0 pt.
QTextCharFormat FormatOf(const RtfRun& run) {
    QTextCharFormat f;
    if (run.bold) f.setFontWeight(QFont::Bold);
    if (run.italic) f.setFontItalic(true);
    if (run.underline) f.setFontUnderline(true);
    if (run.halfPoints > 0) f.setFontPointSize(run.halfPoints / 2.0);
    return f;
}

}  // namespace

// Undo is turned off and the document cleared, so rendering replaces the content without building
// history. The first paragraph reuses the block that clear() leaves, so no empty block leads the
// document, and each later one opens a new block. A paragraph with no runs still yields a block.
void RenderRtfDocument(QTextDocument& doc, const RtfDocument& model) {
    doc.setUndoRedoEnabled(false);
    doc.clear();
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    bool first = true;
    for (const RtfParagraph& para : model.paragraphs) {
        QTextBlockFormat block;
        block.setAlignment(AlignmentOf(para.align));
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, QTextCharFormat());
        first = false;
        for (const RtfRun& run : para.runs)
            cursor.insertText(QString::fromUcs4(run.text.data(), static_cast<qsizetype>(run.text.size())),
                              FormatOf(run));
    }
    cursor.endEditBlock();
}

// The model is built and rendered in one call, so an RTF document and plain text take the same
// path.
void RenderRichText(QTextDocument& doc, std::string_view text) {
    RenderRtfDocument(doc, ReadRichText(text));
}

}  // namespace varnel
