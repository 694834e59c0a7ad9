// The stage-2 view of the Identifiler runs compared: the reference chart on
// top, a chart with its difference histogram per open sample, the reference
// chosen in the toolbar's combo.

#include "common/AbifTestTraces.h"
#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "views/IdentifilerStageTest.h"
#include "views/ViewFixtures.h"
#include "app/navigator/ProjectNavigator.h"
#include "app/project/Project.h"
#include "app/ui/FrmMain.h"
#include "moduleseam/Module.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare_qt/DlgSynRefSampleEdit.h"
#include "modules/tracecompare_qt/TraceCompareFrame.h"
#include "modules/tracecompare_qt/TraceCompareReportFrame.h"
#include "modules/tracecompare_qt/TraceCompareViewFrame.h"
#include "modules/tracecompare_qt/TraceCompareViews.h"
#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/DialogWidth.h"
#include "project/RealPlate.h"
#include "sample/SampleFixtures.h"
#include "settings/FragConfig.h"
#include "views/chart_qt/Chart.h"
#include "views/stage_qt/StageViewFrame.h"
#include "msmlpa/PrtCnvRuns.h"
#include "views/chart/ChartAxis.h"
#include "views/chart/ChartRenderer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <tuple>

namespace {
// GoogleTest takes ownership of the environment and sets it up before the first test. The variable
// exists only so that the registration runs while the program starts.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("tracecompare_view_gui_tests"));

// Opens the Identifiler project at stage 2 in a 1600 by 1000 window for each test. The project is
// closed before the module is unregistered, in that order because the open view comes from the
// module.
class TraceCompareView : public ClIdentifilerStageTest {
protected:
    void SetUp() override
    {
        RegisterModules({RegisterRawDataModule, RegisterAlleleModule, RegisterTraceCompareViewModule});
        InstallStageViews();
        ASSERT_TRUE(OpenIdentifilerProject(2, 1600, 1000));
    }
    void TearDown() override
    {
        CloseIdentifilerProject();
        UnregisterModule("Trace Compare");
    }

    // Casting to a reference throws std::bad_cast if another kind of view is showing, so no caller
    // has to check the result for null.
    TTraceCompareViewFrame &Viewer() const
    {
        return dynamic_cast<TTraceCompareViewFrame &>(
            dynamic_cast<TStageViewFrame &>(*navigator->GetCurrentView()).Viewer());
    }

    TTraceCompareReportFrame &Report() const
    {
        return dynamic_cast<TTraceCompareReportFrame &>(*navigator->GetCurrentReport());
    }
    // The chart of the open sample, shown alone.
    TTraceCompareFrame &OpenOne(ClSample *sample)
    {
        // Chart 0 is the only one, since ShowCharts gets a single sample. Pending events are
        // handled before it is fetched, so the sizes a test reads are those of the finished
        // layout.
        IStageView &view = *navigator->GetCurrentView();
        view.ShowCharts({sample});
        view.RefreshAll();
        view.UpdateLayout();
        QApplication::processEvents();
        return dynamic_cast<TTraceCompareFrame &>(*Viewer().GetChart(0));
    }

    // Puts the global page size back after each test, so a test may assign
    // FragConfig.MaxChartInPage freely.
    ScopedValue<int> chartsInPage{FragConfig.MaxChartInPage};
};

// The horizontal window of the trace chart.
std::pair<double, double> TraceWindow(TAlleleChartWidget &chart)
{
    // Reads the axis that the first series is drawn against, so the chart needs at least one
    // series. The pair is minimum and maximum in base pairs.
    ClChartModel &m = chart.Chart().Model();
    const ClChartAxis &x = m.HorizontalAxisOf(*m.GetSeries(0));
    return {x.GetMinimum(), x.GetMaximum()};
}

// A mouse gesture on the histogram from one x to another at mid height.
void Drag(ClChart &histogram, Qt::MouseButton button, int fromX, int toX)
{
    const int y = histogram.height() / 2;
    // A move reports no changed button but the one still held; a release reports the changed
    // button and none held. This is how Qt delivers real gestures. sendEvent handles the event
    // before it returns, so the event may live on the stack.
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButton changed, Qt::MouseButtons held) {
        const QPointF at(x, y);
        QMouseEvent event(type, at, histogram.mapToGlobal(at), changed, held, Qt::NoModifier);
        QApplication::sendEvent(&histogram, &event);
    };
    send(QEvent::MouseButtonPress, fromX, button, button);
    // Four moves: from 100 to 200 they land on 125, 150, 175 and 200. Multiplying before dividing
    // makes the last one end exactly at toX.
    for (int k = 1; k <= 4; ++k)
        send(QEvent::MouseMove, fromX + (toX - fromX) * k / 4, Qt::NoButton, button);
    send(QEvent::MouseButtonRelease, toX, button, Qt::NoButton);
    QApplication::processEvents();
}

} // namespace

TEST_F(TraceCompareView, ShowsTheReferenceAndTheHistogramOfEveryOpenSample)
{
    FragConfig.MaxChartInPage = 3;
    TTraceCompareViewFrame &viewer = Viewer();
    ClSampleArray &samples = navigator->Project.Samples;
    ClTraceCompareSet &set = GetTraceCompareSet(samples);
    ASSERT_NE(set.GetReferenceSample(), nullptr);
    IStageView &view = *navigator->GetCurrentView();
    view.ShowCharts({samples.GetItem(1), samples.GetItem(3)});
    view.RefreshAll();
    view.UpdateLayout();
    QApplication::processEvents();

    const QList<QLabel *> labels = viewer.ReferenceChart()->TitlePanel()->findChildren<QLabel *>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_TRUE(labels.front()->text().startsWith("Reference: ")) << labels.front()->text().toStdString();
    EXPECT_EQ(viewer.ReferenceChart()->GetSample(), set.GetReferenceSample());
    ASSERT_GT(viewer.GetChartCount(), 0);
    int drawn = 0;
    for (int i = 0; i < viewer.GetChartCount(); ++i) {
        auto *chart = dynamic_cast<TTraceCompareFrame *>(viewer.GetChart(i));
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->GetCompareUnit(), set.FindUnit(chart->GetSample()));
        EXPECT_EQ(chart->PoissonChart().Model().GetTitle(), "Poisson Difference Histogram");
        // The histogram layout is filled while the chart is painted, so the grab has to come
        // before the layout is read.
        chart->Chart().grab();
        drawn += chart->HistogramLayout().Drawn && !chart->HistogramLayout().Bars.empty() ? 1 : 0;
    }
    EXPECT_GT(drawn, 0) << "bars under the open traces";

    // The combo lists the enabled samples and selects the reference.
    QComboBox *combo = viewer.TraceCompareToolBar()->ReferenceCombo();
    std::vector<ClSample *> enabled;
    samples.GetEnabledSamples(enabled);
    ASSERT_EQ(combo->count(), static_cast<int>(enabled.size()));
    const auto at = std::find(enabled.begin(), enabled.end(), set.GetReferenceSample());
    // The combo's entries follow the order of the enabled samples, so the reference's position
    // there is the expected index. A reference outside that list, such as the set's synthetic
    // sample, leaves no entry selected (-1).
    EXPECT_EQ(combo->currentIndex(), at == enabled.end() ? -1 : static_cast<int>(at - enabled.begin()));
    SaveScreenshot(window, "tracecompare_stage_1600");
    Resize(940, 640);
    SaveScreenshot(window, "tracecompare_stage_940");

    // Choosing another sample makes it the reference and compares again.
    const int other = combo->currentIndex() == 1 ? 0 : 1;
    // The index is 1, or 0 if 1 is already selected: setting the current index again would send no
    // change signal and nothing would be compared.
    combo->setCurrentIndex(other);
    QApplication::processEvents();
    EXPECT_EQ(set.GetReferenceSample(), enabled[static_cast<size_t>(other)]);
    EXPECT_EQ(viewer.ReferenceChart()->GetSample(), enabled[static_cast<size_t>(other)]);
}

TEST_F(TraceCompareView, TheReportBesideTheViewInBothLayouts)
{
    navigator->GetCurrentView()->ShowReport(true);
    QApplication::processEvents();
    TTraceCompareReportFrame &report = Report();
    ClTraceCompareReport &core = report.GetReport();
    ClTraceCompareSet &set = GetTraceCompareSet(navigator->Project.Samples);
    EXPECT_EQ(core.GetCompareSet(), &set);
    EXPECT_TRUE(report.isVisible());
    const std::string reference = set.GetReferenceSample()->GetDisplayName(false);
    QAbstractItemModel *model = report.grdReport->model();
    ASSERT_GT(model->columnCount(), 3);
    EXPECT_EQ(model->data(model->index(0, 2)).toString().toStdString(), "REF - " + reference);
    // In the vertical layout the units are columns: column 2 is the reference and the others
    // follow from column 3, so 4 units make 4 - 1 + 3 = 6 columns.
    EXPECT_EQ(model->columnCount(), set.GetUnitCount() - 1 + 3);
    SaveScreenshot(window, "tracecompare_report_vertical_1600");
    Resize(940, 640);
    SaveScreenshot(window, "tracecompare_report_vertical_940");

    // Turned on its side, the report has a row for each unit, with the reference in row 2.
    // Changing the setting alone does nothing until UpdateReport rebuilds the grid.
    core.TCSettings.Vertical = false;
    report.UpdateReport(false, false);
    QApplication::processEvents();
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), "REF.");
    EXPECT_EQ(model->data(model->index(2, 1)).toString().toStdString(), reference);
    SaveScreenshot(window, "tracecompare_report_horizontal_940");
    Resize(1600, 1000);
    SaveScreenshot(window, "tracecompare_report_horizontal_1600");

    // Opening a unit's cell shows its sample in the viewer.
    ClTraceCompareUnit *unit = core.UnitAt(core.HeaderRows);
    ASSERT_NE(unit, nullptr);
    // With units in rows, the first row below the headers belongs to the unit fetched above, whose
    // sample the double click has to open.
    const QModelIndex cell = model->index(core.HeaderRows, core.HeaderCols);
    // The mouse events use viewport coordinates, so the cell has to be scrolled into view before
    // its rectangle is taken; the window was resized just before.
    report.grdReport->scrollTo(cell);
    const QRect rect = report.grdReport->visualRect(cell);
    QTest::mouseClick(report.grdReport->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(report.grdReport->viewport(), Qt::LeftButton, {}, rect.center());
    QApplication::processEvents();
    const std::vector<ClSample *> open = navigator->GetCurrentView()->GetOpenSamples();
    EXPECT_NE(std::find(open.begin(), open.end(), unit->GetSample()), open.end());

    // The save proposes the report's own name with its text extension.
    navigator->Project.FileName = programFolder.File("plate7.BXF");
    std::string proposed;
    // Set up before the click, because the click returns only after the dialog is closed; proposed
    // is read straight after it. Rejecting ends the dialog without choosing a file.
    WhenShown([&](QWidget &dialog) {
        auto &files = dynamic_cast<QFileDialog &>(dialog);
        if (!files.selectedFiles().isEmpty())
            proposed = files.selectedFiles().front().toStdString();
        files.reject();
    });
    report.sbSaveReport->click();
    // The proposal is built from the project's path: plate7.BXF gives
    // plate7_TraceCompareReport.txt in the same folder. The project itself was not saved for this.
    EXPECT_EQ(proposed, programFolder.File("plate7_TraceCompareReport.txt"));
}

TEST_F(TraceCompareView, APoissonBoundThatIsNoNumberKeepsTheDialogOpen)
{
    TTraceCompareReportFrame &report = Report();
    ClTraceCompareSet &set = GetTraceCompareSet(navigator->Project.Samples);
    const float lower = set.Option.PoissonLower, upper = set.Option.PoissonUpper;
    bool checked = false;
    // Runs inside the click on the settings button below. An assertion that fails in here leaves
    // only this function, so checked tells the test whether the whole sequence was reached.
    WhenShown([&](QWidget &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Trace Compare Report -- Poisson Difference");
        auto *minEqual = dialog.findChild<QLineEdit *>("edMinEqual");
        auto *maxEqual = dialog.findChild<QLineEdit *>("edMaxEqual");
        ASSERT_TRUE(minEqual && maxEqual);
        EXPECT_EQ(minEqual->text(), "-0.20");
        minEqual->setText("abc");
        // Button1 accepts and Button2 cancels. With "abc" the acceptance is refused: one message,
        // the dialog still open and the focus on the field in question, so the user can correct it
        // at once.
        dialog.findChild<QPushButton *>("Button1")->click();
        EXPECT_TRUE(dialog.isVisible()) << "kept open";
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Please input a float number!");
        EXPECT_EQ(messages.shown[0].caption, "Error");
        EXPECT_EQ(dialog.focusWidget(), minEqual);
        checked = true;
        dialog.findChild<QPushButton *>("Button2")->click();
    });
    report.spbReportSetting->click();
    EXPECT_TRUE(checked);
    EXPECT_EQ(set.Option.PoissonLower, lower);
    EXPECT_EQ(set.Option.PoissonUpper, upper);

    // Accepted values reach the options and the report is rebuilt with them.
    WhenShown([&](QWidget &dialog) {
        dialog.findChild<QLineEdit *>("edMinEqual")->setText("-0.35");
        dialog.findChild<QCheckBox *>("chkShowClassification")->setChecked(true);
        dialog.findChild<QPushButton *>("Button1")->click();
    });
    report.spbReportSetting->click();
    EXPECT_FLOAT_EQ(set.Option.PoissonLower, -0.35f);
    EXPECT_TRUE(report.GetReport().TCSettings.ShowStatus);
    set.Option.PoissonLower = lower;
}

TEST_F(TraceCompareView, TheHistogramZoomsAndPansTheTraces)
{
    ClSampleArray &samples = navigator->Project.Samples;
    TTraceCompareFrame &chart = OpenOne(samples.GetItem(1));
    ClChart &histogram = chart.PoissonChart();
    // Painting settles the plot rectangle and the axes, which the pixel positions below are
    // computed from.
    chart.Chart().grab();
    const auto full = TraceWindow(chart);
    const St_PlotRect plot = histogram.Model().GetPlotRect();
    ASSERT_GT(plot.Width(), 100);

    // Left drag to the right: the dragged part of the base-pair axis.
    const int from = plot.Left + plot.Width() / 4, to = plot.Left + plot.Width() / 2;
    // From a quarter to half of the plot: with Left 50 and a width of 1000 the drag goes from 300
    // to 550.
    Drag(histogram, Qt::LeftButton, from, to);
    const auto zoomed = TraceWindow(chart);
    const double span = full.second - full.first;
    // The same fractions in base pairs: a full window of 100 to 500 would become 200 to 300. The
    // tolerance of a fiftieth of the span, 8 in that case, allows for whole pixels.
    EXPECT_NEAR(zoomed.first, full.first + span / 4, span / 50);
    EXPECT_NEAR(zoomed.second, full.first + span / 2, span / 50);
    EXPECT_NEAR(histogram.Model().BottomAxis().GetMinimum(), zoomed.first, 1e-3);
    const auto reference = TraceWindow(*Viewer().ReferenceChart());
    EXPECT_NEAR(reference.first, zoomed.first, 1e-3) << "the group follows";
    EXPECT_NEAR(reference.second, zoomed.second, 1e-3);

    // Right drag: both charts move with the mouse, the span kept.
    Drag(histogram, Qt::RightButton, plot.Left + plot.Width() / 2, plot.Left + plot.Width() / 4);
    // The drag went a quarter of the plot to the left. A shift must not change the span, which is
    // why the differences of the two ends are compared.
    const auto panned = TraceWindow(chart);
    EXPECT_NEAR(panned.second - panned.first, zoomed.second - zoomed.first, 1e-3);
    EXPECT_GT(panned.first, zoomed.first) << "dragged to the left, the window moves right";
    EXPECT_NEAR(histogram.Model().BottomAxis().GetMinimum(), panned.first, 1e-3);

    // Left drag to the left: back to the full window.
    Drag(histogram, Qt::LeftButton, to, from);
    // Only the direction tells undoing from zooming: the same two positions in reverse go back to
    // the full window, skipping the panned and zoomed ones in between.
    const auto undone = TraceWindow(chart);
    EXPECT_NEAR(undone.first, full.first, 1e-3);
    EXPECT_NEAR(undone.second, full.second, 1e-3);
}

TEST_F(TraceCompareView, PeakProbabilitiesAreToggledOnEveryCompareChart)
{
    ClSampleArray &samples = navigator->Project.Samples;
    TTraceCompareFrame &chart = OpenOne(samples.GetItem(1));
    QAction *toggle = Viewer().TraceCompareToolBar()->PeakProbaAction();
    EXPECT_FALSE(toggle->isVisible());
    EXPECT_FALSE(chart.IsPeakProbabilityShown());
    toggle->trigger();
    EXPECT_TRUE(chart.IsPeakProbabilityShown());
    chart.Chart().grab();
    ASSERT_FALSE(chart.ProbabilityTexts().empty()) << "the sample's peaks get their texts";
    // Counts the probabilities computed so far. After RepaintChart and another grab the number
    // must be unchanged, which shows that the texts came from the cache.
    const int scores = chart.ProbabilityCache().GetScoreCount();
    for (const St_ProbabilityText &text : chart.ProbabilityTexts())
        EXPECT_EQ(text.Text.size(), 7u) << text.Text;
    SaveScreenshot(chart, "tracecompare_peak_probabilities");
    chart.Chart().RepaintChart();
    chart.Chart().grab();
    EXPECT_EQ(chart.ProbabilityCache().GetScoreCount(), scores) << "redrawn from the cache";
    toggle->trigger();
    EXPECT_FALSE(chart.IsPeakProbabilityShown());
    chart.Chart().grab();
    EXPECT_TRUE(chart.ProbabilityTexts().empty());
}

namespace {

// The copy-number runs with their assay panel as an MLPA project, run to the
// compare stage and shown in a stage area.
class CopyNumberCompareView : public ::testing::Test {
protected:
    // Builds a bare window with a toolbar panel above the stage area instead of the main form,
    // then a navigator on that area. Options, analysis type, panel and size standard are all set
    // before the run, which goes through stages 0 to 2 and so reaches the comparison with the MLPA
    // type.
    void SetUp() override
    {
        RegisterModules({RegisterRawDataModule, RegisterAlleleModule, RegisterTraceCompareViewModule});
        InstallStageViews();
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *toolbarPanel = new QWidget(&window);
        toolbarPanel->setLayout(new QHBoxLayout);
        area = new TStageArea(nullptr, &window);
        area->ToolBarHost().SetHostPanel(toolbarPanel);
        layout->addWidget(toolbarPanel);
        layout->addWidget(area, 1);
        window.resize(1600, 1000);
        window.show();
        navigator = std::make_unique<ClProjectNavigator>(area);
        navigator->MakeCurrent();
        std::vector<std::string> paths;
        for (const char *run : PrtCnvRunFiles)
            paths.push_back(TestDataPath(std::string("runs/prt-cnv/") + run));
        std::vector<int16_t> flags;
        ASSERT_TRUE(navigator->CreateProject(paths, flags));
        ClProject &project = navigator->Project;
        project.Options = PrtCnvOptions();
        project.AnalysisType = PrtCnvAnalysisType;
        // The fixture owns the panel and the standard and hands the project raw pointers, so both
        // have to outlive the navigator that holds the project.
        panel = MakePrtCnvPanel();
        standard = MakeGS600Standard();
        project.ChangePanel(panel.get());
        project.SetSizeStandard(standard.get());
        ASSERT_TRUE(navigator->RunStagesAndShow(0, 2));
        ASSERT_EQ(navigator->GetCurrentStage(), 2);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The navigator goes first, while the window, the panel and the standard still exist. The
        // global project pointer and the two factories are then emptied, so that the next test
        // starts without them.
        navigator.reset();
        SetCurrentProject(nullptr);
        SetStageViewFactory({});
        SetReportFrameFactory({});
        UnregisterModule("Trace Compare");
    }

    TempProgramFolder programFolder;
    ClRecordingMessageSink messages;
    QWidget window;
    // Not deleted by the fixture: the area is a Qt child of the window, which deletes it.
    TStageArea *area = nullptr;
    std::unique_ptr<ClProjectNavigator> navigator;
    std::unique_ptr<ClPanel> panel;
    std::unique_ptr<ClSizeStandard> standard;
    ScopedValue<int> chartsInPage{FragConfig.MaxChartInPage};
};

} // namespace

TEST_F(CopyNumberCompareView, DosageHistogramsMarkTheControlProbes)
{
    FragConfig.MaxChartInPage = 2;
    ClSampleArray &samples = navigator->Project.Samples;
    const ClTraceCompareSet &set = GetTraceCompareSet(samples);
    ASSERT_EQ(set.Option.CompareType, ctMLPARatio);
    int probes = 0;
    for (const St_CompareSite *site : set.Reference.Sites.GetVector())
        probes += site->IsControlProbe() ? 1 : 0;
    EXPECT_EQ(probes, 7) << "the fixed-copy locus's bins";

    IStageView &view = *navigator->GetCurrentView();
    view.ShowReport(true);
    view.ShowCharts({samples.GetItem(1), samples.GetItem(2)});
    view.RefreshAll();
    view.UpdateLayout();
    QApplication::processEvents();
    auto &viewer = dynamic_cast<TTraceCompareViewFrame &>(dynamic_cast<TStageViewFrame &>(view).Viewer());
    ASSERT_GT(viewer.GetChartCount(), 0);
    for (const auto &[width, height, name] : {std::tuple{1600, 1000, "tracecompare_copynumber_1600"},
                                              std::tuple{940, 640, "tracecompare_copynumber_940"}}) {
        SCOPED_TRACE(name);
        window.resize(width, height);
        QApplication::processEvents();
        for (int i = 0; i < viewer.GetChartCount(); ++i) {
            auto &chart = dynamic_cast<TTraceCompareFrame &>(*viewer.GetChart(i));
            EXPECT_EQ(chart.PoissonChart().Model().GetTitle(), "MLPA -- Dosage Histogram");
            // At least two fifths of the chart's height, capped at 70 pixels: a chart 150 high
            // needs 60, one 300 high needs 70 rather than 120.
            EXPECT_GE(chart.PoissonChart().height(), std::min(70, chart.height() * 2 / 5)) << "room for the bars";
            chart.Chart().grab();
            const St_HistogramLayout &layout = chart.HistogramLayout();
            ASSERT_TRUE(layout.Drawn);
            // The controls have to be some of the bars but not all; marking every bar or none
            // would fail one of the two checks.
            const int controls = int(std::count_if(layout.Bars.begin(), layout.Bars.end(),
                                                   [](const St_HistogramBar &bar) { return bar.ControlProbe; }));
            EXPECT_GT(controls, 0) << "\"C\" over the control probes";
            EXPECT_LT(controls, int(layout.Bars.size())) << "the test probes are no controls";
        }
        SaveScreenshot(window, name);
    }
    // The report marks the control-probe sites.
    auto &report = dynamic_cast<TTraceCompareReportFrame &>(*navigator->GetCurrentReport());
    const ClTraceCompareReport &core = report.GetReport();
    int marked = 0;
    // GetText takes the column first, then the row. Rows start below the headers, and a
    // control-probe site has its text in column 1 begin with an asterisk.
    for (int row = core.HeaderRows; row < core.Grid.GetRowCount(); ++row)
        marked += core.Grid.GetText(1, row).starts_with("*") ? 1 : 0;
    EXPECT_EQ(marked, probes);
}

TEST_F(TraceCompareView, TheSyntheticControlTakesTheCheckedMembers)
{
    ClTraceCompareSet &set = GetTraceCompareSet(navigator->Project.Samples);
    // A snapshot of the choice before the dialog, used afterwards as the source of the expected
    // members and merge mode. Three candidates are needed because items 1 and 2 are picked.
    const St_SynRefChoice before = SynRefChoiceOf(set);
    ASSERT_GE(before.Candidates.size(), 3u);
    bool shown = false;
    WhenShown([&](QWidget &dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), "Synthetic Control Calculation");
        auto &edit = dynamic_cast<TDlgSynRefSampleEdit &>(dialog);
        ASSERT_EQ(edit.lstRefSample->count(), int(before.Candidates.size()));
        EXPECT_FALSE(edit.rgSynMethod->isVisible());
        edit.miDeSelectAll->trigger();
        for (int k = 0; k < edit.lstRefSample->count(); ++k)
            EXPECT_EQ(edit.lstRefSample->item(k)->checkState(), Qt::Unchecked);
        // Selecting a row and checking it are two things here: the rows are highlighted first, and
        // miSelect then checks the highlighted ones. Only checked rows become members.
        edit.lstRefSample->item(1)->setSelected(true);
        edit.lstRefSample->item(2)->setSelected(true);
        edit.miSelect->trigger();
        edit.resize(320, 300);
        SaveScreenshot(dialog, "tracecompare_synthetic_members");
        dialog.findChild<QPushButton *>("Button1")->click();
    });
    // Returns true when the dialog is accepted. The set then has its own synthetic sample as the
    // reference, with the members in candidate order.
    ASSERT_TRUE(EditSyntheticControlMembers(&window, set));
    EXPECT_TRUE(shown);
    EXPECT_EQ(set.SyntheticSample.Members, (std::vector<ClSample *>{before.Candidates[1], before.Candidates[2]}));
    EXPECT_EQ(set.GetReferenceSample(), &set.SyntheticSample);
    EXPECT_EQ(set.SyntheticSample.MergeMode, before.MergeMode);

    // Cancel changes nothing.
    WhenShown([](QWidget &dialog) { dialog.findChild<QPushButton *>("Button2")->click(); });
    EXPECT_FALSE(EditSyntheticControlMembers(&window, set));
    EXPECT_EQ(set.SyntheticSample.Members.size(), 2u);
}

TEST(TraceCompareReportDialogs, TheMLPADialogFollowsItsValueSwitch)
{
    TempProgramFolder folder;
    // Store writes this global setting, so its old value is kept and put back after the checks.
    const bool percentage = MLPAConfig().IsRatioShowAsPercentage;
    St_TraceCompareOption options;
    options.CompareType = ctMLPARegression;
    options.QuantifyBy = 1;
    St_TCReportSettings settings;
    St_MLPAReportForm form;
    // Two steps lead to the dialog: the form gathers its values from settings and options, and the
    // dialog's Fill puts the form into the controls. FormOfControls and Store go the same way
    // back.
    form.Fill(settings, options);
    TMLPACompareReportDlg dialog;
    dialog.Fill(form);
    EXPECT_EQ(dialog.windowTitle(), "Report Settings - MLPA Regression T-Dist");
    EXPECT_EQ(dialog.rdoValue[0]->text(), "Area Ratio");
    EXPECT_TRUE(dialog.rdoValue[0]->isChecked());
    EXPECT_TRUE(dialog.rdgCompareValue->isEnabled());
    dialog.show();
    SaveScreenshot(dialog, "tracecompare_mlpa_report_dialog");
    dialog.chkShowCompareValue->setChecked(false);
    EXPECT_FALSE(dialog.rdgCompareValue->isEnabled());
    dialog.chkShowCompareValue->setChecked(true);
    EXPECT_TRUE(dialog.rdgCompareValue->isEnabled());
    dialog.rdoValue[2]->setChecked(true);
    dialog.chkVertical->setChecked(false);
    dialog.chkRatioPercent->setChecked(!percentage);
    // Until this call the clicks have changed controls only; the settings and the global
    // percentage flag are written by Store.
    dialog.FormOfControls().Store(settings);
    EXPECT_EQ(settings.ValueKind, tvkArea);
    EXPECT_FALSE(settings.Vertical);
    EXPECT_EQ(MLPAConfig().IsRatioShowAsPercentage, !percentage);
    MLPAConfig().IsRatioShowAsPercentage = percentage;

    TPoissonCompareReportDlg poisson;
    St_PoissonReportForm bounds;
    bounds.Fill(St_TCReportSettings(), St_TraceCompareOption());
    poisson.Fill(bounds);
    poisson.show();
    EXPECT_EQ(poisson.gbClassification->title(), " Classification - Poisson Difference [-1, 1]");
    // Its title bar shows "Trace Compare Report -- Poisson Difference" whole.
    EXPECT_GE(poisson.width(), TitleBarWidth(poisson));
    SaveScreenshot(poisson, "tracecompare_poisson_report_dialog");
}

namespace {

QImage ModelPicture(ClChartModel &model, const QSize &size, bool throughPainter)
{
    // The same chart model can be drawn by two routes; throughPainter chooses which, and
    // everything else stays equal so that the images can be compared pixel by pixel.
    return PaintedPicture(size, throughPainter,
                          [&](QPainter &painter, const QRect &area) { RenderChart(model, painter, area, false); });
}

} // namespace

// The bars, bins and boxes written straight into the pixels give the picture
// the painter gives.
TEST_F(TraceCompareView, TheChartAndItsHistogramDrawnDirectlyMatchThePainter)
{
    TTraceCompareFrame &chart = OpenOne(navigator->Project.Samples.GetItem(1));
    // The size is fixed and the chart painted once before the comparison, so both routes start
    // from a model already laid out for this size.
    chart.resize(1600, 400);
    QApplication::processEvents();
    chart.grab();
    ASSERT_FALSE(chart.HistogramLayout().Bars.empty());
    for (ClChart *part : {&chart.Chart(), &chart.PoissonChart()}) {
        const QImage direct = ModelPicture(part->Model(), part->size(), false);
        EXPECT_EQ(DifferentPixels(direct, ModelPicture(part->Model(), part->size(), true)), 0) << part->objectName().toStdString();
    }
}

// However many charts are open and fit a page, the reference chart is as tall
// as one of them, and with the scroll box and the scroll bar it fills the view.
TEST_F(TraceCompareView, TheReferenceChartTakesTheHeightOfOneChart)
{
    ClSampleArray &samples = navigator->Project.Samples;
    ASSERT_GE(samples.GetCount(), 4);
    struct Case {
        int inPage, open;
    };
    // The cases cover fewer charts than a page holds (2 of 3), more (4 of 3, 3 of 1) and exactly
    // as many (2 of 2).
    for (const Case c : {Case{3, 2}, Case{3, 4}, Case{2, 2}, Case{1, 3}}) {
        SCOPED_TRACE(testing::Message() << c.inPage << " in a page, " << c.open << " open");
        FragConfig.MaxChartInPage = c.inPage;
        std::vector<ClSample *> list;
        for (int i = 0; i < c.open; ++i)
            list.push_back(samples.GetItem(i));
        IStageView &view = *navigator->GetCurrentView();
        view.ShowCharts(list);
        view.RefreshAll();
        view.UpdateLayout();
        QApplication::processEvents();
        // Handling the first batch of events can post new ones, such as layout requests; the
        // second call takes those up before the heights are read.
        QApplication::processEvents();
        TTraceCompareViewFrame &viewer = Viewer();
        ASSERT_EQ(viewer.GetChartCount(), c.open);
        const int reference = viewer.ReferenceChart()->height();
        // Two pixels are allowed here, as a height divided among several charts seldom comes out
        // even. The sum below has no such tolerance.
        for (int i = 0; i < viewer.GetChartCount(); ++i)
            EXPECT_NEAR(TChartContainFrame::WidgetOf(viewer.GetChart(i))->height(), reference, 2) << "chart " << i;
        // A hidden scroll bar still reports a height but takes no room in the layout, so it counts
        // as 0.
        const int bar = viewer.XScrollBar()->isHidden() ? 0 : viewer.XScrollBar()->height();
        EXPECT_EQ(reference + viewer.ScrollBox()->height() + bar, viewer.contentsRect().height());
    }
}

// With a fixed vertical range and "Auto Fit Y By Alleles" on, a new window
// keeps the given range; the histogram follows the window.
TEST_F(TraceCompareView, SettingTheAxesKeepsTheGivenVerticalRange)
{
    TTraceCompareFrame &chart = OpenOne(navigator->Project.Samples.GetItem(1));
    // Fitting by alleles is switched on although the automatic vertical range is off. The given 0
    // to 5000 must then stand, while the horizontal 120 to 240 reaches both the trace and the
    // histogram.
    chart.SetAutoY(false);
    chart.SetAutoYByAllele(true);
    chart.SetAxisRange(120, 240, 0, 5000);
    double yMin = 0, yMax = 0;
    chart.GetLeftRange(yMin, yMax);
    EXPECT_DOUBLE_EQ(yMin, 0);
    EXPECT_DOUBLE_EQ(yMax, 5000);
    EXPECT_NEAR(TraceWindow(chart).first, 120, 1e-6);
    EXPECT_NEAR(chart.PoissonChart().Model().BottomAxis().GetMinimum(), 120, 1e-6);
    EXPECT_NEAR(chart.PoissonChart().Model().BottomAxis().GetMaximum(), 240, 1e-6);
}
