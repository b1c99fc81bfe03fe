// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Tools > Recipes through the main window and the real dialog: a recipe built
// from the lists, reordered, a step switched off, run (the text untouched),
// applied as one undo step, cancelled, saved, and offered again in the Tools
// menu.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>

#include "TestSupport.h"
#include "WindowRig.h"
#include "app/dialogs/RecipesDialog.h"
#include "app/main/MainForm.h"
#include "core/FileIO.h"

using namespace varnel;

namespace {

// A scanned page in miniature: trailing blanks, a word split by a hyphen at a line end, a blank
// line between paragraphs, and a paragraph broken over two lines.
const std::string kScan = "  A scanned li-  \r\nne of text.\r\n\r\nAnother  \r\npara.\r\n";

// Collects the messages of every dialog given Quiet, across all test functions; cleanup checks and
// empties it.
QStringList dialogErrors;

// The dialog's error messages go to dialogErrors instead of a message box.
void Quiet(TRecipesDialog& d) {
    d.ShowError = [](const QString& t) { dialogErrors << t; };
}

// Picks a command by its caption in the command list and presses Add.
void AddCommand(TRecipesDialog& d, const QString& caption) {
    d.CommandBox->setCurrentText(caption);
    QTest::mouseClick(d.AddCommandButton, Qt::LeftButton);
}

}  // namespace

class RecipesDialogTest : public QObject {
    Q_OBJECT
private slots:
    void runShowsTheChangesApplyIsOneUndoStepCancelLeavesTheText() {
        test::WindowRig r;
        r.form.editor().SetText(kScan);
        QVERIFY(r.form.Action("ActionRecipes"));
        QString counts, preview;
        std::string textDuringRun, lines;
        r.form.RunRecipesDialog = [&](TRecipesDialog& d) {
            Quiet(d);
            AddCommand(d, "Join Lines");
            AddCommand(d, "Trim Spaces");
            d.FindEdit->setText("-^p");
            QTest::mouseClick(d.AddReplaceButton, Qt::LeftButton);
            AddCommand(d, "To Uppercase");
            // Join Lines moved down below the other two; To Uppercase off.
            d.StepList->setCurrentRow(0);
            QTest::mouseClick(d.DownButton, Qt::LeftButton);
            QTest::mouseClick(d.DownButton, Qt::LeftButton);
            // Row 3 is now To Uppercase; unchecked, its ToLine starts with "# ".
            d.StepList->item(3)->setCheckState(Qt::Unchecked);
            for (const RecipeStep& s : d.Steps()) lines += s.ToLine() + "\n";
            // Apply must stay disabled until Run is pressed. Returning false here ends the dialog
            // early, and the checks below then fail.
            if (d.ApplyButton->isEnabled()) return false;  // nothing run yet
            QTest::mouseClick(d.RunButton, Qt::LeftButton);
            // Read while the dialog is still open: Run must leave the editor's text as it was.
            textDuringRun = r.Text();
            counts = d.CountsLabel->text();
            preview = d.Preview->toPlainText();
            QTest::mouseClick(d.ApplyButton, Qt::LeftButton);
            return d.result() == QDialog::Accepted;
        };
        r.form.Action("ActionRecipes")->trigger();
        QVERIFY(r.errors.isEmpty());
        QCOMPARE(QString::fromStdString(lines),
                 QString("Trim Spaces\nReplace All \"-^p\" \"\"\nJoin Lines\n# To Uppercase\n"));
        QCOMPARE(QString::fromStdString(test::Escaped(textDuringRun)),
                 QString::fromStdString(test::Escaped(kScan)));
        // One line per enabled step, in order, counting only the lines each step changed. Two
        // lines lose trailing blanks, the replace merges the halves of the split word, and Join
        // Lines merges the broken paragraph. The unchecked To Uppercase gives no line.
        QCOMPARE(counts, QString("Trim Spaces: 2 lines out, 2 in\n"
                                 "Replace All \"-^p\" by \"\": 1 replaced, 2 lines out, 1 in\n"
                                 "Join Lines: 2 lines out, 1 in"));
        // The preview holds the old line with its trailing blanks and the merged line marked with
        // +.
        QVERIFY2(preview.contains("A scanned li-  ") && preview.contains("+   A scanned line of text."),
                 qPrintable(preview));
        // Leading blanks stay, the blank line between paragraphs survives Join Lines, and nothing
        // is uppercased.
        const std::string tidy = "  A scanned line of text.\r\n\r\nAnother para.\r\n";
        QCOMPARE(QString::fromStdString(test::Escaped(r.Text())),
                 QString::fromStdString(test::Escaped(tidy)));
        // A single undo brings back kScan, so the whole recipe went in as one step.
        r.form.Action("EditUndo")->trigger();
        QCOMPARE(QString::fromStdString(test::Escaped(r.Text())),
                 QString::fromStdString(test::Escaped(kScan)));

        // Cancel after Run leaves the text as it is.
        r.form.RunRecipesDialog = [&](TRecipesDialog& d) {
            Quiet(d);
            // Run without Apply: Cancel rejects the dialog, and the Join Lines result must not
            // reach the editor.
            AddCommand(d, "Join Lines");
            QTest::mouseClick(d.RunButton, Qt::LeftButton);
            QTest::mouseClick(d.CancelButton, Qt::LeftButton);
            return d.result() == QDialog::Accepted;
        };
        r.form.Action("ActionRecipes")->trigger();
        QCOMPARE(QString::fromStdString(test::Escaped(r.Text())),
                 QString::fromStdString(test::Escaped(kScan)));
    }

    // QtTest calls this after every test function. Any collected dialog message fails that test,
    // and clearing keeps it out of the next one.
    void cleanup() {
        QVERIFY2(dialogErrors.isEmpty(), qPrintable(dialogErrors.join("\n")));
        dialogErrors.clear();
    }

    void savedRecipesComeBackFromTheToolsMenuAndTheDataFolder() {
        test::WindowRig r;
        r.form.editor().SetText(kScan);
        const std::string saved = r.dir.File("scan.recipe");
        // A recipe in the data folder's recipes subfolder must be listed by file name in the
        // library box.
        std::filesystem::create_directory(r.dir.File("recipes"));
        WriteFileAtomic(r.dir.File("recipes/library.recipe"), "Remove Blank Lines\n");
        QStringList library;
        r.form.RunRecipesDialog = [&](TRecipesDialog& d) {
            Quiet(d);
            for (int i = 0; i < d.LibraryBox->count(); ++i) library << d.LibraryBox->itemText(i);
            AddCommand(d, "Trim Spaces");
            // The save prompt is replaced by a function that returns a fixed path, so Save writes
            // there without asking.
            d.AskSaveRecipe = [&](const QString&) { return saved; };
            QTest::mouseClick(d.SaveButton, Qt::LeftButton);
            return false;
        };
        r.form.Action("ActionRecipes")->trigger();
        QVERIFY(library.contains("library.recipe"));
        QCOMPARE(QString::fromStdString(ReadFileBytes(saved)), QString("Trim Spaces\n"));
        // Saving one recipe adds exactly one entry to the Tools menu's recent recipes.
        QCOMPARE(r.form.RecentRecipeActions().size(), std::size_t(1));
        QVERIFY(r.Text() == kScan);

        // The Tools menu's entry opens the dialog with the recipe in it.
        std::string opened;
        r.form.RunRecipesDialog = [&](TRecipesDialog& d) {
            Quiet(d);
            for (const RecipeStep& s : d.Steps()) opened += s.ToLine() + "\n";
            QTest::mouseClick(d.RunButton, Qt::LeftButton);
            QTest::mouseClick(d.ApplyButton, Qt::LeftButton);
            return d.result() == QDialog::Accepted;
        };
        r.form.RecentRecipeActions()[0]->trigger();
        QCOMPARE(QString::fromStdString(opened), QString("Trim Spaces\n"));
        // Trim Spaces alone ran: the trailing blanks are gone, and the split word and broken
        // paragraph stay.
        QCOMPARE(QString::fromStdString(test::Escaped(r.Text())),
                 QString::fromStdString(
                     test::Escaped("  A scanned li-\r\nne of text.\r\n\r\nAnother\r\npara.\r\n")));
    }

    void aBadRecipeIsReportedWithItsLine() {
        test::WindowRig r;
        // The second line misspells Join Lines, so loading must report it with its line number.
        WriteFileAtomic(r.dir.File("bad.recipe"), "Trim Spaces\nJion Lines\n");
        QStringList shown;
        r.form.RunRecipesDialog = [&](TRecipesDialog& d) {
            // Without Quiet the message goes to a local list to be checked, and dialogErrors stays
            // empty for cleanup.
            d.ShowError = [&](const QString& t) { shown << t; };
            d.AskOpenRecipe = [&](const QString&) { return r.dir.File("bad.recipe"); };
            QTest::mouseClick(d.OpenButton, Qt::LeftButton);
            return false;
        };
        r.form.Action("ActionRecipes")->trigger();
        // Exactly one message is shown, naming the line and the unknown step. The valid first line
        // raises nothing.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains("line 2: unknown step 'Jion Lines'"), qPrintable(shown[0]));
    }
    // With Regular expression ticked, Add Replace All adds a Regex Replace
    // step (Match case off: "(?i)" in front); a bad pattern adds nothing and
    // says why. Applied, the step changes the text like --replace-regex.
    void aRegexReplaceStepFromTheDialog() {
        test::WindowRig r;
        r.form.editor().SetText("Text one.\r\nPage 3 of 9\r\nText two.\r\npage 4 OF 9\r\n");
        QStringList shown;
        std::string lines;
        r.form.RunRecipesDialog = [&](TRecipesDialog& d) {
            d.ShowError = [&](const QString& t) { shown << t; };
            // With Regular expression ticked, this first pattern lacks a closing parenthesis: the
            // dialog reports it and adds no step.
            d.RegexBox->setChecked(true);
            d.FindEdit->setText("^Page (\\d+");
            QTest::mouseClick(d.AddReplaceButton, Qt::LeftButton);
            // This pattern matches a whole page-number line with its line end, and the empty
            // replacement deletes it.
            d.FindEdit->setText("^Page \\d+ of \\d+\\n");
            d.ReplaceEdit->setText("");
            QTest::mouseClick(d.AddReplaceButton, Qt::LeftButton);
            for (const RecipeStep& s : d.Steps()) lines += s.ToLine() + "\n";
            QTest::mouseClick(d.RunButton, Qt::LeftButton);
            QTest::mouseClick(d.ApplyButton, Qt::LeftButton);
            return d.result() == QDialog::Accepted;
        };
        r.form.Action("ActionRecipes")->trigger();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith("The pattern has a fault: missing closing parenthesis"),
                 qPrintable(shown[0]));
        // Only the valid step is listed. Match case is off, so the pattern gains "(?i)", and
        // ToLine writes each backslash doubled.
        QCOMPARE(QString::fromStdString(lines),
                 QString("Regex Replace \"(?i)^Page \\\\d+ of \\\\d+\\\\n\" \"\"\n"));
        // Both page lines go, the lower-case "page 4 OF 9" too because of "(?i)".
        QCOMPARE(QString::fromStdString(test::Escaped(r.Text())),
                 QString::fromStdString(test::Escaped("Text one.\r\nText two.\r\n")));
    }
};

QTEST_MAIN(RecipesDialogTest)
#include "RecipesDialogTest.moc"
