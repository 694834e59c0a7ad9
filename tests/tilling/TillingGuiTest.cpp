// The TILLING module in its forms: its registration (action and settings
// section), the options dialog's checks, and the analysis window over the
// nine shared AFLP runs.

#include "modules/tilling/core/Tilling.h"
#include "modules/tilling/ui/DlgTilling.h"
#include "modules/tilling/ui/DlgTillingOptions.h"
#include "modules/tilling/ui/TillingChartFrame.h"
#include "modules/tilling/ui/TillingModule.h"
#include "modules/tilling/ui/TillingReportFrame.h"
#include "modules/tilling/ui/TillingToolBarFrame.h"

#include "app/project/Project.h"
#include "app/ui/FrmMain.h"
#include "common/TempProgramFolder.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "model/sample/Sample.h"
#include "tests/modules/ModuleActions.h"
#include "moduleseam/Module.h"
#include "panels/model/SizeStandardXml.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "sample/SampleFixtures.h"
#include "tilling/AflpTilling.h"
#include "views/chart_qt/Chart.h"
#include "views/ui/QcPlotWidget.h"
#include "views/core/ChartController.h"
#include "views/core/DyeTables.h"
#include "settings/FragConfig.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QAction>
#include <QTreeWidget>
#include <QSplitter>
#include <QPushButton>
#include <QTableWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// The module registry, TillingSettings and TillingDialogs are shared by the whole program. Tests
// here change them freely, and TearDown unregisters the module, returns the settings to their
// defaults and puts the dialog hooks back, so that no test sees the state of an earlier one.
class TillingModuleTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterModule(RegisterTillingModule); }
    void TearDown() override
    {
        UnregisterModule("Tilling");
        TillingSettings() = St_TillingSettings();
        TillingDialogs() = saved;
    }
    // This copy is made when the fixture is constructed, before a test body can replace a hook.
    St_TillingDialogs saved = TillingDialogs();
};

} // namespace

// An empty action context carries no project, so the action has to return before it asks for
// options. The counter in the replaced hook shows that it was not reached, and the sink shows that
// no message came instead.
TEST_F(TillingModuleTest, TheActionWithoutAProjectDoesNothing)
{
    const St_ModuleAction *action = FindModuleAction("actTilling");
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->Def.Caption, "Tilling Analysis");
    EXPECT_STREQ(action->Def.Hint, "Tilling Analysis");
    EXPECT_EQ(action->Def.Rule, En_ActionRule::Always);
    EXPECT_EQ(action->Menu, "Applications");
    int asked = 0;
    TillingDialogs().Options = [&](St_TillingOption &, int, QWidget *) {
        ++asked;
        return false;
    };
    ClRecordingMessageSink sink;
    action->Run(St_ActionContext{});
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TillingModuleTest, TheMainWindowListsTheActionInApplicationsEnabledWithoutAProject)
{
    TempProgramFolder program;
    std::filesystem::copy_file(std::filesystem::path(PLEXO_SOURCE_DIR) / "security" / "UserDatabase.sql",
                               program.File("UserDatabase.sql"));
    int asked = 0;
    TillingDialogs().Options = [&](St_TillingOption &, int, QWidget *) {
        ++asked;
        return false;
    };
    ClRecordingMessageSink sink;
    TFrmMain window{St_ShellDialogs()};
    window.show();
    QAction *action = window.Action("actTilling");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Tilling Analysis");
    QMenu *applications = nullptr;
    // The menu is found by its caption and must hold the very QAction that window.Action returns,
    // so that enabling or triggering one affects the other.
    for (QAction *entry : window.menuBar()->actions())
        if (entry->menu() && entry->text() == "Applications")
            applications = entry->menu();
    ASSERT_NE(applications, nullptr);
    EXPECT_TRUE(applications->actions().contains(action));
    EXPECT_TRUE(action->isEnabled());
    // The action stays enabled without a project, so it can be triggered here; the check for a
    // project happens when it runs.
    action->trigger();
    EXPECT_EQ(asked, 0) << "Tilling without a project does nothing";
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(sink.shown.empty());
}

// Each case stops the analysis at a different step: the cancelled dialog, a project without
// samples, a standard that cannot be loaded and one that was not chosen. All return 0 and none may
// open the window. Cancelling is the one case that shows no message.
TEST_F(TillingModuleTest, RunsStopWithTheirMessagesAndCancelKeepsTheOptions)
{
    struct Case {
        const char *what;
        bool ok;
        bool withSample;
        const char *file;
        int result;
        const char *message;
    };
    TempFolder folder;
    const std::string standard = folder.File("LIZ500.xml");
    ASSERT_TRUE(SaveSizeStandardXml(*MakeIdentifilerStandard(), standard));
    const Case cases[] = {
        {"cancel", false, true, "", 0, nullptr},
        {"empty project", true, false, "", 0, "Unexpected error encountered!"},
        {"missing standard file", true, true, "/nonexistent/LIZ.xml", 0,
         "Fail to load the size standard file!\n/nonexistent/LIZ.xml"},
        {"no standard file", true, true, "", 0, "No size standard file is chosen!"},
    };
    for (const Case &c : cases) {
        ClProject project;
        if (c.withSample) {
            auto *sample = new ClSample;
            ASSERT_TRUE(sample->LoadSampleFile(std::string(PLEXO_TEST_DATA_DIR) +
                                               "/runs/aflp/AFLP_A01_001_TS_SW_174CRAN5TH_1_AFLP_ONAB-6-5_Frag89.fsa"));
            project.Samples.Add(sample);
        }
        bool windowShown = false;
        // The hook edits the record even when it answers false. This is how the check for EndSize
        // 480 further down can tell that a cancelled dialog's values are kept too.
        TillingDialogs().Options = [&](St_TillingOption &options, int, QWidget *) {
            options.SizeStdFile = c.file;
            options.SizeStdDye = 4;
            options.EndSize = 480;
            return c.ok;
        };
        TillingDialogs().Window = [&](ClTilling &, ClProject &, QWidget *) { windowShown = true; };
        ClRecordingMessageSink sink;
        EXPECT_EQ(RunTillingAnalysis(project), c.result) << c.what;
        EXPECT_FALSE(windowShown) << c.what;
        if (c.message) {
            ASSERT_FALSE(sink.shown.empty()) << c.what;
            EXPECT_EQ(sink.shown.back().text, c.message);
            EXPECT_EQ(sink.shown.back().caption, "Error");
            EXPECT_EQ(sink.shown.back().icon, En_MsgIcon::Warning);
        } else {
            EXPECT_TRUE(sink.shown.empty()) << c.what;
        }
        // Cancelled or not, the options go back to the program's record.
        EXPECT_EQ(TillingSettings().Options.EndSize, 480) << c.what;
        // RefMembers must not travel back into the program's record with the other options.
        EXPECT_TRUE(TillingSettings().Options.RefMembers.empty());
    }
}

// The options dialog is asked twice: once by RunTillingAnalysis, which gets EndSize 480, and once
// by the settings button inside the window, which gets 300. The program's record must end with
// 300, so it has to be written after the window returns.
TEST_F(TillingModuleTest, OptionsConfirmedInTheWindowsReRunAreKept)
{
    TempFolder folder;
    const std::string standard = folder.File("LIZ500.xml");
    ASSERT_TRUE(SaveSizeStandardXml(*MakeIdentifilerStandard(), standard));
    ClProject project;
    for (std::unique_ptr<ClSample> &sample : LoadAflpRuns())
        project.Samples.Add(sample.release());
    int asked = 0;
    TillingDialogs().Options = [&](St_TillingOption &options, int, QWidget *) {
        ++asked;
        options.SizeStdFile = standard;
        options.SizeStdDye = 4;
        options.EndSize = asked == 1 ? 480 : 300;
        return true;
    };
    // This hook takes the place of showing the window: it builds one, re-runs the analysis through
    // its settings button and returns, which lets RunTillingAnalysis finish without user input.
    TillingDialogs().Window = [&](ClTilling &model, ClProject &p, QWidget *) {
        TDlgTilling window(model, p);
        window.tbSettingsClick();
        EXPECT_EQ(model.Options.EndSize, 300);
    };
    ClRecordingMessageSink sink;
    EXPECT_EQ(RunTillingAnalysis(project), 1);
    EXPECT_EQ(asked, 2);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(sink.shown.empty()) << sink.shown.front().text;
    EXPECT_EQ(TillingSettings().Options.EndSize, 300) << "the window's re-run set 300";
}

// Written values differ from the defaults, and SetDefaults runs between Write and Read, so a value
// found afterwards can only have come from the file: WholeLength goes 1200, 1049, 1200.
TEST_F(TillingModuleTest, ItsSectionExchangesTheOptionsReportAndChartKeys)
{
    const St_SettingsSectionDef *section = nullptr;
    for (const St_SettingsSectionDef *s : RegisteredSettingsSections())
        if (s->Name == "Tilling")
            section = s;
    ASSERT_NE(section, nullptr);
    TempFolder folder;
    ClIniFile ini(folder.File("Plexotrace.ini"));
    TillingSettings().Options.WholeLength = 1200;
    TillingSettings().Report.HideRepeatSampleName = true;
    TillingSettings().TableHeightRatio = 0.4f;
    ASSERT_TRUE(section->Write(ini));
    std::vector<std::string> keys;
    for (const auto &[key, value] : ini.ReadSectionValues("Tilling"))
        keys.push_back(key);
    // The comparison covers the order as well as the names, so adding, renaming or moving a key
    // fails here. No "SetAxis_" key is expected, as no axis range has been confirmed in this test.
    const std::vector<std::string> expected = {
        "MutDataCut_Ratio", "SizeStdDye",   "MinSampleScore", "StartSize",
        "EndSize",          "SizeStdFile",  "WholeLength",    "MinPeakHeight",
        "MinPeakSNRatio",   "MinPeakScore", "AutoDetect_MinPeakSpaceFrame", "Report_ShowLowQualitySample",
        "Report_ShowNoPeakSample", "Report_HideRepeatSampleName", "Report_GroupSampleByBackGround",
        "Chart_TableHeightRatio"};
    EXPECT_EQ(keys, expected);
    section->SetDefaults();
    EXPECT_EQ(TillingSettings().Options.WholeLength, 1049);
    section->Read(ini);
    EXPECT_EQ(TillingSettings().Options.WholeLength, 1200);
    EXPECT_TRUE(TillingSettings().Report.HideRepeatSampleName);
    EXPECT_FLOAT_EQ(TillingSettings().TableHeightRatio, 0.4f);
}

// Cancel checks the number fields just as OK does, which is easy to miss: the cases with cancel
// set click Button2 and still expect the message, an open dialog and the focus in the bad field.
TEST(TillingOptionsDialog, BothButtonsRefuseAFieldThatDoesNotParseAndFocusIt)
{
    struct Case {
        QLineEdit *TDlgTillingOptions::*edit;
        const char *text;
        bool cancel;
    };
    const Case cases[] = {
        {&TDlgTillingOptions::edMutRatio, "1.3x", false}, {&TDlgTillingOptions::edStart, "10a", false},
        {&TDlgTillingOptions::edEnd, "9 4", true},        {&TDlgTillingOptions::edMinIntensity, "", false},
        {&TDlgTillingOptions::edMinSNRatio, "x", true},   {&TDlgTillingOptions::edWholeLength, "1049b", false},
    };
    TempFolder standards;
    const std::string standard = standards.File("LIZ500.xml");
    ASSERT_TRUE(SaveSizeStandardXml(*MakeIdentifilerStandard(), standard));
    for (const Case &c : cases) {
        TDlgTillingOptions dialog;
        dialog.FillDyeList(5);
        St_TillingOption loaded;
        // A standard that loads leaves the spoiled number as the only reason for the dialog to
        // stay open.
        loaded.SizeStdFile = standard;
        dialog.LoadOptions(loaded);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        (dialog.*c.edit)->setText(c.text);
        ClRecordingMessageSink sink;
        (c.cancel ? dialog.Button2 : dialog.Button1)->click();
        // Exactly one message: checking stops at the first bad field and does not go on to the
        // file.
        ASSERT_EQ(sink.shown.size(), 1u) << c.text;
        EXPECT_EQ(sink.shown[0].text, "Invalid number!");
        EXPECT_EQ(sink.shown[0].caption, "Error");
        EXPECT_TRUE(dialog.isVisible()) << c.text;
        EXPECT_EQ(QApplication::focusWidget(), dialog.*c.edit) << c.text;
        (dialog.*c.edit)->setText("12 ");
        // "12 " has a trailing blank and still parses, so the same dialog now closes. A refusal
        // must not leave it in a state that blocks a later OK.
        dialog.Button1->click();
        EXPECT_FALSE(dialog.isVisible()) << c.text;
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    TDlgTillingOptions dialog;
    dialog.FillDyeList(4);
    St_TillingOption options;
    options.SizeStdDye = 4;
    // Four dyes are listed and the standard is 4, one past the last index, so the combo box falls
    // back to its last entry as the form does.
    dialog.LoadOptions(options);
    EXPECT_EQ(dialog.cbStdColor->count(), 4);
    EXPECT_EQ(dialog.cbStdColor->currentText(), "Red");
    EXPECT_EQ(dialog.edMutRatio->text(), "1.30");
    EXPECT_EQ(dialog.edMinSNRatio->text(), "4.0");
    // A picked file that is no size standard keeps the edit's text.
    TempFolder folder;
    const std::string bad = folder.File("bad.xml");
    std::FILE *f = std::fopen(bad.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a standard", f);
    std::fclose(f);
    dialog.edSizeFile->setText("kept.xml");
    // Replacing ChooseFile avoids the file picker. SpeedButton1Click has to try loading the picked
    // file before it touches the edit, or "kept.xml" would be lost on a failure.
    dialog.ChooseFile = [&](QWidget *) { return bad; };
    ClRecordingMessageSink sink;
    dialog.SpeedButton1Click();
    ASSERT_FALSE(sink.shown.empty());
    EXPECT_EQ(sink.shown.back().text, "Fail to load the size standard file!\n" + bad);
    EXPECT_EQ(dialog.edSizeFile->text(), "kept.xml");
}

// An empty name, a missing file and a damaged file must each keep the dialog open with a message
// that tells the first from the other two, and the focus must go to the file's edit. A file that
// loads closes the dialog without a message.
TEST(TillingOptionsDialog, OkStaysOpenNamingTheSizeStandardFileUntilItLoads)
{
    TempFolder folder;
    const std::string standard = folder.File("LIZ500.xml");
    ASSERT_TRUE(SaveSizeStandardXml(*MakeIdentifilerStandard(), standard));
    // The damaged file exists but holds no valid XML, so it fails in reading the content and not
    // in finding the file.
    const std::string damaged = folder.File("damaged.xml");
    WriteFileText(damaged, "<not a standard");
    const std::string missing = folder.File("missing.xml");
    struct Case {
        std::string file;
        std::string message; // empty: the dialog closes without one
    };
    const Case cases[] = {
        {"", "No size standard file is chosen!"},
        {missing, "Fail to load the size standard file!\n" + missing},
        {damaged, "Fail to load the size standard file!\n" + damaged},
        {standard, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        TDlgTillingOptions dialog;
        dialog.FillDyeList(5);
        dialog.LoadOptions(St_TillingOption());
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.edSizeFile->setText(QString::fromStdString(c.file));
        ClRecordingMessageSink sink;
        dialog.Button1->click();
        if (c.message.empty()) {
            EXPECT_TRUE(sink.shown.empty());
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            continue;
        }
        ASSERT_FALSE(sink.shown.empty());
        EXPECT_EQ(sink.shown.back().text, c.message);
        EXPECT_EQ(sink.shown.back().caption, "Error");
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open to pick another file";
        EXPECT_EQ(QApplication::focusWidget(), dialog.edSizeFile);
        // Cancel still closes it.
        dialog.Button2->click();
        // Unlike a bad number, a bad file does not hold Cancel back, so a user without any
        // standard can still leave the dialog.
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

namespace {

// Runs the real analysis once per test over the shared runs and leaves the window to the test,
// since window size and settings differ between them. One sample is disabled beforehand, which
// gives it a unit and a list entry but no gel lane.
class TillingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        standard = folder.File("LIZ500.xml");
        ASSERT_TRUE(SaveSizeStandardXml(*MakeIdentifilerStandard(), standard));
        for (std::unique_ptr<ClSample> &sample : LoadAflpRuns())
            project.Samples.Add(sample.release());
        // The flag is set before the samples reach the model, so the analysis already sees sample
        // 3 as disabled.
        project.Samples.GetItem(3)->Status.Disabled = true;
        project.FileName = folder.File("run12.BXF");
        for (ClSample *sample : project.Samples.GetVector())
            model.AddSample(sample);
        ASSERT_EQ(AnalyseAflpTilling(model, standard), En_TillingRun::Done) << model.GetRunMessage();
    }

    // Members are destroyed in reverse order: the model goes before the project whose samples it
    // points to, and the folder with the standard file goes last.
    TempFolder folder;
    std::string standard;
    ClProject project;
    ClTilling model;
};

} // namespace

// The same checks run at a large and a small window size, because the layout is worked out from
// the height available and rounding or minimum sizes could break it at only one of them.
TEST_F(TillingWindowTest, ShowsEveryUnitTheChartsTheGelAndTheReport)
{
    for (const QSize size : {QSize(1600, 1000), QSize(940, 640)}) {
        TDlgTilling window(model, project);
        window.resize(size);
        window.show();
        QApplication::processEvents();
        ASSERT_EQ(window.lvSamples->topLevelItemCount(), 9);
        for (int i = 0; i < 9; ++i) {
            const QTreeWidgetItem *item = window.lvSamples->topLevelItem(i);
            EXPECT_EQ(item->text(0), QString::number(i + 1));
            EXPECT_EQ(item->text(1).toStdString(), project.Samples.GetItem(i)->GetDisplayName(false));
            EXPECT_EQ(item->foreground(1).color(), model.GetUnit(i)->IsGoodSample() ? QColor(Qt::black) : QColor(Qt::gray))
                << "unit " << i << " scores " << model.GetUnit(i)->QualityScore;
        }
        // A disabled sample has a unit and a list entry but no lane.
        EXPECT_EQ(window.GelImage->GetLaneCount(), 8);
        EXPECT_EQ(window.GetCurrentUnit(), model.GetUnit(0));
        EXPECT_EQ(window.ChartFrame->GetData(), model.GetUnit(0));

        // The gel takes a quarter of the middle column.
        const int middle = window.Splitter2->height() - window.Splitter2->handleWidth();
        EXPECT_NEAR(window.GelImage->height(), middle / 4, 2) << size.width();

        TTillingChartFrame &frame = *window.ChartFrame;
        // The expected heights come from the same function the form tests cover, fed with the
        // frame's real height, so this checks that the frame applies them and not the arithmetic
        // itself.
        const St_TillingChartHeights h = ArrangeTillingCharts(frame.height(), TillingSettings().TableHeightRatio, 0);
        EXPECT_EQ(frame.RefChart->height(), h.Reference);
        EXPECT_EQ(frame.Chart->height(), h.Sample);
        EXPECT_EQ(frame.MutChart->height(), h.Mutation);
        EXPECT_LT(frame.RefChart->y(), frame.Chart->y());
        EXPECT_LT(frame.Chart->y(), frame.MutChart->y());
        EXPECT_LT(frame.MutChart->y(), frame.grdPeakTable->y());
        // One title row plus one row per peak, but no fewer than two: a unit with 0 peaks would
        // give 1, and max raises it to 2, which leaves an empty row under the titles.
        EXPECT_EQ(frame.grdPeakTable->rowCount(), std::max(2, model.GetUnit(0)->Peaks.GetCount() + 1));
        EXPECT_EQ(frame.MutChart->Model().GetTitle().toStdString(),
                  "Mutation Chart: " + project.Samples.GetItem(0)->GetDisplayName(false));
        // The mutation chart shows at least -500 to 500.
        EXPECT_LE(frame.MutChart->Model().LeftAxis().GetMinimum(), -500);
        EXPECT_GE(frame.MutChart->Model().LeftAxis().GetMaximum(), 500);

        // Selecting a list item re-targets the one chart frame.
        window.lvSamples->setCurrentItem(window.lvSamples->topLevelItem(2));
        EXPECT_EQ(window.GetCurrentUnit(), model.GetUnit(2));
        EXPECT_EQ(frame.GetData(), model.GetUnit(2));
        window.lvSamples->setCurrentItem(window.lvSamples->topLevelItem(0));

        int peakRows = 0;
        for (ClTillingUnit *unit : model.GetVector())
            for (const St_TillingPeak *peak : unit->Peaks.GetVector())
                peakRows += peak->Deleted ? 0 : 1;
        EXPECT_GE(window.ReportFrame->GetReport().Grid.GetRowCount(), 2);
        // A lower bound is all that can be said here: units without peaks may add note rows to the
        // rows of the peaks and the title row.
        EXPECT_GE(window.ReportFrame->GetReport().Grid.GetRowCount(), peakRows + 1);
        EXPECT_EQ(window.ReportFrame->GetReport().GetDefaultFileName(), folder.File("run12_TillingReport"));
        const std::string name = "tilling_window_" + std::to_string(size.width()) + "x" + std::to_string(size.height());
        SaveScreenshot(window, name.c_str());
    }
}

TEST_F(TillingWindowTest, PeakEditsReachTheTableAndTheReport)
{
    TDlgTilling window(model, project);
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    ClTillingUnit *unit = model.GetUnit(0);
    const int before = unit->Peaks.GetCount();
    // Taken before the edit, as the expected number of report rows is worked out from it below.
    const int reportRows = window.ReportFrame->GetReport().Grid.GetRowCount();
    // Adding on a flat stretch takes the highest column within 0.5 bp and tags it "Added".
    window.ChartFrame->AddPeakAt(0, 250.0);
    ASSERT_EQ(unit->Peaks.GetCount(), before + 1);
    St_TillingPeak *added = window.ChartFrame->GetSelectedPeak();
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(added->Comment, "[<Added>]");
    EXPECT_NEAR(added->Size, 250.0, 0.5);
    // The title row, the peaks that were there and the new one: before + 2.
    EXPECT_EQ(window.ChartFrame->grdPeakTable->rowCount(), before + 2);
    // A unit without peaks already has a row for its note, and the first peak takes that row's
    // place, so the count stays the same. With at least one peak before, the new one adds a row.
    const int expectedRows = before == 0 ? reportRows : reportRows + 1;
    EXPECT_EQ(window.ReportFrame->GetReport().Grid.GetRowCount(), expectedRows);
    EXPECT_GT(window.ReportFrame->GetReport().RowOfPeak(added), 0);
    // The added peak is hit at its own pixel and, once deleted, leaves the report.
    const ClChartAxis &axis = window.ChartFrame->MutChart->Model().BottomAxis();
    // Three pixels beside the peak still hit it, so HitPeak works with a tolerance and not with
    // the exact column.
    EXPECT_EQ(window.ChartFrame->HitPeak(axis.CalcPosValue(added->Size) + 3), added);
    // Deleting only marks the peak, so the pointer stays valid and can be passed to UndeletePeak
    // afterwards.
    window.ChartFrame->DeletePeak(added);
    EXPECT_TRUE(added->Deleted);
    EXPECT_EQ(window.ReportFrame->GetReport().RowOfPeak(added), -1);
    window.ChartFrame->UndeletePeak(added);
    EXPECT_STREQ(added->Comment, "[<Added>]");
    EXPECT_GT(window.ReportFrame->GetReport().RowOfPeak(added), 0);
    // Outside the trace nothing is added.
    window.ChartFrame->AddPeakAt(0, 5000.0);
    EXPECT_EQ(unit->Peaks.GetCount(), before + 1);
}

// A re-run replaces the peaks but works on the same unit objects, so the unit pointer taken before
// it can be compared afterwards. The added peak must be gone, because edits belong to the run they
// were made in.
TEST_F(TillingWindowTest, AReRunKeepsTheUnitsAndTheCurrentUnitAndDropsPeakEdits)
{
    // This fixture does not restore the dialog hooks itself, so the test keeps a copy and puts it
    // back right after the re-run.
    const St_TillingDialogs saved = TillingDialogs();
    TDlgTilling window(model, project);
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    window.lvSamples->setCurrentItem(window.lvSamples->topLevelItem(4));
    ClTillingUnit *unit = model.GetUnit(4);
    const int before = unit->Peaks.GetCount();
    window.ChartFrame->AddPeakAt(0, 300.0);
    ASSERT_EQ(unit->Peaks.GetCount(), before + 1);

    int asked = 0;
    TillingDialogs().Options = [&](St_TillingOption &options, int dyeCount, QWidget *) {
        ++asked;
        EXPECT_EQ(dyeCount, project.Samples.DyeCount);
        options.MinPeakSNRatio = 1000; // nothing passes
        return true;
    };
    window.tbSettingsClick();
    TillingDialogs() = saved;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(model.GetCount(), 9);
    EXPECT_EQ(window.GetCurrentUnit(), unit);
    EXPECT_EQ(window.ChartFrame->GetData(), unit);
    for (ClTillingUnit *u : model.GetVector())
        for (const St_TillingPeak *peak : u->Peaks.GetVector())
            EXPECT_GE(peak->SNRatio, 1000) << "a peak of the first run or an edit is left";
    // Every unit without peaks keeps a row.
    EXPECT_EQ(window.ReportFrame->GetReport().Grid.GetRowCount(), 10);
    EXPECT_EQ(window.GelImage->GetLaneCount(), 8);

    // The gel button hides and shows the gel.
    window.btnGelImage->trigger();
    EXPECT_FALSE(window.GelImage->isVisible());
    window.btnGelImage->trigger();
    EXPECT_TRUE(window.GelImage->isVisible());
}

TEST_F(TillingWindowTest, TheToolBarSetsTheAxesFromTheKeptRangesAndShowsTheDyes)
{
    // The first case expects the built-in ranges, so ranges kept by an earlier test have to be
    // cleared first.
    TillingSettings() = St_TillingSettings();
    // The runs of the fixture are added to the list directly; a loaded project has its dye count.
    project.Samples.DyeCount = 5;
    TDlgTilling window(model, project);
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    TTillingToolBarFrame &bar = *window.ToolBarFrame;
    // The trace commands and the all-colour browser are hidden.
    for (QAction *action : bar.ToolBar()->actions()) {
        for (const char *hidden : {"Spike Removal", "Smooth", "Baseline Subtraction", "Browse by All Color"}) {
            if (action->text() == hidden) {
                EXPECT_FALSE(action->isVisible()) << hidden;
            }
        }
    }
    QAction *setAxis = nullptr;
    for (QMenu *menu : bar.findChildren<QMenu *>())
        for (QAction *action : menu->actions())
            if (action->text() == "Set Axis Ranges")
                setAxis = action;
    ASSERT_NE(setAxis, nullptr);

    // The cases run in order on one window and depend on each other: each dialog must open with
    // the ranges the last confirmed case left, and the cancelled case compares the axes with those
    // of the pass before it.
    struct Case {
        bool autoYBefore;
        St_AxisRanges answer;
        bool confirm;
        St_AxisRanges shown; // what the dialog opens with
    };
    const Case cases[] = {
        // Nothing stored: 80 to 940 and -100 to 1000; Y clear turns "Auto Fit Y" on and sets only X.
        {true, {100, 600, -50, 800, false}, true, {80, 940, -100, 1000, false}},
        // The confirmed values come back next time; Y set fixes every chart's Y.
        {false, {120, 500, -200, 900, true}, true, {100, 600, -50, 800, true}},
        // Cancel changes nothing.
        {false, {1, 2, 3, 4, true}, false, {120, 500, -200, 900, true}},
    };
    double xFrom = 0, xTo = 0, yFrom = 0, yTo = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer.XFrom << " " << c.confirm);
        // The dialog's SetY opens as the opposite of "Auto Fit Y" and not as last confirmed. The
        // second case shows this: the first answer had SetY false, but with automatic Y off the
        // dialog opens with it true.
        bar.SetAutoY(c.autoYBefore);
        St_AxisRanges shown;
        // The hook records what it was given before overwriting it, and it overwrites even when it
        // will answer false, so a cancelled dialog whose values leaked through would show in the
        // axes.
        bar.SetAxisDialog([&](St_AxisRanges &r) {
            shown = r;
            r = c.answer;
            return c.confirm;
        });
        setAxis->trigger();
        EXPECT_EQ(shown.XFrom, c.shown.XFrom);
        EXPECT_EQ(shown.XTo, c.shown.XTo);
        EXPECT_EQ(shown.YFrom, c.shown.YFrom);
        EXPECT_EQ(shown.YTo, c.shown.YTo);
        EXPECT_EQ(shown.SetY, c.shown.SetY);
        // X is read from the sample chart and Y from the mutation chart, which has its own minimum
        // range when Y is automatic.
        const ClChartAxis &x = window.ChartFrame->Chart->Model().BottomAxis();
        const ClChartAxis &y = window.ChartFrame->MutChart->Model().LeftAxis();
        if (c.confirm) {
            EXPECT_EQ(bar.AutoYItem()->isChecked(), !c.answer.SetY);
            EXPECT_DOUBLE_EQ(x.GetMinimum(), c.answer.XFrom);
            EXPECT_DOUBLE_EQ(x.GetMaximum(), c.answer.XTo);
            if (c.answer.SetY) {
                EXPECT_DOUBLE_EQ(y.GetMinimum(), c.answer.YFrom);
                EXPECT_DOUBLE_EQ(y.GetMaximum(), c.answer.YTo);
            } else {
                // Automatic Y keeps the mutation chart's -500 to 500 at least.
                EXPECT_LE(y.GetMinimum(), -500);
            }
        } else {
            EXPECT_DOUBLE_EQ(x.GetMinimum(), xFrom);
            EXPECT_DOUBLE_EQ(x.GetMaximum(), xTo);
            EXPECT_DOUBLE_EQ(y.GetMinimum(), yFrom);
            EXPECT_DOUBLE_EQ(y.GetMaximum(), yTo);
        }
        // Kept for the next pass, where a cancelled dialog must leave the axes exactly here.
        xFrom = x.GetMinimum();
        xTo = x.GetMaximum();
        yFrom = y.GetMinimum();
        yTo = y.GetMaximum();
    }
    // The confirmed ranges are kept under "SetAxis_*".
    ClIniFile ini(folder.File("axis.ini"));
    ASSERT_TRUE(TillingSettings().WriteToIni(ini));
    // 120 and 900 belong to the second case, the last one confirmed. The cancelled third case
    // would have stored 1 and 4.
    EXPECT_EQ(ini.ReadInteger("Tilling", "SetAxis_MinX", 0), 120);
    EXPECT_EQ(ini.ReadInteger("Tilling", "SetAxis_MaxY", 0), 900);

    // Zooming in halves the size range about its middle, zooming out doubles it.
    for (QAction *action : bar.ToolBar()->actions()) {
        // The size axis stands at 120 to 500, which has its middle at 310 and a span of 380. Half
        // the span is 190, so the new range is 310 - 95 = 215 to 310 + 95 = 405.
        if (action->text() == "Zoom In") {
            action->trigger();
            EXPECT_DOUBLE_EQ(window.ChartFrame->Chart->Model().BottomAxis().GetMinimum(), 215);
            EXPECT_DOUBLE_EQ(window.ChartFrame->Chart->Model().BottomAxis().GetMaximum(), 405);
        }
    }
    // Taking dyes 1 and 3 off the dye menu leaves the second dye's trace.
    bar.DyeItem(0)->trigger();
    // DyeItem counts from 0, so items 0 and 2 are the first and third dye.
    bar.DyeItem(2)->trigger();
    QApplication::processEvents();
    int active = 0;
    for (int s = 0; s < window.ChartFrame->Chart->Model().GetSeriesCount(); ++s)
        active += window.ChartFrame->Chart->Model().GetSeries(s)->IsActive() ? 1 : 0;
    EXPECT_EQ(active, 1);
    // The settings outlive the window and this fixture does not reset them, so the confirmed
    // ranges are cleared by hand for the tests that follow.
    TillingSettings() = St_TillingSettings();
}

// Creating the window makes its report frame the current one, and destroying it puts back
// whichever frame was current before. The inner block exists to end the window's life while the
// previous frame is still there to be restored.
TEST_F(TillingWindowTest, TheWindowIsTheCurrentReportWhileOpenAndRestoresThePreviousOne)
{
    TTillingReportFrame previous;
    CurrentReportFrame = &previous;
    {
        TDlgTilling window(model, project);
        EXPECT_EQ(CurrentReportFrame, window.ReportFrame);
        EXPECT_EQ(CurrentTillingReportFrame, window.ReportFrame);
        window.resize(1600, 1000);
        window.show();
        QApplication::processEvents();
        // A peak added in the chart reaches the current report, whose row of it becomes current.
        window.ChartFrame->AddPeakAt(0, 250.0);
        St_TillingPeak *added = window.ChartFrame->GetSelectedPeak();
        ASSERT_NE(added, nullptr);
        // Adding a peak has to rebuild the report first and then select the row, since the peak
        // has no row number until the rebuild.
        EXPECT_EQ(window.ReportFrame->grdReport->currentIndex().row(), window.ReportFrame->GetReport().RowOfPeak(added));
    }
    EXPECT_EQ(CurrentTillingReportFrame, nullptr);
    EXPECT_EQ(CurrentReportFrame, &previous);
    // The previous frame is a local object, so the global pointer is cleared before it goes out of
    // scope.
    CurrentReportFrame = nullptr;
}

// Labels that would overlap move down to further rows, each joined to the plot by a line in its
// dye colour. The three cases cover the normal font, the larger font and a limit of one row, and
// everything is measured on the painted image and the chart's own axis.
TEST_F(TillingWindowTest, PeakLabelsStandInRowsWithDyeLinesAndTheirFont)
{
    // A failing ASSERT returns from the test at once, so the changed label settings are put back
    // by a destructor and not by lines at the end.
    struct St_Restore {
        int Layers = FragConfig.MaxAlleleLabelLayer;
        bool Larger = FragConfig.IsAlleleLabelLarger;
        ~St_Restore()
        {
            FragConfig.MaxAlleleLabelLayer = Layers;
            FragConfig.IsAlleleLabelLarger = Larger;
        }
    } restore;
    // The unit with the most peaks, each peak shown at its own label.
    ClTillingUnit *unit = model.GetUnit(0);
    for (ClTillingUnit *u : model.GetVector())
        if (u->Peaks.GetCount() > unit->Peaks.GetCount())
            unit = u;
    // Two more peaks 1 bp apart force a second row at any width.
    TTillingChartFrame frame;
    frame.resize(900, 700);
    frame.SetData(unit);
    frame.AddPeakAt(0, 300.0);
    frame.AddPeakAt(0, 301.0);
    // Three peaks are the least the checks need, as each pass expects at least three labels.
    ASSERT_GE(unit->Peaks.GetCount(), 3);
    ClChart &chart = *frame.MutChart;
    struct Case {
        int maxLayers;
        bool larger;
    };
    double margins[2] = {};
    for (const Case c : {Case{10, false}, Case{10, true}, Case{1, false}}) {
        SCOPED_TRACE(testing::Message() << c.maxLayers << " " << c.larger);
        FragConfig.MaxAlleleLabelLayer = c.maxLayers;
        FragConfig.IsAlleleLabelLarger = c.larger;
        // A settings change shows from the next paint on.
        chart.grab();
        // The first grab lets the chart take up the new settings, and pending events are then
        // handled. The image that is measured comes from the second grab, so it shows the settled
        // layout.
        QApplication::processEvents();
        const QImage image = chart.grab().toImage();
        const St_PlotRect plot = chart.Model().GetPlotRect();
        const ClChartAxis &axis = chart.Model().BottomAxis();
        // One entry per peak, in the order of the unit's list; a negative row means the peak has
        // no label.
        const std::vector<int> &rows = frame.LabelRows();
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(unit->Peaks.GetCount()));
        int labelled = 0, maxRow = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const St_TillingPeak *peak = unit->Peaks.GetItem(static_cast<int>(i));
            // A peak exactly on the edge of the visible range counts as outside and gets no label,
            // and neither does a peak of a hidden channel.
            const bool inside = peak->Size > axis.GetMinimum() && peak->Size < axis.GetMaximum();
            EXPECT_EQ(rows[i] >= 0, inside && frame.IsShown(peak->Channel)) << peak->Size;
            if (rows[i] < 0)
                continue;
            ++labelled;
            maxRow = std::max(maxRow, rows[i]);
            // The line from the plot's bottom edge to the box is in the dye colour.
            const int x = plot.Left + static_cast<int>((peak->Size - axis.GetMinimum()) * plot.Width() /
                                                       (axis.GetMaximum() - axis.GetMinimum()));
            // The pixel just below the plot's bottom edge lies outside the traces, so a dye colour
            // found there comes from the label's line.
            EXPECT_EQ(image.pixelColor(x, plot.Bottom + 1), ToQColor(DyeColorTable[peak->Channel])) << peak->Size;
        }
        EXPECT_GE(labelled, 3);
        if (c.maxLayers == 1) {
            // When the peaks need more rows than allowed, all labels go to row 0 and may overlap,
            // which is why the overlap check is left to the other cases.
            EXPECT_EQ(maxRow, 0) << "more rows than allowed fall back to one row";
        } else {
            EXPECT_GE(maxRow, 1) << "labels 1 bp apart do not share a row";
            // No two labels of a row overlap.
            const QFont font = [&] {
                QFont f = QApplication::font();
                f.setPointSize(FragConfig.AlleleLabelFont.Size + (c.larger ? 2 : 0));
                return f;
            }();
            const QFontMetrics metrics(font);
            // There can be no more rows than labels, so one slot per label is enough. A first
            // value of -1 marks a row that has no label yet.
            std::vector<std::pair<int, int>> lastInRow(rows.size(), {-1, 0});
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i] < 0)
                    continue;
                const St_TillingPeak *peak = unit->Peaks.GetItem(static_cast<int>(i));
                const int x = plot.Left + static_cast<int>((peak->Size - axis.GetMinimum()) * plot.Width() /
                                                           (axis.GetMaximum() - axis.GetMinimum()));
                // The box is the text's width plus 4 pixels of padding.
                const int width = metrics.horizontalAdvance(QString::fromStdString(peak->GetSizeText(false))) + 4;
                std::pair<int, int> &last = lastInRow[static_cast<std::size_t>(rows[i])];
                if (last.first >= 0) {
                    EXPECT_GE(x - width / 2, last.second) << "row " << rows[i] << " at " << peak->Size;
                }
                // The right edge is worked out as left edge plus width, not as x plus half the
                // width, so that odd widths come out right: a width of 31 reaches 15 pixels to the
                // left and 16 to the right.
                last = {x, x - width / 2 + width};
            }
        }
        // The bottom margin leaves room for every row below the plot.
        const int boxHeight = QFontMetrics([&] {
                                  QFont f = QApplication::font();
                                  f.setPointSize(FragConfig.AlleleLabelFont.Size + (c.larger ? 2 : 0));
                                  return f;
                              }()).height() + 2;
        // Every row takes its box height plus one pixel of gap. With boxes 16 pixels high and
        // labels in rows 0 and 1, at least 2 * 17 = 34 pixels are needed below the plot.
        EXPECT_GE(chart.height() - plot.Bottom, (maxRow + 1) * (boxHeight + 1)) << "rows below the plot";
        if (c.maxLayers == 10)
            margins[c.larger ? 1 : 0] = chart.Model().GetMarginBottom();
    }
    EXPECT_GT(margins[1], margins[0]) << "the larger label font needs taller rows";
}

// Dragging the handle stores the table's share of the height as a ratio in the program's settings.
// The charts then divide the rest as before, and later windows open with the stored ratio at
// whatever size they have.
TEST_F(TillingWindowTest, TheSplitterBetweenChartsAndTableKeepsItsRatio)
{
    TillingSettings() = St_TillingSettings();
    // The settings are not reset between the two sizes, so the second window starts from the ratio
    // dragged in the first and the drag has to work from there as well.
    for (const QSize size : {QSize(1600, 1000), QSize(940, 640)}) {
        TDlgTilling window(model, project);
        window.resize(size);
        window.show();
        QApplication::processEvents();
        TTillingChartFrame &frame = *window.ChartFrame;
        // Peaks 1 bp apart stand in label rows (added once: both windows show the same model).
        if (size.width() == 1600)
            for (double bp : {300.0, 301.0, 302.0})
                frame.AddPeakAt(0, bp);
        ASSERT_EQ(frame.Splitter1->count(), 2);
        EXPECT_EQ(frame.Splitter1->widget(1), frame.grdPeakTable);
        const float before = TillingSettings().TableHeightRatio;
        // Drag the handle 60 pixels up: the table grows.
        QSplitterHandle *handle = frame.Splitter1->handle(1);
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        const int tableBefore = frame.grdPeakTable->height();
        // The events go straight to the splitter's handle. The held buttons are passed separately
        // because the handle follows a move only while the left button is down, and on release no
        // button is held any more.
        const auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            QMouseEvent event(type, QPointF(at), handle->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
        send(QEvent::MouseMove, grip - QPoint(0, 60), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, grip - QPoint(0, 60), Qt::NoButton);
        QApplication::processEvents();
        // The table should grow by the dragged distance; the 3 pixels allow for rounding when the
        // height becomes a ratio and then whole pixels again.
        EXPECT_NEAR(frame.grdPeakTable->height(), tableBefore + 60, 3) << size.width();
        const float after = TillingSettings().TableHeightRatio;
        EXPECT_GT(after, before);
        // The three charts take whole pixels of their shares; the table the rest.
        EXPECT_NEAR(after * frame.height(), frame.grdPeakTable->height() + frame.Splitter1->handleWidth(), 3);
        // The charts keep their shares of the rest.
        const St_TillingChartHeights h = ArrangeTillingCharts(frame.height(), after, 0);
        EXPECT_EQ(frame.RefChart->height(), h.Reference);
        EXPECT_EQ(frame.MutChart->height(), h.Mutation);
        const std::string name =
            "tilling_window_rows_" + std::to_string(size.width()) + "x" + std::to_string(size.height());
        SaveScreenshot(window, name.c_str());
    }
    // A new window opens with the kept ratio.
    const float kept = TillingSettings().TableHeightRatio;
    TDlgTilling window(model, project);
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    // The table and the handle together make up the kept share, so both are added before
    // comparing.
    EXPECT_NEAR(window.ChartFrame->grdPeakTable->height() + window.ChartFrame->Splitter1->handleWidth(),
                kept * window.ChartFrame->height(), 2);
    TillingSettings() = St_TillingSettings();
}

TEST_F(TillingWindowTest, HiddenDyesAndTheStandardsRowOfferNoAddPeak)
{
    TTillingChartFrame frame;
    frame.resize(900, 700);
    ClTillingUnit *unit = model.GetUnit(1);
    frame.SetData(unit);
    struct Case {
        bool flags[5];
        bool items[5];
    };
    // Dyes 0 to 2 follow their flags, while 3 and 4 offer no item in either case, even when their
    // flag is true.
    const Case cases[] = {
        {{true, true, true, true, true}, {true, true, true, false, false}},
        {{false, true, false, true, false}, {false, true, false, false, false}},
    };
    for (const Case &c : cases) {
        frame.ShowChannels(c.flags, 5);
        for (int d = 0; d < 5; ++d)
            EXPECT_EQ(frame.AddPeakItem(d)->isVisible(), c.items[d]) << "dye " << d;
    }
    // The standard's row, even when asked for, takes no peak.
    const int before = unit->Peaks.GetCount();
    // The refusal is also in AddPeakAt itself and not only in the hidden menu items, so a caller
    // that skips the menu cannot add a peak there either.
    frame.AddPeakAt(3, 250.0);
    frame.AddPeakAt(0, 250.0); // hidden by the last case
    EXPECT_EQ(unit->Peaks.GetCount(), before);
    // The same size on the one dye that is shown and allowed does add a peak, which proves that
    // 250 is a valid place and that the two calls above failed because of their dye.
    frame.AddPeakAt(1, 250.0);
    EXPECT_EQ(unit->Peaks.GetCount(), before + 1);
}

TEST_F(TillingWindowTest, TheMouseReadOutAndTheZoomFollowTheCharts)
{
    TDlgTilling window(model, project);
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    TTillingChartFrame &frame = *window.ChartFrame;
    for (ClChart *chart : {frame.RefChart, frame.Chart, frame.MutChart}) {
        const St_PlotRect plot = chart->Model().GetPlotRect();
        // The middle of the plot is well inside it, so the position is sure to give a read-out.
        const QPoint at((plot.Left + plot.Right) / 2, (plot.Top + plot.Bottom) / 2);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), chart->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(chart, &move);
        // The read-out is size and intensity joined by a slash, and it is empty for a chart the
        // mouse is not over.
        const QStringList parts = frame.PositionText(chart).split('/');
        ASSERT_EQ(parts.size(), 2) << chart->objectName().toStdString();
        EXPECT_NEAR(parts[0].toDouble(), chart->Model().BottomAxis().PixelToValue(at.x()), 0.2);
        // Span divided by plot height is the value of one pixel. The allowance is that plus 1, for
        // the rounding of the printed number.
        EXPECT_NEAR(parts[1].toDouble(), chart->Model().LeftAxis().PixelToValue(at.y()),
                    chart->Model().LeftAxis().GetSpan() / plot.Height() + 1);
        // The cross-hair is drawn over the chart.
        bool crossHair = false;
        for (const auto &[layer, items] : chart->Model().GetOverlays())
            crossHair = crossHair || !items.empty();
        EXPECT_TRUE(crossHair) << chart->objectName().toStdString();
        // Only the chart under the mouse reads out.
        for (const ClChart *other : {frame.RefChart, frame.Chart, frame.MutChart})
            if (other != chart) {
                // The mouse moves from chart to chart without a leave event, so a read-out has to
                // end when another chart gets the move.
                EXPECT_TRUE(frame.PositionText(other).isEmpty()) << other->objectName().toStdString();
            }
    }
    // Zooming a chart takes the others and the controller's range with it.
    ClChartController *controller = window.GelImage->GetController();
    ASSERT_NE(controller, nullptr);
    // Only the mutation chart's model is zoomed here; the other charts and the gel's controller
    // have to follow through their links.
    ASSERT_TRUE(frame.MutChart->Model().ZoomPercent(200));
    const ClChartAxis &axis = frame.MutChart->Model().BottomAxis();
    float from = 0, to = 0;
    controller->GetXRange(from, to);
    // The controller hands out floats while the axis works in doubles, so the axis value is
    // narrowed before comparing.
    EXPECT_FLOAT_EQ(from, static_cast<float>(axis.GetMinimum()));
    EXPECT_FLOAT_EQ(to, static_cast<float>(axis.GetMaximum()));
    EXPECT_DOUBLE_EQ(frame.RefChart->Model().BottomAxis().GetMinimum(), axis.GetMinimum());
    SaveScreenshot(window, "tilling_window_zoomed_1600x1000");
}

// A main of its own is needed to add the Qt environment before the tests run; GoogleTest takes
// ownership of that object. The test defined below still runs, because tests register themselves
// during static initialisation, before main starts.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("tilling_gui_tests"));
    return RUN_ALL_TESTS();
}

namespace {

// The leftmost and rightmost columns of a cell's image that hold a pixel
// other than the cell's background (its top-left pixel); -1 when none do.
std::pair<int, int> InkColumns(const QImage &image, const QRect &cell)
{
    // The cell's corner is taken as background, so this works on white, black and button-coloured
    // cells alike, as long as no text reaches the corner.
    const QRgb back = image.pixel(cell.topLeft());
    int first = -1, last = -1;
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (image.pixel(x, y) != back) {
                // Columns are scanned from left to right: the first one with ink sets the left
                // edge once, and each later one moves the right edge. One differing pixel settles
                // a column, so the scan goes on to the next.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

// The peak table keeps its header row and "No." column in place while it
// scrolls; in every cell a text narrower than the cell is centred, a wider one
// starts 1 pixel in; the selected row's data cells are inverted on black, its
// fixed "No." cell is not.
TEST_F(TillingWindowTest, ThePeakTableFixesItsHeadersCentresItsTextsAndInvertsTheSelection)
{
    for (const QSize size : {QSize(1600, 1000), QSize(940, 640)}) {
        SCOPED_TRACE(size.width());
        TDlgTilling window(model, project);
        window.resize(size);
        window.show();
        QApplication::processEvents();
        TTillingChartFrame &frame = *window.ChartFrame;
        // An added peak's comment is wider than its cell.
        frame.AddPeakAt(0, 250.0);
        St_TillingPeak *added = frame.GetSelectedPeak();
        ASSERT_NE(added, nullptr);
        QTableWidget *table = frame.grdPeakTable;
        int row = -1;
        // The row is found by the peak pointer kept in the "No." cell's user data, as the row
        // number depends on how many peaks the analysis found.
        for (int r = 1; r < table->rowCount(); ++r)
            if (table->item(r, 0) && table->item(r, 0)->data(Qt::UserRole).value<void *>() == added)
                row = r;
        ASSERT_GT(row, 0);
        table->setCurrentCell(row, 3);
        // Scrolling the row to the bottom edge keeps it clear of the fixed title row, which covers
        // the top of the grid.
        table->scrollToItem(table->item(row, 3), QAbstractItemView::PositionAtBottom);
        table->horizontalScrollBar()->setValue(0);
        QApplication::processEvents();
        // The table with its fixed views over the grid: the header row at the
        // top, the "No." column at the left.
        const QImage image = table->grab().toImage();
        const QPoint origin = table->viewport()->pos();
        // The grid's own rectangle for row 0 or column 0 moves with scrolling, but what is seen
        // there is the fixed view. Those cells are moved back to the top or left edge, and the
        // result is shifted from viewport to table coordinates to match the image.
        const auto cellOf = [&](int r, int c) {
            QRect cell = table->visualRect(table->model()->index(r, c));
            if (r == 0)
                cell.moveTop(0);
            if (c == 0)
                cell.moveLeft(0);
            return cell.translated(origin);
        };
        const struct {
            int row, col;
            bool selected;
        } cases[] = {{0, 0, false},  {0, 2, false},  {0, 6, false}, {0, 7, false}, {row, 0, false},
                     {row, 1, true}, {row, 2, true}, {row, 5, true}, {row, 7, true}};
        const QColor button = table->palette().color(QPalette::Button);
        int wide = 0, narrow = 0;
        for (const auto &c : cases) {
            const QString text = table->item(c.row, c.col)->text();
            SCOPED_TRACE(text.toStdString());
            const QRect cell = cellOf(c.row, c.col);
            // Reading pixels outside the image would give invalid colours, so a cell that is not
            // fully in view stops the test here.
            ASSERT_TRUE(image.rect().contains(cell));
            const bool fixed = c.row == 0 || c.col == 0;
            // The title row and the "No." column keep the button colour even in the selected row;
            // only data cells turn black.
            EXPECT_EQ(image.pixelColor(cell.topLeft()), fixed ? button : c.selected ? QColor(Qt::black) : QColor(Qt::white));
            const auto [first, last] = InkColumns(image, cell);
            ASSERT_GE(first, 0);
            // A text exactly as wide as its cell counts as wide, since there is no room left to
            // centre it.
            if (table->fontMetrics().horizontalAdvance(text) >= cell.width()) {
                ++wide;
                EXPECT_LE(first - cell.left(), 2);
            } else {
                ++narrow;
                // Centred text leaves equal gaps on both sides; 2 pixels allow for odd widths and
                // the blank edges of letters.
                EXPECT_NEAR(first - cell.left(), cell.right() - last, 2);
            }
        }
        // Both counters must have moved, or one of the two placement rules would have gone
        // unchecked at this window size.
        EXPECT_GT(wide, 0);
        EXPECT_GT(narrow, 0);
        // The "Dye" cell of the selected row: the dye colour inverted.
        const QColor dye = ToQColor(DyeColorTable[added->Channel]);
        // Each colour channel is subtracted from 255, so a pure blue of (0, 0, 255) would appear
        // as yellow, (255, 255, 0).
        const QColor inverted(255 - dye.red(), 255 - dye.green(), 255 - dye.blue());
        bool found = false;
        const QRect dyeCell = cellOf(row, 1);
        for (int x = dyeCell.left(); x < dyeCell.right() && !found; ++x)
            for (int y = dyeCell.top(); y < dyeCell.bottom() && !found; ++y)
                found = image.pixelColor(x, y) == inverted;
        EXPECT_TRUE(found) << "text in " << inverted.name().toStdString();

        // Scrolled to the far corner, the header row and the "No." column stay in view.
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        int shown = 0;
        for (QTableView *view : table->findChildren<QTableView *>()) {
            if (!view->isVisible())
                continue;
            ++shown;
            EXPECT_EQ(view->geometry().topLeft(), table->viewport()->geometry().topLeft());
            // The fixed views are told apart by size: the title view is as high as row 0, the
            // "No." view is as wide as column 0, and the corner view is both.
            const bool rows = view->height() == table->rowHeight(0), cols = view->width() == table->columnWidth(0);
            EXPECT_TRUE(rows || cols);
            // Beside the last row and column the grid shows, it shows the
            // header row, the "No." column or, in the corner, both.
            const int lastRow = table->rowCount() - 1, lastCol = table->columnCount() - 1;
            // The probe point lies 2 pixels inside a cell. The title view is probed at the last
            // column, the "No." view at the last row and the corner near its origin, so the
            // expected cells are (0, lastCol), (lastRow, 0) and (0, 0).
            const QPoint end(rows && !cols ? table->columnViewportPosition(lastCol) + 2 : 2,
                             cols && !rows ? table->rowViewportPosition(lastRow) + 2 : 2);
            const QModelIndex at = view->indexAt(end);
            EXPECT_EQ(at.row(), rows ? 0 : lastRow);
            EXPECT_EQ(at.column(), cols ? 0 : lastCol);
        }
        // The title row, the "No." column and the corner where they meet make three visible views.
        EXPECT_EQ(shown, 3);
        const std::string name = "tilling-peak-table_" + std::to_string(size.width()) + "x" + std::to_string(size.height());
        table->verticalScrollBar()->setValue(0);
        table->horizontalScrollBar()->setValue(0);
        QApplication::processEvents();
        SaveScreenshot(window, name.c_str());
    }
}
