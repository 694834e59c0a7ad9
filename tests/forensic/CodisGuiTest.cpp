// The CODIS export window and list editor driven through their widgets, the
// export of the real Identifiler project from the window, and the module's
// main-window action.
#include "modules/forensic/codis_qt/FormCodis.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "common/AbifTestTraces.h"
#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"
#include "model/sample/Sample.h"
#include "app/shell/ShellActions.h"
#include "moduleseam/Module.h"
#include "modules/forensic/forensic_qt/ForensicModule.h"
#include "platform/messages/Messages.h"
#include "project/RealPlate.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Runs during static initialisation, so the environment is registered before RUN_ALL_TESTS starts.
// GoogleTest takes ownership of the object, so nothing here deletes it. The pointer exists only to
// give the call a place at namespace scope, hence maybe_unused.
[[maybe_unused]] const auto *const environment =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("codis_gui_tests"));

// Three records with the specimen data of a sample list; the second not selected.
struct Blocks {
    // Row i gets specimen number i + 1 but "name" and "Sample" texts counted from zero. Row 1
    // therefore reads "2", "name1" and "Sample 1", which lets a test tell from a cell's text which
    // field filled it.
    Blocks()
    {
        for (int i = 0; i < 3; ++i) {
            blocks.push_back(std::make_unique<St_CodisSpecimen>());
            std::strcpy(blocks.back()->Fields[cfSpecimenNumber], std::to_string(i + 1).c_str());
            std::strcpy(blocks.back()->Fields[cfSampleName], ("name" + std::to_string(i)).c_str());
            // Only row 1 starts with Flag 0, so one fixture covers both check box states.
            blocks.back()->Flag = i == 1 ? 0 : 1;
            pointers.push_back(blocks.back().get());
            names.push_back("Sample " + std::to_string(i));
        }
    }
    // Owns the records. Each one lives in its own allocation, so the raw pointers below stay valid
    // while this vector grows.
    std::vector<std::unique_ptr<St_CodisSpecimen>> blocks;
    // Parallel to names: entry i of both describes the same grid row.
    std::vector<St_CodisSpecimen *> pointers;
    std::vector<std::string> names;
};

// The window with its save dialog answered: the path and the CMF 3.0 filter.
struct FileChosenUi : ClQtCodisExportUi {
    explicit FileChosenUi(std::string file) : ClQtCodisExportUi(nullptr), path(std::move(file)) {}
    // Answers as a user who accepts the dialog at once. It returns true for each call, so a test
    // that expects no file must stop the export before this point.
    bool ChooseExportFile(const std::string &, const std::string &, std::string &chosen, int &index) override
    {
        chosen = path;
        index = 1;
        return true;
    }
    // Joins event and detail with a bar so that a test can compare an entry as one string.
    void LogEvent(const std::string &event, const std::string &detail) override { events.push_back(event + "|" + detail); }
    std::string path;
    std::vector<std::string> events;
};

// Gives the WhenShown handlers, which receive a plain QWidget, access to the export window's own
// members.
TFormCodis &CodisWindow(QWidget &dialog)
{
    auto *window = dynamic_cast<TFormCodis *>(&dialog);
    EXPECT_NE(window, nullptr);
    return *window;
}

// The shell's exit status is 0 only if the program could be started and ran, so this doubles as
// the check that it is installed. Its output is discarded to keep the test log readable.
bool HasXmllint() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }

} // namespace

TEST(CodisWindowGuiTest, WithoutCodisIniTheDefaultsAndTheGridOfTheRecords)
{
    TempProgramFolder folder;
    Blocks records;
    ClCodisForm form;
    // The temporary program folder holds no codis.ini, so the texts checked below are the built-in
    // defaults. The result is not asserted because a missing file is the case under test.
    LoadCodisSettings(CodisIniPath(), form.Settings);
    // The form has to be filled before the window is built from it, since the grid checks below
    // read the rows the constructor found there.
    ASSERT_TRUE(form.Fill(records.pointers, records.names, cstSampleName));
    TFormCodis window(form);
    window.resize(940, 640);
    window.show();
    // The visibility check and the screenshots below need a window that is really on screen, not
    // merely asked to show.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "CODIS Export");
    EXPECT_EQ(window.edSrcORI->text(), "Source ORI");
    EXPECT_EQ(window.edDestORI->text(), "Lab ORI");
    EXPECT_EQ(window.edImageSysOrg->text(), "Forensic");
    EXPECT_EQ(window.edImageSystem->text(), "Brindlecorex Plexotrace");
    EXPECT_TRUE(window.rbSampleName->isChecked());
    ASSERT_EQ(window.StringGrid1->rowCount(), 3);
    ASSERT_EQ(window.StringGrid1->columnCount(), 6);
    const char *headers[] = {"Cap", "Specimen Number", "Specimen Category", "Tissue Type", "Tissue Form",
                             "Population Group"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(window.StringGrid1->horizontalHeaderItem(c)->text(), headers[c]);
    EXPECT_EQ(window.StringGrid1->item(1, 0)->text(), "Sample 1");
    // Row 1 is the record whose Flag is 0, so its box is clear.
    EXPECT_EQ(window.StringGrid1->item(1, 0)->checkState(), Qt::Unchecked);
    // With cstSampleName column 1 shows the sample name field, not the specimen number "2" of the
    // same record.
    EXPECT_EQ(window.StringGrid1->item(1, 1)->text(), "name1");
    // The specimen type switches column 1 to the index texts, over typed text.
    window.StringGrid1->item(0, 1)->setText("typed");
    window.rbSampleIndex->click();
    // Row 0 now shows specimen number "1"; the typed text is discarded, not merged or kept.
    EXPECT_EQ(window.StringGrid1->item(0, 1)->text(), "1");
    EXPECT_EQ(window.EditButtons[0]->toolTip(), "Edit Specimen Category");
    // The button says "Race Category" although the matching column header reads "Population
    // Group".
    EXPECT_EQ(window.EditButtons[3]->toolTip(), "Edit Race Category");
    EXPECT_TRUE(window.EditButtons[0]->isVisible());
    SaveScreenshot(window, "codis_export_940x640");
    window.resize(1600, 1000);
    SaveScreenshot(window, "codis_export_1600x1000");
}

TEST(CodisWindowGuiTest, TheListEditorAndThePickListOfTheCell)
{
    TempProgramFolder folder;
    Blocks records;
    ClCodisForm form;
    ASSERT_TRUE(form.Fill(records.pointers, records.names, cstSampleName));
    TFormCodis window(form);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The handler is set up before the click because the click returns only after the editor has
    // closed; a handler set up afterwards would come too late to press its button.
    WhenShown([](QWidget &dialog) {
        auto *editor = dynamic_cast<TFormTextEdit *>(&dialog);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), "Edit Specimen Category");
        // Covers blanks on both sides, an empty line, a line of spaces and a trailing tab. Lines
        // are trimmed and blank ones dropped, so five pieces of text leave the two entries
        // "Suspect" and "Victim".
        editor->Memo1->setPlainText("  Suspect \n\n   \nVictim\t\n");
        editor->btnOK->click();
    });
    window.EditButtons[0]->click();
    EXPECT_EQ(form.Settings.SpecimenCategories, (std::vector<std::string>{"Suspect", "Victim"}));
    WhenShown([](QWidget &dialog) {
        auto *editor = dynamic_cast<TFormTextEdit *>(&dialog);
        ASSERT_NE(editor, nullptr);
        // A different text is typed before Cancel, so the unchanged list below proves that the
        // edit was dropped.
        editor->Memo1->setPlainText("Other");
        editor->btnCancel->click();
    });
    window.EditButtons[0]->click();
    EXPECT_EQ(form.Settings.SpecimenCategories, (std::vector<std::string>{"Suspect", "Victim"}));

    // The current cell of a pick-list column opens the list; the choice goes into the cell.
    window.StringGrid1->setCurrentCell(1, ccSpecimenCategory);
    // Lets pending events run before the combo box is looked up in the grid.
    QApplication::processEvents();
    auto *combo = window.StringGrid1->findChild<QComboBox *>("ComboBox1");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    // Nothing is preselected when the list opens on this cell.
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // has to send it itself.
    emit combo->activated(1);
    // Moves off the cell first, so the text is read after the pick list has been left.
    window.StringGrid1->setCurrentCell(0, 0);
    EXPECT_EQ(window.StringGrid1->item(1, ccSpecimenCategory)->text(), "Victim");
    // Apply to Down copies it into the rows below.
    window.StringGrid1->setCurrentCell(1, ccSpecimenCategory);
    // Started from row 1, the command must reach row 2 and leave row 0 above it with its record's
    // own text.
    window.miApplyToDown->trigger();
    EXPECT_EQ(window.StringGrid1->item(2, ccSpecimenCategory)->text(), "Victim");
    EXPECT_EQ(window.StringGrid1->item(0, ccSpecimenCategory)->text(), records.blocks[0]->Fields[cfSpecimenCategory]);
    // Row 1 started unchecked and the other two checked, so selecting all has to change a row and
    // not just keep the state.
    window.miSelectAll->trigger();
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(window.StringGrid1->item(r, 0)->checkState(), Qt::Checked) << r;
    window.miDeselectAll->trigger();
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(window.StringGrid1->item(r, 0)->checkState(), Qt::Unchecked) << r;
}

TEST(CodisWindowGuiTest, CancelChangesNothingAndOkStoresAndSaves)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    Blocks records;
    // Copied into a string because the OK pass overwrites the record's buffer; a pointer would
    // then compare the field with itself.
    const std::string tissue = records.blocks[2]->Fields[cfTissueType];
    struct Case {
        const char *name;
        const char *button;
        bool stored;
    };
    // Cancel has to come first. Both passes share the records and the program folder, so the OK
    // pass would otherwise leave codis.ini and changed fields behind, and the checks for "nothing
    // stored" would fail.
    for (const Case &c : {Case{"cancel", "BitBtn2", false}, Case{"ok", "BitBtn1", true}}) {
        SCOPED_TRACE(c.name);
        // Makes the same edits in both passes, one each in a text field, the specimen type, a
        // check box and a pick-list column. Only the button differs, so any difference in the
        // results comes from it.
        WhenShown([&c](QWidget &dialog) {
            TFormCodis &window = CodisWindow(dialog);
            window.edSrcORI->setText("NEWORI");
            window.rbSampleIndex->click();
            window.StringGrid1->item(0, 0)->setCheckState(Qt::Unchecked);
            window.StringGrid1->item(2, ccTissueType)->setText("Blood");
            window.findChild<QPushButton *>(c.button)->click();
        });
        // Header and type are created anew for each pass, so the cancelled pass is compared with
        // an empty header and the sample name type.
        St_CmfImport header;
        int type = cstSampleName;
        ClQtCodisExportUi ui(nullptr);
        EXPECT_EQ(ShowCodisDialog(header, records.pointers, records.names, type, ui), c.stored);
        EXPECT_EQ(std::filesystem::exists(CodisIniPath()), c.stored);
        EXPECT_EQ(type, c.stored ? cstSampleIndex : cstSampleName);
        // Row 0 starts with Flag 1 and is unchecked in the window, so 0 shows that the check box
        // was written back to the record.
        EXPECT_EQ(records.blocks[0]->Flag, c.stored ? 0 : 1);
        EXPECT_EQ(records.blocks[2]->Fields[cfTissueType], c.stored ? "Blood" : tissue);
        EXPECT_EQ(header.SourceORI, c.stored ? "NEWORI" : "");
    }
    St_CodisSettings saved;
    // Reads the file back into fresh settings, which shows that OK saved the value to disk and not
    // only to the header.
    ASSERT_TRUE(LoadCodisSettings(CodisIniPath(), saved));
    EXPECT_EQ(saved.SourceORI, "NEWORI");
    EXPECT_TRUE(messages.shown.empty());
}

TEST(CodisWindowGuiTest, AnOverLongValueKeepsTheWindowOpenNamingTheField)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    Blocks records;
    int shown = 0;
    // A std::function, because the handler has to name itself in order to be set up again. It is
    // captured by reference and must outlive the ShowCodisDialog call.
    std::function<void(QWidget &)> fill = [&](QWidget &dialog) {
        TFormCodis &window = CodisWindow(dialog);
        ++shown;
        // 255 characters is one more than the limit of 254 named in the message; the second round
        // uses 10, which is accepted.
        window.edDestORI->setText(QString(shown == 1 ? 255 : 10, 'D'));
        // Set up before OK is pressed, because the window shows again while ShowCodisDialog is
        // still running. Without it, nothing would answer the second showing.
        if (shown == 1)
            WhenShown(fill);
        window.BitBtn1->click();
    };
    WhenShown(fill);
    St_CmfImport header;
    int type = cstSampleName;
    ClQtCodisExportUi ui(nullptr);
    EXPECT_TRUE(ShowCodisDialog(header, records.pointers, records.names, type, ui));
    // Two showings but one message: the long value was reported once and the short one passed
    // without comment.
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Destination ORI is longer than 254 characters.");
    EXPECT_EQ(header.DestinationORI, "DDDDDDDDDD");
}

TEST(CodisModuleGuiTest, TheActionsTheirMenusStagesBusyStateAndRights)
{
    RegisterModule(RegisterForensicModule);
    struct Case {
        const char *name, *caption, *menu;
        bool busy;
        std::array<bool, 4> enabled; // stages -1 to 2
    };
    // The export is enabled at every stage from -1 to 2, so a project without allele calls is
    // turned away when the action runs, not by a greyed-out menu entry. The comparison is enabled
    // from stage 1 on.
    const Case cases[] = {{"actForensic", "&Export Codis", "Applications", false, {true, true, true, true}},
                          {"actProjectCompare", "Project Comparison", "&Tools", true, {false, false, true, true}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const St_ModuleAction *found = nullptr;
        for (const St_ModuleAction *registered : RegisteredActions())
            if (std::string(registered->Def.Name) == c.name)
                found = registered;
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->Def.Caption, c.caption);
        EXPECT_EQ(found->Menu, c.menu);
        EXPECT_EQ(found->Busy, c.busy);
        EXPECT_EQ(found->Def.Right, -1);
        // Stages start at -1 and the array at 0, hence the offset: stage -1 reads entry 0 and
        // stage 2 reads entry 3.
        for (int stage = -1; stage <= 2; ++stage)
            EXPECT_EQ(IsActionEnabledAt(found->Def, stage), c.enabled[static_cast<std::size_t>(stage + 1)]) << stage;
    }
    // The project comparison keeps its own "PrjCompare" section of the settings file.
    const std::vector<const St_SettingsSectionDef *> sections = RegisteredSettingsSections();
    EXPECT_TRUE(std::any_of(sections.begin(), sections.end(),
                            [](const St_SettingsSectionDef *section) { return section->Name == "PrjCompare"; }));
    // Registration outlives a test, so the module is removed again for the next test that
    // registers it.
    EXPECT_TRUE(UnregisterModule(ForensicModuleName));
}

TEST(CodisModuleGuiTest, TheExportNeedsAlleleCalls)
{
    RegisterModule(RegisterForensicModule);
    const St_ModuleAction *action = nullptr;
    for (const St_ModuleAction *registered : RegisteredActions())
        if (std::string(registered->Def.Name) == "actForensic")
            action = registered;
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->Def.Hint, "Export Codis");
    ClProject project;
    // Stage -1 runs without a project and stage 0 with an empty one; both must end in the same
    // warning.
    for (const int stage : {-1, 0}) {
        SCOPED_TRACE(stage);
        // A new sink for each stage, so the count of one message applies to that stage alone.
        ClRecordingMessageSink messages;
        St_ActionContext context;
        context.Stage = stage;
        context.Project = stage < 0 ? nullptr : &project;
        action->Run(context);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Allele info not ready!");
        EXPECT_EQ(messages.shown[0].caption, "Error");
        EXPECT_EQ(messages.shown[0].icon, En_MsgIcon::Warning);
    }
    EXPECT_TRUE(UnregisterModule(ForensicModuleName));
}

TEST(CodisExportGuiTest, TheRealProjectAtStageOneExportsASchemaValidFileFromTheWindowWithEverySampleSelected)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    ProgressDlg->Close();
    ClProject project;
    ASSERT_TRUE(LoadAndRunIdentifiler(project, IdentifilerRunPaths()));
    ASSERT_EQ(project.GetStage(), 1);
    // Stores a known specimen type, which the cancelled run must leave alone and the accepted run
    // must change to cstSampleIndex.
    FragConfig.WriteInteger("CODIS", "SPECIMENTYPE", cstSampleName);
    FileChosenUi ui(folder.File("identifiler.xml"));
    // Cancel: no file, no event, the stored specimen type and codis.ini untouched.
    WhenShown([](QWidget &dialog) {
        TFormCodis &window = CodisWindow(dialog);
        // Changes the type before cancelling; without this the later check of the stored value
        // could not notice a wrong save.
        window.rbSampleIndex->click();
        window.BitBtn2->click();
    });
    EXPECT_FALSE(RunCodisExport(project.GetStage(), &project, ui));
    EXPECT_FALSE(std::filesystem::exists(ui.path));
    EXPECT_FALSE(std::filesystem::exists(CodisIniPath()));
    EXPECT_TRUE(ui.events.empty());
    EXPECT_EQ(FragConfig.ReadInteger("CODIS", "SPECIMENTYPE", -1), cstSampleName);
    // OK with the default imaging system, too long for CMF 3.0: the window shows again with its values.
    std::vector<std::string> rows;
    // Handles the second showing. It checks that the values of the first round are still there,
    // then shortens the one that was refused.
    std::function<void(QWidget &)> second = [&rows](QWidget &dialog) {
        TFormCodis &window = CodisWindow(dialog);
        EXPECT_EQ(window.edImageSystem->text(), "Brindlecorex Plexotrace");
        EXPECT_TRUE(window.rbSampleIndex->isChecked());
        // The default "Brindlecorex Plexotrace" has 23 characters against a limit of 20;
        // "Plexotrace" has 10 and passes.
        window.edImageSystem->setText("Plexotrace");
        for (int r = 0; r < window.StringGrid1->rowCount(); ++r) {
            QTableWidgetItem *cap = window.StringGrid1->item(r, 0);
            rows.push_back(cap->text().toStdString());
            EXPECT_EQ(cap->checkState(), Qt::Checked);
        }
        window.resize(940, 640);
        SaveScreenshot(window, "codis_export_identifiler");
        window.BitBtn1->click();
    };
    WhenShown([&second](QWidget &dialog) {
        TFormCodis &window = CodisWindow(dialog);
        window.rbSampleIndex->click();
        // The second handler must be waiting before OK is pressed, since the refusal brings the
        // window back inside the same RunCodisExport call.
        WhenShown(second);
        window.BitBtn1->click();
    });
    EXPECT_TRUE(RunCodisExport(project.GetStage(), &project, ui));
    // Four samples are listed and all are checked; two of them are refused, which leaves the 2
    // specimens in the logged event.
    EXPECT_EQ(rows.size(), 4u);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Imaging System Utilized is longer than 20 characters, the limit of CMF 3.0 files.");
    // The ladder has more than 8 alleles at a locus, the negative control no named allele: refused by name.
    EXPECT_EQ(messages.shown[1].text.rfind("Identifiler LADDER Negative Control  can't be exported.", 0), 0u);
    // The cancelled run and the first, refused OK add nothing; only the finished export is logged.
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0], "Export Codis|" + ui.path + "; 2 specimens");
    EXPECT_EQ(FragConfig.ReadInteger("CODIS", "SPECIMENTYPE", -1), cstSampleIndex);
    // Comes after the other checks, so they still run on a machine without the tool; only the
    // schema check is skipped.
    if (!HasXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    // Both paths are in single quotes so that the shell keeps a path with spaces as one argument.
    const std::string command = "xmllint --noout --schema '" +
                                std::string(PLEXO_TEST_DATA_DIR) + "/codis/CODIS-32.AppendixBexample.xsd' '" +
                                ui.path + "' >/dev/null 2>&1";
    // With --schema, xmllint returns 0 only if the file is well-formed and valid against the
    // schema.
    EXPECT_EQ(std::system(command.c_str()), 0);
}
