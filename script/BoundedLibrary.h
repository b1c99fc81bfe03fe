// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The library functions whose work a script cannot stop through the engine.
//
// The engine checks for a stop in its instruction hook, which runs only
// between instructions of a script: work done inside one call of a library
// function written in C never reaches it. Most such work is bounded by the
// memory cap (string.rep, table.concat of real strings, string.format: they
// allocate first, and past the cap fail with "not enough memory"). Some is
// not: a pattern that backtracks ("(.-)(.-)(.-)x" over a long text), a
// plain search that compares long prefixes again and again, table.move over
// 2^62 elements, table.insert and table.remove on a table whose __len says
// it is huge, table.concat or table.sort through __index. Those functions
// are replaced here by versions that give the same results and errors, with
// the same stop check as the hook every few thousand steps; a stop raises
// "Script stopped by the user" from inside them.
//
// Replaced: string.find, string.match, string.gmatch, string.gsub (the
// string methods too: the strings' metatable indexes the same table),
// table.insert, table.remove, table.move, table.concat, table.sort.

struct lua_State;

namespace varnel {

// Replaces the functions above in the string and table libraries of L,
// which must be open. A lua_CFunction's body: call it in protected mode.
void InstallBoundedLibrary(lua_State* L);

// Raises the stop error when the host of L is stopping (or now decides to).
void CheckStop(lua_State* L);

}  // namespace varnel
