// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/dialogs/RecipesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/main/AnsiCodec.h"
#include "core/FileIO.h"
#include "core/LineDiff.h"

namespace varnel {

namespace {

// The document's bytes of one line, without its line end, as HTML.
QString LineHtml(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // Decodes the bytes through DecodeAnsi and then escapes them, so a '<', '>' or '&' in the
    // document shows as text and cannot break the surrounding <pre> markup; the trailing '\r' and
    // '\n' are dropped because the caller adds its own "\n".
    return DecodeAnsi(line).toHtmlEscaped();
}

// Splits the line into the part before the marked range, the range, and the rest, escapes each
// through LineHtml, and wraps the range in a bold span with the given background colour.
QString MarkedHtml(std::string_view line, std::size_t start, std::size_t length, const char* colour) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // The range may reach into the line end cut off just above, so both values are clamped to the
    // trimmed line: for "abc\r\n" (trimmed size 3), start 2 and length 5 become start 2 and length
    // min(5, 1) = 1, marking only "c", and the tail substr(3) is empty.
    start = std::min(start, line.size());
    length = std::min(length, line.size() - start);
    return LineHtml(line.substr(0, start)) + "<span style=\"background:" + colour + "\"><b>" +
           LineHtml(line.substr(start, length)) + "</b></span>" + LineHtml(line.substr(start + length));
}

}  // namespace

// Both texts are split into lines that keep their ends, and DiffLines gives the regions where they
// differ; a and b must stay alive while the loop reads lines from them by the region's oldStart
// and newStart.
QString RecipePreviewHtml(const RecipeOutcome& outcome, std::size_t maxChanges) {
    const auto a = LinesWithEnds(outcome.before);
    const auto b = LinesWithEnds(outcome.after);
    const auto changes = DiffLines(a, b);
    // Before and after gave no differing region, so a single note replaces the <pre> block.
    if (changes.empty()) return "<p>The recipe changes nothing.</p>";
    QString html = "<pre style=\"white-space:pre-wrap\">";
    for (std::size_t k = 0; k < changes.size() && k < maxChanges; ++k) {
        const LineChange& c = changes[k];
        html += QString("<span style=\"color:#666\">line %1</span>\n").arg(c.oldStart + 1);
        const std::size_t paired = std::min(c.oldCount, c.newCount);
        for (std::size_t n = 0; n < c.oldCount; ++n) {
            const std::string_view line = a[c.oldStart + n];
            const ChangedPart part =
                n < paired ? ChangedPartOf(line, b[c.newStart + n]) : ChangedPart{0, line.size(), 0};
            html += "<span style=\"color:#a00000\">- </span>" +
                    MarkedHtml(line, part.start, part.oldLength, "#ffc8c8") + "\n";
        }
        for (std::size_t n = 0; n < c.newCount; ++n) {
            const std::string_view line = b[c.newStart + n];
            const ChangedPart part =
                n < paired ? ChangedPartOf(a[c.oldStart + n], line) : ChangedPart{0, 0, line.size()};
            html += "<span style=\"color:#007000\">+ </span>" +
                    MarkedHtml(line, part.start, part.newLength, "#c8f0c8") + "\n";
        }
        html += "\n";
    }
    html += "</pre>";
    // Only the first maxChanges regions are drawn; with 250 regions and the default 200 the note
    // reads "... and 50 more changed places."
    if (changes.size() > maxChanges)
        html += QString("<p>... and %1 more changed places.</p>").arg(changes.size() - maxChanges);
    return html;
}

// Builds every widget and sets the default ShowError, AskOpenRecipe and AskSaveRecipe, which tests
// can replace after construction; the step list starts empty.
TRecipesDialog::TRecipesDialog(QWidget* owner, std::string dataDir, RunFn run)
    : QDialog(owner), dataDir_(std::move(dataDir)), run_(std::move(run)) {
    setObjectName("RecipesDialog");
    setWindowTitle("Recipes");
    resize(820, 640);

    StepList = new QListWidget;
    StepList->setObjectName("StepList");
    UpButton = new QPushButton("&Up");
    DownButton = new QPushButton("&Down");
    RemoveButton = new QPushButton("Re&move");
    auto* stepButtons = new QHBoxLayout;
    for (QPushButton* b : {UpButton, DownButton, RemoveButton}) stepButtons->addWidget(b);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Steps, run from the top (a cleared box switches a step off):"));
    left->addWidget(StepList);
    left->addLayout(stepButtons);

    CommandBox = new QComboBox;
    // Only commands whose IsTextCommand holds are offered, by their PlainCaption text; Add Command
    // looks the command back up from that shown text with FindCommandByCaption.
    for (const CommandDef& c : CommandTable())
        if (c.IsTextCommand()) CommandBox->addItem(QString::fromStdString(PlainCaption(c.caption)));
    AddCommandButton = new QPushButton("Add &Command");
    FindEdit = new QLineEdit;
    ReplaceEdit = new QLineEdit;
    MatchCaseBox = new QCheckBox("Match &case");
    RegexBox = new QCheckBox("Regular e&xpression");
    AddReplaceButton = new QPushButton("Add &Replace All");
    LibraryBox = new QComboBox;
    LibraryBox->addItem("(recipes in the data folder)");
    // Read once here: the data folder's recipe files, by name. Entry 0 is the placeholder, which
    // the activated handler skips; a file saved while the dialog is open does not appear until it
    // is built again.
    const QDir library(LibraryFolder());
    for (const QString& name : library.entryList({QString("*") + kRecipeExtension}, QDir::Files, QDir::Name))
        LibraryBox->addItem(name);
    OpenButton = new QPushButton("&Open...");
    SaveButton = new QPushButton("&Save...");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Command:"), 0, 0);
    grid->addWidget(CommandBox, 0, 1);
    grid->addWidget(AddCommandButton, 0, 2);
    grid->addWidget(new QLabel("Replace All, find (^p line end, ^t tab; or a pattern):"), 1, 0, 1, 3);
    grid->addWidget(FindEdit, 2, 0, 1, 3);
    grid->addWidget(new QLabel("replace with:"), 3, 0, 1, 3);
    grid->addWidget(ReplaceEdit, 4, 0, 1, 3);
    grid->addWidget(MatchCaseBox, 5, 0);
    grid->addWidget(RegexBox, 5, 1);
    grid->addWidget(AddReplaceButton, 5, 2);
    grid->addWidget(new QLabel("Recipe files:"), 6, 0, 1, 3);
    grid->addWidget(LibraryBox, 7, 0, 1, 3);
    grid->addWidget(OpenButton, 8, 1);
    grid->addWidget(SaveButton, 8, 2);
    grid->setRowStretch(9, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addLayout(grid, 2);

    CountsLabel = new QLabel("Run shows what the recipe would do; nothing changes until Apply.");
    CountsLabel->setWordWrap(true);
    CountsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Preview = new QTextBrowser;
    Preview->setObjectName("RecipePreview");
    RunButton = new QPushButton("R&un");
    ApplyButton = new QPushButton("&Apply");
    CancelButton = new QPushButton("Cancel");
    // Apply stays off until a Run succeeds; Stale turns it off again whenever the steps change.
    ApplyButton->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {RunButton, ApplyButton, CancelButton}) buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 2);
    layout->addWidget(CountsLabel);
    layout->addWidget(Preview, 3);
    layout->addLayout(buttons);

    ShowError = [this](const QString& text) { QMessageBox::warning(this, "Recipes", text); };
    AskOpenRecipe = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, "Open Recipe", folder, "Recipes (*.recipe);;All files (*)")
            .toStdString();
    };
    AskSaveRecipe = [this](const QString& folder) {
        QString name = QFileDialog::getSaveFileName(this, "Save Recipe", folder, "Recipes (*.recipe)");
        // A name typed without the extension gets it, so "soap" is saved as "soap.recipe".
        if (!name.isEmpty() && !name.endsWith(kRecipeExtension)) name += kRecipeExtension;
        return name.toStdString();
    };

    connect(AddCommandButton, &QPushButton::clicked, this, [this] {
        // A caption with no matching command adds nothing.
        const CommandDef* c = FindCommandByCaption(CommandBox->currentText().toStdString());
        if (!c) return;
        RecipeStep step;
        step.command = c;
        AddStep(step);
    });
    connect(AddReplaceButton, &QPushButton::clicked, this, [this] {
        // An empty find text is refused with a message, and no step is added.
        if (FindEdit->text().isEmpty()) return ShowError("Type the text to find first.");
        RecipeStep step;
        step.kind = RecipeStep::Kind::ReplaceAll;
        step.find = FindEdit->text().toStdString();
        step.replace = ReplaceEdit->text().toStdString();
        step.matchCase = MatchCaseBox->isChecked();
        if (RegexBox->isChecked()) {
            // A Regex Replace step; letter case is the pattern's business,
            // so Match case off puts (?i) in front.
            step.kind = RecipeStep::Kind::ReplaceRegex;
            // With Match case off, "abc" becomes "(?i)abc"; a pattern already starting with "(?i)"
            // is not prefixed twice.
            if (!step.matchCase && !step.find.starts_with("(?i)")) step.find = "(?i)" + step.find;
            step.matchCase = false;
            try {
                // Building the replacer here turns a bad pattern or replacement into a message
                // before the step reaches the list; Where() tells which of the two is at fault.
                step.regex = std::make_shared<const RegexReplacer>(step.find, step.replace);
            } catch (const ERegexSyntax& e) {
                return ShowError(QString("The %1 has a fault: %2")
                                     .arg(e.Where() == ERegexSyntax::In::Pattern ? "pattern" : "replacement",
                                          QString::fromStdString(e.what())));
            }
        }
        AddStep(step);
    });
    connect(UpButton, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(DownButton, &QPushButton::clicked, this, [this] { Move(1); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] {
        // With no current row takeItem gives null and the delete does nothing; Stale still runs.
        delete StepList->takeItem(StepList->currentRow());
        Stale();
    });
    // itemChanged fires when a step's check box is toggled, so switching a step on or off voids
    // the last Run.
    connect(StepList, &QListWidget::itemChanged, this, [this] { Stale(); });
    connect(LibraryBox, &QComboBox::activated, this, [this](int index) {
        if (index > 0) OpenRecipe(QDir(LibraryFolder()).filePath(LibraryBox->itemText(index)).toStdString());
    });
    connect(OpenButton, &QPushButton::clicked, this, [this] {
        const std::string name =
            AskOpenRecipe(path_.empty() ? LibraryFolder() : QString::fromStdString(FolderOf(path_)));
        if (!name.empty()) OpenRecipe(name);
    });
    connect(SaveButton, &QPushButton::clicked, this, [this] { Save(); });
    connect(RunButton, &QPushButton::clicked, this, [this] { Run(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] {
        // Apply only closes while an outcome from the current steps exists.
        if (outcome_) accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString TRecipesDialog::LibraryFolder() const {
    return QString::fromStdString(JoinPath(dataDir_, kRecipeFolder));
}

// The shown line is made with enabled forced on, so the list text is that of a switched-on step;
// the step's own enabled state goes into the check box, where Steps() reads it back.
void TRecipesDialog::AddStep(const RecipeStep& step) {
    RecipeStep on = step;
    on.enabled = true;
    auto* item = new QListWidgetItem(QString::fromStdString(on.ToLine()));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(step.enabled ? Qt::Checked : Qt::Unchecked);
    StepList->addItem(item);
    StepList->setCurrentItem(item);
    Stale();
}

// Each row's text is parsed back into a step; a row that ParseRecipeLine rejects is left out
// without a message, and enabled comes from the check box, not the text.
std::vector<RecipeStep> TRecipesDialog::Steps() const {
    std::vector<RecipeStep> steps;
    for (int i = 0; i < StepList->count(); ++i) {
        const QListWidgetItem* item = StepList->item(i);
        RecipeStep step;
        if (!ParseRecipeLine(item->text().toStdString(), step)) continue;
        step.enabled = item->checkState() == Qt::Checked;
        steps.push_back(std::move(step));
    }
    return steps;
}

void TRecipesDialog::SetSteps(const std::vector<RecipeStep>& steps) {
    StepList->clear();
    for (const RecipeStep& s : steps) AddStep(s);
    // AddStep already calls Stale, but an empty `steps` never reaches it, so this call covers
    // clearing the list.
    Stale();
}

bool TRecipesDialog::OpenRecipe(const std::string& path) {
    try {
        // When reading fails, SetSteps is not reached, so the list and path_ keep what they had.
        SetSteps(ReadRecipeFile(path));
        path_ = path;
        return true;
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(MessageWithReason(e)));
        return false;
    }
}

void TRecipesDialog::Save() {
    // Unlike Open, the save dialog is given the last recipe's path itself, not its folder.
    const std::string name = AskSaveRecipe(path_.empty() ? LibraryFolder() : QString::fromStdString(path_));
    if (name.empty()) return;
    try {
        WriteFileAtomic(name, RecipeText(Steps()));
        // path_ follows the new name only after the write has returned.
        path_ = name;
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(MessageWithReason(e)));
    }
}

void TRecipesDialog::Move(int by) {
    const int row = StepList->currentRow();
    const int to = row + by;
    // No current row, or a move past either end, does nothing: with 3 rows, row 2 and by +1, `to`
    // is 3, which equals count.
    if (row < 0 || to < 0 || to >= StepList->count()) return;
    QListWidgetItem* item = StepList->takeItem(row);
    StepList->insertItem(to, item);
    // Reselecting the moved row lets repeated Up or Down presses keep moving the same step.
    StepList->setCurrentRow(to);
    Stale();
}

void TRecipesDialog::Stale() {
    outcome_.reset();
    ApplyButton->setEnabled(false);
}

void TRecipesDialog::Run() {
    // Cleared first, so a run that throws leaves no outcome and Apply off.
    Stale();
    try {
        RecipeOutcome outcome = run_(Steps());
        QString counts;
        for (const StepCount& c : outcome.counts)
            counts += (counts.isEmpty() ? "" : "\n") + QString::fromStdString(c.Text());
        // An empty counts list is shown as no step being switched on.
        CountsLabel->setText(counts.isEmpty() ? "No step is switched on." : counts);
        Preview->setHtml(RecipePreviewHtml(outcome));
        // The outcome is stored and Apply enabled only after the preview is built.
        outcome_ = std::move(outcome);
        ApplyButton->setEnabled(true);
    } catch (const std::exception& e) {
        // On failure the old preview is cleared so it cannot be mistaken for this run, and the
        // error goes to ShowError.
        CountsLabel->setText("The recipe stopped; the text is unchanged.");
        Preview->clear();
        ShowError(QString::fromStdString(MessageWithReason(e)));
    }
}

}  // namespace varnel
