// What the quantitative chart draws on short synthetic data: the Curtain
// bound marks, in which colour, and the outline of each hatched area inside
// the shown range; the fitted Gaussians over the shown region.
#include "modules/trisomy/forms/QuantitativeDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// 40 points (0 to 3.9 bp); the value at point k is 100 + 10 k.
constexpr int TraceLength = 40;
double TraceValue(int k) { return 100 + 10 * k; }

struct St_Mark {
    int Point;
    bool Red;
};
struct St_Area {
    int From, To; // points, inclusive
    bool Forward; // forward hatch
};

struct CurtainCase {
    const char *name;
    std::vector<int> starts, ends;
    double axisMin, axisMax;
    std::vector<St_Mark> marks; // the starts', then the ends'
    std::vector<St_Area> areas;
};

} // namespace

TEST(QuantitativeCurtainDrawing, MarksAndAreasFollowTheShownRange)
{
    const CurtainCase cases[] = {
        {"all shown", {5, 20}, {12, 30}, 0.0, 3.9,
         {{5, true}, {20, false}, {12, true}, {30, false}}, {{5, 12, true}, {20, 30, false}}},
        // The skipped first start leaves the second its own (odd) colour.
        {"a bound left of the axis minimum is skipped", {5, 20}, {12, 30}, 1.0, 3.9,
         {{20, false}, {12, true}, {30, false}}, {{10, 12, true}, {20, 30, false}}},
        {"bounds on the axis ends are drawn", {10, 20}, {15, 30}, 1.0, 3.0,
         {{10, true}, {20, false}, {15, true}, {30, false}}, {{10, 15, true}, {20, 30, false}}},
        // Each list stops at its first bound past the maximum; the ends are still drawn.
        {"drawing stops at the first bound past the maximum", {5, 28}, {12, 35}, 0.0, 2.5,
         {{5, true}, {12, true}}, {{5, 12, true}}},
        {"an area cut by the maximum ends there", {5, 20}, {12, 30}, 0.0, 2.5,
         {{5, true}, {20, false}, {12, true}}, {{5, 12, true}, {20, 25, false}}},
        // An area wholly left of the range is left out; the next keeps its backward hatch.
        {"an area left of the range is left out", {5, 20}, {12, 30}, 2.0, 3.9,
         {{20, false}, {30, false}}, {{20, 30, false}}},
        {"three areas alternate their hatches", {2, 12, 24}, {8, 20, 34}, 0.0, 3.9,
         {{2, true}, {12, false}, {24, true}, {8, true}, {20, false}, {34, true}},
         {{2, 8, true}, {12, 20, false}, {24, 34, true}}},
    };
    std::vector<float> trace(TraceLength);
    for (int k = 0; k < TraceLength; ++k)
        trace[size_t(k)] = float(TraceValue(k));

    for (const CurtainCase &c : cases) {
        SCOPED_TRACE(c.name);
        St_QuantitativeAnalysis::St_DeconvolutedData d;
        d.Starts = c.starts;
        d.Ends = c.ends;
        St_QuantitativeDrawing drawing;
        BuildCurtainDrawing(d, trace.data(), TraceLength, c.axisMin, c.axisMax, drawing);

        ASSERT_EQ(drawing.Marks.size(), c.marks.size());
        for (size_t m = 0; m < c.marks.size(); ++m) {
            SCOPED_TRACE("mark " + std::to_string(m));
            EXPECT_DOUBLE_EQ(drawing.Marks[m].At.X, c.marks[m].Point * 0.1);
            EXPECT_DOUBLE_EQ(drawing.Marks[m].At.Y, TraceValue(c.marks[m].Point));
            EXPECT_EQ(drawing.Marks[m].Even, c.marks[m].Red);
        }

        ASSERT_EQ(drawing.Areas.size(), c.areas.size());
        for (size_t a = 0; a < c.areas.size(); ++a) {
            SCOPED_TRACE("area " + std::to_string(a));
            const St_Area &want = c.areas[a];
            const TQuantitativeLine &outline = drawing.Areas[a].Outline;
            EXPECT_EQ(drawing.Areas[a].Even, want.Forward);
            // The trace from the first point to the last, then back along the baseline.
            ASSERT_EQ(outline.size(), size_t(want.To - want.From + 1 + 2));
            for (int k = want.From; k <= want.To; ++k) {
                const St_QuantitativePoint &p = outline[size_t(k - want.From)];
                EXPECT_DOUBLE_EQ(p.X, k * 0.1);
                EXPECT_DOUBLE_EQ(p.Y, TraceValue(k));
            }
            const St_QuantitativePoint &down = outline[outline.size() - 2], &back = outline.back();
            EXPECT_DOUBLE_EQ(down.X, want.To * 0.1);
            EXPECT_DOUBLE_EQ(down.Y, 0);
            EXPECT_DOUBLE_EQ(back.X, want.From * 0.1);
            EXPECT_DOUBLE_EQ(back.Y, 0);
        }
    }
}

namespace {

struct FittedCase {
    const char *name;
    bool complex, individual;
    double axisMin, axisMax;
    int firstComplex, lastComplex; // points of the sum; -1 when none
    int firstIndividual, lastIndividual; // points of the single curve
};

} // namespace

TEST(QuantitativeFittedCurves, CurvesCoverTheShownRegionAndCutFarTerms)
{
    // One Gaussian at point 20, sigma 2, height 1000, in the region [5, 35):
    // its exponent (k - 20)^2 / 8 is at most 5 for the points 14 to 26.
    const FittedCase cases[] = {
        {"whole region", true, true, 0.0, 9.9, 5, 34, 14, 26},
        {"the axis cuts both ends", true, true, 1.45, 2.45, 15, 24, 15, 24},
        {"the sum only", true, false, 0.0, 9.9, 5, 34, -1, -1},
        {"the single curves only", false, true, 0.0, 9.9, -1, -1, 14, 26},
    };
    for (const FittedCase &c : cases) {
        SCOPED_TRACE(c.name);
        St_QuantitativeAnalysis::St_DeconvolutedData d;
        d.RegionStart = 5;
        d.RegionEnd = 35;
        d.Positions = {20};
        d.FitHeights = {1000};
        d.Widths = {2};
        St_QuantitativeDrawing drawing;
        BuildFittedCurves(d, c.complex, c.individual, c.axisMin, c.axisMax, drawing);
        const auto expected = [](int k) {
            const double e = (k - 20) * (k - 20) / 8.0;
            return e <= 5 ? 1000 * std::exp(-e) : 0.0;
        };
        if (c.firstComplex < 0) {
            EXPECT_TRUE(drawing.Complex.empty());
        } else {
            ASSERT_EQ(drawing.Complex.size(), size_t(c.lastComplex - c.firstComplex + 1));
            for (int k = c.firstComplex; k <= c.lastComplex; ++k) {
                EXPECT_DOUBLE_EQ(drawing.Complex[size_t(k - c.firstComplex)].X, k * 0.1);
                EXPECT_NEAR(drawing.Complex[size_t(k - c.firstComplex)].Y, expected(k), 1e-9) << k;
            }
        }
        if (c.firstIndividual < 0) {
            EXPECT_TRUE(drawing.Individual.empty());
        } else {
            ASSERT_EQ(drawing.Individual.size(), 1u);
            const TQuantitativeLine &line = drawing.Individual[0];
            ASSERT_EQ(line.size(), size_t(c.lastIndividual - c.firstIndividual + 1));
            EXPECT_DOUBLE_EQ(line.front().X, c.firstIndividual * 0.1);
            EXPECT_DOUBLE_EQ(line.back().X, c.lastIndividual * 0.1);
            for (const St_QuantitativePoint &p : line)
                EXPECT_GT(p.Y, 0);
        }
    }
}
