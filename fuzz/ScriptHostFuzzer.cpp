// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Runs arbitrary bytes as funcs.scp under the script host, with its sandbox,
// a 16 MiB memory cap and a deadline of a tenth of a second a call (the
// Stop box answered by a clock). The input up to its first NUL is the
// program; what follows is the document's text (made valid UTF-8). After
// the main chunk, the functions F and the four letter-case commands' are
// called when the program defines them. A call may end in nothing but
// Varnel's own error; a failed call leaves the text as it was; the engine
// never holds more than its cap. Any other exception, a sanitizer report, a
// timeout (work the deadline could not stop) or running out of memory is a
// finding.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Document.h"
#include "core/Errors.h"
#include "core/MemoryEditor.h"
#include "core/Unicode.h"
#include "script/ScriptHost.h"

namespace {

constexpr std::size_t kMemoryCap = std::size_t{16} << 20;
constexpr std::chrono::milliseconds kDeadline{100};

struct QuietStatus : varnel::StatusView {
    void SetPanel(int, const std::string&) override {}
    void SetDocTypeMark(varnel::DocType) override {}
    void SetCaption(const std::string&) override {}
};

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = bytes.find('\0');
    std::string text = nul == std::string::npos ? std::string() : bytes.substr(nul + 1);
    std::erase(text, '\0');

    varnel::MemoryEditor editor(varnel::Utf8OrCp1252(std::move(text)));
    QuietStatus status;
    varnel::Document doc(editor, status);
    varnel::TScriptHost host(kMemoryCap);
    host.patience = std::chrono::milliseconds(0);
    host.askStop = [](std::chrono::milliseconds elapsed) { return elapsed >= kDeadline; };

    const bool started = host.Start(std::string_view(bytes).substr(0, nul));
    Check(started || !host.Problem().empty());
    Check(host.MemoryInUse() <= kMemoryCap);
    if (!started) return 0;
    for (const char* name : {"F", "ToUpper", "ToLower", "ToSentence", "ReverseCase"}) {
        const std::string before = editor.Text();
        try {
            host.CallFunction(doc, name);
        } catch (const varnel::Error&) {
            Check(editor.Text() == before);
        }
        Check(host.MemoryInUse() <= kMemoryCap);
    }
    return 0;
}
