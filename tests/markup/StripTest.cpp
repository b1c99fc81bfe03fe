// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Strip HTML Tags and Strip RTF Tags: the corners of the scanners, the fast
// routines against the step-by-step ones on random marked-up texts, and the
// commands' progress through the operation frame.
#include "markup/Strip.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/MemoryEditor.h"
#include "markup/ReferenceMarkup.h"

namespace varnel {
namespace {

using test::Escaped;

// One row holds a name for the trace, the input and its expected output.
struct Case {
    const char* name;
    std::string in, out;
};

TEST(StripHtml, Cases) {
    // Trace of "&&#35;65;": the numeric scan stops at the second &, decodes "&#35;" to # in place
    // and carries on from that same spot, now the #. The & before it is never looked at again, so
    // "&#65;" stays. In "&#&#65;" the first ; gives the 7-character "&#&#65;", which is too long
    // to decode, so the scan moves past the ;.
    const std::vector<Case> cases = {
        {"empty stays empty", "", ""},
        {"no < and no & is unchanged", "plain\r\ntext > here; #1\r\n", "plain\r\ntext > here; #1\r\n"},
        {"text before the first < stays", "before <b>bold</b> after", "before bold after"},
        {"adjacent tags all go", "<p><b><i>x</i></b></p>", "x"},
        {"a tag over several lines goes with its line ends", "a<p\r\nclass=\"x\"\r\n>b\r\n", "ab\r\n"},
        {"< without > removes the rest, line ends too", "keep <i>x\r\nb < c\r\nd\r\n", "keep x\r\nb "},
        {"< as the last character stays", "a<b>c<", "ac<"},
        {"< as the last character after a removed tag stays", "<a><", "<"},
        {"> alone stays", "a > b", "a > b"},
        {"&nbsp; goes, in any letter case", "a&nbsp;b&NbSp;c", "abc"},
        {"&quot; &amp; &mdash; &hellip;", "&quot;x&quot; &amp; a&mdash;b&HELLIP;", "\"x\" & a-b..."},
        {"&amp; is decoded before &mdash; and &hellip;", "&amp;mdash; &amp;hellip; &amp;amp;", "- ... &amp;"},
        {"text joined by a removed &nbsp; is not searched again for it", "&nb&nbsp;sp;", "&nbsp;"},
        {"...but later entities see it", "&q&nbsp;uot;&am&nbsp;p;", "\"&"},
        {"other entities stay", "&lt;b&gt; &copy; &apos;", "&lt;b&gt; &copy; &apos;"},
        {"numeric references of 1 to 3 digits, 1 to 255", "&#65;&#066;&#009;&#233;&#255;&#1;",
         "AB\t\xE9\xFF\x01"},
        {"references that stay", "&#0;&#8217;&#x41;&#;&#256;&#0065;&#6a;", "&#0;&#8217;&#x41;&#;&#256;&#0065;&#6a;"},
        {"a decoded & starts the next reference", "&#38;#65;", "A"},
        {"&amp; then a reference", "&amp;#233;", "\xE9"},
        {"a removed &nbsp; joins a reference", "&&nbsp;#65;", "A"},
        {"&# with no ; leaves the rest", "&#65 &#66 &#67", "&#65 &#66 &#67"},
        {"an undecoded reference is passed over through its ;", "&#12 x; &#65;", "&#12 x; A"},
        {"another &# inside an undecoded one is passed over", "&#&#65;", "&#&#65;"},
        {"a decoded # does not join the & before it", "&&#35;65;", "&#65;"},
        {"tags first, then entities", "&am<b>p;&#<i>65;", "&A"},
        {"a & at the end stays", "x&#66;&", "xB&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the fast routine and the step-by-step one must give the expected text. The expected
        // side goes through test::Ansi first, and both sides are compared in escaped form.
        EXPECT_EQ(Escaped(StripHtml(c.in)), Escaped(test::Ansi(c.out)));
        EXPECT_EQ(Escaped(test::ReferenceStripHtml(c.in)), Escaped(test::Ansi(c.out)));
    }
}

TEST(StripRtf, Cases) {
    // Trace of "x\par": the last character is never examined, so the control word stops before r
    // and only "\pa" is erased, giving "xr". In "x{y}" the group search reaches the end on y and
    // finds no } there, so it stops; the final pass then removes the last }, leaving "x{y".
    const std::vector<Case> cases = {
        {"empty stays empty", "", ""},
        {"no \\ { or } is unchanged", "plain\r\ntext\r\n", "plain\r\ntext\r\n"},
        {"a group in a line goes with its word", "a {\\b bold} word\r\n", "a  word\r\n"},
        {"a nested group goes with the outer one", "{outer {inner} x}y\r\n", "y\r\n"},
        {"the document's own group, closed before the last character", "{\\rtf1 hello}\r\n", "\r\n"},
        {"\\par before CR LF keeps the line end", "line\\par\r\nnext\\par\r\n", "line\r\nnext\r\n"},
        {"a negative parameter keeps its digits", "\\li-360 x\r\n", "360 x\r\n"},
        {"a space after the word goes with it", "\\b bold\\b0  x\r\n", "bold x\r\n"},
        {"an escaped backslash: the second starts a control word", "a\\\\b c\r\n", "ac\r\n"},
        {"an escaped { starts a group", "\\{x} y\r\n", " y\r\n"},
        {"an escaped } disappears", "a\\}b\r\n", "ab\r\n"},
        {"control symbols lose the backslash, a space or hyphen goes too", "a\\ b\\-c\\~d\\'e9\r\n",
         "abc~d'e9\r\n"},
        {"closing braces of outer groups go at the end", "}}text}\r\n", "text\r\n"},
        {"a group that does not close stops the scan", "\\b a{open \\i b\r\n}", "a{open \\i b\r\n"},
        {"the last character is never examined: a group closing there stays", "x{y}", "x{y"},
        {"...and a control word never takes it", "x\\par", "xr"},
        {"a \\ or { as the last character stays", "ab{", "ab{"},
        {"a group cut short by the end, last examined }, goes", "{{a}b", "b"},
        {"a space or hyphen may be the last character", "x\\b ", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Escaped(StripRtf(c.in)), Escaped(c.out));
        // Unlike the HTML cases, the expected text is used as written.
        EXPECT_EQ(Escaped(test::ReferenceStripRtf(c.in)), Escaped(c.out));
    }
}

// Random texts over the characters the scanners look at, with whole
// entities and references mixed in.
std::string RandomMarkup(std::mt19937& rng, std::size_t length) {
    // Single trigger characters are mixed with whole and cut-off entities such as "&#0", "amp;"
    // and "nbsp", so erasures can join fragments into new matches.
    static const std::vector<std::string> pieces = {
        "<", ">", "&", "#", ";", "{", "}", "\\", " ", "-", "\r\n", "\r", "\n", "a", "Z", "0", "5", "9",
        "&nbsp;", "&NBSP;", "&quot;", "&amp;", "&mdash;", "&hellip;", "&#", "&#38;", "&#65;", "&#0",
        "&#255;", "&#256;", "amp;", "nbsp", "\\par", "\\b0", "{\\i ", "\xC3\xA9", "\x01", "'"};
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string s;
    while (s.size() < length) s += pieces[pick(rng)];
    return s;
}

TEST(StripRoutines, MatchTheStepByStepVersionsOnRandomTexts) {
    // The fixed seed 11 makes the inputs repeatable, and a mismatch prints the input in escaped
    // form.
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::size_t> len(0, 60);
    for (int i = 0; i < 20000; ++i) {
        const std::string s = RandomMarkup(rng, len(rng));
        ASSERT_EQ(Escaped(StripHtml(s)), Escaped(test::ReferenceStripHtml(s))) << Escaped(s);
        ASSERT_EQ(Escaped(StripRtf(s)), Escaped(test::ReferenceStripRtf(s))) << Escaped(s);
    }
    // Longer texts: many pieces removed from one string.
    for (int i = 0; i < 50; ++i) {
        // 3000 characters hold many tags, groups and references, so each routine must keep its
        // positions right across many erasures in one string.
        const std::string s = RandomMarkup(rng, 3000);
        ASSERT_EQ(StripHtml(s), test::ReferenceStripHtml(s));
        ASSERT_EQ(StripRtf(s), test::ReferenceStripRtf(s));
    }
}

// A status bar that records the progress figures and the message breaks.
struct Recorder : StatusView {
    // Holds the texts written to panel 2, in order; the progress figures are expected there.
    std::vector<std::string> figures;
    int breaks = 0;
    void SetPanel(int panel, const std::string& text) override {
        if (panel == 2) figures.push_back(text);
    }
    void SetDocTypeMark(DocType) override {}
    void SetCaption(const std::string&) override {}
    // Counts the calls that let pending messages through.
    void LetMessagesThrough() override { ++breaks; }
};

TEST(StripCommands, ProgressGoesForwardThroughTheFrame) {
    std::string html, rtf;
    // 20000 lines of each markup give the command enough work to report progress many times.
    for (int i = 0; i < 20000; ++i) {
        html += "<p>word &#65; &amp;</p>\r\n";
        rtf += "{\\b word}\\par\r\n";
    }
    const std::vector<std::pair<const char*, std::string>> runs = {{"Strip HTML Tags", html},
                                                                    {"Strip RTF Tags", rtf}};
    for (const auto& [caption, text] : runs) {
        SCOPED_TRACE(caption);
        MemoryEditor editor;
        Recorder status;
        Document doc(editor, status);
        editor.SetText(text);
        TConfig settings;
        const std::string dataDir;
        // Runs the command found by its menu caption, with default settings and an empty data
        // directory.
        RunTextCommand(doc, *FindCommandByCaption(caption), CommandContext{settings, dataDir, editor});
        ASSERT_FALSE(status.figures.empty());
        // No more than 101 message breaks are allowed for the whole run.
        EXPECT_LE(status.breaks, 101);
        int last = -1;
        for (const std::string& f : status.figures) {
            // Each figure must parse as a number, rise strictly, stay at or below 100 and end at
            // 90 or more.
            const int n = std::stoi(f);
            EXPECT_GT(n, last) << f;
            EXPECT_LE(n, 100);
            last = n;
        }
        EXPECT_GE(last, 90);
    }
}

TEST(StripCommands, WorkOnTheSelectionOnly) {
    MemoryEditor editor;
    test::NullStatus status;
    Document doc(editor, status);
    TConfig settings;
    const std::string dataDir;
    const CommandContext ctx{settings, dataDir, editor};
    editor.SetText("<b>keep</b>\r\n<i>x</i> &amp; {\\b y}\\par z\r\n<b>keep</b>\r\n");
    // The first line "<b>keep</b>\r\n" is 13 characters, so the selection starts at 13. The middle
    // line with its CR LF is 3+1+4+1+5+1+6+4+1+1+2 = 29 characters.
    editor.Select(13, 29);  // the middle line with its line end
    RunTextCommand(doc, *FindCommandByCaption("Strip HTML Tags"), ctx);
    // Only the HTML inside the selection is gone. The RTF markup stays for the next command, and
    // both outer lines keep their tags.
    EXPECT_EQ(Escaped(editor.Text()), Escaped("<b>keep</b>\r\nx & {\\b y}\\par z\r\n<b>keep</b>\r\n"));
    // The stripped middle line "x & {\b y}\par z\r\n" is 4+6+4+1+1+2 = 18 characters.
    editor.Select(13, 18);
    RunTextCommand(doc, *FindCommandByCaption("Strip RTF Tags"), ctx);
    // The group goes together with its word, \par takes the space after it, and the line end
    // stays.
    EXPECT_EQ(Escaped(editor.Text()), Escaped("<b>keep</b>\r\nx & z\r\n<b>keep</b>\r\n"));
}

}  // namespace
}  // namespace varnel
