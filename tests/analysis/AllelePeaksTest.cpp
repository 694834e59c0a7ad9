/*
 * Checks how allele peaks are found in a trace and how the resulting list is cleaned.
 * FindAllelePeaks fills parallel vectors of positions and heights, and the other functions take
 * such vectors and shrink them in place. Merging, shoulder removal and dip removal also read the
 * trace, since they depend on the signal between or around the peaks. The traces are synthetic, so
 * the expected positions are known in advance.
 */
#include "analysis/core/AllelePeaks.h"

#include "analysis/SyntheticTraces.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(FindAllelePeaks, FindsKnownPeaksOnTheSizeAxis)
{
    const std::vector<St_TestPeak> peaks{{300, 1200, 4}, {420, 800, 4}, {700, 2500, 4}, {1100, 400, 4}};
    std::vector<int> trace = MakeTrace(1400, peaks, 20);
    // The ripple adds small local ups and downs that must not turn into extra peaks; the count
    // check below would catch them.
    AddRipple(trace, 3);
    std::vector<int> pos, h;
    ASSERT_TRUE(FindAllelePeaks(trace, 0, 1400, pos, h, 10, 60, 5));
    ASSERT_EQ(pos.size(), peaks.size());
    for (size_t k = 0; k < peaks.size(); ++k) {
        // The ripple can shift a top by a point, hence the tolerance. The height is compared with
        // the trace at the position found, not with the nominal peak height.
        EXPECT_NEAR(pos[k], peaks[k].centre, 1) << k;
        EXPECT_EQ(h[k], trace[size_t(pos[k])]);
    }
}

TEST(FindAllelePeaks, SplitTopGivesOneCandidateAtTheDip)
{
    std::vector<int> trace(100, 0);
    // The nine values land on 46 to 54, so the two tops of 900 sit at 49 and 51 with the dip of
    // 860 at 50. The single reported position is the dip itself, not one of the tops.
    const int top[] = {100, 300, 600, 900, 860, 900, 600, 300, 100};
    for (int i = 0; i < 9; ++i)
        trace[46 + i] = top[i];
    std::vector<int> pos, h;
    ASSERT_TRUE(FindAllelePeaks(trace, 0, 100, pos, h, 10, 60, 5));
    EXPECT_EQ(pos, std::vector<int>{50});
}

TEST(FindAllelePeaks, NothingAboveTheMinimum)
{
    // The peak reaches 50, below the minimum of 60 passed to the search.
    const std::vector<int> trace = MakeTrace(400, {{200, 50, 4}}, 0);
    // The vectors start with a stale entry to show that a failed search empties them instead of
    // leaving old results behind.
    std::vector<int> pos{1}, h{1};
    EXPECT_FALSE(FindAllelePeaks(trace, 0, 400, pos, h, 10, 60, 5));
    EXPECT_TRUE(pos.empty());
    EXPECT_FALSE(FindAllelePeaks(std::vector<int>{}, 0, 400, pos, h, 10, 60, 5)) << "empty trace";
    // The 15 points all lie well above the minimum, so it is the length that makes this fail, even
    // though the requested end of 400 runs past the data.
    EXPECT_FALSE(FindAllelePeaks(std::vector<int>(15, 500), 0, 400, pos, h, 10, 60, 5)) << "short trace";
}

TEST(FindAllelePeaks, NarrowSpikeIsNoPeak)
{
    std::vector<int> trace(100, 0);
    // Both points are far above the minimum height, so only the width rule can reject this spike.
    trace[50] = 1000;
    trace[51] = 900;
    std::vector<int> pos, h;
    EXPECT_FALSE(FindAllelePeaks(trace, 0, 100, pos, h, 10, 60, 5)) << "valleys less than 5 points apart";
}

TEST(DropPeaksBelowTopPercent, Table)
{
    struct Case {
        std::vector<int> heights;
        int first, last, percentage, reference;
        std::vector<int> kept;
    };
    // Peaks at 100, 200, ...
    const Case cases[] = {
        {{1000, 40, 800, 60}, 0, 1000, 5, 0, {1000, 60, 800}},      // limit 50 from the tallest
        {{1000, 40, 800, 60}, 0, 1000, 0, 0, {1000, 40, 800, 60}},  // percentage 0: nothing
        {{1000, 40, 800, 60}, 250, 1000, 5, 0, {1000, 40, 800, 60}}, // range 300-400: limit 40
        {{1000, 40, 800, 60}, 0, 1000, 100, 50, {1000, 800, 60}},    // reference place 2: limit 60
        {{1000, 40, 800, 60}, 0, 1000, 100, 0, {1000}},              // reference place 0: limit 1000
        {{40}, 0, 1000, 50, 0, {40}},                                // one peak: nothing
    };
    for (const Case &c : cases) {
        std::vector<int> pos, h = c.heights;
        for (size_t k = 0; k < h.size(); ++k)
            pos.push_back(100 * int(k + 1));
        // The reference selects which peak the percentage is taken from, counting places from 0 in
        // falling order of height. In the fourth case the order is 1000, 800, 60, 40, so place 2
        // is 60, and 100 % of it removes only the 40. In the third case the 40 at position 200
        // lies outside the range and is not judged.
        DropPeaksBelowTopPercent(pos, h, c.first, c.last, c.percentage, c.reference);
        std::vector<int> expected = c.kept;
        // Keep the expected list in position order.
        std::vector<int> inOrder;
        // The table may list the kept heights in any order, since they are sorted back here by
        // walking the input. This relies on distinct heights within a case, because a repeated
        // height would be kept twice.
        for (int hgt : c.heights)
            if (std::find(expected.begin(), expected.end(), hgt) != expected.end())
                inOrder.push_back(hgt);
        EXPECT_EQ(h, inOrder) << c.percentage << " " << c.reference;
    }
}

TEST(MergeClosePeaks, HalfABasePairApartMergeAtTheWeightedCentre)
{
    const std::vector<int> trace = MakeTrace(200, {{100, 1000, 3}, {105, 1000, 3}}, 0);
    std::vector<int> pos{100, 105}, h{trace[100], trace[105]};
    // Equal heights put the weighted centre at 102.5, so either neighbouring point is accepted.
    // The height is then read again from the trace at the merged position, not carried over from
    // one of the two peaks.
    MergeClosePeaks(trace, pos, h, 10);
    ASSERT_EQ(pos.size(), 1u);
    EXPECT_NEAR(pos[0], 102, 1);
    EXPECT_EQ(h[0], trace[size_t(pos[0])]);

    std::vector<int> apart{100, 108}, ha{trace[100], trace[108]};
    MergeClosePeaks(trace, apart, ha, 10);
    EXPECT_EQ(apart.size(), 2u) << "8 points apart stay (D = 7)";
}

TEST(DropShoulderPeaks, ShoulderGoesDeepValleyStays)
{
    // A shoulder whose valley toward the main peak stays above 90 % of it.
    std::vector<int> shoulder = MakeTrace(300, {{150, 2000, 4}, {140, 600, 3}}, 0);
    const int shoulderTop = 139;
    std::vector<int> pos{shoulderTop, 150}, h{shoulder[shoulderTop], shoulder[150]};
    // The return value is the number of peaks left, here 1 of 2.
    EXPECT_EQ(DropShoulderPeaks(shoulder, pos, h, 10), 1);
    EXPECT_EQ(pos, std::vector<int>{150});

    // At 30 points apart with narrow peaks the signal drops deep between them, so the smaller one
    // is a peak of its own and both remain.
    const std::vector<int> separate = MakeTrace(300, {{150, 2000, 3}, {120, 600, 3}}, 0);
    std::vector<int> pos2{120, 150}, h2{separate[120], separate[150]};
    EXPECT_EQ(DropShoulderPeaks(separate, pos2, h2, 10), 2);
}

TEST(DropDipPeaks, PointInTheValleyBetweenTwoPeaksGoes)
{
    const std::vector<int> trace = MakeTrace(300, {{100, 1000, 4}, {130, 1000, 4}}, 30);
    // 115 is the midpoint between the two peaks and has no top of its own, so it stands for a
    // false candidate in the valley.
    std::vector<int> pos{100, 115, 130}, h{trace[100], trace[115], trace[130]};
    DropDipPeaks(trace, pos, h, 10);
    EXPECT_EQ(pos, (std::vector<int>{100, 130}));

    // The same three positions are used again, but now the trace has a real peak at 115. It stays
    // although both neighbours are twice as high, so height alone does not decide.
    std::vector<int> real = MakeTrace(300, {{100, 1000, 4}, {115, 500, 3}, {130, 1000, 4}}, 30);
    std::vector<int> pos2{100, 115, 130}, h2{real[100], real[115], real[130]};
    DropDipPeaks(real, pos2, h2, 10);
    EXPECT_EQ(pos2.size(), 3u);
}
