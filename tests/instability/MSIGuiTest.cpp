// The MSI module in its forms over the shared Identifiler runs: the action
// and the entry, the window's tree, chart and report, the group-file warning,
// the default group with a run whose size call failed, "Set as Reference",
// the keys and the dialogs' checks; screenshots at both sizes.

#include "tracecompare/IdentifilerRuns.h"

#include "app/project/Project.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "moduleseam/Module.h"
#include "tests/modules/ModuleActions.h"
#include "modules/instability/msi/MSIForms.h"
#include "modules/instability/msi/MSISettings.h"
#include "modules/instability/msi_qt/DlgMSIAnalysis.h"
#include "modules/instability/msi/MSIReport.h"
#include "modules/instability/msi_qt/MSIChartFrame.h"
#include "modules/instability/msi_qt/MSIDialogs.h"
#include "modules/instability/msi_qt/MSIModule.h"
#include "modules/instability/msi_qt/MSIReportFrame.h"
#include "modules/instability/msi_qt/MSIViewerFrame.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"
#include "views/chart/ChartModel.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/chart_qt/Chart.h"
#include "views/core/ChartController.h"
#include "views/ui/SampleToolBarFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// The environment is registered while static objects are initialised, so it is in place before the
// first test runs. GoogleTest takes ownership of it, which is why nothing deletes it here.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("msi_gui_tests"));

// The group files and the expected tree texts are both built from this name, so the tests don't
// depend on how a display name is composed.
std::string Name(const ClSample *s) { return s->GetDisplayName(true); }

// The four runs, a copy of the positive control and a run whose size call
// failed (disabled as the project disables it), in one project.
class MSIWindowTest : public ::testing::Test {
protected:
    // The runs are loaded once for all tests of the suite, so changes to a sample or to the
    // project stay for the tests that follow. The set and the window belong to a single test.
    static void SetUpTestSuite()
    {
        runs = new St_IdentifilerProject();
        // The order of adding fixes the indices used below: the four runs take 0 to 3, this copy
        // is 4 and the failed run 5.
        runs->AddRun("Positive Control.fsa", SampleType_Normal, "Positive Control copy.fsa", IdentifilerAnalysisType);
        ClSample *failed =
            runs->AddRun("../prt-cnv/no_peaks.fsa", SampleType_Normal, "no_peaks.fsa", IdentifilerAnalysisType);
        failed->Status.SizeCallScore = 0;
        failed->Status.Disabled = true;
        failed->Status.DisabledAutomatically = true;
        project = new ClProject;
        // Ownership of the samples passes to the project. The pointers left in runs are empty, so
        // deleting both objects later does not free a sample twice.
        for (std::unique_ptr<ClSample> &s : runs->Samples)
            project->Samples.Add(s.release());
        project->SetPanel(runs->Panel.get());
        project->FileName = "/data/msi run.bfp";
    }
    static void TearDownTestSuite()
    {
        // The project goes first because runs still owns the panel that the project was given.
        delete project;
        delete runs;
    }
    void SetUp() override
    {
        saved = MSIConfig();
        savedMLPA = MLPAConfig();
        // Tests start from the default MSI settings, whatever was in force before.
        const St_MSIConfig defaults;
        MSIConfig() = defaults;
    }
    void TearDown() override
    {
        // The window goes first, while the set and the project it was built on still exist and
        // before the settings are put back.
        window.reset();
        MSIConfig() = saved;
        MLPAConfig() = savedMLPA;
        // The replaced hooks capture local variables of a test by reference. They have to be gone
        // before another test can call them, as those variables no longer exist.
        MSIDialogs() = savedDialogs;
    }
    static ClSample *Sample(int i) { return project->Samples.GetItem(i); }
    static ClSample *Control() { return Sample(1); }
    static ClSample *Copy() { return Sample(4); }
    static ClSample *Failed() { return Sample(5); }

    // The stream is a temporary and closes at the end of its statement, so the text is on disk
    // before the path is returned. The file name is fixed: a second call in the same test
    // overwrites the first file.
    std::string WriteGroupFile(const std::string &text)
    {
        const std::string path = folder.File("groups.txt");
        std::ofstream(path) << text;
        return path;
    }
    // The group file goes into the options before the window is built from the set. Opening again
    // builds the new window first and destroys the old one after it, both on the same set. The
    // events are processed so that layout and painting are done before a test looks at the window.
    void Open(const std::string &groupFile, int width = 1600, int height = 1000)
    {
        set.Options.GroupFileName = groupFile;
        window = std::make_unique<TDlgMSIAnalysis>(nullptr, set, *project);
        window->resize(width, height);
        window->show();
        QApplication::processEvents();
    }
    // The single top node; its children are the groups, and a group's first child is the
    // reference.
    QTreeWidgetItem *Root() const { return window->treeSamples->topLevelItem(0); }
    // The chart is asked for anew at each use, so a test holds no pointer to a frame across a
    // change of the shown unit.
    TMSIChartFrame *Chart() const { return window->Viewer->MSIChart(0); }
    QString ChartTitle() const { return Chart()->TitlePanel()->findChildren<QLabel *>().front()->text(); }

    TempFolder folder;
    ClRecordingMessageSink messages;
    // Declared before the window, so that the window is destroyed first even if TearDown did not
    // reset it.
    ClMSISet set;
    std::unique_ptr<TDlgMSIAnalysis> window;
    St_MSIConfig saved;
    St_MLPAConfig savedMLPA;
    // Taken when the fixture is constructed, before a test body can replace a hook.
    St_MSIDialogs savedDialogs = MSIDialogs();

    static St_IdentifilerProject *runs;
    static ClProject *project;
};

St_IdentifilerProject *MSIWindowTest::runs = nullptr;
ClProject *MSIWindowTest::project = nullptr;

} // namespace

TEST_F(MSIWindowTest, TheActionRunsTheEntryOnlyWithAProjectAndAPanel)
{
    // The registry outlives this test, so the module is taken out again at the end.
    RegisterModule(RegisterMSIModule);
    // It keeps its own "MSI" section of the settings file.
    const std::vector<const St_SettingsSectionDef *> sections = RegisteredSettingsSections();
    EXPECT_TRUE(std::any_of(sections.begin(), sections.end(),
                            [](const St_SettingsSectionDef *section) { return section->Name == "MSI"; }));
    const St_ModuleAction *action = FindModuleAction("actMSIAnalysis");
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->Def.Caption, "MSI Analysis");
    EXPECT_EQ(action->Menu, "Applications");
    int asked = 0, shown = 0;
    // The hook captures this by reference, so setting it to true later turns the same hook from
    // cancel to accept.
    bool answer = false;
    MSIDialogs().Settings = [&](St_MSIOptions &, QWidget *) {
        ++asked;
        return answer;
    };
    MSIDialogs().Window = [&](ClMSISet &, ClProject &, QWidget *) { ++shown; };
    // An empty context has no project, so the action ends before it asks for settings.
    action->Run(St_ActionContext{});
    EXPECT_EQ(asked, 0);

    // The panel is checked before the settings dialog: there is an error message, the result is 0,
    // and the dialog has not been asked.
    ClProject noPanel;
    EXPECT_EQ(RunMSIAnalysis(noPanel), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "MSI analysis cannot run without a panel!");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(asked, 0);

    // A known value in the settings of the other analysis, looked at again after an accepted run.
    // The first run after it is cancelled in the settings dialog, so it returns 0 and opens no
    // window.
    MLPAConfig().MLPAMethod = 0;
    EXPECT_EQ(RunMSIAnalysis(*project), 0);
    EXPECT_EQ(shown, 0);
    answer = true;
    EXPECT_EQ(RunMSIAnalysis(*project), 1);
    EXPECT_EQ(shown, 1);
    // Storing the MSI options leaves the comparison record of the MLPA analysis alone.
    EXPECT_EQ(MLPAConfig().MLPAMethod, 0);

    // An exception from the window does not leave the entry. It becomes a message, and the result
    // stays 1 because the settings had been accepted.
    MSIDialogs().Window = [&](ClMSISet &, ClProject &, QWidget *) { throw std::runtime_error("window"); };
    messages.shown.clear();
    EXPECT_EQ(RunMSIAnalysis(*project), 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Unexpected error encountered!");
    UnregisterModule("MSI");
}

TEST_F(MSIWindowTest, GroupFileBuildsTheTreeTheChartAndTheReport)
{
    // Names are separated by tabs, and the first one on a line is the reference. The second line
    // names a reference that is not in the project, so it adds one to the warning's count and
    // gives no group, although its other sample exists.
    const std::string path = WriteGroupFile(">MSI groups\n" + Name(Control()) + "\t" + Name(Copy()) + "\t" +
                                            Name(Sample(0)) + "\n  missing.fsa\t" + Name(Copy()) + "\n");
    Open(path);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "1 samples in group file are not found in project.");
    EXPECT_EQ(messages.shown[0].caption, "Warning");

    QTreeWidgetItem *root = Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "Samples");
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem *group = root->child(0);
    EXPECT_EQ(group->text(0), "Group 1");
    ASSERT_EQ(group->childCount(), 3);
    EXPECT_EQ(group->child(0)->text(0).toStdString(), "REF: " + Name(Control()));
    EXPECT_EQ(group->child(1)->text(0).toStdString(), Name(Copy()));
    EXPECT_EQ(group->child(2)->text(0).toStdString(), Name(Sample(0)));
    EXPECT_TRUE(group->isExpanded());

    // The first compared sample is shown, its node raised to the open image.
    ASSERT_EQ(window->Viewer->GetChartCount(), 1);
    EXPECT_EQ(window->GetCurrentUnit()->GetSample(), Copy());
    // This role holds the node's image number as MSIUnitImage gives it: 4 for the compared sample
    // now open, 1 for the reference that is closed.
    EXPECT_EQ(group->child(1)->data(0, Qt::UserRole + 2).toInt(), 4);
    EXPECT_EQ(group->child(0)->data(0, Qt::UserRole + 2).toInt(), 1);
    EXPECT_EQ(ChartTitle().toStdString(), "S==> " + Name(Copy()));
    ClFastLineSeries *overlay = Chart()->OverlaySeries();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetColor(), QColor(247, 101, 101));
    EXPECT_GT(overlay->XValues().size(), 1000u);

    // Report: the reference row and the two samples.
    const ClReportGrid &grid = window->Report->GetReport().Grid;
    ASSERT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetText(0, 0), "1.C");
    EXPECT_EQ(grid.GetText(0, 1), "1.1");
    EXPECT_EQ(grid.GetText(0, 2), "1.2");
    // Columns 0 and 1 hold the row label and the sample name; the bins start at 2. Row 1 is a copy
    // of the reference run, so no bin may differ and all of them stay blank.
    for (int col = 2; col < grid.GetColCount(); ++col)
        EXPECT_EQ(grid.GetText(col, 1), "") << col;
    // Row 2 is a different run, which must show at least one allele that the reference lacks.
    // Without this count a report that stayed blank throughout would pass.
    int gains = 0;
    for (int col = 2; col < grid.GetColCount(); ++col)
        gains += grid.GetText(col, 2) == "1";
    EXPECT_GT(gains, 0);
    // The report follows the viewer's marker and dyes.
    const ClLocus *first = project->CurrentPanel->Loci.GetItem(0);
    auto *tools = dynamic_cast<TAlleleToolBarFrame *>(window->Viewer->ToolBarFrame());
    ASSERT_NE(tools, nullptr);
    // The width with all markers and dyes, kept to compare with at the end. The grid is held by
    // reference, so later calls see the report as it is then.
    const int allColumns = grid.GetColCount();
    // The marker box lists the current project's markers.
    g_CurrentProject = project;
    tools->SelectMarker(nullptr);
    // The global is cleared at once so that it does not go on pointing at the suite's project.
    g_CurrentProject = nullptr;
    tools->SelectMarkerItem(project->CurrentPanel->Loci.GetItem(0), true);
    QApplication::processEvents();
    EXPECT_EQ(grid.GetColCount(), 2 + first->GetCount());
    // The marker choice is lifted first, so that the dyes alone decide which columns remain.
    tools->SelectMarkerItem(nullptr, true);
    const char onlyDye1[5] = {0, 1, 0, 0, 0};
    window->Viewer->GetController()->SetChannelVisibility(onlyDye1, 5);
    // The visibility is set directly on the controller, so the test refreshes the report itself
    // before it counts columns.
    window->Report->RefreshReport();
    // The expected width is worked out from the panel: two leading columns plus the bins of the
    // markers on dye 1.
    int dye1Bins = 0;
    for (const ClLocus *locus : project->CurrentPanel->Loci.GetVector())
        dye1Bins += locus->DyeIndex == 1 ? locus->GetCount() : 0;
    EXPECT_EQ(grid.GetColCount(), 2 + dye1Bins);
    const char all[5] = {1, 1, 1, 1, 1};
    window->Viewer->GetController()->SetChannelVisibility(all, 5);
    window->Report->RefreshReport();
    EXPECT_EQ(grid.GetColCount(), allColumns);

    SaveScreenshot(*window, "msi_window_1600x1000");
    window->resize(940, 640);
    QApplication::processEvents();
    SaveScreenshot(*window, "msi_window_940x640");

    // The reference's own chart.
    window->treeSamplesDblClick(group->child(0));
    QApplication::processEvents();
    EXPECT_EQ(ChartTitle().toStdString(), "R==> " + Name(Control()));
    EXPECT_EQ(Chart()->TitlePanel()->findChildren<QLabel *>().front()->palette().color(QPalette::WindowText),
              QColor(Qt::blue));
    // Opening the reference moves it from image 1 to 2 and sends the sample shown before from 4
    // back to 3, so one node at a time looks open.
    EXPECT_EQ(group->child(0)->data(0, Qt::UserRole + 2).toInt(), 2);
    EXPECT_EQ(group->child(1)->data(0, Qt::UserRole + 2).toInt(), 3);

    // Arrow keys in the tree show the node they land on; Enter shows the current node.
    window->treeSamples->setFocus();
    // Starting from the second child, one press of Down must land on the third and show its sample
    // without a further key.
    window->treeSamples->setCurrentItem(group->child(1));
    QTest::keyClick(window->treeSamples, Qt::Key_Down);
    EXPECT_EQ(window->treeSamples->currentItem(), group->child(2));
    EXPECT_EQ(window->GetCurrentUnit()->GetSample(), Sample(0));
    window->treeSamples->setCurrentItem(group->child(0));
    QTest::keyClick(window->treeSamples, Qt::Key_Return);
    EXPECT_EQ(window->GetCurrentUnit()->GetSample(), Control());
}

TEST_F(MSIWindowTest, WithoutAGroupFileTheDefaultGroupShowsTheFailedRunDisabled)
{
    // The file does not exist, which is no error here: no message appears, and the project's
    // samples form one group with the first of them as reference.
    Open(folder.File("no such file.txt"));
    EXPECT_TRUE(messages.shown.empty());
    QTreeWidgetItem *group = Root()->child(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->child(0)->text(0).toStdString(), "REF: " + Name(Sample(0)));
    // The reference and the compared samples together make one node for each sample in the
    // project, the failed run included.
    ASSERT_EQ(group->childCount(), int(project->Samples.GetCount()));
    QTreeWidgetItem *failed = group->child(group->childCount() - 1);
    EXPECT_EQ(failed->text(0).toStdString(), Name(Failed()));
    EXPECT_EQ(failed->data(0, Qt::UserRole + 2).toInt(), 5);
    const auto *unit = static_cast<const ClMSIUnit *>(set.FindUnit(Failed()));
    // The disabled run still has a unit, so it can be found and listed; it just has no result text
    // at any marker.
    ASSERT_NE(unit, nullptr);
    for (const St_MSILocusData *d : unit->LocusData.GetVector())
        EXPECT_EQ(GetMSILocusText(d, 4), "");
    // The disabled run has no report row.
    EXPECT_EQ(window->Report->GetReport().Grid.GetRowCount(), int(project->Samples.GetCount()) - 1);
    SaveScreenshot(*window, "msi_default_group_1600x1000");
    // Against the ladder the shown sample loses bins: their log2 scores hang below the zero line.
    const St_HistogramLayout &histogram = Chart()->HistogramLayout();
    ASSERT_TRUE(histogram.Drawn);
    // A larger Top lies lower on the chart. Bars that start more than 5 below the zero line are
    // counted, so rounding close to the line can't pass for a loss.
    int below = 0;
    for (const St_HistogramBar &bar : histogram.Bars)
        below += bar.Top > histogram.ZeroY + 5;
    EXPECT_GT(below, 0);
}

TEST_F(MSIWindowTest, SetAsReferenceAndTheCurrentGroupFollowsTheShownUnit)
{
    // Two groups, so that a click on the second can be told from a change of the current one: the
    // shown unit is the copy in the first group.
    const std::string path = WriteGroupFile(Name(Control()) + "\t" + Name(Copy()) + "\t" + Name(Sample(2)) + "\n" +
                                            Name(Sample(3)) + "\t" + Name(Sample(0)) + "\n");
    Open(path);
    QTreeWidgetItem *first = Root()->child(0), *second = Root()->child(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(window->GetCurrentGroup(), set.GetGroup(0));

    // Double-clicking the other group keeps the shown unit and its group current.
    window->treeSamplesDblClick(second);
    EXPECT_EQ(window->GetCurrentUnit()->GetSample(), Copy());
    EXPECT_EQ(window->GetCurrentGroup(), set.FindGroupOfUnit(window->GetCurrentUnit()));

    // The handler gets the node the menu was opened on. The entry is off for a group node and on
    // for a compared sample.
    window->PopupMenu1Popup(first);
    EXPECT_FALSE(window->miSetAsRef->isEnabled());
    window->PopupMenu1Popup(first->child(1));
    EXPECT_TRUE(window->miSetAsRef->isEnabled());
    window->miSetAsRefClick(first->child(1));
    // The node is fetched from the root again, as pointers taken before the change of reference
    // need not fit the tree that follows it.
    first = Root()->child(0);
    EXPECT_EQ(set.GetGroup(0)->GetReferenceSample(), Copy());
    EXPECT_EQ(first->child(0)->text(0).toStdString(), "REF: " + Name(Copy()));
    // The place of the former reference among the samples is left open, so all nodes after the
    // reference are searched for it.
    bool formerIsSample = false;
    for (int i = 1; i < first->childCount(); ++i)
        formerIsSample = formerIsSample || first->child(i)->text(0).toStdString() == Name(Control());
    EXPECT_TRUE(formerIsSample);
    EXPECT_EQ(window->Report->GetReport().Grid.GetText(1, 0), Name(Copy()));
}

TEST_F(MSIWindowTest, AltArrowsMoveTheReportCellAndAltShiftArrowsDoNot)
{
    Open(folder.File("none.txt"));
    ClMSIReport &report = window->Report->GetReport();
    QTableView *grid = window->Report->grdReport;
    // Moving the grid's cell by code does not set the report's own position, which is still -1 at
    // the first check below.
    grid->setCurrentIndex(grid->model()->index(1, 3));
    const int col = 3, row = 1;
    // With Shift held as well, the key must leave both the grid's cell and the report's position
    // alone.
    QTest::keyClick(window.get(), Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(grid->currentIndex().column(), col);
    EXPECT_EQ(report.CurrentCol, -1);
    // The step starts from the grid's current cell, column 3, and takes the report to column 4;
    // Down then goes from row 1 to row 2.
    QTest::keyClick(window.get(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(report.CurrentCol, col + 1);
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(report.CurrentRow, row + 1);
    EXPECT_EQ(grid->currentIndex().row(), row + 1);
    // Wherever the focus is.
    QTest::keyClick(window->treeSamples, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(report.CurrentCol, col);
}

TEST_F(MSIWindowTest, DialogsRefuseBadValuesAndKeepOpen)
{
    TMSIAnalysisSettingsDlg settings;
    St_MSIOptions options;
    settings.Load(options);
    settings.show();
    SaveScreenshot(settings, "msi_settings_dialog");
    // The edit that gets the bad text and the edit that gets the focus are separate because a
    // lower ratio bound above the upper one is reported on the upper edit.
    struct Case {
        QLineEdit *edit;
        const char *text;
        QLineEdit *focus;
    };
    const Case cases[] = {{settings.edtMinPercent, "100.01", settings.edtMinPercent},
                          {settings.edtMinRatio, "0.9", settings.edtMaxRatio},
                          {settings.edtMinIntensity, "-3", settings.edtMinIntensity}};
    for (const Case &c : cases) {
        // The old text is put back after the check, so the next case has a single bad value and an
        // earlier field can't hide it.
        const QString before = c.edit->text();
        c.edit->setText(c.text);
        messages.shown.clear();
        settings.btnOk->click();
        ASSERT_EQ(messages.shown.size(), 1u) << c.text;
        EXPECT_EQ(messages.shown[0].text, "Invalid value!");
        EXPECT_EQ(messages.shown[0].caption, "Error");
        EXPECT_TRUE(settings.isVisible());
        // The application has no focus widget while none of its windows is active, which may
        // happen in a test run. The dialog's own record of the focused child is then accepted
        // instead.
        EXPECT_EQ(QApplication::focusWidget() == c.focus || settings.focusWidget() == c.focus, true) << c.text;
        c.edit->setText(before);
    }
    // Switching the filter off disables the stutter edit, and the dialog now closes as accepted
    // without a message.
    settings.cbFilterStutter->setChecked(false);
    EXPECT_FALSE(settings.edtLeftStutterRatio->isEnabled());
    messages.shown.clear();
    settings.btnOk->click();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(settings.result(), QDialog::Accepted);

    TDlgMSIDisplaySettings display;
    display.Load();
    display.show();
    SaveScreenshot(display, "msi_display_dialog");
    TDlgMSIReportOption reportOption;
    St_MSIReportSettings reportSettings;
    reportOption.Load(reportSettings);
    // The classification is on and can't be switched off in this dialog, while equivalent results
    // are off until the user asks for them.
    EXPECT_TRUE(reportOption.chkShowClassification->isChecked());
    EXPECT_FALSE(reportOption.chkShowClassification->isEnabled());
    EXPECT_FALSE(reportOption.chkShowEqual->isChecked());
    reportOption.chkShowEqual->setChecked(true);
    reportOption.Store(reportSettings);
    EXPECT_TRUE(reportSettings.ShowEquivalent);
    SaveScreenshot(reportOption, "msi_report_option_dialog");
    // The same texts and messages as in the check of the form, here through the OK button: one
    // message for each click, and the dialog stays open.
    for (const auto &[text, message] : {std::pair{"abc", "abcis not a valid real number!"},
                                        std::pair{"5.01", "Shift distance should be within 0~5 bps!"}}) {
        display.edRefSizeShift->setText(text);
        messages.shown.clear();
        display.btnOk->click();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, message);
        EXPECT_TRUE(display.isVisible());
    }
    // A good value is written to MSIConfig() by the OK button itself; TearDown puts the old
    // settings back.
    display.edRefSizeShift->setText("0.5");
    display.btnOk->click();
    EXPECT_FLOAT_EQ(MSIConfig().ReferenceSizeShift, 0.5f);

    // The print options: a cancelled selection and a cancelled dialog change nothing.
    St_MSIPrintOption print;
    print.GroupSelection = {{"Group 1", true, 0}, {"Group 2", false, 1}};
    TdlgMSIPrintOption printDialog;
    printDialog.Load(print);
    SaveScreenshot(printDialog, "msi_print_option_dialog");
    // Stands in for the list in which groups are picked. Returning false is a cancel: the flags
    // stay as loaded, first group on and second off.
    printDialog.SelectItems = [](const std::vector<std::string> &, std::vector<bool> &, QWidget *) { return false; };
    printDialog.btnSelectSamplesClick();
    EXPECT_TRUE(printDialog.rbSelectedGroups->isChecked());
    EXPECT_EQ(printDialog.Form().GroupFlags, (std::vector<bool>{true, false}));
    // Returning true accepts the new flags, but they go into the dialog's form; the print options
    // given to Load keep their own selection.
    printDialog.SelectItems = [](const std::vector<std::string> &, std::vector<bool> &flags, QWidget *) {
        flags = {false, true};
        return true;
    };
    printDialog.btnSelectSamplesClick();
    EXPECT_EQ(printDialog.Form().GroupFlags, (std::vector<bool>{false, true}));
    EXPECT_TRUE(print.GroupSelection[0].Selected);
    // No output button was pressed, so the dialog's output is one that Store refuses, and the
    // options remain unchanged.
    EXPECT_FALSE(printDialog.Form().Store(print, printDialog.Output()));
    EXPECT_TRUE(print.GroupSelection[0].Selected);
    EXPECT_EQ(print.Groups, 0);
}

TEST_F(MSIWindowTest, DeletingAPeakInTheChartRecomputesTheGroupAndTheReport)
{
    ClSample *ladder = Sample(0);
    Open(WriteGroupFile(Name(Control()) + "\t" + Name(ladder) + "\n"));
    auto *unit = static_cast<ClMSIUnit *>(set.FindUnit(ladder));
    ASSERT_EQ(window->GetCurrentUnit(), unit);
    const ClReportGrid &grid = window->Report->GetReport().Grid;
    int col = -1;
    St_AllelePeak *peak = nullptr;
    // Row 1 is the single compared sample. The search stops at the first gain whose cell carries a
    // peak, and it needs both: the text shows that the deletion will be visible, the peak is what
    // the chart can select.
    for (int c = 2; c < grid.GetColCount() && !peak; ++c) {
        const auto *cell = dynamic_cast<const St_MSICellData *>(grid.GetObject(c, 1));
        if (grid.GetText(c, 1) == "1" && cell && cell->AllelePeak) {
            col = c;
            peak = cell->AllelePeak;
        }
    }
    ASSERT_NE(peak, nullptr);
    Chart()->SelectPeak(peak);
    Chart()->DeleteClick();
    // Deleting sets a flag and does not free the peak, so the pointer can still be used. The
    // recomputed cell goes blank because a gain with a deleted peak has no text.
    EXPECT_EQ(peak->Deleted, 1);
    EXPECT_EQ(grid.GetText(col, 1), "");
    for (const St_AllelePeak *valid : unit->GetValidPeaks())
        EXPECT_NE(valid, peak);
}

// The unit's own peaks are not in the sample's table: their edits are
// recorded beside them in the unit, naming the marker, when recording is on;
// the sample's own histories stay as they were.
TEST_F(MSIWindowTest, PeakEditsInTheChartAreRecordedInTheUnitWhenRecordingIsOn)
{
    const bool recording = FragConfig.DoDataEditHistoryRecord;
    ClSample *ladder = Sample(0);
    // Both passes do the same edits on the same sample; just the switch differs. The second one
    // opens a new window on the same set.
    for (const bool on : {true, false}) {
        FragConfig.DoDataEditHistoryRecord = on;
        Open(WriteGroupFile(Name(Control()) + "\t" + Name(ladder) + "\n"));
        auto *unit = static_cast<ClMSIUnit *>(set.FindUnit(ladder));
        ASSERT_EQ(window->GetCurrentUnit(), unit);
        ASSERT_FALSE(unit->GetValidPeaks().empty());
        St_AllelePeak *peak = unit->GetValidPeaks().front();
        // The peak's index in the unit's own table is also its index in PeakHistories, so the
        // order of the two must stay in step.
        const int k = unit->GetPeakTable()->IndexOf(peak);
        // The marker is found from the peak's dye and size: its bins must span the size, ends
        // included. A marker without a bin extent is passed over.
        const ClLocus *marker = nullptr;
        for (const ClLocus *locus : ladder->Panel->Loci.GetVector()) {
            float low = 0, high = 0;
            if (locus->DyeIndex == peak->Dye && locus->GetBinExtent(low, high) && low <= peak->Size && peak->Size <= high)
                marker = locus;
        }
        ASSERT_NE(marker, nullptr);
        // The records the sample has before the edits. Comparing sums and not zero allows for
        // histories left from loading or from other tests.
        std::size_t sampleRecords = 0;
        for (const St_AlleleEditHistory &history : ladder->AlleleEditHistories)
            sampleRecords += std::size_t(history.GetCount());
        const float size = peak->Size;
        Chart()->SelectPeak(peak);
        Chart()->DeleteClick();
        // The peak is selected again before it is restored, since the command works on the chart's
        // selection.
        Chart()->SelectPeak(peak);
        Chart()->UndeleteClick();
        EXPECT_EQ(peak->Deleted, 0) << on;
        std::size_t after = 0;
        for (const St_AlleleEditHistory &history : ladder->AlleleEditHistories)
            after += std::size_t(history.GetCount());
        EXPECT_EQ(after, sampleRecords) << on;
        if (!on) {
            // Without recording, the list may end before this index or hold an empty history
            // there; both mean that nothing was recorded.
            EXPECT_TRUE(size_t(k) >= unit->PeakHistories.size() || unit->PeakHistories[size_t(k)].GetCount() == 0);
            continue;
        }
        ASSERT_LT(size_t(k), unit->PeakHistories.size());
        const St_AlleleEditHistory &history = unit->PeakHistories[size_t(k)];
        ASSERT_EQ(history.GetCount(), 2);
        // The two edits in the order they were made. A record keeps the value from before its
        // edit, so the deletion has Deleted 0 and the restoring has 1.
        const uint8_t kinds[2] = {aeDeleteAllele, aeUndeleteAllele};
        for (int i = 0; i < 2; ++i) {
            const St_AlleleEditHistoryItem &record = *history.GetItem(i);
            EXPECT_EQ(record.GetOperation(), GetAlleleEditOperationName(kinds[i]));
            EXPECT_EQ(record.OldValue.Dye, peak->Dye);
            EXPECT_FLOAT_EQ(record.OldValue.Size, size);
            EXPECT_EQ(std::string(record.OldValue.MarkerName), marker->GetMarkerTitle());
            EXPECT_EQ(record.OldValue.Deleted, i == 0 ? 0 : 1) << "the value before the edit";
        }
        // The marker's name goes into the record alone. An empty name in the peak shows that
        // recording did not fill it in on the way.
        EXPECT_EQ(peak->MarkerName[0], 0) << "the unit's peak keeps its fields";
        // "View History..." lists them.
        std::size_t listed = 0;
        // Replaces the history dialog, counts the entries it would list and returns a null pointer
        // of the expected type, meaning that no entry was picked. The former hook is put back
        // right after the call because this one refers to a local variable.
        const TEditHistoryHook previous = SetEditHistoryHook([&](const auto &shown, const auto *) {
            listed = shown.size();
            return static_cast<St_ABT_RecoverableOperationHistoryItem *>(nullptr);
        });
        Chart()->SelectPeak(peak);
        Chart()->ViewHistoryClick();
        SetEditHistoryHook(previous);
        EXPECT_EQ(listed, 2u);
    }
    // The fixture does not restore this switch, so the test does.
    FragConfig.DoDataEditHistoryRecord = recording;
}

// The print entry gets the live unit and controller of the window, so that a printout can follow
// what the user has on the screen.
TEST_F(MSIWindowTest, PrintRunsTheEntryWithTheShownUnitAndTheViewersController)
{
    Open(WriteGroupFile(Name(Control()) + "\t" + Name(Copy()) + "\n"));
    ClMSIUnit *printed = nullptr;
    ClChartController *controller = nullptr;
    MSIDialogs().Print = [&](ClProject &, ClMSISet &, ClMSIUnit *unit, ClChartController *c, QWidget *) {
        printed = unit;
        controller = c;
        return true;
    };
    // Triggering the action runs the hook before the call returns, so both pointers can be checked
    // straight away.
    window->tbPrint->trigger();
    EXPECT_EQ(printed, window->GetCurrentUnit());
    EXPECT_EQ(printed->GetSample(), Copy());
    EXPECT_EQ(controller, window->Viewer->GetController());
}
