// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/panels/RtfView.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "app/main/AnsiCodec.h"
#include "core/LineEnds.h"

namespace varnel {

namespace {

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

QTextCharFormat FormatOf(const RtfRun& run) {
    QTextCharFormat f;
    if (run.bold) f.setFontWeight(QFont::Bold);
    if (run.italic) f.setFontItalic(true);
    if (run.underline) f.setFontUnderline(true);
    if (run.halfPoints > 0) f.setFontPointSize(run.halfPoints / 2.0);
    return f;
}

}  // namespace

void RenderRtfDocument(QTextDocument& doc, const RtfDocument& model) {
    doc.setUndoRedoEnabled(false);
    doc.clear();
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // Text of one format goes in with one insertion, paragraph separators
    // included: a book of plain paragraphs is a single call, not one per
    // paragraph.
    QString pending;
    QTextCharFormat pendingFormat;
    const RtfRun* pendingRun = nullptr;
    auto flush = [&] {
        if (!pending.isEmpty()) cursor.insertText(pending, pendingFormat);
        pending.clear();
    };
    for (std::size_t p = 0; p < model.paragraphs.size(); ++p) {
        if (p > 0) pending += QChar(QChar::ParagraphSeparator);
        for (const RtfRun& run : model.paragraphs[p].runs) {
            if (!pendingRun || !run.SameFormat(*pendingRun)) {
                flush();
                pendingFormat = FormatOf(run);
            }
            pendingRun = &run;
            pending += QString::fromUcs4(run.text.data(), static_cast<qsizetype>(run.text.size()));
        }
    }
    flush();
    QTextBlock block = doc.begin();
    for (const RtfParagraph& para : model.paragraphs) {
        if (para.align != RtfAlign::Left) {
            QTextBlockFormat format;
            format.setAlignment(AlignmentOf(para.align));
            QTextCursor(block).setBlockFormat(format);
        }
        block = block.next();
    }
    cursor.endEditBlock();
}

void RenderRichText(QTextDocument& doc, std::string_view text) {
    if (IsRtfDocument(text)) return RenderRtfDocument(doc, ReadRtf(text));
    // A text that is no RTF is the document PlainTextDocument describes, a
    // paragraph a line in the default format, inserted without building the
    // model (a book's characters as 32-bit units, then again as a string).
    // As SplitLines reads lines: a NUL ends the text, and a final line end
    // starts no empty line.
    text = BeforeNul(text);
    if (text.ends_with("\r\n"))
        text.remove_suffix(2);
    else if (text.ends_with('\r') || text.ends_with('\n'))
        text.remove_suffix(1);
    doc.setUndoRedoEnabled(false);
    doc.clear();
    QTextCursor(&doc).insertText(DocToEditorText(text), QTextCharFormat());
}

}  // namespace varnel
