// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The rows of the check registry. Each binds a kind to its check in checks/;
// the word checks get the spell checker's word lists (english.dic, user.dic)
// from the data folder, which is why the rows live here, above the feature
// folders.
#include <filesystem>
#include <memory>

#include "checks/CheckRegistry.h"
#include "checks/EncodingCheck.h"
#include "checks/HyphenCheck.h"
#include "checks/QuoteCheck.h"
#include "checks/ScannoCheck.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "spell/kivSpeller.h"

namespace varnel {

namespace {

// scannos.txt larger than this is refused: a pair list is a few kilobytes.
constexpr std::size_t kMaxScannosBytes = 4u << 20;

// Both word lists of the data folder. Throws Error(kNoDictionary) when
// english.dic is missing or empty.
std::unique_ptr<TkivSpeller> LoadWordLists(const std::string& dataDir) {
    auto speller = std::make_unique<TkivSpeller>();
    speller->LoadMainDictionary(dataDir + "english.dic");
    if (speller->MainDictionary.empty()) throw Error(kNoDictionary);
    speller->LoadUserDictionary(dataDir + "user.dic");
    return speller;
}

CheckResult RunQuotes(const CheckContext& ctx) {
    return CheckQuotes(ctx.text);
}
CheckResult RunHyphens(const CheckContext& ctx) {
    return CheckHyphens(ctx.text);
}
CheckResult RunEncoding(const CheckContext& ctx) {
    return CheckEncoding(ctx.text);
}

CheckResult RunScannos(const CheckContext& ctx) {
    const auto speller = LoadWordLists(ctx.dataDir);
    std::vector<std::string> notes;
    std::vector<ScannoPair> pairs;
    const std::string path = ctx.dataDir + "scannos.txt";
    if (!FileExists(path)) {
        notes.push_back("scannos.txt not found in the data folder: real-word pairs not checked");
    } else {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        if (!error && size > kMaxScannosBytes)
            throw Error("scannos.txt is too large: " + std::to_string(size) + " bytes (at most 4 MiB)");
        const std::string file = ReadFileBytes(path);
        if (file.size() > kMaxScannosBytes)
            throw Error("scannos.txt is too large: " + std::to_string(file.size()) +
                        " bytes (at most 4 MiB)");
        pairs = ParseScannos(file, notes);
    }
    CheckResult r = CheckScannos(
        ctx.text, [&](std::string_view w) { return speller->IsKnown(w); }, pairs);
    r.notes.insert(r.notes.begin(), notes.begin(), notes.end());
    return r;
}

CheckResult RunSpelling(const CheckContext& ctx) {
    const auto speller = LoadWordLists(ctx.dataDir);
    CheckResult r;
    for (TkivSpeller::Unlisted& u : speller->UnlistedWords(ctx.text))
        r.Add({u.offset, u.word.size(), "\"" + u.word + "\" is in neither word list"});
    return r;
}

// Tells how many findings were left out past the limit.
template <CheckResult (*Run)(const CheckContext&)>
CheckResult Limited(const CheckContext& ctx) {
    CheckResult r = Run(ctx);
    if (r.dropped)
        r.notes.push_back("only the first " + std::to_string(kMaxFindings) + " findings are listed; " +
                          std::to_string(r.dropped) + " more were left out");
    return r;
}

const CheckDef kChecks[] = {
    {"quotes", "CheckQuotes", "Quotes", Limited<RunQuotes>},
    {"scannos", "CheckScannos", "Scannos", Limited<RunScannos>},
    {"hyphens", "CheckHyphens", "Hyphen Variants", Limited<RunHyphens>},
    {"encoding", "CheckEncoding", "Encoding", Limited<RunEncoding>},
    {"spelling", "CheckSpelling", "Spelling", Limited<RunSpelling>},
};

}  // namespace

std::span<const CheckDef> CheckRegistry() {
    return kChecks;
}

}  // namespace varnel
