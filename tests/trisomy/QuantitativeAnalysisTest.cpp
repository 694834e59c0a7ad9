// Quantitative peak analysis on made-up traces: Curtain bounds and areas,
// the deconvolution of overlapping Gaussians and the choice of a peak series.
#include "modules/trisomy/model/QuantitativeAnalysis.h"

#include "model/sample/Sample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Position and sigma count trace points. A height of 0 is allowed and leaves a peak on a flat
// trace. The default sigma of 10 is what the expected widths of about 10 further down rest on.
struct St_Gaussian {
    int position;
    float height;
    float sigma = 10.0f;
};

// A sample with one dye traced as a sum of Gaussians; each Gaussian is also
// a display peak with the trace's height at its position.
class ClTracedSample {
public:
    ClTracedSample(const std::vector<St_Gaussian> &gaussians, int dye = 0, int points = 3000)
    {
        // The zero fill matters because the loop below adds each Gaussian to what the row already
        // holds. The dye must be below QuantitativeDyeCount, the number of rows.
        sample.AlleleData.Traces.GetMatrix().Resize(QuantitativeDyeCount, points, 0.0f);
        float *row = sample.AlleleData.Traces.GetRow(dye);
        for (int k = 0; k < points; ++k)
            for (const St_Gaussian &g : gaussians)
                row[k] += g.height * std::exp(-float((k - g.position) * (k - g.position)) / (2 * g.sigma * g.sigma));
        // The row has to be complete before a height is read, because a peak also carries its
        // neighbours' tails: with 1000 at 1000 and 600 at 1030 the heights read int(1006.7) = 1006
        // and int(611.1) = 611. A position must lie in 0 to points - 1, since it indexes the row
        // directly.
        for (const St_Gaussian &g : gaussians) {
            St_AllelePeak *p = sample.AlleleData.AllelePeaks.New();
            p->Dye = dye;
            p->Position = g.position;
            // Ten trace points make one base, so peaks 30 points apart are the 3 bp neighbours of
            // the test names.
            p->Size = float(g.position) / 10;
            p->Height = int(row[g.position]);
            sample.AlleleData.PassingPeaks.push_back(p);
        }
    }
    // Peaks were pushed in the order of the Gaussians, so i is also the index of the Gaussian.
    St_AllelePeak *Peak(int i) { return sample.AlleleData.PassingPeaks[size_t(i)]; }

    ClSample sample;
};

// Default options apart from the method: 0 takes the Curtain path, 1 the deconvolution, and 2
// serves as an unknown method.
St_QuantitativeOption Method(int method)
{
    St_QuantitativeOption option;
    option.AnalysisMethod = uint8_t(method);
    return option;
}

TEST(QuantitativeOption, Defaults)
{
    const St_QuantitativeOption option;
    EXPECT_EQ(option.PeakCount, 11);
    EXPECT_FLOAT_EQ(option.PeakSpace, 3.0f);
    EXPECT_EQ(option.AnalysisMethod, 0);
    EXPECT_EQ(option.DoNormalize, 0);
    EXPECT_EQ(option.ShowIndividual, 1);
    EXPECT_EQ(option.ShowComplex, 1);
    EXPECT_FLOAT_EQ(option.PeakBoundary, 0.15f);
    const St_QuantitativeAnalysis analysis(nullptr);
    // A new analysis starts with an empty region in each slot. Tests that set only RegionEnd rely
    // on RegionStart being 0 here.
    for (const auto &d : analysis.data)
        EXPECT_TRUE(d.RegionStart == 0 && d.RegionEnd == 0 && !d.Deconvoluted && !d.Curtained && d.Peaks.empty());
}

// Works backwards from known answers: each own height is mixed with the tails of its direct
// neighbours, and DeconvoluteHeights must undo the mixing to within 2 %.
TEST(QuantitativeDeconvolution, RecoversTheOwnHeightsOfNeighbours)
{
    struct Case {
        const char *name;
        std::vector<float> positions, own;
        float width;
        // Worked by hand from the positions: 30 points apart at width 10 gives 900 / 200 = 4.5,
        // and 20 apart gives 400 / 200 = 2. It is read only for cases of two peaks.
        float coupling; // exp(-d^2 / (2 w^2)) of the first pair
    } cases[] = {
        {"one peak keeps its height", {100}, {800}, 10, 0},
        {"6 bp apart at width 5: e = 72, no coupling", {100, 160}, {800, 500}, 5, 0},
        {"3 bp apart at width 10: exp(-4.5)", {100, 130}, {1000, 600}, 10, std::exp(-4.5f)},
        {"2 bp apart at width 10: exp(-2)", {100, 120}, {1000, 600}, 10, std::exp(-2.0f)},
        {"a row of five 2 bp apart", {100, 120, 140, 160, 180}, {900, 300, 1200, 700, 400}, 10, std::exp(-2.0f)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int n = int(c.positions.size());
        std::vector<float> widths(c.positions.size(), c.width), heights(c.positions.size());
        for (int i = 0; i < n; ++i) {
            heights[size_t(i)] = c.own[size_t(i)];
            for (int j : {i - 1, i + 1})
                if (j >= 0 && j < n) {
                    const float d = c.positions[size_t(j)] - c.positions[size_t(i)];
                    const float e = d * d / (2 * c.width * c.width);
                    // From e = 50 on a tail counts as nothing. The 6 bp case has e = 3600 / 50 =
                    // 72, so its heights stay 800 and 500. In the row of five the middle peak gets
                    // both sides: 1200 + 0.135 * (300 + 700) = 1335.
                    heights[size_t(i)] += e < 50 ? c.own[size_t(j)] * std::exp(-e) : 0;
                }
        }
        if (n == 2) {
            // Checks the mixing itself against the hand-worked coupling, e.g. 1000 + 0.1353 * 600
            // = 1081.2 for 2 bp. It has to come before the call below, which overwrites the
            // heights in place.
            EXPECT_NEAR(heights[0], c.own[0] + c.coupling * c.own[1], 0.01f);
        }
        DeconvoluteHeights(c.positions.data(), heights.data(), widths.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(heights[size_t(i)], c.own[size_t(i)], 0.02f * c.own[size_t(i)]) << i;
    }
    // A zero width has no tail.
    std::vector<float> x = {100, 101}, h = {500, 400}, w = {0, 0};
    // With w = 0 the exponent d * d / (2 * w * w) would divide by zero. The heights must come back
    // exactly as given, hence no tolerance.
    DeconvoluteHeights(x.data(), h.data(), w.data(), 2);
    EXPECT_EQ(h, (std::vector<float>{500, 400}));
}

TEST(QuantitativeDeconvolution, AnalyzeDyePeaksFitsTheCommonWidth)
{
    // Two Gaussians 3 bp apart: the fit heights come back within 2 %.
    ClTracedSample traced({{1000, 1000}, {1030, 600}});
    St_QuantitativeAnalysis analysis(&traced.sample);
    analysis.data[0].RegionStart = 900;
    analysis.data[0].RegionEnd = 1100;
    const St_QuantitativeOption option = Method(1);
    AnalyzeDyePeaks(&traced.sample, &analysis, &option, 0);
    const auto &d = analysis.data[0];
    ASSERT_TRUE(d.Deconvoluted);
    EXPECT_FALSE(d.Curtained);
    ASSERT_EQ(d.FitHeights.size(), 2u);
    EXPECT_NEAR(d.FitHeights[0], 1000, 20);
    EXPECT_NEAR(d.FitHeights[1], 600, 12);
    EXPECT_EQ(d.Positions, (std::vector<int>{1000, 1030}));
    ASSERT_EQ(d.Widths.size(), 2u);
    // Compared exactly, because both peaks are given one common width and not their own estimates.
    EXPECT_EQ(d.Widths[0], d.Widths[1]);
    EXPECT_NEAR(d.Widths[0], 10, 1);
    EXPECT_EQ(GaussianArea(d.Widths[0], d.FitHeights[0]), int(d.Widths[0] * float(d.FitHeights[0]) * std::sqrt(6.2831852f) * 0.1f));
}

TEST(QuantitativeDeconvolution, EdgeCases)
{
    // A single peak: its observed height, its own width.
    {
        ClTracedSample traced({{1000, 700, 8}});
        St_QuantitativeAnalysis analysis(&traced.sample);
        // RegionStart keeps its 0, so the region spans the whole trace of 3000 points.
        analysis.data[0].RegionEnd = 3000;
        const St_QuantitativeOption option = Method(1);
        AnalyzeDyePeaks(&traced.sample, &analysis, &option, 0);
        ASSERT_TRUE(analysis.data[0].Deconvoluted);
        // Without a neighbour there is no tail to take off, so the fit equals the observed height
        // to the unit.
        EXPECT_EQ(analysis.data[0].FitHeights, (std::vector<int>{traced.Peak(0)->Height}));
        EXPECT_NEAR(analysis.data[0].Widths[0], 8, 0.5);
    }
    // A peak on a flat zero trace gives no width estimate: not deconvoluted.
    {
        ClTracedSample traced({{1000, 0}});
        St_QuantitativeAnalysis analysis(&traced.sample);
        analysis.data[0].RegionEnd = 3000;
        const St_QuantitativeOption option = Method(1);
        AnalyzeDyePeaks(&traced.sample, &analysis, &option, 0);
        EXPECT_FALSE(analysis.data[0].Deconvoluted);
        // Peaks is filled even when no width could be estimated, while Widths stays empty.
        // Deconvoluted, not the number of peaks, tells whether Widths may be indexed.
        EXPECT_EQ(analysis.data[0].Peaks.size(), 1u);
        EXPECT_TRUE(analysis.data[0].Widths.empty());
    }
    // A failed estimate stays out of the median: the valid width is used.
    {
        ClTracedSample traced({{1000, 800}, {2000, 0}});
        St_QuantitativeAnalysis analysis(&traced.sample);
        analysis.data[0].RegionEnd = 3000;
        const St_QuantitativeOption option = Method(1);
        AnalyzeDyePeaks(&traced.sample, &analysis, &option, 0);
        ASSERT_TRUE(analysis.data[0].Deconvoluted);
        // The second peak has no estimate of its own and takes over the common width of the first.
        EXPECT_NEAR(analysis.data[0].Widths[1], 10, 1);
        EXPECT_GT(GaussianArea(analysis.data[0].Widths[0], analysis.data[0].FitHeights[0]), 0);
    }
}

TEST(QuantitativeRegion, PeaksTakenByDyeRegionAndDeletedFlag)
{
    struct Case {
        const char *name;
        int method, start, end, dye;
        bool deleteSecond;
        // Expected size of Peaks, which does not depend on a computation having run: the unknown
        // method still collects all 3 peaks but sets neither flag.
        size_t peaks;
        bool curtained, deconvoluted;
    } cases[] = {
        {"Curtain takes the peaks strictly inside", 0, 1000, 1200, 0, false, 1, true, false},
        {"Curtain skips a deleted peak", 0, 900, 1300, 0, true, 2, true, false},
        {"Deconvolute keeps a deleted peak", 1, 900, 1300, 0, true, 3, false, true},
        {"an empty region computes nothing", 0, 1300, 1400, 0, false, 0, false, false},
        {"another dye has no peaks", 0, 900, 1300, 2, false, 0, false, false},
        {"dye 5 has no slot", 0, 900, 1300, 5, false, 0, false, false},
        {"an unknown method computes nothing", 2, 900, 1300, 0, false, 3, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClTracedSample traced({{1000, 500}, {1100, 700}, {1200, 400}});
        traced.Peak(1)->Deleted = c.deleteSecond;
        St_QuantitativeAnalysis analysis(&traced.sample);
        // Dye 5 would index past the slots, so its region goes to slot 0. The case then shows that
        // a call for dye 5 leaves slot 0 without peaks or flags.
        const int slot = c.dye < QuantitativeDyeCount ? c.dye : 0;
        analysis.data[slot].RegionStart = c.start;
        analysis.data[slot].RegionEnd = c.end;
        const St_QuantitativeOption option = Method(c.method);
        AnalyzeDyePeaks(&traced.sample, &analysis, &option, c.dye);
        EXPECT_EQ(analysis.data[slot].Peaks.size(), c.peaks);
        EXPECT_EQ(analysis.data[slot].Curtained, c.curtained);
        EXPECT_EQ(analysis.data[slot].Deconvoluted, c.deconvoluted);
    }
}

TEST(QuantitativeCurtain, BoundsAndAreas)
{
    // A trace that stays above the threshold: the window limits, cut back to
    // the valleys (the lowest points within them).
    std::vector<int> slope(300);
    // A tent with 1000 at point 150, falling 5 per point to 250 at point 0. That stays above the
    // threshold of 0.15 * 1000 = 150, so only the window can end the search.
    for (int k = 0; k < 300; ++k)
        slope[size_t(k)] = 1000 - 5 * std::abs(k - 150);
    std::vector<int> s, e, v;
    // One peak yields two valleys, and n peaks yield n + 1. The vectors are reused by the later
    // calls, whose exact comparisons hold only if old entries are cleared.
    FindCurtainBounds(slope, 0, 300, {150}, {1000}, s, e, v, 0.15f);
    EXPECT_EQ(s, (std::vector<int>{110}));
    EXPECT_EQ(e, (std::vector<int>{189}));
    EXPECT_EQ(v, (std::vector<int>{110, 189}));
    // Bounded by the region on both sides.
    FindCurtainBounds(slope, 130, 160, {150}, {1000}, s, e, v, 0.15f);
    EXPECT_EQ(s, (std::vector<int>{130}));
    // The region end is exclusive and the returned bound inclusive: 160 gives 159, while the start
    // 130 is itself included.
    EXPECT_EQ(e, (std::vector<int>{159}));
    // A flat trace has no valley below the peak: the bounds close on it.
    FindCurtainBounds(std::vector<int>(300, 100), 0, 300, {150}, {100}, s, e, v, 0.15f);
    EXPECT_EQ(s, (std::vector<int>{150}));
    EXPECT_EQ(e, (std::vector<int>{150}));

    // Two peaks with a valley between: they share the valley point.
    std::vector<int> trace(400, 0);
    // Sigma is 10 and the peaks are 40 points apart. Midway the sum is about 135 + 81 = 216, still
    // above the first peak's threshold of 150, so the valley has to separate them.
    for (int k = 0; k < 400; ++k)
        trace[size_t(k)] = int(1000 * std::exp(-float((k - 150) * (k - 150)) / 200) +
                               600 * std::exp(-float((k - 190) * (k - 190)) / 200));
    FindCurtainBounds(trace, 0, 400, {150, 190}, {trace[150], trace[190]}, s, e, v, 0.15f);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_GT(v[1], 150);
    EXPECT_LT(v[1], 190);
    EXPECT_EQ(e[0], v[1]);
    // The valley point goes to the first peak and the second starts one further on, so no point
    // lies within both bounds.
    EXPECT_EQ(s[1], v[1] + 1);
    EXPECT_LT(s[0], 150);
    EXPECT_GT(e[1], 190);
    // The start itself may already lie under the threshold; the point after it must reach int(1000
    // * 0.15) = 150.
    EXPECT_EQ(trace[size_t(s[0]) + 1] >= int(trace[150] * 0.15f), true);
    // Peaks past the trace are held inside it.
    FindCurtainBounds(std::vector<int>(50, 10), -100, 500, {45, 80}, {10, 10}, s, e, v, 0.5f);
    for (int b : s)
        EXPECT_TRUE(b >= 0 && b <= 49);

    // Each step adds the sum of two adjacent points halved in whole numbers, so 1, 2, 3 gives 3
    // and not the exact 4. Equal bounds span no step and give 0.
    struct AreaCase {
        std::vector<int> trace;
        int start, end;
        float area;
    } areas[] = {
        {{1, 2, 3}, 0, 2, 3.0f},     // (1+2)/2 + (2+3)/2 = 1 + 2
        {{5, 5, 5, 5}, 0, 3, 15.0f},
        {{5, 5, 5, 5}, 2, 2, 0.0f},
        {{5, 5, 5, 5}, -3, 9, 15.0f}, // held inside the trace
        {{-3, 0, 4}, 0, 2, 1.0f},    // -3/2 truncates to -1, 4/2 = 2
    };
    for (const AreaCase &c : areas)
        EXPECT_FLOAT_EQ(CurtainArea(c.trace, c.start, c.end), c.area) << c.start << " " << c.end;
    // 10 * 1000 * 2.5066 * 0.1 = 2506.6, cut to 2506.
    EXPECT_EQ(GaussianArea(10, 1000), 2506);
    EXPECT_EQ(GaussianArea(0, 1000), 0);
}

// A series is judged by its sum of heights, not its length: 5000 alone beats three peaks of 10. Of
// equal sums the first wins, as the cases with equal heights show.
TEST(QuantitativeSeries, SelectsTheBestRunAtTheSpacing)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> peaks; // position, height
        // Spacing is in bases but positions are in trace points: 3 means 30 points, with one base
        // of tolerance either way, so steps of 20 to 40 fit and 41 does not.
        int count, spacing, from, to;
        std::string kept; // '1' kept, '0' deleted
    } cases[] = {
        {"a run 3 bp apart, an off-step peak goes", {{1000, 500}, {1030, 600}, {1045, 900}, {1060, 550}, {1090, 500}},
         11, 3, 0, 5000, "11011"},
        {"steps of exactly 2 and 4 bases are in step", {{1000, 500}, {1020, 500}, {1060, 500}}, 11, 3, 0, 5000, "111"},
        {"steps just outside the tolerance: the first single peak stays", {{1000, 500}, {1041, 500}, {1082, 500}}, 11, 3,
         0, 5000, "100"},
        {"the count ends a series", {{1000, 500}, {1030, 500}, {1060, 500}, {1090, 500}}, 2, 3, 0, 5000, "1100"},
        {"a count of 1 still takes a second peak", {{1000, 500}, {1030, 500}, {1060, 500}}, 1, 3, 0, 5000, "110"},
        {"so does a count of 0", {{1000, 500}, {1030, 500}, {1060, 500}}, 0, 3, 0, 5000, "110"},
        {"the taller next peak takes the step", {{1000, 500}, {1025, 300}, {1035, 800}}, 11, 3, 0, 5000, "101"},
        {"outside from and to nothing is kept", {{1000, 500}, {1030, 500}, {2000, 900}}, 11, 3, 900, 1100, "110"},
        {"no positive height sum deletes every peak", {{1000, 0}, {1030, 0}}, 11, 3, 0, 5000, "00"},
        {"a far taller single peak wins", {{1000, 10}, {1030, 10}, {1060, 10}, {2000, 5000}}, 11, 3, 0, 5000,
         "0001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        St_AllelePeakTable table;
        std::vector<St_AllelePeak *> peaks;
        for (const auto &[position, height] : c.peaks) {
            St_AllelePeak *p = table.New();
            p->Position = position;
            p->Height = height;
            peaks.push_back(p);
        }
        // The outcome is read from the Deleted flags; the vector keeps its peaks and their order,
        // so kept has one character for each input peak.
        SelectPeakSeries(peaks, c.count, c.spacing, c.from, c.to);
        std::string kept;
        for (const St_AllelePeak *p : peaks)
            kept += p->Deleted ? '0' : '1';
        EXPECT_EQ(kept, c.kept);
    }
}

} // namespace
