// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Tools > Recipes: a chain of text commands built from the command list and
// the Replace All kind, reordered, switched on and off, kept in .recipe
// files. Run shows what the recipe would do to the text (the changed lines
// before and after, the changes marked, and what each step changed) without
// touching it; Apply closes with Accepted and the window makes the change
// as one undo step; Cancel closes and leaves the text as it was. The dialog
// holds no text logic: recipes/ reads and writes the steps, and running
// them is the window's `run` function.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/RecipeRunner.h"
#include "recipes/Recipe.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace varnel {

class TRecipesDialog final : public QDialog {
    Q_OBJECT
public:
    using RunFn = std::function<RecipeOutcome(const std::vector<RecipeStep>&)>;
    // `dataDir`: its recipes/ folder is listed; `run`: the recipe on a copy
    // of the document's text.
    TRecipesDialog(QWidget* owner, std::string dataDir, RunFn run);

    // The steps as the list shows them (switched-off ones included).
    std::vector<RecipeStep> Steps() const;
    void SetSteps(const std::vector<RecipeStep>& steps);
    // Reads a recipe file into the list; false (and the error shown) when
    // it cannot be read.
    bool OpenRecipe(const std::string& path);
    // The file last opened or saved, or "".
    const std::string& RecipePath() const { return path_; }
    // After Run: what it gave (the text Apply puts in place).
    const std::optional<RecipeOutcome>& Outcome() const { return outcome_; }

    // Replaceable for tests: the file dialogs ("" when cancelled) and the
    // error message.
    std::function<std::string(const QString& folder)> AskOpenRecipe;
    std::function<std::string(const QString& folder)> AskSaveRecipe;
    std::function<void(const QString& text)> ShowError;

    QListWidget* StepList = nullptr;  // check box: the step is switched on
    QComboBox* CommandBox = nullptr;
    QPushButton* AddCommandButton = nullptr;
    QLineEdit* FindEdit = nullptr;
    QLineEdit* ReplaceEdit = nullptr;
    QCheckBox* MatchCaseBox = nullptr;
    // Ticked: Add Replace All adds a Regex Replace step instead.
    QCheckBox* RegexBox = nullptr;
    QPushButton* AddReplaceButton = nullptr;
    QPushButton* UpButton = nullptr;
    QPushButton* DownButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QComboBox* LibraryBox = nullptr;  // the data folder's recipes
    QPushButton* OpenButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* RunButton = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QLabel* CountsLabel = nullptr;
    QTextBrowser* Preview = nullptr;

private:
    void AddStep(const RecipeStep& step);
    void Move(int by);
    void Run();
    void Save();
    void Stale();  // the steps changed: an earlier Run no longer holds
    QString LibraryFolder() const;

    std::string dataDir_;
    RunFn run_;
    std::string path_;
    std::optional<RecipeOutcome> outcome_;
};

// The preview of a run as HTML: each changed region's lines before (marked
// "-") and after ("+"), the differing part of each pair of lines
// highlighted; at most `maxChanges` regions, then a count of the rest.
QString RecipePreviewHtml(const RecipeOutcome& outcome, std::size_t maxChanges = 200);

}  // namespace varnel
