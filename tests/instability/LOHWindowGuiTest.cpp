// The LOH window over the shared Identifiler runs with the positive control as
// the control: its tree, viewer with the control's trace laid over the
// sample's, ratio charts, report, the group file and "Set As Reference", peak
// edits, the dialogs' checks, the printout (the ladder's pages as the
// control's too) and the module's action.

#include "LOHScaledRun.h"
#include "tracecompare/IdentifilerRuns.h"

#include "app/project/Project.h"
#include "printchecks/PrintedPageChecks.h"
#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"
#include "moduleseam/Module.h"
#include "tests/modules/ModuleActions.h"
#include "modules/instability/loh/LOHCompare.h"
#include "modules/instability/loh/LOHSettings.h"
#include "modules/instability/loh_qt/DlgLOHAnalysis.h"
#include "modules/instability/loh_qt/LOHChartFrame.h"
#include "modules/instability/loh_qt/LOHDialogs.h"
#include "modules/instability/loh_qt/LOHModule.h"
#include "modules/instability/loh_qt/LOHPrint.h"
#include "modules/instability/loh_qt/LOHPrintOptionDialog.h"
#include "reports/print/PrintLayer.h"
#include "modules/instability/loh_qt/LOHReportFrame.h"
#include "reports/print_qt/PrintPreview.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"
#include "views/chart_qt/Chart.h"
#include "views/core/ChartController.h"
#include "views/ui/SampleToolBarFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace {
// Drives the LOH window, its dialogs, report and printout through their real handlers and checks
// the results in widgets, compare group and settings. Each test starts from a fresh project built
// by the fixture, writes a group file if it needs one, and opens the window over a new group.
// Dialogs that block are answered by callbacks queued beforehand with WhenShown, or replaced
// through the hooks in LOHDialogs() and LOHPrintSteps(). Those hooks and LOHConfig() are shared by
// the whole process, so tests that replace hooks put the saved ones back, and the fixture resets
// the settings.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("loh_gui_tests"));

// Display names by which Named() finds the samples; the group files use the same texts. Copy,
// Scaled and Failed are added in SetUp, while Control and Mixture come with the shared runs.
const char *const Control = "Positive Control.fsa";
const char *const Copy = "Positive Control copy.fsa";
const char *const Scaled = "Positive Control scaled.fsa";
const char *const Mixture = "MIX05case2_victim.fsa";
const char *const Failed = "no_peaks.fsa";

// Holds a project with the shared runs and three more: an unchanged copy of the control, which
// should show no loss, a scaled copy with loss at two known markers, and a disabled run without
// calls. Tests compare marker pointers directly, which works because the samples are called on one
// panel.
class LOHWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        runs = std::make_unique<St_IdentifilerProject>();
        // The same file as the control under another name, so its peak ratios equal the control's
        // and no marker should be called LOH.
        runs->AddRun("Positive Control.fsa", SampleType_Normal, Copy, IdentifilerAnalysisType);
        ClSample *scaled = runs->AddRun("Positive Control.fsa", SampleType_Normal, Scaled, IdentifilerAnalysisType);
        // The first allele scaled to 30 % at the first two markers whose alleles lie well apart, called again.
        scaledMarkers = ScaleFirstAlleles(scaled, *runs->Panel);
        // Later tests count on exactly two changed markers, so a panel or run that yields fewer
        // stops the test here.
        ASSERT_EQ(scaledMarkers.size(), 2u);
        // The scaling changes the data under the existing calls, so the alleles are called again
        // before anything is compared.
        ASSERT_TRUE(scaled->CallAlleles(runs->Options, IdentifilerAnalysisType, nullptr, nullptr));
        ClSample *failed = runs->AddRun("../prt-cnv/no_peaks.fsa", SampleType_Normal, Failed, IdentifilerAnalysisType);
        // As the pipeline leaves a run whose size call failed.
        failed->Status.SizeCallScore = 0;
        failed->Disable("Size Call Failed", 1);
        // The samples pass from the unique_ptrs to the project as raw pointers, and clear() then
        // drops the emptied holders. The runs object itself has to stay, because the project goes
        // on using its panel.
        for (auto &s : runs->Samples)
            project.Samples.Add(s.release());
        runs->Samples.clear();
        project.CurrentPanel = runs->Panel.get();
        project.Samples.DyeCount = 5;
        project.FileName = "/runs/tumour.BFP";
        // The settings are global. Resetting them here and in TearDown keeps a test's row counts,
        // ratios or print switches from reaching the next one.
        LOHConfig() = St_LOHConfig();
    }
    void TearDown() override { LOHConfig() = St_LOHConfig(); }

    // Looks for an exact match of the display name and gives null when there is none. Most callers
    // use the result directly, so a misspelt name shows up as a crash or a failed comparison.
    ClSample *Named(const std::string &name) const
    {
        for (ClSample *s : project.Samples.GetVector())
            if (s->GetDisplayName(false) == name)
                return s;
        return nullptr;
    }
    // Uses one fixed path, so a second call in a test replaces the earlier file. The temporary
    // stream is closed at the end of its statement, which means the text is on disk before the
    // path is returned. Binary mode keeps the line ends as "\n" on every platform.
    std::string WriteGroupFile(const std::string &text) const
    {
        const std::string path = programFolder.File("groups.txt");
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The window over a new group, shown at the size.
    std::unique_ptr<TdlgLOHAnalysis> Open(const std::string &groupFile, int width = 1600, int height = 1000)
    {
        // Replaces the group of any earlier call, and the window holds only a raw pointer to it. A
        // window from a previous Open must therefore be gone before this runs again.
        group = std::make_unique<ClLOHCompareGroup>();
        group->Option = St_LOHOption();
        // Set before the window is constructed, because the tests expect the sets of this file to
        // exist as soon as Open returns.
        group->Option.GroupFileName = groupFile;
        auto window = std::make_unique<TdlgLOHAnalysis>(nullptr, group.get(), &project);
        window->resize(width, height);
        window->show();
        // Lets the pending show and resize events run, so that the tests can read positions and
        // sizes of the child frames.
        QApplication::processEvents();
        return window;
    }
    // Lists the node texts from top to bottom as the tree shows them, without recursion. It starts
    // at the first top-level item, which must exist.
    std::vector<std::string> TreeTexts(const TdlgLOHAnalysis &w) const
    {
        std::vector<std::string> texts;
        std::vector<QTreeWidgetItem *> stack{w.treeSamples->topLevelItem(0)};
        while (!stack.empty()) {
            QTreeWidgetItem *item = stack.back();
            stack.pop_back();
            texts.push_back(item->text(0).toStdString());
            // Children are pushed last to first because the stack hands back the latest one first.
            // With children A, B and C the pushes are C, B, A, and A is visited next, followed by
            // its own children.
            for (int i = item->childCount() - 1; i >= 0; --i)
                stack.push_back(item->child(i));
        }
        return texts;
    }

    // Members are destroyed from the last to the first: the group goes before the project whose
    // samples it compares, and the project before the runs that own its panel. Keep this order
    // when adding members.
    TempProgramFolder programFolder;
    ClRecordingMessageSink messages;
    std::unique_ptr<St_IdentifilerProject> runs;
    ClProject project;
    std::unique_ptr<ClLOHCompareGroup> group;
    std::set<const ClLocus *> scaledMarkers;
};

// One line of a group file describes one set, with its names separated by tabs. The first name
// becomes the control and reference, the others are compared with it, so this line gives five
// units and four ratio charts.
std::string GroupLine() { return std::string(Control) + "\t" + Copy + "\t" + Scaled + "\t" + Mixture + "\t" + Failed + "\n"; }

TEST_F(LOHWindow, TreeRatioChartsViewerAndReportOverAGroupFile)
{
    const auto w = Open(WriteGroupFile(GroupLine()));
    ASSERT_EQ(group->GetSetCount(), 1);
    ClLOHCompareSet *set = group->GetSet(0);
    ASSERT_EQ(set->GetReferenceSample(), Named(Control));
    EXPECT_EQ(TreeTexts(*w), (std::vector<std::string>{"Samples", "Group 1", "Ref-> Control: Positive Control.fsa",
                                                        Copy, Scaled, Mixture, Failed}));

    // One ratio chart per unit but the reference; the copy is current (red title).
    ASSERT_EQ(w->GetStatFrameCount(), 4);
    EXPECT_EQ(w->GetCurrentUnit(), group->FindUnit(Named(Copy)));
    EXPECT_EQ(w->GetStatFrame(0)->Title().toStdString(), std::string("Group 1: ") + Copy);
    EXPECT_TRUE(w->GetStatFrame(0)->IsTitleCurrent());
    EXPECT_FALSE(w->GetStatFrame(1)->IsTitleCurrent());

    // The copy: blue points only; the scaled copy: red points at the two scaled markers.
    const auto redMarkers = [&](int frame) {
        std::set<const ClLocus *> red;
        const TLOHStatFrame *f = w->GetStatFrame(frame);
        for (const St_LOHStatPoint &p : f->Plot().Points)
            if (p.IsLOH)
                red.insert(f->GetUnit()->GetLocusData(p.Record)->Locus);
        return red;
    };
    EXPECT_TRUE(redMarkers(0).empty());
    // Without this check the empty set of red markers above would also be accepted for a chart
    // that has no points at all.
    EXPECT_GT(w->GetStatFrame(0)->Plot().Points.size(), 4u);
    // Compares the exact markers, not their number, so a loss called at a wrong marker fails even
    // when two are found.
    EXPECT_EQ(redMarkers(1), scaledMarkers);
    EXPECT_TRUE(w->GetStatFrame(3)->Plot().Points.empty()) << "the failed run has no call";

    // The viewer shows the copy with the control's trace in RGB(247, 101, 101).
    ASSERT_EQ(w->Viewer->GetChartCount(), 1);
    TLOHChartFrame *chart = w->Viewer->LOHChart(0);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetSample(), Named(Copy));
    ASSERT_NE(chart->OverlaySeries(), nullptr);
    EXPECT_EQ(chart->OverlayDye(), 0);
    EXPECT_EQ(chart->OverlaySeries()->GetColor(), QColor(247, 101, 101));
    // A real trace has many scan points, so this tells it from a series that was created but
    // hardly filled.
    EXPECT_GT(chart->OverlaySeries()->Count(), 1000);
    EXPECT_FALSE(chart->PoissonChart().isVisible());

    // The report: the reference's row first, every marker's LOH ratio.
    ClLOHReport &report = w->Report->GetReport();
    // GetText takes the column first, then the row. Rows 0 and 1 are headings, so the reference
    // stands in row 2 and the first compared sample in row 3; the markers begin at column 2.
    EXPECT_EQ(report.Grid.GetText(0, 2), "1.1-R");
    EXPECT_EQ(report.Grid.GetText(1, 2), Control);
    EXPECT_EQ(report.Grid.GetText(0, 3), "1.2");
    EXPECT_EQ(report.Grid.GetText(2, 1), "LOH Ratio");
    // Two heading rows, then control, copy, scaled copy and mixture: 6 in all. The failed run
    // still has a tree node and an empty ratio chart, but was disabled in SetUp.
    EXPECT_EQ(report.Grid.GetRowCount(), 2 + 4) << "the disabled run gets no row";
    // Derived from the project's file name: "/runs/tumour.BFP" loses its extension and gets
    // "_LOH_Report.txt" appended.
    EXPECT_EQ(report.GetDefaultFileName(), "/runs/tumour_LOH_Report.txt");
    EXPECT_TRUE(messages.shown.empty());

    // The scaled copy: its first alleles under the control's trace at the two markers.
    w->ShowUnit(set, group->FindUnit(Named(Scaled)));
    EXPECT_TRUE(w->GetStatFrame(1)->IsTitleCurrent());
    EXPECT_FALSE(w->GetStatFrame(0)->IsTitleCurrent());
    QApplication::processEvents();
    SaveScreenshot(*w, "loh_window_1600x1000");
    w->resize(940, 640);
    QApplication::processEvents();
    SaveScreenshot(*w, "loh_window_940x640");
}

TEST_F(LOHWindow, MissingGroupFileGivesTheDefaultGroupAndTheGridKeepsOneColumnAtZero)
{
    // Zero is a value the settings can hold but the grid cannot use; the window has to raise it to
    // one before it places the frames.
    LOHConfig().LOHStatChartCol = 0;
    LOHConfig().LOHStatChartRow = 0;
    const auto w = Open(programFolder.File("no such groups.txt"));
    ASSERT_EQ(group->GetSetCount(), 1);
    // Without a usable file all samples of the project go into a single set, the disabled run too,
    // and none of them is marked as a control.
    EXPECT_EQ(group->GetSet(0)->GetUnitCount(), project.Samples.GetCount());
    for (int u = 0; u < group->GetSet(0)->GetUnitCount(); ++u)
        EXPECT_FALSE(group->GetSet(0)->GetLOHUnit(u)->IsControl);
    EXPECT_EQ(TreeTexts(*w)[1], "Group 1");
    EXPECT_TRUE(messages.shown.empty()) << "a missing group file is not reported";
    EXPECT_EQ(w->Columns(), 1);
    EXPECT_EQ(w->Rows(), 1);
    ASSERT_GT(w->GetStatFrameCount(), 1);
    // With one column each frame starts at the left edge, and the second lies directly under the
    // first, so its y equals the first one's height.
    for (int k = 0; k < w->GetStatFrameCount(); ++k)
        EXPECT_EQ(w->GetStatFrame(k)->x(), 0) << k;
    EXPECT_EQ(w->GetStatFrame(1)->y(), w->GetStatFrame(0)->height());
    w->close();
    // Closing writes the grid size in use back to the settings, so the 0 set at the start has
    // become 1.
    EXPECT_EQ(LOHConfig().LOHStatChartCol, 1);
}

TEST_F(LOHWindow, TreeClicksRatioPointsReferenceChoiceAndPeakEdits)
{
    // The scaled copy comes first on its line and is therefore the second set's reference. That
    // leaves the mixture as the only compared unit, the one a click on the group must show.
    const std::string line2 = std::string(Scaled) + "\t" + Mixture + "\n";
    const auto w = Open(WriteGroupFile(std::string(Control) + "\t" + Copy + "\n" + line2));
    ASSERT_EQ(group->GetSetCount(), 2);
    ClLOHCompareSet *second = group->GetSet(1);

    // Clicking the second group shows its first compared unit and makes it current.
    w->treeSamples->setCurrentItem(w->FindUnitNode(second));
    w->treeSamplesClick();
    EXPECT_EQ(w->GetCurrentSet(), second);
    EXPECT_EQ(w->GetCurrentUnit(), group->FindUnit(Named(Mixture)));
    EXPECT_EQ(w->Viewer->LOHChart(0)->GetSample(), Named(Mixture));

    // A unit node shows that unit.
    w->treeSamples->setCurrentItem(w->FindUnitNode(group->FindUnit(Named(Copy))));
    w->treeSamplesClick();
    EXPECT_EQ(w->GetCurrentSet(), group->GetSet(0));
    EXPECT_EQ(w->GetCurrentUnit(), group->FindUnit(Named(Copy)));

    // A ratio point: the report's current cell moves to the marker's column.
    TLOHStatFrame *frame = w->GetStatFrame(0);
    ASSERT_EQ(frame->GetUnit(), group->FindUnit(Named(Copy)));
    ASSERT_GT(frame->Plot().Points.size(), 1u);
    // One click has to reach three places: the selected point in the chart, the report's marker
    // filter and the report's current cell. The marker is read from the point's own record, so the
    // test does not depend on which marker point 1 belongs to.
    frame->ClickPoint(1);
    EXPECT_EQ(frame->GetSelectedPoint(), 1);
    const ClLocus *marker = frame->GetUnit()->GetLocusData(frame->Plot().Points[1].Record)->Locus;
    ClLOHReport &report = w->Report->GetReport();
    EXPECT_EQ(report.GetMarkerFilter(), marker);
    ASSERT_NE(report.Grid.GetObject(report.Grid.Col, report.Grid.Row), nullptr);
    EXPECT_EQ(report.Grid.GetObject(report.Grid.Col, report.Grid.Row)->Marker, marker);

    // "Set As Reference" on the mixture recomputes the second set only.
    w->treeSamples->setCurrentItem(w->FindUnitNode(group->FindUnit(Named(Mixture))));
    ClLOHCompareSet *first = group->GetSet(0);
    // Taken before the reference changes in the other set, and compared exactly afterwards, since
    // nothing in this set may move.
    const float before = group->FindUnit(Named(Copy))->GetLocusData(0)->LOHRatio;
    w->miSetAsRefClick();
    // The set must still be the same object: changing a reference in one set may not rebuild the
    // whole group.
    EXPECT_EQ(group->GetSet(0), first);
    EXPECT_EQ(second->GetReferenceSample(), Named(Mixture));
    EXPECT_EQ(w->FindUnitNode(group->FindUnit(Named(Mixture)))->text(0).toStdString(), std::string("Ref-> ") + Mixture);
    EXPECT_EQ(group->FindUnit(Named(Copy))->GetLocusData(0)->LOHRatio, before);
    // The number is 2 before and after. First the charts are those of the copy and the mixture,
    // then those of the copy and the scaled copy, as the mixture has become a reference.
    EXPECT_EQ(w->GetStatFrameCount(), 2) << "the new reference has no ratio chart, the scaled copy gets one";

    // Deleting an allele of the copy in its chart recomputes its set: that marker is then lost.
    w->treeSamples->setCurrentItem(w->FindUnitNode(group->FindUnit(Named(Copy))));
    w->treeSamplesClick();
    TLOHChartFrame *chart = w->Viewer->LOHChart(0);
    ASSERT_EQ(chart->GetSample(), Named(Copy));
    ClLOHCompareUnit *copy = group->FindUnit(Named(Copy));
    // Looks for the first marker that still counts as retained and lies in dye 0, the dye the
    // viewer's chart starts with. The loop stops once het is set, and -1 means that there is none,
    // which the assertion below catches.
    int het = -1;
    for (int m = 0; m < copy->GetLocusDataCount() && het < 0; ++m)
        if (copy->GetLocusData(m)->LOHState == lsRetained && copy->GetLocusData(m)->Locus->DyeIndex == 0)
            het = m;
    ASSERT_GE(het, 0);
    const std::vector<St_AllelePeak *> peaks = MarkerPeaks(Named(Copy), copy->GetLocusData(het)->Locus);
    // Two peaks are needed, so that deleting the second leaves a single allele and turns the
    // marker from retained to lost.
    ASSERT_EQ(peaks.size(), 2u);
    // The peaks are the sample's own: the edit enters the sample's history.
    const bool recording = FragConfig.DoDataEditHistoryRecord;
    FragConfig.DoDataEditHistoryRecord = true;
    ClSample &copySample = *Named(Copy);
    const int k = copySample.AlleleData.AllelePeaks.IndexOf(peaks[1]);
    ASSERT_GE(k, 0);
    // The list of histories may be shorter than the list of peaks, in which case the peak has no
    // record yet. For example, peak 5 with only 3 histories counts as 0 records; after the edit
    // the list must reach index 5 and hold 1.
    const int records = size_t(k) < copySample.AlleleEditHistories.size() ? copySample.AlleleEditHistories[size_t(k)].GetCount() : 0;
    // DeleteClick works on the selected peak, so the selection has to come first.
    chart->SelectPeak(peaks[1]);
    chart->DeleteClick();
    FragConfig.DoDataEditHistoryRecord = recording;
    // The peak is only marked as deleted and stays in the sample, which is why the pointer taken
    // before the edit can still be read.
    EXPECT_TRUE(peaks[1]->Deleted);
    ASSERT_LT(size_t(k), copySample.AlleleEditHistories.size());
    EXPECT_EQ(copySample.AlleleEditHistories[size_t(k)].GetCount(), records + 1);
    EXPECT_EQ(copy->GetLocusData(het)->LOHState, lsLOH);
    EXPECT_LT(copy->GetLocusData(het)->LOHRatio, 0.001f) << "only allele 1 remains";
}

TEST_F(LOHWindow, DialogChecksAndCancel)
{
    St_LOHOption option;
    option.GroupFileName = "/runs/groups.txt";
    struct Case {
        const char *lower, *upper;
        bool closes;
        const char *focus; // the edit with the focus after a refusal
    };
    // Equal limits are accepted. With the lower limit above the upper one the focus goes to the
    // upper edit, and with an empty lower limit to the lower edit, so the focus tells which check
    // refused the input.
    for (const Case c : {Case{"0.70", "0.70", true, ""}, Case{"1.30", "0.70", false, "edtMaxRatio"},
                         Case{"", "1.30", false, "edtMinRatio"}}) {
        SCOPED_TRACE(std::string(c.lower) + " " + c.upper);
        messages.shown.clear();
        TLOHAnalysisSettingsDlg dialog(nullptr, &option);
        dialog.show();
        SaveScreenshot(dialog, "loh_settings_dialog");
        dialog.edtMinRatio->setText(c.lower);
        dialog.edtMaxRatio->setText(c.upper);
        dialog.Button1->click();
        QApplication::processEvents();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.closes);
        if (!c.closes) {
            // Exactly one message: the first failing check has to end the closing attempt, without
            // a second one reporting as well.
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, "Invalid value!");
            EXPECT_EQ(messages.shown[0].caption, "Error");
            EXPECT_EQ(dialog.focusWidget() ? dialog.focusWidget()->objectName().toStdString() : "", c.focus);
        }
        EXPECT_FALSE(dialog.cbUseSynControl->isVisible());
    }
    // This 0.7 was stored by the first, accepted case. The last case offered 1.30 and was refused,
    // so a dialog that wrote its values before checking them would leave 1.3 here.
    EXPECT_FLOAT_EQ(option.MaxLOHRatio, 0.7f);
    // Cancel with an invalid text: no message, the option unchanged.
    messages.shown.clear();
    {
        TLOHAnalysisSettingsDlg dialog(nullptr, &option);
        dialog.edtMinRatio->setText("abc");
        // Changes a second, valid field as well, so that the check of QuantifyBy below shows
        // Cancel dropping all input and not just the invalid text.
        dialog.rdgPeakArea->setChecked(true);
        dialog.Button2->click();
    }
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(option.QuantifyBy, 0);
    EXPECT_EQ(option.GroupFileName, "/runs/groups.txt");

    // The layout dialog: its shift checks; rows and columns of 0 shown as 1.
    struct Shift {
        const char *text, *message;
    };
    // The upper limit is inclusive: 5 passes and 5.01 does not. An empty message in the table
    // stands for a dialog that must close with OK.
    for (const Shift c : {Shift{"5", ""}, Shift{"5.01", "Shift distance should be within 0~5 bps!"},
                          Shift{"abc", "abcis not a valid real number!"}}) {
        messages.shown.clear();
        TDlgLOHDisplaySetting dialog(nullptr);
        dialog.show();
        SaveScreenshot(dialog, "loh_layout_dialog");
        // The spin box raises 0 to its minimum of 1 by itself, so a count of zero cannot be
        // entered here, though it can still come from the settings.
        dialog.speMaxRow->setValue(0);
        EXPECT_EQ(dialog.speMaxRow->value(), 1);
        dialog.edRefSizeShift->setText(c.text);
        dialog.OKBtn->click();
        if (*c.message) {
            ASSERT_EQ(messages.shown.size(), 1u) << c.text;
            EXPECT_EQ(messages.shown[0].text, c.message);
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            // A QDialog's result reads Rejected even before it has been closed, so the result
            // alone says little; the focus in the edit shows where the user was sent after the
            // refusal.
            EXPECT_EQ(dialog.focusWidget(), dialog.edRefSizeShift);
        } else {
            EXPECT_TRUE(messages.shown.empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
    }
}

TEST_F(LOHWindow, TheActionRunsTheSettingsThenTheWindowAndKeepsTheOption)
{
    RegisterModule(RegisterLOHModule);
    // It keeps its own "LOH" section of the settings file.
    const std::vector<const St_SettingsSectionDef *> sections = RegisteredSettingsSections();
    EXPECT_TRUE(std::any_of(sections.begin(), sections.end(),
                            [](const St_SettingsSectionDef *section) { return section->Name == "LOH"; }));
    // The hooks are plain global functions. They are saved as a whole and put back at the end,
    // otherwise later tests would call lambdas whose captured variables are gone.
    const St_LOHDialogs saved = LOHDialogs();
    const St_ModuleAction *action = FindModuleAction("actLOHAnalysis");
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->Def.Caption, "LOH Analysis");
    EXPECT_EQ(action->Menu, "Applications");
    int windows = 0;
    // Takes the place of the real window, so nothing opens and the test only counts the calls. It
    // also checks that the ratio entered in the settings step has reached the group.
    LOHDialogs().Window = [&](ClLOHCompareGroup &g, ClProject &p, QWidget *) {
        ++windows;
        EXPECT_EQ(&p, &project);
        EXPECT_FLOAT_EQ(g.Option.MinLOHRatio, 0.5f);
    };
    struct Case {
        bool ok;
        int windows;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        windows = 0;
        // Starts from a different value than the one the hook enters, so that 0.5 afterwards can
        // only have come through the settings step.
        LOHConfig().MinLOHRatio = 0.7f;
        LOHDialogs().Settings = [ok = c.ok](St_LOHOption &option, QWidget *) {
            option.MinLOHRatio = 0.5f;
            return ok;
        };
        EXPECT_EQ(RunLOHAnalysis(project), c.ok ? 1 : 0);
        EXPECT_EQ(windows, c.windows);
        // Checked in both cases: the option is stored even when the settings step answers false,
        // although no window opens and the run returns 0.
        EXPECT_FLOAT_EQ(LOHConfig().MinLOHRatio, 0.5f) << "the option becomes the last-used settings";
    }
    // Without a project the action does nothing.
    windows = 0;
    // The context is default-constructed and so carries no project; the counting hook is still in
    // place and would notice a window.
    action->Run(St_ActionContext{});
    EXPECT_EQ(windows, 0);
    // An error escaping the window is shown.
    LOHDialogs().Window = [](ClLOHCompareGroup &, ClProject &, QWidget *) { throw std::runtime_error("x"); };
    messages.shown.clear();
    EXPECT_EQ(RunLOHAnalysis(project), 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Unexpected error encountered!");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    LOHDialogs() = saved;
    // The registry is shared by the process, so the module is taken out again for the tests that
    // follow.
    UnregisterModule("LOH");
}

TEST_F(LOHWindow, ReportSettingsChangeTheContentsOnlyOnOk)
{
    const auto w = Open(WriteGroupFile(GroupLine()));
    ClLOHReport &report = w->Report->GetReport();
    struct Case {
        const char *what;
        const char *box; // ticked before closing
        const char *button;
        int answer;
        const char *secondCaption; // row 1, column 3
    };
    // The cases run one after another on the same report and build on each other. The first
    // switches the start and end row on, and it stays on in the other two, which is why the first
    // caption is the same each time.
    const Case cases[] = {
        {"only start and end changed", "cbStartEnd", "Button1", 1, "LOH Ratio"},
        {"ticked, then cancelled", "cbPeakArea", "Button2", -1, "LOH Ratio"},
        {"nothing changed", nullptr, "Button1", 0, "LOH Ratio"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The settings dialog blocks inside SettingsClick, so its answer has to be queued before
        // that call.
        WhenShown([&c](QWidget &dialog) {
            SaveScreenshot(dialog, "loh_report_settings_dialog");
            EXPECT_EQ(dialog.windowTitle(), "LOH Report Settings");
            // Flips the box instead of ticking it, so the dialog always holds a real change,
            // whatever state it opened with.
            if (c.box)
                dialog.findChild<QCheckBox *>(c.box)->setChecked(!dialog.findChild<QCheckBox *>(c.box)->isChecked());
            dialog.findChild<QPushButton *>(c.button)->click();
        });
        w->Report->SettingsClick();
        EXPECT_EQ(report.Grid.GetText(2, 1), "Peak Start & End");
        EXPECT_EQ(report.Grid.GetText(3, 1), c.secondCaption);
        // The second case ticks the peak area and cancels, so the switch must still be off there
        // and in the case after it.
        EXPECT_FALSE(report.Settings.ShowPeakArea);
    }
    // The answers themselves, through the dialog.
    WhenShown([](QWidget &dialog) {
        dialog.findChild<QCheckBox *>("chkShowOnlyLOH")->setChecked(true);
        dialog.findChild<QPushButton *>("Button1")->click();
    });
    // EditSettings answers 1 when OK changed something and -1 when the dialog was cancelled.
    EXPECT_EQ(w->Report->EditSettings(), 1);
    EXPECT_TRUE(report.Settings.ShowOnlyLOH);
    WhenShown([](QWidget &dialog) { dialog.findChild<QPushButton *>("Button2")->click(); });
    EXPECT_EQ(w->Report->EditSettings(), -1);
}

TEST_F(LOHWindow, PrintOptionsChangeOnlyWhenAccepted)
{
    St_LOHPrintOption option;
    for (const char *name : {"Group 1", "Group 2"})
        option.GroupList.Append({name, true, 0});
    for (const char *name : {"D8S1179", "TH01"})
        option.MarkerList.Append({name, true, 0});
    // Neither button stores 7: Preview gives 0 and Ok gives 1. A 7 after the dialog therefore
    // proves that the output was left alone.
    option.Output = 7;
    // With no "LOH" section: names, heights and scores on, areas off.
    {
        TdlgLOHPrintOption dialog(option);
        dialog.show();
        SaveScreenshot(dialog, "loh_print_settings_dialog");
        EXPECT_TRUE(dialog.chkShowName->isChecked());
        EXPECT_TRUE(dialog.chkShowHeight->isChecked());
        EXPECT_FALSE(dialog.chkShowArea->isChecked());
        EXPECT_TRUE(dialog.chkShowScore->isChecked());
        EXPECT_TRUE(dialog.rgAllGroups->isChecked());
        EXPECT_EQ(dialog.btnPrint->text(), "&Ok      ");
    }
    struct Case {
        const char *what;
        const char *close; // the button, or null for the close box
        bool answer;
        int output;
        bool groupsSelected; // the group mode after the dialog
        bool firstGroupMarked;
        bool areaShown;
    };
    const Case cases[] = {
        {"Cancel after unticking a group", "BitBtn1", false, 7, false, true, false},
        {"the close box counts as cancel", nullptr, false, 7, false, true, false},
        {"Preview", "btnPreview", true, 0, true, false, true},
        {"Ok", "btnPrint", true, 1, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The option and the global switch are shared by all cases and changed by the accepted
        // ones, so each case starts by setting them back.
        option.Groups = 0;
        option.GroupList[0].Selected = true;
        option.Output = 7;
        LOHConfig().IsShowAlleleArea = false;
        // Two dialogs are nested here. The outer callback runs once the options dialog is shown,
        // and it queues the answer for the list dialog before the button handler opens that one
        // and blocks.
        WhenShown([&c](QWidget &dialog) {
            auto &d = dynamic_cast<TdlgLOHPrintOption &>(dialog);
            // The list's dialog: untick the first group and accept it.
            WhenShown([](QWidget &list) {
                list.findChild<QListWidget *>("lvItems")->item(0)->setCheckState(Qt::Unchecked);
                list.findChild<QPushButton *>("btnOk")->click();
            });
            d.btnSelectSamplesClick();
            EXPECT_TRUE(d.rgSelectedGroups->isChecked());
            d.chkShowArea->setChecked(true);
            // A null name stands for the window's close box, which has no button to find.
            if (c.close)
                d.findChild<QPushButton *>(c.close)->click();
            else
                d.close();
        });
        EXPECT_EQ(ShowLOHPrintOptions(option), c.answer);
        EXPECT_EQ(option.Output, c.output);
        EXPECT_EQ(option.Groups, c.groupsSelected ? 1 : 0);
        // In the cancelled cases the list itself was accepted with the group unticked, yet the
        // flag is still set. The choice stays inside the options dialog until that dialog is
        // accepted too.
        EXPECT_EQ(option.GroupList[0].Selected, c.firstGroupMarked);
        EXPECT_EQ(LOHConfig().IsShowAlleleArea, c.areaShown);
    }
    // A cancelled list still switches its mode to "Selected", its flags unchanged.
    WhenShown([](QWidget &dialog) {
        auto &d = dynamic_cast<TdlgLOHPrintOption &>(dialog);
        WhenShown([](QWidget &list) {
            list.findChild<QListWidget *>("lvItems")->item(1)->setCheckState(Qt::Unchecked);
            list.findChild<QPushButton *>("btnCancel")->click();
        });
        d.btnSelectMarkerClick();
        d.btnPreview->click();
    });
    EXPECT_TRUE(ShowLOHPrintOptions(option));
    // Accepting the options takes over the mode, which the list button had switched, but not the
    // ticks of the cancelled list: the second marker was unticked there and is still selected.
    EXPECT_EQ(option.Markers, 1);
    EXPECT_TRUE(option.MarkerList[1].Selected);
    // A second record sees the switches last chosen through the first.
    const St_LOHPrintOption second;
    // The area switch was last ticked in the "Ok" case and not touched since. The new record reads
    // it through a pointer and so sees the shared value instead of a default of its own.
    EXPECT_TRUE(*second.ShowAlleleArea);
}

TEST_F(LOHWindow, PrintFromTheWindowPreviewsOrPrintsOnTheChosenPrinter)
{
    const auto w = Open(WriteGroupFile(GroupLine()));
    const St_LOHPrintSteps saved = LOHPrintSteps();
    struct Case {
        const char *what;
        int output;
        bool reference;
        size_t previewed, printed;
    };
    // Two pages a unit: the kit's 16 markers take two parts of the marker table.
    const Case cases[] = {
        {"Preview", 0, false, 8, 0},
        {"Preview with the reference", 0, true, 10, 0},
        {"Ok prints the pages on the chosen printer", 1, false, 0, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        size_t previewed = 0, printed = 0;
        std::vector<std::string> names;
        // Stands in for the options dialog: it fills in the case's choice and answers true, as an
        // accepted dialog would.
        LOHPrintSteps().Options = [&c](St_LOHPrintOption &option, QWidget *) {
            option.Output = uint8_t(c.output);
            option.PrintReference = c.reference;
            return true;
        };
        LOHPrintSteps().PrintPages = [&](const ClPrintReport &report, QWidget *) {
            printed = report.Pages().size();
            return true;
        };
        // This hook replaces the preview form and so has to generate the pages itself before it
        // can count them. It captures variables of the current case, which is safe only because
        // the next case sets new hooks and the saved ones return after the loop.
        LOHPrintSteps().Preview = [&](ClLOHPrintForm &form) {
            form.Report().PageNames.clear();
            form.Report().Generate();
            previewed = form.Report().Pages().size();
            names = form.Report().PageNames;
            const char *shots = std::getenv("PLEXO_SCREENSHOT_DIR");
            // A PDF to look at is written only for the fullest case, and only when the screenshot
            // folder is set.
            if (c.reference && shots) {
                std::string error;
                ASSERT_TRUE(WritePdf(std::string(shots) + "/loh_print.pdf", form.Report().Pages(), form.Report().Page,
                                     &error))
                    << error;
            }
        };
        w->tbPrintClick();
        EXPECT_EQ(previewed, c.previewed);
        EXPECT_EQ(printed, c.printed);
        // Printing disables the window while it runs, so each path, preview or printer, must end
        // by enabling it.
        EXPECT_TRUE(w->isEnabled()) << "the window is enabled again";
        if (c.previewed) {
            ASSERT_EQ(names.size(), c.previewed);
            // The reference's two pages come first, which puts the copy's first page at index 2
            // instead of 0. The name is "LOH_" and the sample's name without its extension.
            EXPECT_EQ(names[c.reference ? 2 : 0], "LOH_Positive Control copy");
        }
    }
    EXPECT_TRUE(messages.shown.empty());
    LOHPrintSteps() = saved;
}

// The ladder as the control, its pages printed ("Print Reference Sample"),
// every row shown: every word of each page stands inside its cell and the
// printable area, and each marker's allele names, heights and areas print
// whole in one cell of its unit's pages, the ladder's long texts too.
TEST_F(LOHWindow, EveryValueOfTheLaddersPagesPrintsWholeInsideItsCell)
{
    const std::string ladder = "Identifiler LADDER.fsa";
    const auto w = Open(WriteGroupFile(ladder + "\t" + Control + "\t" + Mixture + "\n"));
    St_LOHConfig &config = LOHConfig();
    // Each kind of text is looked up on the pages further down, so all rows have to be switched on
    // before the print starts.
    config.IsShowAlleleName = config.IsShowAlleleHeight = config.IsShowAlleleArea = config.IsShowLOHScore = true;
    const St_LOHPrintSteps saved = LOHPrintSteps();
    LOHPrintSteps().Options = [](St_LOHPrintOption &option, QWidget *) {
        option.Output = 0;
        option.PrintReference = true;
        return true;
    };
    bool previewed = false;
    LOHPrintSteps().Preview = [&](ClLOHPrintForm &form) {
        previewed = true;
        ClPrintReport &report = form.Report();
        report.PageNames.clear();
        report.Generate();
        const std::vector<St_PrintedPage> &pages = report.Pages();
        ASSERT_EQ(report.PageNames.size(), pages.size());
        const char *shots = std::getenv("PLEXO_SCREENSHOT_DIR");
        // The word check reads a written PDF, so there is always one: in the screenshot folder if
        // that is set, otherwise in the test's own folder.
        const std::string pdf = shots ? std::string(shots) + "/loh_ladder.pdf" : programFolder.File("loh_ladder.pdf");
        std::string error;
        ASSERT_TRUE(WritePdf(pdf, pages, report.Page, &error)) << error;
        ASSERT_EQ(form.Units().size(), 3u);
        for (const ClLOHCompareUnit *unit : form.Units()) {
            const std::string sample = unit->GetSample()->GetDisplayName(false);
            SCOPED_TRACE(sample);
            // "Identifiler LADDER.fsa" gives "LOH_Identifiler LADDER". Pages are matched by this
            // beginning, so a page with a further suffix counts for the same unit. It works as
            // long as no sample's name begins with that of another; the control's copy in this
            // group would break it.
            const std::string name = "LOH_" + sample.substr(0, sample.rfind('.'));
            std::vector<std::string> texts;
            size_t unitPages = 0;
            for (size_t p = 0; p < pages.size(); ++p)
                if (report.PageNames[p].rfind(name, 0) == 0) {
                    ++unitPages;
                    // PDF pages count from 1 and the vector from 0, hence p + 1. The texts of all
                    // the unit's pages are gathered first, since its markers are spread over two
                    // of them.
                    const std::vector<std::string> page = CheckCellWords(pdf, int(p) + 1, pages[p], report.Page);
                    texts.insert(texts.end(), page.begin(), page.end());
                }
            EXPECT_GE(unitPages, 2u) << "the 16 markers take two table parts";
            size_t longest = 0;
            for (size_t m = 0; m < form.Markers().size(); ++m) {
                // The form has its own list of markers, while the unit's data is addressed by the
                // marker's position in the panel, so the index is looked up there.
                const int index = runs->Panel->Loci.IndexOf(form.Markers()[m]);
                ASSERT_LT(index, unit->GetLocusDataCount());
                for (const int type : {int(lrcAlleleName), int(lrcHeight), int(lrcArea)}) {
                    const std::string text = GetLOHLocusText(unit->GetLocusData(index), type);
                    longest = std::max(longest, text.size());
                    if (!text.empty()) {
                        // Looks for an entry equal to the whole text. A value cut short or split
                        // over two cells is not found, even if all its parts are printed.
                        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end())
                            << form.Markers()[m]->GetMarkerTitle() << " " << text;
                    }
                }
            }
            if (sample == ladder) {
                // Six values and "...": three times a cell's line.
                EXPECT_GT(longest, 30u) << "the ladder's texts are longer than a cell";
            }
        }
    };
    w->tbPrintClick();
    LOHPrintSteps() = saved;
    // The checks above stand inside the hook; if the print never reached it, they would be skipped
    // and the test would pass unnoticed.
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(messages.shown.empty());
}

// The preview's Options and Page Setup prepare the report again: every page
// exported afterwards ("Export to File") is named after the sample it shows.
TEST_F(LOHWindow, PagesExportedAfterOptionsAndPageSetupInThePreviewAreNamedAfterTheirSamples)
{
    const auto w = Open(WriteGroupFile(GroupLine()));
    const St_LOHPrintSteps saved = LOHPrintSteps();
    TFrmPrintPreview preview;
    int asked = 0;
    // "Print Reference Sample" ticked when the print starts, unticked through the preview's Options.
    LOHPrintSteps().Options = [&](St_LOHPrintOption &option, QWidget *) {
        ++asked;
        option.Output = 0;
        // Called twice: when the print starts, with the reference (10 pages), and from the
        // preview's Options, without it (8 pages). The changed number makes stale page names
        // visible.
        option.PrintReference = asked == 1;
        return true;
    };
    // With no hook set the print goes to the real preview form, whose report and buttons the steps
    // below use.
    LOHPrintSteps().Preview = nullptr;
    const std::string folder = programFolder.File("export");
    std::filesystem::create_directories(folder);
    size_t first = 0;
    std::vector<std::string> pdfs, exported;
    // Writes the current pages twice: as a PDF, from which the shown sample can be read, and
    // through the export, whose file names are then compared with it.
    const auto exportPages = [&](const std::string &tag) {
        std::string error;
        pdfs.push_back(programFolder.File(tag + ".pdf"));
        ASSERT_TRUE(WritePdf(pdfs.back(), preview.Report()->Pages(), preview.Report()->Page, &error)) << error;
        const std::string path = folder + "/" + tag + ".jpg";
        // The file dialog blocks inside ExportClicked, so the answer is queued first. The path is
        // copied into the callback because that runs later.
        WhenShown([path](QWidget &dialog) {
            auto &files = dynamic_cast<QFileDialog &>(dialog);
            files.selectFile(QString::fromStdString(path));
            // QFileDialog declares accept() as protected; through the base class it is public, and
            // the virtual call still runs the file dialog's version.
            static_cast<QDialog &>(files).accept();
        });
        preview.ExportClicked();
    };
    // The pages are built in the background, so this function schedules itself again every 10 ms
    // until the paging is done. It is a named std::function because a lambda cannot refer to
    // itself, and it must outlive the timers that call it.
    std::function<void()> step = [&] {
        if (preview.State.Status != En_PagingStatus::Done) {
            QTimer::singleShot(10, &preview, step);
            return;
        }
        // Read before Options is used, as that prepares the report again without the reference.
        first = preview.Report()->Pages().size();
        preview.OptionsClicked();
        exportPages("options");
        WhenShown([](QWidget &dialog) { dynamic_cast<QDialog &>(dialog).accept(); });
        preview.PageSetupClicked();
        exportPages("setup");
        // Closing the preview lets tbPrintClick return, and the checks after it can begin.
        preview.close();
    };
    // Queued before the print starts, because tbPrintClick blocks while the preview is open; the
    // timer then fires in the preview's event loop.
    QTimer::singleShot(0, &preview, step);
    w->tbPrintClick();
    LOHPrintSteps() = saved;
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(first, 10u) << "with the reference: two pages a unit";
    // Both exports must have run, otherwise the loop below would read PDFs that were never
    // written.
    ASSERT_EQ(pdfs.size(), 2u);

    // The unit samples; the control's name is on every page.
    const std::vector<std::string> units = {Copy, Scaled, Mixture, Failed};
    for (const std::string tag : {"options", "setup"}) {
        SCOPED_TRACE(tag);
        const std::string pdf = programFolder.File(tag + ".pdf");
        std::vector<std::string> expected;
        for (int page = 1; page <= 8; ++page) {
            QProcess pdftotext;
            // The same number for the first and last page extracts a single page, and "-" sends
            // the text to standard output.
            pdftotext.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page),
                                          QString::fromStdString(pdf), "-"});
            ASSERT_TRUE(pdftotext.waitForFinished(30000));
            // The header cells wrap the name over lines.
            const std::string text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified().toStdString();
            // One unit sample is named on the page (the header on a unit's
            // first page, the table heading on its second).
            std::vector<std::string> named;
            for (const std::string &unit : units)
                if (text.find("Sample: " + unit) != std::string::npos)
                    named.push_back(unit);
            // Exactly one sample may be named: none would leave the page without an expected file
            // name, and two would make it ambiguous.
            ASSERT_EQ(named.size(), 1u) << "page " << page << ":\n" << text;
            const std::string &shown = named.front();
            // A unit's second page continues its table: "_01".
            expected.push_back(tag + "_LOH_" + shown.substr(0, shown.rfind('.')) + (page % 2 ? "" : "_01") + ".jpg");
        }
        std::vector<std::string> files;
        // Both exports go to the same folder, so the files are sorted out by their tag.
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind(tag + "_", 0) == 0)
                files.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so both lists are sorted before they are
        // compared.
        std::sort(files.begin(), files.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files, expected);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LOHWindow, EnterOnAReportCellOpensTheSampleAndZoomsToTheMarker)
{
    const auto w = Open(WriteGroupFile(GroupLine()));
    ClLOHReport &report = w->Report->GetReport();
    // The mixture's row (1.4) at the first marker's column.
    int row = -1;
    // The row is found by the sample's name in column 1, starting after the two heading rows, so
    // the test does not rely on a fixed row number.
    for (int r = 2; r < report.Grid.GetRowCount(); ++r)
        if (report.Grid.GetText(1, r) == Mixture)
            row = r;
    ASSERT_GT(row, 0);
    const St_AlleleCellData *cell = report.Grid.GetObject(2, row);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->Marker, nullptr);
    // The Qt model takes the row first, the grid's own functions the column first; both calls here
    // mean the same cell.
    w->Report->grdReport->setCurrentIndex(w->Report->grdReport->model()->index(row, 2));
    QTest::keyClick(w->Report->grdReport, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w->GetCurrentUnit(), group->FindUnit(Named(Mixture)));
    ASSERT_GT(w->Viewer->GetChartCount(), 0);
    EXPECT_NE(w->Viewer->FindChart(Named(Mixture)), nullptr);
    float from = 0, to = 0;
    w->Viewer->GetController()->GetXRange(from, to);
    float lower = 0, upper = 0;
    cell->Marker->GetRange(lower, upper);
    EXPECT_LE(from, lower);
    EXPECT_GE(to, upper);
    // A view of the whole trace would also contain the marker, so its width is limited too. A
    // marker from 100 to 140 is 40 wide and allows a view narrower than 3 x 40 + 20 = 140.
    EXPECT_LT(to - from, 3 * (upper - lower) + 20) << "zoomed to the marker";

    // Alt with an arrow moves the report's current cell, from any control; Alt+Shift does nothing.
    w->activateWindow();
    // A window becomes active only some time after the request, so the test waits for it before it
    // sends the keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const int col = report.Grid.Col;
    // The keys go to the tree, not to the report, to show that the window handles them wherever
    // the focus is.
    QTest::keyClick(w->treeSamples, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(report.Grid.Col, col);
    QTest::keyClick(w->treeSamples, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(report.Grid.Col, col + 1);
}

TEST_F(LOHWindow, ToolButtonsLoadGroupsChangeSettingsAndLayout)
{
    const St_LOHDialogs saved = LOHDialogs();
    const auto w = Open(programFolder.File("none.txt"));
    ASSERT_EQ(group->GetSetCount(), 1);
    EXPECT_EQ(group->GetSet(0)->GetUnitCount(), project.Samples.GetCount());

    // "Load Group Info": the file's sets, kept as the option's group file.
    const std::string file = WriteGroupFile(std::string(Control) + "\t" + Scaled + "\n");
    // Takes the place of the file dialog. The path is captured by reference and stays valid, as it
    // lives until the end of the test.
    w->ChooseGroupFile = [&] { return file; };
    w->tbLoadGroupClick();
    EXPECT_EQ(group->Option.GroupFileName, file);
    ASSERT_EQ(group->GetSetCount(), 1);
    EXPECT_EQ(group->GetSet(0)->GetUnitCount(), 2);
    EXPECT_EQ(w->GetStatFrameCount(), 1);
    ASSERT_NE(w->GetCurrentUnit(), nullptr);
    EXPECT_EQ(w->GetCurrentSet(), group->GetSet(0));
    // A chosen file that cannot be read is named with its reason; the sets and the option stay.
    const std::string folderAsFile = programFolder.File("group folder.txt");
    std::filesystem::create_directory(folderAsFile);
    messages.shown.clear();
    w->ChooseGroupFile = [&] { return folderAsFile; };
    w->tbLoadGroupClick();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Cannot read the group file " + folderAsFile + ": not a regular file: a directory");
    EXPECT_EQ(group->Option.GroupFileName, file);
    ASSERT_EQ(group->GetSetCount(), 1);
    EXPECT_EQ(group->GetSet(0)->GetUnitCount(), 2);
    EXPECT_EQ(w->GetCurrentSet(), group->GetSet(0));
    w->ShowUnit(group->GetSet(0), group->FindUnit(Named(Scaled)));

    // "Analysis Settings": a wider lower limit calls fewer markers LOH; Cancel changes nothing.
    const auto lohMarkers = [&] {
        int n = 0;
        const ClLOHCompareUnit *u = group->FindUnit(Named(Scaled));
        for (int m = 0; m < u->GetLocusDataCount(); ++m)
            n += u->GetLocusData(m)->LOHState == lsLOH ? 1 : 0;
        return n;
    };
    EXPECT_EQ(lohMarkers(), 2);
    // It is MaxLOHRatio that is raised. The scaled copy's first alleles stand at 30 %, which moves
    // the ratio of the second to the first up to about 1 / 0.3 = 3.3 times the control's. That
    // lies below 5.0, so neither marker is called LOH any more.
    LOHDialogs().Settings = [](St_LOHOption &option, QWidget *) {
        option.MaxLOHRatio = 5.0f;
        return true;
    };
    w->tbSettingsClick();
    EXPECT_EQ(lohMarkers(), 0);
    EXPECT_EQ(w->GetCurrentUnit(), group->FindUnit(Named(Scaled))) << "the current unit survives the rebuild";
    EXPECT_EQ(w->Viewer->GetChartCount(), 1);
    // Changes the option but answers false, like a cancelled dialog. If the window took over the
    // lower limit all the same, the count would not stay at 0.
    LOHDialogs().Settings = [](St_LOHOption &option, QWidget *) {
        option.MaxLOHRatio = 1.3f;
        return false;
    };
    w->tbSettingsClick();
    EXPECT_EQ(lohMarkers(), 0);

    // "Layout Settings": the grid counts are taken over on OK.
    LOHDialogs().Display = [](int &rows, int &columns, QWidget *) {
        rows = 3;
        columns = 4;
        return true;
    };
    w->tbDisplayClick();
    EXPECT_EQ(w->Rows(), 3);
    EXPECT_EQ(w->Columns(), 4);
    w->close();
    // The counts reach the settings when the window closes, so they are read only after close().
    EXPECT_EQ(LOHConfig().LOHStatChartRow, 3);
    EXPECT_EQ(LOHConfig().LOHStatChartCol, 4);
    LOHDialogs() = saved;
}

} // namespace
