// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The rows of the command table: each binds a command of the main window to
// its transformation in the feature folders. core/ holds the table's types,
// lookup and operation frame; this folder sits above the features, so no
// feature includes another and core/ includes none.
#include "checks/EncodingCheck.h"
#include "cleanup/BlankLines.h"
#include "cleanup/CharCleanup.h"
#include "cleanup/Indent.h"
#include "cleanup/JoinLines.h"
#include "cleanup/LineTrim.h"
#include "cleanup/SplitLines.h"
#include "commands/ReflowCommands.h"
#include "core/CommandTable.h"
#include "core/TextRules.h"
#include "formats/TextEncoding.h"
#include "markup/Strip.h"
#include "markup/TagConvert.h"

namespace varnel {

namespace {

// Fills the text columns (hint, shortcut) of rows that have none, as an empty string; the pointer
// columns (state word, transformation, list builder) use nullptr for "none" instead.
constexpr const char* kNone = "";

// Repair Encoding: the mojibake of the working text turned back into the
// characters it stands for; a text without any is left as it is.
void RepairEncodingInLines(Lines& lines, const CommandContext&, const ProgressFn&) {
    // RepairEncoding sets this count through the pointer; it starts at zero so that a text with
    // nothing repaired leaves it at zero and the lines are not rebuilt.
    std::size_t repaired = 0;
    // The repair works on the whole working text joined into one string, not line by line, and
    // returns the repaired text alongside the count.
    std::string text = RepairEncoding(lines.Text(), &repaired);
    // The lines are replaced by the repaired text, split again, only when the count is above zero;
    // a text in which nothing was repaired keeps its original Lines object untouched.
    if (repaired) lines = SplitLines(text);
}

// Columns: name, category, caption, hint, shortcut, picture, checkable,
// checked at start, radio group, state word, transformation, list builder,
// and for the letter-case commands the function of funcs.scp they call.
const CommandDef kCommands[] = {
    {"Action5", "File", "&New", "Create a new document", "Ctrl+N", 1, false, false, 0, nullptr, nullptr,
     nullptr},
    {"FileOpen2", "File", "&Open...", "Open|Opens an existing file", "Ctrl+O", 0, false, false, 0, nullptr,
     nullptr, nullptr},
    {"FileSave2", "File", "&Save", "Save|Saves the active file in its own format", "Ctrl+S", 2, false, false,
     0, nullptr, nullptr, nullptr},
    {"FileSaveAs2", "File", "Save &As...", "Save As|Saves the active file with a new name", "Ctrl+Shift+S",
     -1, false, false, 0, nullptr, nullptr, nullptr},
    {"FileBookDetails", "File", "Book &Details...",
     "Book Details|Title, author, language and cover of the book saved as EPUB", kNone, -1, false, false, 0,
     nullptr, nullptr, nullptr},
    {"FileExit2", "File", "E&xit", "Exit|Quits the application", kNone, 43, false, false, 0, nullptr, nullptr,
     nullptr},
    {"EditUndo", "Edit", "Undo", "Undo|Takes back the last change", "Ctrl+Z", -1, false, false, 0, nullptr,
     nullptr, nullptr},
    {"EditRedo", "Edit", "Redo", "Redo|Makes the last change taken back again", "Ctrl+Y", -1, false, false, 0,
     nullptr, nullptr, nullptr},
    {"Action1", "Edit", "Cut", "Cut the selection to the Clipboard", "Ctrl+X", 14, false, false, 0, nullptr,
     nullptr, nullptr},
    {"Action2", "Edit", "Copy", "Copy the selection to the clipboard", "Ctrl+C", 15, false, false, 0, nullptr,
     nullptr, nullptr},
    {"Action3", "Edit", "Paste", "Paste from the Clipboard into current selection", "Ctrl+V", 16, false,
     false, 0, nullptr, nullptr, nullptr},
    {"Action4", "Edit", "Select All", "Select all Text in the Document", "Ctrl+A", -1, false, false, 0,
     nullptr, nullptr, nullptr},
    {"Action24", "Edit", "Find", "Find a Text String.", "Ctrl+F", 9, false, false, 0, nullptr, nullptr,
     nullptr},
    {"Action25", "Edit", "Replace", "Replace one string with another.", "Ctrl+H", 11, false, false, 0,
     nullptr, nullptr, nullptr},
    {"Action8", "Edit", "Spell Check", kNone, kNone, -1, false, false, 0, nullptr, nullptr, nullptr},
    {"EditReflowBook", "Edit", "Reflow &Book",
     "Reflow Book|Turn the pages of a scanned or converted book back into paragraphs", kNone, -1, false,
     false, 0, "Reflowing", ReflowBook, nullptr},
    {"EditRemoveFurniture", "Edit", "Remove Page Furniture",
     "Remove running heads, page numbers and form feeds", kNone, -1, false, false, 0, "Removing",
     RemovePageFurniture, nullptr},
    {"EditJoinSplitWords", "Edit", "Join Split Words", "Join the words split with a hyphen at line ends",
     kNone, -1, false, false, 0, "Joining", JoinSplitWords, nullptr},
    {"DocTypeText", "Document", "Text", kNone, kNone, -1, true, true, 1, nullptr, nullptr, nullptr},
    {"DocTypeHTM", "Document", "Html", kNone, kNone, -1, true, false, 1, nullptr, nullptr, nullptr},
    {"DocTypeRTF", "Document", "Rich Text", kNone, kNone, -1, true, false, 1, nullptr, nullptr, nullptr},
    // The plain-text file's encoding and line ends (radio groups 2 and 3):
    // what Save writes; opening a file sets them to the file's own.
    {"DocUTF8", "Document", "UTF-8", "UTF-8|Save plain text in UTF-8", kNone, -1, true, false, 2, nullptr,
     nullptr, nullptr},
    {"DocUTF8BOM", "Document", "UTF-8 with BOM",
     "UTF-8 with BOM|Save plain text in UTF-8 with a byte-order mark", kNone, -1, true, false, 2, nullptr,
     nullptr, nullptr},
    {"DocUTF16LE", "Document", "UTF-16 LE",
     "UTF-16 LE|Save plain text in UTF-16, little-endian, with a byte-order mark", kNone, -1, true, false, 2,
     nullptr, nullptr, nullptr},
    {"DocUTF16BE", "Document", "UTF-16 BE",
     "UTF-16 BE|Save plain text in UTF-16, big-endian, with a byte-order mark", kNone, -1, true, false, 2,
     nullptr, nullptr, nullptr},
    {"DocCp1252", "Document", "Windows-1252", "Windows-1252|Save plain text in Windows-1252", kNone, -1, true,
     true, 2, nullptr, nullptr, nullptr},
    {"DocCrLf", "Document", "CR LF", "CR LF|End plain text lines with CR LF (Windows)", kNone, -1, true, true,
     3, nullptr, nullptr, nullptr},
    {"DocLf", "Document", "LF", "LF|End plain text lines with LF (Linux, macOS)", kNone, -1, true, false, 3,
     nullptr, nullptr, nullptr},
    {"DocCr", "Document", "CR", "CR|End plain text lines with CR (old Macintosh)", kNone, -1, true, false, 3,
     nullptr, nullptr, nullptr},
    {"Action10", "Paragraphs", "&Join Lines", "Join Split Lines", "Ctrl+J", 3, false, false, 0, "Joining",
     JoinWrappedLines, nullptr},
    {"Action28", "Paragraphs", "Join Quotes",
     "Join Lines so that opening and closing quotes are on the same line.", kNone, 19, false, false, 0,
     "Joining", JoinQuotedLines, nullptr},
    {"Action34", "Paragraphs", "Split Lines", "Split Word wrapped lines at the margin.", kNone, 29, false,
     false, 0, "Splitting", nullptr, SplitAtDisplayLines},
    {"Action11", "Paragraphs", "Remove Blank Lines", "Remove all Blank lines", kNone, 5, false, false, 0,
     "Removing", RemoveBlankLines, nullptr},
    {"Action12", "Paragraphs", "Remove Extra Blank Lines", "Remove Extra blank lines.", kNone, 4, false,
     false, 0, "Removing", RemoveExtraBlankLines, nullptr},
    {"Action35", "Paragraphs", "Indent", "Indent Paragraphs Using Tab or Spaces.", kNone, 30, false, false, 0,
     "Removing", IndentLines, nullptr},
    {"Action13", "Paragraphs", "UnIndent", "Unindent Paragraphs", kNone, 6, false, false, 0, "Trimming",
     UnIndentLines, nullptr},
    {"Action18", "Paragraphs", "Add CR After Paragraph", "Add a Blank Line after every Paragraph.", kNone, 23,
     false, false, 0, "Adding", AddCRAfterParagraph, nullptr},
    {"Action14", "Lines", "Trim Spaces", "Trim Right Spaces", kNone, 7, false, false, 0, "Trimming",
     TrimSpaces, nullptr},
    {"Action15", "Lines", "Remove Numeric", "Remove Lines with only numbers", kNone, 8, false, false, 0,
     "Trimming", RemoveNumericLines, nullptr},
    {"Action17", "Lines", "Delete Initial Numeric", "Delete any numeric characters from beginning of lines.",
     kNone, 21, false, false, 0, "Trimming", DeleteInitialNumeric, nullptr},
    {"Action19", "Lines", "Delete Trailing Numeric", "Delete any numeric characters from end of lines.",
     kNone, 22, false, false, 0, "Trimming", DeleteTrailingNumeric, nullptr},
    {"Action39", "Convert", "Rtf 2 Html", kNone, kNone, -1, false, false, 0, "Removing", ConvertRtfToHtml,
     nullptr},
    {"Action41", "Convert", "Rtf 2 Text", kNone, kNone, -1, false, false, 0, "Removing", ConvertRtfToText,
     nullptr},
    {"Action40", "Convert", "Html 2 Rtf", kNone, kNone, -1, false, false, 0, "Removing", ConvertHtmlToRtf,
     nullptr},
    {"Action42", "Convert", "Html 2 Text", kNone, kNone, -1, false, false, 0, "Removing", ConvertHtmlToText,
     nullptr},
    {"Action43", "Convert", "Text 2 Html", kNone, kNone, -1, false, false, 0, "Removing", ConvertTextToHtml,
     nullptr},
    {"Action44", "Convert", "Text 2 Rtf", kNone, kNone, -1, false, false, 0, "Removing", ConvertTextToRtf,
     nullptr},
    {"Action37", "Tags", "Strip HTML Tags", kNone, kNone, -1, false, false, 0, "Removing", StripHtmlTags,
     nullptr},
    {"Action38", "Tags", "Strip RTF Tags", kNone, kNone, -1, false, false, 0, "Removing", StripRtfTags,
     nullptr},
    {"Action45", "Tags", "Strip Text Tags", kNone, kNone, -1, false, false, 0, "Removing",
     StripTextTagsInLines, nullptr},
    {"Action16", "Characters", "Conv Extended Ascii", "Convert Ascii Codes > 127 to their equivalents.",
     kNone, -1, false, false, 0, "Trimming", ConvExtendedAscii, nullptr},
    {"Action33", "Characters", "Delete Extended Ascii", "Remove Ascii Codes > 127.", kNone, -1, false, false,
     0, "Removing", DeleteExtendedAscii, nullptr},
    {"Action20", "Characters", "Remove Extra Spaces", "Turn multiple spaces into single ones.", kNone, 26,
     false, false, 0, "Removing", RemoveExtraSpaces, nullptr},
    {"Action21", "Characters", "To Uppercase", "Convert Text to Upper Case.", kNone, 24, false, false, 0,
     nullptr, nullptr, nullptr, "ToUpper"},
    {"Action22", "Characters", "To Lowercase", "Convert Text To Lower Case", kNone, 25, false, false, 0,
     nullptr, nullptr, nullptr, "ToLower"},
    {"Action23", "Characters", "To Sentence Case", "Capitalise the first letter of each sentence.", kNone, -1,
     false, false, 0, nullptr, nullptr, nullptr, "ToSentence"},
    {"Action36", "Characters", "Invert Case", "Convert uppercase to lower and lower to upper.", kNone, -1,
     false, false, 0, nullptr, nullptr, nullptr, "ReverseCase"},
    {"Action31", "Characters", "Single 2 Double Quotes", "Convert Single Quotes to Double Quotes.", kNone, 20,
     false, false, 0, "Formatting", SingleToDoubleQuotes, nullptr},
    {"CheckQuotes", "Check", "&Quotes", "Quotes|List unbalanced and wrong-facing quotes in the results panel",
     kNone, -1, false, false, 0, nullptr, nullptr, nullptr},
    {"CheckScannos", "Check", "S&cannos", "Scannos|List words that scanning probably misread", kNone, -1,
     false, false, 0, nullptr, nullptr, nullptr},
    {"CheckHyphens", "Check", "&Hyphen Variants",
     "Hyphen Variants|List words written in more than one form (to-day, today)", kNone, -1, false, false, 0,
     nullptr, nullptr, nullptr},
    {"CheckEncoding", "Check", "&Encoding",
     "Encoding|List mojibake, control characters and replacement characters", kNone, -1, false, false, 0,
     nullptr, nullptr, nullptr},
    {"CheckSpelling", "Check", "S&pelling", "Spelling|List the words that are in neither word list", kNone,
     -1, false, false, 0, nullptr, nullptr, nullptr},
    {"ActionRepairEncoding", "Check", "&Repair Encoding",
     "Repair Encoding|Turn mojibake back into the characters it stands for", kNone, -1, false, false, 0,
     "Repairing", RepairEncodingInLines, nullptr},
    {"CheckNext", "Check", "&Next Finding",
     "Next Finding|Select the next finding of the results panel in the text", "F8", -1, false, false, 0,
     nullptr, nullptr, nullptr},
    {"CheckPrevious", "Check", "Pre&vious Finding",
     "Previous Finding|Select the previous finding of the results panel in the text", "Shift+F8", -1, false,
     false, 0, nullptr, nullptr, nullptr},
    {"CheckAgain", "Check", "Check &Again", "Check Again|Run the checks of the results panel again", kNone,
     -1, false, false, 0, nullptr, nullptr, nullptr},
    {"CheckIgnore", "Check", "&Ignore Finding", "Ignore|Take the selected findings off the results panel",
     kNone, -1, false, false, 0, nullptr, nullptr, nullptr},
    {"CheckExport", "Check", "E&xport Findings...",
     "Export|Save the findings of the results panel as a file, one finding a line", kNone, -1, false, false,
     0, nullptr, nullptr, nullptr},
    {"Action6", "Format", "Word Wrap", "Turn on/off word wrapping", kNone, -1, true, true, 0, nullptr,
     nullptr, nullptr},
    {"Action7", "Format", "Font...", "Select the active font", kNone, -1, false, false, 0, nullptr, nullptr,
     nullptr},
    {"Action29", "Tools", "Add Conversion", "Add a Conversion to be used when Converting Extended Ascii.",
     kNone, -1, false, false, 0, nullptr, nullptr, nullptr},
    {"Action30", "Tools", "Preferences", "Set User Preferences.", kNone, 31, false, false, 0, nullptr,
     nullptr, nullptr},
    {"ActionRecipes", "Tools", "Recipes...",
     "Recipes|Run a chain of commands kept in a recipe file, after a look at what it changes", kNone, -1, false,
     false, 0, nullptr, nullptr, nullptr},
    {"Action26", "Help", "Help", "Show the Help file", "F1", -1, false, false, 0, nullptr, nullptr, nullptr},
    {"Action27", "Help", "About", "About this program", kNone, -1, false, false, 0, nullptr, nullptr,
     nullptr},
};

}  // namespace

// The span views kCommands, an array with static storage inside this file, so it stays valid for
// the whole run; it covers every row in declaration order, and its size is the array's row count.
std::span<const CommandDef> CommandTable() {
    return kCommands;
}

}  // namespace varnel
