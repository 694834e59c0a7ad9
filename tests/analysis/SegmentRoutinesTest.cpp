#include "analysis/core/SegmentRoutines.h"

#include <gtest/gtest.h>

TEST(FindLowestBetween, Table)
{
    const std::vector<int> v{50, 40, 5, 30, 20, 60, 10, 45};
    struct Case {
        int start, low, high, distance;
        bool backward;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 100, 8, false, 2},  // lowest in the band going forward
        {0, 6, 100, 8, false, 6},  // 5 lies outside the band
        {7, 0, 100, 8, true, 2},   // backward
        {7, 0, 100, 2, true, 6},   // backward, short reach
        {6, 0, 100, 8, false, 6},  // nothing lower than the start
        {0, 0, 100, 2, false, 1},  // forward reach excludes start + distance
        {3, 25, 45, 4, false, 3},  // only the start lies in the band
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindLowestBetween(v, c.start, c.low, c.high, c.distance, c.backward), c.expected)
            << c.start << " " << c.distance;
    EXPECT_EQ(FindLowestAfter(v, 0, 0, 100, 8), 2);
    EXPECT_EQ(FindLowestBetween(v, 20, 0, 100, 8, true), 20) << "start outside the values";
}

TEST(HasNoDominantEarlyValue, Table)
{
    struct Case {
        std::vector<int> values;
        int level, count;
        bool expected;
    };
    const Case cases[] = {
        {{100, 90, 80, 85, 70, 60}, 50, 16, true},
        {{300, 90, 80, 85, 70, 60}, 50, 16, false}, // the first value dwarfs its partner
        {{30, 300, 80, 85, 70, 60}, 50, 16, false}, // a value below the level is skipped
        {{300, 20, 20, 20, 20, 20}, 50, 16, true},  // no partner: compared with itself
        {{}, 50, 16, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HasNoDominantEarlyValue(c.values, c.level, c.count), c.expected);
}

TEST(PickSegmentMaxima, PeaksOnlyInTheFirstHalf)
{
    std::vector<int> trace(1000, 0);
    const std::vector<int> positions{100, 120, 300, 320, 900};
    const std::vector<int> heights{50, 80, 70, 70, 10};
    St_SegmentMaxima out;
    ASSERT_TRUE(PickSegmentMaxima(trace, positions, heights, out, 4));
    // Step 200: range 0 .. 999, segment width 249.
    EXPECT_EQ(out.segmentWidth, 249);
    EXPECT_EQ(out.segments, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(out.peakIndices, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(out.heights, (std::vector<int>{80, 70, 10}));
    EXPECT_EQ(out.positions, (std::vector<int>{120, 300, 900}));
    EXPECT_EQ(out.peakCounts, (std::vector<int>{2, 2, 1}));
    EXPECT_EQ(out.meanHeights, (std::vector<int>{65, 70, 10}));

    EXPECT_FALSE(PickSegmentMaxima(trace, std::vector<int>{100}, std::vector<int>{5}, out, 4)) << "one peak";
    EXPECT_FALSE(PickSegmentMaxima(trace, positions, heights, out, 0)) << "no segments";
}
