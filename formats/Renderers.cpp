// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/Renderers.h"

#include "core/FileIO.h"
#include "formats/TextEncoding.h"

namespace varnel {

namespace {

const std::string_view kCrLf = "\r\n";

}  // namespace

Lines ReadHeaderLines(const std::string& dataDir, const char* fileName) {
    const std::string path = JoinPath(dataDir, fileName);
    if (!FileExists(path)) return {};
    // Read as a text file is: UTF-8 when it is, else Windows-1252.
    return SplitLines(DetectAndDecode(ReadFileBytes(path)).text);
}

std::string TextToHtml(std::string_view text, const std::string& dataDir) {
    Lines head = ReadHeaderLines(dataDir, kHtmlHeaderFile);
    head.push_back("<BODY>");
    std::string doc = JoinLines(head);

    if (FindFrom(text, "<P>", 0) != std::string_view::npos) {
        // Already HTML: the text goes in as it is.
        doc += text;
        doc += "</BODY></HTML>";
        return Relined(doc);
    }

    // The rule, step by step: every CR LF CR LF becomes "</P>~<P>", "<P>"
    // goes in front, every other CR LF becomes "<BR>" CR LF, "<P><BR>" CR LF
    // becomes "<BR>" CR LF "<P>", and every "~" becomes CR LF. Done in one
    // pass with the same result: the text is cut at blank lines (leftmost
    // first, not overlapping) into paragraphs; each opens with "<P>", or with
    // "<BR>" CR LF "<P>" when it starts with a line end, and each but the
    // last closes with "</P>" CR LF. "<P>" found nowhere in the text, so
    // the only "<P>" the rule can move are the renderer's own.
    const std::size_t n = text.size();
    auto crLfAt = [&](std::size_t i) { return i + 1 < n && text[i] == '\r' && text[i + 1] == '\n'; };
    doc.reserve(doc.size() + n + n / 8 + 32);
    bool paragraphStart = true;
    std::size_t i = 0;
    for (;;) {
        if (paragraphStart) {
            paragraphStart = false;
            if (crLfAt(i) && !crLfAt(i + 2)) {
                doc += "<BR>\r\n<P>";
                i += 2;
            } else {
                doc += "<P>";
            }
        }
        if (crLfAt(i) && crLfAt(i + 2)) {
            doc += "</P>\r\n";
            i += 4;
            paragraphStart = true;
            continue;
        }
        if (i >= n) break;
        if (crLfAt(i)) {
            doc += "<BR>\r\n";
            i += 2;
        } else if (text[i] == '~') {
            doc += "\r\n";
            ++i;
        } else {
            // Up to the next CR or "~", nothing changes.
            std::size_t j = i + 1;
            while (j < n && text[j] != '\r' && text[j] != '~') ++j;
            doc += text.substr(i, j - i);
            i = j;
        }
    }
    doc += "</P>\r\n</BODY></HTML>";
    return Relined(doc);
}

std::string TextToRtf(std::string_view text, const std::string& dataDir) {
    // The text's first line continues the header's last line: the header's
    // final line end is left out. Joining directly (rather than through a
    // marker in the text) keeps a text that itself holds the marker intact.
    std::string doc = JoinLines(ReadHeaderLines(dataDir, kRtfHeaderFile));
    if (!doc.empty()) doc.resize(doc.size() - kCrLf.size());
    doc += text;
    doc = Relined(doc);
    doc = ReplaceAll(doc, kCrLf, "\\par\r\n", Match::Exact);
    doc += "}\r\n";
    return doc;
}

}  // namespace varnel
