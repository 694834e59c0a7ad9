// The stage views behind the navigator's stage-view interface: made by the
// installed factory, placed in the main window's stage area with its toolbar
// docked, and reporting opened charts; on a run project, charts and report
// that follow the window's size, the report's headers, paging with the
// ladder, the mouse zoom and the marker row of the all-dye allele view.

#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"
#include "IdentifilerStageTest.h"
#include "ViewFixtures.h"
#include "app/project/Project.h"
#include "app/ui/FrmMain.h"
#include "views/stage_qt/StageViewFrame.h"
#include "views/ui/SampleToolBarFrame.h"
#include "views/ui/SampleViewerFrame.h"
#include "settings/FragConfig.h"
#include "app/navigator/ProjectNavigator.h"
#include "app/navigator/TreePaging.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "project/RealPlate.h"
#include "reports/ui/AlleleReportFrame.h"
#include "sample/SampleFixtures.h"
#include "views/allele_qt/AlleleChartWidget.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/allele_qt/AlleleViewerFrame.h"

#include <QComboBox>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace {
// Initialising this global registers the environment before main runs the tests; GoogleTest takes
// ownership of the object, so it is never deleted here.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("stage_view_gui_tests"));
}

// Walks one view through its life by hand, without a navigator: made by the factory, attached to
// an area, charts opened, detached. Each step checks the side effect a navigator would rely on,
// such as the area's cover, the docked toolbar and the change reports.
TEST(RawDataStageView, MadeByTheFactoryAndPlacedInTheStageArea)
{
    TempProgramFolder programFolder;
    ClProject project;
    LoadIdentifilerSamples(project.Samples);
    RegisterModules({RegisterRawDataModule, RegisterAlleleModule});
    InstallStageViews();
    ASSERT_TRUE(GetStageViewFactory());
    // Modules are registered for the raw data and allele stages only, so the factory has no view
    // for stage 2 and answers with null.
    EXPECT_EQ(GetStageViewFactory()(2, project), nullptr);
    std::unique_ptr<IStageView> view = GetStageViewFactory()(0, project);
    ASSERT_NE(view, nullptr);
    std::vector<std::pair<ClSample *, int>> changes;
    // The callback holds references to the local view and list, both declared before the window
    // and so still alive while widgets are torn down.
    view->SetChartsChanged([&](IStageView *sender, ClSample *sample, int change) {
        EXPECT_EQ(sender, view.get());
        changes.push_back({sample, change});
    });

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *toolbarPanel = new QWidget(&window);
    toolbarPanel->setLayout(new QHBoxLayout);
    // The area lives on the stack although it has a Qt parent. Declared after the window, it is
    // destroyed first and leaves the parent's child list; in the other order the window would try
    // to delete it.
    TStageArea area(nullptr, &window);
    area.ToolBarHost().SetHostPanel(toolbarPanel);
    layout->addWidget(toolbarPanel);
    layout->addWidget(&area, 1);
    window.resize(1400, 900);
    window.show();

    view->RefreshAll();
    view->AttachTo(&area);
    const std::vector<ClSample *> first = view->OpenInitialCharts();
    // At first one chart opens, that of the first sample, and the cover over the empty area goes.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], project.Samples.GetItem(0));
    EXPECT_FALSE(area.IsCoverShown());
    auto &stage = dynamic_cast<TStageViewFrame &>(*view);
    EXPECT_EQ(area.ToolBarHost().DockedToolBar(), stage.Viewer().ToolBarFrame());
    EXPECT_TRUE(view->OpenChart(project.Samples.GetItem(3)));
    EXPECT_EQ(view->GetOpenSamples(), (std::vector<ClSample *>{project.Samples.GetItem(0), project.Samples.GetItem(3)}));
    // An opened chart is reported with its sample and a change of 1.
    EXPECT_EQ(changes.back(), std::make_pair(project.Samples.GetItem(3), 1));
    QApplication::processEvents();
    SaveScreenshot(window, "stage_area_rawdata");
    // Detaching must give the area its cover back, which is how an area without a view looks.
    view->AttachTo(nullptr);
    EXPECT_TRUE(area.IsCoverShown());
}

namespace {

// The four Identifiler runs as the analyst sees them: a project created from
// the run files in the stage area of a window, run to allele calling with the
// kit's panel and bins and the 16-fragment standard, at 940x640.
class StageViewsOfARunProject : public ClIdentifilerStageTest {
protected:
    void SetUp() override
    {
        // The modules and the view factory must be in place before the project is opened, because
        // the stage run ends by showing a view. Stage 1 is the allele stage, so each test starts
        // there with a report frame available.
        RegisterModules({RegisterRawDataModule, RegisterAlleleModule});
        InstallStageViews();
        ASSERT_TRUE(OpenIdentifilerProject(1, 940, 640));
    }
    void TearDown() override { CloseIdentifilerProject(); }

    ClSample *Sample(int i) const { return navigator->Project.Samples.GetItem(i); }
    // The casts are to references, so a view of another kind throws std::bad_cast instead of
    // giving a null pointer. AlleleViewer and Report therefore work only while the allele stage is
    // shown.
    TStageViewFrame &Stage() const { return dynamic_cast<TStageViewFrame &>(*navigator->GetCurrentView()); }
    TAlleleViewerFrame &AlleleViewer() const { return dynamic_cast<TAlleleViewerFrame &>(Stage().Viewer()); }
    TAlleleReportFrame &Report() const { return dynamic_cast<TAlleleReportFrame &>(*AlleleViewer().ReportFrame()); }
    void ShowStage(int stage)
    {
        navigator->SelectItem(navigator->StageItems[size_t(stage)], 0);
        QApplication::processEvents();
    }
    void ShowAllDyes()
    {
        // Goes through the colour button's own menu, as a user would, so that the toolbar, the
        // charts and the report all learn of the change. The action is found by its text, shortcut
        // mark included; if that text changes, nothing is triggered.
        for (QAction *action : AlleleViewer().ToolBarFrame()->ShowColorButton()->menu()->actions())
            if (action->text() == "&Show All")
                action->trigger();
        QApplication::processEvents();
    }
    // The topmost widget at a point of the widget, in the stage area.
    bool Uncovered(QWidget &widget, QPoint at) const
    {
        // The point is moved into the area's coordinates, since childAt looks there. It returns
        // the innermost child, so a descendant of the widget counts as the widget itself; a
        // sibling lying on top, or no child at all, means covered.
        const QWidget *top = area->childAt(widget.mapTo(area, at));
        return top && (top == &widget || widget.isAncestorOf(top));
    }

    // The tests write to these global settings. GoogleTest makes a new fixture object for each
    // test, so each guard spans one test only.
    ScopedValue<bool> showReport{FragConfig.CurrentShowReport};
    ScopedValue<bool> showGel{FragConfig.CurrentShowGelImage};
    ScopedValue<int> chartsInPage{FragConfig.MaxChartInPage};
};

} // namespace

// Runs through both stages, both window sizes and the report on and off, in one window. The order
// matters: the window shrinks and grows again between the rows, and the last row brings the report
// back after it was hidden, so stale sizes from the row before would show.
TEST_F(StageViewsOfARunProject, ChartsAndTheReportFollowTheWindowSize)
{
    // Four charts a page let all four samples be open at once, which the count below needs.
    FragConfig.MaxChartInPage = 4;
    const struct {
        int stage;
        bool report;
        int width, height;
        const char *picture;
    } cases[] = {{0, false, 1600, 1000, "stage0_four_samples_1600x1000"},
                 {0, false, 940, 640, "stage0_four_samples_940x640"},
                 {1, true, 1600, 1000, "stage1_four_samples_1600x1000"},
                 {1, true, 940, 640, "stage1_four_samples_940x640"},
                 {1, false, 1600, 1000, nullptr},
                 {1, false, 940, 640, nullptr},
                 {1, true, 1600, 1000, nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + (c.report ? " with report " : " ") + std::to_string(c.width));
        ShowStage(c.stage);
        navigator->OpenItems(navigator->StageItems[size_t(c.stage)]->Children.GetVector());
        TSampleViewerFrame &viewer = Stage().Viewer();
        ASSERT_EQ(viewer.GetChartCount(), 4);
        FragConfig.CurrentShowReport = c.report;
        // The setting alone does not change a view that is already shown, so the view is told as
        // well.
        navigator->GetCurrentView()->ShowReport(c.report);
        Resize(c.width, c.height);
        QWidget *report = viewer.ReportFrame();
        // The allele stage has a report frame even when it is hidden; the raw data stage has none
        // at all.
        ASSERT_EQ(report != nullptr, c.stage == 1);
        // The room of the charts: all of the stage area, or what is left of the report's splitter.
        int room = area->width();
        if (c.report) {
            ASSERT_TRUE(report->isVisible());
            // The right edge of the viewer in the area's coordinates, which is where the splitter
            // begins. The report must start there or further right, or it would lie over the
            // charts.
            const int splitterLeft = viewer.mapTo(area, QPoint(viewer.width(), 0)).x();
            EXPECT_LE(splitterLeft, report->mapTo(area, QPoint(0, 0)).x());
            // The report takes 40 % of the area, give or take 4 px: 376 px of an area 940 px wide.
            EXPECT_NEAR(report->width(), area->width() * 0.4, 4);
            room = splitterLeft;
            // A point near the report's upper right corner, 40 px in from both edges, where a
            // widget wrongly laid over the report would be found.
            const QPoint header = report->rect().topRight() + QPoint(-40, 40);
            EXPECT_TRUE(Uncovered(*report, header));
        } else if (report) {
            EXPECT_FALSE(report->isVisible());
        }
        EXPECT_GE(viewer.height(), area->height() * 9 / 10);
        int heights = 0;
        for (int i = 0; i < viewer.GetChartCount(); ++i) {
            // The controller's charts are not widgets themselves, so the widget is fetched to
            // measure it.
            QWidget *chart = TChartContainFrame::WidgetOf(viewer.GetChart(i));
            EXPECT_GE(chart->width(), room * 9 / 10) << i;
            EXPECT_TRUE(Uncovered(*chart, chart->rect().center())) << i;
            heights += chart->height();
        }
        // The charts stand one below the other, so their heights together must fill at least 90 %
        // of the visible part of the scroll box; less would leave an empty strip.
        EXPECT_GE(heights, viewer.ScrollBox()->viewport()->height() * 9 / 10);
        if (c.picture)
            SaveScreenshot(window, c.picture);
    }
}

TEST_F(StageViewsOfARunProject, TheReportHeadersNameTheKitsMarkersAndTheSamples)
{
    FragConfig.CurrentShowReport = true;
    navigator->GetCurrentView()->ShowReport(true);
    const ClAlleleReport &core = Report().GetReport();
    // The cell positions used below hold only for this style with a single header row, so the test
    // stops here if either differs.
    ASSERT_EQ(core.ReportSettings.Style, arsMarkerTable);
    ASSERT_EQ(core.HeaderRows, 1);
    // The marker columns are those of the dyes the charts show: after the run, and with all dyes.
    for (bool all : {false, true}) {
        if (all)
            ShowAllDyes();
        // One flag for each dye, indexed by the locus's DyeIndex and zeroed first, so that a dye
        // the controller does not report counts as hidden.
        char shown[8] = {};
        AlleleViewer().GetController()->GetChannelVisibility(shown, 8);
        std::vector<std::string> markers, expected;
        // Empty header cells are skipped, which leaves the titles alone. They are compared as a
        // list, so the order of the panel is checked along with the names.
        for (int c = core.HeaderCols; c < core.Grid.GetColCount(); ++c)
            if (!core.Grid.GetText(c, 0).empty())
                markers.push_back(core.Grid.GetText(c, 0));
        for (ClLocus *locus : navigator->Project.Panel.Loci.GetVector())
            if (shown[locus->DyeIndex])
                expected.push_back(locus->GetMarkerTitle());
        EXPECT_EQ(markers, expected) << all;
        if (all) {
            EXPECT_EQ(markers.size(), 16u);
        }
    }
    std::vector<std::string> rows, names;
    // Column 1 holds the sample names, and the rows below the header must follow the project's
    // sample order.
    for (int r = core.HeaderRows; r < core.Grid.GetRowCount(); ++r)
        rows.push_back(core.Grid.GetText(1, r));
    for (int i = 0; i < navigator->Project.Samples.GetCount(); ++i)
        names.push_back(Sample(i)->GetDisplayName(true));
    EXPECT_EQ(rows, names);
    // A column narrower than the text would cut the name off, so its width is compared with that
    // of the name in the grid's own font.
    for (const std::string &name : names)
        EXPECT_GE(Report().grdReport->columnWidth(1),
                  Report().grdReport->fontMetrics().horizontalAdvance(QString::fromStdString(name)))
            << name;
    EXPECT_EQ(core.Grid.GetText(core.HeaderCols, core.HeaderRows), "Ladder");
    Resize(1600, 1000);
    SaveScreenshot(Report(), "report_grid_marker_table");
    // The marker row and the name column are on screen, over the grid's top and left edges,
    // also when the report's cursor follows the viewer to the last sample's last allele.
    ClSample *last = Sample(navigator->Project.Samples.GetCount() - 1);
    ASSERT_FALSE(last->AlleleData.PassingPeaks.empty());
    AlleleViewer().ShowPeak(last, last->AlleleData.PassingPeaks.back(), 2, false);
    QTableView *top = Report().FrozenView(0), *left = Report().FrozenView(1);
    QAbstractItemModel *model = Report().grdReport->model();
    // Making the bottom right cell current scrolls the grid. The check that follows proves it did;
    // in an unscrolled grid the header would be visible even without the frozen views.
    Report().grdReport->setCurrentIndex(model->index(model->rowCount() - 1, model->columnCount() - 1));
    ASSERT_GT(Report().grdReport->horizontalScrollBar()->value(), 0);
    for (const QSize size : {QSize(1600, 1000), QSize(940, 640)}) {
        Resize(size.width(), size.height());
        // The frozen views are 0 for the top rows, 1 for the left columns and 2 for the corner
        // where they meet. This point lies just right of the corner, so it falls on a marker
        // column and not on the name column.
        const QPoint inTop(Report().FrozenView(2)->width() + 4, 4);
        // Just below the frozen top rows and 4 px inside column 1, the name column.
        const QPoint inLeft(left->columnViewportPosition(1) + 4, top->height() + 4);
        EXPECT_EQ(top->indexAt(inTop).row(), 0) << size.width();
        EXPECT_GE(top->indexAt(inTop).column(), core.HeaderCols) << size.width();
        EXPECT_EQ(left->indexAt(inLeft).column(), 1) << size.width();
        EXPECT_EQ(Report().FrozenView(2)->indexAt(QPoint(4, 4)), model->index(0, 0)) << size.width();
        // Being visible in Qt's sense does not rule out another widget on top, so both are checked
        // at the same point.
        EXPECT_TRUE(top->isVisible() && Uncovered(*top->viewport(), inTop)) << size.width();
        EXPECT_TRUE(left->isVisible() && Uncovered(*left->viewport(), inLeft)) << size.width();
        const std::string name = "report_grid_" + std::to_string(size.width()) + "x" + std::to_string(size.height());
        SaveScreenshot(Report(), name.c_str());
    }
}

TEST_F(StageViewsOfARunProject, PagingKeepsTheLadderOpenAndADoubleClickAddsAChart)
{
    // With four charts a page and the ladder taking one of them, three places are left for
    // samples.
    FragConfig.MaxChartInPage = 4;
    ClTreeItem *stage = navigator->StageItems[1];
    // The ladder is the first sample and is the one fixed chart; paging changes only the charts
    // after it.
    EXPECT_EQ(navigator->GetCurrentView()->GetFixedCharts(), std::vector<ClSample *>{Sample(0)});
    EXPECT_EQ(navigator->GetCurrentView()->GetOpenSamples(), (std::vector<ClSample *>{Sample(0), Sample(1)}));
    // Each page holds the ladder and three samples: here the two left.
    PageByKey(*navigator, stage, En_PageKey::PageDown, false);
    EXPECT_EQ(navigator->GetCurrentView()->GetOpenSamples(),
              (std::vector<ClSample *>{Sample(0), Sample(2), Sample(3)}));
    // The tree item has to agree with the view, so the ladder stays marked as open.
    EXPECT_TRUE(stage->Children.GetItem(0)->Open);
    // Home goes back to the first page, where the ladder and the next three samples fill all four
    // places.
    PageByKey(*navigator, stage, En_PageKey::Home, false);
    EXPECT_EQ(navigator->GetCurrentView()->GetOpenSamples(),
              (std::vector<ClSample *>{Sample(0), Sample(1), Sample(2), Sample(3)}));
    // Leaves the ladder and sample 1 open, so that the double-click on sample 3 skips one and
    // shows that the charts keep sample order.
    navigator->CloseItems({stage->Children.GetItem(2), stage->Children.GetItem(3)});
    // A double-click adds the sample's chart below the open ones.
    EXPECT_TRUE(navigator->SelectItem(stage->Children.GetItem(3), 1));
    EXPECT_EQ(navigator->GetCurrentView()->GetOpenSamples(),
              (std::vector<ClSample *>{Sample(0), Sample(1), Sample(3)}));
    // A double-click on a sample that is already open closes its chart, and the call returns
    // false.
    EXPECT_FALSE(navigator->SelectItem(stage->Children.GetItem(1), 1));
    EXPECT_EQ(navigator->GetCurrentView()->GetOpenSamples(), (std::vector<ClSample *>{Sample(0), Sample(3)}));
}

// One sequence of steps, each starting from the window the last one left: drag to zoom, zoom out,
// drag back, pick a marker, clear it. Checks read both charts where the zoom has to be shared.
TEST_F(StageViewsOfARunProject, TheMouseZoomsTheAlleleViewAndTheWayBackShowsTheWholeRange)
{
    Resize(1600, 1000);
    TAlleleViewerFrame &viewer = AlleleViewer();
    // After the run the ladder and the first sample are open; the mouse works on the second chart.
    ASSERT_EQ(viewer.GetChartCount(), 2);
    auto *chart = dynamic_cast<TAlleleChartWidget *>(viewer.GetChart(1));
    ASSERT_NE(chart, nullptr);
    float fullFrom = 0, fullTo = 0;
    chart->GetXRange(fullFrom, fullTo);
    const double span = fullTo - fullFrom;
    // Reads the chart's present window at each call, so the same lambda serves before and after a
    // step.
    const auto range = [&](int i) {
        std::pair<double, double> r;
        viewer.GetChart(i)->GetHorizontalRange(r.first, r.second);
        return r;
    };
    const auto expectWhole = [&](const char *after) {
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(range(i).first, fullFrom, 0.01) << after << i;
            EXPECT_NEAR(range(i).second, fullTo, 0.01) << after << i;
        }
    };
    const St_SurfaceRect plot = chart->Surface().GetPlotRect();
    const int y = plot.Top + plot.Height / 3;
    // The two points lie at a quarter and a half of the plot's width, so the expected window can
    // be given as fractions of the full span. The second one is 60 px lower, as a hand-drawn drag
    // would be.
    const QPoint quarter(plot.Left + plot.Width / 4, y), half(plot.Left + plot.Width / 2, y + 60);
    // The mouse goes to the chart on screen, as the analyst's does.
    const auto drag = [&](QPoint from, QPoint to) {
        QWidget *target = area->childAt(chart->Chart().mapTo(area, from));
        // An assertion inside a lambda leaves only the lambda; the range checks after the drag
        // then fail as well, since nothing was zoomed.
        ASSERT_EQ(target, &chart->Chart());
        QTest::mousePress(target, Qt::LeftButton, {}, from);
        // Four even steps, the last one exactly on the end point, so the chart sees movement
        // between press and release.
        for (int k = 1; k <= 4; ++k)
            QTest::mouseMove(target, from + (to - from) * k / 4);
        QTest::mouseRelease(target, Qt::LeftButton, {}, to);
        QApplication::processEvents();
    };
    drag(quarter, half);
    for (int i = 0; i < 2; ++i) {
        // Pixels are coarser than base pairs, so 1 % of the span is allowed; both charts must
        // follow although only one was dragged.
        EXPECT_NEAR(range(i).first, fullFrom + span / 4, span / 100) << i;
        EXPECT_NEAR(range(i).second, fullFrom + span / 2, span / 100) << i;
    }
    // Zoom out widens the window by the chart's 90 % step.
    const double zoomed = range(1).second - range(1).first;
    viewer.GetController()->ZoomOut();
    // If the present window is 90 % of the new one, the span grows by 100 / 90: a span of 90
    // becomes 100.
    EXPECT_NEAR(range(1).second - range(1).first, zoomed * 100 / 90, zoomed / 100);
    // A drag from right to left: back to the whole range at once.
    drag(half, quarter);
    expectWhole("undo zoom ");
    // The marker box: a marker zooms to it, "--None--" back to the whole range.
    QComboBox *markers = viewer.AlleleToolBar()->MarkerCombo();
    markers->setCurrentIndex(markers->findText("D8S1179"));
    ClLocus *locus = navigator->Project.Panel.FindLocus("D8S1179");
    ASSERT_NE(locus, nullptr);
    float low = 0, high = 0;
    locus->GetRange(low, high);
    // The window leaves 5 to each side of the marker's range: a marker from 120 to 170 would be
    // shown as 115..175.
    EXPECT_NEAR(range(1).first, low - 5, 0.01);
    EXPECT_NEAR(range(1).second, high + 5, 0.01);
    EXPECT_EQ(chart->GetCurrentLocus(), locus);
    // Without a marker every chart takes the first chart's whole range (the gel image's).
    markers->setCurrentIndex(0);
    ASSERT_EQ(markers->currentText(), "--None--");
    std::vector<TParentChartFrame *> group;
    ASSERT_GT(viewer.GetController()->GetCharts(group), 0);
    float gelFrom = 0, gelTo = 0;
    group.front()->GetXRange(gelFrom, gelTo);
    // Makes sure the whole range is clearly wider than the marker's window, so the checks below
    // cannot pass if the charts never moved.
    EXPECT_GT(gelTo - gelFrom, high - low + 100);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(range(i).first, gelFrom, 0.01) << i;
        EXPECT_NEAR(range(i).second, gelTo, 0.01) << i;
    }
    // Clearing the marker must also clear the chart's current locus, not just its window.
    EXPECT_EQ(chart->GetCurrentLocus(), nullptr);
}

TEST_F(StageViewsOfARunProject, WithAllDyesShownTheMarkerRowNamesTheCurrentMarker)
{
    Resize(1600, 1000);
    ShowAllDyes();
    TAlleleViewerFrame &viewer = AlleleViewer();
    auto *chart = dynamic_cast<TAlleleChartWidget *>(viewer.GetChart(1));
    ASSERT_NE(chart, nullptr);
    // One marker of each dye, the last of the panel among them.
    for (const char *name : {"D7S820", "D3S1358", "D19S433", "D5S818", "FGA"}) {
        ClLocus *locus = navigator->Project.Panel.FindLocus(name);
        ASSERT_NE(locus, nullptr) << name;
        // Zooming to the locus makes it the current one and puts it in the middle of the plot,
        // which is why the caption is looked for at the centre.
        viewer.ZoomToLocus(locus, false);
        QApplication::processEvents();
        double margin = 0;
        // The overlay is a list of drawing items, so the captions can be checked by position and
        // text without reading pixels.
        const TOverlayList items = chart->BuildOverlay(ClQtTextMetrics(), margin);
        const St_SurfaceRect plot = chart->Surface().GetPlotRect();
        const int centre = plot.Left + plot.Width / 2;
        // The last caption drawn in the marker row over the plot's centre is the one the analyst reads.
        std::string shown;
        std::set<std::string> row;
        // Text above the plot's top edge belongs to the marker row. Empty captions and those
        // ending in X are passed over.
        for (const St_OverlayItem &item : items)
            if (item.Kind == St_OverlayItem::Text && item.Y1 < plot.Top && !item.Caption.empty() &&
                item.Caption.back() != 'X') {
                row.insert(item.Caption);
                const int width = ClQtTextMetrics().TextWidth(item.Caption, 8);
                // Accepts a caption starting at most one text width right of the centre or two to
                // its left: with a width of 40 and a centre of 500, from 420 to 540. A later match
                // replaces an earlier one, as later items are drawn on top.
                if (item.X1 <= centre + width && item.X1 + 2 * width >= centre)
                    shown = item.Caption;
            }
        EXPECT_EQ(shown, name);
        EXPECT_GT(row.size(), 1u) << name; // the other dyes' markers stay in the row
        if (std::string(name) == "D7S820")
            SaveScreenshot(window, "allele_all_dyes_D7S820_1600x1000");
    }
    // The small window is only pictured here; the caption checks above were made at the large
    // size.
    Resize(940, 640);
    viewer.ZoomToLocus(navigator->Project.Panel.FindLocus("D7S820"), false);
    QApplication::processEvents();
    SaveScreenshot(window, "allele_all_dyes_D7S820_940x640");
}
