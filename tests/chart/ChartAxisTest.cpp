/*
 * Checks how a chart axis maps values to pixels and back, and how it chooses its range and labels.
 * A parameterized test runs one round trip for each combination of position, direction and
 * argument order, taking the expected edges from the plot rectangle and not from the axis. The
 * remaining tests each build their own model and follow the range as it is set, swapped, scrolled
 * or derived from the series. Setting a range by hand ends automatic mode, so later data changes
 * the axis only after automatic mode is switched on again.
 */
#include "views/chart/ChartModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct St_AxisCase {
    const char *Name;
    En_AxisPosition Position;
    bool Inverted;
    double First; // given to SetMinMax first
    double Second;
};

// The pixel where the axis minimum lies.
double MinimumEdge(const St_PlotRect &plot, const St_AxisCase &c)
{
    const bool horizontal = c.Position == En_AxisPosition::Top || c.Position == En_AxisPosition::Bottom;
    if (horizontal)
        return c.Inverted ? plot.Right : plot.Left;
    // Pixel rows grow downwards, so a vertical axis that is not inverted has its minimum at the
    // bottom edge.
    return c.Inverted ? plot.Top : plot.Bottom;
}

// The edge opposite to MinimumEdge, where the axis maximum lies.
double MaximumEdge(const St_PlotRect &plot, const St_AxisCase &c)
{
    const bool horizontal = c.Position == En_AxisPosition::Top || c.Position == En_AxisPosition::Bottom;
    if (horizontal)
        return c.Inverted ? plot.Left : plot.Right;
    return c.Inverted ? plot.Bottom : plot.Top;
}

class AxisMappingTest : public ::testing::TestWithParam<St_AxisCase> {};

TEST_P(AxisMappingTest, ValuesAndPixelsRoundTrip)
{
    const St_AxisCase c = GetParam();
    ClChartModel model;
    model.SetBounds(QRect(10, 20, 640, 480));
    model.SetMargins(2, 3, 4, 5);
    // All four axes are shown, so each case is laid out with the same set of visible axes
    // whichever one it tests.
    for (En_AxisPosition p : {En_AxisPosition::Left, En_AxisPosition::Right, En_AxisPosition::Top, En_AxisPosition::Bottom})
        model.Axis(p).SetVisible(true);
    ClChartAxis &axis = model.Axis(c.Position);
    axis.SetInverted(c.Inverted);
    axis.SetMinMax(c.First, c.Second);

    // The swapped cases pass the larger value first. The axis must sort the pair, so LeftSwapped
    // with 5000 and -100 still reports -100 as its minimum.
    const double low = std::min(c.First, c.Second), high = std::max(c.First, c.Second);
    EXPECT_FALSE(axis.IsAutomatic());
    EXPECT_DOUBLE_EQ(axis.GetMinimum(), low);
    EXPECT_DOUBLE_EQ(axis.GetMaximum(), high);

    // Read after the axes are set up, because the expected edges must belong to the layout that
    // the mapping uses.
    const St_PlotRect plot = model.GetPlotRect();
    ASSERT_FALSE(plot.IsEmpty());
    EXPECT_DOUBLE_EQ(axis.ValueToPixel(low), MinimumEdge(plot, c));
    EXPECT_DOUBLE_EQ(axis.ValueToPixel(high), MaximumEdge(plot, c));
    // The tolerance scales with the range, since the cases run from a span of 0.004 to one of
    // 2000000.
    EXPECT_NEAR(axis.PixelToValue(MinimumEdge(plot, c)), low, 1e-9 * (high - low));
    EXPECT_NEAR(axis.PixelToValue(MaximumEdge(plot, c)), high, 1e-9 * (high - low));

    // Fractions below 0 and above 1 show that the mapping continues past the plot and does not
    // clamp. For -100 to 5000, -0.25 gives the value -1375.
    for (double f : {-0.25, 0.0, 0.1, 0.5, 0.77, 1.0, 1.5}) {
        const double value = low + f * (high - low);
        EXPECT_NEAR(axis.PixelToValue(axis.ValueToPixel(value)), value, 1e-9 * (high - low)) << "value " << value;
    }
    // The difference last - first is negative when values grow towards smaller pixels, so the same
    // formula serves both directions.
    const double first = MinimumEdge(plot, c), last = MaximumEdge(plot, c);
    for (double f : {0.0, 0.3, 0.5, 0.999, 1.2}) {
        const double pixel = first + f * (last - first);
        EXPECT_NEAR(axis.ValueToPixel(axis.PixelToValue(pixel)), pixel, 1e-7) << "pixel " << pixel;
    }
    // The middle value lies in the middle, whatever the direction.
    EXPECT_NEAR(axis.ValueToPixel((low + high) / 2), (first + last) / 2, 1e-9);
    // CalcPosValue gives the whole pixel nearest to the exact position.
    EXPECT_EQ(axis.CalcPosValue(low), static_cast<int>(std::lround(first)));
}

const St_AxisCase AxisCases[] = {
    {"LeftNormal", En_AxisPosition::Left, false, -100, 5000},
    {"LeftInverted", En_AxisPosition::Left, true, 0.5, 40.5},
    {"LeftSwapped", En_AxisPosition::Left, false, 5000, -100},
    {"LeftSwappedInverted", En_AxisPosition::Left, true, 40.5, 0.5},
    {"RightNormal", En_AxisPosition::Right, false, 0, 1},
    {"RightInverted", En_AxisPosition::Right, true, 0, 1},
    {"RightSwapped", En_AxisPosition::Right, false, 1e6, -1e6},
    {"TopNormal", En_AxisPosition::Top, false, 80, 520.5},
    {"TopInverted", En_AxisPosition::Top, true, 80, 520.5},
    {"TopSwapped", En_AxisPosition::Top, false, 520.5, 80},
    {"BottomNormal", En_AxisPosition::Bottom, false, 0, 13450},
    {"BottomInverted", En_AxisPosition::Bottom, true, 0, 13450},
    {"BottomSwapped", En_AxisPosition::Bottom, false, 13450, 0},
    {"BottomSwappedInverted", En_AxisPosition::Bottom, true, 0.003, -0.001},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(EveryAxis, AxisMappingTest, ::testing::ValuesIn(AxisCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.Name); });

TEST(ChartAxis, SettingOneEndPastTheOtherSwapsThem)
{
    ClChartModel model;
    ClChartAxis &axis = model.BottomAxis();
    axis.SetMinMax(10, 20);
    // 30 lies past the maximum of 20, so the two ends change places and the range becomes 20 to
    // 30. Setting the maximum to 5 then turns it into 5 to 20.
    axis.SetMinimum(30);
    EXPECT_DOUBLE_EQ(axis.GetMinimum(), 20);
    EXPECT_DOUBLE_EQ(axis.GetMaximum(), 30);
    axis.SetMaximum(5);
    EXPECT_DOUBLE_EQ(axis.GetMinimum(), 5);
    EXPECT_DOUBLE_EQ(axis.GetMaximum(), 20);
}

// With equal ends there is no span to divide by, so any value maps to the start pixel and any
// pixel maps back to the single value 7.
TEST(ChartAxis, ZeroSpanMapsToTheStartAndBack)
{
    ClChartModel model;
    ClChartAxis &axis = model.LeftAxis();
    axis.SetMinMax(7, 7);
    EXPECT_DOUBLE_EQ(axis.ValueToPixel(100), axis.GetStartPixel());
    EXPECT_DOUBLE_EQ(axis.PixelToValue(3), 7);
}

TEST(ChartAxis, AutomaticRangeFollowsTheActiveSeriesOnTheAxis)
{
    ClChartModel model;
    auto *bottom = model.AddSeries<ClFastLineSeries>();
    bottom->AddXY(2, -5);
    bottom->AddXY(9, 40);
    auto *top = model.AddSeries<ClGanttSeries>();
    top->SetHorizontalAxis(En_AxisPosition::Top);
    // The bar runs from 100 to 250 on the top axis and lies at 3 on the left axis. Both series
    // share the left axis, but 3 is inside -5 to 40 and does not widen it.
    top->AddGantt(100, 250, 3);
    EXPECT_DOUBLE_EQ(model.BottomAxis().GetMinimum(), 2);
    EXPECT_DOUBLE_EQ(model.BottomAxis().GetMaximum(), 9);
    EXPECT_DOUBLE_EQ(model.TopAxis().GetMinimum(), 100);
    EXPECT_DOUBLE_EQ(model.TopAxis().GetMaximum(), 250);
    EXPECT_DOUBLE_EQ(model.LeftAxis().GetMinimum(), -5);
    EXPECT_DOUBLE_EQ(model.LeftAxis().GetMaximum(), 40);

    // An inactive series no longer counts, which leaves the bar's 3 as the only value on the left
    // axis.
    bottom->SetActive(false);
    EXPECT_DOUBLE_EQ(model.LeftAxis().GetMinimum(), 3);
    EXPECT_DOUBLE_EQ(model.BottomAxis().GetMaximum(), 0); // no point left on it

    model.LeftAxis().SetMinMax(0, 1000);
    top->AddGantt(0, 1, 5000);
    EXPECT_DOUBLE_EQ(model.LeftAxis().GetMaximum(), 1000); // fixed stays fixed
    // The range is derived again from the current data, including the bar added at 5000 while the
    // range was fixed.
    model.LeftAxis().SetAutomatic(true);
    EXPECT_DOUBLE_EQ(model.LeftAxis().GetMaximum(), 5000);
}

TEST(ChartAxis, ScrollWithLimitsStaysInsideTheData)
{
    ClChartModel model;
    auto *line = model.AddSeries<ClFastLineSeries>();
    line->AddXY(0, 0);
    line->AddXY(100, 1);
    ClChartAxis &axis = model.BottomAxis();
    axis.SetMinMax(10, 30);
    // Moving by 100 would give 110 to 130. The limit stops the range at the last data point, 100,
    // and keeps its width of 20.
    axis.Scroll(100, true);
    EXPECT_DOUBLE_EQ(axis.GetMinimum(), 80);
    EXPECT_DOUBLE_EQ(axis.GetMaximum(), 100);
    // Without the limit the range may leave the data: 80 - 500 = -420.
    axis.Scroll(-500, false);
    EXPECT_DOUBLE_EQ(axis.GetMinimum(), -420);
}

TEST(ChartAxis, LabelsStepInOnesTwosAndFivesAndKeepTheirSeparation)
{
    ClChartModel model;
    model.SetBounds(QRect(0, 0, 1000, 300));
    ClChartAxis &axis = model.BottomAxis();
    axis.SetLabelSeparation(60);
    axis.SetMinMax(0, 13450);
    const double step = axis.GetEffectiveIncrement();
    EXPECT_TRUE(step == 1000 || step == 2000 || step == 500) << step;
    const std::vector<double> labels = axis.GetLabelValues();
    // A fatal check, because the next line reads the first two labels.
    ASSERT_GE(labels.size(), 2u);
    EXPECT_GE(axis.ValueToPixel(labels[1]) - axis.ValueToPixel(labels[0]), 60);
    EXPECT_DOUBLE_EQ(labels.front(), 0);

    axis.SetMinMax(100.05, 100.3);
    // The number of decimals follows the step: below 0.1 one decimal could not tell neighbouring
    // labels apart, so two are shown.
    EXPECT_EQ(axis.FormatLabel(100.1), axis.GetEffectiveIncrement() < 0.1 ? "100.10" : "100.1");
    axis.SetIncrement(1); // a fixed step wider than the range: no label, no hang
    // No multiple of 1 lies between 0.2 and 0.4.
    axis.SetMinMax(0.2, 0.4);
    EXPECT_TRUE(axis.GetLabelValues().empty());
}

} // namespace
