// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The rich-text view's document, built from Varnel's own RTF reader
// (RtfReader.h): Qt renders HTML and Markdown but reads no RTF.

#include <string_view>

#include "markup/RtfReader.h"

class QTextDocument;

namespace varnel {

// Replaces the content of `doc` with `model`: one block per paragraph with
// its alignment, one fragment per run with its bold, italic, underline and
// size. Undo is switched off for `doc`, which only shows.
void RenderRtfDocument(QTextDocument& doc, const RtfDocument& model);

// What the rich-text view shows for `text` (Windows-1252 bytes): an RTF
// document rendered, any other text unchanged, line by line.
void RenderRichText(QTextDocument& doc, std::string_view text);

}  // namespace varnel
