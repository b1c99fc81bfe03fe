// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/main/MenuLayout.h"

namespace varnel {

namespace {

// Both fields are null, so this entry is a separator; each menu table below reuses it between
// groups of items.
constexpr MenuItem kSep{nullptr, nullptr};

// Items run top to bottom. Exit stays last because the recent-files separator and list are
// inserted just above FileExit2 in whatever menu holds it.
constexpr MenuItem kFile[] = {
    {"Action5", "&New"},    {"FileOpen2", "&Open..."},      kSep,
    {"FileSave2", "&Save"}, {"FileSaveAs2", "Save &As..."}, {"FileBookDetails", "Book &Details..."},
    kSep,
    {"FileExit2", "E&xit"},
};
// The first field names the action to run and the second is the caption shown, where "&" precedes
// the underlined access letter. "Action1" and the like are used only as lookup names.
constexpr MenuItem kEdit[] = {
    {"EditUndo", "&Undo"}, {"EditRedo", "&Redo"}, kSep,
    {"Action1", "&Cut"},   {"Action2", "C&opy"},    {"Action3", "&Paste"}, kSep,
    {"Action24", "&Find"}, {"Action25", "&Replace"}, {"Action4", "&Select All"}, kSep,
    {"Action8", "Spell Check"}, kSep,
    {"EditReflowBook", "Reflow &Book"}, {"EditRemoveFurniture", "Remove Page Furni&ture"},
    {"EditJoinSplitWords", "Join Split &Words"},
};
// SetEncodingMark checks one of these by name after a file's encoding is known. Any encoding it
// does not recognise falls to DocCp1252.
constexpr MenuItem kEncoding[] = {
    {"DocUTF8", "&UTF-8"},        {"DocUTF8BOM", "UTF-8 with &BOM"}, {"DocUTF16LE", "UTF-16 &LE"},
    {"DocUTF16BE", "UTF-16 B&E"}, {"DocCp1252", "&Windows-1252"},
};
// SetEncodingMark checks DocLf for LF, DocCr for CR, and DocCrLf for any other line end.
constexpr MenuItem kLineEnds[] = {{"DocCrLf", "CR &LF"}, {"DocLf", "L&F"}, {"DocCr", "&CR"}};
// An entry with an empty action and a third member is a submenu whose items are that array, here
// kEncoding and kLineEnds. Those arrays must be defined above this one to be referenced.
constexpr MenuItem kDocument[] = {
    {"DocTypeText", "&Text"}, {"DocTypeHTM", "&Html"}, {"DocTypeRTF", "&Rich Text"}, kSep,
    {"", "&Encoding", kEncoding}, {"", "&Line Ends", kLineEnds},
};
constexpr MenuItem kParagraphs[] = {
    {"Action10", "&Join Lines"},
    {"Action28", "J&oin Quotes"},
    kSep,
    {"Action34", "&Split Lines"},
    kSep,
    {"Action11", "&Remove Blank Lines"},
    {"Action12", "R&emove Extra Blank Lines"},
    kSep,
    {"Action35", "&Indent"},
    {"Action13", "&UnIndent"},
    kSep,
    {"Action18", "&Add CR After Paragraph"},
};
constexpr MenuItem kLines[] = {
    {"Action14", "&Trim Spaces"}, kSep, {"Action15", "R&emove Numeric"},
    {"Action17", "&Delete Initial Numeric"}, {"Action19", "De&lete Trailing Numeric"},
};
// Defined before kTags, which nests it as a submenu, so a submenu can sit inside an ordinary menu
// entry.
constexpr MenuItem kConvert[] = {
    {"Action39", "&Rtf 2 Html"}, {"Action41", "R&tf 2 Text"}, kSep,
    {"Action40", "&Html 2 Rtf"}, {"Action42", "Ht&ml 2 Text"}, kSep,
    {"Action43", "T&ext 2 Html"}, {"Action44", "Te&xt 2 Rtf"},
};
constexpr MenuItem kTags[] = {
    {"", "&Convert", kConvert},
    {"Action37", "&Strip HTML Tags"},
    {"Action38", "S&trip RTF Tags"},
    {"Action45", "Strip Te&xt Tags"},
};
constexpr MenuItem kCharacters[] = {
    {"Action16", "&Conv Extended Ascii"},
    {"Action33", "&Delete Extended Ascii"},
    kSep,
    {"Action20", "&Remove Extra Spaces"},
    kSep,
    {"Action21", "To &Uppercase"},
    {"Action22", "&To Lowercase"},
    {"Action23", "T&o Sentence Case"},
    {"Action36", "&Invert Case"},
    kSep,
    {"Action31", "&Single 2 Double Quotes"},
};
constexpr MenuItem kCheck[] = {
    {"CheckQuotes", "&Quotes"},
    {"CheckScannos", "S&cannos"},
    {"CheckHyphens", "&Hyphen Variants"},
    {"CheckEncoding", "&Encoding"},
    {"CheckSpelling", "S&pelling"},
    kSep,
    {"CheckNext", "&Next Finding"},
    {"CheckPrevious", "Pre&vious Finding"},
    {"CheckAgain", "Check &Again"},
    {"CheckIgnore", "&Ignore Finding"},
    {"CheckExport", "E&xport Findings..."},
    kSep,
    {"ActionRepairEncoding", "&Repair Encoding"},
};
constexpr MenuItem kFormat[] = {{"Action6", "&Word Wrap"}, kSep, {"Action7", "&Font..."}};
constexpr MenuItem kTools[] = {
    {"Action29", "&Add Conversion"}, {"Action30", "&Preferences"}, kSep, {"ActionRecipes", "&Recipes..."}};
constexpr MenuItem kHelp[] = {{"Action26", "&Help"}, {"Action27", "&About"}};

// Menus appear on the bar left to right in this order. Each span takes its length from its array,
// so adding an item needs no count kept in step.
constexpr Menu kMenus[] = {
    {"&File", kFile},         {"&Edit", kEdit},   {"&Document", kDocument},
    {"&Paragraphs", kParagraphs}, {"&Lines", kLines}, {"T&ags", kTags},
    {"&Characters", kCharacters}, {"Chec&k", kCheck}, {"F&ormat", kFormat}, {"&Tools", kTools},
    {"&Help", kHelp},
};

// Names are listed left to right, with nullptr for a separator. Every name here is also an item in
// one of the menus above.
constexpr const char* kToolBar[] = {
    "Action5",  "FileOpen2", "FileSave2", nullptr,    "Action1",  "Action2",  "Action3",  nullptr,
    "Action24", "Action25",  nullptr,     "Action10", "Action28", "Action34", "Action18", nullptr,
    "Action11", "Action12",  nullptr,     "Action13", "Action35", nullptr,    "Action14", "Action15",
    "Action17", "Action19",  nullptr,     "Action20", "Action21", "Action22", "Action31",
};

}  // namespace

// Both functions return spans over static constexpr arrays, so callers may keep them for the whole
// run.
std::span<const Menu> MenuBarLayout() { return kMenus; }
std::span<const char* const> ToolBarLayout() { return kToolBar; }

}  // namespace varnel
