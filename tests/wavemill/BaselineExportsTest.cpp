// Baseline removal of the wavemill library.
#include "wavemill/wavemill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// A drifting background (200 rising to 500) with noise of +-15 and Gaussian
// peaks of 1000 every 400 scans.
std::vector<float> DriftWithPeaks(int n)
{
    std::vector<float> v(static_cast<size_t>(n));
    unsigned state = 99;
    for (int i = 0; i < n; ++i) {
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same noise on
        // each run. The remainder is 0 to 30, so the noise runs from -15 to 15.
        state = state * 1103515245u + 12345u;
        const float noise = static_cast<float>((state >> 16) % 31) - 15.0f;
        const int d = i % 400 - 200;
        // 300.0f * i is already a float, so dividing by n loses nothing: halfway through, the
        // background is 200 + 150 = 350. Peaks sit where d is 0, at scans 200, 600, 1000 and so
        // on.
        v[static_cast<size_t>(i)] = 200.0f + 300.0f * i / n + noise + 1000.0f * std::exp(-d * d / 50.0f);
    }
    return v;
}

float Median(std::vector<float> v)
{
    // The vector is taken by value because nth_element reorders it. It must not be empty; for an
    // even count the upper middle value is returned, such as index 2 of 4.
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Median of the scans away from the peaks in [from, to).
float QuietMedian(const std::vector<float> &v, int from, int to)
{
    std::vector<float> quiet;
    // At 30 scans from a top the peak has fallen to 1000 * exp(-18), practically nothing, so only
    // background and noise are left. The range must hold at least one such scan.
    for (int i = from; i < to; ++i)
        if (std::abs(i % 400 - 200) > 30)
            quiet.push_back(v[static_cast<size_t>(i)]);
    return Median(quiet);
}

TEST(BXFragBaseLine, RemovesDriftAndKeepsPeaks)
{
    std::vector<float> v = DriftWithPeaks(6000);
    const std::vector<float> before = v;
    ASSERT_EQ(BXFrag_BaseLine(v.data(), 6000, 0, 30, 1000), 1);
    for (int from = 0; from < 6000; from += 1000)
        EXPECT_NEAR(QuietMedian(v, from, from + 1000), 0.0f, 20.0f) << "scans from " << from;
    // Each height is taken above the quiet scans up to 400 before the top, so a leftover slow
    // drift hardly counts. The first top, 200, has only 200 scans before it, hence the max with 0.
    for (int top = 200; top < 6000; top += 400)
        EXPECT_NEAR(v[static_cast<size_t>(top)] - QuietMedian(v, std::max(0, top - 400), top + 1), 1000.0f, 40.0f)
            << "peak at " << top;
}

TEST(BXFragBaseLine, ScansBeforeTheStartFollowTheShiftOfTheStartScan)
{
    std::vector<float> v = DriftWithPeaks(6000);
    const std::vector<float> before = v;
    ASSERT_EQ(BXFrag_BaseLine(v.data(), 6000, 1000, 30, 1000), 1);
    const float shift = v[1000] - before[1000];
    // With a shift near zero the loop below would also pass if the early scans were simply left
    // alone, so a real shift is required first.
    ASSERT_GT(std::fabs(shift), 0.01f);
    for (int i = 0; i < 1000; ++i)
        ASSERT_FLOAT_EQ(v[static_cast<size_t>(i)], before[static_cast<size_t>(i)] + shift) << "scan " << i;
}

TEST(BXFragBaseLine, ScansBeforeTheStartStayWhenTheStartScanHardlyMoves)
{
    // From the start on the background is 0 with small blips, so every anchor
    // level is 0 and the start scan does not move.
    std::vector<float> v(4000, 500.0f);
    // The blips of 2 on each seventh scan keep this part from being flat, because a flat trace is
    // refused with 0 and would not reach the case tested here.
    for (int i = 500; i < 4000; ++i)
        v[static_cast<size_t>(i)] = i % 7 == 0 ? 2.0f : 0.0f;
    const std::vector<float> before = v;
    ASSERT_EQ(BXFrag_BaseLine(v.data(), 4000, 500, 30, 1000), 1);
    EXPECT_EQ(v, before);
}

TEST(BXFragBaseLine, StartAtOrBeyondTheCountWorksFromScanOne)
{
    // One start equals the count and one lies beyond it. Both must match a run from scan 1
    // exactly, value for value.
    for (int start : {6000, 7000}) {
        std::vector<float> a = DriftWithPeaks(6000), b = a;
        ASSERT_EQ(BXFrag_BaseLine(a.data(), 6000, start, 30, 1000), 1);
        ASSERT_EQ(BXFrag_BaseLine(b.data(), 6000, 1, 30, 1000), 1);
        EXPECT_EQ(a, b) << "start " << start;
    }
}

TEST(BXFragBaseLine, RefusalsLeaveTheTraceUnchanged)
{
    std::vector<float> equalActivity(4097);
    // Neighbouring values always differ by 10, so the pattern 0, 10, 20, 10 is equally restless
    // wherever a window is placed.
    for (size_t i = 0; i < equalActivity.size(); ++i)
        equalActivity[i] = static_cast<float>(std::array<int, 4>{0, 10, 20, 10}[i % 4]);
    std::vector<float> flatWithPeaks(3000, 40.0f);
    for (int c : {500, 1400, 2200})
        for (int d = -3; d <= 3; ++d)
            flatWithPeaks[static_cast<size_t>(c + d)] += 300.0f - 80.0f * std::abs(d);
    struct Case {
        const char *name;
        std::vector<float> trace;
        int start, window;
    } cases[] = {
        {"299 scans from the start", DriftWithPeaks(399), 100, 30},
        {"window below 2", DriftWithPeaks(3000), 0, 1},
        {"flat trace", std::vector<float>(3000, 123.0f), 0, 30},
        {"flat apart from narrow peaks", flatWithPeaks, 0, 30},
        // Every window of 33 scans is equally active, so none is quieter than
        // the median and no anchor exists.
        {"equal activity in every window", equalActivity, 0, 32},
        {"negative start", DriftWithPeaks(3000), -1, 30},
    };
    for (const Case &c : cases) {
        // The call works in place, so each case runs on a copy and the untouched trace remains for
        // the comparison.
        std::vector<float> v = c.trace;
        EXPECT_EQ(BXFrag_BaseLine(v.data(), static_cast<int>(v.size()), c.start, c.window, 1000), 0) << c.name;
        EXPECT_EQ(v, c.trace) << c.name;
    }
    std::vector<float> three = DriftWithPeaks(400);
    const std::vector<float> before = three;
    // 400 - 100 = 300 scans are just enough, while the first case above has 399 - 100 = 299 and is
    // refused.
    EXPECT_EQ(BXFrag_BaseLine(three.data(), 400, 100, 30, 1000), 1) << "exactly 300 scans from the start";
    EXPECT_EQ(BXFrag_BaseLine(nullptr, 400, 0, 30, 1000), 0);
    EXPECT_EQ(BXFrag_BaseLine(three.data(), 0, 0, 30, 1000), 0);
    EXPECT_EQ(BXFrag_BaseLine(three.data(), -4, 0, 30, 1000), 0);
}

TEST(WavemillBaseLine, RemovesTheLowBackground)
{
    std::vector<float> v = DriftWithPeaks(6000);
    ASSERT_EQ(WavemillBaseLine(v.data(), 6000, 30, 0), 1);
    // Only anchors below the trace's median survive: the lower half of the
    // drift is removed, the rest is lowered by the last anchor's level.
    EXPECT_NEAR(QuietMedian(v, 0, 2000), 0.0f, 20.0f);
    for (int top = 200; top < 6000; top += 400)
        EXPECT_GT(v[static_cast<size_t>(top)], 900.0f) << "peak at " << top;
}

TEST(WavemillBaseLine, RefusalsLeaveTheTraceUnchanged)
{
    struct Case {
        const char *name;
        std::vector<float> trace;
        int window;
    } cases[] = {
        {"flat trace: no window below the 90% quantile", std::vector<float>(3000, 50.0f), 30},
        {"shorter than ten windows", DriftWithPeaks(299), 30},
        {"window below 2", DriftWithPeaks(3000), 1},
    };
    for (const Case &c : cases) {
        std::vector<float> v = c.trace;
        EXPECT_EQ(WavemillBaseLine(v.data(), static_cast<int>(v.size()), c.window, 0), 0) << c.name;
        EXPECT_EQ(v, c.trace) << c.name;
    }
    EXPECT_EQ(WavemillBaseLine(nullptr, 3000, 30, 0), 0);
}

} // namespace
