// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "markup/Renderers.h"

#include "core/FileIO.h"

namespace varnel {

namespace {

const std::string_view kCrLf = "\r\n";

}  // namespace

Lines ReadHeaderLines(const std::string& dataDir, const char* fileName) {
    const std::string path = JoinPath(dataDir, fileName);
    if (!FileExists(path)) return {};
    return SplitLines(ReadFileBytes(path));
}

std::string TextToHtml(std::string_view text, const std::string& dataDir) {
    Lines head = ReadHeaderLines(dataDir, kHtmlHeaderFile);
    head.emplace_back("<BODY>");
    std::string doc = JoinLines(head);

    if (FindFrom(text, "<P>", 0) != std::string_view::npos) {
        // Already HTML: the text goes in as it is.
        doc += text;
        doc += "</BODY></HTML>";
        return Relined(doc);
    }

    // Blank lines become paragraph breaks, marked by "~" until the other
    // line ends have had their "<BR>".
    std::string body = "<P>" + ReplaceAll(text, "\r\n\r\n", "</P>~<P>");
    body = ReplaceAll(body, kCrLf, "<BR>\r\n");
    body = ReplaceAll(body, "<P><BR>\r\n", "<BR>\r\n<P>");
    body = ReplaceAll(body, "~", kCrLf);
    doc += body;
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
