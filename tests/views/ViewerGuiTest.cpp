// The raw-data stage view on the real Identifiler runs: the chart column, the
// gel image, the toolbar and its commands, with pictures of what the analyst
// sees (saved when PLEXO_SCREENSHOT_DIR names a folder).

#include "common/QtTestSupport.h"
#include "ViewFixtures.h"
#include "settings/FragConfig.h"
#include "app/project/Project.h"
#include "common/TempProgramFolder.h"
#include "views/chart/ChartModel.h"
#include "views/core/ChartLayout.h"
#include "platform/messages/Messages.h"
#include "views/ui/DlgSetAxis.h"
#include "views/ui/QcPlotWidget.h"
#include "views/ui/SampleChartWidget.h"
#include "views/ui/SampleToolBarFrame.h"
#include "views/ui/SampleViewerFrame.h"

#include <QScrollArea>
#include <QAction>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QCheckBox>
#include <QScrollBar>
#include <QSplitter>
#include <QSpinBox>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Initialising this namespace-scope constant registers the environment before main starts the
// tests; GoogleTest then owns the object and deletes it. The pointer is not used again, hence
// maybe_unused.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("view_gui_tests"));

// Fixture that gives each test a shown view over the Identifiler samples and a log of the view's
// open and close events. The view is built on the address of samples, so samples must stay
// declared before view: members are destroyed in reverse order and the view goes first.
class RawDataView : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadIdentifilerSamples(samples);
        view = std::make_unique<TSampleViewerFrame>(nullptr, 0, &samples);
        // Each event is logged as a sample with a change code. The tests below rely on 1 for a
        // chart that opened and 0 for one that closed.
        view->Initialize([this](TChartContainFrame *, ClSample *data, int change) { events.push_back({data, change}); });
        view->RefreshAll();
        view->Host()->resize(1400, 1000);
        view->Host()->show();
        // The list is passed empty, yet one chart is open afterwards; the counts in the tests
        // start from that one.
        std::vector<ClSample *> first;
        view->OpenInitialCharts(first);
        // The dye menu test depends on this start state: with all dyes shown, the first click goes
        // to dye 0 alone.
        view->ToolBarFrame()->ShowAll(true);
    }
    // Opens a chart for each sample in list order. The sample that SetUp already opened keeps its
    // chart, so four samples give four charts, not five.
    void OpenAll()
    {
        for (int i = 0; i < samples.GetCount(); ++i)
            view->OpenChart(samples.GetItem(i), true);
        // Pending layout and paint events are handled here, so that tests can read pixel geometry
        // straight after the call.
        QApplication::processEvents();
    }
    // The index counts sample charts only; the gel image, which is chart 0 in the controller's
    // group, is left out. The cast yields null for another chart type, and callers dereference the
    // result at once, so i must be the index of an open sample chart.
    TSampleChartWidget *Chart(int i) const { return dynamic_cast<TSampleChartWidget *>(view->GetChart(i)); }
    double TopMin(int i) const { return Chart(i)->Chart().Model().TopAxis().GetMinimum(); }
    double TopMax(int i) const { return Chart(i)->Chart().Model().TopAxis().GetMaximum(); }

    ClSampleArray samples;
    std::unique_ptr<TSampleViewerFrame> view;
    std::vector<std::pair<ClSample *, int>> events;
};

} // namespace

TEST_F(RawDataView, OpensAllRunsWithTheGelImageOnTop)
{
    // The gel image has a lane for each of the four samples although only one chart is open: lanes
    // follow the samples, not the charts.
    EXPECT_EQ(view->QcPlot()->GetLaneCount(), 4);
    EXPECT_EQ(view->GetChartCount(), 1);
    OpenAll();
    ASSERT_EQ(view->GetChartCount(), 4);
    // The gel image is chart 0 of the group, then the sample charts.
    EXPECT_EQ(view->GetController()->GetChartCount(), 5);
    std::vector<TParentChartFrame *> group;
    view->GetController()->GetCharts(group);
    EXPECT_EQ(group[0], view->QcPlot());
    // Each chart shows its sample's five dyes over the whole run.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Chart(i)->GetSample(), samples.GetItem(i));
        EXPECT_EQ(Chart(i)->GetSeriesCount(), 5);
        for (int d = 0; d < 5; ++d)
            EXPECT_TRUE(Chart(i)->IsSeriesActive(d));
        EXPECT_NE(Chart(i)->TitleText().toStdString().find(".fsa"), std::string::npos);
    }
    // SetUp's chart fired one event and OpenAll added three. Opening the first sample a second
    // time fired none, so the log holds 1 + 3 = 4.
    EXPECT_EQ(events.size(), 4u);
    SaveScreenshot(*view->Host(), "rawdata_view_unzoomed");
}

TEST_F(RawDataView, ZoomGestureSynchronisesEveryChartAndTheScrollBar)
{
    OpenAll();
    view->GetController()->SetXRange(3000, 3600, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(TopMin(i), 3000);
        EXPECT_EQ(TopMax(i), 3600);
    }
    // A box zoom on one chart spreads to all and to the X scroll bar.
    ClChartModel &m = Chart(2)->Chart().Model();
    const St_PlotRect plot = m.GetPlotRect();
    // The box starts a quarter into the plot and is half as wide. On 3000 to 3600 that selects
    // about 3150 to 3450, so the limits of 3100 and 3500 below leave some 50 scans for rounding on
    // either side.
    ASSERT_TRUE(m.ZoomRect(QRect(plot.Left + plot.Width() / 4, plot.Top + 5, plot.Width() / 2, 20)));
    const double from = TopMin(2);
    const double to = TopMax(2);
    EXPECT_GT(from, 3100);
    EXPECT_LT(to, 3500);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(TopMin(i), from);
        EXPECT_DOUBLE_EQ(TopMax(i), to);
    }
    // The expected position comes from the helper for the whole range 0 to 13450. The same range
    // is used again below to turn a position back into a scan, so the two calls must be changed
    // together.
    const St_XScrollBarState bar = XScrollBarFor(float(from), float(to), 0, 13450);
    EXPECT_TRUE(view->XScrollBar()->isVisible());
    EXPECT_EQ(view->XScrollBar()->value(), bar.Position);
    // Auto-Y fits each chart to its own window.
    EXPECT_NE(Chart(0)->Chart().Model().LeftAxis().GetMaximum(), Chart(3)->Chart().Model().LeftAxis().GetMaximum());
    SaveScreenshot(*view->Host(), "rawdata_view_zoomed");
    // Moving the scroll bar pans every chart by the same window.
    view->XScrollBar()->setValue(bar.Position + 5);
    // A scroll position stands for a whole step, so the new left edge is compared within half a
    // scan, while the width of the window has to stay the same to a hundredth.
    EXPECT_NEAR(TopMin(1), XMinOfScrollPosition(bar.Position + 5, 0, 13450), 0.5);
    EXPECT_NEAR(TopMax(1) - TopMin(1), to - from, 0.01);
}

TEST_F(RawDataView, DyeMenuShowsOneDyeAtATime)
{
    OpenAll();
    TSampleToolBarFrame &bar = *view->ToolBarFrame();
    bar.ShowColorClick(); // all shown: dye 0 alone
    EXPECT_EQ(view->GetController()->GetVisibleChannels(5), std::vector<int>{0});
    EXPECT_EQ(bar.ShownButtonDye(), 0);
    EXPECT_TRUE(bar.DyeItem(0)->isChecked());
    EXPECT_FALSE(bar.DyeItem(1)->isChecked());
    EXPECT_FALSE(Chart(1)->IsSeriesActive(3));
    // Further clicks step through the dyes in order and wrap from 4 back to 0.
    for (int expected : {1, 2, 3, 4, 0}) {
        bar.ShowColorClick();
        EXPECT_EQ(view->GetController()->GetVisibleChannels(5), std::vector<int>{expected});
    }
    // With false the dye joins those already shown, here dye 0. Two dyes leave the button without
    // a single one to show, which it reports as -1.
    bar.SelectChannel(3, false);
    EXPECT_EQ(view->GetController()->GetVisibleChannels(5), (std::vector<int>{0, 3}));
    EXPECT_EQ(bar.ShownButtonDye(), -1);
    bar.SelectChannel(7, true); // not a dye of the project
    EXPECT_EQ(view->GetController()->GetVisibleChannels(5), (std::vector<int>{0, 3}));
    bar.SelectChannel(4, true);
    SaveScreenshot(*view->Host(), "rawdata_view_orange_dye");
}

TEST_F(RawDataView, OpenLimitsAndRetargeting)
{
    // FragConfig is global, so the ScopedValue objects are made before the fields are changed,
    // while the old values are still there to hold.
    ScopedValue limited(FragConfig.MaxOpenChartLimited);
    ScopedValue max(FragConfig.MaxOpenChart);
    FragConfig.MaxOpenChartLimited = true;
    FragConfig.MaxOpenChart = 2;
    // Sample 0 is open already and sample 1 takes the second place; samples 2 and 3 then meet the
    // limit of 2 and get no chart.
    OpenAll();
    EXPECT_EQ(view->GetChartCount(), 2);
    // Opening an open sample re-targets it and fires nothing.
    events.clear();
    EXPECT_EQ(view->OpenChart(samples.GetItem(0), true), view->GetChart(0));
    EXPECT_TRUE(events.empty());
    // A disabled sample cannot open; after a refresh its chart is closed.
    FragConfig.MaxOpenChartLimited = false;
    samples.GetItem(3)->Status.Disabled = 1;
    EXPECT_EQ(view->OpenChart(samples.GetItem(3), true), nullptr);
    samples.GetItem(1)->Status.Disabled = 1;
    // Disabling sample 1 does nothing to its open chart until this refresh, which closes it and
    // logs code 0. Samples 1 and 3 both lose their lanes, leaving 4 - 2 = 2.
    view->RefreshAll();
    EXPECT_EQ(view->GetChartCount(), 1);
    EXPECT_EQ(view->QcPlot()->GetLaneCount(), 2);
    EXPECT_EQ(events.back(), std::make_pair(samples.GetItem(1), 0));
}

TEST_F(RawDataView, SingleChartModeAndShowCharts)
{
    OpenAll();
    events.clear();
    // Mode 1: the sample replaces the open charts.
    view->ShowSample(samples.GetItem(2), 1);
    ASSERT_EQ(view->GetChartCount(), 1);
    EXPECT_EQ(view->GetChart(0)->GetData(), samples.GetItem(2));
    // Asked again: only scrolled to and activated.
    events.clear();
    EXPECT_EQ(view->ShowSample(samples.GetItem(2), 1), view->GetChart(0));
    EXPECT_TRUE(events.empty());
    // A list sharing objects: a moved object fires only its open event.
    view->ShowCharts({samples.GetItem(0), samples.GetItem(2)});
    ASSERT_EQ(view->GetChartCount(), 2);
    // Sample 2 moves from index 0 to index 1, and no pair with code 0 is logged for it. An exact
    // comparison is needed to catch such an extra close event.
    EXPECT_EQ(events, (std::vector<std::pair<ClSample *, int>>{{samples.GetItem(0), 1}, {samples.GetItem(2), 1}}));
    // Mode 0 adds below.
    view->ShowSample(samples.GetItem(3), 0);
    EXPECT_EQ(view->GetChart(2)->GetData(), samples.GetItem(3));
}

TEST_F(RawDataView, LayoutSurvivesAZeroChartsPerPageSetting)
{
    ScopedValue page(FragConfig.MaxChartInPage);
    FragConfig.MaxChartInPage = 0;
    OpenAll();
    view->UpdateLayout();
    QApplication::processEvents();
    const int viewport = view->ScrollBox()->viewport()->height();
    // One chart per page.
    EXPECT_EQ(view->GetChart(0) ? TChartContainFrame::WidgetOf(view->GetChart(0))->height() : 0, viewport - 2);
    FragConfig.MaxChartInPage = 4;
    view->UpdateLayout();
    QApplication::processEvents();
    EXPECT_EQ(TChartContainFrame::WidgetOf(view->GetChart(1))->height(),
              ChartHeightInPage(view->ScrollBox()->viewport()->height(), 4, 4));
}

TEST_F(RawDataView, CommandsChangeTheTracesTheChartsShow)
{
    OpenAll();
    // The counter has to exist before the first command runs, since its total is compared with the
    // three commands at the end.
    ModifiedCounter modified;
    ClChartSeries &blue = *Chart(3)->Chart().Model().GetSeries(0);
    // The number is copied out before the command and the series is looked up again afterwards, so
    // the comparison does not depend on the old series object still being in use.
    const double before = blue.GetY(5000);
    view->ToolBarFrame()->RunCommand(En_RawDataCommand::Baseline);
    // The series shows the layer's new values.
    const ClSample &mix = *samples.GetItem(3);
    ClChartSeries &after = *Chart(3)->Chart().Model().GetSeries(0);
    // Comparing the chart with the sample's own trace shows that the chart follows the data; the
    // next check, against the earlier number, shows that the command changed something at this
    // scan.
    EXPECT_EQ(after.GetY(5000), double(mix.RawData.Traces.At(0, 5000)));
    EXPECT_NE(after.GetY(5000), before);
    view->ToolBarFrame()->RunCommand(En_RawDataCommand::Smooth);
    EXPECT_EQ(Chart(3)->Chart().Model().GetSeries(1)->GetY(6000), double(mix.RawData.Traces.At(1, 6000)));
    view->GetController()->SetXRange(3000, 3600, nullptr);
    SaveScreenshot(*view->Host(), "rawdata_view_baseline_smoothed");
    view->ToolBarFrame()->RunCommand(En_RawDataCommand::Derivative);
    EXPECT_EQ(modified.count, 3);
    EXPECT_EQ(Chart(3)->Chart().Model().GetSeries(2)->GetY(7000), double(mix.RawData.Traces.At(2, 7000)));
}

TEST_F(RawDataView, GelImageOfTheFourRuns)
{
    view->ToolBarFrame()->ShowAll(true);
    view->QcPlot()->resize(1400, 240);
    const QImage gel = view->QcPlot()->grab().toImage();
    SaveScreenshot(*view->QcPlot(), "rawdata_gel_four_runs");
    // Lanes hold signal: bright pixels inside the plot.
    const St_GelPicture picture = view->QcPlot()->RenderPicture(10);
    int lit = 0;
    for (uint32_t p : picture.Pixels)
        lit += (p & 0xFFFFFF) != 0;
    EXPECT_GT(lit, int(picture.Pixels.size()) / 50);
    EXPECT_FALSE(gel.isNull());
    // Double-click on lane 3 opens its chart below the open one.
    ClChartModel &m = view->QcPlot()->Chart().Model();
    // Lanes are numbered from 1 on the left axis, so the value 3.0 lies on the third lane, which
    // belongs to sample index 2.
    const int y = m.LeftAxis().CalcPosValue(3.0);
    const St_PlotRect plot = m.GetPlotRect();
    St_ChartMouseEvent e;
    e.X = plot.Left + 50;
    e.Y = y;
    e.Button = Qt::LeftButton;
    // The event goes straight to the chart model, in the model's own pixel coordinates, without a
    // Qt mouse event.
    m.MouseDoubleClick(e);
    ASSERT_EQ(view->GetChartCount(), 2);
    EXPECT_EQ(view->GetChart(1)->GetData(), samples.GetItem(2));
}

TEST(SetAxisDialog, RefusesEmptyRangesUntilCancel)
{
    ClRecordingMessageSink sink;
    TSetAxisDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Set Axis Range");
    // The values are X from, X to, Y from, Y to and whether Y is set. X from 100 to 100 is empty,
    // and Y from 500 to 0 runs backwards, but Y is switched off for now.
    dialog.SetValues({100, 100, 500, 0, false});
    EXPECT_FALSE(dialog.cseMinY->isEnabled());
    dialog.show();
    // Accepting runs the range check. A refusal keeps the dialog open, reports one message to the
    // sink and puts the focus on the field to correct.
    dialog.done(QDialog::Accepted);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Input Data Error");
    EXPECT_EQ(dialog.focusWidget(), dialog.cseMaxX);
    // Y unchecked: 500 to 0 is not looked at.
    dialog.cseMaxX->setValue(200);
    dialog.done(QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    // With Y switched on, the reversed 500 to 0 is checked too. X is valid by now at 100 to 200,
    // so the focus moves to the Y maximum.
    dialog.chkIsSetY->setChecked(true);
    EXPECT_TRUE(dialog.cseMinY->isEnabled());
    dialog.done(QDialog::Accepted);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.cseMaxY);
    // Rejecting skips the check: the dialog closes although the Y range is still reversed.
    dialog.done(QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(RawDataView, SetAxisRangesFromTheToolbar)
{
    OpenAll();
    TSampleToolBarFrame &bar = *view->ToolBarFrame();
    St_AxisRanges proposed;
    // The hook answers in place of the modal dialog, which would block the test. It first keeps
    // what the toolbar proposed, then returns its own ranges, with true standing for OK.
    bar.AskAxis = [&](St_AxisRanges &r) {
        proposed = r;
        r = {2000, 4000, 0, 5000, true};
        return true;
    };
    float xMin = 0;
    float xMax = 0;
    view->GetController()->GetXRange(xMin, xMax);
    bar.SetAxisClick();
    // The proposal is the current X range cut to whole scans, with Y left unset.
    EXPECT_EQ(proposed.XFrom, int(xMin));
    EXPECT_EQ(proposed.XTo, int(xMax));
    EXPECT_FALSE(proposed.SetY);
    EXPECT_FALSE(bar.AutoYItem()->isChecked());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(TopMin(i), 2000);
        EXPECT_EQ(Chart(i)->Chart().Model().LeftAxis().GetMaximum(), 5000);
    }
    // The second answer keeps the proposed X range but clears SetY, which must switch Auto-Y back
    // on and release the fixed maximum of 5000.
    bar.AskAxis = [](St_AxisRanges &r) {
        r.SetY = false;
        return true;
    };
    bar.SetAxisClick();
    EXPECT_TRUE(bar.AutoYItem()->isChecked());
    EXPECT_NE(Chart(2)->Chart().Model().LeftAxis().GetMaximum(), 5000);
}

TEST_F(RawDataView, CloseButtonAndMouseWheel)
{
    OpenAll();
    ASSERT_EQ(view->GetChartCount(), 4);
    auto *close = Chart(1)->ReservedPanel()->findChild<QToolButton *>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), "Close Chart");
    events.clear();
    // The button belongs to the chart it closes. Removing the chart inside the click would destroy
    // the button while it is still emitting its signal, so the chart is still counted until events
    // are processed.
    close->click();
    // Closed after the click has returned.
    EXPECT_EQ(view->GetChartCount(), 4);
    QApplication::processEvents();
    ASSERT_EQ(view->GetChartCount(), 3);
    EXPECT_EQ(events, (std::vector<std::pair<ClSample *, int>>{{samples.GetItem(1), 0}}));
    // Four per page and three open: the box does not scroll; with a short
    // viewport it does, by the wheel increment per notch.
    view->Host()->resize(1400, 500);
    ScopedValue page(FragConfig.MaxChartInPage);
    // One chart per page makes three open charts about three pages high, so there is something to
    // scroll; the check of the maximum confirms it before the wheel is tried.
    FragConfig.MaxChartInPage = 1;
    view->UpdateLayout();
    QApplication::processEvents();
    QScrollBar *bar = view->ScrollBox()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10);
    bar->setValue(0);
    // In Qt an angle delta of 120 is one notch of a common wheel, and a negative value scrolls
    // down. From position 0 the bar must therefore land exactly on one increment.
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->ScrollBox()->viewport(), &down);
    EXPECT_EQ(bar->value(), FragConfig.MouseWheelIncrement);
}

TEST_F(RawDataView, IntensityAndPullUpCorrectionsShowInTheCharts)
{
    OpenAll();
    const ClSample &mix = *samples.GetItem(3);
    const float before = mix.RawData.Traces.At(0, 5000);
    const float factors[5] = {2, 1, 1, 1, 0.5f};
    samples.ScaleRawChannels(0, factors);
    // The scaling was applied to the samples directly and not through the toolbar, so the view is
    // refreshed before its charts are compared.
    view->RefreshAll();
    EXPECT_FLOAT_EQ(mix.RawData.Traces.At(0, 5000), 2 * before);
    EXPECT_EQ(Chart(3)->Chart().Model().GetSeries(0)->GetY(5000), double(mix.RawData.Traces.At(0, 5000)));

    // The reference is taken after the scaling, so that it and the toolbar's correction start from
    // the same traces.
    ClMatrixData expected = mix.RawData;
    ClMatrix<float> coefficients(5, 5, 0);
    for (int i = 0; i < 5; ++i)
        coefficients.At(i, i) = 1;
    // The matrix is the identity plus this one coefficient of 0.1, so six of its 25 cells are not
    // zero.
    coefficients.At(1, 0) = 0.1f;
    expected.RemovePullUp(4, coefficients, true);
    // The replaced dialog hands back the same coefficients as the reference used. The hook is
    // global, so the previous one is put back right after the click.
    const TPullUpAsker previous = SetPullUpCorrectionDialog([&](int &, ClMatrix<float> &m, bool &full) {
        m = coefficients;
        full = true;
        return true;
    });
    ModifiedCounter modified;
    view->ToolBarFrame()->RevPullUpClick();
    SetPullUpCorrectionDialog(previous);
    EXPECT_EQ(modified.count, 1);
    for (int dye = 0; dye < 5; ++dye)
        EXPECT_EQ(Chart(3)->Chart().Model().GetSeries(dye)->GetY(4321), double(expected.Traces.At(dye, 4321))) << dye;
}

TEST_F(RawDataView, GelImageTakesOneChartOfThePage)
{
    ScopedValue page(FragConfig.MaxChartInPage);
    FragConfig.MaxChartInPage = 4;
    view->OpenChart(samples.GetItem(1), true);
    view->OpenChart(samples.GetItem(2), true);
    view->UpdateLayout();
    QApplication::processEvents();
    // The 3 is the chart from SetUp plus the two opened here, and the 4 is the page setting. The
    // horizontal scroll bar takes 16 pixels only while it is visible.
    const int expected = GelHeightInView(view->height(), 2, view->XScrollBar()->isVisible() ? 16 : 0, 3, 4);
    EXPECT_NEAR(view->QcPlot()->height(), expected, 2);
    view->ShowGelImage(false);
    QApplication::processEvents();
    EXPECT_FALSE(view->QcPlot()->isVisible());
}

TEST(RawDataViewStart, GetStartPointAppliesAManualStartToEverySample)
{
    TempProgramFolder programFolder;
    ClProject project;
    LoadIdentifilerSamples(project.Samples);
    // The project must be the current one while the command runs, because the result is read from
    // its options below.
    SetCurrentProject(&project);
    TSampleViewerFrame view(nullptr, 0, &project.Samples);
    view.Initialize(nullptr);
    view.RefreshAll();
    project.Options.ValidDataEnd = 9005;
    bool asked = false;
    const TStartPointAsker previous = SetStartPointAsker([&](bool &automatic, int &start) {
        asked = true;
        automatic = false;
        start = 9000;
        return true;
    });
    view.GetStartPointClick();
    EXPECT_TRUE(asked);
    EXPECT_EQ(project.Options.IsAutoStartEnd, 0);
    // The answer of 9000 is not stored as given: with the valid data ending at 9005, the start
    // becomes 8995, ten scans before the end.
    EXPECT_EQ(project.Options.ValidDataStart, 8995);
    for (int i = 0; i < project.Samples.GetCount(); ++i) {
        int32_t start = 0;
        int32_t end = 0;
        project.Samples.GetItem(i)->GetDataRange(start, end, 0);
        EXPECT_EQ(start, 8995);
    }
    // The gel image's lanes start there now.
    EXPECT_EQ(view.QcPlot()->StartScan, 8995);
    // This answer writes 5 but returns false, as on Cancel. The start must stay at 8995, so the
    // written value may be used only after a true result.
    SetStartPointAsker([](bool &, int &start) {
        start = 5;
        return false;
    });
    view.GetStartPointClick();
    EXPECT_EQ(project.Options.ValidDataStart, 8995);
    // The asker restored is the one saved at the first replacement, not the test's own lambda. The
    // current project is cleared because the global pointer would otherwise outlive the local
    // project.
    SetStartPointAsker(previous);
    SetCurrentProject(nullptr);
}

TEST_F(RawDataView, AttachesToAParentAndAToolbarHost)
{
    ScopedValue gel(FragConfig.CurrentShowGelImage);
    FragConfig.CurrentShowGelImage = true;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *toolbarHost = new QWidget(&window);
    // Both host widgets are given a layout before AttachTo is called on them.
    toolbarHost->setLayout(new QHBoxLayout);
    auto *area = new QWidget(&window);
    area->setLayout(new QVBoxLayout);
    layout->addWidget(toolbarHost);
    layout->addWidget(area, 1);
    window.resize(1400, 1000);
    view->AttachTo(area, toolbarHost, false);
    window.show();
    view->OpenChart(samples.GetItem(3), true);
    QApplication::processEvents();
    EXPECT_EQ(view->Host()->parentWidget(), area);
    EXPECT_EQ(view->ToolBarFrame()->parentWidget(), toolbarHost);
    EXPECT_TRUE(view->ToolBarFrame()->isVisible());
    EXPECT_TRUE(view->QcPlot()->isVisible());
    SaveScreenshot(window, "rawdata_view_with_toolbar");
    // A Qt parent deletes its children, and the local window is destroyed before the fixture's
    // view. Detaching first keeps the window from deleting widgets that the view still uses.
    view->AttachTo(nullptr, nullptr, false);
    EXPECT_EQ(view->Host()->parentWidget(), nullptr);
}

TEST_F(RawDataView, ReportShareIsKeptAcrossHiding)
{
    QWidget window;
    window.setLayout(new QVBoxLayout);
    // Without margins the attached view can fill the window, so its width follows the window's.
    window.layout()->setContentsMargins(0, 0, 0, 0);
    window.resize(1000, 700);
    auto *report = new QWidget;
    view->SetReportFrame(report);
    EXPECT_FALSE(report->isVisible());
    view->AttachTo(&window, nullptr, true);
    window.show();
    view->ShowReport(true);
    QApplication::processEvents();
    // On first showing, the report gets 40 percent of the width: about 400 of 1000 pixels.
    EXPECT_NEAR(report->width(), view->Host()->width() * 40 / 100, 4);
    // The user drags the splitter to a quarter; hiding keeps that share.
    auto *splitter = qobject_cast<QSplitter *>(report->parentWidget());
    ASSERT_NE(splitter, nullptr);
    // 250 of 1000 pixels is the quarter that has to be remembered.
    splitter->setSizes({750, 250});
    QApplication::processEvents();
    view->ShowReport(false);
    EXPECT_FALSE(report->isVisible());
    // The window grows while the report is hidden. A kept share gives about 350 pixels of 1400, a
    // kept pixel width would give 250, and the tolerance of 20 tells the two apart.
    window.resize(1400, 700);
    QApplication::processEvents();
    view->ShowReport(true);
    QApplication::processEvents();
    EXPECT_NEAR(report->width(), view->Host()->width() / 4, 20);
    view->AttachTo(nullptr, nullptr, false);
    // Deleting a child widget also removes it from its Qt parent, so it is not deleted a second
    // time later.
    delete report;
}

TEST_F(RawDataView, PointingAtALaneActivatesItsChart)
{
    OpenAll();
    QApplication::processEvents();
    ClChartModel &m = view->QcPlot()->Chart().Model();
    const St_PlotRect plot = m.GetPlotRect();
    St_ChartMouseEvent e;
    e.X = plot.Left + 40;
    e.Y = m.LeftAxis().CalcPosValue(2.0);
    m.MouseMove(e);
    // The axis value 2.0 is lane index 1: the axis and the hint text count from 1, LastHintedLane
    // from 0.
    EXPECT_EQ(view->QcPlot()->LastHintedLane, 1);
    EXPECT_EQ(view->GetController()->GetActiveChart(), view->FindChart(samples.GetItem(1)));
    EXPECT_EQ(view->QcPlot()->LaneHint(1), "  2. -  Positive Control.fsa   ");
    e.Y = m.LeftAxis().CalcPosValue(4.0);
    m.MouseMove(e);
    EXPECT_EQ(view->GetController()->GetActiveChart(), view->FindChart(samples.GetItem(3)));
    // Five pixels left of the plot is over no lane, which resets the hinted lane to -1.
    e.X = plot.Left - 5;
    m.MouseMove(e);
    EXPECT_EQ(view->QcPlot()->LastHintedLane, -1);
}

TEST_F(RawDataView, DragZoomsAndABackwardDragUndoesOnEveryChart)
{
    OpenAll();
    ClChartModel &m = Chart(1)->Chart().Model();
    const St_PlotRect plot = m.GetPlotRect();
    // Plays a whole drag on the model: press, move, release. As in Qt, Button is the one that
    // caused the event and Buttons those still held, so the move has no Button and the release no
    // Buttons. The 30 pixels in Y give the box some height.
    const auto drag = [&m](int fromX, int toX, int y) {
        St_ChartMouseEvent e;
        e.X = fromX;
        e.Y = y;
        e.Button = Qt::LeftButton;
        e.Buttons = Qt::LeftButton;
        m.MousePress(e);
        e.X = toX;
        e.Y = y + 30;
        e.Button = Qt::NoButton;
        m.MouseMove(e);
        e.Button = Qt::LeftButton;
        e.Buttons = Qt::NoButton;
        m.MouseRelease(e);
    };
    drag(plot.Left + 100, plot.Left + 300, plot.Top + 10);
    const double from = TopMin(1);
    EXPECT_GT(from, 500);
    EXPECT_LT(TopMax(1), 5000);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(TopMin(i), from);
    // The same two points in the opposite order: dragging from right to left undoes the zoom
    // instead of making a new one.
    drag(plot.Left + 300, plot.Left + 100, plot.Top + 10);
    // Back to the full range of the chart that was undone, spread to all.
    float fullFrom = 0;
    float fullTo = 0;
    Chart(1)->GetXRange(fullFrom, fullTo);
    for (int i = 0; i < 4; ++i) {
        // GetXRange delivers floats while the axis holds doubles, so the axis value is narrowed
        // before the comparison.
        EXPECT_FLOAT_EQ(float(TopMin(i)), fullFrom);
        EXPECT_FLOAT_EQ(float(TopMax(i)), fullTo);
    }
}
