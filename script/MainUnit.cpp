// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The unit "Main" and the sandbox. Lua raises errors by longjmp, which skips
// C++ destructors: every C function here does its C++ work inside Guard (no
// exception leaves it, and every object with a destructor dies inside it),
// keeps results and messages in the host's scratch string, and only then
// talks to the engine.
#include "script/MainUnit.h"

#include <cstdio>
#include <cstring>
#include <lua.hpp>
#include <new>

#include "core/Errors.h"
#include "core/TextRules.h"
#include "core/Unicode.h"
#include "script/BoundedLibrary.h"
#include "script/ScriptHost.h"

namespace varnel {

TScriptHost& HostOf(lua_State* L) {
    return **static_cast<TScriptHost**>(lua_getextraspace(L));
}

void SetHostOf(lua_State* L, TScriptHost* host) {
    *static_cast<TScriptHost**>(lua_getextraspace(L)) = host;
}

namespace {

// Runs `work`, keeping the message of any C++ error in host.scratch; true
// when it succeeded.
template <class Work>
bool Guard(TScriptHost& host, Work&& work) noexcept {
    try {
        work();
        return true;
    } catch (const std::bad_alloc&) {
        host.scratch = "not enough memory";
    } catch (const std::exception& e) {
        try {
            host.scratch = e.what();
        } catch (...) {
            host.scratch.clear();
        }
    }
    return false;
}

// Raises host.scratch as the script's error.
int RaiseScratch(lua_State* L) {
    TScriptHost& host = HostOf(L);
    lua_pushlstring(L, host.scratch.data(), host.scratch.size());
    host.scratch.clear();
    return lua_error(L);
}

// Pushes host.scratch as a string result and empties it.
int ReturnScratch(lua_State* L) {
    TScriptHost& host = HostOf(L);
    lua_pushlstring(L, host.scratch.data(), host.scratch.size());
    host.scratch.clear();
    host.scratch.shrink_to_fit();
    return 1;
}

int NeedCommand(lua_State* L, const char* name) {
    if (HostOf(L).HasDocument()) return 0;
    return luaL_error(L, "%s can be used only while a command runs", name);
}

bool IsTextBox(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TSTRING && std::strcmp(lua_tostring(L, index), "TextBox") == 0;
}

// __index of the global table: TextBox reads the working text; any other
// missing global is nil.
int GlobalIndex(lua_State* L) {
    if (!IsTextBox(L, 2)) return 0;
    NeedCommand(L, "TextBox");
    TScriptHost& host = HostOf(L);
    // The editor's own text is handed to the engine where it lies; only a
    // text that needs relining (or a selection) is built first.
    std::optional<std::string_view> inPlace;
    if (!Guard(host, [&] {
            inPlace = host.TextBoxInPlace();
            if (!inPlace) host.scratch = host.ReadTextBox();
        }))
        return RaiseScratch(L);
    if (!inPlace) return ReturnScratch(L);
    lua_pushlstring(L, inPlace->data(), inPlace->size());
    return 1;
}

// __newindex of the global table: TextBox writes the working text; any
// other new global is set as usual.
int GlobalNewIndex(lua_State* L) {
    if (!IsTextBox(L, 2)) {
        lua_settop(L, 3);
        lua_rawset(L, 1);
        return 0;
    }
    NeedCommand(L, "TextBox");
    const int type = lua_type(L, 3);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return luaL_error(L, "TextBox takes a string, not a %s value", lua_typename(L, type));
    std::size_t n = 0;
    const char* s = lua_tolstring(L, 3, &n);
    TScriptHost& host = HostOf(L);
    if (!Guard(host, [&] { host.WriteTextBox(std::string_view(s, n)); })) return RaiseScratch(L);
    return 0;
}

int StartOp(lua_State* L) {
    std::size_t n = 0;
    const char* op = luaL_checklstring(L, 1, &n);
    NeedCommand(L, "StartOp");
    TScriptHost& host = HostOf(L);
    if (!Guard(host, [&] { host.StartOp(std::string(op, n)); })) return RaiseScratch(L);
    return 0;
}

int EndOp(lua_State* L) {
    NeedCommand(L, "EndOp");
    TScriptHost& host = HostOf(L);
    if (!Guard(host, [&] { host.EndOp(); })) return RaiseScratch(L);
    return 0;
}

int ReplaceAllFn(lua_State* L) {
    std::size_t ns = 0, nf = 0, nr = 0;
    const char* source = luaL_checklstring(L, 1, &ns);
    const char* find = luaL_checklstring(L, 2, &nf);
    const char* replace = luaL_checklstring(L, 3, &nr);
    TScriptHost& host = HostOf(L);
    if (!Guard(host, [&] {
            // The result goes to the engine, so it is charged to the
            // script's memory before it is built: counted first, refused
            // past what the script may still take.
            try {
                host.scratch =
                    ReplaceAll(std::string_view(source, ns), std::string_view(find, nf),
                               std::string_view(replace, nr), Match::IgnoreCase, host.MemoryLeft());
            } catch (const EOutOfCapacity&) {
                throw std::bad_alloc();
            }
        }))
        return RaiseScratch(L);
    return ReturnScratch(L);
}

// s with every character mapped by `map`; the result is built before the
// engine is touched, so an engine error (not enough memory) unwinds nothing
// of ours but a string.
int MapText(lua_State* L, std::string (*map)(std::string_view)) {
    std::size_t n = 0;
    const char* s = luaL_checklstring(L, 1, &n);
    TScriptHost& host = HostOf(L);
    if (!Guard(host, [&] { host.scratch = map(std::string_view(s, n)); })) return RaiseScratch(L);
    return ReturnScratch(L);
}

int UpperCase(lua_State* L) {
    return MapText(L, UpperCaseText);
}
int LowerCase(lua_State* L) {
    return MapText(L, LowerCaseText);
}
int SwapCase(lua_State* L) {
    return MapText(L, SwapCaseText);
}

// True when the first character of s is a letter.
int IsLetter(lua_State* L) {
    std::size_t n = 0;
    const char* s = luaL_checklstring(L, 1, &n);
    bool letter = false;
    if (n > 0) {
        int len = 1;
        const char32_t c = DecodeUtf8At(std::string_view(s, n), 0, len);
        letter = c != kInvalidUtf8 && IsLetterCharacter(c);
    }
    lua_pushboolean(L, letter);
    return 1;
}

// `load` for text chunks only: the mode is always "t", whatever is asked.
int LoadTextOnly(lua_State* L) {
    const int n = lua_gettop(L) < 3 ? 3 : lua_gettop(L);
    lua_settop(L, n);
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, n, LUA_MULTRET);
    return lua_gettop(L);
}

// pcall and xpcall as the base library has them, except that a script being
// stopped cannot catch the stop: once the host is stopping, the error goes
// on up whatever the protected function returned.
int StopProofCall(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    if (HostOf(L).Stopping()) return luaL_error(L, "%s", kStoppedMessage);
    return lua_gettop(L);
}

// setmetatable without finalizers: the engine runs a __gc metamethod with
// the instruction hook off, so a finalizer that loops could never be
// stopped. A metatable is marked for finalization only when it has __gc as
// it is set, so refusing it here is enough.
int SetMetatableWithoutGc(lua_State* L) {
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        const bool gc = lua_rawget(L, 2) != LUA_TNIL;
        lua_pop(L, 1);
        if (gc) return luaL_error(L, "setmetatable: finalizers (__gc) are not available to scripts");
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// xpcall's message handler, as the script gave it, except while the script
// is being stopped: then the error passes through untouched, so a handler
// that loops cannot hold the stop.
int StopProofHandler(lua_State* L) {
    if (HostOf(L).Stopping()) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

int StopProofXpcall(lua_State* L) {
    if (lua_gettop(L) >= 2) {
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, StopProofHandler, 1);
        lua_replace(L, 2);
    }
    return StopProofCall(L);
}

// `print` writes to standard error, so varnel-batch's output stays the book.
int PrintToStderr(lua_State* L) {
    const int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i) {
        std::size_t len = 0;
        const char* s = luaL_tolstring(L, i, &len);
        if (i > 1) std::fputc('\t', stderr);
        std::fwrite(s, 1, len, stderr);
        lua_pop(L, 1);
    }
    std::fputc('\n', stderr);
    return 0;
}

}  // namespace

int OpenSandboxAndMainUnit(lua_State* L) {
    static const luaL_Reg kLibraries[] = {{LUA_GNAME, luaopen_base},
                                          {LUA_STRLIBNAME, luaopen_string},
                                          {LUA_TABLIBNAME, luaopen_table},
                                          {LUA_MATHLIBNAME, luaopen_math},
                                          {LUA_UTF8LIBNAME, luaopen_utf8}};
    for (const luaL_Reg& lib : kLibraries) {
        luaL_requiref(L, lib.name, lib.func, 1);
        lua_pop(L, 1);
    }
    InstallBoundedLibrary(L);
    lua_pushnil(L);
    lua_setglobal(L, "dofile");
    lua_pushnil(L);
    lua_setglobal(L, "loadfile");
    lua_getglobal(L, "load");
    lua_pushcclosure(L, LoadTextOnly, 1);
    lua_setglobal(L, "load");
    lua_pushcfunction(L, PrintToStderr);
    lua_setglobal(L, "print");
    lua_getglobal(L, "setmetatable");
    lua_pushcclosure(L, SetMetatableWithoutGc, 1);
    lua_setglobal(L, "setmetatable");
    lua_getglobal(L, "pcall");
    lua_pushcclosure(L, StopProofCall, 1);
    lua_setglobal(L, "pcall");
    lua_getglobal(L, "xpcall");
    lua_pushcclosure(L, StopProofXpcall, 1);
    lua_setglobal(L, "xpcall");

    static const luaL_Reg kUnit[] = {{"StartOp", StartOp},         {"EndOp", EndOp},
                                     {"ReplaceAll", ReplaceAllFn}, {"UpperCase", UpperCase},
                                     {"LowerCase", LowerCase},     {"SwapCase", SwapCase},
                                     {"IsLetter", IsLetter},       {nullptr, nullptr}};
    lua_pushglobaltable(L);
    luaL_setfuncs(L, kUnit, 0);
    const std::string& letter = LetterPattern();
    lua_pushlstring(L, letter.data(), letter.size());
    lua_setfield(L, -2, "Letter");
    // TextBox lives in no table: the global table's metatable serves it.
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, GlobalIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, GlobalNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
    return 0;
}

}  // namespace varnel
