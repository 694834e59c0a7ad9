/*
 * Exercises zooming, undo, panning and mouse notification on the chart model alone, without a
 * widget. Pixel positions come from the axes, go through press, two moves and release, and the
 * tests then read back axis ranges, overlays and the events raised. Left drags zoom to the right
 * and undo to the left, while right drags pan. Since pixel positions depend on the current ranges,
 * they have to be computed after the axes are set up and before the drag changes them.
 */
#include "views/chart/ChartModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A chart of 0..1000 along X and 0..100 along Y on automatic axes.
struct St_ZoomChart {
    ClChartModel Model;
    std::vector<std::string> Events;

    St_ZoomChart()
    {
        Model.SetBounds(QRect(0, 0, 600, 400));
        auto *line = Model.AddSeries<ClFastLineSeries>();
        line->AddXY(0, 0);
        line->AddXY(1000, 100);
        // The three recorders push into Events in the order of the calls. They hold this, so a
        // copied chart would write to the original; tests that assign their own handler lose the
        // recording of that event.
        Model.OnZoom = [this] { Events.push_back("zoom"); };
        Model.OnUndoZoom = [this] { Events.push_back("undo"); };
        Model.OnScroll = [this] { Events.push_back("scroll"); };
    }
    ClChartAxis &X() { return Model.BottomAxis(); }
    ClChartAxis &Y() { return Model.LeftAxis(); }

    // Plays a whole gesture in pixels. The move is split into a halfway point and the end point,
    // so handlers see exactly two moves per drag, which the panning and event order tests count
    // on. Moves carry no changed button but keep the held one; the release names the button again
    // and holds none.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to)
    {
        St_ChartMouseEvent press;
        press.X = from.x();
        press.Y = from.y();
        press.Button = button;
        press.Buttons = button;
        Model.MousePress(press);
        St_ChartMouseEvent move = press;
        move.Button = Qt::NoButton;
        move.X = (from.x() + to.x()) / 2;
        move.Y = (from.y() + to.y()) / 2;
        Model.MouseMove(move);
        move.X = to.x();
        move.Y = to.y();
        Model.MouseMove(move);
        St_ChartMouseEvent release = move;
        release.Button = button;
        release.Buttons = Qt::NoButton;
        Model.MouseRelease(release);
    }
    // Larger Y values lie higher on the screen, so At(200, 80) to At(600, 20) is a drag from the
    // top left to the bottom right.
    QPoint At(double x, double y) { return QPoint(X().CalcPosValue(x), Y().CalcPosValue(y)); }
};

TEST(ChartZoom, LeftToRightDragZoomsIntoTheBoxAndRaisesZoomAfterTheAxesChanged)
{
    St_ZoomChart chart;
    const QPoint from = chart.At(200, 80), to = chart.At(600, 20);
    double seenMinimum = -1, seenMaximum = -1;
    // Samples the axes inside the callback. The equality with the final range further down fails
    // if the event is raised before the axes change.
    chart.Model.OnZoom = [&] {
        seenMinimum = chart.X().GetMinimum();
        seenMaximum = chart.X().GetMaximum();
    };
    chart.Drag(Qt::LeftButton, from, to);
    EXPECT_TRUE(chart.Model.IsZoomed());
    // At most 600 pixels cover the 1000 X units, so a pixel is worth at least 1.67 units, hence
    // the tolerance of 2; Y has 100 units over the height and gets by with 1.
    EXPECT_NEAR(chart.X().GetMinimum(), 200, 2);
    EXPECT_NEAR(chart.X().GetMaximum(), 600, 2);
    EXPECT_NEAR(chart.Y().GetMinimum(), 20, 1);
    EXPECT_NEAR(chart.Y().GetMaximum(), 80, 1);
    EXPECT_DOUBLE_EQ(seenMinimum, chart.X().GetMinimum());
    EXPECT_DOUBLE_EQ(seenMaximum, chart.X().GetMaximum());
    EXPECT_TRUE(chart.Model.GetOverlays().empty()); // the band is gone
}

TEST(ChartZoom, RightToLeftDragUndoesAndRaisesUndoAfterTheAxesWereRestored)
{
    St_ZoomChart chart;
    chart.Drag(Qt::LeftButton, chart.At(200, 80), chart.At(600, 20));
    double seenMaximum = -1;
    chart.Model.OnUndoZoom = [&] { seenMaximum = chart.X().GetMaximum(); };
    // These positions are computed in the zoomed window of about 200 to 600, so the leftward drag
    // spans half the plot, far more than the minimum drag length.
    chart.Drag(Qt::LeftButton, chart.At(500, 50), chart.At(300, 50));
    EXPECT_FALSE(chart.Model.IsZoomed());
    EXPECT_TRUE(chart.X().IsAutomatic());
    EXPECT_DOUBLE_EQ(chart.X().GetMaximum(), 1000);
    EXPECT_DOUBLE_EQ(seenMaximum, 1000);
    EXPECT_DOUBLE_EQ(chart.Y().GetMaximum(), 100);
}

TEST(ChartZoom, UndoBringsBackFixedRangesAsTheyWere)
{
    St_ZoomChart chart;
    chart.X().SetMinMax(100, 900);
    // The span goes from 800 to 400 to 200 about the centre 500. A single undo then returns to
    // 100..900 and not to the 300..700 in between: the ranges from before the first zoom are the
    // ones kept.
    chart.Model.ZoomPercent(200);
    chart.Model.ZoomPercent(200);
    EXPECT_DOUBLE_EQ(chart.X().GetSpan(), 200);
    chart.Model.UndoZoom();
    EXPECT_FALSE(chart.X().IsAutomatic());
    EXPECT_DOUBLE_EQ(chart.X().GetMinimum(), 100);
    EXPECT_DOUBLE_EQ(chart.X().GetMaximum(), 900);
    // Undo without a zoom still tells the owner, who may reset its own range.
    chart.Events.clear();
    chart.Model.UndoZoom();
    EXPECT_EQ(chart.Events, std::vector<std::string>{"undo"});
}

// One gesture that must change nothing. A negative From.x marks a press outside the plot: From is
// then ignored and To is an offset in pixels instead of axis values.
struct St_RefusalCase {
    const char *Name;
    std::function<void(St_ZoomChart &)> Setup;
    QPoint From; // in axis values
    QPoint To;
    Qt::MouseButton Button;
};

class ZoomRefusalTest : public ::testing::TestWithParam<St_RefusalCase> {};

TEST_P(ZoomRefusalTest, TheAxesStayAndNoEventIsRaised)
{
    const St_RefusalCase &c = GetParam();
    St_ZoomChart chart;
    if (c.Setup)
        c.Setup(chart);
    // Drops whatever Setup raised, so that only the drag itself can fill the list.
    chart.Events.clear();
    // The special case presses at pixel (2, 2), in the chart's margin, and for To = (300, 200)
    // releases at (302, 202), which is a drag long enough to zoom had it begun inside the plot.
    const QPoint from = c.From.x() < 0 ? QPoint(2, 2) : chart.At(c.From.x(), c.From.y());
    const QPoint to = c.From.x() < 0 ? QPoint(2 + c.To.x(), 2 + c.To.y()) : chart.At(c.To.x(), c.To.y());
    chart.Drag(c.Button, from, to);
    EXPECT_TRUE(chart.Events.empty());
    EXPECT_FALSE(chart.Model.IsZoomed());
    // The fixture starts on automatic axes and no Setup fixes a range, so an axis that is still
    // automatic has been neither zoomed nor panned.
    EXPECT_TRUE(chart.X().IsAutomatic());
    EXPECT_TRUE(chart.Y().IsAutomatic());
    EXPECT_TRUE(chart.Model.GetOverlays().empty());
}

// Each row breaks one condition of a gesture and leaves the others fulfilled, so a failure points
// to the condition by its name.
const St_RefusalCase RefusalCases[] = {
    // 10 X units are about 5 pixels: below the 16 pixels of a zoom drag.
    {"ShortDragRight", nullptr, QPoint(500, 80), QPoint(510, 20), Qt::LeftButton},
    {"ShortDragLeft", nullptr, QPoint(510, 80), QPoint(500, 20), Qt::LeftButton},
    {"ZoomSwitchedOff", [](St_ZoomChart &c) { c.Model.SetZoomEnabled(false); }, QPoint(100, 80), QPoint(800, 20), Qt::LeftButton},
    {"DirectionNone", [](St_ZoomChart &c) { c.Model.SetZoomDirection(En_ChartDirection::None); }, QPoint(100, 80), QPoint(800, 20), Qt::LeftButton},
    {"PressCancelledByTheOwner", [](St_ZoomChart &c) { c.Model.OnMouseDown = [](St_ChartMouseEvent &e) { e.CancelDefault = true; }; },
     QPoint(100, 80), QPoint(800, 20), Qt::LeftButton},
    {"PressOutsideThePlot", nullptr, QPoint(-1, 0), QPoint(300, 200), Qt::LeftButton},
    {"MiddleButton", nullptr, QPoint(100, 80), QPoint(800, 20), Qt::MiddleButton},
    {"PanningSwitchedOff", [](St_ZoomChart &c) { c.Model.SetPanning(En_ChartDirection::None); }, QPoint(100, 50), QPoint(800, 50), Qt::RightButton},
};

// Name becomes the suffix of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Refusals, ZoomRefusalTest, ::testing::ValuesIn(RefusalCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.Name); });

TEST(ChartZoom, AHorizontalZoomLeavesTheYAxisAlone)
{
    St_ZoomChart chart;
    chart.Model.SetZoomDirection(En_ChartDirection::Horizontal);
    chart.Drag(Qt::LeftButton, chart.At(200, 80), chart.At(600, 20));
    EXPECT_NEAR(chart.X().GetMinimum(), 200, 2);
    EXPECT_TRUE(chart.Y().IsAutomatic());
}

TEST(ChartZoom, AFlatBoxZoomsOnlyAlongX)
{
    St_ZoomChart chart;
    // The box is 2 of 100 Y units tall, at most 8 of the chart's 400 pixels, but 400 X units wide.
    // Each direction is judged by its own length, so X zooms and Y stays automatic.
    chart.Drag(Qt::LeftButton, chart.At(200, 50), chart.At(600, 52));
    EXPECT_NEAR(chart.X().GetMaximum(), 600, 2);
    EXPECT_TRUE(chart.Y().IsAutomatic());
}

TEST(ChartZoom, TheBandIsAnOverlayWhileDragging)
{
    St_ZoomChart chart;
    int overlayNotices = 0;
    unsigned revision = chart.Model.GetRevision();
    chart.Model.OnOverlayChanged = [&] { ++overlayNotices; };
    St_ChartMouseEvent press;
    press.X = 100;
    press.Y = 100;
    press.Button = Qt::LeftButton;
    chart.Model.MousePress(press);
    St_ChartMouseEvent move = press;
    move.X = 300;
    move.Y = 200;
    chart.Model.MouseMove(move);
    ASSERT_EQ(chart.Model.GetOverlays().count(ClChartModel::ZoomBandLayer), 1u);
    const QRect band = chart.Model.GetOverlays().at(ClChartModel::ZoomBandLayer).front().Rect;
    // The size is the plain difference of the corners, 300 - 100 by 200 - 100, without the extra
    // pixel of QRect's inclusive corners.
    EXPECT_EQ(band, QRect(100, 100, 200, 100));
    EXPECT_EQ(chart.Model.GetRevision(), revision); // the chart itself is not redrawn
    EXPECT_EQ(overlayNotices, 1);
}

struct St_PercentCase {
    double Percent;
    double Span; // of 0..1000 afterwards
};

class ZoomPercentTest : public ::testing::TestWithParam<St_PercentCase> {};

TEST_P(ZoomPercentTest, ScalesTheSpanAboutTheCentre)
{
    St_ZoomChart chart;
    EXPECT_TRUE(chart.Model.ZoomPercent(GetParam().Percent));
    // The new span is the old one divided by Percent / 100: 400 gives 1000 / 4 = 250, while 90
    // widens the range to about 1111, beyond the data. Y starts at 0..100 and so always has a
    // tenth of the X span.
    EXPECT_NEAR(chart.X().GetSpan(), GetParam().Span, 1e-9);
    EXPECT_NEAR((chart.X().GetMinimum() + chart.X().GetMaximum()) / 2, 500, 1e-9);
    EXPECT_NEAR(chart.Y().GetSpan(), GetParam().Span / 10, 1e-9);
    // Also holds for 100 percent: the range stays 0..1000, yet the call succeeds and counts as a
    // zoom.
    EXPECT_EQ(chart.Events, std::vector<std::string>{"zoom"});
}

INSTANTIATE_TEST_SUITE_P(Percents, ZoomPercentTest,
                         ::testing::Values(St_PercentCase{111, 1000 / 1.11}, St_PercentCase{90, 1000 / 0.9},
                                           St_PercentCase{100, 1000}, St_PercentCase{400, 250}));

TEST(ChartZoom, ZoomPercentRefusesNoPercent)
{
    St_ZoomChart chart;
    EXPECT_FALSE(chart.Model.ZoomPercent(0));
    EXPECT_FALSE(chart.Model.ZoomPercent(-50));
    EXPECT_TRUE(chart.Events.empty());
    EXPECT_TRUE(chart.X().IsAutomatic());
}

TEST(ChartZoom, ZoomPercentFollowsTheZoomDirection)
{
    St_ZoomChart chart;
    chart.Model.SetZoomDirection(En_ChartDirection::Horizontal);
    chart.Model.ZoomPercent(200);
    EXPECT_DOUBLE_EQ(chart.X().GetSpan(), 500);
    EXPECT_TRUE(chart.Y().IsAutomatic());
}

TEST(ChartPanning, RightDragMovesTheWindowWithTheMouseAndRaisesScroll)
{
    St_ZoomChart chart;
    chart.Model.SetPanning(En_ChartDirection::Horizontal);
    chart.X().SetMinMax(200, 400);
    // Value of one pixel in the fixed window of 200 units; it turns the drag's 50 pixels into the
    // expected shift of the axis.
    const double unitsPerPixel = 200.0 / chart.Model.GetPlotRect().Width();
    std::vector<double> seen;
    chart.Model.OnScroll = [&] { seen.push_back(chart.X().GetMinimum()); };
    chart.Drag(Qt::RightButton, QPoint(300, 200), QPoint(250, 150));
    // Dragging 50 pixels to the left pulls later values into view, so the minimum grows. The 50
    // pixels upwards have no effect under horizontal panning.
    EXPECT_NEAR(chart.X().GetMinimum(), 200 + 50 * unitsPerPixel, 1e-9);
    EXPECT_NEAR(chart.X().GetSpan(), 200, 1e-9);
    EXPECT_TRUE(chart.Y().IsAutomatic()); // horizontal panning only
    ASSERT_EQ(seen.size(), 2u);           // once per move
    EXPECT_DOUBLE_EQ(seen.back(), chart.X().GetMinimum());

    // Panning keeps the earlier range for undo just as zooming does.
    chart.Model.UndoZoom();
    EXPECT_DOUBLE_EQ(chart.X().GetMinimum(), 200);
}

TEST(ChartPanning, InvertedAxesPanWithTheMouseToo)
{
    St_ZoomChart chart;
    chart.X().SetInverted(true);
    chart.Y().SetInverted(true);
    chart.X().SetMinMax(0, 100);
    chart.Y().SetMinMax(0, 100);
    const St_PlotRect plot = chart.Model.GetPlotRect();
    // The value under the press stays under the mouse.
    const double x = chart.X().PixelToValue(300), y = chart.Y().PixelToValue(200);
    // No panning direction is set here, so the model's default has to cover both axes. Comparing
    // the value under the mouse before and after avoids working out the sign of the shift for
    // inverted axes.
    chart.Drag(Qt::RightButton, QPoint(300, 200), QPoint(340, 230));
    EXPECT_NEAR(chart.X().PixelToValue(340), x, 1e-9);
    EXPECT_NEAR(chart.Y().PixelToValue(230), y, 1e-9);
    EXPECT_FALSE(plot.IsEmpty());
}

TEST(ChartMouse, ClickAndMouseEventsComeInOrder)
{
    St_ZoomChart chart;
    std::vector<std::string> order;
    chart.Model.OnMouseDown = [&](St_ChartMouseEvent &) { order.push_back("down"); };
    chart.Model.OnMouseMove = [&](St_ChartMouseEvent &) { order.push_back("move"); };
    chart.Model.OnMouseUp = [&](St_ChartMouseEvent &) { order.push_back("up"); };
    chart.Model.OnClick = [&](St_ChartMouseEvent &) { order.push_back("click"); };
    chart.Drag(Qt::LeftButton, QPoint(200, 200), QPoint(202, 198));
    // A release 2 pixels away in both directions still counts as a click, which is reported after
    // the up event.
    EXPECT_EQ(order, (std::vector<std::string>{"down", "move", "move", "up", "click"}));
    order.clear();
    chart.Drag(Qt::LeftButton, QPoint(200, 200), QPoint(203, 200)); // 3 pixels: no click
    EXPECT_EQ(order, (std::vector<std::string>{"down", "move", "move", "up"}));
}

} // namespace
