// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The Preferences and Add Tag dialogs, driven offscreen: opening, Add,
// Delete, Ok and Cancel, with the files they read and write.
#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "TestSupport.h"
#include "WindowRig.h"
#include "app/dialogs/Prefs.h"
#include "app/main/AnsiCodec.h"
#include "core/FileIO.h"

using namespace varnel;

namespace {

// The decode and encode functions the dialog uses to turn setting bytes into text and back.
const AnsiText kAnsi{DecodeAnsi, EncodeAnsi};

QString Shown(const std::string& bytes) {
    // Bytes are compared in escaped form, so a failure prints control and non-ASCII bytes
    // readably.
    return QString::fromStdString(test::Escaped(bytes));
}

// A data folder with settings, two tags and both headers.
struct Rig {
    test::TempDir dir;
    TConfig settings;
    QStringList errors;

    // Without tags the four lists stay empty, giving the dialog empty tag grids.
    explicit Rig(bool withTags = true) {
        settings.CurrentPath = dir.path() + "books/";
        // DefaultExt 3 is shown as the "*.HTM" button in opensOnTextWithTheSettingsTagsAndHeaders.
        settings.DefaultExt = 3;
        settings.UseSpaces = true;
        settings.NumSpaces = 4;
        if (withTags) {
            settings.TagNames = {"Italic", "Caf\xE9"};
            // Each tag list holds an on and an off entry per name, in name order: two names give
            // four entries. The second RTF tag is left empty.
            settings.HtmlTags = {"<i>", "</i>", "<b>", "</b>"};
            settings.RtfTags = {"\\i", "\\i0", "", ""};
            settings.TxtTags = {"[i]", "[/i]", "\x93", "\x94"};
        }
        // Written at construction, so the tests can compare varnel.ini byte for byte after Ok or
        // Cancel.
        WriteSettings(settings, dir.path());
        WriteFileAtomic(dir.File("header.htm"), "<html>\r\n<body>\r\n");
        WriteFileAtomic(dir.File("header.rtf"), "{\\rtf1\\ansi\r\n");
    }
    std::unique_ptr<TPrefsForm> Open() {
        // The form writes into Rig's settings on Ok (tests read r.settings back), so the Rig must
        // outlive the form.
        auto form = std::make_unique<TPrefsForm>(settings, dir.path(), kAnsi);
        // Errors are collected here instead of being shown in a box.
        form->ShowError = [this](const QString& t) { errors << t; };
        return form;
    }
    TConfig OnDisk() const {
        TConfig s;
        // A fresh default TConfig filled only from varnel.ini, so it shows exactly what was
        // written.
        ReadSettings(s, dir.path());
        return s;
    }
    std::string File(const char* name) const { return ReadFileBytes(dir.File(name)); }
};

QStringList Names(const QTableWidget* grid) {
    QStringList names;
    // One name per row, as TPrefsForm::RowName reads it.
    for (int row = 0; row < grid->rowCount(); ++row) names << TPrefsForm::RowName(grid, row);
    return names;
}

QString CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    // A cell that was never set has no item and reads as an empty string.
    return item ? item->text() : QString();
}

void SetCell(QTableWidget* grid, int row, int column, const QString& text) {
    // An item is created first for a cell that has none; the grid takes ownership of it.
    if (!grid->item(row, column)) grid->setItem(row, column, new QTableWidgetItem);
    grid->item(row, column)->setText(text);
}

// Makes Add answer with `name` (Ok) and remembers the refusals shown.
void AnswerAdd(TPrefsForm& form, QStringList names, QStringList* refusals = nullptr) {
    form.ExecTagForm = [names, refusals](TTagForm& tag) {
        tag.ShowMessage = [refusals](const QString& t) {
            if (refusals) *refusals << t;
        };
        for (const QString& name : names) {
            tag.NewTag->setText(name);
            tag.OkButton->click();
            if (tag.result() == QDialog::Accepted) break;
        }
        return tag.result();
    };
}

}  // namespace

class PrefsFormTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnTextWithTheSettingsTagsAndHeaders() {
        Rig r;
        auto form = r.Open();
        QCOMPARE(form->windowTitle(), QString("Preferences"));
        // The dialog opens on the "Text" tab.
        QCOMPARE(form->PageControl1->tabText(form->PageControl1->currentIndex()), QString("Text"));
        QCOMPARE(form->PageControl1->count(), 4);
        QCOMPARE(form->LastDir->text(), QString::fromStdString(r.dir.path() + "books/"));
        QCOMPARE(form->DefExt->checkedButton()->text(), QString("*.HTM"));
        QVERIFY(form->SpaceButton->isChecked());
        QVERIFY(!form->TabButton->isChecked());
        QCOMPARE(form->NumSpaces->text(), QString("4"));
        for (QTableWidget* grid : {form->HTMLTags, form->RTFTags, form->TXTTags}) {
            QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("On"));
            QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString("Off"));
            // The same tag names appear in all three grids.
            QCOMPARE(Names(grid), QStringList({"Italic", QString::fromUtf8("Caf\u00e9")}));
            QCOMPARE(grid->selectionMode(), QAbstractItemView::ExtendedSelection);
            QCOMPARE(grid->horizontalHeader()->defaultSectionSize(), 80);
            QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 24);
        }
        QCOMPARE(CellText(form->HTMLTags, 1, 1), QString("</b>"));
        QCOMPARE(CellText(form->RTFTags, 0, 0), QString("\\i"));
        QCOMPARE(CellText(form->RTFTags, 1, 0), QString());
        // The TXT grid shows the stored byte as decoded by kAnsi, not the raw byte.
        QCOMPARE(CellText(form->TXTTags, 1, 0), QString::fromUtf8("\u201c"));
        // Lines are shown joined by "\n", and the final CR LF leaves no empty line at the end.
        QCOMPARE(form->HTMLHeader->toPlainText(), QString("<html>\n<body>"));
        QCOMPARE(form->RTFHeader->toPlainText(), QString("{\\rtf1\\ansi"));
    }

    void okWithoutChangesRewritesTheSameFiles() {
        Rig r;
        const std::string ini = r.File("varnel.ini");
        // With header.rtf missing, the RTF header opens empty and Ok creates the file empty.
        std::filesystem::remove(r.dir.File("header.rtf"));  // a missing header is created
        auto form = r.Open();
        QCOMPARE(form->RTFHeader->toPlainText(), QString());
        form->OkButton->click();
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QVERIFY(r.errors.isEmpty());
        QCOMPARE(Shown(r.File("varnel.ini")), Shown(ini));
        // The header written back ends every line with CR LF, so unchanged text gives the same
        // bytes.
        QCOMPARE(Shown(r.File("header.htm")), Shown("<html>\r\n<body>\r\n"));
        QCOMPARE(Shown(r.File("header.rtf")), Shown(""));
        QVERIFY(r.OnDisk() == r.settings);
    }

    void okStoresEveryEdit() {
        Rig r;
        auto form = r.Open();
        form->LastDir->setText("/elsewhere/");
        form->DefExt->button(2)->setChecked(true);
        form->TabButton->setChecked(true);
        form->NumSpaces->setText("8");
        SetCell(form->RTFTags, 1, 0, "\\b");
        SetCell(form->RTFTags, 1, 1, "\\b0");
        // The non-ASCII character is encoded back to one byte through kAnsi, as the check on
        // TxtTags[1] shows.
        SetCell(form->TXTTags, 0, 1, QString::fromUtf8("[/i]\u00e9"));
        form->HTMLHeader->setPlainText("<html>\n<head></head>\n<body>\n");
        form->OkButton->click();
        QCOMPARE(form->result(), int(QDialog::Accepted));
        const TConfig disk = r.OnDisk();
        // Ok updates r.settings as well as the file, so the two compare equal.
        QVERIFY(disk == r.settings);
        QCOMPARE(disk.CurrentPath, std::string("/elsewhere/"));
        QCOMPARE(disk.DefaultExt, 2);
        QVERIFY(!disk.UseSpaces);
        QCOMPARE(disk.NumSpaces, 8);
        QCOMPARE(disk.RtfTags, (std::vector<std::string>{"\\i", "\\i0", "\\b", "\\b0"}));
        QCOMPARE(Shown(disk.TxtTags[1]), Shown("[/i]\xE9"));
        // The typed text ends with "\n", giving an empty fourth line. Each line gets CR LF, so the
        // file ends "\r\n\r\n".
        QCOMPARE(Shown(r.File("header.htm")), Shown("<html>\r\n<head></head>\r\n<body>\r\n\r\n"));
    }

    void okKeepsTheTextOfACellStillBeingEdited() {
        Rig r;
        auto form = r.Open();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->TXTTags->setCurrentCell(0, 1);
        form->TXTTags->editItem(form->TXTTags->item(0, 1));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText("[/em]");
        // The cell editor still holds "[/em]" uncommitted; Ok must take the text from the open
        // editor.
        form->OkButton->click();  // as Alt+O does: the editor keeps the focus
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(r.OnDisk().TxtTags[1], std::string("[/em]"));
    }

    void addOnAnEmptyTableFillsTheEmptyRowAndStoresOnlyNamedRows() {
        Rig r(false);
        auto form = r.Open();
        for (QTableWidget* grid : {form->HTMLTags, form->RTFTags, form->TXTTags})
            QCOMPARE(Names(grid), QStringList({""}));
        AnswerAdd(*form, {"Bold"});
        // Index 2 is the Text page's Add; the row is added to all three grids.
        form->AddButton[2]->click();
        for (QTableWidget* grid : {form->HTMLTags, form->RTFTags, form->TXTTags})
            QCOMPARE(Names(grid), QStringList({"Bold", ""}));
        SetCell(form->HTMLTags, 0, 0, "<b>");
        SetCell(form->HTMLTags, 0, 1, "</b>");
        SetCell(form->TXTTags, 0, 0, "*");
        SetCell(form->TXTTags, 0, 1, "*");
        // The unnamed row below "Bold" is left out when Ok stores the tags.
        form->OkButton->click();
        // The empty row below is not stored as a tag without a name.
        QCOMPARE(r.settings.TagNames, std::vector<std::string>{"Bold"});
        const TConfig disk = r.OnDisk();
        QCOMPARE(disk.TagNames, std::vector<std::string>{"Bold"});
        QCOMPARE(disk.HtmlTags, (std::vector<std::string>{"<b>", "</b>"}));
        // Cells left unfilled on the RTF page are still stored as empty strings, keeping two
        // entries per tag.
        QCOMPARE(disk.RtfTags, (std::vector<std::string>{"", ""}));
        QCOMPARE(disk.TxtTags, (std::vector<std::string>{"*", "*"}));
    }

    void addOnAFullTableAppendsAndCancelledAddChangesNothing() {
        Rig r;
        auto form = r.Open();
        form->ExecTagForm = [](TTagForm& tag) {
            tag.NewTag->setText("Never");
            tag.CancelButton->click();
            return tag.result();
        };
        // Cancelled, so the row count stays at the two original tags.
        form->AddButton[0]->click();
        QCOMPARE(form->HTMLTags->rowCount(), 2);
        AnswerAdd(*form, {"Under"});
        form->AddButton[1]->click();
        for (QTableWidget* grid : {form->HTMLTags, form->RTFTags, form->TXTTags}) {
            QCOMPARE(Names(grid), QStringList({"Italic", QString::fromUtf8("Caf\u00e9"), "Under"}));
            // A new row starts with empty cells on every page.
            QCOMPARE(CellText(grid, 2, 0), QString());
        }
        form->OkButton->click();
        QCOMPARE(r.OnDisk().TagNames, (std::vector<std::string>{"Italic", "Caf\xE9", "Under"}));
    }

    void addRefusesNamesThatVarnelIniCannotKeep() {
        Rig r;
        auto form = r.Open();
        QStringList refusals;
        // Each name is tried in turn until one is accepted: empty, a leading space, "=", a leading
        // "[", and two names differing only in case from existing ones.
        AnswerAdd(*form, {"", " Bold", "a=b", "[x", "italic", QString::fromUtf8("CAF\u00c9"), "Bold"},
                  &refusals);
        form->AddButton[2]->click();
        QCOMPARE(
            refusals,
            QStringList({
                "A tag needs a name.",
                "A tag name cannot begin or end with a space.",
                "A tag name cannot hold \"=\".",
                "A tag name cannot begin with \"[\" or \";\".",
                "There is already a tag named \"Italic\" (capitals and small letters count as the same).",
                QString::fromUtf8("There is already a tag named \"Caf\u00e9\" (capitals and small "
                                  "letters count as the same)."),
            }));
        QCOMPARE(Names(form->TXTTags), QStringList({"Italic", QString::fromUtf8("Caf\u00e9"), "Bold"}));
    }

    void deleteRemovesTheSameTagFromEveryGrid() {
        Rig r;
        r.settings.TagNames.push_back("Under");
        for (auto* list : {&r.settings.HtmlTags, &r.settings.RtfTags, &r.settings.TxtTags})
            list->insert(list->end(), {"u1", "u2"});
        auto form = r.Open();
        // The middle row, from the page "RTF".
        form->RTFTags->setCurrentCell(1, 1);
        form->DeleteButton[1]->click();
        for (QTableWidget* grid : {form->HTMLTags, form->RTFTags, form->TXTTags}) {
            QCOMPARE(Names(grid), QStringList({"Italic", "Under"}));
            // After row 1 goes, "Under" moves up to row 1, carrying its own "u2".
            QCOMPARE(CellText(grid, 1, 1), QString("u2"));
        }
        // The last row, from the page "Text".
        form->TXTTags->setCurrentCell(1, 0);
        form->DeleteButton[2]->click();
        for (QTableWidget* grid : {form->HTMLTags, form->RTFTags, form->TXTTags})
            QCOMPARE(Names(grid), QStringList({"Italic"}));
        form->HTMLTags->setCurrentCell(0, 0);
        form->DeleteButton[0]->click();
        // No tag row left: Delete does nothing and the heading stays.
        form->DeleteButton[0]->click();
        form->DeleteButton[2]->click();
        for (QTableWidget* grid : {form->HTMLTags, form->RTFTags, form->TXTTags}) {
            QCOMPARE(grid->rowCount(), 0);
            QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("On"));
        }
        // Add works again on the emptied grids.
        AnswerAdd(*form, {"Bold"});
        form->AddButton[0]->click();
        QCOMPARE(Names(form->RTFTags), QStringList({"Bold"}));
        form->OkButton->click();
        QCOMPARE(r.OnDisk().TagNames, std::vector<std::string>{"Bold"});
    }

    void aBadNumberOfSpacesIsReportedAndTheDialogStaysOpen() {
        Rig r;
        const std::string ini = r.File("varnel.ini");
        const TConfig before = r.settings;
        auto form = r.Open();
        form->LastDir->setText("/new/");
        form->DefExt->button(4)->setChecked(true);
        form->TabButton->setChecked(true);
        form->NumSpaces->setText("2x");
        AnswerAdd(*form, {"Bold"});
        form->AddButton[2]->click();
        form->HTMLHeader->setPlainText("changed");
        form->OkButton->click();
        // NumSpaces fails to parse, the error is reported and the dialog is not accepted.
        QCOMPARE(r.errors, QStringList({"'2x' is not a valid integer value"}));
        QVERIFY(form->result() != QDialog::Accepted);
        // The first three values are in memory; nothing else changed.
        QCOMPARE(r.settings.CurrentPath, std::string("/new/"));
        QCOMPARE(r.settings.DefaultExt, 4);
        QVERIFY(!r.settings.UseSpaces);
        QCOMPARE(r.settings.NumSpaces, before.NumSpaces);
        QCOMPARE(r.settings.TagNames, before.TagNames);
        QCOMPARE(Shown(r.File("varnel.ini")), Shown(ini));
        QCOMPARE(Shown(r.File("header.htm")), Shown("<html>\r\n<body>\r\n"));
        // Mended in the dialog, Ok goes through with everything typed.
        form->NumSpaces->setText("3");
        // A second Ok stores everything, including the tag added before the first Ok and the
        // header typed then.
        form->OkButton->click();
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(r.OnDisk().NumSpaces, 3);
        QCOMPARE(r.OnDisk().TagNames.back(), std::string("Bold"));
        QCOMPARE(Shown(r.File("header.htm")), Shown("changed\r\n"));
    }

    void aHeaderThatCannotBeWrittenIsReportedAndTheSettingsAreNotWritten() {
        Rig r;
        const std::string ini = r.File("varnel.ini");
        auto form = r.Open();
        std::filesystem::remove(r.dir.File("header.rtf"));
        // A directory in header.rtf's place makes writing that header fail.
        std::filesystem::create_directory(r.dir.File("header.rtf"));
        form->NumSpaces->setText("6");
        form->OkButton->click();
        QCOMPARE(r.errors,
                 QStringList({QString::fromStdString("Unable to write to " + r.dir.File("header.rtf"))}));
        QVERIFY(form->result() != QDialog::Accepted);
        // Neither varnel.ini nor header.htm changes when a header cannot be written.
        QCOMPARE(Shown(r.File("varnel.ini")), Shown(ini));
        QCOMPARE(Shown(r.File("header.htm")), Shown("<html>\r\n<body>\r\n"));
    }

    void cancelChangesNothing() {
        Rig r;
        const TConfig before = r.settings;
        const std::string ini = r.File("varnel.ini");
        auto form = r.Open();
        form->NumSpaces->setText("9");
        form->LastDir->setText("/x/");
        AnswerAdd(*form, {"Bold"});
        form->AddButton[0]->click();
        form->HTMLHeader->setPlainText("gone");
        // Cancel leaves settings and files unchanged, including the tag added with Add.
        form->CancelButton->click();
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QVERIFY(r.settings == before);
        QCOMPARE(Shown(r.File("varnel.ini")), Shown(ini));
        QCOMPARE(Shown(r.File("header.htm")), Shown("<html>\r\n<body>\r\n"));
    }

    void preferencesCommandOfTheMainWindowFeedsIndent() {
        test::WindowRig w;
        // The zero-delay timer fires inside the Preferences dialog's modal loop, which Action30
        // opens, and fills it in there.
        QTimer::singleShot(0, [] {
            auto* form = qobject_cast<TPrefsForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            form->SpaceButton->setChecked(true);
            form->NumSpaces->setText("3");
            form->OkButton->click();
        });
        w.form.Action("Action30")->trigger();
        QVERIFY(w.errors.isEmpty());
        QCOMPARE(w.form.Settings.NumSpaces, 3);
        w.form.editor().SetText("a\r\nb\r\n");
        // Action35 indents each line by the three spaces just set.
        w.form.Action("Action35")->trigger();
        QCOMPARE(Shown(w.Text()), Shown("   a\r\n   b\r\n"));
    }
};

// Creates the QApplication and runs every private slot in order; the .moc include builds the
// Q_OBJECT class defined here.
QTEST_MAIN(PrefsFormTest)
#include "PrefsFormTest.moc"
