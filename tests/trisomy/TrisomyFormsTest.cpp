// The logic of the trisomy window and its dialogs: the statistics plot's
// points, curves and ranges, the marker of an edited peak, the caption, the
// settings texts and style switch, the marker-statistics dialog.
#include "modules/trisomy/forms/TrisomyForms.h"

#include "model/base/PeakRecords.h"
#include "panels/model/Panel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A statistic of n points with ratios y at distances x (tenths of a bp).
struct StatFixture {
    // Style 0 is Classic. The statistic points at this member, so a fixture must not be copied or
    // moved: the copy's statistic would still use the first one's settings.
    St_TrisomyAnalysisSettings settings{0};
    St_TrisomyMarkerStat stat;

    // The four lists run parallel, one entry per point. Label 1 is drawn blue and 0 red; the unit
    // index counts from 0, while the plot shows it counted from 1.
    StatFixture(std::vector<float> x, std::vector<float> y, std::vector<int> labels, std::vector<int> units)
    {
        stat.x = std::move(x);
        stat.y = std::move(y);
        stat.labels = std::move(labels);
        stat.unitIndex = std::move(units);
        stat.settings = &settings;
        // Without this mark the plot draws every point grey, whatever its label.
        stat.computed = true;
    }
};

} // namespace

TEST(TrisomyStatPlot, AxisRangesFollowTheLargestRatioAndDistance)
{
    struct Case {
        float largest;
        // The axis ends at 1.2 times the largest ratio but not below 2.5. A ratio of 2 would give
        // 2.4 and so stays at 2.5; a ratio of 3 gives 3.6.
        double yMax;
    } cases[] = {{1.0f, 2.5}, {2.0f, 2.5}, {3.0f, 3.6}, {5.0f, 6.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.largest);
        StatFixture f({100, 250}, {0.5f, c.largest}, {1, 1}, {0, 1});
        const St_TrisomyStatPlot plot = BuildTrisomyStatPlot(&f.stat, -1);
        EXPECT_NEAR(plot.YMax, c.yMax, 1e-5);
        // The farthest point lies at 250 tenths, which is 25 bp, and a fifth more makes 30 bp.
        EXPECT_NEAR(plot.XMax, 1.2 * 250 * 0.1, 1e-5); // bp
        ASSERT_EQ(plot.CurveX.size(), 101u);
        EXPECT_NEAR(plot.CurveX.back(), plot.XMax, 1e-4);
        EXPECT_NEAR(plot.Points[1].X, 25.0, 1e-6);
    }
}

TEST(TrisomyStatPlot, ColoursTitlesAndCurvesFollowTheSettings)
{
    // The units are deliberately out of step with the point order: point 1 belongs to unit 6 and
    // must be labelled 7.
    StatFixture f({100, 200, 300}, {1.0f, 2.0f, 1.1f}, {1, 0, 1}, {0, 6, 2});
    f.stat.slope = 0.001f;

    auto plot = BuildTrisomyStatPlot(&f.stat, -1);
    EXPECT_EQ(plot.LeftTitle, "Peak Height Ratio");
    EXPECT_EQ(plot.Points[0].Colour, TrisomyPlotBlue);
    EXPECT_EQ(plot.Points[1].Colour, TrisomyPlotRed);
    EXPECT_EQ(plot.Points[1].Label, "7");
    ASSERT_EQ(plot.Fit.size(), 101u);
    // Raw ratios: the limits follow the fit curve scaled by the limits.
    EXPECT_NEAR(plot.Lower.back(), f.settings.LowerRatio * plot.Fit.back(), 1e-5);
    // The curve's x is in base pairs but the slope is per tenth, hence the factor 10. At 18 bp the
    // fit is 1 + 0.001 * 180 = 1.18.
    EXPECT_NEAR(plot.Fit[50], 1.0 + 0.001 * plot.CurveX[50] * 10, 1e-5);

    f.stat.computed = false;
    for (const St_TrisomyPlotPoint &p : BuildTrisomyStatPlot(&f.stat, -1).Points)
        EXPECT_EQ(p.Colour, TrisomyPlotGrey);
    // Set back, since the checks below are meant for a computed statistic.
    f.stat.computed = true;

    // Corrected ratios: no fit line even with "Show Fit Line", flat limits.
    f.settings.IsShowInitData = false;
    f.settings.IsShowFitLine = true;
    plot = BuildTrisomyStatPlot(&f.stat, -1);
    EXPECT_EQ(plot.LeftTitle, "Corrected Peak Ratio");
    EXPECT_TRUE(plot.Fit.empty());
    EXPECT_FLOAT_EQ(float(plot.Lower.front()), f.settings.LowerRatio);
    EXPECT_FLOAT_EQ(float(plot.Lower.back()), f.settings.LowerRatio);
    EXPECT_FLOAT_EQ(float(plot.Upper.back()), f.settings.UpperRatio);

    // Raw or corrected matters only in layout 0. In layout 2 the title names the arctangent and
    // the height or area, and the corrected title of layout 0 names neither quantity.
    struct Title {
        int quantify, layout;
        bool raw;
        const char *text;
    } titles[] = {{1, 0, true, "Peak Area Ratio"},     {0, 2, true, "arctan(Height Ratio)"},
                  {1, 2, false, "arctan(Area Ratio)"}, {0, 0, false, "Corrected Peak Ratio"}};
    for (const Title &t : titles) {
        f.settings.QuantifyByMethod = t.quantify;
        f.settings.LayoutType = t.layout;
        f.settings.IsShowInitData = t.raw;
        EXPECT_EQ(BuildTrisomyStatPlot(&f.stat, -1).LeftTitle, t.text);
    }
}

TEST(TrisomyStatPlot, SelectedUnitAndEmptyStatistic)
{
    // Unit 6 owns points 1 and 3, so selecting it must find both and not stop at the first.
    StatFixture f({100, 200, 300, 120}, {1.0f, 2.0f, 1.1f, 0.9f}, {1, 0, 1, 1}, {0, 6, 2, 6});
    const auto plot = BuildTrisomyStatPlot(&f.stat, 6);
    ASSERT_EQ(plot.Selected.size(), 2u);
    EXPECT_EQ(plot.Selected[0].Label, "7");
    // The second selected point lies at 120 tenths, shown as 12 bp.
    EXPECT_DOUBLE_EQ(plot.Selected[1].X, 12.0);
    // Unit 3 has no point in this statistic; the selection is empty, not an error.
    EXPECT_TRUE(BuildTrisomyStatPlot(&f.stat, 3).Selected.empty());

    const auto none = BuildTrisomyStatPlot(nullptr, 0);
    EXPECT_TRUE(none.Points.empty());
    EXPECT_TRUE(none.CurveX.empty());
    // A statistic without settings is treated like no statistic at all.
    f.stat.settings = nullptr;
    EXPECT_TRUE(BuildTrisomyStatPlot(&f.stat, 0).Points.empty());
}

TEST(TrisomyPeakMarker, OnlyASizeStrictlyInsideAMarkerPicksIt)
{
    ClPanel panel;
    // The two markers share the bound 150. As both ends are exclusive, a peak of exactly 150 bp
    // belongs to neither.
    for (auto [name, low, high] : {std::tuple{"A", 100.0f, 150.0f}, std::tuple{"B", 150.0f, 200.0f}}) {
        auto *locus = panel.Loci.Add(new ClLocus(name, 0));
        locus->LowerBoundary = low;
        locus->UpperBoundary = high;
    }
    struct Case {
        float size;
        int marker;
    } cases[] = {{120, 0}, {100, -1}, {150, -1}, {150.01f, 1}, {199.9f, 1}, {200, -1}, {90, -1}, {250, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(FindTrisomyMarkerOfSize(panel, c.size), c.marker) << c.size;

    St_AllelePeak a, b, c, onBound;
    a.Size = 160;
    b.Size = 110;
    c.Size = 170;
    onBound.Size = 150;
    St_AllelePeak *peaks[] = {&a, &b, nullptr, &c};
    // The peaks hit marker 1, marker 0, nothing and marker 1 again. The result skips the null
    // entry and names each marker once, in ascending order.
    EXPECT_EQ(TrisomyMarkersOfPeaks(panel, peaks, 4), (std::vector<int>{0, 1}));
    St_AllelePeak *bound[] = {&onBound};
    EXPECT_TRUE(TrisomyMarkersOfPeaks(panel, bound, 1).empty());
}

TEST(TrisomySettingsForms, CaptionTextsChecksAndStore)
{
    St_TrisomyAnalysisSettings s(0);
    EXPECT_EQ(TrisomyWindowCaption(s), "Trisomy Analysis - Corrected Ratio");
    s.IsUseCorrectedRatio = false;
    EXPECT_EQ(TrisomyWindowCaption(s), "Trisomy Analysis - Raw Ratio");

    // The height ratio is kept as a fraction and shown in percent, so 0.3 reads 30.00.
    EXPECT_EQ(TrisomySettingsTexts(St_TrisomyAnalysisSettings(1)),
              (TTrisomySettingsTexts{"50", "30.00", "0.80", "1.40"}));
    EXPECT_EQ(TrisomySettingsTexts(St_TrisomyAnalysisSettings(0)),
              (TTrisomySettingsTexts{"100", "30.00", "0.70", "1.50"}));

    struct Case {
        TTrisomySettingsTexts texts;
        // Index of the first text that is not a number, or -1 when all are. With the first two
        // texts both bad the answer is 0, and a decimal comma is refused as well.
        int failing;
    } cases[] = {{{"100", "30", "0.7", "1.5"}, -1},
                 {{"100", "abc", "0.7", "1.5"}, 1},
                 {{"", "abc", "0.7", "1.5"}, 0},
                 {{"100", "30", "0.7", "1,5"}, 3}};
    for (const Case &c : cases)
        EXPECT_EQ(CheckTrisomySettingsTexts(c.texts), c.failing) << c.texts[1];

    St_TrisomyAnalysisSettings stored(0);
    // The reverse of the texts above: 25 percent is stored as 0.25.
    StoreTrisomySettingsTexts({"80", "25", "0.6", "1.7"}, stored);
    EXPECT_FLOAT_EQ(stored.MinPeakHeight, 80);
    EXPECT_FLOAT_EQ(stored.MinHeightRatio, 0.25f);
    EXPECT_FLOAT_EQ(stored.LowerRatio, 0.6f);
    // With this switch off the last two texts are passed over, so 0.1 and 9 must leave the stored
    // 0.6 and 1.7 alone.
    stored.IsApplyMinMaxRatio = false;
    StoreTrisomySettingsTexts({"80", "25", "0.1", "9"}, stored);
    EXPECT_FLOAT_EQ(stored.LowerRatio, 0.6f) << "the limits stay without IsApplyMinMaxRatio";
    EXPECT_FLOAT_EQ(stored.UpperRatio, 1.7f);
}

TEST(TrisomySettingsForms, TheStyleSwitchKeepsBothRecordsAndOkStoresTheShownOne)
{
    // The edit reads and writes this global record, so the test works on defaults and puts the
    // saved copy back at its end.
    const St_TrisomyConfig saved = TrisomyConfig;
    TrisomyConfig = St_TrisomyConfig();
    TrisomyConfig.AnalysisStyle = 7; // out of range reads as Classic
    ClTrisomySettingsEdit edit;
    EXPECT_EQ(edit.Style, 0);
    // Current gives access to the record of the style being shown, so this changes Classic only.
    edit.Current().MinPeakHeight = 123;
    edit.SwitchStyle(1);
    EXPECT_FLOAT_EQ(edit.Current().MinPeakHeight, 50);
    EXPECT_EQ(edit.Current().QuantifyByMethod, 1);
    edit.Current().MinPeakHeight = 60;
    edit.SwitchStyle(0);
    EXPECT_FLOAT_EQ(edit.Current().MinPeakHeight, 123) << "the Classic values as they were left";
    // Commit stores the style shown at that moment, so the test goes back to the second style
    // first.
    edit.SwitchStyle(1);
    St_TrisomyAnalysisSettings target(0);
    // Fills the target, the chosen style and that style's global record. The 123 typed for Classic
    // is dropped, which is why the global Classic height is still 100 below.
    edit.Commit(target);
    EXPECT_FLOAT_EQ(target.MinPeakHeight, 60);
    EXPECT_EQ(target.Style, 1);
    EXPECT_EQ(TrisomyConfig.AnalysisStyle, 1);
    EXPECT_FLOAT_EQ(TrisomyConfig.QSTRTrisomySettings.Analysis.MinPeakHeight, 60);
    EXPECT_FLOAT_EQ(TrisomyConfig.TrisomySettings.Analysis.MinPeakHeight, 100) << "the other style is not stored";
    TrisomyConfig = saved;
}

TEST(TrisomyStatDialog, CoefficientFormulaAndChange)
{
    StatFixture f({100}, {1.0f}, {1}, {0});
    f.stat.slope = 0.0123f;
    // The slope is stored per tenth of a base pair and shown per base pair: 0.0123 * 10 gives
    // 0.123, printed with five decimals.
    EXPECT_EQ(TrisomyCoefText(f.stat), "0.12300");
    // Layouts 1 and 2 both wrap the formula in an arctangent; the model decides between the
    // straight line and the exponential inside it.
    struct Formula {
        int exponential, layout;
        const char *text;
    } formulas[] = {{0, 0, "y = 1 + a * x"}, {1, 0, "y = exp( a * x )"}, {0, 2, "y = arctan( 1 + a * x )"},
                    {1, 1, "y = arctan( exp( a * x ) )"}};
    for (const Formula &c : formulas) {
        f.stat.exponentialModel = c.exponential;
        f.settings.LayoutType = c.layout;
        EXPECT_EQ(TrisomyFitLineText(f.stat), c.text);
    }
    f.stat.exponentialModel = 0;
    // Back to layout 0, so that the layout 2 expected later can only come from the dialog call.
    f.settings.LayoutType = 0;

    // Keeps the statistic as it is now, for ChangedIn to compare with later.
    const St_TrisomyStatState before(f.stat);
    EXPECT_FALSE(ApplyTrisomyStatDialog(f.stat, f.settings, "x1", true, false));
    EXPECT_FLOAT_EQ(f.stat.slope, 0.0123f);
    EXPECT_TRUE(f.settings.IsShowInitData) << "an invalid coefficient changes nothing";
    EXPECT_FALSE(before.ChangedIn(f.stat));

    ASSERT_TRUE(ApplyTrisomyStatDialog(f.stat, f.settings, "0.01", true, true));
    // The typed 0.01 is per base pair and is stored as 0.001 per tenth.
    EXPECT_FLOAT_EQ(f.stat.slope, 0.001f);
    EXPECT_EQ(f.settings.LayoutType, 2);
    EXPECT_TRUE(before.ChangedIn(f.stat));
    // The straight line gives 1 + 0.001 * 100 = 1.1, while the exponential would give about 1.105,
    // so this also tells which model was stored.
    EXPECT_NEAR(f.stat.GetFitValue(100), 1.1f, 1e-6);

    // Only the coordinate changed: no change of the statistic.
    const St_TrisomyStatState same(f.stat);
    ASSERT_TRUE(ApplyTrisomyStatDialog(f.stat, f.settings, "0.01", false, true));
    EXPECT_FALSE(same.ChangedIn(f.stat));
    // Only the last argument differs from the call before. It switches the model, and that counts
    // as a change of the statistic although the slope is the same.
    ASSERT_TRUE(ApplyTrisomyStatDialog(f.stat, f.settings, "0.01", false, false));
    EXPECT_TRUE(same.ChangedIn(f.stat));
}
