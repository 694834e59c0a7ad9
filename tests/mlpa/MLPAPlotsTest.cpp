// The MLPA plots on a bare chart model: the status triangle and its texts,
// the control-probe trend, the ratio plot's points and colours, the
// regression band and colours, and the point clicks.

#include "analysis/core/IterativeRegression.h"
#include "model/sample/Sample.h"
#include "modules/tracecompare/engine/TraceCompareUnit.h"
#include "modules/tracecompare/mlpa/MLPAPlots.h"
#include "platform/messages/Messages.h"
#include "tests/common/QtTestSupport.h"
#include "views/chart/ChartRenderer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Exercises the plots without a window: a test makes a bare chart model, attaches a plot, hands it
// a unit filled by hand, then updates or renders and reads back series, axes, hints and menu
// state. The plot works on the caller's unit, so a test can alter flags, options or fits on it,
// and it updates or renders again before checking what is drawn. The ratio plot's probe lists are
// public and are filled directly, which keeps the expected points independent of any real run. The
// environment is registered during static initialisation, before the tests start, and googletest
// takes ownership of it.
const auto *const QtEnvironment = ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("mlpa_plot_tests"));

// Green marks a good status and Lime an unremarkable test probe; the checks compare exact colours,
// so the two are not interchangeable.
const QColor Red(255, 0, 0), Green(0, 128, 0), Lime(0, 255, 0), Blue(0, 0, 255), Yellow(255, 255, 0),
    Fuchsia(255, 0, 255), White(255, 255, 255);

// A unit over an empty sample: the plots read its flags, options and fits.
struct St_UnitFixture {
    St_UnitFixture() : unit(&option, &sample, &reference)
    {
        // Dye 0 starts as normalised with a score of 100, which counts as a good status; tests
        // that need another status change these fields.
        sample.Status.DyeFlags[0] = 1;
        sample.Status.ConsistencyScores[0] = 100;
    }
    // The unit is given the addresses of the three members above it, so it stays declared last: it
    // is then built after them and destroyed before them.
    St_TraceCompareOption option;
    ClSample sample;
    St_CompareReference reference;
    ClTraceCompareUnit unit;
};

// Called for its effect on the plots: drawing is when the status triangle gets its place. The
// picture itself is not used.
void Render(ClChartModel &chart, int width = 400, int height = 300) { RenderChartImage(chart, QSize(width, height)); }

TEST(MLPAPlotStatus, TriangleSideFollowsTheChartSize)
{
    // The right-angled corner lies 3 pixels in from 380 and 250, at (377, 247). The expected sides
    // fit a tenth of the shorter chart side, rounded down and at most 10: 60 gives 6, 99 gives 9,
    // and 1000 gives 10 instead of 100.
    const St_PlotRect plot{20, 10, 380, 250};
    const struct {
        int width, height, side;
    } cases[] = {{400, 60, 6}, {1600, 1000, 10}, {50, 300, 5}, {99, 99, 9}};
    for (const auto &c : cases) {
        const std::vector<QPoint> t = StatusTriangleOf(plot, c.width, c.height);
        ASSERT_EQ(t.size(), 3u);
        EXPECT_EQ(t[0], QPoint(377, 247));
        EXPECT_EQ(t[1], QPoint(377, 247 - c.side)) << c.width << "x" << c.height;
        EXPECT_EQ(t[2], QPoint(377 - c.side, 247));
    }
    // At 400x300 the side is capped at 10, so the triangle spans x 367 to 377. The point at 372 is
    // inside and 366 is just past the left tip. An empty outline contains nothing.
    EXPECT_TRUE(PointInBounds(StatusTriangleOf(plot, 400, 300), 372, 243));
    EXPECT_FALSE(PointInBounds(StatusTriangleOf(plot, 400, 300), 366, 243));
    EXPECT_FALSE(PointInBounds({}, 0, 0));
}

TEST(MLPAPlotStatus, ColourAndTextOfTheStatus)
{
    St_UnitFixture f;
    // The scores are built around the option's own thresholds, so the cases follow a change of the
    // defaults.
    const float good = f.option.GoodConsistency, fair = f.option.FairConsistency;
    const struct {
        const char *name;
        bool valid;
        uint8_t normalised;
        float score;
        QColor color;
        // The cases also fix the precedence: an invalid sample outranks everything, and a missing
        // normalisation outranks the score, since both are given a score above the good threshold.
        const char *text;
    } cases[] = {
        {"bad sample", false, 1, good + 1, White, "Bad sample"},
        {"good", true, 1, good + 1, Green, ""},
        {"fair", true, 1, (good + fair) / 2, Yellow, "Large deviation"},
        {"poor", true, 1, fair - 1, Red, "Deviation is too large"},
        {"not normalised", true, 0, good + 1, Red, "Normalization failed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.unit.IsValidSample = c.valid;
        f.sample.Status.DyeFlags[1] = c.normalised;
        // The score is stored in one byte. A negative value is raised to 0 first, because
        // converting a negative float to an unsigned type is undefined. There is no upper clamp,
        // so the good threshold must not exceed 254.
        f.sample.Status.ConsistencyScores[1] = uint8_t(std::lround(std::max(0.0f, c.score)));
        const St_PlotStatus status = GetPlotStatus(f.unit, 1);
        EXPECT_EQ(status.Color, c.color);
        EXPECT_EQ(status.Text, c.text);
    }
}

TEST(MLPAPlotStatus, DrawnOnlyWithAUnitAndHintedOnlyWhenNotGood)
{
    ClChartModel chart;
    ClMLPAHeightRatioPlot plot(chart);
    Render(chart); // before any unit: nothing classified, no hint
    // Without a unit the triangle is three points at the origin, and even a query at that spot
    // gives no hint.
    EXPECT_EQ(plot.GetStatusTriangle(), std::vector<QPoint>(3, QPoint(0, 0)));
    EXPECT_EQ(plot.HintAt(0, 0), "");

    St_UnitFixture f;
    plot.SetCompareUnit(&f.unit, 0);
    Render(chart, 400, 60);
    // The shorter side is 60 pixels, hence the side of 6 checked below. One pixel left and up from
    // the corner t[0] is inside the triangle, and 30 pixels left is outside.
    const std::vector<QPoint> t = plot.GetStatusTriangle();
    EXPECT_EQ(t[0].y() - t[1].y(), 6);
    EXPECT_EQ(plot.HintAt(t[0].x() - 1, t[0].y() - 1), "") << "a good status has no hint";
    // The flag is changed behind the plot's back; the next render picks it up without another
    // SetCompareUnit.
    f.sample.Status.DyeFlags[0] = 0;
    Render(chart, 400, 60);
    EXPECT_EQ(plot.HintAt(t[0].x() - 1, t[0].y() - 1), "Normalization failed");
    EXPECT_EQ(plot.HintAt(t[0].x() - 30, t[0].y() - 1), "");
}

TEST(MLPAPlotStatus, RegressionFitMarker)
{
    St_UnitFixture f;
    const struct {
        bool usePopulation, populationMode;
        const char *marker;
    } cases[] = {{true, false, "Ctrl"}, {false, true, "Pop"}, {true, true, ""}, {false, false, ""}};
    for (const auto &c : cases) {
        f.option.UsePopulation = c.usePopulation;
        EXPECT_EQ(RegressionFitMarker(f.unit, c.populationMode), c.marker) << c.usePopulation << c.populationMode;
    }
}

// The probe lists of a ratio plot set by hand (sizes ascending).
void SetProbes(ClMLPAHeightRatioPlot &plot, const std::vector<float> &sizes, const std::vector<float> &ratios,
               const std::vector<bool> &controls)
{
    plot.ProbeSizes = sizes;
    plot.ProbeRatios = ratios;
    plot.ControlFlags = controls;
    // The lists run parallel with one entry per probe, so the flags take the length of the sizes.
    // This call clears them, so a test sets single flags afterwards.
    plot.AbnormalFlags.assign(sizes.size(), false);
    plot.SuspectFlags.assign(sizes.size(), false);
    plot.DataIndexes.assign(sizes.size(), 0);
}

TEST(MLPARatioPlot, FitTrend)
{
    const struct {
        const char *name;
        std::vector<float> sizes, ratios;
        std::vector<bool> controls;
        bool suggested;
        // FitTrend returns whether an adjustment is suggested and leaves the kind of fit in
        // TrendFit. A control ratio of 0 does not count, so a lone zero control is the same as
        // none. Controls averaging 1.0 suggest nothing even with other probes at 3, controls near
        // 0.5 do, and controls climbing from 0.30 at size 100 to 0.72 at size 400 get a line
        // instead of a constant.
        int fitType;
    } cases[] = {
        {"no control probe", {100, 200, 300}, {1, 1, 1}, {false, false, false}, false, FitType_None},
        {"control ratios of 0 only", {100, 200, 300}, {0, 1, 1}, {true, false, false}, false, FitType_None},
        {"control mean 1.0", {100, 150, 200, 250, 300}, {1.0f, 1.0f, 1.0f, 3.0f, 3.1f},
         {true, true, true, false, false}, false, FitType_Const},
        {"controls low, others high", {100, 150, 200, 250, 300, 350}, {0.5f, 0.52f, 0.5f, 1.0f, 1.01f, 1.0f},
         {true, true, true, false, false, false}, true, FitType_Const},
        {"controls rising along the size", {100, 150, 200, 250, 300, 350, 400},
         {0.30f, 0.40f, 0.50f, 1.0f, 0.60f, 1.0f, 0.72f}, {true, true, true, false, true, false, true}, true,
         FitType_Linear},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new chart and plot for each case, so no earlier fit can carry over.
        ClChartModel chart;
        ClMLPAHeightRatioPlot plot(chart);
        SetProbes(plot, c.sizes, c.ratios, c.controls);
        EXPECT_EQ(plot.FitTrend(), c.suggested);
        EXPECT_EQ(plot.TrendFit.GetType(), c.fitType);
    }
}

TEST(MLPARatioPlot, PointsColoursAndThresholds)
{
    St_UnitFixture f;
    ClChartModel chart;
    ClMLPAHeightRatioPlot plot(chart);
    plot.SetCompareUnit(&f.unit, 0);
    // Added out of size order: the maps still give each point its probe.
    SetProbes(plot, {300, 100, 200, 400, 500, 600}, {3.1f, 1.0f, 0.5f, 0.0f, 1.1f, 1.0f},
              {false, true, false, false, false, false});
    plot.AbnormalFlags[3] = true;
    plot.SuspectFlags[4] = true;
    plot.UpdateChart();
    // The ratio 3.1 is drawn at 2.5, below the axis end of 2.8. Ratios beyond the limits are red;
    // within them a control is blue, a suspect fuchsia and the rest lime. The probe flagged
    // abnormal goes to its own series.
    struct {
        int probe;
        double x, y;
        QColor color;
        bool abnormal;
    } expected[] = {
        {0, 300, 2.5, Red, false},  {1, 100, 1.0, Blue, false},    {2, 200, 0.5, Red, false},
        {3, 400, 0.0, Red, true},   {4, 500, 1.1, Fuchsia, false}, {5, 600, 1.0, Lime, false},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.probe);
        // Each series has its own map from point index to probe index. Sorted by size, the normal
        // points are probes 1, 2, 0, 4 and 5, so probe 0 is found at point 2, while the abnormal
        // map holds only probe 3.
        ClChartSeries &series = e.abnormal ? *plot.srsAbnormal : *plot.Series1;
        const std::vector<int> &items = e.abnormal ? plot.AbnormalPointItems : plot.PointItems;
        const auto it = std::find(items.begin(), items.end(), e.probe);
        // Must be fatal, because the position found is used as an index below.
        ASSERT_NE(it, items.end());
        const int index = int(it - items.begin());
        EXPECT_DOUBLE_EQ(series.GetX(index), e.x);
        EXPECT_NEAR(series.GetY(index), e.y, 1e-6);
        EXPECT_EQ(series.GetPointColor(index), e.color);
    }
    EXPECT_TRUE(plot.Series1->IsXSorted());
    EXPECT_FALSE(plot.srsAbnormal->Pointer().Filled);
    // Each limit line has two points, at the smallest and largest size, including sizes of probes
    // in the abnormal series.
    ASSERT_EQ(plot.Series2->Count(), 2);
    EXPECT_DOUBLE_EQ(plot.Series2->GetX(0), 100);
    EXPECT_DOUBLE_EQ(plot.Series2->GetX(1), 600);
    EXPECT_NEAR(plot.Series2->GetY(0), f.option.MaxRatio, 1e-6);
    EXPECT_NEAR(plot.Series3->GetY(1), f.option.MinRatio, 1e-6);
    // The axis reaches 100 beyond the sizes 100 and 600 on both sides.
    EXPECT_DOUBLE_EQ(chart.BottomAxis().GetMinimum(), 0);
    EXPECT_DOUBLE_EQ(chart.BottomAxis().GetMaximum(), 700);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().GetMinimum(), -0.2);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().GetMaximum(), 2.8);

    // An invalid sample draws every point white; Luminex numbers the probes.
    f.unit.IsValidSample = false;
    f.option.IsLuminex = true;
    plot.UpdateChart();
    for (int i = 0; i < plot.Series1->Count(); ++i)
        EXPECT_EQ(plot.Series1->GetPointColor(i), White);
    // With numbered probes the six sizes no longer matter: the axis ends at 8, and so do the limit
    // lines.
    EXPECT_DOUBLE_EQ(chart.BottomAxis().GetMaximum(), 8);
    EXPECT_EQ(chart.BottomAxis().GetTitle(), "Probe");
    EXPECT_DOUBLE_EQ(plot.Series2->GetX(1), 8);
}

TEST(MLPARatioPlot, ClicksSelectOnlyPointsWithTheLeftButton)
{
    St_UnitFixture f;
    ClChartModel chart;
    ClMLPAHeightRatioPlot plot(chart);
    plot.SetCompareUnit(&f.unit, 0);
    SetProbes(plot, {200, 100}, {1.0f, 1.0f}, {false, false});
    plot.UpdateChart();
    std::vector<int> clicked;
    plot.OnPointClick = [&](int item, ClTraceCompareUnit *unit) {
        EXPECT_EQ(unit, &f.unit);
        clicked.push_back(item);
    };
    // Neither a right click on a point nor a left click on a limit line may select anything or
    // reach the callback.
    plot.ChartClickSeries(plot.Series1, 0, Qt::RightButton);
    plot.ChartClickSeries(plot.Series2, 0, Qt::LeftButton);
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(plot.GetSelectedIndex(), -1);
    // The callback receives the probe index, while colours are looked up by point index. Sizes 200
    // and 100 swap the two: point 0 is probe 1 and point 1 is probe 0.
    plot.ChartClickSeries(plot.Series1, 0, Qt::LeftButton);
    EXPECT_EQ(clicked, std::vector<int>{1}) << "the point at 100 bp is probe 1";
    EXPECT_EQ(plot.Series1->GetPointColor(0), Yellow);
    plot.ChartClickSeries(plot.Series1, 1, Qt::LeftButton);
    EXPECT_EQ(plot.Series1->GetPointColor(0), Lime) << "the former selection gets its colour back";
    EXPECT_EQ(plot.Series1->GetPointColor(1), Yellow);
}

TEST(MLPARatioPlot, MenuOffersTheAdjustmentOnlyWithControlProbes)
{
    St_UnitFixture f;
    ClChartModel chart;
    ClMLPAHeightRatioPlot plot(chart);
    plot.SetCompareUnit(&f.unit, 0);
    SetProbes(plot, {100, 200}, {1.0f, 1.0f}, {false, false});
    St_PlotMenuState state = plot.GetMenuState();
    // Without controls the adjustment stays visible but disabled, whereas the population entry is
    // hidden altogether on a ratio plot.
    EXPECT_TRUE(state.UseControlVisible);
    EXPECT_FALSE(state.UsePopulationVisible);
    EXPECT_FALSE(state.UseControlEnabled);
    // The menu state is worked out at each call, so the changed flag counts at once, with no
    // UpdateChart in between.
    plot.ControlFlags[0] = true;
    EXPECT_TRUE(plot.GetMenuState().UseControlEnabled);
    // An invalid sample disables the entry even though a control probe is now present.
    f.unit.IsValidSample = false;
    state = plot.GetMenuState();
    EXPECT_FALSE(state.UseControlEnabled);
    EXPECT_FALSE(state.UsePopulationEnabled);
}

// A regression over five points of one dye: three control probes on the
// line y = x and two test probes, one far above.
void Regress(ClIterativeRegression &reg, float farY)
{
    const float xs[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    // The controls miss the line by up to 0.02, so the fit keeps a small residual.
    const float ys[] = {1.0f, 2.02f, 2.98f, 4.01f, farY};
    const int flags[] = {1, 1, 1, 0, 0};
    reg.Calculate(xs, ys, flags, 5, 0.01f, false, false, 0.6f, 0.05f, std::sqrt(0.75f), std::sqrt(1.3f), true,
                  false);
}

TEST(MLPARegressionPlot, BandColoursAndAxes)
{
    St_UnitFixture f;
    f.option.CompareType = ctMLPARegression;
    // Off for the first half, so the band comes from Regressions[0] alone.
    f.option.UseOutlierFilter = false;
    Regress(f.unit.Regressions[0], 9.0f);
    ASSERT_TRUE(f.unit.Regressions[0].IsCalculated());
    ClChartModel chart;
    ClMLPARegressionPlot plot(chart);
    plot.SetCompareUnit(&f.unit, 0);
    plot.UpdateChart();
    EXPECT_TRUE(plot.Series1->IsActive());
    ASSERT_EQ(plot.Series1->Count(), 5);
    for (int h = 0; h < 5; ++h) {
        // Role 1 is a control within the band and role 2 a test probe within it; anything else is
        // drawn red.
        const int role = f.unit.RegressionPointRole(0, h);
        const QColor expected = role == 1 ? Blue : role == 2 ? Lime : Red;
        EXPECT_EQ(plot.Series1->GetPointColor(h), expected) << h;
        EXPECT_NEAR(plot.Series2->GetY(h), f.unit.Regressions[0].GetUpperLimit(h), 1e-5);
        EXPECT_NEAR(plot.Series3->GetY(h), f.unit.Regressions[0].GetLowerLimit(h), 1e-5);
        // The limit line is x times the square root of 1.3, about 1.14: at x = 3 it stands near
        // 3.42.
        EXPECT_NEAR(plot.Series5->GetY(h), (h + 1) * std::sqrt(1.3f), 1e-5) << "the ratio limit lines";
    }
    // Checked apart from the roles, so a wrong role for the point at (5, 9) cannot hide in the
    // loop above.
    EXPECT_EQ(plot.Series1->GetPointColor(4), Red) << "the far point is outside the band";
    // The margin is 0.4 of the x range: 5 - 1 = 4 gives 1.6, so the axis runs from -0.6 to 6.6.
    EXPECT_NEAR(chart.BottomAxis().GetMinimum(), 1 - 0.4 * 4, 1e-9);
    EXPECT_NEAR(chart.BottomAxis().GetMaximum(), 5 + 0.4 * 4, 1e-9);
    // A result of 0 from rfind with start 0 means that the caption begins with this text.
    EXPECT_EQ(plot.StdErrorCaption().rfind("Std Error: ", 0), 0u);

    // With the outlier regression the band is the overlap of both.
    f.option.UseOutlierFilter = true;
    ClIterativeRegression &outlier = f.unit.OutlierRegressions[0];
    const float xs[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    // These points lie 0.1 above y = x, so the second band differs from the first and the overlap
    // is a real choice between limits.
    const float ys[] = {1.1f, 2.1f, 3.1f, 4.1f, 5.1f};
    outlier.CalculateAll(xs, ys, 5, 0.01f, 0.8f, false, 0.05f, 0.8f, 1.2f, false);
    ASSERT_TRUE(outlier.IsCalculated());
    plot.SetCompareUnit(&f.unit, 0);
    plot.UpdateChart();
    for (int h = 0; h < 5; ++h) {
        EXPECT_NEAR(plot.Series2->GetY(h),
                    std::min(f.unit.Regressions[0].GetUpperLimit(h), outlier.GetUpperLimit(h)), 1e-5);
        EXPECT_NEAR(plot.Series3->GetY(h),
                    std::max(f.unit.Regressions[0].GetLowerLimit(h), outlier.GetLowerLimit(h)), 1e-5);
    }
}

TEST(MLPARegressionPlot, AnUnboundedBandIsNotDrawn)
{
    // A confidence limit of 100 % leaves the band without bounds.
    St_UnitFixture f;
    f.option.UseOutlierFilter = false;
    ClIterativeRegression &reg = f.unit.Regressions[0];
    Regress(reg, 9.0f);
    ASSERT_TRUE(reg.IsCalculated());
    // Only the band is overwritten after a successful fit, so the points and the line stay usable.
    for (float &b : reg.band)
        b = std::numeric_limits<float>::infinity();
    ClChartModel chart;
    ClMLPARegressionPlot plot(chart);
    plot.SetCompareUnit(&f.unit, 0);
    plot.UpdateChart();
    EXPECT_EQ(plot.Series1->Count(), 5);
    EXPECT_EQ(plot.Series2->Count(), 0);
    EXPECT_EQ(plot.Series3->Count(), 0);
    // An infinite limit must not enter the axis range, or the chart could not be scaled.
    EXPECT_TRUE(std::isfinite(chart.LeftAxis().GetMaximum()));
}

TEST(MLPARegressionPlot, AFailedRegressionLeavesAnEmptyInactivePlot)
{
    St_UnitFixture f;
    ClChartModel chart;
    ClMLPARegressionPlot plot(chart);
    plot.SetCompareUnit(&f.unit, 0);
    plot.UpdateChart();
    // The regression was never calculated, yet the caption is still formed, with its error at
    // zero.
    EXPECT_FALSE(plot.Series1->IsActive());
    EXPECT_EQ(plot.Series1->Count(), 0);
    EXPECT_EQ(plot.StdErrorCaption(), "FAILED - Std Error: 0.0000");
}

TEST(MLPARegressionPlot, AllPointsOnOneXWidenTheAxisByOne)
{
    St_UnitFixture f;
    ClIterativeRegression &reg = f.unit.Regressions[0];
    // The result is written by hand because points on a single x cannot determine a slope. The
    // zero range is first widened by 1 each way to 1..3, and the usual 0.4 of that range adds 0.8,
    // giving 0.2 to 3.8.
    reg.calculated = true;
    reg.x = {2.0f, 2.0f, 2.0f};
    reg.y = {1.0f, 2.0f, 3.0f};
    ClChartModel chart;
    ClMLPARegressionPlot plot(chart);
    plot.SetCompareUnit(&f.unit, 0);
    plot.UpdateChart();
    EXPECT_NEAR(chart.BottomAxis().GetMinimum(), 2 - 1.8, 1e-6);
    EXPECT_NEAR(chart.BottomAxis().GetMaximum(), 2 + 1.8, 1e-6);
}

TEST(MLPARegressionPlot, UseControlNeedsThreeValidControls)
{
    ClRecordingMessageSink messages;
    St_UnitFixture f;
    ClIterativeRegression &reg = f.unit.Regressions[0];
    const float xs[] = {1.0f, 2.0f, 3.0f, 4.0f};
    // The third control has the value 0 and does not count, which leaves two valid controls, one
    // short of the three required.
    const float ys[] = {1.0f, 2.0f, 0.0f, 4.0f};
    const int flags[] = {1, 1, 1, 0};
    reg.Calculate(xs, ys, flags, 4, 0.01f, false, true, 0.6f, 0.05f, 0.8f, 1.2f, false, false);
    ASSERT_TRUE(reg.IsCalculated());
    ClChartModel chart;
    ClMLPARegressionPlot plot(chart);
    plot.SetCompareUnit(&f.unit, 0);
    plot.UpdateChart();
    // Kept to show that the refused click leaves the fit untouched.
    const float slope = reg.a;
    int changed = 0;
    plot.OnResultChanged = [&] { ++changed; };
    // True asks for the control fit and false for the population fit. The refusal shows one
    // warning and must not report a changed result.
    plot.MenuClick(true);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, ValidControlMessage);
    EXPECT_EQ(messages.shown[0].caption, "Warning ...");
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(reg.a, slope);
    plot.MenuClick(false);
    EXPECT_EQ(changed, 1) << "the population fit is redone";
}

} // namespace
