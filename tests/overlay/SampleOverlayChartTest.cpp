/*
 * Tests the overlay chart logic on a bare chart model, without a frame or a window. Small
 * synthetic samples with flat levels, ramps or a single peak make the expected axis limits,
 * colours and pixels computable by hand. Each test adds samples, changes the dye, the trace mode
 * or the X window, or sends mouse events to the model, then reads the result from the series list
 * and the axes. Where the picture itself matters, the model is rendered into an image and single
 * pixels are compared.
 */
#include "OverlayFixtures.h"

#include "tests/common/QtTestSupport.h"
#include "views/chart/ChartRenderer.h"
#include "views/overlay/SampleOverlayChart.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("overlay_tests"));

// The logic as the panel editor uses it: the lines show the allele layer.
class AlleleOverlayChart : public ClSampleOverlayChart {
public:
    explicit AlleleOverlayChart(ClChartModel &model) : ClSampleOverlayChart(model) { Stage = StageAllele; }
};

// The logic over a bare chart model of 600 × 400 pixels.
struct OverlayChart {
    OverlayChart()
    {
        // A fixed size is needed because the scaling of the left axis and the pixel checks depend
        // on the height of the plot.
        model.SetBounds(QRect(0, 0, 600, 400));
    }
    // Must stay above chart, which is constructed with a reference to it and is destroyed first.
    ClChartModel model;
    AlleleOverlayChart chart{model};
};

// Value i is from + step * i, so Ramp(1000, 0, 10) ends at 9990.
std::vector<float> Ramp(int count, float from, float step)
{
    std::vector<float> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = from + step * i;
    return values;
}

// Five dyes of a flat level with a peak in dye 1.
std::unique_ptr<ClSample> FlatSample(const std::string &name, int points, float level, float peak = 0)
{
    // Five equal rows, one per dye. The peak, if there is one, replaces a single point in the
    // middle of row 1: with 1000 points it is point 500. A peak of 0 or less leaves the rows flat.
    std::vector<std::vector<float>> rows(5, std::vector<float>(static_cast<std::size_t>(points), level));
    if (peak > 0)
        rows[1][static_cast<std::size_t>(points / 2)] = peak;
    return MakeTraceSample(name, rows);
}

TEST(SampleOverlayChart, AddingAndRemovingSamplesKeepsOneLinePerSampleInListOrder)
{
    OverlayChart c;
    c.chart.SetDyeCount(5);
    auto a = FlatSample("a.fsa", 300, 10);
    auto b = FlatSample("b.fsa", 400, 20);
    auto d = FlatSample("d.fsa", 200, 30);
    EXPECT_EQ(c.chart.AddSample(a.get(), true), 1);
    EXPECT_EQ(c.chart.AddSample(a.get(), true), 1) << "a shown sample is not added twice";
    EXPECT_EQ(c.chart.GetSeriesList().size(), 1u);
    // Without redraw no line is added until the series are rebuilt.
    EXPECT_EQ(c.chart.AddSample(b.get(), false), 2);
    // The returned count already includes samples that have no line yet, so it runs ahead of the
    // series list here: 3 samples, 1 line.
    EXPECT_EQ(c.chart.AddSample(d.get(), false), 3);
    EXPECT_EQ(c.chart.GetSeriesList().size(), 1u);
    c.chart.RebuildSeries();
    ASSERT_EQ(c.chart.GetSeriesList().size(), 3u);
    // The longest sample sets the common range. Ten points make one X unit, so 400 points end at
    // 40.0.
    EXPECT_EQ(c.chart.GetMaxPointCount(), 400);
    EXPECT_DOUBLE_EQ(c.chart.GetXRangeEnd(), 40.0);
    // The range spans all three flat samples, from a at 10 to d at 30.
    EXPECT_FLOAT_EQ(c.chart.GetIntensityMinimum(), 10.0f);
    EXPECT_FLOAT_EQ(c.chart.GetIntensityMaximum(), 30.0f);

    auto other = FlatSample("other.fsa", 100, 5);
    EXPECT_EQ(c.chart.RemoveSample(other.get(), true), 3) << "a sample not shown changes nothing";
    EXPECT_EQ(c.chart.GetSeriesList().size(), 3u);
    // Removing sample 1 deletes exactly its line.
    EXPECT_EQ(c.chart.RemoveSample(b.get(), true), 2);
    ASSERT_EQ(c.chart.GetSeriesList().size(), 2u);
    // The tags show which line went: the ones left belong to a and d, still in list order.
    EXPECT_EQ(c.chart.GetSeriesList()[0]->GetTag(), a.get());
    EXPECT_EQ(c.chart.GetSeriesList()[1]->GetTag(), d.get());
    // The chart holds the frame's lines and the gel-image series.
    EXPECT_EQ(c.model.GetSeriesCount(), 3);
}

TEST(SampleOverlayChart, DyeCountRebuildsTheMenuAndKeepsTheDyeWhenItStillExists)
{
    struct Case {
        int previousDye;
        int count;
        int expectedDye;
    };
    // The third case drops dye 4 by leaving three dyes, so the selection returns to 0. The last
    // one asks for nine dyes but gets five menu entries, and the first one empties the menu.
    const Case cases[] = {{0, 0, 0}, {4, 5, 4}, {4, 3, 0}, {2, 5, 2}, {1, 9, 1}};
    for (const Case &test : cases) {
        OverlayChart c;
        c.chart.SetDyeCount(5);
        // The dye is chosen while all five exist; the second SetDyeCount then has to keep or reset
        // it.
        c.chart.DyeMenuItemClick(test.previousDye);
        c.chart.SetDyeCount(test.count);
        SCOPED_TRACE(testing::Message() << "dye " << test.previousDye << ", count " << test.count);
        EXPECT_EQ(c.chart.GetDye(), test.expectedDye);
        const auto &items = c.chart.GetDyeItems();
        ASSERT_EQ(static_cast<int>(items.size()), std::min(test.count, 5));
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].Checked, static_cast<int>(i) == test.expectedDye);
            EXPECT_EQ(items[i].Tag, static_cast<int>(i));
        }
        // Without entries there is no dye for the button to show, so its image is left unchecked.
        if (!items.empty()) {
            EXPECT_EQ(c.chart.GetDyeButtonImage(), test.expectedDye);
        }
    }
    OverlayChart c;
    c.chart.SetDyeCount(5);
    EXPECT_EQ(c.chart.GetDyeItems()[2].Caption, "Yellow");
}

TEST(SampleOverlayChart, DyeButtonSelectsTheNextDyeAndWraps)
{
    OverlayChart c;
    c.chart.SetDyeCount(5);
    auto a = FlatSample("a.fsa", 100, 10);
    c.chart.AddSample(a.get(), true);
    // Starting from dye 0, the fifth click wraps from 4 to 0 and the sixth goes on to 1.
    for (int expected : {1, 2, 3, 4, 0, 1}) {
        c.chart.tbShowDyeClick();
        EXPECT_EQ(c.chart.GetDye(), expected);
        EXPECT_EQ(c.chart.GetDyeButtonImage(), expected);
    }
    ASSERT_EQ(c.chart.GetSeriesList().size(), 1u);
    EXPECT_EQ(c.chart.GetSeriesList()[0]->GetColor(), OverlayDyeColor(1)) << "the line shows the current dye";

    // No dye count was set, so the button has nothing to step to and the dye must stay 0.
    OverlayChart empty;
    empty.chart.tbShowDyeClick();
    EXPECT_EQ(empty.chart.GetDye(), 0);
}

TEST(SampleOverlayChart, AutoScaleKeepsTheTopAtLeast500)
{
    struct Case {
        float level;
        float peak;
        double top;    // < 0: above the peak
        double bottom; // only checked when top >= 0
    };
    // Values below 400: span 399 − 0, low −39, then the top is lifted to 500
    // and the bottom lowered by an eighth of (500 − low).
    const Case cases[] = {{0, 399, 500, -39 - (500 + 39) * 0.125}, {100, 300, 500, 80 - (500 - 80) * 0.125},
                          {0, 5000, -1, 0}};
    // In the second case the span is 300 − 100 = 200 and the low is 100 − 20 = 80. The top is
    // lifted to 500, and the bottom becomes 80 − 420 / 8 = 27.5. The first case works out to −39 −
    // 539 / 8 = −106.375.
    for (const Case &test : cases) {
        OverlayChart c;
        c.chart.SetDyeCount(5);
        c.chart.SetDye(1);
        auto a = FlatSample("a.fsa", 1000, test.level, test.peak);
        c.chart.AddSample(a.get(), true);
        SCOPED_TRACE(testing::Message() << "peak " << test.peak);
        const ClChartAxis &left = c.model.LeftAxis();
        if (test.top >= 0) {
            EXPECT_DOUBLE_EQ(left.GetMaximum(), test.top);
            EXPECT_DOUBLE_EQ(left.GetMinimum(), test.bottom);
        } else {
            // A peak of 5000 is far above the floor of 500, so the top follows the data. Its exact
            // value depends on the plot height, hence the bounds of 5000 and 6000.
            EXPECT_GT(left.GetMaximum(), test.peak);
            EXPECT_LT(left.GetMaximum(), test.peak * 1.2);
            EXPECT_LT(left.GetMinimum(), 0);
        }
    }
}

TEST(SampleOverlayChart, AutoScaleFollowsTheVisibleWindowAndTheHeightAndAnEmptyWindowShowsAZeroLine)
{
    OverlayChart c;
    c.chart.SetDyeCount(5);
    std::vector<std::vector<float>> rows(5, Ramp(1000, 0, 10)); // 0 .. 9990
    auto a = MakeTraceSample("a.fsa", rows);
    c.chart.AddSample(a.get(), true);
    c.chart.XAxis().SetMinMax(10, 20); // points 100 .. 199
    // Setting the axis is followed by the zoom handler, which fits the left axis to the new
    // window. Points 100 to 199 hold the values 1000 to 1990, so the top must lie a little above
    // 1990 and the bottom below 1000, far from the 9990 at the end of the ramp.
    c.chart.ChartZoom();
    EXPECT_LT(c.model.LeftAxis().GetMaximum(), 2300);
    EXPECT_GT(c.model.LeftAxis().GetMaximum(), 1990);
    EXPECT_LT(c.model.LeftAxis().GetMinimum(), 1000);
    // Beyond the data: the scale of a zero line, not a range turned upside down.
    c.chart.XAxis().SetMinMax(500, 600);
    c.chart.ChartScroll();
    // The 1000 points end at X = 100, so the window from 500 to 600 holds none. A zero line has
    // low 0 and top 500, which gives the bottom 0 − 500 / 8 = −62.5.
    EXPECT_DOUBLE_EQ(c.model.LeftAxis().GetMaximum(), 500);
    EXPECT_DOUBLE_EQ(c.model.LeftAxis().GetMinimum(), -62.5);
    // The headroom of about 30 pixels follows the chart's height.
    c.chart.XAxis().SetMinMax(0, 100);
    c.chart.ChartZoom();
    const double top = c.model.LeftAxis().GetMaximum();
    // The change of bounds alone has to rescale the axis, as no zoom or scroll handler is called
    // after it. In the lower chart the same 30 pixels stand for a larger share of the values, so
    // the top rises.
    c.model.SetBounds(QRect(0, 0, 600, 120));
    EXPECT_GT(c.model.LeftAxis().GetMaximum(), top + 1500);
    c.model.SetBounds(QRect(0, 0, 600, 400));
    // Back at the old height the top must be exactly the old one. A difference would mean that
    // scaling builds on its own earlier result.
    EXPECT_DOUBLE_EQ(c.model.LeftAxis().GetMaximum(), top);
}

TEST(SampleOverlayChart, RebuildKeepsAValidXWindowAndReplacesAnInvalidOne)
{
    struct Case {
        double minimum;
        double maximum;
        double expectedMin;
        double expectedMax;
    };
    // The longer sample has 500 points, so the whole range is 0 to 50. The first window lies
    // inside it and is kept. A negative start or a window of no width is replaced by the whole
    // range, not trimmed.
    const Case cases[] = {{10, 30, 10, 30}, {-5, 30, 0, 50}, {30, 30, 0, 50}};
    for (const Case &test : cases) {
        OverlayChart c;
        c.chart.SetDyeCount(5);
        auto a = FlatSample("a.fsa", 500, 10);
        auto b = FlatSample("b.fsa", 300, 10);
        c.chart.AddSample(a.get(), false);
        c.chart.AddSample(b.get(), false);
        c.chart.XAxis().SetMinMax(test.minimum, test.maximum);
        if (test.minimum == test.maximum)
            c.chart.XAxis().SetMaximum(test.maximum); // a window of no width
        c.chart.RebuildSeries();
        SCOPED_TRACE(testing::Message() << test.minimum << " .. " << test.maximum);
        EXPECT_DOUBLE_EQ(c.chart.XAxis().GetMinimum(), test.expectedMin);
        EXPECT_DOUBLE_EQ(c.chart.XAxis().GetMaximum(), test.expectedMax);
    }
    // Undoing the zoom shows the whole X range.
    OverlayChart c;
    c.chart.SetDyeCount(5);
    auto a = FlatSample("a.fsa", 500, 10);
    c.chart.AddSample(a.get(), true);
    c.model.ZoomPercent(400);
    // Undo leads to the full data range, 0 to 50 for 500 points.
    c.model.UndoZoom();
    EXPECT_DOUBLE_EQ(c.chart.XAxis().GetMinimum(), 0);
    EXPECT_DOUBLE_EQ(c.chart.XAxis().GetMaximum(), 50);
}

TEST(SampleOverlayChart, TraceModesBuildTheirSeriesAndAxes)
{
    OverlayChart c;
    c.chart.SetDyeCount(5);
    c.chart.SetDye(2);
    std::vector<std::unique_ptr<ClSample>> samples;
    for (int i = 0; i < 3; ++i) {
        samples.push_back(FlatSample("s" + std::to_string(i) + ".fsa", 400, 100.0f * (i + 1)));
        c.chart.AddSample(samples.back().get(), true);
    }
    // An unknown mode is refused without a message; the return value is the mode that stays in
    // force.
    EXPECT_EQ(c.chart.SetTraceMode(-1), TraceModeOverlay);
    EXPECT_EQ(c.chart.SetTraceMode(7), TraceModeOverlay) << "no such mode";

    EXPECT_EQ(c.chart.SetTraceMode(TraceModeMaxAverage), TraceModeMaxAverage);
    ASSERT_EQ(c.chart.GetSeriesList().size(), 2u);
    // A summary line stands for no single sample, so its tag is null. Code that reads a sample
    // from the tag has to expect this.
    EXPECT_EQ(c.chart.GetSeriesList()[0]->GetTag(), nullptr);
    EXPECT_EQ(c.chart.GetSeriesList()[0]->GetColor(), QColor(120, 120, 120)) << "black becomes mid grey";
    EXPECT_EQ(c.chart.GetSeriesList()[1]->GetColor(), QColor(0, 0, 0));
    EXPECT_EQ(c.chart.GetModeButtonImage(), 7);
    EXPECT_FALSE(c.chart.IsGrayScaleVisible());

    EXPECT_EQ(c.chart.SetTraceMode(TraceModeGelImage), TraceModeGelImage);
    // In gel mode the picture comes from the gel image series, and the list of lines is empty.
    EXPECT_TRUE(c.chart.GetSeriesList().empty());
    EXPECT_TRUE(c.model.LeftAxis().IsInverted());
    // Three samples fill the rows 1 to 2, 2 to 3 and 3 to 4, so the axis runs from 1 to the sample
    // count plus one.
    EXPECT_DOUBLE_EQ(c.model.LeftAxis().GetMinimum(), 1.0);
    EXPECT_DOUBLE_EQ(c.model.LeftAxis().GetMaximum(), 4.0);
    EXPECT_TRUE(c.chart.IsGrayScaleVisible());
    EXPECT_TRUE(c.chart.GetGelImageSeries()->IsActive());
    // Pixel positions grow downwards, so the smaller position is the higher one. This depends on
    // the inverted axis.
    EXPECT_LT(c.model.LeftAxis().CalcPosValue(1.0), c.model.LeftAxis().CalcPosValue(2.0)) << "row 1 at the top";
    // Here the left axis counts rows, not intensities, so automatic scaling must leave it alone.
    c.chart.AutoScaleY();
    EXPECT_DOUBLE_EQ(c.model.LeftAxis().GetMaximum(), 4.0);

    // Gel image is the last mode, so the button wraps to the overlay. That has to undo what the
    // gel view set up: the inverted axis, the active image series and the missing lines.
    c.chart.tbSetModeClick();
    EXPECT_EQ(c.chart.GetTraceMode(), TraceModeOverlay);
    EXPECT_FALSE(c.model.LeftAxis().IsInverted());
    EXPECT_FALSE(c.chart.GetGelImageSeries()->IsActive());
    EXPECT_EQ(c.chart.GetSeriesList().size(), 3u);
}

TEST(SampleOverlayChart, SummaryCurveColoursKeepTheHue)
{
    struct Case {
        QColor dye;
        QColor average;
        QColor maximum;
    };
    const Case cases[] = {{QColor(0, 0, 255), QColor(0, 0, 255), QColor(0, 0, 127)},
                          {QColor(0, 0, 0), QColor(120, 120, 120), QColor(0, 0, 0)},
                          {QColor(255, 128, 0), QColor(255, 128, 0), QColor(127, 64, 0)},
                          {QColor(0, 40, 0), QColor(0, 120, 0), QColor(0, 20, 0)}};
    // The maximum colour is half of each component, rounded down: 255 gives 127 and 128 gives 64.
    // The average colour keeps a bright dye as it is, but lifts a dark one until its strongest
    // component is 120, so 0, 40, 0 becomes 0, 120, 0. Black has no hue and turns grey.
    for (const Case &test : cases) {
        QColor average, maximum;
        SummaryCurveColors(test.dye, average, maximum);
        EXPECT_EQ(average, test.average) << test.dye.name().toStdString();
        EXPECT_EQ(maximum, test.maximum) << test.dye.name().toStdString();
    }
}

TEST(SampleOverlayChart, GelLevelsSaturateAtTheGrayScaleShare)
{
    struct Case {
        float value;
        int level;
    };
    // Minimum 100, range 1000, gray scale 10 %: full brightness from 200 on.
    const float inverse = 1.0f / (10 * 1000 * 0.01f);
    const Case cases[] = {{100, 0}, {50, 0}, {160, 153}, {200, 255}, {5000, 255}, {101, 3}};
    // With these numbers inverse is 1 / 100, and the level is (value − 100) / 100 * 255, held
    // between 0 and 255 and rounded. So 160 gives 0.6 * 255 = 153, and 101 gives 2.55, which
    // becomes 3. Values under the minimum, such as 50, end at 0.
    for (const Case &test : cases)
        EXPECT_EQ(GelLevel(test.value, 100, inverse), test.level) << test.value;
}

TEST(SampleOverlayChart, GelImageRowsShowTheSamplesAndAnEmptyRangeIsBlack)
{
    OverlayChart c;
    c.chart.SetDyeCount(5);
    c.chart.SetDye(2);
    auto zero = FlatSample("zero.fsa", 400, 0);
    c.chart.AddSample(zero.get(), true);
    c.chart.SetTraceMode(TraceModeGelImage);
    // With one flat sample the lowest and highest intensity are equal. The gel image must cope
    // with this range of zero when it works out its brightness.
    EXPECT_FLOAT_EQ(c.chart.GetIntensityMaximum() - c.chart.GetIntensityMinimum(), 0.0f);
    QImage black = RenderChartImage(c.model, QSize(600, 400));
    const St_PlotRect plot = c.model.GetPlotRect();
    // A coarse grid of pixels is enough to find a coloured area. It starts one pixel inside the
    // plot to stay off the edge, and the mask drops the alpha byte.
    for (int y = plot.Top + 1; y < plot.Bottom; y += 17)
        for (int x = plot.Left + 1; x < plot.Right; x += 23)
            ASSERT_EQ(black.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;

    // A bright second sample widens the intensity range: its row turns yellow.
    auto bright = FlatSample("bright.fsa", 400, 700);
    c.chart.AddSample(bright.get(), true);
    QImage gel = RenderChartImage(c.model, QSize(600, 400));
    SaveScreenshot(gel, "overlay_gel_rows");
    // A row fills the space between two whole axis values, so the mean of their positions is its
    // middle.
    const int rowOne = (c.model.LeftAxis().CalcPosValue(1.0) + c.model.LeftAxis().CalcPosValue(2.0)) / 2;
    const int rowTwo = (c.model.LeftAxis().CalcPosValue(2.0) + c.model.LeftAxis().CalcPosValue(3.0)) / 2;
    const QRgb second = gel.pixel(plot.Left + 20, rowTwo);
    // 700 is now the top of the intensity range and saturates. Dye 2 is yellow, so red and green
    // are full and blue stays 0.
    EXPECT_EQ(qRed(second), 255);
    EXPECT_EQ(qGreen(second), 255);
    EXPECT_EQ(qBlue(second), 0);
    // The first sample sits at the minimum of the wider range, which is level 0 and therefore
    // still black.
    EXPECT_EQ(gel.pixel(plot.Left + 20, rowOne) & 0xFFFFFF, 0u);
    // Beyond the last point the row stays black.
    c.chart.XAxis().SetMinMax(0, 80);
    gel = RenderChartImage(c.model, QSize(600, 400));
    EXPECT_EQ(gel.pixel(plot.Right - 5, rowTwo) & 0xFFFFFF, 0u);
    EXPECT_NE(gel.pixel(plot.Left + 20, rowTwo) & 0xFFFFFF, 0u);
}

TEST(SampleOverlayChart, MouseReadoutShowsTheValuesInsideTheAxes)
{
    OverlayChart c;
    c.chart.SetDyeCount(5);
    auto a = FlatSample("a.fsa", 1000, 0, 399);
    c.chart.AddSample(a.get(), true);
    // Both axes get round limits after the sample is added, because adding with redraw scales the
    // left axis anew and would replace them.
    c.chart.XAxis().SetMinMax(0, 100);
    c.model.LeftAxis().SetMinMax(0, 1000);
    const St_PlotRect plot = c.model.GetPlotRect();
    struct Case {
        int x;
        int y;
        bool shown;
    };
    // One point inside the axes, then one each to the left, to the right and below them.
    const Case cases[] = {{plot.Left + plot.Width() / 4, plot.Bottom - plot.Height() / 2, true},
                          {plot.Left - 10, plot.Top + 5, false},
                          {plot.Right + 3, plot.Top + 5, false},
                          {plot.Left + 5, plot.Bottom + 8, false}};
    for (const Case &test : cases) {
        St_ChartMouseEvent move;
        move.X = test.x;
        move.Y = test.y;
        c.model.MouseMove(move);
        EXPECT_EQ(!c.chart.GetMousePosText().empty(), test.shown) << test.x << "," << test.y;
    }
    St_ChartMouseEvent move;
    move.X = plot.Left + plot.Width() / 4;
    move.Y = plot.Bottom - plot.Height() / 2;
    c.model.MouseMove(move);
    char expected[32];
    // The expected text is worked out from the whole pixel position, since the divisions by 4 and
    // 2 round down. X has one decimal and the intensity is cut to a whole number, so the text is
    // close to 25.0/500.
    std::snprintf(expected, sizeof expected, "%.1f/%d", 100.0 * (move.X - plot.Left) / plot.Width(),
                  static_cast<int>(1000.0 * (plot.Bottom - move.Y) / plot.Height()));
    EXPECT_EQ(c.chart.GetMousePosText(), expected);
    // The same position gives no text in gel mode, where the left axis holds row numbers instead
    // of intensities.
    c.chart.SetTraceMode(TraceModeGelImage);
    c.model.MouseMove(move);
    EXPECT_EQ(c.chart.GetMousePosText(), "");
}

TEST(SampleOverlayChart, ClicksAreToldFromDragsAndAClickedLineIsHighlighted)
{
    OverlayChart c;
    c.chart.SetDyeCount(5);
    auto a = FlatSample("a.fsa", 1000, 200);
    auto b = FlatSample("b.fsa", 1000, 400);
    c.chart.AddSample(a.get(), true);
    c.chart.AddSample(b.get(), true);
    ClSample *clicked = nullptr;
    c.chart.OnSampleClick = [&](ClSample *sample) { clicked = sample; };

    // The references to both lines are used again after the clicks, so highlighting has to change
    // the existing series and must not rebuild them.
    const ClFastLineSeries &line = *c.chart.GetSeriesList()[1];
    // X = 50 is the middle of the 1000 points, and 400 is the level of b, so the press lands
    // exactly on its line.
    const int x = c.model.HorizontalAxisOf(line).CalcPosValue(50);
    const int y = c.model.VerticalAxisOf(line).CalcPosValue(400);
    St_ChartMouseEvent press;
    press.X = x;
    press.Y = y;
    press.Button = Qt::LeftButton;
    press.Buttons = Qt::LeftButton;
    c.model.MousePress(press);
    // The sample is reported on the press already; the release has not been sent yet.
    EXPECT_EQ(clicked, b.get());
    EXPECT_EQ(c.chart.GetHighlightedSeries(), &line);
    EXPECT_EQ(line.GetPenWidth(), 2);
    struct Case {
        int dx;
        int dy;
        bool click;
    };
    // A move of up to 2 pixels from the press still counts as a click, in both directions at once
    // too. From 3 pixels on either axis it is a drag.
    const Case cases[] = {{0, 0, true}, {2, -2, true}, {-2, 2, true}, {3, 0, false}, {0, 3, false}, {0, -3, false}};
    for (const Case &test : cases)
        EXPECT_EQ(c.chart.IsClick(x + test.dx, y + test.dy), test.click) << test.dx << "," << test.dy;
    St_ChartMouseEvent release = press;
    release.Buttons = Qt::NoButton;
    c.model.MouseRelease(release);
    EXPECT_FALSE(c.chart.IsClick(x, y)) << "no click once the mouse is up";

    // A click on the other line moves the highlight.
    const ClFastLineSeries &other = *c.chart.GetSeriesList()[0];
    press.Y = c.model.VerticalAxisOf(other).CalcPosValue(200);
    c.model.MousePress(press);
    c.model.MouseRelease(press);
    EXPECT_EQ(clicked, a.get());
    // One line at a time is highlighted: the earlier one returns to width 1 when the new one gets
    // width 2.
    EXPECT_EQ(line.GetPenWidth(), 1);
    EXPECT_EQ(other.GetPenWidth(), 2);
}

TEST(SampleOverlayChart, ASampleWithoutTheCurrentDyeGivesAnEmptyLineAndABlackRow)
{
    OverlayChart c;
    c.chart.SetDyeCount(5);
    c.chart.SetDye(4);
    auto five = FlatSample("five.fsa", 300, 800);
    // Four rows cover the dyes 0 to 3, so the current dye 4 lies past the end of this sample.
    auto four = MakeTraceSample("four.fsa", std::vector<std::vector<float>>(4, std::vector<float>(300, 900.0f)));
    c.chart.AddSample(five.get(), true);
    c.chart.AddSample(four.get(), true);
    ASSERT_EQ(c.chart.GetSeriesList().size(), 2u);
    // The sample keeps its place in the list with an empty line, so that line and sample positions
    // still agree.
    EXPECT_EQ(c.chart.GetSeriesList()[1]->Count(), 0);
    EXPECT_LT(c.model.LeftAxis().GetMaximum(), 900) << "the other dyes of the short sample are not read";
    // The average and maximum are built on the way to the gel image, so they too have to cope with
    // the missing dye.
    c.chart.SetTraceMode(TraceModeMaxAverage);
    c.chart.SetTraceMode(TraceModeGelImage);
    const QImage gel = RenderChartImage(c.model, QSize(600, 400));
    const int rowTwo = (c.model.LeftAxis().CalcPosValue(2.0) + c.model.LeftAxis().CalcPosValue(3.0)) / 2;
    EXPECT_EQ(gel.pixel(c.model.GetPlotRect().Left + 10, rowTwo) & 0xFFFFFF, 0u);
}

TEST(SampleOverlayChart, TopXAxisCarriesTheLinesAndTheGelImage)
{
    OverlayChart c;
    // The axis is chosen before the first sample, so the line is created on the top axis.
    c.chart.SetXAxis(En_AxisPosition::Top);
    c.chart.SetDyeCount(5);
    auto a = FlatSample("a.fsa", 600, 50);
    c.chart.AddSample(a.get(), true);
    EXPECT_TRUE(c.model.TopAxis().IsVisible());
    EXPECT_FALSE(c.model.BottomAxis().IsVisible());
    EXPECT_EQ(c.chart.GetSeriesList()[0]->GetHorizontalAxis(), En_AxisPosition::Top);
    EXPECT_DOUBLE_EQ(c.model.TopAxis().GetMaximum(), 60);
    c.chart.SetTraceMode(TraceModeGelImage);
    // The gel image has to share the X axis of the lines, or its columns would not match the
    // visible scale.
    EXPECT_EQ(c.chart.GetGelImageSeries()->GetHorizontalAxis(), En_AxisPosition::Top);
}

} // namespace
