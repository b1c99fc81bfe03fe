// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The script host: the user script funcs.scp on Lua 5.4, and the unit
// "Main" through which it reaches the document. The four letter-case
// commands call its functions by name (ScriptRunner).
//
// The unit "Main" as a script sees it (globals):
//   TextBox                      read: the working text afresh, every line
//                                ending in CR LF; write: replaces it
//   StartOp(Op)                  busy cursor, then Op in status panel 1
//   EndOp()                      "Idle" in panel 1, then the normal cursor
//   ReplaceAll(Source, Find, Replace)
//                                Source with every Find replaced, letter case
//                                ignored; returns the result
//   UpperCase(s), LowerCase(s), SwapCase(s)
//                                letter case of every character
//                                (core/Unicode.h)
//   IsLetter(s)                  true when s's first character is a letter
//   Letter                       a pattern for one ASCII letter or one
//                                character beyond ASCII
// Strings cross as UTF-8, untouched.
//
// Sandbox: the base library without dofile and loadfile, `load` for text
// chunks only, `print` to standard error; string, table, math, utf8. No io,
// os, package, require, debug or coroutine. The engine's memory is capped
// through its allocator; past the cap a call fails with "not enough memory".

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/CommandTable.h"
#include "core/Document.h"

struct lua_State;

namespace varnel {

class TScriptHost final : public ScriptRunner {
public:
    static constexpr std::size_t kMemoryLimit = std::size_t{1} << 30;

    explicit TScriptHost(std::size_t memoryLimit = kMemoryLimit);
    ~TScriptHost() override;
    TScriptHost(const TScriptHost&) = delete;
    TScriptHost& operator=(const TScriptHost&) = delete;

    // Compiles `source` and begins the program: its main chunk runs once and
    // defines the functions. False when it does not compile or its main
    // chunk fails; the engine's message ("funcs.scp:3: ...") is kept, and
    // every call then fails with "No script available: " and that message.
    bool Start(std::string_view source);
    // No program, because of `reason` (funcs.scp could not be read).
    void SetUnavailable(std::string reason);
    bool Available() const { return available_; }
    // Why there is no program; empty when there is one.
    const std::string& Problem() const { return problem_; }

    // Calls the script function `name` (see ScriptRunner). Throws Error with
    // the engine's message: "No script available: ...", "Function 'X' not
    // found in funcs.scp", a runtime error ("funcs.scp:12: ..."), "not
    // enough memory", "Script stopped by the user". On failure panel 1 shows
    // "Idle" and the normal cursor; on success the script's own StartOp and
    // EndOp decide what panel 1 and the cursor show.
    void CallFunction(Document& doc, const char* name) override;

    // Asked from the engine's instruction hook, about every 10,000
    // instructions, once a call (or the main chunk) has run for `patience`,
    // with the time it has run: true stops the script with the error
    // "Script stopped by the user". `callEnded` is told when such a call
    // ends, however it ends.
    std::function<bool(std::chrono::milliseconds elapsed)> askStop;
    std::function<void()> callEnded;
    std::chrono::milliseconds patience{3000};
    // True once the script is being stopped: pcall and xpcall pass the
    // error on instead of catching it.
    bool Stopping() const { return stopping_; }

    // Bytes the engine holds now.
    std::size_t MemoryInUse() const { return budget_.used; }
    // Bytes the engine may still take before it fails with "not enough
    // memory": what a host function may build for it.
    std::size_t MemoryLeft() const { return budget_.limit - std::min(budget_.used, budget_.limit); }

    // The unit's handlers, called by the engine's C functions.
    struct Budget {
        std::size_t used = 0;
        std::size_t limit = 0;
    };
    std::string ReadTextBox();
    // What ReadTextBox gives, where it lies when it needs no building (the
    // whole text of an editor that holds it, in the editor's form, its last
    // line ended); nullopt otherwise. Valid until the next change.
    std::optional<std::string_view> TextBoxInPlace() const;
    void WriteTextBox(std::string_view text);
    void StartOp(const std::string& op);
    void EndOp();
    bool HasDocument() const { return doc_ != nullptr; }
    // For the engine's C functions: a C++ result or error message kept here,
    // off the C stack, while the engine may unwind by longjmp.
    std::string scratch;
    // The instruction hook's check.
    bool ShouldStop();

private:
    // Runs the function below `arguments` arguments on the stack in
    // protected mode with the hook's clock started; returns the error
    // message, or nullopt.
    std::optional<std::string> ProtectedCall(int arguments);
    // Puts back the text and selection of before the call's first write.
    void Restore(Editor& editor);

    Budget budget_;
    lua_State* L_ = nullptr;
    bool available_ = false;
    std::string problem_ = "funcs.scp was not loaded";

    // The call in progress.
    Document* doc_ = nullptr;
    bool running_ = false;
    // The range the call works on when it started with a selection: start
    // and length in document positions, followed through every write.
    std::optional<std::pair<std::size_t, std::size_t>> range_;
    // The text, selection and Modified before the call's first write.
    bool wrote_ = false;
    std::string savedText_;
    std::size_t savedStart_ = 0, savedLength_ = 0;
    bool savedModified_ = false;
    std::chrono::steady_clock::time_point started_;
    bool asked_ = false;
    bool stopping_ = false;
};

// The error a stopped script ends with.
inline constexpr const char* kStoppedMessage = "Script stopped by the user";

// Windows-1252 letter case through the core's table: the upper-case letter
// becomes lower case and the lower-case letter upper case; other bytes stay.
unsigned char SwapAnsi(unsigned char c);

// The Lua pattern that matches one ASCII letter or one character beyond
// ASCII (the script's text is UTF-8; IsLetter tells which of those are
// letters).
const std::string& LetterPattern();

}  // namespace varnel
