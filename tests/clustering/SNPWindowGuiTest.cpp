// The SNP window in its forms, on the shared Identifiler runs read as a
// SNPlex project (AMEL, the panel's one two-bin marker, is the only SNP): the
// main-window action and its refusals, the calls shown in the report against
// the allele calls, the selection passed between list, plot, report and
// charts, the dye button, the settings dialog and its rights, the layout
// kept for the run, the saved report and the screenshots.

#include "modules/clustering/snpview/SNPAnalysisForms.h"
#include "modules/clustering/ui/ClusteringModule.h"
#include "modules/clustering/ui/DlgSNPAnalysis.h"
#include "modules/clustering/ui/SNPClusterChartFrame.h"
#include "modules/clustering/ui/SNPClusterReportFrame.h"
#include "modules/clustering/ui/SNPDialogs.h"
#include "modules/clustering/ui/SNPViewerFrame.h"

#include "app/project/Project.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "common/TempProgramFolder.h"
#include "model/sample/Sample.h"
#include "tests/modules/ModuleActions.h"
#include "moduleseam/Module.h"
#include "platform/messages/Messages.h"
#include "project/RealPlate.h"
#include "sample/SampleFixtures.h"
#include "views/chart_qt/Chart.h"
#include "views/ui/SampleToolBarFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

// The four Identifiler runs called as a SNPlex project with the kit's panel.
std::unique_ptr<ClProject> MakeSNPlexProject()
{
    // Returns null when the files do not load or the stages do not run. The fixture stores that
    // null and SetUp turns it into a failure of each test.
    auto project = std::make_unique<ClProject>();
    std::vector<int16_t> flags;
    if (!project->LoadSampleFiles(IdentifilerPlatePaths(1), flags))
        return nullptr;
    project->Options = IdentifilerOptions();
    project->AnalysisType = SNPlexAnalysisType;
    // The panel and the standard belong to this function and are destroyed on return, while the
    // project lives on for the whole suite.
    const std::unique_ptr<ClPanel> panel = LoadIdentifilerPanel();
    const std::unique_ptr<ClSizeStandard> standard = MakeIdentifilerStandard();
    project->ChangePanel(panel.get());
    project->SetSizeStandard(standard.get());
    project->SetReferenceSample(0);
    // The options, analysis type, panel, size standard and reference sample are all set by now,
    // because the stages run with them.
    if (project->RunStages(0, 1) != 1)
        return nullptr;
    // The name has a second dot on purpose of the default report name test: only ".BXF" may be
    // cut, so "amel.study" has to survive.
    project->FileName = "/data/snp/amel.study.BXF";
    return project;
}

// The AMEL calls of a sample's allele calling: "1/2", the one allele, or "".
std::string AmelCall(const ClSample &sample)
{
    // The set sorts the names and merges duplicates, so peaks "2", "1", "1" give "1/2" whatever
    // their order. Deleted and undetermined peaks do not count.
    std::set<std::string> alleles;
    for (const St_AllelePeak *peak : sample.AlleleData.AllelePeaks.GetVector())
        if (std::string(peak->MarkerName) == "AMEL" && peak->QualityClass != qcUndetermined && !peak->Deleted)
            alleles.insert(peak->AlleleName);
    if (alleles.size() == 2)
        return *alleles.begin() + "/" + *alleles.rbegin();
    // Three or more different alleles also end here and give the empty string, the same as no
    // allele.
    return alleles.size() == 1 ? *alleles.begin() : std::string();
}

// Flattens the flags sample by sample, then peak by peak. Two results can be compared only while
// the project keeps the same samples and peaks in the same order.
std::vector<int> DeletedFlags(const ClProject &project)
{
    std::vector<int> flags;
    for (const ClSample *sample : project.Samples.GetVector())
        for (const St_AllelePeak *peak : sample->AlleleData.AllelePeaks.GetVector())
            flags.push_back(peak->Deleted);
    return flags;
}

// Analysing the runs once for the suite means that the tests share one project. A test that
// changes its type, its disabled samples or its peaks has to put them back, or later tests see the
// change. The dialog hooks and the layout memory are reset around each test instead.
class SNPWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The program folder is created before the project and deleted after it, so it exists for
        // as long as the project does.
        folder = new TempProgramFolder;
        project = MakeSNPlexProject().release();
        // A second, local project gives the calls to compare with. Only strings are kept from it,
        // so it can go at the end of the function. If its analysis fails the map stays empty,
        // which the size check in the AMEL test reports.
        ClProject str;
        if (LoadAndRunIdentifiler(str, IdentifilerPlatePaths(1)))
            for (const ClSample *sample : str.Samples.GetVector())
                amelCalls[sample->GetDisplayName(false)] = AmelCall(*sample);
    }
    static void TearDownTestSuite()
    {
        delete project;
        project = nullptr;
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can dereference the
        // project without checking it.
        ASSERT_NE(project, nullptr);
        // Tests replace the dialog hooks with lambdas that answer at once. The copy lets TearDown
        // put the previous hooks back.
        savedDialogs = SNPDialogs();
        // Without this reset, proportions remembered from an earlier test's window could set the
        // layout of the next one.
        SNPLayoutMemory() = {};
    }
    void TearDown() override { SNPDialogs() = savedDialogs; }

    // Returns a window that is analysed but not shown; tests that depend on visibility or geometry
    // call show() themselves. By default each right asked for is granted.
    std::unique_ptr<TDlgSNPAnalysis> Open(ClSNPPeakMarks::TRightCheck check = [](int) { return true; })
    {
        auto window = std::make_unique<TDlgSNPAnalysis>(*project, nullptr, std::move(check));
        window->PrepareAnalysis();
        return window;
    }
    // Takes the column first, then the row. Rows 0 and 1 are headers, so sample q is in row 2 + q;
    // column 1 holds the sample names and column 2 the AMEL calls.
    static std::string Cell(TDlgSNPAnalysis &window, int col, int row)
    {
        return window.Report->GetReport().Grid.GetText(col, row);
    }

    static inline TempProgramFolder *folder = nullptr;
    static inline ClProject *project = nullptr;
    // The AMEL call of each run in the Identifiler analysis of the same runs.
    static inline std::map<std::string, std::string> amelCalls;
    // Throws std::out_of_range for a run without an entry, so a missing reference cannot pass as
    // an empty call.
    static std::string AmelCallOf(const ClSample &sample) { return amelCalls.at(sample.GetDisplayName(false)); }
    St_SNPDialogs savedDialogs;
};

TEST_F(SNPWindowTest, TheActionRunsOnlyOnProjectsItCanAnalyse)
{
    RegisterModule(RegisterClusteringModule);
    const St_ModuleAction *action = FindModuleAction("actSNPAnalysis");
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->Def.Caption, "SNPlex/SNaPshot");
    EXPECT_EQ(action->Menu, "Applications");
    EXPECT_TRUE(action->Busy);
    // The window hook is replaced by a counter, so an accepted run is counted and no real window
    // opens. The saved hooks go back at the end.
    const St_ClusteringWindows saved = ClusteringWindows();
    int shown = 0;
    ClusteringWindows().SNPWindow = [&](ClProject &, QWidget *) { ++shown; };
    ClRecordingMessageSink sink;
    // Without a project in the context the action does nothing and reports no error.
    action->Run({});
    EXPECT_TRUE(sink.shown.empty());

    ClProject empty;
    const int type = project->AnalysisType;
    // Each row sets the type and the disabled state and names the message expected, with null for
    // a run that opens the window. The two accepted rows come last and enable the samples again,
    // so the shared project leaves the loop with none disabled.
    struct Case {
        ClProject *target;
        int analysisType;
        bool disableAll;
        const char *message;
    } cases[] = {
        {&empty, SNPlexAnalysisType, false, SNPNoPanelMessage},
        {project, 0, false, SNPWrongTypeMessage},
        {project, 6, false, SNPWrongTypeMessage},
        {project, SNPlexAnalysisType, true, SNPNoSampleMessage},
        {project, SNaPshotAnalysisType, false, nullptr},
        {project, SNPlexAnalysisType, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.analysisType);
        c.target->AnalysisType = c.analysisType;
        for (ClSample *sample : c.target->Samples.GetVector())
            sample->Status.Disabled = c.disableAll ? 1 : 0;
        // Messages of the previous row are dropped, so the count of one below belongs to this row
        // alone.
        sink.shown.clear();
        // The counter runs on over the rows, so each row compares it with its own starting value:
        // unchanged after a refusal, one higher after a run.
        const int before = shown;
        St_ActionContext context;
        context.Project = c.target;
        action->Run(context);
        if (c.message) {
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, c.message);
            EXPECT_EQ(sink.shown[0].caption, "Error");
            EXPECT_EQ(shown, before);
        } else {
            EXPECT_TRUE(sink.shown.empty());
            EXPECT_EQ(shown, before + 1);
        }
    }
    // The rows overwrote the type of the shared project, which the later tests need as SNPlex.
    project->AnalysisType = type;
    ClusteringWindows() = saved;
    UnregisterModule("Clustering");
}

TEST_F(SNPWindowTest, AmelogeninCallsFollowTheAlleleCalls)
{
    const auto window = Open();
    EXPECT_EQ(window->windowTitle(), "SNP Analysis for SNPlex");
    ASSERT_EQ(window->cbMarkerList->count(), 1);
    EXPECT_EQ(window->cbMarkerList->itemText(0), "AMEL");
    ClSNPlexClusterArray &model = window->Model();
    ASSERT_EQ(model.GetCount(), 4);
    // Four entries show that the reference analysis succeeded and that no two runs share a display
    // name, since equal names would overwrite each other in the map.
    ASSERT_EQ(amelCalls.size(), 4u);
    EXPECT_EQ(amelCalls.at("Negative Control.fsa"), "");
    ASSERT_EQ(window->lvSamples->topLevelItemCount(), 4);
    ASSERT_NE(window->CurrentSNP(), nullptr);
    // Preparing the analysis selects the first SNP and the first sample; the dye and chart checks
    // at the end rest on this.
    EXPECT_EQ(window->CurrentSNP(), model.Clusters.GetItem(0));
    EXPECT_EQ(window->CurrentSample(), model.GetItem(0));
    // The negative control has no call but still gets a point, so there are four points and not
    // three.
    EXPECT_EQ(window->Plot->Plot().Points().Count(), 4);
    const ClClusterUnit *negative = nullptr;
    for (int q = 0; q < 4; ++q) {
        const ClSample &sample = *model.GetItem(q)->Sample;
        SCOPED_TRACE(sample.GetDisplayName(false));
        EXPECT_EQ(window->lvSamples->topLevelItem(q)->text(1), QString::fromStdString(sample.GetDisplayName(true)));
        EXPECT_EQ(Cell(*window, 1, 2 + q), sample.GetDisplayName(true));
        // The central check: the clustering has to reach the same call as the allele calling did
        // for this run.
        EXPECT_EQ(Cell(*window, 2, 2 + q), AmelCallOf(sample));
        if (sample.GetDisplayName(false) == "Negative Control.fsa")
            negative = model.Clusters.GetItem(0)->GetItem(q);
    }
    // Guards the dereferences below in case no sample had the expected name.
    ASSERT_NE(negative, nullptr);
    // An uncalled sample has status 0 and genotype -1, and its report cell is empty.
    EXPECT_EQ(negative->status, 0);
    EXPECT_EQ(negative->genotype, -1);
    EXPECT_EQ(Cell(*window, 2, 2), "1/2") << "the ladder holds both alleles";
    EXPECT_EQ(Cell(*window, 2, 0), "1");
    EXPECT_EQ(Cell(*window, 2, 1), "AMEL");
    // Only AMEL's dye is shown.
    for (int d = 0; d < SNPDyeFlagCount; ++d)
        EXPECT_EQ(window->DyeFlags()[size_t(d)], d == model.Descriptions.GetItem(0)->firstLocus->DyeIndex) << d;
    ASSERT_EQ(window->Viewer->SNPCharts().size(), 1u);
    EXPECT_EQ(window->Viewer->SNPCharts()[0]->GetSample(), model.GetItem(0)->Sample);
    EXPECT_EQ(window->Viewer->SNPCharts()[0]->GetSNP(), model.Descriptions.GetItem(0));
}

TEST_F(SNPWindowTest, SelectionPassesBetweenListPlotReportAndCharts)
{
    const auto window = Open();
    window->show();
    ClSNPlexClusterArray &model = window->Model();
    // From the sample list.
    window->lvSamples->setCurrentItem(window->lvSamples->topLevelItem(2));
    // Sample 2 has to arrive everywhere: point 2 in the plot, row 2 + 2 = 4 in the report, and its
    // own sample in the single chart.
    EXPECT_EQ(window->CurrentSample(), model.GetItem(2));
    EXPECT_EQ(window->Plot->Plot().GetSelectedSample(), 2);
    EXPECT_EQ(window->Report->GetReport().CurrentRow, 4);
    EXPECT_EQ(window->Report->GetReport().CurrentCol, 2);
    ASSERT_EQ(window->Viewer->SNPCharts().size(), 1u);
    EXPECT_EQ(window->Viewer->SNPCharts()[0]->GetSample(), model.GetItem(2)->Sample);
    // From the plot.
    window->Plot->SelectSamplePoint(1);
    EXPECT_EQ(window->CurrentSample(), model.GetItem(1));
    EXPECT_EQ(window->lvSamples->currentItem(), window->lvSamples->topLevelItem(1));
    EXPECT_EQ(window->Report->GetReport().CurrentRow, 3);
    // From a report cell; a header cell selects nothing.
    window->Report->GetReport().CellClicked(2, 5);
    // Row 5 is sample 5 - 2 = 3.
    EXPECT_EQ(window->CurrentSample(), model.GetItem(3));
    EXPECT_EQ(window->Plot->Plot().GetSelectedSample(), 3);
    // Cell (1, 2) is the name of sample 0 and cell (2, 0) a column header. Neither is a call, so
    // sample 3 stays current.
    window->Report->GetReport().CellClicked(1, 2);
    window->Report->GetReport().CellClicked(2, 0);
    EXPECT_EQ(window->CurrentSample(), model.GetItem(3));
    // A genotype changed in the plot shows in the report.
    window->Plot->Plot().ChangeGenotype(0);
    // The change applies to the selected sample, still number 3 from the report click, so row 5 is
    // read. Genotype 0 clears the call and 3 gives allele "1" alone.
    EXPECT_EQ(Cell(*window, 2, 5), "");
    window->Plot->Plot().ChangeGenotype(3);
    EXPECT_EQ(Cell(*window, 2, 5), "1");
    // A double-clicked AMEL label selects the SNP it already shows: nothing changes.
    window->OnMarkerClicked(model.Descriptions.GetItem(0)->firstLocus, false);
    EXPECT_EQ(window->CurrentSNP(), model.Clusters.GetItem(0));
}

TEST_F(SNPWindowTest, TheHandPointsAtTheBoundaryLines)
{
    const auto window = Open();
    window->resize(940, 640);
    window->show();
    // The layout has to settle first, because the pixel positions below come from the axes at
    // their final size.
    QApplication::processEvents();
    ClChart &chart = *window->Plot->SNPChart;
    ClSNPClusterPlot &plot = window->Plot->Plot();
    // The pixel of a value pair on the chart's axes.
    const auto pixel = [&](double x, double y) {
        return QPoint(chart.Model().BottomAxis().CalcPosValue(x), chart.Model().LeftAxis().CalcPosValue(y));
    };
    for (bool polar : {true, false}) {
        SCOPED_TRACE(polar);
        // The hook stands in for the dialog: it writes the option and returns true as if the user
        // had accepted. It captures polar by value, so it does not depend on the loop variable.
        SNPDialogs().DisplaySettings = [polar](St_SNPAnalysisOption &option, QWidget *) {
            option.PolarCoordinates = polar;
            return true;
        };
        window->tbDisplayClick();
        QApplication::processEvents();
        for (int k = 0; k < 2; ++k) {
            const ClChartSeries &line = plot.Line(k);
            ASSERT_EQ(line.Count(), 2);
            // Halfway along the shown part of each boundary line, and a few pixels off it.
            const double dx = line.GetX(1) - line.GetX(0), dy = line.GetY(1) - line.GetY(0);
            // The fraction of the line at which the mouse is placed. When the line leaves the
            // chart at the top, half the fraction up to the crossing is used: for y from 0 to 200
            // and a maximum of 100 the crossing is at 0.5, so t is 0.25 and the point stays
            // visible.
            double t = 0.5;
            if (line.GetY(1) > chart.Model().LeftAxis().GetMaximum())
                t = std::min(t, 0.5 * (chart.Model().LeftAxis().GetMaximum() - line.GetY(0)) / dy);
            const QPoint on = pixel(line.GetX(0) + t * dx, line.GetY(0) + t * dy);
            QTest::mouseMove(&chart, on);
            EXPECT_EQ(chart.cursor().shape(), Qt::PointingHandCursor) << k;
            // Twelve pixels further down is already off the line, so the cursor has to change
            // back.
            QTest::mouseMove(&chart, on + QPoint(0, 12));
            EXPECT_EQ(chart.cursor().shape(), Qt::ArrowCursor) << k;
        }
    }
    // Off the lines the hand shows only while a boundary is dragged.
    const QPoint corner = pixel(chart.Model().BottomAxis().GetMaximum() * 0.95, 0);
    QTest::mouseMove(&chart, corner);
    EXPECT_EQ(chart.cursor().shape(), Qt::ArrowCursor);
    plot.StartDrag(1);
    QTest::mouseMove(&chart, corner + QPoint(0, -1), Qt::ShiftModifier);
    EXPECT_EQ(chart.cursor().shape(), Qt::PointingHandCursor);
    // Ending the drag has to bring the arrow back at the same corner.
    plot.EndDrag();
    QTest::mouseMove(&chart, corner);
    EXPECT_EQ(chart.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SNPWindowTest, PeakEditsReclusterTheirSNPAndLabelsReportTheirMarker)
{
    const auto window = Open();
    window->resize(1600, 1000);
    window->show();
    QApplication::processEvents();
    ClSNPlexClusterArray &model = window->Model();
    ASSERT_EQ(window->Viewer->SNPCharts().size(), 1u);
    TFrmSNPChart *chart = window->Viewer->SNPCharts()[0];
    ASSERT_EQ(chart->GetSample(), model.GetItem(0)->Sample);
    ASSERT_EQ(Cell(*window, 2, 2), "1/2");
    // Points at a peak of the sample itself, not at a copy, so setting its flag below is the edit
    // that the chart then reports.
    St_AllelePeak *peakB = model.GetItem(0)->SNPs.GetItem(0)->PeakB;
    ASSERT_NE(peakB, nullptr);
    // Allele B's peak deleted in the chart: the ladder becomes homozygous for allele A.
    peakB->Deleted = 1;
    // The flag alone does not update the report; this call, with the address of a peak pointer and
    // a count of one, triggers the new clustering.
    window->Viewer->ChartPeaksEdited(chart, &peakB, 1);
    EXPECT_EQ(Cell(*window, 2, 2), "1");
    EXPECT_EQ(window->Plot->Plot().Points().GetPointColor(0), QColor(Qt::black)) << "the current sample stays selected";
    // Undoing the deletion checks the way back to "1/2" and also leaves the shared project
    // unchanged for later tests.
    peakB->Deleted = 0;
    window->Viewer->ChartPeaksEdited(chart, &peakB, 1);
    EXPECT_EQ(Cell(*window, 2, 2), "1/2");
    // A peak outside AMEL's range changes no call.
    St_AllelePeak *other = nullptr;
    for (St_AllelePeak *peak : chart->GetSample()->AlleleData.AllelePeaks.GetVector())
        if (std::string(peak->MarkerName) != "AMEL" && peak->Size > 150)
            other = peak;
    ASSERT_NE(other, nullptr);
    // The calls of the first three samples, taken after the peak was restored, for comparison
    // after the unrelated edit.
    const std::vector<std::string> before = {Cell(*window, 2, 2), Cell(*window, 2, 3), Cell(*window, 2, 4)};
    window->Viewer->ChartPeaksEdited(chart, &other, 1);
    EXPECT_EQ((std::vector<std::string>{Cell(*window, 2, 2), Cell(*window, 2, 3), Cell(*window, 2, 4)}), before);

    // A double-click on AMEL's label reports AMEL without zoom.
    chart->Chart().RepaintChart();
    // Grabbing renders the chart at once, so the labels are laid out before they are read.
    chart->Chart().grab();
    const St_SNPLabelLayout &labels = chart->Labels();
    const St_SNPMarkerLabel *amel = nullptr;
    for (const St_SNPMarkerLabel &label : labels.Labels)
        if (label.Locus == model.Descriptions.GetItem(0)->firstLocus)
            amel = &label;
    ASSERT_NE(amel, nullptr);
    ClLocus *clicked = nullptr;
    bool zoomed = true;
    // Replaces the chart's handler, so the click is only recorded here. The starting values, null
    // and true, are the opposite of what is expected, so a click that reports nothing fails both
    // checks.
    chart->OnMarkerClicked = [&](ClLocus *marker, bool zoom) {
        clicked = marker;
        zoomed = zoom;
    };
    // Clicks in the middle of the label's width, 8 below its top edge.
    chart->LabelDoubleClicked(amel->Box.Left + amel->Box.Width / 2, amel->Box.Top + 8);
    EXPECT_EQ(clicked, model.Descriptions.GetItem(0)->firstLocus);
    EXPECT_FALSE(zoomed);
}

TEST_F(SNPWindowTest, DyeButtonShowsEachDyeAloneThenAll)
{
    const auto window = Open();
    const int dyes = project->Samples.DyeCount;
    ASSERT_EQ(dyes, 5);
    window->miShowAllClick();
    EXPECT_TRUE(window->miShowAll->isChecked());
    EXPECT_EQ(window->DyeImage(), 0);
    for (int click = 1; click <= dyes + 1; ++click) {
        window->tbShowDye->click();
        // The button cycles through six states for five dyes: clicks 1 to 5 show dyes 0 to 4
        // alone, and click 6 gives 6 % 6 = 0, all dyes again. The image number follows the same
        // count.
        const int alone = click % (dyes + 1);
        EXPECT_EQ(window->DyeImage(), alone);
        for (int d = 0; d < dyes; ++d)
            EXPECT_EQ(window->DyeFlags()[size_t(d)], alone == 0 || d == alone - 1) << click << " " << d;
        EXPECT_EQ(window->miShowAll->isChecked(), alone == 0);
    }
    window->miHideAllClick();
    EXPECT_TRUE(window->miHideAll->isChecked());
    EXPECT_FALSE(window->miShowAll->isChecked());
}

TEST_F(SNPWindowTest, SettingsDialogRefusesInvalidValues)
{
    St_SNPAnalysisOption option;
    // The refused rows cover a negative intensity, a limit that is not a number and an empty
    // intensity; in each the other field is acceptable, so one bad field is enough.
    const struct {
        const char *intensity, *limit;
        bool accepted;
    } cases[] = {{"-1", "0", false}, {"12", "x", false}, {"", "5", false}, {"150", "40", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.intensity);
        TdlgSNPSettings dialog(option);
        EXPECT_EQ(dialog.windowTitle(), "SNP Analysis Settings");
        dialog.show();
        dialog.edMinIntensity->setText(c.intensity);
        dialog.edLimitIntensity->setText(c.limit);
        ClRecordingMessageSink sink;
        dialog.accept();
        // A refused accept() leaves the dialog open and its result unset, with exactly one
        // message.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, "Invalid value!");
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_EQ(dialog.Option.MinIntensity, 150);
            EXPECT_EQ(dialog.Option.DeviationLimit, 40);
        }
    }
    // The display and report dialogs are accepted without being shown, and the choices are read
    // from their own Option member.
    TdlgSNPDisplaySettings display(option);
    display.rbCartesian->setChecked(true);
    display.chkShowInfo->setChecked(true);
    display.accept();
    EXPECT_FALSE(display.Option.PolarCoordinates);
    EXPECT_TRUE(display.Option.ShowClusteringInfo);
    TdlgSNPReportSetting report(option);
    report.Contents[2]->setChecked(true);
    report.accept();
    // The index of the chosen button is the report content value itself.
    EXPECT_EQ(report.Option.ReportContent, 2);
}

TEST_F(SNPWindowTest, ThresholdsTouchTheProjectsPeaksOnlyWithTheRights)
{
    // The flags the default thresholds leave, with the rights granted.
    Open();
    const std::vector<int> before = DeletedFlags(*project);
    SNPDialogs().Settings = [](St_SNPAnalysisOption &option, QWidget *) {
        // Higher than any peak in these runs, so no sample can keep a call.
        option.MinIntensity = 1000000;
        return true;
    };
    // The refused pass comes first, because it has to find the baseline flags untouched; the
    // granted pass changes them and then restores them.
    for (bool granted : {false, true}) {
        SCOPED_TRACE(granted);
        int asked = 0;
        // The check counts its calls, so the test also proves that the window asks for the right
        // before it decides where to mark peaks.
        const auto window = Open([&](int) {
            ++asked;
            return granted;
        });
        window->tbSettingsClick();
        EXPECT_GT(asked, 0);
        const ClCluster &cluster = *window->Model().Clusters.GetItem(0);
        for (const ClClusterUnit *unit : cluster.GetVector())
            EXPECT_EQ(unit->status, 0) << "every peak is under the minimum intensity";
        // Clustering again must not lose the selection: the first SNP stays current and the chart
        // still shows it. The pointers are read from the model anew after the click.
        EXPECT_EQ(window->CurrentSNP(), window->Model().Clusters.GetItem(0));
        EXPECT_EQ(window->Viewer->SNPCharts()[0]->GetSNP(), window->Model().Descriptions.GetItem(0));
        if (!granted) {
            EXPECT_EQ(DeletedFlags(*project), before);
            // Without the right the peaks are marked only in the window's private marks. With it
            // the project's own flags change and no private mark is left.
            EXPECT_GT(window->Model().Marks.GetPrivateMarkCount(), 0);
        } else {
            EXPECT_NE(DeletedFlags(*project), before);
            EXPECT_EQ(window->Model().Marks.GetPrivateMarkCount(), 0);
            // Back to the defaults: the peaks without comment are restored.
            SNPDialogs().Settings = [](St_SNPAnalysisOption &option, QWidget *) {
                option = St_SNPAnalysisOption();
                return true;
            };
            window->tbSettingsClick();
        }
    }
    // Both passes together leave the shared project as it was found.
    EXPECT_EQ(DeletedFlags(*project), before);
}

TEST_F(SNPWindowTest, DisplaySettingsAndTheStatisticsPanel)
{
    const auto window = Open();
    window->show();
    EXPECT_FALSE(window->Plot->pnlInfo->isVisible());
    // The statistics text is filled in even while its panel is hidden.
    EXPECT_TRUE(window->Plot->mmInfo->toPlainText().startsWith("Clustering blocks:  3"));
    SNPDialogs().DisplaySettings = [](St_SNPAnalysisOption &option, QWidget *) {
        option.ShowClusteringInfo = true;
        option.PolarCoordinates = false;
        return true;
    };
    window->tbDisplayClick();
    EXPECT_TRUE(window->Plot->pnlInfo->isVisible());
    // In Cartesian coordinates the vertical axis carries an allele name as its title.
    EXPECT_EQ(window->Plot->SNPChart->Model().LeftAxis().GetTitle(), "1");
    SNPDialogs().ReportSetting = [](St_SNPAnalysisOption &option, QWidget *) {
        option.ReportContent = 2;
        return true;
    };
    window->Report->SettingsClick();
    const std::string probability = Cell(*window, 2, 2);
    const float expected = window->Model().Clusters.GetItem(0)->GetItem(0)->probability;
    char text[32];
    // With content 2 the probability follows the call after a "$", with two decimals: 0.974 for
    // the ladder would read "1/2$0.97".
    std::snprintf(text, sizeof text, "1/2$%.2f", expected);
    EXPECT_EQ(probability, text);
}

TEST_F(SNPWindowTest, LayoutProportionsAreKeptForTheRun)
{
    {
        const auto window = Open();
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
        window->Splitter1->setSizes({300, 700});
        QApplication::processEvents();
    }
    // The first window has been destroyed at the end of its block, so what is read here has
    // outlived it.
    ASSERT_TRUE(SNPLayoutMemory().LeftPart.has_value());
    // 300 of 1000 pixels is 0.3; the tolerance leaves room for the splitter handle and rounding.
    EXPECT_NEAR(*SNPLayoutMemory().LeftPart, double(300) / 1000, 0.02);
    EXPECT_TRUE(SNPLayoutMemory().ReportPart.has_value());
    // Built without Open(), so that the window has its size and is visible before the analysis is
    // prepared.
    const auto window = std::make_unique<TDlgSNPAnalysis>(*project);
    window->resize(2000, 700);
    window->show();
    QApplication::processEvents();
    window->PrepareAnalysis();
    QApplication::processEvents();
    // The share is kept, not the width: 0.3 of 2000 pixels is 600, where a remembered pixel width
    // would give 300.
    EXPECT_NEAR(window->Panel2->width(), 600, 20);
}

TEST_F(SNPWindowTest, SavedReportAndItsDefaultName)
{
    const auto window = Open();
    ClSNPClusterReport &report = window->Report->GetReport();
    // The last extension is replaced by "_SNPReport.txt", in the same folder as the project.
    EXPECT_EQ(report.GetDefaultFileName(), "/data/snp/amel.study_SNPReport.txt");
    TempFolder temp;
    std::string error;
    ASSERT_TRUE(report.SaveReport(temp.File("snp.txt"), error)) << error;
    // Binary mode keeps the CR characters on each platform; text mode on Windows would drop them
    // before the check.
    std::ifstream in(temp.File("snp.txt"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string table = text.str();
    ASSERT_EQ(table.rfind("Allele Report\r\n", 0), 0u) << table;
    // CR LF line ends throughout.
    for (size_t at = table.find('\n'); at != std::string::npos; at = table.find('\n', at + 1))
        ASSERT_EQ(table[at - 1], '\r') << at;
    // With the line ends checked, the CRs are removed so the table can be compared with plain "\n"
    // strings.
    table.erase(std::remove(table.begin(), table.end(), '\r'), table.end());
    // The table starts at the SNP number header; the lines before it are not compared.
    const size_t start = table.find("\t1\t\n");
    ASSERT_NE(start, std::string::npos) << table;
    table = table.substr(start);
    // The sample names, then each data cell, each cell followed by a tab.
    std::string expected = "\t1\t\n\tAMEL\t\n";
    for (int q = 0; q < 4; ++q) {
        const ClSample &sample = *window->Model().GetItem(q)->Sample;
        // A called sample gives its name, a tab, "1/2", a tab and the line end. The negative
        // control has two tabs in a row, because its empty cell is still written.
        expected += sample.GetDisplayName(true) + "\t" + AmelCallOf(sample) + "\t\n";
    }
    EXPECT_EQ(table, expected);
    // Missing folders are not created; saving reports failure through its return value.
    EXPECT_FALSE(report.SaveReport(temp.File("missing/folder/snp.txt"), error));
}

TEST_F(SNPWindowTest, Screenshots)
{
    const struct {
        int width, height;
        const char *name;
    } sizes[] = {{1600, 1000, "snp_window_1600"}, {940, 640, "snp_window_940"}};
    for (const auto &size : sizes) {
        const auto window = Open();
        window->resize(size.width, size.height);
        window->show();
        window->lvSamples->setCurrentItem(window->lvSamples->topLevelItem(1));
        // The second pass handles events that the first one queued, such as layout and repaint
        // requests, before the picture is taken.
        QApplication::processEvents();
        QApplication::processEvents();
        SaveScreenshot(*window, size.name);
        EXPECT_GT(window->Plot->SNPChart->width(), 100);
    }
}

} // namespace

// The Qt environment is registered before the tests run, since global environments are set up
// ahead of the first suite. GoogleTest takes ownership of it, so it must not be deleted here.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("snp_window_gui_tests"));
    return RUN_ALL_TESTS();
}
