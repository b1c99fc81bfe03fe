// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/PalmDocFile.h"

#include "core/FileIO.h"
#include "formats/DocFile.h"
#include "formats/OpenSave.h"

namespace varnel {

std::string LoadPalmDocFile(const std::string& name) {
    TDocFile doc = TDocFile::CreateFromFile(LoadFileName(FileFormat::PalmDoc, name));
    return doc.GetText();
}

std::string PalmDocTitle(std::string_view fileName) {
    std::string title = FileNameOf(fileName);
    auto dot = title.rfind('.');
    if (dot != std::string::npos && dot > 0) title.resize(dot);
    if (title.size() > 31) title.resize(31);
    return title;
}

bool SaveAsPalmDoc(const std::string& name, std::string_view text, const std::function<void(int)>& progress,
                   std::string* reason) {
    std::string file = SaveFileName(FileFormat::PalmDoc, name);
    try {
        TDocFile doc = TDocFile::CreateNew(file, PalmDocTitle(file), true);
        doc.SaveText(text, progress);
        return true;
    } catch (const std::exception& e) {
        if (reason) *reason = e.what();
        return false;
    }
}

}  // namespace varnel
