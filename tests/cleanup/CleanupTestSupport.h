// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Running clean-up commands in tests: on a list directly, or by caption
// through the command table, the document frame and a MemoryEditor.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "core/CommandTable.h"
#include "core/MemoryEditor.h"
#include "core/Settings.h"

namespace varnel::test {

// Keeps every text put into a status panel and counts message pumps.
class RecordingStatus final : public StatusView {
public:
    void SetPanel(int panel, const std::string& text) override { panels[panel].push_back(text); }
    void SetDocTypeMark(DocType) override {}
    void SetCaption(const std::string&) override {}
    void LetMessagesThrough() override { ++pumps; }

    std::vector<std::string> panels[4];
    int pumps = 0;
};

// A progress callback that keeps every (done, total) it is given.
struct ProgressLog {
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    ProgressFn Fn() {
        return [this](std::int64_t done, std::int64_t total) { calls.emplace_back(done, total); };
    }
};

// An editor, a document and the context a text command sees.
struct CommandBench {
    MemoryEditor editor;
    RecordingStatus status;
    Document doc{editor, status};
    TConfig settings;
    std::string dataDir = "./";
    CommandContext ctx{settings, dataDir, editor};

    CommandBench() {
        settings.UseSpaces = true;
        settings.NumSpaces = 2;
    }

    // Runs the text command with this caption on the editor's text (and its
    // selection, if any) and returns the editor's whole text after it.
    std::string Run(const std::string& caption) {
        const CommandDef* command = FindCommandByCaption(caption);
        EXPECT_NE(command, nullptr) << caption;
        if (!command) return {};
        EXPECT_TRUE(command->IsTextCommand()) << caption;
        RunTextCommand(doc, *command, ctx);
        return editor.Text();
    }
};

// Applies a transformation to `lines` with default settings and no-op
// progress, and returns the result.
inline Lines Apply(ListTransform transform, Lines lines, const TConfig& settings = {}) {
    MemoryEditor editor;
    std::string dataDir = "./";
    CommandContext ctx{settings, dataDir, editor};
    transform(lines, ctx, [](std::int64_t, std::int64_t) {});
    return lines;
}

// A list as strings one can change in place, and back: for reference
// versions of the commands written the simple way.
inline std::vector<std::string> Strings(const Lines& lines) { return {lines.begin(), lines.end()}; }
inline Lines ListOf(const std::vector<std::string>& strings) {
    Lines lines;
    for (const auto& s : strings) lines.push_back(s);
    return lines;
}

// 'a' 'b' style display of a list, for failure messages.
inline std::string Show(const Lines& lines) {
    std::string out;
    for (std::string_view l : lines) {
        out += '\'';
        out += Escaped(l);
        out += "' ";
    }
    return out;
}

// One row of a command's table: the lines before and after.
struct ListCase {
    const char* name;
    Lines in, out;
};

// Runs `transform` over every row, naming the row in a failure.
inline void CheckTable(ListTransform transform, const std::vector<ListCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lines got = Apply(transform, c.in);
        EXPECT_EQ(got, c.out) << "got " << Show(got);
    }
}

}  // namespace varnel::test
