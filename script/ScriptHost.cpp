// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "script/ScriptHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <lua.hpp>
#include <new>

#include "core/Errors.h"
#include "core/LineEnds.h"
#include "core/TextRules.h"
#include "script/MainUnit.h"

namespace varnel {

unsigned char SwapAnsi(unsigned char c) {
    const unsigned char upper = UpperAnsi(c);
    return upper != c ? upper : LowerAnsi(c);
}

const std::string& LetterPattern() {
    // An ASCII letter, or a lead byte and its continuation bytes.
    static const std::string pattern = "[A-Za-z\xC2-\xF4][\x80-\xBF]*";
    return pattern;
}

namespace {

constexpr int kHookInstructions = 10000;

// The engine's allocator: every block is counted, and growth past the
// budget's limit fails, which the engine reports as "not enough memory"
// (after a full collection and one more try).
void* Allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
    auto* budget = static_cast<TScriptHost::Budget*>(ud);
    const std::size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        std::free(ptr);
        budget->used -= old;
        return nullptr;
    }
    if (nsize > old && nsize - old > budget->limit - std::min(budget->used, budget->limit)) return nullptr;
    void* block = std::realloc(ptr, nsize);
    if (!block) return nullptr;
    budget->used = budget->used - old + nsize;
    return block;
}

// Once a stop is decided it holds: every later tick raises the stop again,
// so a script that catches it (pcall in a loop) meets it again at once, and
// pcall and xpcall pass it on (MainUnit.cpp).
void StopHook(lua_State* L, lua_Debug*) {
    if (HostOf(L).ShouldStop()) luaL_error(L, "%s", kStoppedMessage);
}

// The error object on top of the stack as a message, without calling into
// the engine (which could fail itself).
std::string ErrorText(lua_State* L) {
    switch (lua_type(L, -1)) {
        case LUA_TSTRING: {
            std::size_t n = 0;
            const char* s = lua_tolstring(L, -1, &n);
            return std::string(s, n);
        }
        case LUA_TNUMBER: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.14g", static_cast<double>(lua_tonumber(L, -1)));
            return buf;
        }
        default:
            return std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
    }
}

// Protected: finds the global function named by the light userdata argument
// (without metamethods) and calls it without arguments.
int CallByName(lua_State* L) {
    const char* name = static_cast<const char*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_pushglobaltable(L);
    lua_pushstring(L, name);
    if (lua_rawget(L, 1) != LUA_TFUNCTION) return luaL_error(L, "Function '%s' not found in funcs.scp", name);
    lua_call(L, 0, 0);
    return 0;
}

// Ends the undo step, the suspended redraw and the call's state however the
// call ends.
struct CallEnd {
    Editor& editor;
    bool keep = false;
    ~CallEnd() {
        editor.EndUpdate();
        editor.EndUndoStep(keep);
    }
};

}  // namespace

TScriptHost::TScriptHost(std::size_t memoryLimit) {
    budget_.limit = memoryLimit;
    L_ = lua_newstate(Allocate, &budget_);
    if (!L_) throw std::bad_alloc();
    SetHostOf(L_, this);
    lua_pushcfunction(L_, OpenSandboxAndMainUnit);
    if (lua_pcall(L_, 0, 0, 0) != LUA_OK) {
        std::string message = ErrorText(L_);
        lua_close(L_);
        throw Error(message);
    }
    lua_sethook(L_, StopHook, LUA_MASKCOUNT, kHookInstructions);
}

TScriptHost::~TScriptHost() {
    // Closing runs the finalizers still due; the stop holds from their
    // first tick, so none of them can keep the program from ending.
    stopping_ = true;
    running_ = true;
    lua_close(L_);
}

bool TScriptHost::Start(std::string_view source) {
    available_ = false;
    // A byte-order mark left by an editor is no part of the program.
    if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
    if (luaL_loadbufferx(L_, source.data(), source.size(), "=funcs.scp", "t") != LUA_OK) {
        problem_ = ErrorText(L_);
        lua_settop(L_, 0);
        return false;
    }
    if (auto error = ProtectedCall(0)) {
        problem_ = *error;
        return false;
    }
    problem_.clear();
    available_ = true;
    return true;
}

void TScriptHost::SetUnavailable(std::string reason) {
    available_ = false;
    problem_ = std::move(reason);
}

std::optional<std::string> TScriptHost::ProtectedCall(int arguments) {
    started_ = std::chrono::steady_clock::now();
    asked_ = false;
    stopping_ = false;
    running_ = true;
    const int status = lua_pcall(L_, arguments, 0, 0);
    std::optional<std::string> error;
    if (status != LUA_OK) error = ErrorText(L_);
    lua_settop(L_, 0);
    // The texts a call read and wrote are garbage now; give them back. The
    // document is detached first, so a finalizer run now cannot reach the
    // text, and the stop still holds while they run: a finalizer that loops
    // is stopped like the call.
    doc_ = nullptr;
    lua_gc(L_, LUA_GCCOLLECT);
    running_ = false;
    if (stopping_) error = kStoppedMessage;
    stopping_ = false;
    if (asked_ && callEnded) callEnded();
    return error;
}

bool TScriptHost::ShouldStop() {
    if (!running_) return false;
    if (stopping_) return true;
    if (!askStop) return false;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
    if (elapsed < patience) return false;
    asked_ = true;
    try {
        stopping_ = askStop(elapsed);
    } catch (...) {
        stopping_ = true;
    }
    return stopping_;
}

void TScriptHost::CallFunction(Document& doc, const char* name) {
    if (running_) throw Error("A script is already running");
    if (!available_) throw Error("No script available: " + problem_);
    Editor& editor = doc.editor();
    doc_ = &doc;
    wrote_ = false;
    savedStart_ = editor.SelStart();
    savedLength_ = editor.SelLength();
    savedModified_ = doc.Modified;
    range_.reset();
    if (savedLength_ > 0) range_.emplace(savedStart_, savedLength_);

    std::optional<std::string> error;
    {
        editor.BeginUndoStep();
        editor.BeginUpdate();
        CallEnd end{editor};
        lua_pushcfunction(L_, CallByName);
        lua_pushlightuserdata(L_, const_cast<char*>(name));
        error = ProtectedCall(1);
        if (!error) {
            end.keep = true;
            // As after any command: the caret after the written text.
            if (range_ && wrote_) editor.Select(range_->first + range_->second, 0);
        } else {
            Restore(editor);
        }
    }
    savedText_.clear();
    savedText_.shrink_to_fit();
    range_.reset();
    if (!error) return;
    editor.Select(savedStart_, savedLength_);
    doc.SetModified(savedModified_);
    doc.ShowState("Idle");
    editor.SetBusy(false);
    throw Error(*error);
}

void TScriptHost::Restore(Editor& editor) {
    if (!wrote_) return;
    editor.SetText(savedText_);
    editor.Select(savedStart_, savedLength_);
}

std::optional<std::string_view> TScriptHost::TextBoxInPlace() const {
    if (range_) return std::nullopt;
    const std::string* held = doc_->editor().HeldText();
    if (!held || !(held->empty() || held->back() == '\n') || !IsEditorText(*held)) return std::nullopt;
    return std::string_view(*held);
}

std::string TScriptHost::ReadTextBox() {
    Editor& editor = doc_->editor();
    // JoinLines(GetWorkingLines()) in one pass.
    if (!range_) return Relined(editor.Text());
    if (range_->second == 0) return {};
    editor.Select(range_->first, range_->second);
    const std::string selected = editor.SelText();
    std::string text = Relined(selected);
    // GetWorkingLines adds an empty line for a selection ending in CR LF.
    if (selected.size() >= 2 && selected.compare(selected.size() - 2, 2, "\r\n") == 0) text += "\r\n";
    return text;
}

void TScriptHost::WriteTextBox(std::string_view text) {
    Editor& editor = doc_->editor();
    if (!wrote_) {
        savedText_ = editor.Text();
        wrote_ = true;
    }
    if (!range_) return doc_->PutWorkingText(text);
    // Over the call's range, like PutWorkingText over a selection: the text
    // less its last two characters. The range then holds what was written,
    // so later reads and writes stay inside the selection the command
    // started with.
    editor.Select(range_->first, range_->second);
    editor.ReplaceSelection(text.size() < 2 ? std::string_view() : text.substr(0, text.size() - 2));
    range_->second = editor.SelStart() - range_->first;
}

void TScriptHost::StartOp(const std::string& op) {
    doc_->editor().SetBusy(true);
    doc_->ShowState(op);
    // The word shows at once (the editor's redraw stays suspended).
    doc_->status().LetMessagesThrough();
}

void TScriptHost::EndOp() {
    doc_->ShowState("Idle");
    doc_->editor().SetBusy(false);
}

}  // namespace varnel
