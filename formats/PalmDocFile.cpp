// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/PalmDocFile.h"

#include "core/FileIO.h"
#include "core/TextRules.h"
#include "core/Unicode.h"
#include "formats/DocFile.h"
#include "formats/OpenSave.h"

namespace varnel {

std::string LoadPalmDocFile(const std::string& name) {
    return ReadPalmDocBook(LoadFileName(FileFormat::PalmDoc, name));
}

std::string ReadPalmDocBook(const std::string& path, TMissingText* missing) {
    TDocFile doc = TDocFile::CreateFromFile(path);
    doc.AllowCutShort = missing != nullptr;
    // A PalmDoc book is Windows-1252; its "&#N;" stay text, as written.
    std::string text = Cp1252ToUtf8(doc.GetText());
    if (missing) *missing = doc.Missing;
    return text;
}

bool LooksLikePalmDoc(const std::string& path) {
    std::string head;
    try {
        ReadFilePieces(
            path, [](std::size_t) {},
            [&head](std::string_view piece) {
                head += piece.substr(0, 78 - head.size());
                return head.size() < 78;
            });
    } catch (const std::exception&) {
        return false;
    }
    if (head.size() < 78) return false;
    const std::string kind = UpperCaseAnsi(head.substr(60, 8));
    return kind == "TEXTREAD" || kind == "PNRDPPRS";
}

std::string PalmDocTitle(std::string_view fileName) {
    std::string title = FileNameOf(fileName);
    auto dot = title.rfind('.');
    if (dot != std::string::npos && dot > 0) title.resize(dot);
    if (title.size() > 31) title.resize(31);
    return title;
}

bool SaveAsPalmDoc(const std::string& name, std::string_view text, const std::function<void(int)>& progress,
                   std::string* reason, Unrepresented* lost) {
    return SavePalmDocTo(SaveFileName(FileFormat::PalmDoc, name), text, progress, reason, lost);
}

bool SavePalmDocTo(const std::string& file, std::string_view text, const std::function<void(int)>& progress,
                   std::string* reason, Unrepresented* lost) {
    try {
        TDocFile doc = TDocFile::CreateNew(file, PalmDocTitle(file), true);
        doc.SaveText(EncodeCp1252(text, ReferenceStyle::Html, lost), progress);
        return true;
    } catch (const std::exception& e) {
        if (reason) *reason = e.what();
        return false;
    }
}

}  // namespace varnel
