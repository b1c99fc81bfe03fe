// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/RtfFile.h"

#include "core/TextRules.h"
#include "formats/Format.h"
#include "formats/Renderers.h"

namespace varnel {

namespace {

constexpr std::string_view kExtensions[] = {".rtf"};

std::string Read(std::string bytes, const ReadOptions& options) {
    return RtfToEditorText(TextFromBytes(std::move(bytes), ReadEncoding::Windows1252, nullptr, options.nuls));
}

// The renderer's result already ends every line in CR LF.
std::string Write(std::string_view text, const WriteOptions& options) {
    return EncodeCp1252(TextToRtf(text, options.dataDir), ReferenceStyle::Rtf, options.lost);
}

void WriteTo(std::string_view text, const WriteOptions& options, const PieceWriter& out) {
    WriteCp1252(TextToRtf(text, options.dataDir), ReferenceStyle::Rtf, options.lost, out);
}

}  // namespace

constinit const FormatDef kRtfFormat{
    .id = FileFormat::Rtf,
    .name = "RTF",
    .extensions = kExtensions,
    .filter = "Rich Text Files (*.RTF)",
    .pattern = "*.RTF",
    .openName = OpenName::ExtensionUnlessNamed,
    .docType = DocType::RTF,
    .holds = {.references = ReferenceStyle::Rtf},
    .read = Read,
    .write = Write,
    .writeTo = WriteTo,
};

std::string RtfToEditorText(std::string s) {
    if (s.size() < 2) return {};
    // Skip the header groups: the depth is -1 until the first group opens.
    // The first character, the document's opening brace, is not looked at,
    // and neither is the last; the scan stops at depth 0 on a character that
    // is no brace and no line end.
    int depth = -1;
    bool sawGroup = false;
    std::size_t i = 1;
    for (;;) {
        const char c = s[i];
        if (c == '{') {
            depth = depth == -1 ? 1 : depth + 1;
            sawGroup = true;
        } else if (c == '}') {
            --depth;
        }
        ++i;
        if (depth == 0 && s[i] != '{' && s[i] != '\r' && s[i] != '\n') break;
        if (i + 1 >= s.size()) break;
    }
    // Without any group the scan would run to the end and drop the whole
    // text; such a file keeps all of it but its opening brace.
    if (sawGroup)
        s.erase(0, i);
    else if (s[0] == '{')
        s.erase(0, 1);
    if (!s.empty() && s[0] == '\n') s.erase(0, 1);
    if (std::size_t p = s.rfind('}'); p != std::string::npos) s.erase(p, 1);
    return ReplaceAll(s, "\\par\r\n", "\r\n");
}

}  // namespace varnel
