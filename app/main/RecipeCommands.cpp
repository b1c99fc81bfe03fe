// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Tools > Recipes and the last used recipes below it: wiring between the
// Recipes dialog, the recipe runner and the document.
#include <QAction>
#include <QFile>
#include <QMenu>

#include "app/dialogs/RecipesDialog.h"
#include "app/main/MainForm.h"
#include "core/FileIO.h"
#include "core/RecentFiles.h"
#include "script/ScriptHost.h"

namespace varnel {

namespace {
constexpr const char* kRecentRecipes = "Recent Recipes";
}

void TMainForm::RecipesExecute(const std::string& recipe) {
    TRecipesDialog dialog(this, dataDir_, [this](const std::vector<RecipeStep>& steps) {
        return RunRecipeOnText(editor().Text(), steps, Settings, dataDir_, ScriptProgram.get());
    });
    if (!recipe.empty()) dialog.OpenRecipe(recipe);
    const bool apply = RunRecipesDialog(dialog);
    if (!dialog.RecipePath().empty()) RememberRecentRecipe(dialog.RecipePath());
    if (!apply || !dialog.Outcome()) return;
    // The whole text replaced in one edit: one undo step.
    StateScope state(*doc_, "Applying");
    doc_->SetWholeText(dialog.Outcome()->after);
}

void TMainForm::InitRecipes() {
    RunRecipesDialog = [](TRecipesDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    recipesSeparator_ = new QAction(this);
    recipesSeparator_->setSeparator(true);
    QAction* recipes = Action("ActionRecipes");
    for (QObject* o : recipes->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o)) menu->addAction(recipesSeparator_);
    recentRecipes_ = ReadRecentFiles(dataDir_, kRecentRecipes);
    ShowRecentRecipes();
}

void TMainForm::ShowRecentRecipes() {
    QMenu* menu = nullptr;
    for (QObject* o : recipesSeparator_->associatedObjects())
        if ((menu = qobject_cast<QMenu*>(o))) break;
    for (QAction* a : recentRecipeActions_) delete a;
    recentRecipeActions_.clear();
    recipesSeparator_->setVisible(!recentRecipes_.empty());
    if (!menu) return;
    for (std::size_t i = 0; i < recentRecipes_.size(); ++i) {
        const std::string path = recentRecipes_[i];
        const QString shown = QFile::decodeName(path.c_str());
        QString name = QFile::decodeName(FileNameOf(path).c_str());
        auto* a = new QAction(QString("&%1 %2").arg(i + 1).arg(name.replace('&', "&&")), this);
        a->setObjectName(QString("RecentRecipe%1").arg(i + 1));
        a->setStatusTip(shown);
        a->setToolTip(shown);
        connect(a, &QAction::triggered, this,
                [this, path] { Guarded([this, path] { RecipesExecute(path); }); });
        menu->addAction(a);
        recentRecipeActions_.push_back(a);
    }
}

void TMainForm::RememberRecentRecipe(const std::string& path) {
    recentRecipes_ = ReadRecentFiles(dataDir_, kRecentRecipes);
    AddRecentFile(recentRecipes_, path);
    ShowRecentRecipes();
    try {
        WriteRecentFiles(recentRecipes_, dataDir_, kRecentRecipes);
    } catch (const std::exception&) {
        // The list is a convenience: a data folder that cannot be written
        // keeps it for this run only.
    }
}

}  // namespace varnel
