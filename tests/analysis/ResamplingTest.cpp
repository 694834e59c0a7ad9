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

// Fits of a 50-500 bp standard at 1 scan per tenth whose end sizes come out
// a rounding step beside a whole tenth: the size axis still starts at tenth
// 500 on the first point's scan and ends at tenth 5000, on the last of the
// curve's scans (one before the last point's), with the same length for every
// dye.
TEST(ClSizeCalibration, FittedEndsBesideAWholeTenthLandOnIt)
{
    const int tenths[] = {500, 750, 1000, 1390, 1500, 1600, 2000, 2500, 3000, 3400, 3500, 4000, 4500, 4900, 5000};
    struct Case {
        const char *name;
        int scan75, scan100, scan490; // the scans of 75, 100 and 490 bp; the others lie at 1500 + tenths
    };
    const Case cases[] = {
        {"first size 499.99999999999955, last 5000.0000000000009", 2210, 2469, 6405},
        {"first size 499.99999999999955, last 4999.9999999999991", 2210, 2469, 6403},
        {"first size 500.00000000000045, last 5000.0000000000009", 2210, 2465, 6405},
        {"exact fit", 2250, 2500, 6400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<St_Point> points;
        for (const int t : tenths)
            points.push_back({1500 + t, t});
        points[1].x = c.scan75;
        points[2].x = c.scan100;
        points[13].x = c.scan490;
        points[12].x = c.scan490 == 6400 ? 6000 : 5960;
        ClSizeCalibration calibration;
        EXPECT_TRUE(calibration.Prepare(points, 8000, SizeAlign_LocalSouthern));
        // A ramp (each scan holds its number) shows which scan every tenth took.
        std::vector<int> ramp(8000);
        for (int s = 0; s < 8000; ++s)
            ramp[size_t(s)] = s;
        std::vector<std::vector<int>> dyes = {ramp, MakeTrace(8000, {{3000, 900, 4}}), std::vector<int>(8000, 7)};
        bool resampled = true;
        for (std::vector<int> &dye : dyes)
            resampled = calibration.Resample(dye) && resampled;
        EXPECT_TRUE(resampled) << "every dye";
        const std::vector<int> &sized = dyes[0];
        EXPECT_EQ(sized.size(), 6500u) << "tenths 0 to 6498 and the closing 0";
        if (!resampled || sized.size() != 6500u)
            continue;
        for (const std::vector<int> &dye : dyes)
            EXPECT_EQ(dye.size(), sized.size());
        EXPECT_EQ(sized[0], 1500);
        EXPECT_EQ(sized[499], 1999);
        EXPECT_EQ(sized[500], 2000);
        EXPECT_EQ(sized[5000], 6499);
        EXPECT_EQ(sized[5001], 6501);
        EXPECT_EQ(sized[6498], 7998);
        EXPECT_EQ(sized[6499], 0);
    }
}
