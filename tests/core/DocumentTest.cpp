// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "core/Document.h"

#include <gtest/gtest.h>

#include <set>

#include "SelectionCases.h"
#include "TestSupport.h"
#include "core/CommandTable.h"
#include "core/Errors.h"
#include "core/MemoryEditor.h"

namespace varnel {
namespace {

using test::Escaped;

// Records what the Document shows instead of drawing it: each panel's latest text, every text set
// on panel 2 in order, the caption, the type mark and how many times LetMessagesThrough was
// called.
struct RecordingStatus : StatusView {
    // Panel 1 starts as "Idle", the word the tests expect back after every operation, failing ones
    // included.
    std::string panels[4] = {"", "Idle", "", ""};
    std::vector<std::string> progressShown;
    std::string caption = "Varnel";
    DocType mark = DocType::TXT;
    int pumps = 0;
    void SetPanel(int panel, const std::string& text) override {
        panels[panel] = text;
        // Panel 2 carries the progress figures, so each write is also kept in order; a figure
        // written twice would show up as a repeat.
        if (panel == 2) progressShown.push_back(text);
    }
    void SetDocTypeMark(DocType type) override { mark = type; }
    void SetCaption(const std::string& c) override { caption = c; }
    // The Progress tests compare this count with the figures shown: 101 of 101 when unpaced, fewer
    // when paced.
    void LetMessagesThrough() override { ++pumps; }
};

// Members are built in declaration order, so editor and status exist before doc is given them.
struct Fixture {
    MemoryEditor editor;
    RecordingStatus status;
    Document doc{editor, status};

    explicit Fixture(std::string_view text) {
        editor.SetText(text);
        // Cleared after loading so a test sees only what its own operation reports.
        doc.Modified = false;
    }
    // Runs a command that changes nothing.
    void RunIdentity() {
        // The text still goes through the whole working-list path, so anything that path alone
        // changes (an added line end, a dropped selection) shows up in the result.
        doc.RunOperation("Joining", [](Lines&, const ProgressFn&) {});
    }
};

// For each shared case, the Document must extract exactly the expected lines from the selection,
// and a no-op operation must give the expected text and leave no selection.
TEST(WorkingList, SelectionCases) {
    // The same table runs against the editor widget in TextBoxAdapterTest.
    const auto cases = test::SelectionCases();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.text);
        f.editor.Select(c.selStart, c.selLength);
        EXPECT_EQ(f.doc.GetWorkingLines(), c.lines);
        f.RunIdentity();
        EXPECT_EQ(f.editor.Text(), c.afterIdentity) << Escaped(f.editor.Text());
        EXPECT_EQ(f.editor.SelLength(), 0u) << "nothing is selected afterwards";
    }
}

// Changes() counts the editor's text writes; the fixture's SetText is the first, so a count still
// at 1 means the operation wrote nothing.
TEST(WorkingList, ModifiedFollowsRealChanges) {
    Fixture same("a\r\n");
    same.RunIdentity();
    EXPECT_FALSE(same.doc.Modified) << "an identical whole text is not written";
    EXPECT_EQ(same.editor.Changes(), 1u) << "only the fixture's own SetText";

    // "a" comes back as "a\r\n", so even a no-op operation changes it.
    Fixture added("a");
    added.RunIdentity();
    EXPECT_TRUE(added.doc.Modified) << "the added line end is a change";

    Fixture sel("abc\r\n");
    sel.editor.Select(0, 3);
    sel.RunIdentity();
    EXPECT_TRUE(sel.doc.Modified) << "replacing a selection always reports a change";
}

TEST(WorkingList, CommandDeletingAllSelectedLinesDeletesTheSelection) {
    Fixture f("keep\r\ndrop1\r\ndrop2\r\nkeep\r\n");
    // Offset 6 is just past "keep\r\n" (4 + 2), and 14 is 7 for "drop1\r\n" plus 7 for
    // "drop2\r\n".
    f.editor.Select(6, 14);  // "drop1\r\ndrop2\r\n"
    f.doc.RunOperation("Removing", [](Lines& lines, const ProgressFn&) {
        EXPECT_EQ(lines, (Lines{"drop1", "drop2"})) << "the empty line for the final CR LF is set aside";
        // An empty result removes the whole selection with its line ends, leaving the two "keep"
        // lines joined by a single CR LF.
        lines.clear();
    });
    EXPECT_EQ(Escaped(f.editor.Text()), Escaped("keep\r\nkeep\r\n")) << "the selected text goes, line ends included";
}

TEST(WorkingList, LineEndAfterSelectionSurvivesACommandThatAddsLines) {
    Fixture f("a\r\nb\r\nc\r\n");
    f.editor.Select(0, 6);  // "a\r\nb\r\n"
    // Adds an empty line after each line: {"a","b"} becomes {"a","","b",""}, written back as
    // "a\r\n\r\nb\r\n\r\n", so "c\r\n" still follows on its own line.
    f.doc.RunOperation("Adding", [](Lines& lines, const ProgressFn&) {
        Lines out;
        for (std::string_view l : lines) {
            out.push_back(l);
            out.emplace_back();
        }
        lines = out;
    });
    EXPECT_EQ(Escaped(f.editor.Text()), Escaped("a\r\n\r\nb\r\n\r\nc\r\n"));
}

TEST(OperationFrame, StateWordsCursorAndFailure) {
    Fixture f("x\r\n");
    std::string seenState;
    bool seenBusy = false;
    // Reads the frame from inside the transformation: the state word on panel 1 and the editor's
    // busy flag as they are while it runs.
    f.doc.RunOperation("Trimming", [&](Lines& lines, const ProgressFn&) {
        seenState = f.status.panels[1];
        seenBusy = f.editor.Busy();
        lines = Lines{"y"};
    });
    EXPECT_EQ(seenState, "Trimming");
    EXPECT_TRUE(seenBusy);
    EXPECT_EQ(f.status.panels[1], "Idle");
    EXPECT_FALSE(f.editor.Busy());
    EXPECT_EQ(f.editor.Text(), "y\r\n");
    // A depth of 0 means every redraw suspension was matched by a resume.
    EXPECT_EQ(f.editor.UpdateDepth(), 0);

    // A failing transformation leaves the text and restores the frame.
    EXPECT_THROW(f.doc.RunOperation("Joining",
                                    [](Lines& lines, const ProgressFn&) {
                                        // The cleared list never reaches the editor, because the
                                        // throw comes first and the text stays "y\r\n".
                                        lines.clear();
                                        throw EIntOverflow();
                                    }),
                 EIntOverflow);
    EXPECT_EQ(f.editor.Text(), "y\r\n");
    EXPECT_EQ(f.status.panels[1], "Idle");
    EXPECT_FALSE(f.editor.Busy());
}

TEST(OperationFrame, TooLongTextIsReportedAndTextKept) {
    Fixture f("abc\r\n");
    f.editor.SetCapacity(10);
    try {
        // Five "abc" lines with CR LF make 25 bytes, beyond the capacity of 10.
        f.doc.RunOperation("Adding", [](Lines& lines, const ProgressFn&) { lines = Lines{"abc", "abc", "abc", "abc", "abc"}; });
        FAIL() << "no error";
    } catch (const EOutOfCapacity& e) {
        EXPECT_STREQ(e.what(), "Text exceeds memo capacity");
    }
    EXPECT_EQ(f.editor.Text(), "abc\r\n");
    EXPECT_EQ(f.editor.UpdateDepth(), 0) << "redrawing is resumed";
}

// PercentOf gives 0 for a total of zero or less, and otherwise truncates done * 100 / total: 1/3
// gives 33, and 10,999,999/22,000,000 gives 49. The result is not capped at 100.
TEST(Progress, PercentOf) {
    EXPECT_EQ(PercentOf(5, 0), 0);
    EXPECT_EQ(PercentOf(5, -3), 0);
    EXPECT_EQ(PercentOf(1, 3), 33);
    EXPECT_EQ(PercentOf(2, 3), 66);
    EXPECT_EQ(PercentOf(3, 3), 100);
    EXPECT_EQ(PercentOf(21474836, 1), 2147483600);
    // A text of 11 million lines: a * 100 passes 2^31, the figure is sound.
    EXPECT_EQ(PercentOf(11'000'000, 11'000'000), 100);
    EXPECT_EQ(PercentOf(10'999'999, 22'000'000), 49);
    // 100,000,000 * 100 is 10^10, beyond 32 bits, yet the result is 50.
    EXPECT_EQ(PercentOf(100'000'000, 200'000'000), 50);
}

TEST(Progress, FiguresShownOnlyWhenTheyChangeAndTheLastStays) {
    Fixture f("x\r\n");
    f.doc.RunOperation("Joining", [](Lines&, const ProgressFn& progress) {
        // Reports 1/1000 to 1000/1000, which truncate to 0% through 100%: 101 distinct figures,
        // each shown and pumped once.
        for (int i = 1; i <= 1000; ++i) progress(i, 1000);
    });
    EXPECT_EQ(f.status.progressShown.size(), 101u) << "0% .. 100%, once each";
    EXPECT_EQ(f.status.progressShown.front(), "0%");
    EXPECT_EQ(f.status.progressShown.back(), "100%");
    EXPECT_EQ(f.status.panels[2], "100%") << "panel 2 is never cleared";
    EXPECT_EQ(f.status.pumps, 101);

    f.doc.RunOperation("Joining", [](Lines&, const ProgressFn& progress) { progress(1, 8); });
    // 1/8 is 12.5, truncated to 12.
    EXPECT_EQ(f.status.panels[2], "12%");
}

// With a pace, a changed figure shows (and lets messages through) only once
// the pace has passed since the last one shown, or since the operation
// began; 100% always shows; a figure held back shows when the operation
// ends, without letting messages through.
TEST(Progress, PacedFiguresHeldBackButNeverLost) {
    struct Report {
        int atMs;
        std::int64_t done, total;
    };
    struct Case {
        const char* name;
        std::vector<Report> reports;
        std::vector<std::string> shown;
        int pumps;
    };
    const std::vector<Case> cases = {
        {"within the pace held back, at the pace shown",
         {{10, 1, 10}, {60, 2, 10}, {70, 3, 10}, {100, 4, 10}, {110, 5, 10}},
         {"20%", "50%"},
         2},
        {"100% shows at once", {{10, 1, 10}, {20, 10, 10}}, {"100%"}, 1},
        {"the last figure held back shows at the end", {{10, 1, 8}}, {"12%"}, 0},
        {"a second pass is paced from the first one's 100%",
         {{60, 5, 10}, {70, 10, 10}, {80, 0, 10}, {130, 5, 10}, {140, 9, 10}},
         {"50%", "100%", "50%", "90%"},
         3},
        {"a figure repeated is no change, whatever the time", {{60, 5, 10}, {200, 5, 10}}, {"50%"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f("x\r\n");
        // The clock starts at its epoch, so the operation begins at time 0 and each atMs counts
        // from there.
        std::chrono::steady_clock::time_point now{};
        // The clock lambda reads now by reference, so each report sees the time set just before
        // it.
        f.doc.SetProgressPace(std::chrono::milliseconds(50), [&] { return now; });
        f.doc.RunOperation("Joining", [&](Lines&, const ProgressFn& progress) {
            // In the first case, 10% at 10 ms is held (less than 50 after 0), 20% at 60 shows, 30%
            // and 40% are held, and 50% at 110 shows (50 after 60). Nothing is left for the end,
            // so there are 2 pumps. In the fourth case, 90% at 140 is held and only appears at the
            // end, without a pump.
            for (const Report& r : c.reports) {
                now = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(r.atMs);
                progress(r.done, r.total);
            }
        });
        EXPECT_EQ(f.status.progressShown, c.shown);
        EXPECT_EQ(f.status.pumps, c.pumps);
    }
}

// SetDocType writes the type's name to panel 0 and sets the mark. The caption names only the
// file's last path component, spaces kept, and is the bare program name when there is no file.
TEST(DocumentState, DocTypeAndCaption) {
    Fixture f("");
    f.doc.SetDocType(DocType::HTM);
    EXPECT_EQ(f.doc.docType(), DocType::HTM);
    EXPECT_EQ(f.status.panels[0], "HTM");
    EXPECT_EQ(f.status.mark, DocType::HTM);
    f.doc.SetDocType(DocType::RTF);
    EXPECT_EQ(f.status.panels[0], "RTF");

    EXPECT_EQ(CaptionFor(""), "Varnel");
    EXPECT_EQ(CaptionFor("/home/ann/books/emma.txt"), "Varnel (emma.txt)");
    f.doc.SetCurrentFile("/tmp/a b.pdb");
    EXPECT_EQ(f.status.caption, "Varnel (a b.pdb)");
    f.doc.SetCurrentFile("");
    EXPECT_EQ(f.status.caption, "Varnel");
}

TEST(MemoryEditor, SetTextNormalisesLineEndsAndSkipsIdenticalText) {
    MemoryEditor e;
    // Lone CR and lone LF each become CR LF, so "\n\r" turns into two line ends: "c\r\n\r\nd".
    e.SetText("a\rb\nc\n\rd");
    EXPECT_EQ(Escaped(e.Text()), Escaped("a\r\nb\r\nc\r\n\r\nd"));
    std::size_t changes = e.Changes();
    e.SetText("a\r\nb\nc\r\n\rd");
    EXPECT_EQ(e.Changes(), changes) << "identical after conversion: no change";
}

TEST(MemoryEditor, DisplayLinesWrapAtBlanks) {
    MemoryEditor e("one two three four\r\nfive\r\n");
    // Without a wrap width, each text line is one row, and none follows the final line end.
    EXPECT_EQ(e.DisplayLineCount(), 2) << "no row after the final line end";
    e.SetWrapWidth(9);
    ASSERT_EQ(e.DisplayLineCount(), 4);
    // At width 9 the row keeps its trailing blank: "one two " is 8 bytes, so "three" starts at
    // offset 8. Offset 20 is past "one two three four\r\n" (18 + 2), at "five", on row 3.
    EXPECT_EQ(e.DisplayLine(0), "one two ");
    EXPECT_EQ(e.DisplayLine(1), "three ");
    EXPECT_EQ(e.DisplayLine(2), "four");
    EXPECT_EQ(e.DisplayLineStart(1), 8u);
    EXPECT_EQ(e.DisplayLineOf(9), 1);
    EXPECT_EQ(e.DisplayLineOf(20), 3);
    MemoryEditor empty;
    EXPECT_EQ(empty.DisplayLineCount(), 0);
}

TEST(CommandTable, RowsAreCompleteAndUnique) {
    // Captions are compared after PlainCaption, and each lookup must return the very row it came
    // from.
    auto table = CommandTable();
    EXPECT_EQ(table.size(), 76u);
    std::set<std::string> names, captions;
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(names.insert(c.name).second) << "duplicate action name";
        EXPECT_TRUE(captions.insert(PlainCaption(c.caption)).second) << "duplicate caption";
        EXPECT_EQ(FindCommandByCaption(PlainCaption(c.caption)), &c);
        if (c.transform || c.build) {
            EXPECT_NE(c.stateWord, nullptr) << "a text command shows a state word";
        }
    }
    // The query "join LINES" resolves to the row named Action10.
    EXPECT_EQ(FindCommandByCaption("join LINES")->name, std::string("Action10"));
    // A caption still carrying its '&' marker resolves to the same row as a lookup by name.
    EXPECT_EQ(FindCommandByCaption("&Save As..."), FindCommand("FileSaveAs2"));
    EXPECT_EQ(FindCommandByCaption("no such command"), nullptr);
}

}  // namespace
}  // namespace varnel
