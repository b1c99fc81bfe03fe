// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The four letter-case commands with the shipped funcs.scp on generated 1 MB
// and 10 MB books, through the command table on a MemoryEditor as
// varnel-batch runs them (TextBox read, the script, the write-back).
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <string>

#include "TestSupport.h"
#include "core/CommandTable.h"
#include "core/FileIO.h"
#include "core/MemoryEditor.h"
#include "script/ScriptHost.h"

namespace varnel {
namespace {

void BM_CaseCommand(benchmark::State& state, const char* caption) {
    const std::string book = test::MakeBook(static_cast<std::size_t>(state.range(0)) << 20, 7);
    TScriptHost host;
    if (!host.Start(Relined(ReadFileBytes(std::string(VARNEL_DATA_DIR) + "/funcs.scp"))))
        state.SkipWithError(host.Problem().c_str());
    MemoryEditor editor;
    test::NullStatus status;
    Document doc(editor, status);
    TConfig settings;
    const std::string dataDir;
    const CommandContext ctx{settings, dataDir, editor, &host};
    const CommandDef* command = FindCommandByCaption(caption);
    for (auto _ : state) {
        state.PauseTiming();
        editor.SetText(book);
        state.ResumeTiming();
        RunTextCommand(doc, *command, ctx);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

// string.gsub, gmatch and find over a 1 MB book: the engine's own functions
// (range 0) against the host's, which count their steps and check for a stop
// (range 1).
constexpr const char* kPatternWork =
    "local n = 0 "
    "for w in Book:gmatch('%a+') do n = n + 1 end "
    "local r = Book:gsub('(%a+)(%p)', '%2%1') "
    "local a = Book:find('%u%l+ %l+ zzz') "
    "local b = Book:find('lorem ipsum dolor', 1, true) "
    "return n + #r";

void BM_PatternFunctions(benchmark::State& state) {
    const std::string book = test::MakeBook(std::size_t{1} << 20, 7);
    if (state.range(0) == 0) {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        lua_pushlstring(L, book.data(), book.size());
        lua_setglobal(L, "Book");
        luaL_loadstring(L, kPatternWork);
        for (auto _ : state) {
            lua_pushvalue(L, -1);
            if (lua_pcall(L, 0, 1, 0) != LUA_OK) state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_close(L);
    } else {
        TScriptHost host;
        if (!host.Start(std::string("function F() Book = TextBox ") + kPatternWork + " end"))
            state.SkipWithError(host.Problem().c_str());
        MemoryEditor editor(book);
        test::NullStatus status;
        Document doc(editor, status);
        // The first call reads the book into the engine; the timed calls
        // then differ from the plain engine's only by the functions.
        host.CallFunction(doc, "F");
        if (!host.Start("function G() " + std::string(kPatternWork) + " end"))
            state.SkipWithError(host.Problem().c_str());
        for (auto _ : state) host.CallFunction(doc, "G");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
}

}  // namespace

BENCHMARK(BM_PatternFunctions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaseCommand, ToUppercase, "To Uppercase")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaseCommand, ToLowercase, "To Lowercase")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaseCommand, ToSentenceCase, "To Sentence Case")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaseCommand, InvertCase, "Invert Case")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace varnel
