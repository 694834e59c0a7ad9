// Colour cross-talk correction of the wavemill library.
#include "wavemill/wavemill.h"

#include "SyntheticTraces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace wavemill_test;

// Adds peaks to v with pull-up into u: measured 5 scans from each top, u
// rises by leftRatio of the peak's rise and falls by rightRatio of its fall.
// With unequal ratios the pull-up's right flank is offset by (left - right) x
// height up to 5 scans after the top, the offset fading out over 20 scans.
void AddPeaks(std::vector<float> &v, std::vector<float> *u, const std::vector<int> &at, float leftRatio,
              float rightRatio)
{
    // The index into at also picks the height, so a list holding a single scan gets Height(0).
    // Each entry must lie at least 30 scans inside both vectors, since at[i] + d becomes an index
    // without a range check.
    for (size_t i = 0; i < at.size(); ++i) {
        const float h = Height(static_cast<int>(i));
        for (int d = -30; d <= 30; ++d) {
            const size_t z = static_cast<size_t>(at[i] + d);
            const float p = h * Gauss(d);
            v[z] += p;
            if (u == nullptr)
                continue;
            // With ratios 0.3 and 0.1 and a height of 1000, the offset is 200 up to d = 5, 100 at
            // d = 15 and 0 from d = 25 on. It keeps u continuous over the top: the left flank ends
            // at 300 and the right one starts near 100 + 200.
            const float fade = d <= 5 ? 1.0f : std::max(0.0f, 1.0f - static_cast<float>(d - 5) / 20.0f);
            (*u)[z] += d <= 0 ? leftRatio * p : rightRatio * p + (leftRatio - rightRatio) * h * fade;
        }
    }
}

TEST(BXFragRefineMatrix, RemovesPullUpFromTheOtherChannel)
{
    std::vector<float> a = Noise(1), b = Noise(2);
    const std::vector<int> at = PeakScans(300, 25);
    AddPeaks(a, &b, at, 0.2f, 0.2f);
    // Copied once the pull-up is in, so b0 still contains it and b0 - 0.2 * a0 is what a full
    // correction leaves behind.
    const std::vector<float> a0 = a, b0 = b;
    float *channels[] = {a.data(), b.data()};
    ASSERT_EQ(BXFrag_RefineMatrix(channels, 2, kScans, 0, 10, 10, 1), 1);
    for (size_t i = 0; i < at.size(); ++i) {
        const size_t s = static_cast<size_t>(at[i]);
        EXPECT_NEAR(a[s], a0[s], 1.0f) << "own peak at " << s;
        // Where a0 is 1000, b has to drop by 200, give or take 20, and the remainder has to stay
        // within 30 of zero.
        EXPECT_NEAR(b[s], b0[s] - 0.2f * a0[s], 0.02f * a0[s]) << "pull-up at " << s;
        EXPECT_LT(std::fabs(b[s]), 0.03f * a0[s]) << "pull-up at " << s;
    }
}

TEST(BXFragRefineMatrix, CombinesLeftAndRightRatios)
{
    // The first two cases expect no correction at all, although both flanks leak. The last two
    // expect the mean of the flanks, for example (0.05 + 0.12) / 2 = 0.085.
    struct Case {
        float left, right, combined;
    } cases[] = {{0.3f, 0.1f, 0.0f}, {0.3f, 0.12f, 0.0f}, {0.05f, 0.12f, 0.085f}, {0.2f, 0.25f, 0.225f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << c.left << ", right " << c.right);
        std::vector<float> a = Noise(3), b = Noise(4);
        AddPeaks(a, &b, PeakScans(300, 25), c.left, c.right);
        const std::vector<float> a0 = a, b0 = b;
        float *channels[] = {a.data(), b.data()};
        ASSERT_EQ(BXFrag_RefineMatrix(channels, 2, kScans, 0, 10, 10, 0), 1);
        // Sampling every 37th scan covers flanks and gaps as well as tops, so the same ratio has
        // to be subtracted along the whole trace. Where a0 is 1000 the tolerance is 3.01, which
        // pins the applied ratio to about 0.003.
        for (int z = 0; z < kScans; z += 37)
            ASSERT_NEAR(b[static_cast<size_t>(z)], b0[static_cast<size_t>(z)] - c.combined * a0[static_cast<size_t>(z)],
                        0.003f * std::fabs(a0[static_cast<size_t>(z)]) + 0.01f)
                << "scan " << z;
        for (size_t z = 0; z < a.size(); ++z)
            ASSERT_NEAR(a[z], a0[z], 1e-4f * std::fabs(a0[z]) + 1e-4f) << "scan " << z;
    }
}

TEST(BXFragRefineMatrix, LeakageThatGrowsWithDistanceFailsTheDyeOrderCheck)
{
    // Channel 0 leaks 0.05 into channel 1 but 0.2 into channel 2.
    for (int check : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "dye-order check " << check);
        std::vector<float> a = Noise(11), b = Noise(12), g = Noise(13);
        const std::vector<int> at = PeakScans(300, 25);
        AddPeaks(a, &b, at, 0.05f, 0.05f);
        // The leak into g is added by hand because a second AddPeaks call would add the peaks to a
        // again. Using the same Height and Gauss values makes the leak exactly 0.2 of each peak.
        for (size_t i = 0; i < at.size(); ++i)
            for (int d = -30; d <= 30; ++d)
                g[static_cast<size_t>(at[i] + d)] += 0.2f * Height(static_cast<int>(i)) * Gauss(d);
        const std::vector<float> g0 = g;
        float *channels[] = {a.data(), b.data(), g.data()};
        ASSERT_EQ(BXFrag_RefineMatrix(channels, 3, kScans, 0, 10, 10, check), 1);
        const size_t s = static_cast<size_t>(at[3]);
        // With the check on, g must be bit for bit what it was. With it off, the same data must be
        // corrected, which shows that the check alone blocks the correction.
        if (check == 1)
            EXPECT_EQ(g, g0);
        else
            EXPECT_LT(std::fabs(g[s]), 0.03f * g0[s]);
    }
}

TEST(BXFragRefineMatrix, LeavesChannelsAloneWithoutUsableLeakage)
{
    struct Case {
        const char *name;
        int start;
        bool overlap, scatter;
    } cases[] = {
        {"channels that never overlap", 0, false, false},
        {"scattered pull-up ratios", 0, true, true},
        {"every peak before the start scan", 5500, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> a = Noise(5), b = Noise(6), g = Noise(7);
        const std::vector<int> at = PeakScans(300, 25);
        if (!c.overlap) {
            AddPeaks(a, nullptr, at, 0, 0);
            AddPeaks(b, nullptr, PeakScans(400, 25), 0, 0);
        } else if (c.scatter) {
            for (size_t i = 0; i < at.size(); ++i) {
                // The ratios alternate between 0.02 and 0.4, so no single ratio fits the peaks.
                // Passing one scan per call also gives all of them the same height.
                const float r = i % 2 == 0 ? 0.02f : 0.4f;
                std::vector<int> one = {at[i]};
                AddPeaks(a, &b, one, r, r);
            }
        } else {
            AddPeaks(a, &b, at, 0.2f, 0.2f);
        }
        const std::vector<float> a0 = a, b0 = b, g0 = g;
        float *channels[] = {a.data(), b.data(), g.data()};
        ASSERT_EQ(BXFrag_RefineMatrix(channels, 3, kScans, c.start, 10, 10, 1), 1);
        // Exact equality is intended: a correction by a tiny ratio would fail here too, and the
        // return value of 1 does not tell the two outcomes apart.
        EXPECT_EQ(a, a0);
        EXPECT_EQ(b, b0);
        EXPECT_EQ(g, g0);
    }
}

TEST(BXFragRefineMatrix, DegenerateChannelSetsComeBackUnchanged)
{
    std::vector<float> a = Noise(8);
    AddPeaks(a, nullptr, PeakScans(300, 25), 0, 0);
    const std::vector<float> a0 = a;
    float *one[] = {a.data()};
    EXPECT_EQ(BXFrag_RefineMatrix(one, 1, kScans, 0, 10, 10, 1), 1);
    EXPECT_EQ(BXFrag_RefineMatrix(one, 0, kScans, 0, 10, 10, 1), 1);
    EXPECT_EQ(BXFrag_RefineMatrix(one, 1, 0, 0, 10, 10, 1), 1);
    EXPECT_EQ(BXFrag_RefineMatrix(one, 1, 8, 0, 10, 10, 1), 1);
    EXPECT_EQ(BXFrag_RefineMatrix(nullptr, 2, kScans, 0, 10, 10, 1), 1);
    // One comparison serves all the calls above, because each of them got the same buffer or no
    // buffer.
    EXPECT_EQ(a, a0);
}

} // namespace
