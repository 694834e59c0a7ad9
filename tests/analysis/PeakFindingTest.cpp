#include "analysis/core/PeakFinding.h"

#include "analysis/SyntheticTraces.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FindPeaks, PlateauCountsOnceAtItsFirstPoint)
{
    const std::vector<int> trace{0, 0, 1, 5, 9, 9, 4, 1, 0, 3, 7, 2, 0, 0};
    std::vector<int> pos, h;
    ASSERT_TRUE(FindPeaks(trace, 0, 100, pos, h, 2));
    EXPECT_EQ(pos, (std::vector<int>{4, 10}));
    EXPECT_EQ(h, (std::vector<int>{9, 7}));
    EXPECT_TRUE(FindPeaks(trace, 0, 100, pos, h, 8));
    EXPECT_EQ(pos, (std::vector<int>{4}));
    EXPECT_FALSE(FindPeaks(trace, 0, 100, pos, h, 9)) << "the minimum is exclusive";
    EXPECT_TRUE(pos.empty());
}

TEST(FindPeaks, RangeIsClampedAwayFromTheEnds)
{
    const std::vector<int> trace{0, 9, 0, 0, 0, 0, 9, 0};
    std::vector<int> pos, h;
    EXPECT_FALSE(FindPeaks(trace, -10, 100, pos, h, 0)) << "peaks at 1 and length - 2 lie outside";
    EXPECT_FALSE(FindPeaks(std::vector<int>{}, 0, 100, pos, h, 0));
    EXPECT_FALSE(FindPeaks(std::vector<int>{5}, 0, 100, pos, h, 0));
}

TEST(FindPeaksByPercent, ReferenceIsTheThirdHighestOrTheMiddle)
{
    struct Case {
        std::vector<int> heights;
        float percent;
        std::vector<int> kept;
    };
    const Case cases[] = {
        {{100, 40}, 50, {100, 40}},        // two peaks: the second-highest is the reference
        {{100, 60, 30, 5}, 50, {100, 60, 30}},
        {{100, 60, 30, 5}, 0, {100, 60, 30, 5}},
        {{20}, 100, {20}},
    };
    for (const Case &c : cases) {
        std::vector<int> trace(5, 0);
        for (int hgt : c.heights) {
            trace.push_back(hgt);
            trace.insert(trace.end(), 4, 0);
        }
        std::vector<int> pos, h;
        ASSERT_TRUE(FindPeaksByPercent(trace, 0, int(trace.size()), pos, h, 0, c.percent));
        EXPECT_EQ(h, c.kept);
    }
}

TEST(PeakArea, SpikeOnZeroBaseline)
{
    std::vector<int> trace(40, 0);
    trace[20] = 1000;
    EXPECT_FLOAT_EQ(PeakArea(trace, 20, 14, 26, 0.2f), 1000.0f);
    EXPECT_FLOAT_EQ(PeakArea(trace, 45, 14, 26, 0.2f), 0.0f) << "position beyond the trace";
}

TEST(PeakArea, GaussianAreaIsItsIntegral)
{
    const std::vector<int> trace = MakeTrace(200, {{100, 1000, 4}});
    // Above 20 % of the height a Gaussian holds erf(1.794 / sqrt 2) of its area.
    const double full = 1000 * 4 * std::sqrt(2 * M_PI);
    EXPECT_NEAR(PeakArea(trace, 100, 80, 120, 0.2f), full * std::erf(1.794 / std::sqrt(2.0)), 0.03 * full);
}

TEST(EdgeSliceArea, Table)
{
    EXPECT_FLOAT_EQ(EdgeSliceArea(10, 10, 5), -1.0f);
    EXPECT_FLOAT_EQ(EdgeSliceArea(30, 40, 20), -1.0f);
    // Crossing at level 20 between 10 and 40: (40 + 20) / 2 x (40 - 20) / 30.
    EXPECT_FLOAT_EQ(EdgeSliceArea(10, 40, 20), 20.0f);
}

TEST(PoissonUpperTail, IntegerArgumentsGiveTheTail)
{
    EXPECT_NEAR(PoissonUpperTail(1.7, 0), 1.0, 1e-6);
    EXPECT_NEAR(PoissonUpperTail(1.7, 2), 1.0 - std::exp(-1.7) * 2.7, 1e-6);
    EXPECT_EQ(PoissonUpperTail(1.7, -1.5), -1.0);
    EXPECT_DOUBLE_EQ(Factorial(5), 120.0);
}

TEST(ScorePeaks, EdgeAndFlatCases)
{
    std::vector<float> scores, probs;
    std::vector<int> flat(100, 7);
    ScorePeaks(flat, 0, 99, std::vector<int>{30, 60}, scores, probs);
    EXPECT_EQ(scores, (std::vector<float>{1.0f, 1.0f}));

    std::vector<int> trace = MakeTrace(300, {{3, 800, 2}, {150, 800, 3}, {296, 800, 2}}, 50);
    AddRipple(trace, 4);
    ScorePeaks(trace, 0, 299, std::vector<int>{3, 150, 296}, scores, probs);
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(probs.size(), 3u);
    EXPECT_FLOAT_EQ(scores[0], 1.0f);
    EXPECT_FLOAT_EQ(scores[2], 1.0f);
    EXPECT_GT(scores[1], 20.0f);
    EXPECT_GT(probs[1], 0.99f);

    ScorePeaks(trace, 0, 299, std::vector<int>{}, scores, probs);
    EXPECT_EQ(scores.size(), 3u) << "an empty list changes nothing";
}

TEST(ScorePeaks, TallerPeaksScoreHigherAndAValleyScoresNothing)
{
    std::vector<int> trace = MakeTrace(600, {{100, 60, 3}, {250, 300, 3}, {400, 3000, 3}}, 500);
    // A dip below the baseline.
    for (int i = 530; i <= 550; ++i)
        trace[i] -= int(400 * std::exp(-0.5 * ((i - 540) / 3.0) * ((i - 540) / 3.0)));
    AddRipple(trace, 5);
    std::vector<float> scores, probs;
    ScorePeaks(trace, 0, 599, std::vector<int>{100, 250, 400, 540}, scores, probs);
    EXPECT_LT(scores[0], scores[1]);
    EXPECT_LT(scores[1], scores[2]);
    EXPECT_LE(scores[2], 500.0f);
    EXPECT_FLOAT_EQ(scores[3], 0.0f);
}

TEST(FindPeakBounds, TriangleBoundsAtItsFoot)
{
    std::vector<int> trace(100, 0);
    for (int i = 0; i <= 10; ++i) {
        trace[50 - i] = 100 - 10 * i;
        trace[50 + i] = 100 - 10 * i;
    }
    std::vector<int> starts, ends;
    FindPeakBounds(trace, std::vector<int>{50}, starts, ends, 3, 30);
    EXPECT_EQ(starts[0], 40);
    EXPECT_EQ(ends[0], 60);

    // Neighbour within the margin: the midpoint rule.
    FindPeakBounds(trace, std::vector<int>{50, 52}, starts, ends, 3, 30);
    EXPECT_EQ(ends[0], (49 + 50 + 3) / 2);

    // A peak on the last point reads nothing beyond the trace.
    FindPeakBounds(trace, std::vector<int>{99}, starts, ends, 3, 30);
    EXPECT_LE(ends[0], 99 + 3);
}

TEST(EstimatePeakSigma, GaussianAndIgnoredPoints)
{
    std::vector<float> xs, ys;
    for (int i = -10; i <= 10; ++i) {
        xs.push_back(float(i));
        ys.push_back(1000.0f * std::exp(-0.5f * float(i * i) / 9.0f));
    }
    EXPECT_NEAR(EstimatePeakSigma(xs.data(), ys.data(), int(xs.size()), 0.0f, 1000.0f), 3.0f, 0.01f);
    // Points left of the centre and at or above the height carry nothing.
    std::vector<float> xs2 = xs, ys2 = ys;
    ys2[3] = 5000.0f;  // left of the centre
    ys2[12] = 1000.0f; // right of the centre, at the height
    EXPECT_NEAR(EstimatePeakSigma(xs2.data(), ys2.data(), int(xs2.size()), 0.0f, 1000.0f), 3.0f, 0.01f);
    EXPECT_EQ(EstimatePeakSigma(xs.data(), ys.data(), int(xs.size()), 0.0f, 0.0f), -1.0f);
    EXPECT_EQ(EstimatePeakSigma(xs.data(), ys.data(), 1, 0.0f, 1000.0f), -1.0f);
    EXPECT_EQ(EstimatePeakSigma(xs.data(), ys.data(), 11, 0.0f, 1000.0f), -1.0f) << "nothing right of the centre";
}

TEST(RemoveClosePeaks, Table)
{
    struct Case {
        std::vector<int> pos, h;
        int distance;
        std::vector<int> keptPos;
    };
    const Case cases[] = {
        {{10, 14, 30}, {50, 50, 20}, 5, {14, 30}},     // equal heights: the earlier goes
        {{10, 14, 30}, {80, 50, 20}, 5, {10, 30}},     // the lower later one goes
        {{10, 13, 16}, {80, 50, 90}, 5, {10, 16}},     // 16 lies 6 points from 10
        {{10, 20, 30}, {1, 2, 3}, 5, {10, 20, 30}},
        {{}, {}, 5, {}},
    };
    for (const Case &c : cases) {
        std::vector<int> pos = c.pos, h = c.h;
        RemoveClosePeaks(pos, h, c.distance);
        EXPECT_EQ(pos, c.keptPos);
        EXPECT_EQ(pos.size(), h.size());
    }
}

TEST(GetPercentile, SortsInPlace)
{
    std::vector<float> v{5, 1, 4, 2, 3};
    EXPECT_FLOAT_EQ(GetPercentile(v, 50), 3.0f);
    EXPECT_EQ(v, (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(GetPercentile(v, 0), 1.0f);
    EXPECT_FLOAT_EQ(GetPercentile(v, 99), 5.0f);
    std::vector<float> two{7, 3};
    EXPECT_FLOAT_EQ(GetPercentile(two, 50), 7.0f) << "the upper median of two";
    std::vector<float> none;
    EXPECT_FLOAT_EQ(GetPercentile(none, 50), 0.0f);
}

TEST(EstimateSlopeSignalToNoise, CleanPeakStandsOutOfTheRipple)
{
    std::vector<int> trace = MakeTrace(800, {{200, 2000, 3}, {600, 60, 3}}, 100);
    AddRipple(trace, 6);
    std::vector<float> ratios;
    std::vector<int> starts, ends;
    EstimateSlopeSignalToNoise(trace, 0, 799, std::vector<int>{200, 600}, ratios, starts, ends, 250, 10);
    ASSERT_EQ(ratios.size(), 2u);
    EXPECT_GT(ratios[0], 10 * ratios[1]);
    EXPECT_LT(starts[0], 200);
    EXPECT_GT(ends[0], 200);
    EXPECT_GE(starts[0], 190);
    EXPECT_LE(ends[0], 210);
}

TEST(MinimumPeakScore, PerAnalysisType)
{
    for (int type = 0; type <= 6; ++type) {
        const float expected = type == 0 || type == 6 ? -std::log10(0.8173f) : 0.05f;
        EXPECT_FLOAT_EQ(MinimumPeakScore(type), expected) << type;
    }
    EXPECT_NEAR(MinimumPeakScore(0), 0.0876f, 1e-4f);
}
