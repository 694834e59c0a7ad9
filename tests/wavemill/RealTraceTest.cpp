// The program's processing exports on the real runs of a 5-dye kit.
#include "wavemill/wavemill.h"

#include "common/AbifTestTraces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Channels = std::vector<std::vector<float>>;

Channels LoadChannels(const std::string &path)
{
    const St_AbifTestRun run = LoadAbifTestRun(path);
    Channels channels;
    for (const std::vector<int16_t> &c : run.channels)
        channels.emplace_back(c.begin(), c.end());
    return channels;
}

int Scans(const Channels &c) { return static_cast<int>(c[0].size()); }

// Scans that are the strict maximum within +-radius and at least minimum high.
std::vector<int> Tops(const std::vector<float> &v, float minimum, int radius)
{
    std::vector<int> at;
    for (int i = radius; i + radius < static_cast<int>(v.size()); ++i) {
        if (v[static_cast<size_t>(i)] < minimum)
            continue;
        bool top = true;
        for (int d = -radius; d <= radius && top; ++d)
            if (d != 0 && v[static_cast<size_t>(i + d)] >= v[static_cast<size_t>(i)])
                top = false;
        if (top)
            at.push_back(i);
    }
    return at;
}

int NearestTop(const std::vector<float> &v, int around, int radius)
{
    int best = around;
    for (int i = around - radius; i <= around + radius; ++i)
        if (v[static_cast<size_t>(i)] > v[static_cast<size_t>(best)])
            best = i;
    return best;
}

// Smooths the channels in pairs as the program does (an odd last channel with
// a zero partner).
void SmoothPairs(Channels &c, bool fast)
{
    const int n = Scans(c);
    std::vector<float> zero(static_cast<size_t>(n), 0.0f);
    for (size_t i = 0; i < c.size(); i += 2) {
        float *partner = i + 1 < c.size() ? c[i + 1].data() : zero.data();
        if (fast)
            ASSERT_EQ(Smooth_FastFFT(n, c[i].data(), partner, 0.75f, 1.0f, 2), 1);
        else
            ASSERT_EQ(FFTSmooth(n, c[i].data(), partner, 0.80f, 2), 1);
    }
}

constexpr size_t kStandardDye = 4;

class RealRunTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RealRunTest, SmoothingThenBaselineKeepsTheStandardPeaksInPlace)
{
    // The program's two roads: block smoothing then baseline; or baseline,
    // whole-trace smoothing, then baseline again, which may find the smoothed
    // trace too quiet to anchor and leave it.
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "Smooth_FastFFT" : "FFTSmooth");
        Channels c = LoadChannels(GetParam());
        const std::vector<int> raw = Tops(c[kStandardDye], 400.0f, 10);
        ASSERT_GE(raw.size(), 12u);
        if (!fast) {
            for (std::vector<float> &channel : c)
                ASSERT_EQ(BXFrag_BaseLine(channel.data(), Scans(c), 0, 30, 1000), 1);
        }
        SmoothPairs(c, fast);
        for (std::vector<float> &channel : c) {
            const int result = BXFrag_BaseLine(channel.data(), Scans(c), 0, 30, 1000);
            if (fast) {
                ASSERT_EQ(result, 1);
            }
        }
        for (int at : raw) {
            EXPECT_NEAR(NearestTop(c[kStandardDye], at, 6), at, 2) << "standard peak at " << at;
            EXPECT_GT(c[kStandardDye][static_cast<size_t>(at)], 300.0f) << "standard peak at " << at;
        }
        // Away from the peaks the baseline sits near 0.
        std::vector<float> quiet(c[kStandardDye].begin() + 10000, c[kStandardDye].end());
        std::nth_element(quiet.begin(), quiet.begin() + static_cast<long>(quiet.size() / 2), quiet.end());
        EXPECT_NEAR(quiet[quiet.size() / 2], 0.0f, 10.0f);
    }
}

TEST_P(RealRunTest, SpikeRemovalLeavesRealPeaksAlone)
{
    Channels c = LoadChannels(GetParam());
    const Channels before = c;
    for (size_t k = 0; k < c.size(); ++k) {
        BXRemoveSpike(c[k].data(), Scans(c));
        for (int at : Tops(before[k], 400.0f, 10)) {
            EXPECT_EQ(NearestTop(c[k], at, 3), at) << "channel " << k << " peak at " << at;
            EXPECT_GE(c[k][static_cast<size_t>(at)], 0.9f * before[k][static_cast<size_t>(at)])
                << "channel " << k << " peak at " << at;
        }
    }
}

// Mean of |rise in channel j / drop of channel k| over the tall peaks that
// channel k owns (no other channel as high at the top).
double MeanPullUp(const Channels &c)
{
    double total = 0.0;
    int count = 0;
    for (size_t k = 0; k < c.size(); ++k) {
        for (int s : Tops(c[k], 1000.0f, 10)) {
            const auto at = static_cast<size_t>(s);
            bool own = true;
            for (size_t j = 0; j < c.size(); ++j)
                if (j != k && c[j][at] >= c[k][at])
                    own = false;
            if (!own)
                continue;
            const float drop = c[k][at] - std::min(c[k][at - 5], c[k][at + 5]);
            for (size_t j = 0; j < c.size(); ++j) {
                if (j == k)
                    continue;
                total += std::fabs((c[j][at] - 0.5f * (c[j][at - 5] + c[j][at + 5])) / drop);
                ++count;
            }
        }
    }
    return count == 0 ? 0.0 : total / count;
}

TEST_P(RealRunTest, PullUpCorrectionReducesCrossTalk)
{
    Channels c = LoadChannels(GetParam());
    SmoothPairs(c, true);
    for (std::vector<float> &channel : c)
        ASSERT_EQ(BXFrag_BaseLine(channel.data(), Scans(c), 0, 30, 1000), 1);
    const Channels before = c;
    std::vector<float *> rows;
    for (std::vector<float> &channel : c)
        rows.push_back(channel.data());
    ASSERT_EQ(BXFrag_RefineMatrix(rows.data(), static_cast<int>(rows.size()), Scans(c), 0, 10, 10, 1), 1);
    for (const std::vector<float> &channel : c)
        for (float v : channel)
            ASSERT_TRUE(std::isfinite(v));
    EXPECT_LT(MeanPullUp(c), MeanPullUp(before));
    const std::vector<int> standard = Tops(before[kStandardDye], 400.0f, 10);
    for (int at : standard)
        EXPECT_NEAR(c[kStandardDye][static_cast<size_t>(at)], before[kStandardDye][static_cast<size_t>(at)],
                    0.1f * before[kStandardDye][static_cast<size_t>(at)])
            << "standard peak at " << at;
}

std::string RunName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string name = info.param.substr(info.param.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Identifiler, RealRunTest, ::testing::ValuesIn(IdentifilerRunPaths()), RunName);

} // namespace
