// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The main window: wiring between the widgets, the command table and the
// document in the core. It holds no text algorithm.

#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CommandTable.h"
#include "core/Document.h"
#include "core/Settings.h"
#include "formats/EpubFile.h"
#include "formats/OpenSave.h"

class QAction;
class QActionGroup;
class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTextBrowser;
class QTextDocument;
class QToolBar;

namespace varnel {

class TextBoxAdapter;
class ChecksPanel;
class TConvForm;
class TFindDialog;
class TRecipesDialog;
class TScriptHost;
class ScriptStopper;
class TkivSpeller;
class ReflowPanel;

class TMainForm final : public QMainWindow, public StatusView {
    Q_OBJECT
public:
    // `dataDir`: the folder of varnel.ini and the other data files.
    explicit TMainForm(std::string dataDir, QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- the document (core) ----
    Document& document() { return *doc_; }
    Editor& editor();
    TConfig Settings;
    const std::string& dataDir() const { return dataDir_; }
    // funcs.scp compiled and begun at FormCreate; it says why when it could
    // not be, and the letter-case commands then report it.
    std::unique_ptr<TScriptHost> ScriptProgram;

    Lines GetWorkingLines() const { return doc_->GetWorkingLines(); }
    void PutWorkingText(std::string_view text) { doc_->PutWorkingText(text); }
    void SetDocType(DocType type) { doc_->SetDocType(type); }
    void ShowProgress(int n) { doc_->ShowProgress(n); }

    // ---- StatusView ----
    void SetPanel(int panel, const std::string& text) override;
    void SetDocTypeMark(DocType type) override;
    void SetEncodingMark(const FileEncoding& form) override;
    void SetCaption(const std::string& caption) override;
    void SetModifiedMark(bool modified) override;
    void LetMessagesThrough() override;

    // ---- widgets, by the names the program gives them ----
    QPlainTextEdit* TextBox = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* EditSheet = nullptr;
    QWidget* PreviewSheet = nullptr;
    QTextBrowser* RTFPreview = nullptr;
    QTextBrowser* HTMPreview = nullptr;
    // Plain text's preview: laid out a screen at a time, as the editor is.
    QPlainTextEdit* TXTPreview = nullptr;
    QToolBar* ActionToolBar1 = nullptr;
    // The results panel of the Check menu, docked under the text.
    ChecksPanel* ChecksPanel1 = nullptr;
    QLabel* Panel(int index) const { return panels_[index]; }
    // Where the hint of the menu item or button under the pointer shows.
    QLabel* HintArea() const { return hintArea_; }
    // The results panel of Reflow Book and its halves; nullptr until one ran.
    ReflowPanel* ReflowResults() const { return reflowPanel_; }
    QAction* Action(const char* name) const;

    // ---- handlers ----
    void FormCreate();
    void FormActivate();
    void FormDestroy();
    void EditCutExecute();
    void EditCopyExecute();
    void EditPasteExecute();
    void EditSelectAllExecute();
    void FormatWordwrap1Execute();
    void FormatSetFontExecute();
    void Action26Execute();  // Help
    void Action27Execute();  // About
    void Action30Execute();  // Preferences
    void Action8Execute();   // Spell Check (SpellCheck.cpp)

    // ---- New, Open, Save, Save As (FileCommands.cpp) and the Preview page ----
    void FileNew1Execute();
    // Runs the Open dialog (prepared by FileOpen1BeforeExecute) and, when a
    // file is chosen, FileOpen1Accept.
    void FileOpenExecute();
    void FileOpen1Accept(const std::string& name, int filterPosition);
    // Save: the file the document came from or was last saved to, in its
    // format (and, for plain text, its encoding); Save As when there is none
    // yet. True when the text was written.
    bool FileSaveExecute();
    // Save As: the dialog, then FileSaveAs1Accept. True when the text was
    // written; false when cancelled or failed.
    bool FileSaveAsExecute();
    // Writes the text to `name` chosen under the filter at `filterPosition`:
    // a known extension of the name decides the format, else the filter
    // does (SaveFormatFor, SaveFileName). A failed save changes nothing but
    // the message it shows.
    bool FileSaveAs1Accept(const std::string& name, int filterPosition);
    // Writes the whole text to `path` in `format`, under "Saving". On
    // success the text counts as saved and Save writes there from now on;
    // on failure "Error Saving: " and the file's name (`shownName`, else the
    // path's) are shown and nothing else changes.
    bool WriteDocumentTo(const std::string& path, FileFormat format, const std::string& shownName = {});
    // The file Save writes and its format; empty when there is none (a new
    // document, or a book opened cut short, which Save must not overwrite).
    const std::string& SavePath() const { return savePath_; }
    FileFormat SaveFormat() const { return saveFormat_; }
    void PageControl1Change();
    // The HTML page into the preview's browser.
    void ShowHtmlPreview(const QString& html);

    // What a file dialog is given and what it gives back.
    struct FileDialogSetup {
        QStringList filters;  // descriptions with their patterns, in order
        int filterPosition;   // from 1
        QString folder;
        QString fileName;  // proposed name (Save As)
    };
    struct FileChoice {
        std::string name;
        int filterPosition;  // from 1
    };
    FileDialogSetup FileOpen1BeforeExecute() const;
    FileDialogSetup FileSaveAs1BeforeExecute() const;
    // Replaceable for tests: the dialogs. False when cancelled.
    std::function<bool(const FileDialogSetup&, FileChoice&)> AskOpenFile;
    std::function<bool(const FileDialogSetup&, FileChoice&)> AskSaveFile;
    // Sets AskOpenFile, AskSaveFile and AskReplace to the real dialogs.
    void InitFileDialogs();
    // File > Book Details: the title, author, language and cover of the book
    // saved as EPUB; offered on the book's first Save As EPUB. The title
    // starts as the book's own, else the open file's name, else `savedName`'s
    // (the file being written). False when cancelled.
    bool FileBookDetailsExecute(const std::string& savedName = {});
    // Replaceable for tests: the Book Details dialog over `details` and
    // `coverFile` (UTF-8); false when cancelled.
    std::function<bool(BookDetails& details, std::string& coverFile)> AskBookDetails;

    // ---- Find, Replace and Add Conversion (SearchCommands.cpp) ----
    void SearchFindExecute();
    void SearchReplaceExecute();
    void FindDialog1Find();
    void ReplaceDialog1Find();
    void ReplaceDialog1Replace();
    void Action29Execute();
    // The modeless dialogs, made at their first use and kept (with their
    // texts and options) while the window lives.
    TFindDialog* FindDialog1 = nullptr;
    TFindDialog* ReplaceDialog1 = nullptr;
    // Replaceable for tests: a plain message box with an OK button, and the
    // Add Conversion dialog run modally (true for Ok).
    std::function<void(const QString& caption, const QString& text)> ShowMessage;
    std::function<bool(TConvForm& form)> RunConvForm;
    // Shows the error that ended FormCreate, if any, once (the program
    // calls it when the window is shown).
    void ReportStartupError();
    const QString& StartupError() const { return startupError_; }
    // ---- Tools > Recipes (RecipeCommands.cpp) ----
    // The Recipes dialog, with `recipe` opened in it when given; Apply puts
    // the recipe's result in place as one undo step.
    void RecipesExecute(const std::string& recipe = {});
    // Replaceable for tests: runs the dialog, true for Apply.
    std::function<bool(TRecipesDialog& dialog)> RunRecipesDialog;
    // Puts `path` first in the Tools menu's last used recipes.
    void RememberRecentRecipe(const std::string& path);
    const std::vector<std::string>& RecentRecipes() const { return recentRecipes_; }
    std::vector<QAction*> RecentRecipeActions() const { return recentRecipeActions_; }
    // ---- recent files, dropped files, the window's place (Session.cpp) ----
    // Opens `path` as the Open dialog would with the filter of its extension
    // (OpenFilterPositionOf), after the changed-document question.
    void OpenFileByName(const std::string& path);
    // The files named on the command line (`varnel book.txt`): the first is
    // opened as OpenFileByName opens it; when there are more, a message says
    // that only the first was opened. Relative names are taken from the
    // current folder.
    void OpenFromCommandLine(const QStringList& names);
    // The File menu's recent file: opened, or, when it no longer exists,
    // reported and dropped from the list.
    void OpenRecentFile(const std::string& path);
    // Puts `path` first in the recent list, in varnel.ini and the File menu.
    void RememberRecentFile(const std::string& path);
    const std::vector<std::string>& RecentFiles() const { return recent_; }
    // The File menu's recent-file items, newest first.
    std::vector<QAction*> RecentFileActions() const { return recentActions_; }

    // Runs `handler`, showing any error's message in a message box.
    void Guarded(const std::function<void()>& handler);
    // The changed-document question; true to go on (the text saved, or the
    // user chose not to save it). Asks only when Modified. Save runs Save; a
    // save that fails or is cancelled answers false.
    bool ConfirmDiscard();

    enum class UnsavedAnswer { Save, DontSave, Cancel };
    // Replaceable for tests: the Save / Don't Save / Cancel question, and the
    // error message box.
    std::function<UnsavedAnswer(const QString& title, const QString& text)> AskUnsaved;
    enum class UnrepresentableAnswer { Utf8, References, Cancel };
    // Replaceable for tests: asked before a save whose form has no code for
    // some of the text's characters (Windows-1252 plain text, PalmDoc).
    // `offerUtf8`: the file may become UTF-8 instead.
    std::function<UnrepresentableAnswer(const QString& title, const QString& text, bool offerUtf8)>
        AskUnrepresentable;
    // Replaceable for tests: a Yes/No question, No the default; true for Yes.
    std::function<bool(const QString& title, const QString& text)> AskYesNo;
    std::function<void(const QString& text)> ShowError;
    // The warning box (a book opened cut short), with ErrorDetails beneath.
    std::function<void(const QString& text)> ShowWarning;
    // The informative text beneath the message ShowError is showing (the
    // full path of the file concerned and the system's reason), or empty.
    QString ErrorDetails;
    // Replaceable for tests: may a save replace the existing file `name`?
    // Asked when a saver's added extension names an existing file, which the
    // Save As dialog could not see.
    std::function<bool(const QString& name)> AskReplace;
    // The font dialog, given the editor's font; true with the chosen font in
    // `font`, false when cancelled.
    std::function<bool(QFont& font)> AskFont;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets();
    void BuildActions();
    void BuildMenus();
    void BindHandlers();
    void InitSearchDialogs();
    // Find Next of either dialog, with its texts and options.
    void FindNextWith(const TFindDialog& dialog);
    // The match count beside the find text of a dialog in regular-expression
    // mode, or what is wrong with its pattern.
    void ShowMatchCount(TFindDialog& dialog);
    // The recent list and menu, the window's place, dropped files.
    void RestoreSession();
    void SaveWindowPlace();
    void ShowRecentFiles();
    // True when the drag carries a local file; `open` then opens the first.
    bool TakeDroppedFile(const QMimeData* data, bool open);
    CommandContext Context();
    // Runs a text command of the table; the commands that report what they
    // did fill the results panel.
    void RunCommand(const CommandDef& command);
    TextBoxAdapter& adapter() { return *adapter_; }

    std::string dataDir_;
    std::unique_ptr<TextBoxAdapter> adapter_;
    std::unique_ptr<Document> doc_;
    QLabel* panels_[4] = {};
    QLabel* hintArea_ = nullptr;
    std::map<std::string, QAction*> actions_;
    std::map<std::string, std::function<void()>> handlers_;
    QActionGroup* docTypeGroup_ = nullptr;
    QWidget* helpWindow_ = nullptr;
    std::unique_ptr<ScriptStopper> scriptStopper_;
    QString startupError_;
    std::string caption_;  // the caption without its unsaved-changes mark
    bool modifiedMark_ = false;
    std::string savePath_;
    FileFormat saveFormat_ = FileFormat::Text;
    // The spell checker; its word lists persist from one check to the next.
    std::shared_ptr<TkivSpeller> kivSpeller1;
    std::vector<std::string> recent_;
    std::vector<QAction*> recentActions_;
    // What a view of the Preview page was last made from: the text's
    // revision, the document type and the header template's bytes.
    struct PreviewKey {
        std::uint64_t revision;
        DocType type;
        std::string header;
        bool operator==(const PreviewKey&) const = default;
    };
    // A view of the Preview page and its page. A browser's page, while
    // another view or the Edit page is shown, is set aside: out of the
    // browser and, unless laid out to its end already, without a layout (Qt
    // would go on laying it out in timer steps), with the reading place to
    // show again.
    struct PreviewPage {
        QWidget* view = nullptr;
        QTextBrowser* browser = nullptr;  // null for the plain view, which has no such work
        std::optional<PreviewKey> key;
        QPointer<QTextDocument> parked;
        int topBlock = 0;   // the block at the view's top
        int topOffset = 0;  // the pixels of it above the top
    };
    PreviewPage htmPage_, rtfPage_, txtPage_;
    void ShowPreviewView(PreviewPage& shown);
    static void ParkPage(PreviewPage& page);
    void UnparkPage(PreviewPage& page);
    void DropPage(PreviewPage& page);
    QAction* recentSeparator_ = nullptr;
    void InitRecipes();
    void ShowRecentRecipes();
    std::vector<std::string> recentRecipes_;
    std::vector<QAction*> recentRecipeActions_;
    QAction* recipesSeparator_ = nullptr;
    ReflowPanel* reflowPanel_ = nullptr;
    // The book's details for Save As EPUB, its cover picture's file, and the
    // package of a book opened as an EPUB (saved back into it).
    BookDetails bookDetails_;
    std::string coverFile_;
    std::shared_ptr<const EpubPackage> epubPackage_;
    bool bookDetailsAsked_ = false;
    // What the EPUB format needs to save the document as a book: its
    // details, cover, an opened book's package and how its markup is read.
    // Throws what reading the cover picture throws.
    EpubInfo BookToSave(std::string_view text) const;
    // The book's details and package after Open (an EPUB's) or New (none).
    void SetBook(const EpubBook* book);
};

// Text for a message box: UTF-8 when it is valid UTF-8 (file names), else
// Windows-1252 (document text).
QString MessageText(const std::string& bytes);

}  // namespace varnel
