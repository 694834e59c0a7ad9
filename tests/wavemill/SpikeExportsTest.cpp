// Spike removal of the wavemill library.
#include "wavemill/wavemill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A level with noise of +-amplitude (deterministic).
std::vector<float> Level(int n, float level, int amplitude, unsigned seed = 17)
{
    std::vector<float> v(static_cast<size_t>(n));
    unsigned state = seed;
    for (float &x : v) {
        state = state * 1103515245u + 12345u;
        x = level + static_cast<float>(static_cast<int>((state >> 16) % (2 * amplitude + 1)) - amplitude);
    }
    return v;
}

void ExpectStraightCore(const std::vector<float> &v, int c)
{
    const float slope = (v[static_cast<size_t>(c + 3)] - v[static_cast<size_t>(c - 3)]) / 6.0f;
    for (int x = c - 2; x <= c + 2; ++x)
        EXPECT_NEAR(v[static_cast<size_t>(x)], v[static_cast<size_t>(c - 3)] + (x - c + 3) * slope, 1e-3f)
            << "scan " << x;
}

TEST(BXRemoveSpike, BridgesASingleScanJump)
{
    std::vector<float> v = Level(200, 100.0f, 3);
    v[100] += 500.0f;
    const std::vector<float> before = v;
    BXRemoveSpike(v.data(), 200);
    ExpectStraightCore(v, 100);
    for (int i = 0; i < 200; ++i) {
        if (i < 98 || i > 102) {
            EXPECT_EQ(v[static_cast<size_t>(i)], before[static_cast<size_t>(i)]) << "scan " << i;
        }
    }
}

TEST(BXRemoveSpike, KeepsAJumpInEquallyActiveSurroundings)
{
    // Alternating +-250: every scan moves by 500, so 5 x background activity
    // exceeds the square of the jump of 1000 at the spike.
    std::vector<float> v(200);
    for (int i = 0; i < 200; ++i)
        v[static_cast<size_t>(i)] = 1000.0f + (i % 2 == 0 ? 250.0f : -250.0f);
    v[100] += 500.0f;
    const std::vector<float> before = v;
    BXRemoveSpike(v.data(), 200);
    EXPECT_EQ(v, before);
}

TEST(BXRemoveSpike, OfTwoCloseCandidatesTheStrongerStays)
{
    // Spikes 3 scans apart: only one stays a candidate and is bridged over
    // scans c - 2 .. c + 2; the other is not repaired.
    struct Case {
        const char *name;
        float first, second;
        int repaired, kept;
    } cases[] = {{"later is stronger", 300, 500, 103, 100},
                 {"earlier is stronger", 500, 300, 100, 103},
                 {"equal: the later stays", 400, 400, 103, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> v = Level(200, 100.0f, 2);
        v[100] += c.first;
        v[103] += c.second;
        const std::vector<float> before = v;
        BXRemoveSpike(v.data(), 200);
        EXPECT_EQ(v[static_cast<size_t>(c.kept)], before[static_cast<size_t>(c.kept)]);
        EXPECT_NE(v[static_cast<size_t>(c.repaired)], before[static_cast<size_t>(c.repaired)]);
        ExpectStraightCore(v, c.repaired);
    }
}

TEST(BXRemoveSpike, LeavesAWideBump)
{
    std::vector<float> v = Level(200, 100.0f, 2);
    for (int d = -4; d <= 4; ++d)
        v[static_cast<size_t>(100 + d)] += 100.0f * (4 - std::abs(d));
    const std::vector<float> before = v;
    BXRemoveSpike(v.data(), 200);
    EXPECT_EQ(v, before);
}

TEST(BXRemoveSpike, ClearsValuesAbove60000)
{
    // On a level of 20 the dip left behind is too weak to count as a spike.
    std::vector<float> v = Level(50, 20.0f, 2);
    v[10] = 65000.0f;
    BXRemoveSpike(v.data(), 50);
    EXPECT_EQ(v[10], 0.0f);
}

TEST(BXRemoveSpike, SpikesAtTheTraceEndsAreLeftAlone)
{
    // The bridge of a spike at scan 2 or n - 3 would start or end outside the
    // trace; such a spike is skipped, and nothing is read outside.
    for (int at : {2, 57}) {
        std::vector<float> v = Level(60, 100.0f, 2);
        v[static_cast<size_t>(at)] += 700.0f;
        const std::vector<float> before = v;
        BXRemoveSpike(v.data(), 60);
        EXPECT_EQ(v, before) << "spike at " << at;
        std::vector<int32_t> flags(60, 0);
        RemoveSpike(v.data(), 60, flags.data());
        EXPECT_EQ(v, before) << "spike at " << at;
        EXPECT_EQ(flags, std::vector<int32_t>(60, 0));
    }
}

TEST(BXRemoveSpike, ShortOrEmptyTracesComeBackUnchanged)
{
    std::vector<float> four = {1, 900, 2, 3};
    BXRemoveSpike(four.data(), 4);
    EXPECT_EQ(four, (std::vector<float>{1, 900, 2, 3}));
    BXRemoveSpike(four.data(), 0);
    BXRemoveSpike(four.data(), -3);
    BXRemoveSpike(nullptr, 10);
    EXPECT_EQ(four, (std::vector<float>{1, 900, 2, 3}));
}

TEST(RemoveSpike, MarksTheRepairedScans)
{
    std::vector<float> v = Level(300, 100.0f, 3);
    v[80] += 400.0f;
    v[200] -= 300.0f;
    std::vector<int32_t> flags(300, 0);
    RemoveSpike(v.data(), 300, flags.data());
    ExpectStraightCore(v, 80);
    ExpectStraightCore(v, 200);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(flags[static_cast<size_t>(i)], i == 80 || i == 200 ? 1 : 0) << "scan " << i;

    std::vector<float> w = Level(300, 100.0f, 3);
    w[80] += 400.0f;
    RemoveSpike(w.data(), 300, nullptr);
    ExpectStraightCore(w, 80);
}

} // namespace
