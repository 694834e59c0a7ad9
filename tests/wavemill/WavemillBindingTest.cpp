// The program's binding of the wavemill exports.
#include "model/wmbind/WavemillBinding.h"

#include "platform/messages/Messages.h"

#include "SyntheticTraces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(WavemillBinding, PassesResultsOfSuccessfulCallsThrough)
{
    ClRecordingMessageSink sink;
    // The points lie on y = 1 + 2x, so the slope in c[1] must come out as 2.
    const double x[] = {0, 1, 2}, y[] = {1, 3, 5};
    double c[2] = {0, 0};
    EXPECT_EQ(wmbind::LineFit_Float(x, y, 3, c, 0), 1);
    EXPECT_DOUBLE_EQ(c[1], 2.0);
    // Two points are refused although they define a line; the fit wants one point more than it has
    // coefficients. The quadratic fits below likewise accept four points and refuse three.
    EXPECT_EQ(wmbind::LineFit_Float(x, y, 2, c, 0), 0);
    // The values follow y = x * x + 1, so the quadratic coefficient q[2] is 1.
    const int32_t xi[] = {0, 1, 2, 3}, yi[] = {1, 2, 5, 10};
    double q[3];
    EXPECT_EQ(wmbind::QuadraticFit_Int(xi, yi, 4, q, 0), 1);
    EXPECT_NEAR(q[2], 1.0, 1e-9);
    EXPECT_EQ(wmbind::QuadraticFit_Float(x, y, 3, q, 0), 0);
    double g[3] = {0, 0, 0}; // rising away from the centre: no Gaussian
    EXPECT_EQ(wmbind::GaussFit_Float(x, y, 3, g, 0, 0), -1);
    // Refusals of 0 and -1 are ordinary results for the caller and must not show a message.
    EXPECT_TRUE(sink.shown.empty());
}

TEST(WavemillBinding, AMatrixErrorBecomesARefusalWithTheTracesKept)
{
    ClRecordingMessageSink sink;
    std::vector<float> a, b;
    wavemill_test::MirroredChannels(a, b);
    const std::vector<float> a0 = a, b0 = b;
    float *channels[] = {a.data(), b.data()};
    EXPECT_EQ(wmbind::BXFrag_RefineMatrix(channels, 2, wavemill_test::kScans, 0, 10, 10, 0), 0);
    // The comparison is exact: a refused call must hand back every scan bit for bit.
    EXPECT_EQ(a, a0);
    EXPECT_EQ(b, b0);
    EXPECT_TRUE(sink.shown.empty());

    // The next call works as usual.
    std::vector<float> c = wavemill_test::Noise(1);
    float *one[] = {c.data()};
    // Success here shows that the preceding error leaves no state behind that would affect later
    // calls.
    EXPECT_EQ(wmbind::BXFrag_RefineMatrix(one, 1, wavemill_test::kScans, 0, 10, 10, 0), 1);
}

TEST(WavemillBinding, InPlaceExportsRewriteTheCallersArrays)
{
    ClRecordingMessageSink sink;
    std::vector<float> re = wavemill_test::Noise(2, 50), im = wavemill_test::Noise(3, 50);
    const std::vector<float> re0 = re;
    EXPECT_EQ(wmbind::FFTSmooth(static_cast<int>(re.size()), re.data(), im.data(), 0.8f, 2), 1);
    EXPECT_NE(re, re0);
    // Starts from the saved copy, since re is already smoothed by now. The zeros serve as the
    // partner trace that the export requires.
    std::vector<float> fast = re0, partner(re0.size(), 0.0f);
    EXPECT_EQ(wmbind::Smooth_FastFFT(static_cast<int>(fast.size()), fast.data(), partner.data(), 0.75f, 1.0f, 2), 1);
    EXPECT_NE(fast, re0);
    std::vector<float> spiky = wavemill_test::Noise(4);
    spiky[300] += 900.0f;
    EXPECT_EQ(wmbind::BXRemoveSpike(spiky.data(), static_cast<int>(spiky.size())), 1);
    // The noise is only +-4, so a value below 50 means that the jump of 900 is gone.
    EXPECT_LT(spiky[300], 50.0f);
    std::vector<float> drift = wavemill_test::Noise(5, 10);
    for (size_t i = 0; i < drift.size(); ++i)
        drift[i] += 300.0f + 0.05f * static_cast<float>(i);
    EXPECT_EQ(wmbind::BXFrag_BaseLine(drift.data(), static_cast<int>(drift.size()), 0, 30, 1000), 1);
    // Before the call, scan 3000 stood at 300 + 0.05 * 3000 = 450, give or take 10 of noise.
    EXPECT_LT(std::fabs(drift[3000]), 40.0f);
    // With only 100 scans the export refuses, and the binding passes its 0 on without a message.
    EXPECT_EQ(wmbind::BXFrag_BaseLine(drift.data(), 100, 0, 30, 1000), 0);
    EXPECT_TRUE(sink.shown.empty());
}

} // namespace
