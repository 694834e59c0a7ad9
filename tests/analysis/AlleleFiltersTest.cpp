/*
 * Checks the filters that remove artefact peaks from a list held as two parallel vectors,
 * positions and heights, with positions in tenths of a base pair. The filters edit both vectors in
 * place, so the tests hand them copies or fresh vectors and compare what is left. Most rules weigh
 * a peak against a neighbour at a certain distance, and some act only inside a position range. The
 * last filter also reads the trace, because it can judge peaks by shape as well as by height.
 */
#include "analysis/core/AlleleFilters.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(IsFragmentAnalysisType, Table)
{
    // Types 0, 4 and 6 count as fragment analysis. The calls with -1 and 7 probe just outside the
    // table on both sides.
    const bool expected[] = {true, false, false, false, true, false, true};
    for (int type = 0; type <= 6; ++type)
        EXPECT_EQ(IsFragmentAnalysisType(type), expected[type]) << type;
    EXPECT_FALSE(IsFragmentAnalysisType(-1));
    EXPECT_FALSE(IsFragmentAnalysisType(7));
}

TEST(DropPlusAPeaks, Table)
{
    struct Case {
        const char *name;
        std::vector<int> pos, h;
        std::vector<int> keptPos;
    };
    const Case cases[] = {
        {"left higher: the right goes", {1000, 1010}, {900, 500}, {1000}},
        {"right higher: the left goes", {1000, 1010}, {500, 900}, {1010}},
        {"too far apart", {1000, 1015}, {900, 500}, {1000, 1015}},
        {"run of three, tallest in the middle", {1000, 1010, 1020}, {400, 900, 300}, {1010}},
        {"run of four: pairs walked outward in twos", {1000, 1010, 1020, 1030}, {300, 400, 900, 200},
         {1000, 1020}},
        {"single peaks untouched", {1000, 1100}, {10, 20}, {1000, 1100}},
    };
    for (const Case &c : cases) {
        std::vector<int> pos = c.pos, h = c.h;
        // 1.4 bp is 14 units, so peaks 10 apart pair up and peaks 15 apart do not. In the run of
        // four, the 900 at 1020 removes 1010 and 1030; 1000 then has no partner left and stays,
        // although it was lower than 1010.
        DropPlusAPeaks(pos, h, 1.4f);
        EXPECT_EQ(pos, c.keptPos) << c.name;
        EXPECT_EQ(pos.size(), h.size());
    }
}

TEST(DropRepeatStutter, LeftStutterOfATetranucleotideAllele)
{
    // The fractions are raised to the repeat length, 4 here, which makes the right limit 0.4^4 =
    // 0.0256, far stricter than the left one.
    const float left = std::pow(0.9f, 4), right = std::pow(0.4f, 4);
    struct Case {
        int stutterHeight;
        size_t kept;
    };
    // 0.9^4 = 0.656: 60 % of the allele is stutter, 70 % is not.
    for (const Case &c : {Case{600, 1}, Case{700, 2}}) {
        // 1960 lies 40 units, or 4 bp, below 2000: exactly one repeat, so it is a candidate for
        // left stutter.
        std::vector<int> pos{1960, 2000}, h{c.stutterHeight, 1000};
        DropRepeatStutter(pos, h, 0, 10000, 4, left, right);
        EXPECT_EQ(pos.size(), c.kept) << c.stutterHeight;
        EXPECT_EQ(pos.back(), 2000);
    }
    // Outside the range the stutter stays.
    std::vector<int> pos{1960, 2000}, h{600, 1000};
    // The range now starts at 1980, so the peak at 1960 is spared although 600 is under the limit
    // of 656.
    DropRepeatStutter(pos, h, 1980, 10000, 4, left, right);
    EXPECT_EQ(pos.size(), 2u);
}

TEST(DropRepeatStutter, RightStutterAndChains)
{
    // For a repeat of two the limits are 0.81 on the left and 0.16 on the right, so a right peak
    // at 10 % of the allele falls.
    const float left = 0.9f * 0.9f, right = 0.4f * 0.4f;
    // Right stutter one dinucleotide repeat above the allele, at 10 %.
    std::vector<int> pos{2000, 2020}, h{1000, 100};
    DropRepeatStutter(pos, h, 0, 10000, 2, left, right);
    EXPECT_EQ(pos, std::vector<int>{2000});

    // A chain 2000 < 2020 < 2040 rising: 2000 and 2020 are left stutter of the next.
    std::vector<int> chain{2000, 2020, 2040}, hc{300, 600, 1000};
    // 300 of 600 is 0.5 and 600 of 1000 is 0.6, both under 0.81. The peak at 2000 goes even though
    // 2020, its parent, is stutter itself.
    DropRepeatStutter(chain, hc, 0, 10000, 2, left, right);
    EXPECT_EQ(chain, std::vector<int>{2040});

    // Off the repeat grid by more than 0.5 bp: no chain.
    std::vector<int> off{2000, 2026}, ho{300, 1000};
    // 26 units miss the 20 of one repeat by 6, more than the 5 allowed, so the height ratio of 0.3
    // does not matter.
    DropRepeatStutter(off, ho, 0, 10000, 2, left, right);
    EXPECT_EQ(off.size(), 2u);
}

TEST(DropStutterInWindow, Table)
{
    struct Case {
        const char *name;
        std::vector<int> pos, h;
        int low, high;
        std::vector<int> keptPos;
    };
    const Case cases[] = {
        {"small peak right of a large one", {1000, 1020}, {1000, 300}, 0, 5000, {1000}},
        {"right peak above the right fraction", {1000, 1020}, {1000, 500}, 0, 5000, {1000, 1020}},
        {"small peak left of a large one", {1000, 1020}, {800, 1000}, 0, 5000, {1020}},
        {"beyond the window", {1000, 1040}, {1000, 100}, 0, 5000, {1000, 1040}},
        {"outside the range", {1000, 1020}, {1000, 300}, 1010, 5000, {1000, 1020}},
    };
    for (const Case &c : cases) {
        std::vector<int> pos = c.pos, h = c.h;
        // The window is 30 units, with fractions 0.9 for a peak left of a larger one and 0.4 for
        // one on its right. So 800 of 1000 goes on the left, while 500 of 1000 stays on the right.
        DropStutterInWindow(pos, h, c.low, c.high, 30, 0.9f, 0.4f);
        EXPECT_EQ(pos, c.keptPos) << c.name;
    }
}

TEST(DropWeakNeighbourPeaks, HeightsAndSharpness)
{
    std::vector<int> trace(3000, 0);
    // Draws a three-point spike whose side points have half the height. It writes one point to
    // each side, so the position must not be the first or last of the trace.
    auto spike = [&](int at, int height) {
        trace[at] = height;
        trace[at - 1] = trace[at + 1] = height / 2;
    };
    spike(1000, 1000);
    spike(1030, 200);  // below 25 % of its neighbour
    spike(1200, 300);
    spike(1240, 1000); // 300 is 30 %: stays
    spike(2000, 100);  // alone
    std::vector<int> pos{1000, 1030, 1200, 1240, 2000}, h{1000, 200, 300, 1000, 100};
    std::vector<int> p1 = pos, h1 = h;
    // With a reach of 50 and a limit of 25 %, 200 beside 1000 is 20 % and goes. The lone peak at
    // 2000 has no neighbour in reach, so its low height does not count against it.
    DropWeakNeighbourPeaks(p1, h1, trace, 50, 25, true);
    EXPECT_EQ(p1, (std::vector<int>{1000, 1200, 1240, 2000}));

    // By sharpness the broad 300 peak counts for less than its height.
    for (int i = 1190; i <= 1210; ++i)
        trace[i] = 300 - std::abs(i - 1200) * 5;
    std::vector<int> p2 = pos, h2 = h;
    // The flag false compares sharpness. The reshaped peak falls only from 300 to 295 beside its
    // top, while its neighbour falls from 1000 to 500, so it now drops out at an unchanged height.
    DropWeakNeighbourPeaks(p2, h2, trace, 50, 25, false);
    EXPECT_EQ(p2, (std::vector<int>{1000, 1240, 2000}));
}
