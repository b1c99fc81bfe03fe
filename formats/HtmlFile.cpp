// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/HtmlFile.h"

#include "core/TextRules.h"
#include "formats/Format.h"
#include "formats/Renderers.h"

namespace varnel {

namespace {

constexpr std::string_view kExtensions[] = {".htm", ".html"};

std::string Read(std::string bytes, const ReadOptions& options) {
    std::string text =
        HtmlToEditorText(TextFromBytes(std::move(bytes), options.how, options.found, options.nuls));
    // The body's text is no copy of the file: its lines all end.
    if (options.found) options.found->finalLineEnd = true;
    return text;
}

// The renderer's result already ends every line in CR LF.
std::string Write(std::string_view text, const WriteOptions& options) {
    return EncodeCp1252(TextToHtml(text, options.dataDir), ReferenceStyle::Html, options.lost);
}

void WriteTo(std::string_view text, const WriteOptions& options, const PieceWriter& out) {
    WriteCp1252(TextToHtml(text, options.dataDir), ReferenceStyle::Html, options.lost, out);
}

}  // namespace

constinit const FormatDef kHtmlFormat{
    .id = FileFormat::Html,
    .name = "HTML",
    .extensions = kExtensions,
    .filter = "HTML Files (*.HTM)",
    .pattern = "*.HTM",
    .openName = OpenName::ExtensionUnlessNamed,
    .docType = DocType::HTM,
    .holds = {.references = ReferenceStyle::Html, .markup = true},
    .read = Read,
    .write = Write,
    .writeTo = WriteTo,
};

std::string HtmlToEditorText(std::string s) {
    constexpr auto npos = std::string::npos;
    if (std::size_t p = FindFrom(s, "<BODY", 0); p != npos) s.erase(0, p + 1);
    if (std::size_t p = s.find('>'); p != npos) s.erase(0, p + 1);
    // The body's end tag and all after it go, except the text's last
    // character (the line feed of its last line end).
    if (std::size_t p = FindFrom(s, "</BODY", 0); p != npos) s.erase(p, s.size() - 1 - p);
    s = ReplaceAll(s, "\r\n", "", Match::Exact);
    s = ReplaceAll(s, "<p>", "");
    s = ReplaceAll(s, "</p>", "\r\n\r\n");
    s = ReplaceAll(s, "<BR>", "\r\n");
    return s;
}

}  // namespace varnel
