/*
 * Checks the geometry of the difference histogram without painting anything. Each test describes
 * its sites in a small table, from which the fixture builds a compare unit with its reference, and
 * hands the unit with a fixed plot frame to LayoutDifferenceHistogram. The returned axis range,
 * bars and colours are compared with values worked out by hand from the frame's scale. The unit
 * points into the fixture's option, reference, bins and peaks, so the fixture has to stay alive
 * while the layout is computed.
 */
#include "modules/tracecompare/engine/TraceCompareUnit.h"
#include "model/base/PeakRecords.h"
#include "modules/tracecompare/view/DifferenceHistogram.h"
#include "panels/model/Panel.h"
#include "views/core/DyeTables.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Filled by position in the tables below, so the order of the fields matters. Rows that stop early
// take the defaults, which describe an equivalent, non-control site with a living peak.
struct St_Site {
    int Dye = 0;
    float Size = 100.0f;
    float Poisson = 0.0f; // also the score of the genotype type
    float Ratio = 1.0f;
    uint8_t Class = ccEquivalent;
    bool Control = false;
    int Peak = 1; // 0 none, 1 alive, -1 deleted
};

// A unit of one compare type over the sites, with its reference.
class ClHistogramFixture {
public:
    // Builds one site in the reference and one record in the unit for each entry. Option and
    // reference are declared before the unit that holds their addresses and so are destroyed after
    // it.
    ClHistogramFixture(int type, const std::vector<St_Site> &sites)
    {
        option.CompareType = type;
        unit = std::make_unique<ClTraceCompareUnit>(&option, nullptr, &reference);
        for (const St_Site &s : sites) {
            St_CompareSite *site = reference.Sites.New();
            site->Dye = s.Dye;
            // Sites store their size in tenths of a base pair; adding 0.5 rounds to the nearest,
            // so 49.9 becomes 499 and falls just outside a window that begins at 50.
            site->Size = static_cast<int32_t>(s.Size * 10.0f + 0.5f);
            if (s.Control) {
                bins.push_back(std::make_unique<St_Allele>());
                // The site keeps a raw pointer to the bin. It stays valid when the vector grows,
                // because only the unique_ptr moves and not the bin; the peaks below rely on the
                // same.
                bins.back()->Size = s.Size;
                bins.back()->Control = 1;
                site->Bin = bins.back().get();
            }
            St_CompareData *record = unit->GetCompareDataList().New();
            record->Site = site;
            record->PoissonDiff = s.Poisson;
            // The same number goes into both fields, so one table column serves the Poisson and
            // the genotype types.
            record->Score = s.Poisson;
            record->Ratio = s.Ratio;
            record->Class = s.Class;
            // With 0 the record gets no compare peak at all, which is a different case from a peak
            // marked deleted.
            if (s.Peak != 0) {
                peaks.push_back(std::make_unique<St_AllelePeak>());
                peaks.back()->Deleted = s.Peak < 0 ? 1 : 0;
                comparePeaks.push_back(std::make_unique<St_ComparePeak>());
                comparePeaks.back()->Peak = peaks.back().get();
                record->ComparePeak = comparePeaks.back().get();
            }
        }
    }

    St_TraceCompareOption option;
    St_CompareReference reference;
    std::unique_ptr<ClTraceCompareUnit> unit;
    std::vector<std::unique_ptr<St_Allele>> bins;
    std::vector<std::unique_ptr<St_AllelePeak>> peaks;
    std::vector<std::unique_ptr<St_ComparePeak>> comparePeaks;
};

// 100 bp over 1000 px, a histogram of 240 px from y = 10.
St_HistogramFrame Frame()
{
    St_HistogramFrame f;
    f.XMin = 50.0;
    f.XMax = 150.0;
    f.TracePlotWidth = 1000;
    f.PlotLeft = 40;
    f.PlotTop = 10;
    f.PlotWidth = 1000;
    f.PlotHeight = 240;
    // Dye 2 is hidden, and dye 5 has no entry in the list; the tests use both as dyes that must
    // not count.
    f.ShownDyes = {true, true, false, true, true};
    return f;
}

TEST(DifferenceHistogram, RangesByCompareType)
{
    struct St_Case {
        const char *Name;
        int Type;
        std::vector<St_Site> Sites;
        double Bottom, Top;
    };
    // The ratio rows fit a top of 1.2 times the largest shown ratio, limited to 3.0: 2.0 gives
    // 2.4, while 4.0 would give 4.8 and stops at 3.0. Without records the top is 1.2.
    const St_Case cases[] = {
        {"Poisson: fixed", ctPoissonDifference, {{0, 100, -0.5f}, {0, 110, 0.3f}}, -1.2, 1.2},
        {"ratio 2.0", ctMLPARatio, {{0, 100, 0, 2.0f}, {0, 110, 0, 0.5f}}, 0.0, 2.4},
        {"ratio 4.0 capped", ctMLPARegression, {{0, 100, 0, 4.0f}}, 0.0, 3.0},
        {"ratio without records", ctMLPARatio, {}, 0.0, 1.2},
        {"genotype -20..5", ctGenoType, {{0, 100, -20.0f}, {0, 110, 5.0f}}, -12.0, 10.0},
        {"genotype -0.3..0.2", ctGenoType, {{0, 100, -0.3f}, {0, 110, 0.2f}}, -1.2, 1.2},
        {"genotype without records", ctGenoType, {}, -1.2, 1.2},
        // Only shown records count: the hidden dye's ratio of 9 does not.
        {"ratio of a hidden dye", ctMLPARatio, {{2, 100, 0, 9.0f}, {0, 100, 0, 1.0f}}, 0.0, 1.2},
    };
    for (const St_Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ClHistogramFixture f(c.Type, c.Sites);
        const St_HistogramLayout layout = LayoutDifferenceHistogram(f.unit.get(), Frame());
        EXPECT_NEAR(layout.AxisBottom, c.Bottom, 1e-5);
        EXPECT_NEAR(layout.AxisTop, c.Top, 1e-5);
    }
}

TEST(DifferenceHistogram, BarsStandOnTheZeroLineUnderTheirSites)
{
    ClHistogramFixture f(ctPoissonDifference, {{0, 100, -0.5f}, {1, 110, 0.3f}});
    const St_HistogramLayout layout = LayoutDifferenceHistogram(f.unit.get(), Frame());
    ASSERT_TRUE(layout.Drawn);
    // yScale = 240 / 2.4 = 100; zero at 10 + 1.2 * 100.
    EXPECT_EQ(layout.ZeroY, 130);
    ASSERT_EQ(layout.Bars.size(), 2u);
    const St_HistogramBar &below = layout.Bars[0];
    // Top is the end at the value and Bottom the end at the zero line, so for a negative value Top
    // is the larger y: 130 + 0.5 * 100 = 180.
    EXPECT_EQ(below.Top, 180) << "a negative value hangs below the line";
    EXPECT_EQ(below.Bottom, 130);
    // xScale 10 px/bp: width 6, centred at 40 + 500.
    EXPECT_EQ(below.Left, 537);
    EXPECT_EQ(below.Right, 543);
    EXPECT_EQ(below.Colour, DyeChartColor(0));
    const St_HistogramBar &above = layout.Bars[1];
    // 0.3 * 100 = 30 pixels above the zero line at 130. The site lies 10 bp further right, which
    // moves the left edge by 100 pixels to 637.
    EXPECT_EQ(above.Top, 100);
    EXPECT_EQ(above.Left, 637);
    EXPECT_EQ(above.Colour, DyeChartColor(1));
}

TEST(DifferenceHistogram, WhichRecordsGetABar)
{
    struct St_Case {
        const char *Name;
        St_Site Site;
        bool Bar;
    };
    // Each row departs from a drawable site in one respect, so a wrong count points to one rule.
    // The window includes its edge: 150.0 gets a bar and 150.1 does not.
    const St_Case cases[] = {
        {"alive peak", {0, 100, 0.5f, 1, ccEquivalent, false, 1}, true},
        {"no compare peak", {0, 100, 0.5f, 1, ccEquivalent, false, 0}, true},
        {"deleted peak", {0, 100, 0.5f, 1, ccEquivalent, false, -1}, false},
        {"hidden dye", {2, 100, 0.5f}, false},
        {"dye past the series", {5, 100, 0.5f}, false},
        {"left of the window", {0, 49.9f, 0.5f}, false},
        {"right of the window", {0, 150.1f, 0.5f}, false},
        {"window edge", {0, 150.0f, 0.5f}, true},
    };
    for (const St_Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ClHistogramFixture f(ctPoissonDifference, {c.Site});
        EXPECT_EQ(LayoutDifferenceHistogram(f.unit.get(), Frame()).Bars.size(), c.Bar ? 1u : 0u);
    }
}

TEST(DifferenceHistogram, ColoursAndValuesByType)
{
    const TColorValue red = MakeColor(255, 0, 0);
    const TColorValue black = MakeColor(0, 0, 0);
    ClHistogramFixture f(ctGenoType, {{0, 100, -20.0f, 1, ccLoss},
                                      {1, 110, 5.0f, 1, ccGain, true},
                                      {3, 120, 0.5f, 1, ccEquivalent}});
    const St_HistogramLayout layout = LayoutDifferenceHistogram(f.unit.get(), Frame());
    ASSERT_EQ(layout.Bars.size(), 3u);
    EXPECT_EQ(layout.Bars[0].Colour, red);
    EXPECT_FALSE(layout.Bars[0].ControlProbe);
    // -20 is drawn at -10 on the range -12 to 10: yScale 240 / 22.
    EXPECT_EQ(layout.Bars[0].Top, static_cast<int>(20.0 * 240.0 / 22.0 + 0.5) + 10);
    EXPECT_EQ(layout.Bars[1].Colour, black) << "a control probe is black also when gained";
    EXPECT_TRUE(layout.Bars[1].ControlProbe);
    EXPECT_EQ(layout.Bars[2].Colour, DyeChartColor(3));

    // A ratio above the axis top is cut at the top.
    ClHistogramFixture ratio(ctMLPARatio, {{0, 100, 0, 4.0f}});
    const St_HistogramLayout cut = LayoutDifferenceHistogram(ratio.unit.get(), Frame());
    ASSERT_EQ(cut.Bars.size(), 1u);
    // The axis ends at 3.0, so the bar for 4.0 stops at the plot's top edge, y = 10.
    EXPECT_EQ(cut.Bars[0].Top, 10);
}

TEST(DifferenceHistogram, NothingIsDrawnWithoutWhatItNeeds)
{
    ClHistogramFixture f(ctPoissonDifference, {{0, 100, 0.5f}});
    EXPECT_FALSE(LayoutDifferenceHistogram(nullptr, Frame()).Drawn);
    // The frame is taken afresh before each change, so only one condition is broken at a time.
    St_HistogramFrame frame = Frame();
    frame.TracePlotWidth = 0;
    EXPECT_FALSE(LayoutDifferenceHistogram(f.unit.get(), frame).Drawn);
    frame = Frame();
    frame.PlotHeight = 0;
    EXPECT_FALSE(LayoutDifferenceHistogram(f.unit.get(), frame).Drawn);
    frame = Frame();
    // A window of 0.0005 bp counts as empty, as it leaves no usable horizontal scale.
    frame.XMax = frame.XMin + 0.0005;
    EXPECT_FALSE(LayoutDifferenceHistogram(f.unit.get(), frame).Drawn);
    // This unit has its option but no reference, and the sites belong to the reference.
    ClTraceCompareUnit orphan(&f.option, nullptr, nullptr);
    EXPECT_FALSE(LayoutDifferenceHistogram(&orphan, Frame()).Drawn);
    // A type outside the four keeps the axis it has.
    f.option.CompareType = 7;
    frame = Frame();
    frame.AxisBottom = -2.0;
    frame.AxisTop = 2.0;
    const St_HistogramLayout kept = LayoutDifferenceHistogram(f.unit.get(), frame);
    EXPECT_EQ(kept.AxisBottom, -2.0);
    EXPECT_EQ(kept.AxisTop, 2.0);
}

} // namespace
