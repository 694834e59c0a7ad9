// FFT smoothing and peak spacing of the wavemill library.
#include "wavemill/wavemill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// Peaks every 97 scans on a level of 100, with uniform noise of +-20 unless
// seed is 0.
std::vector<float> NoisyPeaks(int n, unsigned seed)
{
    std::vector<float> v(static_cast<size_t>(n));
    unsigned state = seed;
    for (int i = 0; i < n; ++i) {
        // Unsigned overflow wraps by definition, so a seed yields the same trace on every
        // platform. The upper bits modulo 41 give 0 to 40, and subtracting 20 centres the noise on
        // 0.
        state = state * 1103515245u + 12345u;
        const float noise = seed == 0 ? 0.0f : static_cast<float>((state >> 16) % 41) - 20.0f;
        // i % 97 runs from 0 to 96 and restarts, so the tops lie at scans 48, 145, 242 and so on.
        // Three scans beside a top the peak has fallen from 800 to 800 * exp(-9 / 18), about 485.
        const float peak = 800.0f * std::exp(-std::pow((i % 97) - 48.0f, 2.0f) / 18.0f);
        v[static_cast<size_t>(i)] = 100.0f + peak + noise;
    }
    return v;
}

void ExpectNear(const std::vector<float> &a, const std::vector<float> &b, float tolerance)
{
    // ASSERT leaves only this helper, not the calling test. It has to come first because the loop
    // indexes b by the size of a.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], tolerance) << "scan " << i;
}

// Indices where a and b differ at all.
std::vector<int> Changed(const std::vector<float> &a, const std::vector<float> &b)
{
    std::vector<int> at;
    // The comparison is exact, without a tolerance, and b must be at least as long as a. Indices
    // are collected in ascending order, so front() and back() are the first and last difference.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            at.push_back(static_cast<int>(i));
    return at;
}

TEST(FFTSmooth, LeavesWhatItDoesNotDamp)
{
    // A constant trace has nothing but the zero-frequency term, so it has to survive even a
    // fraction of 0.8. The noisy traces would lose their noise if fraction 0 damped anything.
    struct Case {
        const char *name;
        std::vector<float> input;
        float fraction;
        int periodic;
    } cases[] = {
        {"constant trace, periodic", std::vector<float>(1000, 250.0f), 0.8f, 1},
        {"nothing damped at fraction 0", NoisyPeaks(1500, 7), 0.0f, 0},
        {"nothing damped at fraction 0, periodic", NoisyPeaks(777, 3), 0.0f, 1},
    };
    for (const Case &c : cases) {
        std::vector<float> re = c.input;
        std::vector<float> im = c.input;
        EXPECT_EQ(FFTSmooth(static_cast<int>(re.size()), re.data(), im.data(), c.fraction, c.periodic), 1) << c.name;
        // The tolerance leaves room for the rounding of a float transform there and back.
        ExpectNear(re, c.input, 0.05f);
        ExpectNear(im, c.input, 0.05f);
    }
}

TEST(FFTSmooth, DampsNoiseButKeepsPeaks)
{
    // Both traces have their peaks at the same scans, and seed 0 switches the noise off, so clean
    // is the ideal result to measure against.
    const std::vector<float> input = NoisyPeaks(3000, 11), clean = NoisyPeaks(3000, 0);
    std::vector<float> re = input;
    ASSERT_EQ(FFTSmooth(3000, re.data(), nullptr, 0.8f, 1), 1);
    double errorIn = 0, errorOut = 0;
    // Both sums skip the first and last 200 scans, which keeps effects at the trace ends out of
    // the comparison.
    for (size_t i = 200; i < 2800; ++i) {
        errorIn += std::fabs(input[i] - clean[i]);
        errorOut += std::fabs(re[i] - clean[i]);
    }
    // Both sums cover the same 2600 scans, so their ratio is that of the mean errors: smoothing
    // must remove more than 40 % of the deviation.
    EXPECT_LT(errorOut, 0.6 * errorIn);
    // Peak tops every 97 scans stay in place and keep most of their height.
    for (int top = 48 + 97 * 2; top < 2900; top += 97) {
        // The search spans three scans to either side of the expected top. The strict comparison
        // below keeps the earliest scan on a tie.
        int best = top - 3;
        for (int i = top - 3; i <= top + 3; ++i)
            if (re[static_cast<size_t>(i)] > re[static_cast<size_t>(best)])
                best = i;
        EXPECT_NEAR(best, top, 1) << "peak at " << top;
        // Without noise a top is 100 + 800 = 900, so at most 200 may be lost to the smoothing and
        // the remaining noise.
        EXPECT_GT(re[static_cast<size_t>(top)], 700.0f);
    }
}

TEST(FFTSmooth, SmoothsTheImaginaryTraceIndependently)
{
    const std::vector<float> a = NoisyPeaks(2048, 1), b = NoisyPeaks(2048, 2);
    std::vector<float> re = a, im = b, reAlone = a, imAlone = b;
    // Two real traces share one complex transform here. They stay separate only if positive and
    // negative frequencies are damped alike; otherwise part of one trace would leak into the other
    // and differ from the runs on their own.
    ASSERT_EQ(FFTSmooth(2048, re.data(), im.data(), 0.7f, 0), 1);
    ASSERT_EQ(FFTSmooth(2048, reAlone.data(), nullptr, 0.7f, 0), 1);
    ASSERT_EQ(FFTSmooth(2048, imAlone.data(), nullptr, 0.7f, 0), 1);
    ExpectNear(re, reAlone, 0.05f);
    ExpectNear(im, imAlone, 0.05f);
}

TEST(FFTSmooth, BadInput)
{
    float v[4] = {1, 2, 3, 4};
    // A length of zero or less counts as nothing to do and reports success, whereas a missing real
    // trace with a positive length is refused with 0.
    EXPECT_EQ(FFTSmooth(0, v, nullptr, 0.8f, 0), 1);
    EXPECT_EQ(FFTSmooth(-5, v, nullptr, 0.8f, 0), 1);
    EXPECT_EQ(FFTSmooth(4, nullptr, v, 0.8f, 0), 0);
    // v was the imaginary trace of the refused call, so this also checks that a refusal leaves the
    // partner alone.
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[3], 4.0f);
}

TEST(SmoothFastFFT, ShortTracesPassUnchanged)
{
    std::vector<float> re = {5, 1, 9, 2, 8, 3, 7, 4, 6}, im = re;
    const std::vector<float> before = re;
    EXPECT_EQ(Smooth_FastFFT(9, re.data(), im.data(), 0.75f, 1.0f, 2), 1);
    EXPECT_EQ(re, before);
    EXPECT_EQ(im, before);
    EXPECT_EQ(Smooth_FastFFT(-1, re.data(), im.data(), 0.75f, 1.0f, 2), 1);
    // Unlike FFTSmooth, this export insists on the second trace, even for a length it would pass
    // through unchanged.
    EXPECT_EQ(Smooth_FastFFT(9, re.data(), nullptr, 0.75f, 1.0f, 2), 0);
    EXPECT_EQ(re, before);
}

TEST(SmoothFastFFT, OneFullBlockAboveFractionNineTenthsMatchesThePaddedTransform)
{
    // Above 0.9 the band starts at trunc(85.33 / 2) = 42, the band start of the
    // whole-trace transform at 0.917; 1024 scans need no padding.
    const std::vector<float> a = NoisyPeaks(1024, 5), b = NoisyPeaks(1024, 6);
    std::vector<float> re = a, im = b, re2 = a, im2 = b;
    ASSERT_EQ(Smooth_FastFFT(1024, re.data(), im.data(), 0.95f, 1.0f, 2), 1);
    ASSERT_EQ(FFTSmooth(1024, re2.data(), im2.data(), 0.917f, 0), 1);
    // The tolerance is tighter than in the FFTSmooth tests, as both calls damp the same band of
    // the same 1024 scans.
    ExpectNear(re, re2, 1e-3f);
    ExpectNear(im, im2, 1e-3f);
}

TEST(SmoothFastFFT, ShortLastBlockIsPaddedWithTheMirroredEnd)
{
    // 1000 scans: one block, padded with scans 999, 998, ... 976.
    const std::vector<float> a = NoisyPeaks(1000, 8), b = NoisyPeaks(1000, 9);
    std::vector<float> re = a, im = b;
    std::vector<float> reFull = a, imFull = b;
    // The mirror repeats the last scan: index 1000 gets scan 999, index 1023 gets scan 976.
    for (int k = 0; k < 24; ++k) {
        reFull.push_back(a[static_cast<size_t>(999 - k)]);
        imFull.push_back(b[static_cast<size_t>(999 - k)]);
    }
    ASSERT_EQ(Smooth_FastFFT(1000, re.data(), im.data(), 0.75f, 1.0f, 2), 1);
    ASSERT_EQ(Smooth_FastFFT(1024, reFull.data(), imFull.data(), 0.75f, 1.0f, 2), 1);
    // The hand-made padding is cut off again, since ExpectNear demands equal sizes.
    reFull.resize(1000);
    imFull.resize(1000);
    ExpectNear(re, reFull, 1e-3f);
    ExpectNear(im, imFull, 1e-3f);

    // Without the mirror flag the block is padded with zeros instead.
    std::vector<float> reZero = a, imZero = b;
    ASSERT_EQ(Smooth_FastFFT(1000, reZero.data(), imZero.data(), 0.75f, 1.0f, 0), 1);
    // This shows only that the flag affects the output; the zero-padded values themselves are not
    // checked.
    EXPECT_FALSE(Changed(reZero, re).empty());
}

TEST(SmoothFastFFT, TwoThousandScansRunInThreeOverlappingBlocks)
{
    // Blocks: 0-1023 (written 0-959 once the next block takes over), 896-1919
    // (written 960-1855) and 1792-1999 (written 1856-1999, padded with the
    // mirrored scans 1999 down to 1184). A change to one input scan reaches
    // exactly the output written by the blocks that read it.
    struct Case {
        int scan;
        int firstChanged, lastChanged;
    } cases[] = {{10, 0, 959}, {1100, 960, 1855}, {1900, 960, 1999}, {1950, 1856, 1999}};
    const std::vector<float> a = NoisyPeaks(2000, 4), b = NoisyPeaks(2000, 5);
    std::vector<float> re = a, im = b;
    ASSERT_EQ(Smooth_FastFFT(2000, re.data(), im.data(), 0.75f, 1.0f, 2), 1);
    // Scan 1900 is read by the second and third block, so the change spans 960 to 1999. Scan 1100
    // lies in the second block alone and below 1184, where the mirrored padding of the third block
    // ends; a scan from 1184 up would alter the third block's output too.
    for (const Case &c : cases) {
        std::vector<float> re2 = a, im2 = b;
        re2[static_cast<size_t>(c.scan)] += 500.0f;
        im2[static_cast<size_t>(c.scan)] += 500.0f;
        ASSERT_EQ(Smooth_FastFFT(2000, re2.data(), im2.data(), 0.75f, 1.0f, 2), 1);
        for (const auto &[out, ref] : {std::pair{&re2, &re}, std::pair{&im2, &im}}) {
            const std::vector<int> changed = Changed(*out, *ref);
            // front() and back() on an empty vector are undefined, so the test must stop here if
            // nothing changed.
            ASSERT_FALSE(changed.empty()) << "scan " << c.scan;
            EXPECT_EQ(changed.front(), c.firstChanged) << "scan " << c.scan;
            EXPECT_EQ(changed.back(), c.lastChanged) << "scan " << c.scan;
        }
    }
}

std::vector<float> PeriodicPeaks(int n, int spacing)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // For a spacing of 12, d runs from -6 to 5 and the tops of 1050 lie at scans 6, 18, 30 and
        // so on.
        const int d = i % spacing - spacing / 2;
        v[static_cast<size_t>(i)] = 50.0f + 1000.0f * std::exp(-d * d / 4.0f);
    }
    return v;
}

TEST(CalPeakSpace, FindsTheSpacingOfRegularPeaks)
{
    std::vector<float> a = PeriodicPeaks(3000, 12), b = PeriodicPeaks(3000, 12);
    float *channels[] = {a.data(), b.data()};
    // A period of 12 scans fits 1024 / 12 = 85.33 times into the window, and the nearest whole
    // frequency is 85, hence 12.05 instead of 12. The tolerance also admits frequencies 84 and 86,
    // but not 83 or 87.
    EXPECT_NEAR(CalPeakSpace(channels, 2, 0, 500, 1024), 1024.0f / 85.0f, 0.2f);
}

TEST(CalPeakSpace, RefusesWithoutASpacing)
{
    std::vector<float> flat(2000, 10.0f), peaks = PeriodicPeaks(2000, 12);
    float *flatSet[] = {flat.data()};
    EXPECT_EQ(CalPeakSpace(flatSet, 1, 0, 0, 1024), -1.0f);
    // This trace does have a spacing, so the refusals come from the arguments. Each call spoils
    // one of them: 1000 is above 180 but no power of two, 128 is a power of two but too short.
    float *peakSet[] = {peaks.data()};
    EXPECT_EQ(CalPeakSpace(peakSet, 1, 0, 0, 1000), -1.0f) << "length not a power of two";
    EXPECT_EQ(CalPeakSpace(peakSet, 1, 0, 0, 128), -1.0f) << "length not above 180";
    EXPECT_EQ(CalPeakSpace(peakSet, 0, 0, 0, 1024), -1.0f);
    EXPECT_EQ(CalPeakSpace(peakSet, 1, 0, -1, 1024), -1.0f);
}

} // namespace
