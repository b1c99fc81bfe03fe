// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Lua's pattern functions and the looping table functions, with a stop check
// (BoundedLibrary.h). The matcher is the engine's algorithm step for step,
// so results, captures, error messages and the points where an error is
// found (a pattern is checked only as far as matching reaches) stay as
// scripts know them; it counts its steps and checks for a stop every
// kStepsPerCheck of them.
//
// The engine raises errors by longjmp: every function here keeps only plain
// data in its frames (no destructors to skip).
#include "script/BoundedLibrary.h"

#include <array>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstring>
#include <lua.hpp>

#include "script/MainUnit.h"
#include "script/ScriptHost.h"

namespace varnel {

void CheckStop(lua_State* L) {
    if (HostOf(L).ShouldStop()) luaL_error(L, "%s", kStoppedMessage);
}

namespace {

// About a millisecond of matching between two stop checks.
constexpr std::size_t kStepsPerCheck = std::size_t{1} << 16;
// Table elements moved between two stop checks.
constexpr lua_Integer kElementsPerCheck = 1 << 12;

// ---- The matcher ----

constexpr char kEscape = '%';
constexpr int kMaxDepth = 200;    // recursion of Match, as the engine's
constexpr int kMaxCaptures = 32;  // as the engine's
constexpr std::ptrdiff_t kUnfinished = -1;
constexpr std::ptrdiff_t kPosition = -2;

struct Matcher {
    lua_State* L;
    const char* subject;
    const char* subjectEnd;
    const char* patternEnd;
    int depthLeft;
    int level;  // captures begun, finished or not
    std::size_t steps;
    struct {
        const char* init;
        std::ptrdiff_t len;
    } capture[kMaxCaptures];
};

void Prepare(Matcher& m, lua_State* L, const char* s, std::size_t ls, const char* p, std::size_t lp) {
    m.L = L;
    m.depthLeft = kMaxDepth;
    m.subject = s;
    m.subjectEnd = s + ls;
    m.patternEnd = p + lp;
    m.steps = 0;
}

void Count(Matcher& m, std::size_t steps = 1) {
    m.steps += steps;
    if (m.steps >= kStepsPerCheck) {
        m.steps = 0;
        CheckStop(m.L);
    }
}

const char* Match(Matcher& m, const char* s, const char* p);

int CaptureIndex(Matcher& m, int c) {
    const int l = c - '1';
    if (l < 0 || l >= m.level || m.capture[l].len == kUnfinished)
        return luaL_error(m.L, "invalid capture index %%%d", l + 1);
    return l;
}

int OpenCapture(Matcher& m) {
    for (int level = m.level - 1; level >= 0; --level)
        if (m.capture[level].len == kUnfinished) return level;
    return luaL_error(m.L, "invalid pattern capture");
}

// The end of the single-character class at p.
const char* ClassEnd(Matcher& m, const char* p) {
    const char c = *p++;
    if (c == kEscape) {
        if (p == m.patternEnd) luaL_error(m.L, "malformed pattern (ends with '%%')");
        return p + 1;
    }
    if (c == '[') {
        if (*p == '^') ++p;
        // The first character of a set is part of it, even a ']'.
        do {
            if (p == m.patternEnd) luaL_error(m.L, "malformed pattern (missing ']')");
            if (*(p++) == kEscape && p < m.patternEnd) ++p;
        } while (*p != ']');
        return p + 1;
    }
    return p;
}

// %a, %d, ... through the C library's classes, as the engine; an upper-case
// class letter is the complement; any other character stands for itself.
bool InClass(int c, int cl) {
    bool in = false;
    switch (std::tolower(cl)) {
        case 'a':
            in = std::isalpha(c);
            break;
        case 'c':
            in = std::iscntrl(c);
            break;
        case 'd':
            in = std::isdigit(c);
            break;
        case 'g':
            in = std::isgraph(c);
            break;
        case 'l':
            in = std::islower(c);
            break;
        case 'p':
            in = std::ispunct(c);
            break;
        case 's':
            in = std::isspace(c);
            break;
        case 'u':
            in = std::isupper(c);
            break;
        case 'w':
            in = std::isalnum(c);
            break;
        case 'x':
            in = std::isxdigit(c);
            break;
        case 'z':
            in = c == 0;
            break;
        default:
            return cl == c;
    }
    return std::islower(cl) ? in : !in;
}

// c against the set from p ('[') to last (its ']').
bool InSet(int c, const char* p, const char* last) {
    bool found = true;
    if (*(p + 1) == '^') {
        found = false;
        ++p;
    }
    while (++p < last) {
        if (*p == kEscape) {
            ++p;
            if (InClass(c, static_cast<unsigned char>(*p))) return found;
        } else if (*(p + 1) == '-' && p + 2 < last) {
            p += 2;
            if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p))
                return found;
        } else if (static_cast<unsigned char>(*p) == c) {
            return found;
        }
    }
    return !found;
}

bool SingleMatch(Matcher& m, const char* s, const char* p, const char* ep) {
    if (s >= m.subjectEnd) return false;
    const int c = static_cast<unsigned char>(*s);
    switch (*p) {
        case '.':
            return true;
        case kEscape:
            return InClass(c, static_cast<unsigned char>(*(p + 1)));
        case '[':
            return InSet(c, p, ep - 1);
        default:
            return static_cast<unsigned char>(*p) == c;
    }
}

// %bxy at p: the end of the balanced run starting at s, or null.
const char* Balanced(Matcher& m, const char* s, const char* p) {
    if (p >= m.patternEnd - 1) luaL_error(m.L, "malformed pattern (missing arguments to '%%b')");
    if (s >= m.subjectEnd || *s != *p) return nullptr;
    const char open = *p, close = *(p + 1);
    int depth = 1;
    while (++s < m.subjectEnd) {
        Count(m);
        if (*s == close) {
            if (--depth == 0) return s + 1;
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

// The item p..ep repeated as often as it matches, then fewer times until the
// rest of the pattern matches.
const char* Greedy(Matcher& m, const char* s, const char* p, const char* ep) {
    std::ptrdiff_t i = 0;
    while (SingleMatch(m, s + i, p, ep)) {
        Count(m);
        ++i;
    }
    for (; i >= 0; --i)
        if (const char* end = Match(m, s + i, ep + 1)) return end;
    return nullptr;
}

// The item p..ep repeated as seldom as the rest of the pattern allows.
const char* Lazy(Matcher& m, const char* s, const char* p, const char* ep) {
    for (;;) {
        if (const char* end = Match(m, s, ep + 1)) return end;
        if (!SingleMatch(m, s, p, ep)) return nullptr;
        ++s;
    }
}

const char* BeginCapture(Matcher& m, const char* s, const char* p, std::ptrdiff_t what) {
    if (m.level >= kMaxCaptures) luaL_error(m.L, "too many captures");
    m.capture[m.level].init = s;
    m.capture[m.level].len = what;
    ++m.level;
    const char* end = Match(m, s, p);
    if (!end) --m.level;
    return end;
}

const char* EndCapture(Matcher& m, const char* s, const char* p) {
    const int l = OpenCapture(m);
    m.capture[l].len = s - m.capture[l].init;
    const char* end = Match(m, s, p);
    if (!end) m.capture[l].len = kUnfinished;
    return end;
}

const char* BackReference(Matcher& m, const char* s, int c) {
    const int l = CaptureIndex(m, c);
    // A position capture's length (kPosition) taken as a size matches nothing.
    const auto len = static_cast<std::size_t>(m.capture[l].len);
    if (static_cast<std::size_t>(m.subjectEnd - s) < len) return nullptr;
    Count(m, len);
    return std::memcmp(m.capture[l].init, s, len) == 0 ? s + len : nullptr;
}

// The bytes a match of pattern p (not anchored) can start with, into
// `can`, when its first item has to take one byte: a single-character class
// without a suffix or with '+', after any '(' that opens a capture. False
// when that is not so (any byte may start a match, or none is taken). A
// search may then skip the bytes no match starts with: Match would fail at
// each of them on its first item, with no error and nothing captured.
bool FirstBytes(Matcher& m, const char* p, std::array<bool, 256>& can) {
    int captures = 0;
    while (p < m.patternEnd && *p == '(' && p + 1 < m.patternEnd && *(p + 1) != ')') ++p, ++captures;
    // Too many captures is the first error Match would raise.
    if (captures >= kMaxCaptures) return false;
    if (p == m.patternEnd || *p == '(' || *p == ')' || (*p == '$' && p + 1 == m.patternEnd)) return false;
    if (*p == kEscape && p + 1 < m.patternEnd &&
        (*(p + 1) == 'b' || *(p + 1) == 'f' || std::isdigit(static_cast<unsigned char>(*(p + 1)))))
        return false;
    const char* ep = ClassEnd(m, p);
    if (ep < m.patternEnd && (*ep == '*' || *ep == '?' || *ep == '-')) return false;
    for (int c = 0; c < 256; ++c) {
        switch (*p) {
            case '.':
                can[c] = true;
                break;
            case kEscape:
                can[c] = InClass(c, static_cast<unsigned char>(*(p + 1)));
                break;
            case '[':
                can[c] = InSet(c, p, ep - 1);
                break;
            default:
                can[c] = static_cast<unsigned char>(*p) == c;
        }
    }
    return true;
}

// The end of the match of pattern p at s, or null.
const char* Match(Matcher& m, const char* s, const char* p) {
    if (m.depthLeft-- == 0) luaL_error(m.L, "pattern too complex");
    for (;;) {
        Count(m);
        if (p == m.patternEnd) break;
        if (*p == '(') {
            s = *(p + 1) == ')' ? BeginCapture(m, s, p + 2, kPosition)
                                : BeginCapture(m, s, p + 1, kUnfinished);
            break;
        }
        if (*p == ')') {
            s = EndCapture(m, s, p + 1);
            break;
        }
        if (*p == '$' && p + 1 == m.patternEnd) {
            if (s != m.subjectEnd) s = nullptr;
            break;
        }
        if (*p == kEscape && *(p + 1) == 'b') {
            s = Balanced(m, s, p + 2);
            if (!s) break;
            p += 4;
            continue;
        }
        if (*p == kEscape && *(p + 1) == 'f') {
            p += 2;
            if (*p != '[') luaL_error(m.L, "missing '[' after '%%f' in pattern");
            const char* ep = ClassEnd(m, p);
            const char before = s == m.subject ? '\0' : *(s - 1);
            // At the subject's end *s is its terminating NUL.
            if (!InSet(static_cast<unsigned char>(before), p, ep - 1) &&
                InSet(static_cast<unsigned char>(*s), p, ep - 1)) {
                p = ep;
                continue;
            }
            s = nullptr;
            break;
        }
        if (*p == kEscape && std::isdigit(static_cast<unsigned char>(*(p + 1)))) {
            s = BackReference(m, s, static_cast<unsigned char>(*(p + 1)));
            if (!s) break;
            p += 2;
            continue;
        }
        // A single-character class and its optional suffix.
        const char* ep = ClassEnd(m, p);
        if (!SingleMatch(m, s, p, ep)) {
            if (*ep == '*' || *ep == '?' || *ep == '-') {
                p = ep + 1;
                continue;
            }
            s = nullptr;
            break;
        }
        if (*ep == '?') {
            if (const char* end = Match(m, s + 1, ep + 1)) {
                s = end;
                break;
            }
            p = ep + 1;
            continue;
        }
        if (*ep == '+') {
            s = Greedy(m, s + 1, p, ep);
            break;
        }
        if (*ep == '*') {
            s = Greedy(m, s, p, ep);
            break;
        }
        if (*ep == '-') {
            s = Lazy(m, s, p, ep);
            break;
        }
        ++s;
        p = ep;
    }
    ++m.depthLeft;
    return s;
}

// Capture i (or the whole match s..e when there are none and i is 0): its
// length and start, or kPosition after pushing the position.
std::ptrdiff_t GetCapture(Matcher& m, int i, const char* s, const char* e, const char** start) {
    if (i >= m.level) {
        if (i != 0) luaL_error(m.L, "invalid capture index %%%d", i + 1);
        *start = s;
        return e - s;
    }
    const std::ptrdiff_t len = m.capture[i].len;
    *start = m.capture[i].init;
    if (len == kUnfinished) luaL_error(m.L, "unfinished capture");
    if (len == kPosition) lua_pushinteger(m.L, (m.capture[i].init - m.subject) + 1);
    return len;
}

void PushCapture(Matcher& m, int i, const char* s, const char* e) {
    const char* start = nullptr;
    const std::ptrdiff_t len = GetCapture(m, i, s, e, &start);
    if (len != kPosition) lua_pushlstring(m.L, start, static_cast<std::size_t>(len));
}

int PushCaptures(Matcher& m, const char* s, const char* e) {
    const int n = (m.level == 0 && s) ? 1 : m.level;
    luaL_checkstack(m.L, n, "too many captures");
    for (int i = 0; i < n; ++i) PushCapture(m, i, s, e);
    return n;
}

bool HasSpecials(const char* p, std::size_t lp) {
    for (std::size_t i = 0; i < lp; ++i)
        if (std::strchr("^$*+?.([%-", p[i]) && p[i] != '\0') return true;
    return false;
}

// A start position in the engine's way: negative from the end, clipped to 1.
std::size_t StartIndex(lua_Integer pos, std::size_t len) {
    if (pos > 0) return static_cast<std::size_t>(pos);
    if (pos == 0) return 1;
    if (pos < -static_cast<lua_Integer>(len)) return 1;
    return len + static_cast<std::size_t>(pos) + 1;
}

// The first occurrence of needle in hay, counting the bytes compared.
const char* PlainFind(Matcher& m, const char* hay, std::size_t lh, const char* needle, std::size_t ln) {
    if (ln == 0) return hay;
    if (ln > lh) return nullptr;
    const char* const last = hay + (lh - ln);
    for (const char* at = hay; at <= last;) {
        const void* first = std::memchr(at, *needle, static_cast<std::size_t>(last - at) + 1);
        if (!first) return nullptr;
        at = static_cast<const char*>(first);
        Count(m, ln);
        if (std::memcmp(at, needle, ln) == 0) return at;
        ++at;
    }
    return nullptr;
}

int FindOrMatch(lua_State* L, bool find) {
    std::size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const std::size_t init = StartIndex(luaL_optinteger(L, 3, 1), ls) - 1;
    if (init > ls) {
        luaL_pushfail(L);
        return 1;
    }
    Matcher m;
    Prepare(m, L, s, ls, p, lp);
    m.level = 0;
    if (find && (lua_toboolean(L, 4) || !HasSpecials(p, lp))) {
        if (const char* at = PlainFind(m, s + init, ls - init, p, lp)) {
            lua_pushinteger(L, (at - s) + 1);
            lua_pushinteger(L, static_cast<lua_Integer>((at - s) + lp));
            return 2;
        }
        luaL_pushfail(L);
        return 1;
    }
    const bool anchored = *p == '^';
    if (anchored) {
        ++p;
        --lp;
        m.patternEnd = p + lp;
    }
    const char* from = s + init;
    do {
        m.level = 0;
        if (const char* end = Match(m, from, p)) {
            if (!find) return PushCaptures(m, from, end);
            lua_pushinteger(L, (from - s) + 1);
            lua_pushinteger(L, end - s);
            return PushCaptures(m, nullptr, nullptr) + 2;
        }
    } while (from++ < m.subjectEnd && !anchored);
    luaL_pushfail(L);
    return 1;
}

int Find(lua_State* L) {
    return FindOrMatch(L, true);
}

int MatchFn(lua_State* L) {
    return FindOrMatch(L, false);
}

struct GMatchState {
    const char* from;
    const char* pattern;
    const char* lastEnd;
    Matcher m;
};

int GMatchNext(lua_State* L) {
    auto* g = static_cast<GMatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    g->m.L = L;
    g->m.steps = 0;
    for (const char* from = g->from; from <= g->m.subjectEnd; ++from) {
        g->m.level = 0;
        const char* end = Match(g->m, from, g->pattern);
        if (end && end != g->lastEnd) {
            g->from = g->lastEnd = end;
            return PushCaptures(g->m, from, end);
        }
    }
    return 0;
}

int GMatch(lua_State* L) {
    std::size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    std::size_t init = StartIndex(luaL_optinteger(L, 3, 1), ls) - 1;
    lua_settop(L, 2);  // the strings stay alive as upvalues of the iterator
    auto* g = static_cast<GMatchState*>(lua_newuserdatauv(L, sizeof(GMatchState), 0));
    if (init > ls) init = ls + 1;
    Prepare(g->m, L, s, ls, p, lp);
    g->m.level = 0;
    g->from = s + init;
    g->pattern = p;
    g->lastEnd = nullptr;
    lua_pushcclosure(L, GMatchNext, 3);
    return 1;
}

// The replacement string (argument 3) for the match s..e, with %0 to %9 and
// %% replaced.
void AddReplacement(Matcher& m, luaL_Buffer* b, const char* s, const char* e) {
    lua_State* L = m.L;
    std::size_t l = 0;
    const char* text = lua_tolstring(L, 3, &l);
    const char* p = nullptr;
    while ((p = static_cast<const char*>(std::memchr(text, kEscape, l))) != nullptr) {
        luaL_addlstring(b, text, static_cast<std::size_t>(p - text));
        ++p;
        if (*p == kEscape) {
            luaL_addchar(b, *p);
        } else if (*p == '0') {
            luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
        } else if (std::isdigit(static_cast<unsigned char>(*p))) {
            const char* start = nullptr;
            const std::ptrdiff_t len = GetCapture(m, *p - '1', s, e, &start);
            if (len == kPosition)
                luaL_addvalue(b);
            else
                luaL_addlstring(b, start, static_cast<std::size_t>(len));
        } else {
            luaL_error(L, "invalid use of '%c' in replacement string", kEscape);
        }
        l -= static_cast<std::size_t>(p + 1 - text);
        text = p + 1;
    }
    luaL_addlstring(b, text, l);
    Count(m, static_cast<std::size_t>(e - s) + l);
}

// Adds the replacement of the match s..e; true when it changed the text (a
// function or table giving nil or false keeps the match).
bool AddValue(Matcher& m, luaL_Buffer* b, const char* s, const char* e, int type) {
    lua_State* L = m.L;
    if (type == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        const int n = PushCaptures(m, s, e);
        lua_call(L, n, 1);
    } else if (type == LUA_TTABLE) {
        PushCapture(m, 0, s, e);
        lua_gettable(L, 3);
    } else {
        AddReplacement(m, b, s, e);
        return true;
    }
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
        return false;
    }
    if (!lua_isstring(L, -1)) return luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    luaL_addvalue(b);
    return true;
}

int GSub(lua_State* L) {
    std::size_t ls = 0, lp = 0;
    const char* src = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const char* lastEnd = nullptr;
    const int type = lua_type(L, 3);
    const lua_Integer most = luaL_optinteger(L, 4, static_cast<lua_Integer>(ls) + 1);
    const bool anchored = *p == '^';
    lua_Integer n = 0;
    bool changed = false;
    luaL_argexpected(
        L, type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TFUNCTION || type == LUA_TTABLE, 3,
        "string/function/table");
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    if (anchored) {
        ++p;
        --lp;
    }
    Matcher m;
    Prepare(m, L, src, ls, p, lp);
    // Bytes no match starts with are copied in runs, without a Match each.
    std::array<bool, 256> first{};
    const bool skip = !anchored && most > 0 && FirstBytes(m, p, first);
    while (n < most) {
        if (skip && src < m.subjectEnd && !first[static_cast<unsigned char>(*src)]) {
            const char* next = src + 1;
            while (next < m.subjectEnd && !first[static_cast<unsigned char>(*next)]) ++next;
            luaL_addlstring(&b, src, static_cast<std::size_t>(next - src));
            Count(m, static_cast<std::size_t>(next - src));
            src = next;
            continue;
        }
        m.level = 0;
        const char* e = Match(m, src, p);
        if (e && e != lastEnd) {
            ++n;
            changed = AddValue(m, &b, src, e, type) || changed;
            src = lastEnd = e;
        } else if (src < m.subjectEnd) {
            luaL_addchar(&b, *src++);
        } else {
            break;
        }
        if (anchored) break;
    }
    if (!changed) {
        lua_pushvalue(L, 1);
    } else {
        luaL_addlstring(&b, src, static_cast<std::size_t>(m.subjectEnd - src));
        luaL_pushresult(&b);
    }
    lua_pushinteger(L, n);
    return 2;
}

// ---- The table functions ----

constexpr int kRead = 1, kWrite = 2, kLength = 4;

bool HasField(lua_State* L, const char* key, int n) {
    lua_pushstring(L, key);
    return lua_rawget(L, -n) != LUA_TNIL;
}

// `arg` is a table, or has the metamethods that let it act as one.
void CheckTable(lua_State* L, int arg, int what) {
    if (lua_type(L, arg) == LUA_TTABLE) return;
    int n = 1;
    if (lua_getmetatable(L, arg) && (!(what & kRead) || HasField(L, "__index", ++n)) &&
        (!(what & kWrite) || HasField(L, "__newindex", ++n)) &&
        (!(what & kLength) || HasField(L, "__len", ++n))) {
        lua_pop(L, n);
        return;
    }
    luaL_checktype(L, arg, LUA_TTABLE);
}

lua_Integer Length(lua_State* L, int arg, int what) {
    CheckTable(L, arg, what | kLength);
    return luaL_len(L, arg);
}

void Tick(lua_State* L, lua_Integer done) {
    if (done % kElementsPerCheck == 0) CheckStop(L);
}

int Insert(lua_State* L) {
    lua_Integer end = Length(L, 1, kRead | kWrite);
    end = static_cast<lua_Integer>(static_cast<lua_Unsigned>(end) + 1u);  // the first free slot
    lua_Integer pos = end;
    switch (lua_gettop(L)) {
        case 2:
            break;
        case 3: {
            pos = luaL_checkinteger(L, 2);
            luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u < static_cast<lua_Unsigned>(end), 2,
                          "position out of bounds");
            for (lua_Integer i = end; i > pos; --i) {
                Tick(L, end - i);
                lua_geti(L, 1, i - 1);
                lua_seti(L, 1, i);
            }
            break;
        }
        default:
            return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    lua_seti(L, 1, pos);
    return 0;
}

int Remove(lua_State* L) {
    const lua_Integer size = Length(L, 1, kRead | kWrite);
    lua_Integer pos = luaL_optinteger(L, 2, size);
    if (pos != size)
        luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u <= static_cast<lua_Unsigned>(size), 1,
                      "position out of bounds");
    lua_geti(L, 1, pos);
    for (lua_Integer done = 0; pos < size; ++pos, ++done) {
        Tick(L, done);
        lua_geti(L, 1, pos + 1);
        lua_seti(L, 1, pos);
    }
    lua_pushnil(L);
    lua_seti(L, 1, pos);
    return 1;
}

// In increasing order where that cannot read a moved element: the
// destination after or before the source, or another table.
int Move(lua_State* L) {
    const lua_Integer f = luaL_checkinteger(L, 2);
    const lua_Integer e = luaL_checkinteger(L, 3);
    const lua_Integer t = luaL_checkinteger(L, 4);
    const int tt = !lua_isnoneornil(L, 5) ? 5 : 1;
    CheckTable(L, 1, kRead);
    CheckTable(L, tt, kWrite);
    if (e >= f) {
        luaL_argcheck(L, f > 0 || e < LUA_MAXINTEGER + f, 3, "too many elements to move");
        const lua_Integer n = e - f + 1;
        luaL_argcheck(L, t <= LUA_MAXINTEGER - n + 1, 4, "destination wrap around");
        if (t > e || t <= f || (tt != 1 && !lua_compare(L, 1, tt, LUA_OPEQ))) {
            for (lua_Integer i = 0; i < n; ++i) {
                Tick(L, i);
                lua_geti(L, 1, f + i);
                lua_seti(L, tt, t + i);
            }
        } else {
            for (lua_Integer i = n - 1; i >= 0; --i) {
                Tick(L, n - 1 - i);
                lua_geti(L, 1, f + i);
                lua_seti(L, tt, t + i);
            }
        }
    }
    lua_pushvalue(L, tt);
    return 1;
}

void AddField(lua_State* L, luaL_Buffer* b, lua_Integer i) {
    lua_geti(L, 1, i);
    if (!lua_isstring(L, -1))
        luaL_error(L, "invalid value (%s) at index %I in table for 'concat'", luaL_typename(L, -1),
                   static_cast<LUAI_UACINT>(i));
    luaL_addvalue(b);
}

int Concat(lua_State* L) {
    lua_Integer last = Length(L, 1, kRead);
    std::size_t lsep = 0;
    const char* sep = luaL_optlstring(L, 2, "", &lsep);
    lua_Integer i = luaL_optinteger(L, 3, 1);
    last = luaL_optinteger(L, 4, last);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (lua_Integer done = 0; i < last; ++i, ++done) {
        Tick(L, done);
        AddField(L, &b, i);
        luaL_addlstring(&b, sep, lsep);
    }
    if (i == last) AddField(L, &b, i);
    luaL_pushresult(&b);
    return 1;
}

// A plain table is sorted by the engine's own sort: its elements are real,
// so its work is bounded by the memory they take. Anything that only acts
// like a table (__index, __newindex, __len) could make the engine loop over
// elements that take no memory: it is copied into a plain table (which the
// memory cap bounds), sorted there, and copied back, with stop checks.
int Sort(lua_State* L) {
    bool plain = lua_type(L, 1) == LUA_TTABLE;
    if (plain && lua_getmetatable(L, 1)) {
        plain = false;
        lua_pop(L, 1);
    }
    if (plain) {
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, 0);
        return 0;
    }
    lua_settop(L, 2);
    const lua_Integer n = Length(L, 1, kRead | kWrite);
    if (n <= 1) return 0;
    luaL_argcheck(L, n < INT_MAX, 1, "array too big");
    if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_createtable(L, static_cast<int>(n), 0);  // index 3
    for (lua_Integer i = 1; i <= n; ++i) {
        Tick(L, i);
        lua_geti(L, 1, i);
        lua_rawseti(L, 3, i);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 3);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 0);
    for (lua_Integer i = 1; i <= n; ++i) {
        Tick(L, i);
        lua_rawgeti(L, 3, i);
        lua_seti(L, 1, i);
    }
    return 0;
}

void SetFunction(lua_State* L, const char* name, lua_CFunction f, bool keepOriginal = false) {
    if (keepOriginal) {
        lua_getfield(L, -1, name);
        lua_pushcclosure(L, f, 1);
    } else {
        lua_pushcfunction(L, f);
    }
    lua_setfield(L, -2, name);
}

}  // namespace

void InstallBoundedLibrary(lua_State* L) {
    lua_getglobal(L, LUA_STRLIBNAME);
    SetFunction(L, "find", Find);
    SetFunction(L, "match", MatchFn);
    SetFunction(L, "gmatch", GMatch);
    SetFunction(L, "gsub", GSub);
    lua_pop(L, 1);
    lua_getglobal(L, LUA_TABLIBNAME);
    SetFunction(L, "insert", Insert);
    SetFunction(L, "remove", Remove);
    SetFunction(L, "move", Move);
    SetFunction(L, "concat", Concat);
    SetFunction(L, "sort", Sort, true);
    lua_pop(L, 1);
}

}  // namespace varnel
