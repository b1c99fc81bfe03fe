// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Varnel's own RTF reader, for the rich-text view of the Preview page. It
// turns an RTF document into a small model of paragraphs and formatted runs;
// the view (RtfView.h) builds the rendered document from that model.
//
// What it understands: groups; \par and \line; \b \i \ul with their 0 forms
// and \ulnone (\uld \uldb \ulw \ulth \ulwave \uldash count as underline);
// \fsN; \plain; \pard \ql \qc \qr \qj; \tab; \'hh; \uN with its fallback of
// \ucN characters (surrogate pairs joined); the symbols \~ \- \_ \\ \{ \};
// \emdash \endash \lquote \rquote \ldblquote \rdblquote \bullet and the
// spaces \enspace \emspace \qmspace; \cell as a tab and \row as a paragraph
// end; \binN data skipped. Groups starting with \* and the destinations that
// hold no body text (font, colour and style tables, info, pictures, objects,
// headers, footers, footnotes, field instructions and the like) are skipped.
// Every other control word is ignored, never shown.
//
// The text is the editor's UTF-8; \'xx escapes are Windows-1252 whatever
// code page the document names, and a byte that is no UTF-8 is taken as
// its Windows-1252 character.
// Reading never fails: input is scanned once, without recursion, and groups
// nested deeper than kMaxRtfDepth share the state of the deepest kept level.
// Unbalanced braces: text after the document's closing brace is ignored; a
// document that ends with groups open keeps what was read.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

inline constexpr std::size_t kMaxRtfDepth = 1024;

enum class RtfAlign { Left, Center, Right, Justify };

// Text of one format. Characters are Unicode code points; a tab is U+0009
// and a line break inside the paragraph (\line) is U+2028.
struct RtfRun {
    std::u32string text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Font size in half points; 0 when the document gives none, and the
    // view's default size applies.
    int halfPoints = 0;

    bool SameFormat(const RtfRun& o) const {
        return bold == o.bold && italic == o.italic && underline == o.underline && halfPoints == o.halfPoints;
    }
    bool operator==(const RtfRun&) const = default;
};

struct RtfParagraph {
    RtfAlign align = RtfAlign::Left;
    // Consecutive runs differ in format; an empty paragraph has none.
    std::vector<RtfRun> runs;
    bool operator==(const RtfParagraph&) const = default;
};

struct RtfDocument {
    std::vector<RtfParagraph> paragraphs;
};

// True when `text`, after any leading white space, begins with "{\rtf".
bool IsRtfDocument(std::string_view text);

// Reads `rtf` from its first "{". Each \par (and \row) ends a paragraph;
// text after the last one is a last paragraph when there is any.
RtfDocument ReadRtf(std::string_view rtf);

// A text shown as it is: every line (as SplitLines gives them) one paragraph
// of one unformatted run, decoded from UTF-8.
RtfDocument PlainTextDocument(std::string_view text);

// What the rich-text view shows for `text`: ReadRtf for an RTF document,
// otherwise PlainTextDocument.
RtfDocument ReadRichText(std::string_view text);

}  // namespace varnel
