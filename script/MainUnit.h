// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The unit "Main" and the sandbox, installed into a fresh engine state by
// the script host (ScriptHost.h describes both as scripts see them).

struct lua_State;

namespace varnel {

class TScriptHost;

// The host that owns the state, kept in the state's extra space.
TScriptHost& HostOf(lua_State* L);
void SetHostOf(lua_State* L, TScriptHost* host);

// A lua_CFunction, run in protected mode: opens the allowed libraries,
// removes what the sandbox refuses, and declares the unit "Main".
int OpenSandboxAndMainUnit(lua_State* L);

}  // namespace varnel
