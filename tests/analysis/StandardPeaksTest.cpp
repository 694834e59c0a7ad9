/*
 * Checks how size-standard peaks are found, filtered, judged for signal and centred, and how a
 * flat top is matched to a peak in another dye. Each test builds its own trace from Gaussian peaks
 * at known scans, so the expected positions follow from the input. Positions and heights travel in
 * two parallel vectors that the functions under test change in place. No state passes between the
 * tests, so they can run in any order.
 */
#include "analysis/core/StandardPeaks.h"

#include "analysis/core/PeakFinding.h"

#include "analysis/SizingFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The tolerance is inclusive: with scan 900 and tolerance 2, the positions 898 to 902 count. An
// empty list gives false.
bool Near(const std::vector<int> &positions, int scan, int tolerance)
{
    for (int p : positions)
        if (std::abs(p - scan) <= tolerance)
            return true;
    return false;
}

} // namespace

// Heights cycle through 1500, 1800 and 2100 on a baseline of 40 with a ripple of up to 8 either
// way. The count of exactly 16 shows that no ripple maximum is taken for a fragment.
TEST(FindStandardPeaks, FindsEveryFragmentOfACleanTrace)
{
    const St_StandardTrace st = MakeStandardTrace(StandardSizes16());
    std::vector<int> pos, h;
    ASSERT_TRUE(FindStandardPeaks(st.trace, 0, int(st.trace.size()), pos, h, 16));
    EXPECT_EQ(pos.size(), 16u);
    for (int scan : st.scans)
        EXPECT_TRUE(Near(pos, scan, 1)) << scan;
}

TEST(FindStandardPeaks, WeakRunLowersTheThreshold)
{
    std::vector<St_TestPeak> peaks;
    // Twelve peaks from scan 1000 to 5400, each just 150 high on a zero baseline.
    for (int k = 0; k < 12; ++k)
        peaks.push_back({1000.0 + 400 * k, 150, 3});
    std::vector<int> trace = MakeTrace(7000, peaks, 0);
    std::vector<int> pos, h;
    ASSERT_TRUE(FindStandardPeaks(trace, 0, 7000, pos, h, 12));
    EXPECT_EQ(pos.size(), 12u);
}

TEST(FindStandardPeaks, SplitTopsMergeOnlyWhenClose)
{
    std::vector<St_TestPeak> peaks;
    for (int k = 0; k < 8; ++k)
        peaks.push_back({1000.0 + 400 * k, 1000, 2});
    // Two equal tops 8 scans apart, and two 12 scans apart.
    peaks.push_back({4400, 1000, 1.5});
    // Midway between these tops the signal falls to about 57 of 1000, so they are two real maxima
    // and distance has to merge them.
    peaks.push_back({4408, 1000, 1.5});
    peaks.push_back({5000, 1000, 1.5});
    peaks.push_back({5012, 1000, 1.5});
    const std::vector<int> trace = MakeTrace(7000, peaks, 0);
    std::vector<int> pos, h;
    ASSERT_TRUE(FindStandardPeaks(trace, 0, 7000, pos, h, 12));
    int near8 = 0, near12 = 0;
    for (int p : pos) {
        // Each comparison adds 0 or 1, so the counters hold the number of peaks reported around
        // each pair.
        near8 += p >= 4398 && p <= 4410;
        near12 += p >= 4998 && p <= 5014;
    }
    EXPECT_EQ(near8, 1);
    EXPECT_EQ(near12, 2);
}

TEST(FindStandardPeaks, TallPrimerPeakGoesNotItsNeighbour)
{
    // The primer peak is ten times as high as the fragments, and the first fragment lies 60 scans
    // after it. Dropping the wrong one of the two would lose a fragment.
    std::vector<St_TestPeak> peaks{{900, 15000, 3}};
    for (int k = 0; k < 12; ++k)
        peaks.push_back({960.0 + 400 * k, 1500, 3});
    const std::vector<int> trace = MakeTrace(7000, peaks, 0);
    std::vector<int> pos, h;
    ASSERT_TRUE(FindStandardPeaks(trace, 0, 7000, pos, h, 12));
    EXPECT_FALSE(Near(pos, 900, 2));
    EXPECT_TRUE(Near(pos, 960, 2));
    EXPECT_EQ(pos.size(), 12u);
}

TEST(FindStandardPeaks, BadInput)
{
    // Both vectors start with an old value, so the calls also meet output lists that are not
    // empty.
    std::vector<int> pos{5}, h{5};
    EXPECT_FALSE(FindStandardPeaks(std::vector<int>{}, 0, 100, pos, h, 16)) << "empty trace";
    EXPECT_FALSE(FindStandardPeaks(std::vector<int>(5000, 100), 0, 5000, pos, h, 16)) << "no peaks";
    const std::vector<int> one = MakeTrace(5000, {{2500, 1000, 3}});
    EXPECT_FALSE(FindStandardPeaks(one, 0, 5000, pos, h, 16)) << "one peak";
    EXPECT_FALSE(FindStandardPeaks(one, 4000, 100, pos, h, 16)) << "empty range";
}

TEST(FilterStandardPeaks, KeepsAtMostThreePerEnabledSize)
{
    std::vector<St_TestPeak> peaks;
    for (int k = 0; k < 20; ++k)
        peaks.push_back({500.0 + 200 * k, 1000.0 + 10 * k, 3});
    const std::vector<int> trace = MakeTrace(5000, peaks, 0);
    std::vector<int> pos, h;
    for (const St_TestPeak &p : peaks) {
        pos.push_back(int(p.centre));
        h.push_back(trace[size_t(p.centre)]);
    }
    // The return value is the number removed: 20 candidates against 3 x 5 = 15 allowed gives 5.
    // The lowest stand at scans 500 to 1300, so the list then starts at 1500.
    EXPECT_EQ(FilterStandardPeaks(trace, pos, h, 5), 5);
    ASSERT_EQ(pos.size(), 15u);
    EXPECT_EQ(pos.front(), 1500) << "the five lowest went";
    std::vector<int> none;
    EXPECT_EQ(FilterStandardPeaks(trace, none, h, 5), 0);
}

TEST(FilterStandardPeaks, DropsFlatCandidates)
{
    std::vector<int> trace = MakeTrace(6000, {{3000, 1000, 3}, {4000, 1000, 3}, {5000, 1000, 3}}, 0);
    // A point on a broad plateau: no drop and no prominence within its bounds.
    for (int i = 1900; i <= 2100; ++i)
        trace[size_t(i)] = 800;
    trace[2000] = 801;
    std::vector<int> pos{2000, 3000, 4000, 5000}, h{801, trace[3000], trace[4000], trace[5000]};
    // Three sizes allow nine candidates, so the limit on their number cannot remove any of these
    // four. The one that goes is dropped for its shape.
    EXPECT_EQ(FilterStandardPeaks(trace, pos, h, 3), 1);
    EXPECT_EQ(pos, (std::vector<int>{3000, 4000, 5000}));
}

TEST(HasEnoughStandardSignal, CleanPeaksAgainstNoise)
{
    const St_StandardTrace st = MakeStandardTrace(StandardSizes16());
    std::vector<int> positions;
    for (int s : st.scans)
        positions.push_back(s);
    EXPECT_TRUE(HasEnoughStandardSignal(st.trace, 0, int(st.trace.size()), positions));

    // The ripple spans 70 to 130 and has a maximum every five or six scans, which gives plenty of
    // false peaks.
    std::vector<int> noise(12000, 100);
    AddRipple(noise, 30);
    std::vector<int> pos, h;
    FindPeaks(noise, 0, 12000, pos, h, 0);
    std::vector<int> spread;
    // Takes about 40 maxima spread over the whole trace. The step is an integer division, so at
    // least 40 maxima are needed for it to be above 0.
    for (size_t k = 0; k < pos.size(); k += pos.size() / 40)
        spread.push_back(pos[k]);
    EXPECT_FALSE(HasEnoughStandardSignal(noise, 0, 12000, spread));
    EXPECT_FALSE(HasEnoughStandardSignal(std::vector<int>{}, 0, 0, std::vector<int>{}));
}

TEST(RefineStandardPeakCentres, MovesPointsOntoTheirPeaks)
{
    const std::vector<int> trace = MakeTrace(3000, {{3, 2000, 4}, {1000, 2000, 4}, {1500, 2000, 4}, {2000, 2000, 4}});
    // The second and third points start two scans off, one on each side of its peak; the last is
    // already centred and must not move.
    std::vector<St_Point> points{{3, 350}, {998, 1000}, {1502, 1500}, {2000, 2000}};
    RefineStandardPeakCentres(trace, points);
    EXPECT_EQ(points[0].x, 3) << "a peak cut off by the trace start stays";
    EXPECT_EQ(points[1].x, 1000);
    EXPECT_EQ(points[2].x, 1500);
    EXPECT_EQ(points[3].x, 2000);
    std::vector<St_Point> none;
    RefineStandardPeakCentres(trace, none);
    EXPECT_TRUE(none.empty());
}

TEST(HasCrossDyePeakAtFlatTop, PullUpExplainsTheMissingTop)
{
    std::vector<std::vector<int>> channels(2);
    channels[0] = MakeTrace(400, {{200, 6000, 12}});
    for (int i = 190; i <= 210; ++i)
        channels[0][size_t(i)] = 3000; // flat top of a peak that should reach 5000
    // The flat top lacks 5000 - 3000 = 2000. A peak of 2500 in the other dye covers that, while
    // the 1000 tried next does not.
    channels[1] = MakeTrace(400, {{200, 2500, 2}});
    EXPECT_TRUE(HasCrossDyePeakAtFlatTop(channels, 0, 190, 210, 5000));
    channels[1] = MakeTrace(400, {{200, 1000, 2}});
    EXPECT_FALSE(HasCrossDyePeakAtFlatTop(channels, 0, 190, 210, 5000)) << "too small";
    // The height would do, but scan 260 is 50 scans past the end of the flat top.
    channels[1] = MakeTrace(400, {{260, 2500, 2}});
    EXPECT_FALSE(HasCrossDyePeakAtFlatTop(channels, 0, 190, 210, 5000)) << "elsewhere";
    EXPECT_FALSE(HasCrossDyePeakAtFlatTop(channels, 3, 190, 210, 5000)) << "no such dye";
}
