// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The HTML preview's document. The pages Varnel's own HTML renderer writes
// for an ordinary text (paragraphs "<P>" .. "</P>" and "<BR>" line ends
// under the header template) are read here and put into the document in
// one insertion, with the blocks, formats and spaces Qt's HTML reader
// gives them; any other page goes through Qt's HTML reader.

class QString;
class QTextDocument;

namespace varnel {

// Fills `doc` with `html` as QTextDocument::setHtml would when the page is
// one this reader understands, and returns true; otherwise returns false,
// and the caller gives the page to setHtml (which replaces whatever `doc`
// then holds).
bool RenderSimpleHtml(QTextDocument& doc, const QString& html);

// RenderSimpleHtml, or setHtml for a page it does not understand.
void RenderHtml(QTextDocument& doc, const QString& html);

}  // namespace varnel
