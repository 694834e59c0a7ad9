// Baseline and spike removal on traces that drive their fast paths and their
// fallbacks (NaN, squared differences beyond 2^53 and large steps, values above
// 60000, negative levels, short and odd lengths). The expected
// digests pin the results bit for bit, so a faster form must give exactly the
// same traces.
#include "wavemill/wavemill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

uint64_t Digest(const std::vector<float> &v, uint32_t extra = 0)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void *data, size_t size) {
        const auto *p = static_cast<const unsigned char *>(data);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(v.data(), v.size() * sizeof(float));
    mix(&extra, sizeof extra);
    return h;
}

// A drifting level with noise of +-amplitude, triangular peaks every 350
// scans and single-scan spikes up and down (whole numbers and halves only).
std::vector<float> Trace(int n, float level, int amplitude, unsigned seed)
{
    std::vector<float> v(static_cast<size_t>(n));
    unsigned state = seed;
    for (int i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        const int noise = static_cast<int>((state >> 16) % (2 * amplitude + 1)) - amplitude;
        const int d = std::abs(i % 350 - 175);
        const float peak = d < 12 ? 90.0f * static_cast<float>(12 - d) : 0.0f;
        float x = level + static_cast<float>(i / 40) * 0.5f + static_cast<float>(noise) + peak;
        if (i % 613 == 300)
            x += 400.0f;
        if (i % 977 == 500)
            x -= 300.0f;
        v[static_cast<size_t>(i)] = x;
    }
    return v;
}

enum class EEdge { None, Large, Nan, SteepSquares, Above60000, Negative };

std::vector<float> EdgeTrace(EEdge edge, int n)
{
    std::vector<float> v = Trace(n, edge == EEdge::Negative ? -800.0f : 150.0f, 6, 31);
    auto every = [&](int step, int offset, float value) {
        for (int i = offset; i < n; i += step)
            v[static_cast<size_t>(i)] = value;
    };
    switch (edge) {
    case EEdge::None:
    case EEdge::Negative:
        break;
    case EEdge::Large:
        every(1499, 700, 1.0e9f);
        every(1733, 900, -9.0e8f);
        break;
    case EEdge::Nan:
        every(1201, 400, std::numeric_limits<float>::quiet_NaN());
        break;
    case EEdge::SteepSquares:
        // Steps of 1.5e8: squared differences above 2^53, still inside 32 bits.
        for (int i = 2000; i < 2200; ++i)
            v[static_cast<size_t>(i)] = i % 2 == 0 ? 1.5e8f : -1.5e8f;
        break;
    case EEdge::Above60000:
        every(1301, 333, 65000.0f);
        every(1877, 1200, 61000.5f);
        break;
    }
    return v;
}

struct St_EdgeCase {
    const char *name;
    EEdge edge;
    int n;
    uint64_t baseline;   // BXFrag_BaseLine, start 40, window 30
    uint64_t sequencing; // WavemillBaseLine, window 30
    uint64_t spikes;     // BXRemoveSpike
    uint64_t flagged;    // RemoveSpike, with the flags
};

const St_EdgeCase kEdgeCases[] = {
    {"Plain", EEdge::None, 6000, 0x8dc77bbbdac94ff7ull, 0x962e56446656b727ull, 0xf2c903e25e423070ull,
     0x2334438ab5db0201ull},
    {"Large", EEdge::Large, 6000, 0x8f70f632bfd045dbull, 0x5858bbbf9f5786bfull, 0x5da8467ccfa66913ull,
     0x67948859b1f2042cull},
    {"Nan", EEdge::Nan, 6000, 0xb083af25f580bee9ull, 0x7611a5731de59e2dull, 0x52a20eafa3e45b76ull,
     0xb6a1a7b43623b7f5ull},
    {"SteepSquares", EEdge::SteepSquares, 6000, 0xe64c5076f6e3e3f7ull, 0x09d07a87b1a8da7dull, 0xfb6244cb1d387793ull,
     0xc0feb9c3531ddb2aull},
    {"Above60000", EEdge::Above60000, 6000, 0x98d22cef5da4c89bull, 0x4cce058a248040eeull, 0x27c402a1c7291c49ull,
     0xcb0b507f3ac0fc10ull},
    {"Negative", EEdge::Negative, 6000, 0x4bfa50b4311510cbull, 0xdc58668f3c9e120aull, 0x3ca6054cb3f58608ull,
     0x5f49e880a5f42203ull},
    {"Short", EEdge::None, 301, 0xb65710710d043308ull, 0x0ce871df1fa9ebd9ull, 0xb65710710d043308ull,
     0x08a43a961aacffe7ull},
    {"OddLength", EEdge::None, 4999, 0xbf32c0237937f6d8ull, 0x4c45cdee267a86d9ull, 0x99b91800dc6d2ef9ull,
     0x8ccc2bb292caef49ull},
};

class EdgeTraceTest : public ::testing::TestWithParam<St_EdgeCase>
{
};

TEST_P(EdgeTraceTest, BaselineAndSpikeRemovalGiveThePinnedTraces)
{
    const St_EdgeCase &c = GetParam();
    std::vector<float> b = EdgeTrace(c.edge, c.n);
    const int32_t rb = BXFrag_BaseLine(b.data(), c.n, 40, 30, 1000);
    std::vector<float> s = EdgeTrace(c.edge, c.n);
    const int32_t rs = WavemillBaseLine(s.data(), c.n, 30, 0);
    std::vector<float> x = EdgeTrace(c.edge, c.n);
    BXRemoveSpike(x.data(), c.n);
    std::vector<float> f = EdgeTrace(c.edge, c.n);
    std::vector<int32_t> flags(static_cast<size_t>(c.n), 0);
    RemoveSpike(f.data(), c.n, flags.data());
    uint32_t flagged = 0;
    for (int i = 0; i < c.n; ++i)
        flagged = flagged * 31u + (flags[static_cast<size_t>(i)] != 0 ? static_cast<uint32_t>(i) : 0u);
    EXPECT_EQ(Digest(b, static_cast<uint32_t>(rb)), c.baseline);
    EXPECT_EQ(Digest(s, static_cast<uint32_t>(rs)), c.sequencing);
    EXPECT_EQ(Digest(x), c.spikes);
    EXPECT_EQ(Digest(f, flagged), c.flagged);
}

INSTANTIATE_TEST_SUITE_P(Edges, EdgeTraceTest, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<St_EdgeCase> &p) { return std::string(p.param.name); });

} // namespace
