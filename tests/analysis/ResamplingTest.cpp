#include "analysis/core/Resampling.h"

#include "analysis/SyntheticTraces.h"
#include "analysis/core/PeakFinding.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Points of a standard from 50 to 500 bp at 10 scans per base pair from scan 1000.
std::vector<St_Point> LinearPoints()
{
    std::vector<St_Point> points;
    for (int size = 50; size <= 500; size += 50)
        points.push_back({1000 + 10 * (size - 50), size * 10});
    return points;
}

int TallestIn(const std::vector<int> &trace, int from, int to)
{
    return int(std::max_element(trace.begin() + from, trace.begin() + to) - trace.begin());
}

} // namespace

TEST(ResampleToSizeAxis, PeaksLandOnTheirSizes)
{
    // Peaks at the scans of 120 bp, 275 bp and 30 bp (before the standard).
    const std::vector<int> source = MakeTrace(7000, {{1700, 2000, 4}, {3250, 1500, 4}, {800, 900, 4}});
    for (int method : {SizeAlign_LocalSouthern, SizeAlign_Cubic}) {
        std::vector<int> trace = source;
        ASSERT_TRUE(ResampleToSizeAxis(LinearPoints(), trace, method)) << method;
        EXPECT_NEAR(TallestIn(trace, 1100, 1300), 1200, 1) << method;
        EXPECT_NEAR(TallestIn(trace, 2650, 2850), 2750, 1) << method;
        EXPECT_NEAR(TallestIn(trace, 200, 400), 300, 1) << "extrapolated below the first point";
        EXPECT_NEAR(trace[1200], 2000, 40);
    }
}

TEST(ResampleToSizeAxis, ExtrapolationBeforeScanZeroIsZeroAndTheEndFollowsTheScans)
{
    // 2 scans per tenth: 50 bp at scan 600, 500 bp at scan 9600.
    std::vector<St_Point> points;
    for (int size = 50; size <= 500; size += 50)
        points.push_back({600 + 20 * (size - 50), size * 10});
    std::vector<int> trace(10000, 100);
    ASSERT_TRUE(ResampleToSizeAxis(points, trace, SizeAlign_LocalSouthern));
    // Tenth 200 lies at scan 0; the tenths below it lie before the trace.
    EXPECT_EQ(trace[0], 0);
    EXPECT_EQ(trace[199], 0);
    EXPECT_EQ(trace[200], 100);
    // Tenth 5200 reaches the last scan: the trace ends there with a 0.
    ASSERT_EQ(trace.size(), 5201u);
    EXPECT_EQ(trace.back(), 0);
    EXPECT_EQ(trace[5199], 100);
    EXPECT_EQ(trace[3000], 100);
}

TEST(ResampleToSizeAxis, EveryDyeOfASampleGetsTheSameLength)
{
    const std::vector<St_Point> points = LinearPoints();
    std::vector<int> a = MakeTrace(7000, {{2000, 500, 3}}), b(7000, 0), c = MakeTrace(7000, {{5000, 8000, 5}});
    for (std::vector<int> *t : {&a, &b, &c})
        ASSERT_TRUE(ResampleToSizeAxis(points, *t, SizeAlign_Cubic));
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(a.size(), c.size());
}

TEST(ResampleToSizeAxis, OneAndTwoPoints)
{
    const std::vector<int> source = MakeTrace(3000, {{1000, 1000, 3}});
    std::vector<int> shifted = source;
    EXPECT_FALSE(ResampleToSizeAxis(std::vector<St_Point>{{1000, 1500}}, shifted, 0)) << "one point reports failure";
    EXPECT_EQ(TallestIn(shifted, 0, int(shifted.size())), 1500) << "but shifts the trace";

    std::vector<int> linear = source;
    ASSERT_TRUE(ResampleToSizeAxis(std::vector<St_Point>{{500, 1000}, {2500, 2000}}, linear, 0));
    EXPECT_NEAR(TallestIn(linear, 0, int(linear.size())), 1250, 1);

    std::vector<int> falling = source;
    EXPECT_FALSE(ResampleToSizeAxis(std::vector<St_Point>{{500, 2000}, {2500, 1000}}, falling, 0));
    EXPECT_EQ(falling, source);
}

TEST(ResampleToSizeAxis, FailuresLeaveTheTraceAlone)
{
    const std::vector<int> source = MakeTrace(7000, {{2000, 500, 3}});
    struct Case {
        const char *name;
        std::vector<St_Point> points;
    };
    const Case cases[] = {
        {"no points", {}},
        {"points beyond the trace", {{1000, 500}, {5000, 2500}, {9000, 4500}}},
        {"points before the trace", {{-10, 500}, {5000, 2500}, {6000, 4500}}},
        {"falling sizes", {{1000, 4500}, {2000, 2500}, {3000, 500}}},
        {"all at one scan", {{1000, 500}, {1000, 600}, {1000, 700}}},
    };
    for (const Case &c : cases) {
        std::vector<int> trace = source;
        EXPECT_FALSE(ResampleToSizeAxis(c.points, trace, SizeAlign_Cubic)) << c.name;
        EXPECT_EQ(trace, source) << c.name;
    }
    std::vector<int> tiny(9, 5);
    EXPECT_FALSE(ResampleToSizeAxis(LinearPoints(), tiny, 0)) << "fewer than 10 points";
    std::vector<int> empty;
    EXPECT_FALSE(ResampleToSizeAxis(LinearPoints(), empty, 0));
}

TEST(ClSizeCalibration, OnePreparationServesEveryDye)
{
    const std::vector<St_Point> points = LinearPoints();
    ClSizeCalibration calibration;
    ASSERT_TRUE(calibration.Prepare(points, 7000, SizeAlign_LocalSouthern));
    for (const std::vector<int> &source : {MakeTrace(7000, {{2000, 500, 3}}), MakeTrace(7000, {{5000, 8000, 5}})}) {
        std::vector<int> once = source, direct = source;
        ASSERT_TRUE(calibration.Resample(once));
        ASSERT_TRUE(ResampleToSizeAxis(points, direct, SizeAlign_LocalSouthern));
        EXPECT_EQ(once, direct);
    }
    std::vector<int> otherLength(6999, 1);
    EXPECT_FALSE(calibration.Resample(otherLength));
    EXPECT_EQ(otherLength.size(), 6999u);

    ClSizeCalibration unprepared;
    std::vector<int> trace(7000, 1);
    EXPECT_FALSE(unprepared.Resample(trace));
    EXPECT_FALSE(unprepared.Prepare({}, 7000, 0));
    EXPECT_FALSE(unprepared.Resample(trace));
    EXPECT_EQ(trace, std::vector<int>(7000, 1));
}
