// The chart frame logic over a memory surface: Y fitting, zoom refusal, axis
// setting, lazy loading and the controller's synchronisation.

#include "ViewFixtures.h"
#include "views/core/ChartController.h"
#include "views/core/SampleChartFrame.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// With the default start and step a point's value equals its index, so the limits of an X window
// are also the lowest and highest Y inside it.
std::vector<float> Ramp(int n, float from = 0, float step = 1)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = from + i * step;
    return v;
}

// The chart is bound to the surface and the traces of the same object, so an instance must stay
// where it was built; Group below holds its instances by pointer for that reason.
struct ChartOnSurface {
    ClMemoryChartSurface surface;
    TParentChartFrame chart{surface};
    DynMatrix traces;

    explicit ChartOnSurface(const std::vector<std::vector<float>> &rows) : traces(MakeTraces(rows))
    {
        // The index of the last point, not the count: 100 columns give 99, the right end that the
        // X axis shows after loading.
        chart.EndScan = traces.GetColCount() - 1;
        chart.SetTraces(&traces);
    }
    void Show(std::initializer_list<char> flags) { chart.ShowChannels(std::data(flags), int(flags.size())); }
    void Window(double from, double to) { surface.SetAxisRange(En_ChartAxis::Bottom, from, to); }
};

} // namespace

// The room below the data is an eighth of its span in whole numbers: 10..20 gives 10 / 8 = 1 and a
// bottom of 9, 0..5 gives 5 / 8 = 0 and a bottom of 0, 0..1198 gives -149. The room above also
// depends on the plot height: the same window ends at 22 with 200 px and at 24 without a height.
TEST(ChartYFit, TableOfWindowsAndPlotHeights)
{
    struct Case {
        const char *what;
        double from, to;
        int plotHeight;
        bool autoY;
        char show0, show1;
        bool ok;
        int yMin, yMax;
    };
    // Channel 0 is the ramp 0..99, channel 1 the ramp 1000..1198 in steps of 2.
    const Case cases[] = {
        {"window 10..20, 200 px", 10, 20, 200, true, 1, 0, true, 9, 22},
        {"window 10..20, no plot height", 10, 20, 0, true, 1, 0, true, 9, 24},
        {"window beyond the data", 200, 300, 200, true, 1, 0, false, 0, 0},
        {"window before the data starts at 0", -50, 5, 200, true, 1, 0, true, 0, 6},
        {"auto-Y off", 10, 20, 200, false, 1, 0, false, 0, 0},
        {"no channel shown", 10, 20, 200, true, 0, 0, false, 0, 0},
        {"both channels", 0, 99, 100, true, 1, 1, true, -149, 1198 + 358},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChartOnSurface t({Ramp(100), Ramp(100, 1000, 2)});
        t.surface.Plot.Height = c.plotHeight;
        t.Show({c.show0, c.show1});
        t.Window(c.from, c.to);
        t.chart.SetAutoY(c.autoY);
        int yMin = 0;
        int yMax = 0;
        ASSERT_EQ(t.chart.CalcYRange(yMin, yMax), c.ok);
        // The limits are compared only after a successful fit; the zeros in the failing rows are
        // fillers.
        if (c.ok) {
            EXPECT_EQ(yMin, c.yMin);
            EXPECT_EQ(yMax, c.yMax);
        }
    }
}

// A chart without traces has nothing to fit, so AutoScaleY must leave the axis at 3..7 instead of
// collapsing it.
TEST(ChartYFit, EmptyChartKeepsTheLeftAxis)
{
    ClMemoryChartSurface surface;
    TParentChartFrame chart(surface);
    surface.SetAxisRange(En_ChartAxis::Left, 3, 7);
    int yMin = 0;
    int yMax = 0;
    EXPECT_FALSE(chart.CalcYRange(yMin, yMax));
    chart.AutoScaleY();
    EXPECT_EQ(surface.Axes[int(En_ChartAxis::Left)][0], 3);
    EXPECT_EQ(surface.Axes[int(En_ChartAxis::Left)][1], 7);
}

TEST(ChartYFit, SampleChartKeepsATopOfAtLeast200)
{
    ClMemoryChartSurface surface;
    TSampleChartFrame chart(surface, 0);
    ClSample sample;
    sample.RawData.Traces = MakeTraces({Ramp(100)});
    sample.RawData.DataStart = 0;
    sample.RawData.DataEnd = 100;
    chart.SetData(&sample);
    const char one = 1;
    chart.ShowChannels(&one, 1);
    // The sample chart gets its window on the top axis, where the plain frame above takes it from
    // the bottom one.
    surface.SetAxisRange(En_ChartAxis::Top, 10, 20);
    int yMin = 0;
    int yMax = 0;
    ASSERT_TRUE(chart.CalcYRange(yMin, yMax));
    EXPECT_EQ(yMax, 200);
    // The plain fit of 10..20 gives a bottom of 9. Once the top is raised to 200 the room below is
    // taken again from the larger span: 191 / 8 = 23, so the bottom ends at -14.
    EXPECT_EQ(yMin, 9 - (200 - 9) / 8);
    // Sized stages carry ten points per base pair.
    TSampleChartFrame sized(surface, 1);
    EXPECT_DOUBLE_EQ(sized.GetXValue(1234), 123.4);
    EXPECT_DOUBLE_EQ(chart.GetXValue(1234), 1234);
}

// Zooming in needs a span of at least 10, the limit included. Zooming out is refused only when the
// window already reaches past both ends of the data, here 0..99; reaching past one end is still
// allowed.
TEST(ChartZoom, RefusalRules)
{
    struct Case {
        const char *what;
        double from, to;
        bool zoomIn; // else out
        bool changes;
    };
    const Case cases[] = {
        {"in: span of 10 zooms", 0, 10, true, true},
        {"in: span below 10 is refused", 0, 9.9, true, false},
        {"out: inside the data zooms", 10, 50, false, true},
        {"out: before 0 with data past the end zooms", -5, 50, false, true},
        {"out: more than the data on both sides is refused", -5, 150, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChartOnSurface t({Ramp(100)});
        t.Show({1});
        t.Window(c.from, c.to);
        c.zoomIn ? t.chart.ZoomIn() : t.chart.ZoomOut();
        double from = 0;
        double to = 0;
        t.chart.GetHorizontalRange(from, to);
        EXPECT_EQ(from != c.from || to != c.to, c.changes);
        if (c.changes) { // about the centre: in narrows, out widens
            EXPECT_EQ(to - from < c.to - c.from, c.zoomIn);
        }
    }
    // Zooming out without traces must also leave the window alone.
    ClMemoryChartSurface surface;
    TParentChartFrame empty(surface);
    surface.SetAxisRange(En_ChartAxis::Bottom, -5, 50);
    empty.ZoomOut();
    EXPECT_EQ(surface.Axes[int(En_ChartAxis::Bottom)][0], -5);
}

TEST(ChartAxes, ZeroYLeavesTheLeftAxisAlone)
{
    ChartOnSurface t({Ramp(100)});
    // Auto-Y is off so that no refit can overwrite the left axis between the steps.
    t.chart.SetAutoY(false);
    t.surface.SetAxisRange(En_ChartAxis::Left, 1, 2);
    // A Y range of 0..0 means that only X is set; even a top of 0.001 counts as a real range and
    // is applied below.
    t.chart.SetAxisRange(10, 20, 0, 0);
    EXPECT_EQ(t.surface.Axes[int(En_ChartAxis::Bottom)][0], 10);
    EXPECT_EQ(t.surface.Axes[int(En_ChartAxis::Left)][1], 2);
    t.chart.SetAxisRange(10, 20, 0, 0.001);
    EXPECT_EQ(t.surface.Axes[int(En_ChartAxis::Left)][0], 0);
    EXPECT_DOUBLE_EQ(t.surface.Axes[int(En_ChartAxis::Left)][1], 0.001);
}

TEST(ChartSeries, LoadedLazilyAndTheWindowKeptOnReload)
{
    ChartOnSurface t({Ramp(100), Ramp(100), Ramp(100)});
    // First load: the X axis shows the full range, nothing is loaded yet.
    EXPECT_EQ(t.surface.Axes[int(En_ChartAxis::Bottom)][1], 99);
    EXPECT_FALSE(t.chart.IsSeriesLoaded(0));
    // Showing a channel is what loads its points; the hidden ones stay empty.
    t.Show({0, 1, 0});
    EXPECT_FALSE(t.chart.IsSeriesLoaded(0));
    EXPECT_TRUE(t.chart.IsSeriesLoaded(1));
    EXPECT_EQ(t.surface.Series[1].Y.size(), 100u);
    t.Window(20, 40);
    // A reload must keep the window of 20..40 rather than return to 0..99, keep channel 1 active,
    // and still not load the hidden channel.
    t.chart.ReloadSeries();
    EXPECT_EQ(t.surface.Axes[int(En_ChartAxis::Bottom)][0], 20);
    EXPECT_TRUE(t.chart.IsSeriesActive(1));
    EXPECT_FALSE(t.chart.IsSeriesLoaded(2));
}

TEST(ChartSeries, ColoursOfASixthChannelAreBounded)
{
    ChartOnSurface t({Ramp(10), Ramp(10), Ramp(10), Ramp(10), Ramp(10), Ramp(10)});
    t.chart.SetSeriesColors(DyeColorTable, 0);
    EXPECT_EQ(t.surface.Series[4].Colour, MakeColor(255, 128, 0));
    EXPECT_EQ(t.surface.Series[5].Colour, DyeChartColor(5));
    // Indexes past the table's end and below zero share one colour, so neither reads outside the
    // table.
    EXPECT_EQ(DyeChartColor(11), DyeChartColor(-1));
}

TEST(ChartMouse, ClickToleranceAndReadOut)
{
    ChartOnSurface t({Ramp(100)});
    t.surface.Plot = {10, 10, 100, 100};
    t.chart.SetAutoY(false);
    t.Window(0, 100);
    t.surface.SetAxisRange(En_ChartAxis::Left, 0, 1000);
    // The press point is remembered: 2 px away in both directions still counts as a click, 3 px
    // does not. After the button is released not even the press point itself counts.
    t.chart.ChartMouseDown(50, 50);
    EXPECT_TRUE(t.chart.IsClick(52, 48));
    EXPECT_FALSE(t.chart.IsClick(53, 50));
    t.chart.ChartMouseUp();
    EXPECT_FALSE(t.chart.IsClick(50, 50));
    t.chart.SetCrossHairOn(true);
    t.chart.ChartMouseMove(60, 35);
    // The plot starts at 10 and is 100 px wide and high. Pixel 60 is halfway across, so X is 50;
    // pixel 35 is a quarter of the way down, so Y is 1000 less a quarter, 750.
    EXPECT_FLOAT_EQ(t.chart.MouseX(), 50);
    EXPECT_FLOAT_EQ(t.chart.MouseY(), 750);
    EXPECT_EQ(t.surface.CrossX, 60);
    EXPECT_EQ(t.surface.CrossText, "50.0/750");
}

namespace {

struct Group {
    ClChartController controller;
    std::vector<std::unique_ptr<ChartOnSurface>> charts;
    std::vector<std::pair<float, float>> callbacks;

    explicit Group(int n)
    {
        // The callback keeps a pointer to this Group, so a Group must not be copied or moved once
        // built.
        controller.SetXRangeCallback([this](float a, float b) { callbacks.push_back({a, b}); });
        for (int i = 0; i < n; ++i) {
            // The charts get 100, 110 and 120 points, so their own full ranges end at 99, 109 and
            // 119 and a shared range can be told from an own one.
            charts.push_back(std::make_unique<ChartOnSurface>(std::vector<std::vector<float>>{Ramp(100 + 10 * i)}));
            controller.AddChart(&charts.back()->chart);
        }
    }
    double From(int i) const { return charts[i]->surface.Axes[int(En_ChartAxis::Bottom)][0]; }
    double To(int i) const { return charts[i]->surface.Axes[int(En_ChartAxis::Bottom)][1]; }
};

} // namespace

TEST(ChartController, XSynchronisation)
{
    Group g(3);
    // The first chart set the shared range; later ones took it.
    float min = 0;
    float max = 0;
    g.controller.GetXRange(min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 99);
    // On its own this chart would end at 119; 99 shows that it took the first chart's range.
    EXPECT_EQ(g.To(2), 99);
    // Panning one chart moves the others.
    g.charts[1]->Window(30, 60);
    // Window only sets the axis on the surface; ChartScroll is the event that makes the controller
    // pass the new window on.
    g.charts[1]->chart.ChartScroll();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.From(i), 30);
        EXPECT_EQ(g.To(i), 60);
    }
    EXPECT_EQ(g.callbacks.back(), std::make_pair(30.f, 60.f));
    // Zooming spreads the first chart's window.
    g.controller.ZoomIn();
    EXPECT_GT(g.From(2), 30);
    EXPECT_EQ(g.From(2), g.From(0));
    // Undo resets every chart to its own full range and spreads the first.
    g.controller.UndoZoomAll(nullptr);
    EXPECT_EQ(g.From(1), 0);
    // The second chart's own range ends at 109, so 99 proves that the first chart's range was
    // spread after the reset.
    EXPECT_EQ(g.To(1), 99);
    // A fixed Y range reaches every chart; auto-Y back on refits them.
    g.controller.SetAutoY(false);
    g.controller.SetAxisRanges(0, 50, 0, 5000);
    EXPECT_EQ(g.charts[2]->surface.Axes[int(En_ChartAxis::Left)][1], 5000);
    g.controller.SetAutoY(true);
    EXPECT_LT(g.charts[2]->surface.Axes[int(En_ChartAxis::Left)][1], 5000);
    float yMin = 0;
    float yMax = 0;
    EXPECT_TRUE(g.controller.GetYRange(1, yMin, yMax));
    // A marker value: the call with index 3, one past the last chart, must fail without touching
    // the outputs.
    yMin = 7;
    EXPECT_FALSE(g.controller.GetYRange(3, yMin, yMax));
    EXPECT_EQ(yMin, 7);
}

// The chart added last is the active one. Removing it makes the last remaining chart active, while
// removing another leaves the choice alone. RemoveChart returns the index the chart had, or -1
// when it is not in the group.
TEST(ChartController, ActiveChartAndRemoval)
{
    Group g(3);
    EXPECT_EQ(g.controller.GetActiveChart(), &g.charts[2]->chart);
    EXPECT_EQ(g.controller.RemoveChart(&g.charts[2]->chart), 2);
    EXPECT_EQ(g.controller.GetActiveChart(), &g.charts[1]->chart);
    EXPECT_TRUE(g.controller.SetActiveChart(&g.charts[0]->chart));
    EXPECT_EQ(g.controller.RemoveChart(&g.charts[1]->chart), 1);
    EXPECT_EQ(g.controller.GetActiveChart(), &g.charts[0]->chart);
    EXPECT_EQ(g.controller.RemoveChart(&g.charts[1]->chart), -1);
    g.controller.RemoveChart(&g.charts[0]->chart);
    EXPECT_EQ(g.controller.GetActiveChart(), nullptr);
    EXPECT_FALSE(g.controller.SetActiveChart(nullptr));
}

TEST(ChartController, ChannelFlagsAndCrossHairMirror)
{
    Group g(2);
    const char flags[3] = {0, 1, 1};
    g.controller.SetChannelVisibility(flags, 3);
    // Channels past the three flags given count as visible, and the argument limits how many are
    // reported: 5 gives 1 to 4, 2 gives only 1.
    EXPECT_EQ(g.controller.GetVisibleChannels(5), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(g.controller.GetVisibleChannels(2), (std::vector<int>{1}));
    EXPECT_FALSE(g.charts[0]->chart.IsSeriesActive(0));
    // No flags at all means keep the present ones; channel 0 stays hidden.
    g.controller.SetChannelVisibility(nullptr, 0);
    EXPECT_EQ(g.controller.GetVisibleChannels(3), (std::vector<int>{1, 2}));
    g.charts[1]->surface.Plot = {0, 0, 100, 100};
    g.controller.MirrorCrossHair(&g.charts[0]->chart, {40, 40});
    EXPECT_EQ(g.charts[1]->surface.CrossX, 40);
    // Only the X position is mirrored; -1 stands in place of a Y.
    EXPECT_EQ(g.charts[1]->surface.CrossY, -1);
}
