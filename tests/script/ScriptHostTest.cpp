// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The script host through the engine: the unit "Main" as scripts use it, the
// shipped funcs.scp, the sandbox, the memory cap, errors and the Stop hook.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <lua.hpp>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/CommandTable.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/MemoryEditor.h"
#include "script/ScriptHost.h"

namespace varnel {
namespace {

using test::Escaped;

// Remembers every word shown in panel 1.
struct RecordingStatus : StatusView {
    // Texts shown in panel 1, in the order they were set; the other panels and the marks are
    // ignored.
    std::vector<std::string> states;
    void SetPanel(int panel, const std::string& text) override {
        if (panel == 1) states.push_back(text);
    }
    void SetDocTypeMark(DocType) override {}
    void SetCaption(const std::string&) override {}
};

// Member order matters: doc is built from references to editor and status, so both must be
// declared before it.
struct Rig {
    MemoryEditor editor;
    RecordingStatus status;
    Document doc{editor, status};
    TScriptHost host;

    explicit Rig(std::size_t memoryLimit = TScriptHost::kMemoryLimit) : host(memoryLimit) {}
    // Starts `source` and calls `function`; the error's message, or "".
    std::string Run(const std::string& source, const char* function = "F") {
        // The host is started only on the first Run; later calls reuse the running program and
        // ignore `source`, which is how Run("", "G") reaches a function defined by an earlier
        // source.
        if (!host.Available()) {
            EXPECT_TRUE(host.Start(source)) << host.Problem();
        }
        // Only Error is turned into its message; any other exception leaves the test.
        try {
            host.CallFunction(doc, function);
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    }
};

// Read from disk again on each call and passed through Relined before use.
std::string ShippedScript() {
    return Relined(ReadFileBytes(std::string(VARNEL_TEST_DATA_DIR) + "/funcs.scp"));
}

TEST(ScriptUnit, TextBoxReadsAndWritesTheWorkingText) {
    struct Case {
        const char* name;
        const char* text;
        std::size_t selStart, selLength;
        const char* body;  // of function F
        const char* expected;
    };
    // Example: "one two three" with selection 4,3 reads "two"; writing "<two\r\n>" replaces just
    // those three bytes, giving "one <two\r\n> three".
    const Case cases[] = {
        {"no selection: a read is the whole text, every line ending in CR LF", "a\nb", 0, 0,
         "TextBox = '[' .. TextBox .. ']'", "[a\r\nb\r\n]"},
        {"a selection: a read gives the selected text, a write replaces only it", "one two three", 4, 3,
         "TextBox = '<' .. TextBox .. '>\\r\\n'", "one <two\r\n> three"},
        {"a selection ending in CR LF reads with an empty line after it", "ab\r\ncd\r\n", 0, 4,
         "TextBox = '[' .. TextBox .. ']\\r\\n'", "[ab\r\n\r\n]cd\r\n"},
        {"an empty editor reads as an empty string", "", 0, 0, "TextBox = '[' .. TextBox .. ']' .. #TextBox",
         "[]0"},
        {"a read follows the writes before it", "x", 0, 0,
         "TextBox = 'one\\r\\n'; TextBox = TextBox .. 'two\\r\\n'", "one\r\ntwo\r\n"},
        {"later reads and writes stay inside the selection", "a b c", 2, 1,
         "TextBox = 'X\\r\\n'; TextBox = TextBox .. 'Y\\r\\n'", "a X\r\nY c"},
        {"a selection emptied by a write reads as empty", "a b c", 2, 1,
         "TextBox = ''; TextBox = '[' .. TextBox .. ']\\r\\n'", "a [] c"},
        {"a number is written as its text", "", 0, 0, "TextBox = 42", "42"},
        {"ReplaceAll returns the replaced string, letter case ignored", "x", 0, 0,
         "TextBox = ReplaceAll('Caf\\195\\169 CAF\\195\\137 b', 'caf\\195\\137', '[&]')", "[&] [&] b"},
        {"UTF-8 crosses untouched", "\x81\x8D\xE9\xFF", 0, 0, "TextBox = TextBox .. '\\194\\144'",
         "\x81\x8D\xE9\xFF\r\n\x90"},
    };
    // Each case gets a fresh editor and host; the text, then the selection, is set before the
    // script runs, and the result is compared after Escaped so a failure prints readably.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.editor.SetText(test::Ansi(c.text));
        rig.editor.Select(c.selStart, c.selLength);
        EXPECT_EQ(rig.Run(std::string("function F() ") + c.body + " end"), "");
        EXPECT_EQ(Escaped(rig.editor.Text()), Escaped(test::Ansi(c.expected)));
    }
}

TEST(ScriptUnit, StartOpAndEndOpDriveCursorAndPanel) {
    Rig rig;
    rig.editor.SetText("abc");
    EXPECT_EQ(rig.Run("function F() StartOp('Converting') TextBox = 'x' EndOp() end\n"
                      "function G() StartOp('Working') end"),
              "");
    // EndOp shows Idle and clears the busy cursor; Modified is set because TextBox was written.
    EXPECT_EQ(rig.status.states, (std::vector<std::string>{"Converting", "Idle"}));
    EXPECT_FALSE(rig.editor.Busy());
    EXPECT_TRUE(rig.doc.Modified);

    // A script that never calls EndOp leaves its word and the busy cursor.
    rig.status.states.clear();
    // The host is already started, so the empty source is ignored and G from the first source
    // runs.
    EXPECT_EQ(rig.Run("", "G"), "");
    EXPECT_EQ(rig.status.states, (std::vector<std::string>{"Working"}));
    EXPECT_TRUE(rig.editor.Busy());
}

// Start runs the main chunk, returns false if it fails, and keeps the message in Problem. The
// second Start on the same host must therefore fail because of TextBox.
TEST(ScriptUnit, FunctionsOutsideACommand) {
    // The main chunk runs at start, without a document: TextBox is refused,
    // the helpers work.
    TScriptHost host;
    EXPECT_TRUE(host.Start("X = UpperCase('\\233') .. ReplaceAll('aAa', 'a', 'b')"));
    EXPECT_FALSE(host.Start("local t = TextBox"));
    EXPECT_EQ(host.Problem(), "funcs.scp:1: TextBox can be used only while a command runs");
}

TEST(ShippedScript, ChangesWindows1252LetterCase) {
    struct Case {
        const char* function;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"ToUpper", "caf\xE9 \x9A\x9C\x9E\xFF \xDF\xB5 x1!", "CAF\xC9 \x8A\x8C\x8E\x9F \xDF\xB5 X1!\r\n"},
        {"ToLower", "CAF\xC9 \x8A\x8C\x8E\x9F \xDF\xB5 X1!", "caf\xE9 \x9A\x9C\x9E\xFF \xDF\xB5 x1!\r\n"},
        {"ReverseCase", "Caf\xC9 \x8A\x9C\x8E\xFF \xDF\xB5", "cAF\xE9 \x9A\x8C\x9E\x9F \xDF\xB5\r\n"},
        // The first letter of the text, then the first letter after a mark
        // and white space; nothing else changes.
        {"ToSentence", "  \xE9t\xE9 fini. \xE0 bient\xF4t! oui? non",
         "  \xC9t\xE9 fini. \xC0 bient\xF4t! Oui? Non\r\n"},
        {"ToSentence", "it ended.\r\nthen more", "It ended.\r\nThen more\r\n"},
        {"ToSentence", "said \"stop.\" (\xABwhy\xBB) so", "Said \"stop.\" (\xABWhy\xBB) so\r\n"},
        {"ToSentence",
         "a.\"  \x93\x9A"
         "a\x94 b.) [c",
         "A.\"  \x93\x8A"
         "a\x94 b.) [C\r\n"},
        {"ToSentence", "no gap.here, 3. x. 1st", "No gap.here, 3. X. 1st\r\n"},
        {"ToSentence", "keeps CAPS and iPhone. eND", "Keeps CAPS and iPhone. END\r\n"},
        {"ToSentence", "123 ... \xDF", "123 ... \xDF\r\n"},
        {"ToSentence", "", ""},
    };
    // A fresh Rig per case, so the shipped script is read and started anew each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " on " + Escaped(c.text));
        Rig rig;
        rig.editor.SetText(test::Ansi(c.text));
        EXPECT_EQ(rig.Run(ShippedScript(), c.function), "");
        EXPECT_EQ(Escaped(rig.editor.Text()), Escaped(test::Ansi(c.expected)));
    }
}

TEST(ShippedScript, RunsAsTheFourCommandsOfTheTable) {
    Rig rig;
    ASSERT_TRUE(rig.host.Start(ShippedScript()));
    TConfig settings;
    std::string dataDir;
    rig.editor.SetText("one. two\r\n");
    // Selects bytes 5 to 7, "two", so only that word changes.
    rig.editor.Select(5, 3);
    CommandContext ctx{settings, dataDir, rig.editor, &rig.host};
    RunTextCommand(rig.doc, *FindCommandByCaption("To Uppercase"), ctx);
    EXPECT_EQ(rig.editor.Text(), "one. TWO\r\n");
    EXPECT_EQ(rig.status.states, (std::vector<std::string>{"Converting", "Idle"}));
    // Nothing is selected after a command: the next one takes the whole text.
    RunTextCommand(rig.doc, *FindCommandByCaption("Invert Case"), ctx);
    EXPECT_EQ(rig.editor.Text(), "ONE. two\r\n");
    RunTextCommand(rig.doc, *FindCommandByCaption("To Lowercase"), ctx);
    EXPECT_EQ(rig.editor.Text(), "one. two\r\n");
    RunTextCommand(rig.doc, *FindCommandByCaption("To Sentence Case"), ctx);
    EXPECT_EQ(rig.editor.Text(), "One. Two\r\n");

    // With no script host in the context, the command throws Error instead of running.
    ctx.script = nullptr;
    EXPECT_THROW(RunTextCommand(rig.doc, *FindCommandByCaption("To Lowercase"), ctx), Error);
}

// A failed call puts the text, the selection and Modified back, shows
// "Idle" and the normal cursor, and reports the engine's message.
TEST(ScriptErrors, FailedCallLeavesTheDocumentAsItWas) {
    struct Case {
        const char* name;
        const char* body;
        const char* message;  // the start of the error's message
    };
    const Case cases[] = {
        {"runtime error after writes", "StartOp('Converting') TextBox = 'x' TextBox = 'y' error('boom')",
         "funcs.scp:1: boom"},
        {"a call of a missing function", "TextBox = 'x' Missing()",
         "funcs.scp:1: attempt to call a nil value (global 'Missing')"},
        {"TextBox given a table", "TextBox = {}", "funcs.scp:1: TextBox takes a string, not a table value"},
        {"os.execute", "TextBox = 'x' os.execute('touch PWNED')",
         "funcs.scp:1: attempt to index a nil value (global 'os')"},
        {"io", "io.open('/etc/passwd')", "funcs.scp:1: attempt to index a nil value (global 'io')"},
        {"require", "require('os')", "funcs.scp:1: attempt to call a nil value (global 'require')"},
        {"dofile", "dofile('/etc/passwd')", "funcs.scp:1: attempt to call a nil value (global 'dofile')"},
        {"loadfile", "loadfile('/etc/passwd')",
         "funcs.scp:1: attempt to call a nil value (global 'loadfile')"},
        {"debug", "debug.sethook()", "funcs.scp:1: attempt to index a nil value (global 'debug')"},
        {"a binary chunk", "assert(load(string.dump(function() end)))",
         "funcs.scp:1: attempt to load a binary chunk (mode is 't')"},
        {"a binary chunk asked for by mode", "assert(load(string.dump(function() end), 'x', 'b'))",
         "funcs.scp:1: attempt to load a binary chunk (mode is 't')"},
    };
    // The file an escape would make lies in the test's own folder, so one
    // left behind by an earlier run cannot fail every later one.
    test::TempDir sandbox;
    // The escape case's "PWNED" is replaced below by this absolute path inside the test's temp
    // folder.
    const std::string pwned = sandbox.File("pwned");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.editor.SetText("keep me\r\nand me\r\n");
        // Bytes 5 to 11 of the text, "me\r\nand": a selection across a line break must come back
        // exactly.
        rig.editor.Select(5, 7);
        // Cleared first, so a Modified left set by the failed call would be seen.
        rig.doc.Modified = false;
        std::string body = c.body;
        // 5 is the length of "PWNED".
        if (auto at = body.find("PWNED"); at != std::string::npos) body.replace(at, 5, pwned);
        const std::string message = rig.Run("function F() " + body + " end");
        // Only the start of the message has to match; anything the host adds after it is not
        // checked.
        EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << message;
        EXPECT_EQ(rig.editor.Text(), "keep me\r\nand me\r\n");
        EXPECT_EQ(rig.editor.SelStart(), 5u);
        EXPECT_EQ(rig.editor.SelLength(), 7u);
        EXPECT_FALSE(rig.doc.Modified);
        EXPECT_FALSE(rig.editor.Busy());
        // ASSERT, so back() is never called on an empty list.
        ASSERT_FALSE(rig.status.states.empty());
        EXPECT_EQ(rig.status.states.back(), "Idle");
    }
    // Checked once after all cases: the os.execute call never ran, since the file was never made.
    EXPECT_FALSE(FileExists(pwned));
}

// load stays in the sandbox for text; its chunk returns 42, written as "42".
TEST(ScriptErrors, LoadStillTakesText) {
    Rig rig;
    EXPECT_EQ(rig.Run("function F() TextBox = load('return 6 * 7')() end"), "");
    EXPECT_EQ(rig.editor.Text(), "42");
}

TEST(ScriptErrors, NoProgramIsReportedByEveryCall) {
    struct Case {
        const char* source;
        const char* message;
    };
    // The first two sources fail at Start; the third compiles and runs, so the call fails later,
    // at the lookup of F, with a message that has no "No script available" prefix.
    const Case cases[] = {
        {"function F( end", "No script available: funcs.scp:1: <name> or '...' expected near 'end'"},
        {"error('at start')", "No script available: funcs.scp:1: at start"},
        {"\xEF\xBB\xBF"
         "function G() end",
         "Function 'F' not found in funcs.scp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        MemoryEditor editor("text");
        test::NullStatus status;
        Document doc(editor, status);
        TScriptHost host;
        // Start's result is ignored on purpose: the failure must show at each call, not only at
        // start.
        host.Start(c.source);
        try {
            host.CallFunction(doc, "F");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // A call that found no program leaves the editor text untouched.
        EXPECT_EQ(editor.Text(), "text");
    }
    TScriptHost missing;
    // SetUnavailable stores the reason as it stands; CallFunction puts "No script available: " in
    // front.
    missing.SetUnavailable("Cannot open file \"/x/funcs.scp\". No such file or directory");
    MemoryEditor editor;
    test::NullStatus status;
    Document doc(editor, status);
    // The inner try checks the message, then rethrows so EXPECT_THROW still sees an Error.
    EXPECT_THROW(
        try { missing.CallFunction(doc, "ToUpper"); } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "No script available: Cannot open file \"/x/funcs.scp\". No such file or directory");
            throw;
        },
        Error);
}

TEST(ScriptLimits, MemoryCapEndsTheCallAndTheHostGoesOn) {
    // 64u << 20 is 64 MiB.
    constexpr std::size_t kLimit = 64u << 20;
    Rig rig(kLimit);
    rig.editor.SetText("book");
    // F grows a table of 4 KiB strings until the cap is reached; G asks for 1 << 30 bytes (1 GiB)
    // at once; H is an ordinary call that must still work afterwards.
    const std::string source =
        "function F() TextBox = 'x' local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 4096) .. i end "
        "end\n"
        "function G() TextBox = string.rep('y', 1 << 30) end\n"
        "function H() TextBox = UpperCase(TextBox) end";
    EXPECT_EQ(rig.Run(source, "F"), "not enough memory");
    EXPECT_EQ(rig.editor.Text(), "book");
    EXPECT_EQ(rig.Run(source, "G"), "not enough memory");
    // After the failed huge request, the counted memory is back within the cap.
    EXPECT_LE(rig.host.MemoryInUse(), kLimit);
    EXPECT_EQ(rig.Run(source, "H"), "");
    // H reads the whole text, so the line ending appears after "BOOK".
    EXPECT_EQ(rig.editor.Text(), "BOOK\r\n");
}

TEST(ScriptLimits, HostFunctionsChargeTheScriptsMemoryBeforeBuilding) {
    // ReplaceAll asked for a 2 GB result under a 64 MiB cap: refused before
    // the result is built, so this process never holds it.
    Rig rig(64u << 20);
    rig.editor.SetText("book");
    // 100000 replacements of 20000 bytes each would make 2,000,000,000 bytes.
    EXPECT_EQ(
        rig.Run("function F() local s = ReplaceAll(string.rep('a', 100000), 'a', string.rep('b', 20000)) "
                "TextBox = s end"),
        "not enough memory");
    // Peak resident size of this whole test process, taken as kilobytes, must stay below 1 GiB;
    // peaks from earlier tests in the process count too.
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(static_cast<std::size_t>(usage.ru_maxrss) * 1024, std::size_t{1} << 30);
    EXPECT_EQ(rig.editor.Text(), "book");
}

TEST(ScriptLimits, TheMemoryCounterComesBackAfterCollection) {
    // Each growth of a table reallocates: a counter that charged an old size
    // twice would drift up until ordinary scripts failed.
    constexpr std::size_t kLimit = 64u << 20;
    Rig rig(kLimit);
    rig.editor.SetText("book");
    // Each call fills 400000 table slots, builds a 24 MiB string (24 << 20), drops both and
    // collects, so a correct counter ends where it started.
    const std::string source =
        "function F() local t = {} for i = 1, 400000 do t[i] = i end "
        "local s = string.rep('x', 24 << 20) t = nil s = nil collectgarbage() end";
    ASSERT_EQ(rig.Run(source), "");
    // The first run sets the baseline; twenty more may add at most 64 KiB (64u << 10).
    const std::size_t after = rig.host.MemoryInUse();
    for (int run = 0; run < 20; ++run) ASSERT_EQ(rig.Run(source), "") << "run " << run;
    EXPECT_LE(rig.host.MemoryInUse(), after + (64u << 10)) << "the counter drifted";
}

TEST(ScriptLimits, StopFromTheHookEndsARunawayScript) {
    Rig rig;
    rig.editor.SetText("book");
    // askStop is asked only after at least 50 ms have passed; it answers false twice and true on
    // the third question.
    rig.host.patience = std::chrono::milliseconds(50);
    int asked = 0, ended = 0;
    rig.host.askStop = [&](std::chrono::milliseconds elapsed) {
        EXPECT_GE(elapsed.count(), 50);
        return ++asked == 3;  // the user answers at the third question
    };
    // callEnded runs once for the call, also when the call was stopped.
    rig.host.callEnded = [&] { ++ended; };
    EXPECT_EQ(rig.Run("function F() TextBox = 'x' while true do end end"), "Script stopped by the user");
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(rig.editor.Text(), "book");

    // The main chunk at start is watched too.
    TScriptHost host;
    // Patience 0 and an answer that is always yes stop the main chunk at the first check, so Start
    // returns false.
    host.patience = std::chrono::milliseconds(0);
    host.askStop = [](std::chrono::milliseconds) { return true; };
    EXPECT_FALSE(host.Start("while true do end"));
    EXPECT_EQ(host.Problem(), "Script stopped by the user");
}

// The ways a script could keep running after the user said stop, as script
// bodies through the real host. The user answers Stop at the first question
// (or, where `stop` is false, never); the call must end as `message` says and
// the text must stay as it was.
TEST(ScriptLimits, EveryStopHolds) {
    struct Case {
        const char* name;
        const char* source;
        bool stop;
        const char* message;
    } cases[] = {
        {"a plain loop", "function F() TextBox = 'x' while true do end end", true,
         "Script stopped by the user"},
        {"a loop inside pcall, itself in a loop",
         "function F() TextBox = 'x' while true do pcall(function() while true do end end) end end", true,
         "Script stopped by the user"},
        {"xpcall whose message handler loops",
         "function F() TextBox = 'x' while true do xpcall(function() while true do end end, "
         "function() while true do end end) end end",
         true, "Script stopped by the user"},
        {"pcall that catches the stop and loops on",
         "function F() TextBox = 'x' local ok = pcall(function() while true do end end) while true do end "
         "end",
         true, "Script stopped by the user"},
        // The engine runs finalizers with the hook off: scripts get none.
        {"a finalizer that would loop after the function returned",
         "function F() TextBox = 'x' setmetatable({}, {__gc = function() while true do end end}) end", true,
         "funcs.scp:1: setmetatable: finalizers (__gc) are not available to scripts"},
        {"a finalizer that would write the text after the function returned",
         "function F() setmetatable({}, {__gc = function() TextBox = 'GC WROTE' end}) end", false,
         "funcs.scp:1: setmetatable: finalizers (__gc) are not available to scripts"},
        // Long work inside one call of a library function, where the
        // instruction hook never runs: the functions check for the stop
        // themselves.
        {"find with a pattern that backtracks over a long text",
         "function F() TextBox = 'x' string.rep('a', 100000):find('.-.-.-.-.-.-b') end", true,
         "Script stopped by the user"},
        {"match, gmatch and gsub with such a pattern",
         "function F() TextBox = 'x' local s = string.rep('a', 100000) "
         "local ok = pcall(string.match, s, '(.-)(.-)(.-)(.-)b') "
         "for w in s:gmatch('a*a*a*a*a*b') do end s:gsub('a-a-a-a-a-b', '') end",
         true, "Script stopped by the user"},
        {"a plain find comparing a long prefix at every position",
         "function F() TextBox = 'x' local s = string.rep('a', 1 << 24) "
         "s:find(string.rep('a', 1 << 22) .. 'b', 1, true) end",
         true, "Script stopped by the user"},
        {"table.move over 2^62 elements", "function F() TextBox = 'x' table.move({}, 1, 1 << 62, 2) end",
         true, "Script stopped by the user"},
        {"table.insert and table.remove where __len says 2^62",
         "function F() TextBox = 'x' local t = setmetatable({}, {__len = function() return 1 << 62 end}) "
         "pcall(table.insert, t, 1, 'x') table.remove(t, 1) end",
         true, "Script stopped by the user"},
        {"table.concat of elements that __index makes without instructions",
         "function F() TextBox = 'x' table.concat(setmetatable({}, {__index = rawlen}), '', 1, 1 << 40) end",
         true, "Script stopped by the user"},
        {"table.sort of a table that only acts like one",
         "function F() TextBox = 'x' local n = 1 << 24 "
         "table.sort(setmetatable({}, {__len = function() return n end, __index = rawlen, "
         "__newindex = rawset})) end",
         true, "Script stopped by the user"},
        // What is bounded by the memory cap fails there first.
        {"string.rep of a huge text", "function F() TextBox = 'x' local s = string.rep('x', 1 << 30) end",
         true, "not enough memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.editor.SetText("book");
        // Patience 0 makes the first check ask at once; `stop` is copied into the lambda so each
        // case answers its own way.
        rig.host.patience = std::chrono::milliseconds(0);
        const bool stop = c.stop;
        rig.host.askStop = [stop](std::chrono::milliseconds) { return stop; };
        EXPECT_EQ(rig.Run(c.source), c.message);
        EXPECT_EQ(rig.editor.Text(), "book");
        // The host goes on: the next call runs as usual.
        rig.host.askStop = nullptr;
        EXPECT_EQ(rig.Run("", "G"), "Function 'G' not found in funcs.scp");
    }
}

// The host's find, match, gmatch and gsub check for a stop as they go; they
// must give what the engine's own give. The same random cases run through
// the host and through a plain engine, and every result and error message
// must agree.
TEST(ScriptLimits, BoundedPatternFunctionsGiveTheEnginesResults) {
    // A Lua driver that builds 3000 rounds of random subjects, patterns, starts and replacements
    // from a fixed seed and records every result or error of find, match, gmatch and gsub; Out
    // hexes the record so only hex digits cross the editor, and F writes it to TextBox.
    const std::string driver = R"lua(
local pieces = {"a", "b", "x", ".", "%a", "%d", "%s", "%w", "%p", "%A", "[ab]", "[^a]", "[a-c]",
  "[%d)]", "[]]", "[^]a]", "*", "+", "-", "?", "(", ")", "()", "%1", "%2", "%0", "%b()", "%f[%a]",
  "%f[%z]", "^", "$", "%", "[", "]", "[a-]", "[%a-z]", "%%", "%.", "\0"}
local chars = {"a", "b", "c", "(", ")", " ", "1", "\0", "x", "%", "A", "-", "]"}
local repls = {"<%0>", "%1-%2", "%%", "%z", "", "x%", 7,
  function(a, b) if a == "a" then return nil end return tostring(a) .. "|" .. tostring(b) end,
  function() return false end, function() return {} end, {a = "A", b = false, [1] = "one"}}
local function pick(t) return t[math.random(#t)] end
local function gen(t, n)
  local s = {}
  for i = 1, math.random(0, n) do s[i] = pick(t) end
  return table.concat(s)
end
local function show(...)
  local parts = {}
  for i = 1, select("#", ...) do
    local v = select(i, ...)
    parts[i] = type(v) .. ":" .. (type(v) == "table" and "t" or tostring(v))
  end
  return table.concat(parts, ",")
end
local function collect(s, p, init)
  local out = {}
  for a, b, c in string.gmatch(s, p, init) do
    out[#out + 1] = show(a, b, c)
    if #out > 60 then break end
  end
  return table.concat(out, ";")
end
function Out()
  math.randomseed(20261217)
  local out = {}
  for round = 1, 3000 do
    local s, p = gen(chars, 30), gen(pieces, 7)
    local init = math.random(-5, 8)
    if math.random(3) == 1 then init = nil end
    local repl, most = pick(repls), nil
    if math.random(3) == 1 then most = math.random(0, 3) end
    out[#out + 1] = show(pcall(string.find, s, p, init, math.random(4) == 1))
    out[#out + 1] = show(pcall(string.match, s, p, init))
    out[#out + 1] = show(pcall(collect, s, p, init))
    out[#out + 1] = show(pcall(string.gsub, s, p, repl, most))
    out[#out + 1] = show(pcall(string.find, s .. s, s:sub(2, 4), init, true))
  end
  local text = table.concat(out, "\n")
  local hex = {}
  for i = 1, #text do hex[i] = string.format("%02x", text:byte(i)) end
  return table.concat(hex)
end
function F() TextBox = Out() end
)lua";
    // A plain engine with the standard libraries and no host; the chunk name "=funcs.scp" gives
    // its error messages the same source name as the host's.
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    ASSERT_EQ(luaL_loadbuffer(L, driver.data(), driver.size(), "=funcs.scp"), LUA_OK);
    lua_call(L, 0, 0);
    lua_getglobal(L, "Out");
    lua_call(L, 0, 1);
    // Copied before lua_close, because the returned pointer belongs to the state.
    const std::string want = lua_tostring(L, -1);
    lua_close(L);
    // The cases match often enough to compare captures, not only failures:
    // "boolean:true,number:" in hexadecimal, a find that found something.
    std::size_t found = 0;
    // Counts every occurrence of the marker; ++at moves past each hit so the search goes on.
    for (std::size_t at = 0;
         (at = want.find("626f6f6c65616e3a747275652c6e756d6265723a", at)) != std::string::npos; ++at)
        ++found;
    // More than 1000 of the 15000 recorded results must be successful finds.
    EXPECT_GT(found, 1000u);

    Rig rig;
    // The same driver through the host; its result must equal the plain engine's, byte for byte.
    ASSERT_EQ(rig.Run(driver), "");
    const std::string got = rig.editor.Text();
    if (got != want) {
        // Offset of the first differing hex digit; the lambda decodes up to 200 bytes from an even
        // offset, and the view starts 300 hex digits (150 bytes) earlier, so both texts show
        // context before the difference.
        const std::size_t at = static_cast<std::size_t>(
            std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin());
        auto text = [](const std::string& hex, std::size_t from) {
            std::string t;
            for (std::size_t i = from & ~std::size_t{1}; i + 1 < hex.size() && t.size() < 200; i += 2)
                t += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            return t;
        };
        const std::size_t from = at > 300 ? at - 300 : 0;
        FAIL() << "first difference\n got " << Escaped(text(got, from)) << "\nwant "
               << Escaped(text(want, from));
    }
}

TEST(ScriptCase, LetterPatternAndSwapFollowTheCaseTable) {
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        // Swap follows Upper and Lower: a byte that Upper changes swaps to its upper form,
        // otherwise one that Lower changes swaps to its lower form, and any other byte stays the
        // same.
        if (UpperAnsi(b) != b) {
            EXPECT_EQ(SwapAnsi(b), UpperAnsi(b)) << c;
        } else if (LowerAnsi(b) != b) {
            EXPECT_EQ(SwapAnsi(b), LowerAnsi(b)) << c;
        } else {
            EXPECT_EQ(SwapAnsi(b), b) << c;
        }
    }
    // Letter and IsLetter through the engine: which characters of
    // Windows-1252 count as letters.
    Rig rig;
    std::string all;
    // Bytes 1 to 255 apart from CR and LF, so the editor's line handling adds nothing inside the
    // tested text.
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n') all += static_cast<char>(c);
    rig.editor.SetText(test::Ansi(all));
    // Started directly, so Run("", "F") below reuses this program. A character is kept only when
    // the whole of it matches the Letter pattern and IsLetter also says yes, so the expected list
    // checks that the two agree.
    ASSERT_TRUE(rig.host.Start(
        "function F() local s = '' for _, cp in utf8.codes(TextBox) do local c = utf8.char(cp) "
        "if c:find('^' .. Letter .. '$') and IsLetter(c) then s = s .. c end end TextBox = s end"));
    EXPECT_EQ(rig.Run("", "F"), "");
    EXPECT_EQ(
        Escaped(rig.editor.Text()),
        Escaped(test::Ansi(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\x83\x8A\x8C\x8E\x9A\x9C\x9E\x9F\xAA\xB5\xBA"
            "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5\xD6"
            "\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE"
            "\xEF\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF")));
}

}  // namespace
}  // namespace varnel
