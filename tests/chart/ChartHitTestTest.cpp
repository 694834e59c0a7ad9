/*
 * Checks which series and point a pixel of the chart belongs to. St_HitChart fixes the axes so
 * that axis values can be turned into pixels, AddSampleSeries fills in one series of a given kind,
 * and the table of cases asks HitTest about pixels on, near and off it. The tests after that cover
 * overlapping series, separate axes, mouse presses, dense data and the shift of series in the 3D
 * view. Changes of axis range or series state are made on the live model, and the next HitTest has
 * to follow them.
 */
#include "views/chart/ChartModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 0..100 on both axes, fixed, over a 600 × 400 chart.
struct St_HitChart {
    ClChartModel Model;
    St_HitChart()
    {
        Model.SetBounds(QRect(0, 0, 600, 400));
        Model.BottomAxis().SetMinMax(0, 100);
        Model.LeftAxis().SetMinMax(0, 100);
        Model.TopAxis().SetMinMax(0, 100);
    }
    // Reads the axes at the time of the call, so a pixel taken before a SetMinMax keeps its old
    // place. Uses the bottom and left axes, whatever axes a series has.
    QPoint At(double x, double y) const
    {
        return QPoint(Model.Axis(En_AxisPosition::Bottom).CalcPosValue(x), Model.Axis(En_AxisPosition::Left).CalcPosValue(y));
    }
};

struct St_HitCase {
    const char *Name;
    En_SeriesKind Kind;
    QPointF Where; // axis values
    // Added after the conversion to pixels; a positive y moves down the screen.
    QPoint Nudge;  // pixels added
    int Expected;  // point index, -1: no hit
};

// The model keeps the series and the caller gets a plain pointer for comparing. The expected
// indexes in HitCases follow the order in which points are added here.
ClChartSeries *AddSampleSeries(ClChartModel &model, En_SeriesKind kind)
{
    switch (kind) {
    case En_SeriesKind::FastLine:
    case En_SeriesKind::Line: {
        // The two branches have different pointer types, so one is cast to the common base to give
        // the conditional a single type.
        ClChartSeries *line = kind == En_SeriesKind::Line ? static_cast<ClChartSeries *>(model.AddSeries<ClLineSeries>())
                                                          : model.AddSeries<ClFastLineSeries>();
        const double y[] = {10, 50, 50, 90};
        line->SetPointsEvenlySpaced(10, 20, y, 4); // (10,10) (30,50) (50,50) (70,90)
        return line;
    }
    case En_SeriesKind::Point: {
        auto *points = model.AddSeries<ClPointSeries>();
        points->Pointer().Style = En_PointerStyle::DownTriangle;
        points->Pointer().HorizSize = 4;
        points->Pointer().VertSize = 4;
        points->AddXY(20, 20);
        points->AddXY(60, 70);
        return points;
    }
    case En_SeriesKind::Bar: {
        auto *bars = model.AddSeries<ClBarSeries>();
        bars->SetBarWidthPercent(10);
        bars->AddXY(25, 60);
        bars->AddXY(75, 30);
        return bars;
    }
    case En_SeriesKind::Gantt: {
        auto *gantt = model.AddSeries<ClGanttSeries>();
        gantt->Pointer().VertSize = 3;
        // With no horizontal size the bar ends at its end value, which "GanttPastItsEnd" probes 6
        // pixels further on.
        gantt->Pointer().HorizSize = 0;
        // Start, end and height: this bar runs from 10 to 40 at 80, the next from 50 to 90 at 20.
        gantt->AddGantt(10, 40, 80);
        gantt->AddGantt(50, 90, 20);
        return gantt;
    }
    }
    return nullptr;
}

class SeriesHitTest : public ::testing::TestWithParam<St_HitCase> {};

TEST_P(SeriesHitTest, FindsThePointUnderThePixel)
{
    const St_HitCase &c = GetParam();
    St_HitChart chart;
    ClChartSeries *series = AddSampleSeries(chart.Model, c.Kind);
    const QPoint p = chart.At(c.Where.x(), c.Where.y()) + c.Nudge;
    const St_SeriesHit hit = chart.Model.HitTest(p.x(), p.y());
    if (c.Expected < 0) {
        EXPECT_FALSE(hit);
    } else {
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.Series, series);
        EXPECT_EQ(hit.PointIndex, c.Expected);
    }
    // The same pixel is asked again, so a case that hit before must now miss.
    series->SetActive(false);
    EXPECT_FALSE(chart.Model.HitTest(p.x(), p.y())) << "inactive series are never hit";
}

// A hit on a line gives the nearer end of the segment: 45 lies between the points at 30 and 50, so
// index 2, while 15 lies between 10 and 30, so index 0. Pointers of size 4 are hit 6 pixels off
// their centre but not 9 pixels off. A bar of height 30 is missed at 40.
const St_HitCase HitCases[] = {
    {"LineOnAPoint", En_SeriesKind::FastLine, {30, 50}, {0, 0}, 1},
    {"LineOnASegmentNearItsEnd", En_SeriesKind::FastLine, {45, 50}, {0, 2}, 2},
    {"LineOnASlope", En_SeriesKind::Line, {15, 20}, {0, 0}, 0},
    {"LineAboveTheSlope", En_SeriesKind::Line, {20, 30}, {0, -12}, -1},
    {"LineBeyondItsEnd", En_SeriesKind::FastLine, {80, 90}, {0, 0}, -1},
    {"PointCentre", En_SeriesKind::Point, {60, 70}, {0, 0}, 1},
    {"PointEdge", En_SeriesKind::Point, {20, 20}, {6, -6}, 0},
    {"PointMissed", En_SeriesKind::Point, {20, 20}, {9, 0}, -1},
    {"BarInside", En_SeriesKind::Bar, {25, 30}, {0, 0}, 0},
    {"BarAboveItsTop", En_SeriesKind::Bar, {75, 40}, {0, 0}, -1},
    {"BarBesideIt", En_SeriesKind::Bar, {50, 20}, {0, 0}, -1},
    {"GanttInside", En_SeriesKind::Gantt, {70, 20}, {0, 2}, 1},
    {"GanttPastItsEnd", En_SeriesKind::Gantt, {40, 80}, {6, 0}, -1},
    {"GanttBelow", En_SeriesKind::Gantt, {20, 80}, {0, 8}, -1},
};

INSTANTIATE_TEST_SUITE_P(Kinds, SeriesHitTest, ::testing::ValuesIn(HitCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.Name); });

TEST(SeriesHit, TheSeriesDrawnLastWinsAndEachUsesItsOwnAxes)
{
    St_HitChart chart;
    auto *under = chart.Model.AddSeries<ClFastLineSeries>();
    under->AddXY(0, 50);
    under->AddXY(100, 50);
    auto *over = chart.Model.AddSeries<ClFastLineSeries>();
    // Both axes run from 0 to 100 at first, so the two lines share their pixels and the drawing
    // order alone decides.
    over->SetHorizontalAxis(En_AxisPosition::Top);
    over->AddXY(0, 50);
    over->AddXY(100, 50);
    const QPoint p = chart.At(40, 50);
    EXPECT_EQ(chart.Model.HitTest(p.x(), p.y()).Series, over);
    // Its points at 0 and 100 now lie before the axis starts, while the line on the bottom axis
    // stays put.
    chart.Model.TopAxis().SetMinMax(1000, 2000); // the top series leaves the view
    EXPECT_EQ(chart.Model.HitTest(p.x(), p.y()).Series, under);
}

TEST(SeriesHit, APressOnASeriesIsReportedUnlessTheOwnerCancelsIt)
{
    St_HitChart chart;
    auto *line = chart.Model.AddSeries<ClFastLineSeries>();
    line->AddXY(0, 50);
    line->AddXY(100, 50);
    std::vector<int> clicked;
    // Stays installed for the second press too, so a click that was not cancelled would make the
    // list grow to two.
    chart.Model.OnClickSeries = [&](ClChartSeries *series, int index, St_ChartMouseEvent &) {
        EXPECT_EQ(series, line);
        clicked.push_back(index);
    };
    const QPoint p = chart.At(80, 50);
    St_ChartMouseEvent press;
    press.X = p.x();
    press.Y = p.y();
    press.Button = Qt::LeftButton;
    chart.Model.MousePress(press);
    chart.Model.MouseRelease(press);
    // 80 is nearer to the point at 100 than to the one at 0, hence index 1.
    EXPECT_EQ(clicked, std::vector<int>{1});
    // Runs before the series click is reported, which is what lets the flag stop it.
    chart.Model.OnMouseDown = [](St_ChartMouseEvent &e) { e.CancelDefault = true; };
    St_ChartMouseEvent again = press;
    chart.Model.MousePress(again);
    chart.Model.MouseRelease(again);
    EXPECT_EQ(clicked.size(), 1u);
}

TEST(SeriesHit, ManyPointsPerPixelStillFindTheLine)
{
    St_HitChart chart;
    chart.Model.BottomAxis().SetMinMax(0, 13450);
    chart.Model.LeftAxis().SetMinMax(0, 1000);
    auto *line = chart.Model.AddSeries<ClFastLineSeries>();
    // 13450 points on fewer than 600 plot pixels put more than 22 points in a column; one of them
    // stands out.
    std::vector<double> y(13450, 100.0);
    y[6000] = 900;
    line->SetPointsEvenlySpaced(0, 1, y.data(), y.size());
    const int x = chart.Model.BottomAxis().CalcPosValue(6000);
    const int top = chart.Model.LeftAxis().CalcPosValue(900);
    const St_SeriesHit hit = chart.Model.HitTest(x, top);
    ASSERT_TRUE(hit);
    // The segments on both sides of the peak pass through this pixel, so a neighbour's index is
    // accepted as well.
    EXPECT_NEAR(hit.PointIndex, 6000, 1);
}

TEST(SeriesHit, Depth3DShiftsTheSeries)
{
    St_HitChart chart;
    chart.Model.SetView3D(true);
    chart.Model.Set3DPercent(40);
    auto *back = chart.Model.AddSeries<ClFastLineSeries>();
    back->AddXY(0, 50);
    back->AddXY(100, 50);
    // Takes the front place although it has no points, which pushes the line to the back.
    chart.Model.AddSeries<ClPointSeries>(); // the front one, empty
    const QPoint offset = chart.Model.DepthOffsetOf(0);
    ASSERT_GT(offset.x(), 10);
    EXPECT_EQ(chart.Model.DepthOffsetOf(1), QPoint(0, 0));
    const QPoint p = chart.At(50, 50);
    // The line runs across the whole width, so it is the upward part of the shift that moves it
    // away from this pixel.
    EXPECT_FALSE(chart.Model.HitTest(p.x(), p.y()));
    // Depth moves a series right and up, so y is subtracted.
    EXPECT_TRUE(chart.Model.HitTest(p.x() + offset.x(), p.y() - offset.y()));
}

TEST(SeriesHit, DepthOverActiveSeriesLeavesNoRoomForHiddenOnes)
{
    St_HitChart chart;
    chart.Model.SetView3D(true);
    chart.Model.Set3DPercent(40);
    ClChartSeries *series[4];
    // A reference to the array element, so the new series are stored in the array for the checks
    // below.
    for (ClChartSeries *&line : series) {
        line = chart.Model.AddSeries<ClFastLineSeries>();
        line->AddXY(0, 50);
        line->AddXY(100, 50);
    }
    series[1]->SetActive(false);
    series[3]->SetActive(false);
    const int depth = chart.Model.Get3DDepth();
    // Every series takes a slot by default.
    EXPECT_EQ(chart.Model.DepthOffsetOf(0), QPoint(depth, depth));
    // Four series share three steps of depth: series 0 is at the full depth, series 2 at a third
    // of it and series 3 at the front.
    EXPECT_EQ(chart.Model.DepthOffsetOf(2), QPoint(depth / 3, depth / 3));
    chart.Model.SetDepthOverActiveSeries(true);
    EXPECT_EQ(chart.Model.DepthOffsetOf(0), QPoint(depth, depth));
    // A hidden series gets no step of its own and reports no shift.
    EXPECT_EQ(chart.Model.DepthOffsetOf(1), QPoint(0, 0));
    EXPECT_EQ(chart.Model.DepthOffsetOf(2), QPoint(0, 0)) << "the last active series is in front";
    const QPoint p = chart.At(50, 50);
    EXPECT_EQ(chart.Model.HitTest(p.x(), p.y()).Series, series[2]);
    EXPECT_EQ(chart.Model.HitTest(p.x() + depth, p.y() - depth).Series, series[0]);
}

} // namespace
