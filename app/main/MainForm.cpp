// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/main/MainForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "Version.h"
#include "app/dialogs/About.h"
#include "app/dialogs/BookDetailsForm.h"
#include "app/dialogs/Prefs.h"
#include "app/dialogs/ScriptStopper.h"
#include "app/main/AnsiCodec.h"
#include "app/main/MenuLayout.h"
#include "app/main/TextBoxAdapter.h"
#include "app/panels/ChecksPanel.h"
#include "app/panels/ReflowPanel.h"
#include "app/pictures/Pictures.h"
#include "checks/CheckRegistry.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "script/ScriptHost.h"

namespace varnel {

// Decodes the bytes as UTF-8 with a stateless decoder and keeps that result only when no invalid
// sequence was met; otherwise the whole string is decoded again by DecodeAnsi. For example,
// "caf\xE9" fails as UTF-8, since a lone 0xE9 byte starts no valid sequence, so all four bytes go
// through DecodeAnsi. An empty string decodes to an empty QString without error.
QString MessageText(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return utf8.hasError() ? DecodeAnsi(bytes) : text;
}

// Sets the replaceable dialog hooks first, then builds in an order each step relies on.
// BuildWidgets makes the adapter, the document and ChecksPanel1. BuildActions makes the named
// actions, which BuildMenus looks up and dereferences. BindHandlers needs both the actions and
// ChecksPanel1. An error thrown by FormCreate is only stored here. RestoreSession still runs after
// such an error, and its own errors go through Guarded.
TMainForm::TMainForm(std::string dataDir, QWidget* parent)
    : QMainWindow(parent), dataDir_(std::move(dataDir)) {
    // Only Yes answers true. No is the default button, so pressing Enter, and any other way out of
    // the box, gives false.
    AskYesNo = [this](const QString& title, const QString& text) {
        return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    AskUnsaved = [this](const QString& title, const QString& text) {
        // Save is the default and Escape cancels: neither Enter nor Escape
        // throws the book away.
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
        QPushButton* save = box.addButton("&Save", QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton("Do&n't Save", QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(save);
        box.setEscapeButton(cancel);
        // Any way out other than the two named buttons, such as closing the box from its frame,
        // falls through to Cancel.
        box.exec();
        if (box.clickedButton() == save) return UnsavedAnswer::Save;
        if (box.clickedButton() == discard) return UnsavedAnswer::DontSave;
        return UnsavedAnswer::Cancel;
    };
    // The UTF-8 button exists only when offerUtf8 is set. The default button is UTF-8 when it is
    // offered, else Write References.
    AskUnrepresentable = [this](const QString& title, const QString& text, bool offerUtf8) {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
        QPushButton* utf8 = offerUtf8 ? box.addButton("Save as &UTF-8", QMessageBox::AcceptRole) : nullptr;
        QPushButton* references = box.addButton("Write &References", QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(utf8 ? utf8 : references);
        box.setEscapeButton(cancel);
        box.exec();
        // The null test keeps a missing UTF-8 button from matching a null clickedButton.
        if (utf8 && box.clickedButton() == utf8) return UnrepresentableAnswer::Utf8;
        if (box.clickedButton() == references) return UnrepresentableAnswer::References;
        return UnrepresentableAnswer::Cancel;
    };
    // ErrorDetails goes beneath the message. Guarded fills it before calling this and clears it
    // afterwards, so details never carry over to the next box.
    ShowError = [this](const QString& text) {
        QMessageBox box(QMessageBox::Critical, "Varnel", text, QMessageBox::Ok, this);
        box.setInformativeText(ErrorDetails);
        box.exec();
    };
    ShowWarning = [this](const QString& text) {
        QMessageBox box(QMessageBox::Warning, "Varnel", text, QMessageBox::Ok, this);
        box.setInformativeText(ErrorDetails);
        box.exec();
    };
    // On cancel, `details` and `coverFile` are left exactly as they came in; both are overwritten
    // only on Accepted.
    AskBookDetails = [this](BookDetails& details, std::string& coverFile) {
        TBookDetailsForm form(this, details, coverFile);
        if (form.exec() != QDialog::Accepted) return false;
        details = form.Details();
        coverFile = form.CoverFile();
        return true;
    };
    // `font` changes only when the dialog is accepted; a cancel leaves the caller's font
    // untouched.
    AskFont = [this](QFont& font) {
        bool ok = false;
        QFont chosen = QFontDialog::getFont(&ok, font, this, "Font");
        if (ok) font = chosen;
        return ok;
    };

    InitFileDialogs();
    InitSearchDialogs();
    // The host must exist before the stopper is told to watch it.
    ScriptProgram = std::make_unique<TScriptHost>();
    scriptStopper_ = std::make_unique<ScriptStopper>(this);
    scriptStopper_->Watch(*ScriptProgram);
    BuildWidgets();
    BuildActions();
    BuildMenus();
    BindHandlers();
    doc_->SetFileEncoding(doc_->fileEncoding());  // panel 3 names the form Save writes
    // An error here (above all a missing funcs.scp) skips the steps after
    // it; ReportStartupError shows it once the window is up.
    try {
        FormCreate();
    } catch (const std::exception& e) {
        // The exception text may hold file names or document bytes, so it goes through
        // MessageText. The error is kept until ReportStartupError shows it.
        startupError_ = MessageText(e.what());
    }
    Guarded([this] { RestoreSession(); });
}

void TMainForm::ReportStartupError() {
    // The error is cleared before the box opens. Any later call, including one made while the
    // modal box runs its event loop, finds nothing to show.
    if (startupError_.isEmpty()) return;
    const QString message = startupError_;
    startupError_.clear();
    ShowError(message);
}

TMainForm::~TMainForm() {
    // The panel reads the editor's adapter, which goes before Qt deletes
    // the window's widgets.
    delete ChecksPanel1;
    // FormDestroy drops the script host and empties the tag lists in Settings.
    FormDestroy();
}

// Valid only after BuildWidgets has made the adapter.
Editor& TMainForm::editor() {
    return *adapter_;
}

// Tab 0 is the Edit page and tab 1 the Preview page; FormActivate relies on index 0 being Edit.
// The Preview page stacks three views, of which only RTFPreview starts visible. htmPage_, rtfPage_
// and txtPage_ pair each view with its browser for the preview code.
void TMainForm::BuildWidgets() {
    SetCaption("Varnel");
    setWindowIcon(ProgramIcon());
    resize(870, 640);

    PageControl1 = new QTabWidget(this);
    PageControl1->setTabPosition(QTabWidget::South);
    PageControl1->setDocumentMode(true);

    EditSheet = new QWidget;
    auto* editLayout = new QVBoxLayout(EditSheet);
    editLayout->setContentsMargins(0, 0, 0, 0);
    TextBox = new QPlainTextEdit;
    TextBox->setObjectName("TextBox");
    // Courier New 8 pt, or the system's fixed-pitch font where it is
    // missing, named as it is, so the font dialog starts on the real font.
    QFont mono = QFontDatabase::hasFamily("Courier New")
                     ? QFont("Courier New")
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(8);
    TextBox->setFont(mono);
    TextBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TextBox->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    TextBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Needed only without word wrap, for lines longer than the view.
    TextBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With this set, Tab moves the focus out of the editor instead of typing a tab character.
    TextBox->setTabChangesFocus(true);
    // The selection stays visible when the editor loses the focus.
    QPalette pal = TextBox->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    TextBox->setPalette(pal);
    editLayout->addWidget(TextBox);
    PageControl1->addTab(EditSheet, "Edit");

    PreviewSheet = new QWidget;
    auto* previewLayout = new QVBoxLayout(PreviewSheet);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    RTFPreview = new QTextBrowser;
    RTFPreview->setObjectName("RTFPreview");
    RTFPreview->setFrameShape(QFrame::NoFrame);
    RTFPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HTMPreview = new QTextBrowser;
    HTMPreview->setObjectName("HTMPreview");
    // Clicking a link in the HTML preview does not load it into the preview browser.
    HTMPreview->setOpenLinks(false);
    QFont serif("Times New Roman");
    serif.setStyleHint(QFont::Serif);
    // The serif face applies to HTML that sets no font of its own.
    HTMPreview->document()->setDefaultFont(serif);
    HTMPreview->hide();
    TXTPreview = new QPlainTextEdit;
    TXTPreview->setObjectName("TXTPreview");
    TXTPreview->setFrameShape(QFrame::NoFrame);
    TXTPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TXTPreview->setReadOnly(true);
    TXTPreview->setTextInteractionFlags(Qt::TextSelectableByMouse);  // as the browsers: no caret
    TXTPreview->hide();
    previewLayout->addWidget(RTFPreview);
    previewLayout->addWidget(HTMPreview);
    previewLayout->addWidget(TXTPreview);
    htmPage_.view = htmPage_.browser = HTMPreview;
    rtfPage_.view = rtfPage_.browser = RTFPreview;
    // The plain-text page has no browser, so its browser pointer stays null.
    txtPage_.view = TXTPreview;
    PageControl1->addTab(PreviewSheet, "Preview");
    setCentralWidget(PageControl1);

    // Document holds references to the adapter and to this window as its StatusView, so the
    // adapter is made first. Because adapter_ is declared before doc_, doc_ is also destroyed
    // first.
    adapter_ = std::make_unique<TextBoxAdapter>(TextBox);
    doc_ = std::make_unique<Document>(*adapter_, *this);
    // A command's progress repaints the window at most every 50 ms: often
    // enough that it never looks frozen, seldom enough that the repaints
    // (a round trip each under an X server) cost nothing worth noticing.
    doc_->SetProgressPace(std::chrono::milliseconds(50));
    // The panel is given this window as its parent, yet the destructor deletes it explicitly and
    // early.
    ChecksPanel1 = new ChecksPanel(*doc_, *adapter_, TextBox, dataDir_, this);
    addDockWidget(Qt::BottomDockWidgetArea, ChecksPanel1);
    ChecksPanel1->hide();  // until a check runs

    // Status bar: four panels of fixed width.
    auto* bar = new QWidget;
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(2);
    // Panel 3 names the file's encoding and line ends ("UTF-8 BOM CR LF").
    const int widths[4] = {50, 100, 50, 120};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel;
        panels_[i]->setObjectName(QString("Panel%1").arg(i));
        panels_[i]->setFixedWidth(widths[i]);
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        panels_[i]->setAlignment((i < 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        barLayout->addWidget(panels_[i]);
    }
    // Hints of menu items and tool-bar buttons go beside the panels, never
    // over them: the panels are the progress display of a running command.
    hintArea_ = new QLabel;
    hintArea_->setObjectName("HintArea");
    barLayout->addWidget(hintArea_, 1);
    statusBar()->addWidget(bar, 1);
    statusBar()->setSizeGripEnabled(true);
    statusBar()->setFixedHeight(19);
    // Panel 1 shows "Idle" until a command writes its progress there.
    panels_[1]->setText("Idle");

    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        Guarded([this] {
            // The count check matters: indexing the map with a missing name would insert an empty
            // function, and calling that would throw. Panel 2 is cleared outside Guarded, so it is
            // cleared even after an error.
            if (handlers_.count("PageControl1Change")) handlers_["PageControl1Change"]();
        });
        panels_[2]->clear();  // the figure of a page laid out again to its reading place
    });
}

// Makes one QAction per command-table entry. Radio group 1 goes to the document-type group; groups
// 2 and 3 go to their own groups, which are exclusive by QActionGroup's default. Any other group
// value joins no group.
void TMainForm::BuildActions() {
    docTypeGroup_ = new QActionGroup(this);
    docTypeGroup_->setExclusive(true);
    // Groups 2 and 3: the file's encoding and its line ends.
    QActionGroup* fileFormGroups[2] = {new QActionGroup(this), new QActionGroup(this)};
    for (const CommandDef& c : CommandTable()) {
        auto* a = new QAction(QString::fromLatin1(c.caption), this);
        a->setObjectName(c.name);
        QString hint = QString::fromLatin1(c.hint);
        // The hint splits at '|': the tooltip is the first section and the status tip the last.
        // For example, "Cut|Cut the selection" gives the tooltip "Cut" and the status tip "Cut the
        // selection". A hint with no '|' gives the whole text to both.
        a->setToolTip(hint.section('|', 0, 0));
        a->setStatusTip(hint.section('|', -1));
        // An empty shortcut string means the command has no key.
        if (*c.shortcut) {
            a->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
            a->setShortcutContext(Qt::WindowShortcut);
        }
        // A negative picture index means the command has no icon.
        if (c.picture >= 0) a->setIcon(CommandPicture(c.picture));
        a->setCheckable(c.checkable);
        a->setChecked(c.checkedAtStart);
        if (c.radioGroup == 1) docTypeGroup_->addAction(a);
        if (c.radioGroup == 2 || c.radioGroup == 3) fileFormGroups[c.radioGroup - 2]->addAction(a);
        // The handler is looked up by name each time the action fires. Handlers bound later in
        // BindHandlers are therefore found, and a name with no handler does nothing.
        const std::string name = c.name;
        connect(a, &QAction::triggered, this, [this, name] {
            auto h = handlers_.find(name);
            if (h == handlers_.end()) return;
            Guarded(h->second);
            // The figure belongs to the command that ran: none while idle.
            panels_[2]->clear();
        });
        // Adding the action to the window keeps its shortcut working even when no visible menu or
        // tool bar holds it.
        addAction(a);
        actions_[c.name] = a;
    }
}

// Returns nullptr for an unknown name. The callers in this file dereference the result directly,
// so the names they pass must be in the command table.
QAction* TMainForm::Action(const char* name) const {
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

void TMainForm::BuildMenus() {
    // The recursion goes through a std::function because a lambda cannot name itself. An item with
    // a null action becomes a separator, and one with an empty action string becomes a submenu of
    // its items.
    std::function<void(QMenu*, std::span<const MenuItem>)> fill = [&](QMenu* menu,
                                                                      std::span<const MenuItem> items) {
        for (const MenuItem& item : items) {
            if (!item.action) {
                menu->addSeparator();
            } else if (!*item.action) {
                fill(menu->addMenu(QString::fromLatin1(item.caption)), item.submenu);
            } else {
                QAction* a = Action(item.action);
                // The item's own caption, when it differs from the command's.
                a->setText(QString::fromLatin1(item.caption));
                menu->addAction(a);
            }
        }
    };
    for (const Menu& m : MenuBarLayout()) fill(menuBar()->addMenu(QString::fromLatin1(m.caption)), m.items);

    ActionToolBar1 = addToolBar("Tools");
    ActionToolBar1->setObjectName("ActionToolBar1");
    ActionToolBar1->setMovable(false);
    ActionToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ActionToolBar1->setIconSize(QSize(16, 16));
    for (const char* name : ToolBarLayout()) {
        // A null entry in the tool-bar layout becomes a separator.
        if (name)
            ActionToolBar1->addAction(Action(name));
        else
            ActionToolBar1->addSeparator();
    }
}

// Built fresh for each command, so it always reflects the current Settings and script host.
CommandContext TMainForm::Context() {
    return CommandContext{Settings, dataDir_, *adapter_, ScriptProgram.get()};
}

// Binds handler functions by command name. A later assignment replaces an earlier one, so the
// final loop over text commands overrides any earlier binding of the same name.
void TMainForm::BindHandlers() {
    handlers_["EditUndo"] = [this] { adapter().Undo(); };
    handlers_["EditRedo"] = [this] { adapter().Redo(); };
    handlers_["Action1"] = [this] { EditCutExecute(); };
    handlers_["Action2"] = [this] { EditCopyExecute(); };
    handlers_["Action3"] = [this] { EditPasteExecute(); };
    handlers_["Action4"] = [this] { EditSelectAllExecute(); };
    handlers_["Action6"] = [this] { FormatWordwrap1Execute(); };
    handlers_["Action7"] = [this] { FormatSetFontExecute(); };
    handlers_["Action26"] = [this] { Action26Execute(); };
    handlers_["Action27"] = [this] { Action27Execute(); };
    handlers_["Action30"] = [this] { Action30Execute(); };
    handlers_["Action8"] = [this] { Action8Execute(); };
    handlers_["FileExit2"] = [this] {
        if (helpWindow_) helpWindow_->close();
        close();
    };
    handlers_["Action5"] = [this] { FileNew1Execute(); };
    handlers_["FileOpen2"] = [this] { FileOpenExecute(); };
    handlers_["FileSave2"] = [this] { FileSaveExecute(); };
    handlers_["FileSaveAs2"] = [this] { FileSaveAsExecute(); };
    handlers_["FileBookDetails"] = [this] { FileBookDetailsExecute(); };
    handlers_["PageControl1Change"] = [this] { PageControl1Change(); };
    handlers_["Action24"] = [this] { SearchFindExecute(); };
    handlers_["Action25"] = [this] { SearchReplaceExecute(); };
    handlers_["Action29"] = [this] { Action29Execute(); };
    handlers_["ActionRecipes"] = [this] { RecipesExecute(); };
    handlers_["DocTypeText"] = [this] { SetDocType(DocType::TXT); };
    handlers_["DocTypeHTM"] = [this] { SetDocType(DocType::HTM); };
    handlers_["DocTypeRTF"] = [this] { SetDocType(DocType::RTF); };
    // Document > Encoding and Line Ends: what Save writes.
    const std::pair<const char*, FileEncoding> encodings[] = {
        {"DocUTF8", {Encoding::Utf8, false}},          {"DocUTF8BOM", {Encoding::Utf8, true}},
        {"DocUTF16LE", {Encoding::Utf16LE, true}},     {"DocUTF16BE", {Encoding::Utf16BE, true}},
        {"DocCp1252", {Encoding::Windows1252, false}},
    };
    for (const auto& [name, chosen] : encodings)
        handlers_[name] = [this, chosen] {
            // Only the encoding and its mark change; the file's current line end is kept.
            FileEncoding form = doc_->fileEncoding();
            form.encoding = chosen.encoding;
            form.byteOrderMark = chosen.byteOrderMark;
            doc_->SetFileEncoding(form);
        };
    const std::pair<const char*, LineEnd> lineEnds[] = {
        {"DocCrLf", LineEnd::CrLf}, {"DocLf", LineEnd::Lf}, {"DocCr", LineEnd::Cr}};
    for (const auto& [name, lineEnd] : lineEnds)
        handlers_[name] = [this, lineEnd] { doc_->SetLineEnd(lineEnd); };
    // The Check menu: each check's findings into the results panel.
    for (const CheckDef& c : CheckRegistry()) {
        // The handler keeps the address of the registry entry, so that entry must stay valid while
        // the window lives.
        const CheckDef* check = &c;
        handlers_[c.action] = [this, check] { ChecksPanel1->RunCheck(*check); };
    }
    handlers_["CheckNext"] = [this] { ChecksPanel1->GoToNext(); };
    handlers_["CheckPrevious"] = [this] { ChecksPanel1->GoToPrevious(); };
    handlers_["CheckAgain"] = [this] { ChecksPanel1->RunAgain(); };
    handlers_["CheckIgnore"] = [this] { ChecksPanel1->IgnoreSelected(); };
    handlers_["CheckExport"] = [this] { ChecksPanel1->Export(); };
    // This needs the named actions, so it has to run after BuildActions.
    ChecksPanel1->SetCommands(Action("CheckAgain"), Action("CheckIgnore"), Action("CheckExport"));
    // Every text command of the table runs through the operation frame.
    for (const CommandDef& c : CommandTable()) {
        if (!c.IsTextCommand()) continue;
        const CommandDef* command = &c;
        handlers_[c.name] = [this, command] { RunCommand(*command); };
    }
}

// Only the three named commands fill the results panel; every other text command runs directly.
// For the reporting ones, the text is read back after the command has run. The panel is then given
// the new text, the offset where the result starts, and the count of CR LF line breaks before that
// offset.
void TMainForm::RunCommand(const CommandDef& command) {
    CommandContext ctx = Context();
    static constexpr std::string_view kReporting[] = {"EditReflowBook", "EditRemoveFurniture",
                                                      "EditJoinSplitWords"};
    if (std::find(std::begin(kReporting), std::end(kReporting), command.name) == std::end(kReporting)) {
        RunTextCommand(*doc_, command, ctx);
        return;
    }
    // The result is written back where the selection starts, or over the
    // whole text.
    const std::size_t base = adapter_->SelLength() ? adapter_->SelStart() : 0;
    ActionReport report;
    ctx.report = &report;
    RunTextCommand(*doc_, command, ctx);
    const std::string text = adapter_->Text();
    std::size_t firstLine = 0;
    // Counts only CR LF pairs lying wholly before the offset. For "a\r\nb\r\nc" with the offset at
    // 6, the pairs at 1 and 4 both count, giving 2.
    for (std::size_t i = 0; i + 1 < std::min(base, text.size()); ++i)
        firstLine += text[i] == '\r' && text[i + 1] == '\n';
    // The panel and its connection are made once, on the first reporting command, and reused after
    // that.
    if (!reflowPanel_) {
        reflowPanel_ = new ReflowPanel(this);
        addDockWidget(Qt::BottomDockWidgetArea, reflowPanel_);
        connect(reflowPanel_, &ReflowPanel::placeChosen, this, [this](qulonglong start, qulonglong length) {
            adapter_->Select(start, length);
            TextBox->setFocus();
        });
    }
    reflowPanel_->ShowReport(report, text, base, firstLine);
}

// Catches only std::exception. ErrorDetails is cleared on every path, success included, so details
// set by one handler never reach a later message box. A handler's own details take precedence over
// the error's system reason.
void TMainForm::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        // The system's reason, when the error carries one and the handler
        // gave no details of its own, goes beneath the message.
        if (const auto* error = dynamic_cast<const Error*>(&e); error && ErrorDetails.isEmpty())
            ErrorDetails = MessageText(error->Reason());
        ShowError(MessageText(e.what()));
    }
    ErrorDetails.clear();
}

// ---- StatusView ----

void TMainForm::SetPanel(int panel, const std::string& text) {
    // An index outside 0 to 3 is ignored.
    if (panel >= 0 && panel < 4) panels_[panel]->setText(MessageText(text));
}

void TMainForm::SetDocTypeMark(DocType type) {
    // Any type other than HTM or RTF marks the Text item.
    const char* name = type == DocType::HTM   ? "DocTypeHTM"
                       : type == DocType::RTF ? "DocTypeRTF"
                                              : "DocTypeText";
    // Checking one action of the exclusive group unchecks the others. setChecked does not emit
    // triggered, so SetDocType is not run again.
    Action(name)->setChecked(true);
}

void TMainForm::SetCaption(const std::string& caption) {
    caption_ = caption;
    // caption_ keeps the caption without its mark. For example, "book.txt" with unsaved changes is
    // shown as "*book.txt".
    setWindowTitle(MessageText((modifiedMark_ ? "*" : "") + caption));
}

void TMainForm::SetModifiedMark(bool modified) {
    // "*" before the caption while the text has unsaved changes.
    modifiedMark_ = modified;
    SetCaption(caption_);
}

void TMainForm::LetMessagesThrough() {
    // Repaints and timers run during a long command, while clicks and keys wait in the queue until
    // it ends.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- start and end ----

void TMainForm::FormCreate() {
    doc_->SetModified(false);
    Action("Action6")->setChecked(TextBox->lineWrapMode() != QPlainTextEdit::NoWrap);
    // Settings are reset to their defaults before reading, so no value from earlier survives a
    // missing entry.
    Settings = TConfig{};
    ReadSettings(Settings, dataDir_);
    // The user script: its lines joined, compiled and begun. A script that
    // does not compile is reported only when a letter-case command runs.
    const std::string script = JoinPath(dataDir_, "funcs.scp");
    std::string source;
    try {
        source = Relined(ReadFileBytes(script));
    } catch (const Error& e) {
        // Records why the script cannot run, then rethrows so the constructor keeps the error. In
        // that case Start is never reached.
        ScriptProgram->SetUnavailable(e.what());
        throw;
    }
    ScriptProgram->Start(source);
}

void TMainForm::FormActivate() {
    // Runs on every activation of the window. Each time, it re-reads the settings and returns to
    // the Edit page without firing PageControl1Change.
    ReadSettings(Settings, dataDir_);
    {
        // Showing the Edit page here does not count as a page change.
        QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(0);
    }
    TextBox->setFocus();
}

void TMainForm::FormDestroy() {
    ScriptProgram.reset();
    Settings.TagNames.clear();
    Settings.HtmlTags.clear();
    Settings.RtfTags.clear();
    Settings.TxtTags.clear();
}

bool TMainForm::event(QEvent* e) {
    // Activation is also passed on to QMainWindow; only the status tip is consumed here.
    if (e->type() == QEvent::WindowActivate) Guarded([this] { FormActivate(); });
    if (e->type() == QEvent::StatusTip) {
        // Not QMainWindow's temporary message, which hides the panels.
        hintArea_->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

bool TMainForm::ConfirmDiscard() {
    // Returns true with no question when the text is unmodified.
    if (!doc_->Modified) return true;
    switch (AskUnsaved("Document Changed", "This Document Has Changed, Are you sure?")) {
        case UnsavedAnswer::Save:
            // Save's own result answers: a save that fails or is cancelled keeps the text.
            return FileSaveExecute();
        case UnsavedAnswer::DontSave:
            return true;
        case UnsavedAnswer::Cancel:
            break;
    }
    return false;
}

void TMainForm::closeEvent(QCloseEvent* e) {
    bool close = false;
    // A save from the question may fail; its message is shown, and the
    // window stays.
    Guarded([this, &close] { close = ConfirmDiscard(); });
    if (!close) {
        e->ignore();
        return;
    }
    if (helpWindow_) helpWindow_->close();
    // The window's place is saved only when the close really goes ahead.
    SaveWindowPlace();
    e->accept();
}

// ---- Edit and Format ----

void TMainForm::EditCutExecute() {
    if (TextBox->textCursor().hasSelection()) TextBox->cut();
}

void TMainForm::EditCopyExecute() {
    if (TextBox->textCursor().hasSelection()) TextBox->copy();
}

void TMainForm::EditPasteExecute() {
    TextBox->paste();
}

void TMainForm::EditSelectAllExecute() {
    TextBox->selectAll();
}

void TMainForm::FormatWordwrap1Execute() {
    // `wrap` is true when wrapping is off now, so each call turns it the other way. The menu mark
    // is set to match the editor's actual mode.
    bool wrap = TextBox->lineWrapMode() == QPlainTextEdit::NoWrap;
    TextBox->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Action("Action6")->setChecked(wrap);
}

void TMainForm::FormatSetFontExecute() {
    // The dialog starts on the font the editor really shows.
    QFont font = TextBox->font();
    // QFontInfo gives the family actually used, which differs when the requested one was replaced.
    font.setFamily(QFontInfo(font).family());
    if (AskFont(font)) TextBox->setFont(font);
}

// ---- Help ----

void TMainForm::Action26Execute() {
    // An installed program carries its help page in its data folder; the
    // build tree reads the source's.
    const std::string installed = JoinPath(dataDir_, "help/index.html");
    const QString help =
        FileExists(installed) ? QFile::decodeName(installed.c_str()) : QString(VARNEL_HELP_FILE);
    QFile file(help);
    // Opening the file only tests that it can be read. On failure the error goes up to Guarded,
    // and no help window is made. The path is turned into bytes for the message, which MessageText
    // decodes again.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(Format("Cannot open file \"%s\". %s",
                                 {QFile::encodeName(help).toStdString(), file.errorString().toStdString()}));
    // The help window is made once, as a child of this window, and reused. Later calls only reload
    // the page and raise the window.
    if (!helpWindow_) {
        auto* window = new QDialog(this, Qt::Window);
        window->setWindowTitle("Varnel Help");
        window->resize(720, 600);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* browser = new QTextBrowser;
        browser->setObjectName("HelpBrowser");
        browser->setOpenExternalLinks(true);
        layout->addWidget(browser);
        helpWindow_ = window;
    }
    // Found by the object name given when the window was built.
    auto* browser = helpWindow_->findChild<QTextBrowser*>("HelpBrowser");
    browser->setSource(QUrl::fromLocalFile(help));
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
}

void TMainForm::Action27Execute() {
    TAboutForm box(this);
    box.exec();
}

void TMainForm::Action30Execute() {
    // The form is given DecodeAnsi and EncodeAnsi as the pair for reading and writing ANSI text.
    TPrefsForm form(Settings, dataDir_, AnsiText{DecodeAnsi, EncodeAnsi}, this);
    form.exec();
}

}  // namespace varnel
