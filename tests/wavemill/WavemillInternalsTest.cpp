// Internal helpers of the wavemill library that its exports build on.
#include "wavemill/BlockMatch.h"
#include "wavemill/FileMatch.h"
#include "wavemill/FourierSmooth.h"
#include "wavemill/RefineMatrix.h"
#include "wavemill/SpikeRemoval.h"
#include "wavemill/Toolfuncs.h"
#include "wavemill/wavemill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace wavemill {
namespace {

// The element picked is the one a sort would put at index trunc(length * q), so four values with q
// = 0.5 give index 2, the third smallest.
TEST(SegmentQuantile, PicksTheElementAtTheTruncatedIndex)
{
    const float values[] = {4, 1, 3, 2, 9, 0};
    EXPECT_EQ(SegmentQuantile(values, 0, 4, 0.5f), 3.0f) << "upper middle of 1, 2, 3, 4";
    // Starts at index 1 and takes three values (1, 3, 2): 3 * 0.5 = 1.5 truncates to 1, the middle
    // one.
    EXPECT_EQ(SegmentQuantile(values, 1, 3, 0.5f), 2.0f);
    EXPECT_EQ(SegmentQuantile(values, 0, 6, 0.0f), 0.0f);
    const int32_t ints[] = {7, 5, 6};
    // 3 * 0.7 = 2.1 truncates to 2, the largest of 5, 6, 7. Rounding up would already be out of
    // range.
    EXPECT_EQ(SegmentQuantileInt(ints, 0, 3, 0.7f), 7);
    // q = 1 gives index 4 in a segment of four, one past its end, and an empty segment has no
    // index 0. Both must be refused before any value is read.
    EXPECT_THROW(SegmentQuantile(values, 0, 4, 1.0f), std::out_of_range);
    EXPECT_THROW(SegmentQuantile(values, 0, 0, 0.5f), std::out_of_range);
}

// A full sort is the slow but obvious reference. The segment starts at offset 3, so a selection
// that ignores its start or reads the values ahead of it is caught.
TEST(SegmentQuantile, AgreesWithAFullSortOnShortAndLongSegments)
{
    for (int length : {1, 2, 31, 64, 65, 1000, 13450})
        for (float q : {0.0f, 0.5f, 0.6f, 0.9f}) {
            std::vector<float> v(static_cast<size_t>(length) + 3);
            // The values run from -30 to 70 in steps of 0.5. A float holds each exactly, so the
            // results can be compared with plain equality.
            for (size_t i = 0; i < v.size(); ++i) // repeats, negatives, zeros
                v[i] = static_cast<float>(static_cast<int>((i * 7919u) % 201u) - 60) * 0.5f;
            std::vector<float> sorted(v.begin() + 3, v.end());
            std::sort(sorted.begin(), sorted.end());
            // The index is worked out in float, just as q is passed. In double the product could
            // fall on the other side of a whole number and name the neighbouring element.
            const size_t at = static_cast<size_t>(static_cast<float>(length) * q);
            EXPECT_EQ(SegmentQuantile(v.data(), 3, length, q), sorted[at]) << length << " " << q;
        }
    // Sorted these are -2, -1, 3, 4, 5, and 5 * 0.2 = 1 picks -1. Ordering by the raw bit patterns
    // without treating the sign would put the negatives in the wrong place.
    const float signs[] = {-1, -2, 5, 4, 3};
    EXPECT_EQ(SegmentQuantile(signs, 0, 5, 0.2f), -1.0f);
}

// Long segments go through the radix select (16-bit counts below 65536
// values, 32-bit above): values spread over every
// exponent and both signs, infinities, runs of neighbouring floats that share
// all but their lowest bits, and NaN (where the standard selection decides).
TEST(SegmentQuantile, LongSegmentsAgreeWithTheStandardSelection)
{
    // The generators capture nothing, which is what lets the lambdas below convert to a plain
    // function pointer.
    struct St_Spread {
        const char *name;
        float (*value)(int i);
    };
    // The exponents run from -145 to 124, so the smallest values are denormal. The neighbouring
    // floats step by 6.1035156e-05, which is the spacing of floats just above 1000, so they differ
    // in their lowest bits alone.
    const St_Spread spreads[] = {
        {"exponents and signs",
         [](int i) { return std::ldexp(i % 2 == 0 ? 1.5f : -1.25f, (i * 37) % 270 - 145); }},
        {"infinities", [](int i) {
             return i % 97 == 0 ? (i % 2 == 0 ? INFINITY : -INFINITY) : static_cast<float>((i * 31) % 500) - 250.0f;
         }},
        {"one value", [](int) { return 7.5f; }},
        {"neighbouring floats",
         [](int i) { return std::nextafter(1000.0f, 2000.0f) + static_cast<float>((i * 13) % 40) * 6.1035156e-05f; }},
        {"zeros of both signs", [](int i) { return i % 3 == 0 ? -0.0f : (i % 3 == 1 ? 0.0f : 1.0f); }},
        {"NaN", [](int i) { return i % 50 == 7 ? NAN : static_cast<float>((i * 7919) % 1001) * 0.25f; }},
    };
    for (const St_Spread &spread : spreads)
        for (int length : {65, 1000, 13450, 70000})
            for (float q : {0.0f, 0.3f, 0.5f, 0.6f, 0.9f, 0.999f}) {
                // Filled anew for each q, so that one selection cannot hand its ordering to the
                // next.
                std::vector<float> v(static_cast<size_t>(length));
                for (int i = 0; i < length; ++i)
                    v[static_cast<size_t>(i)] = spread.value(i);
                std::vector<float> standard = v;
                const auto at = static_cast<std::ptrdiff_t>(static_cast<float>(length) * q);
                // Both selections get the same input order. That matters for zeros and NaN, where
                // the result depends on how the standard selection moves the elements and not just
                // on their values.
                std::nth_element(standard.begin(), standard.begin() + at, standard.end());
                const float expected = standard[static_cast<size_t>(at)];
                const float got = SegmentQuantile(v.data(), 0, length, q);
                // -0.0 == 0.0 holds, so the equality check below cannot tell the two zeros apart.
                // The sign bit can, and it is compared for NaN too.
                EXPECT_EQ(std::signbit(got), std::signbit(expected)) << spread.name << " " << length << " " << q;
                // A value that differs from itself is NaN. EXPECT_EQ would fail even on two NaNs,
                // so that case asks that the result is NaN as well.
                if (expected == expected)
                    EXPECT_EQ(got, expected) << spread.name << " " << length << " " << q;
                else
                    EXPECT_NE(got, got) << spread.name << " " << length << " " << q;
            }
}

// A plain cast of a double outside the int range, or of NaN, is undefined in C++. The tests pin
// what TruncInt returns instead: the nearest limit, and 0 for NaN.
TEST(TruncInt, TruncatesTowardZeroAndSaturates)
{
    EXPECT_EQ(TruncInt(2.9), 2);
    EXPECT_EQ(TruncInt(-2.9), -2);
    EXPECT_EQ(TruncInt(1e12), 2147483647);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, and the
    // minus sign is not part of the literal.
    EXPECT_EQ(TruncInt(-1e12), -2147483647 - 1);
    EXPECT_EQ(TruncInt(std::nan("")), 0);
    // A double holds both int limits exactly, so they must come through unchanged. -2147483647.9
    // lies between the two lowest ints and truncates up to -2147483647, not down to the limit.
    EXPECT_EQ(TruncInt(2147483647.0), 2147483647);
    EXPECT_EQ(TruncInt(-2147483648.0), -2147483647 - 1);
    EXPECT_EQ(TruncInt(-2147483647.9), -2147483647);
    EXPECT_EQ(TruncInt(HUGE_VAL), 2147483647);
    EXPECT_EQ(TruncInt(-HUGE_VAL), -2147483647 - 1);
}

// The sum has to equal adding TruncInt of each value one by one, whatever way SumTruncated goes
// through the array.
TEST(SumTruncated, AddsTheTruncatedValuesIncludingTheSaturatedOnes)
{
    std::vector<float> v;
    for (int i = 0; i < 23; ++i)
        v.push_back(static_cast<float>(i) * 1.7f - 15.0f);
    // These become 2147483647, 0 and -2147483648 when truncated. Summing the floats first and
    // truncating once would give something quite different.
    v[9] = 1e12f;
    v[14] = std::nanf("");
    v[17] = -1e12f;
    // Lengths on and off multiples of four. 9 stops just before the first oversized value, 13
    // takes it in, and 23 takes in all three special values.
    for (int n : {0, 3, 4, 8, 9, 13, 23}) {
        // The sum needs 64 bits, since one saturated value already uses up the whole int range and
        // two of the same sign would overflow it.
        int64_t expected = 0;
        for (int i = 0; i < n; ++i)
            expected += TruncInt(v[static_cast<size_t>(i)]);
        EXPECT_EQ(SumTruncated(v.data(), n), expected) << n;
    }
}

// Checks the exception's type and also its text, so callers that pass the text on keep seeing the
// same word.
TEST(WorkArray, OutOfRangeAccessRaisesTheVectorError)
{
    ClWorkArray<int> a(3, 0);
    try {
        a[3] = 1;
        FAIL();
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "vector");
    }
    // A negative index has to be caught as well as one past the end, and so does back() on an
    // array with no elements.
    EXPECT_THROW(a[-1], std::out_of_range);
    ClWorkArray<int> empty;
    EXPECT_THROW(empty.back(), std::out_of_range);
}

// The inverse direction carries the factor 1/N, so the pair returns the input itself and not 256
// times it. The tolerance leaves room for float rounding on values up to 100.
TEST(FourierTransform, ForwardThenInverseRestoresTheSignal)
{
    std::vector<St_ComplexF> x(256);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = St_ComplexF{static_cast<float>(std::sin(0.3 * i) * 100), static_cast<float>(i % 7)};
    const std::vector<St_ComplexF> original = x;
    FourierTransform(x.data(), 256, 1);
    FourierTransform(x.data(), 256, -1);
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(x[i].re, original[i].re, 1e-3f);
        EXPECT_NEAR(x[i].im, original[i].im, 1e-3f);
    }
}

TEST(FourierTransform, DirectionPlusOneUsesThePositiveExponent)
{
    // A single impulse at index 1 transforms to e^(+2 pi i k / N).
    std::vector<St_ComplexF> x(8, St_ComplexF{0, 0});
    // The sign shows at k = 2: the positive exponent gives (0, 1), the negative one would give (0,
    // -1). A round trip cannot notice a swap of the two directions, so this needs a test of its
    // own.
    x[1] = St_ComplexF{1, 0};
    FourierTransform(x.data(), 8, 1);
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(x[static_cast<size_t>(k)].re, std::cos(2 * std::numbers::pi * k / 8), 1e-5);
        EXPECT_NEAR(x[static_cast<size_t>(k)].im, std::sin(2 * std::numbers::pi * k / 8), 1e-5);
    }
}

// The transform in its plain loop order: for each k, every i = k, k + 2m, ...
void PlainFourierTransform(std::vector<St_ComplexF> &x, int direction)
{
    const int64_t n = static_cast<int64_t>(x.size());
    // The inverse scales by 1/n before the butterflies. Without it, forward followed by inverse
    // would return n times the input.
    if (direction == -1)
        for (St_ComplexF &e : x) {
            e.re *= 1.0f / static_cast<float>(n);
            e.im *= 1.0f / static_cast<float>(n);
        }
    // Ends as the base 2 logarithm of n: 0 for n = 1 and 12 for n = 4096. The butterflies below
    // need n to be a power of two.
    int bits = 0;
    while ((int64_t(1) << (bits + 1)) <= n)
        ++bits;
    for (int64_t r = 0; r < n; ++r) {
        const int64_t rr = ReverseBits(static_cast<uint32_t>(r), bits);
        // Each pair is swapped once, from its lower index. With n = 8, index 1 trades places with
        // 4 at r = 1. A second swap at r = 4 would undo it.
        if (r < rr)
            std::swap(x[static_cast<size_t>(r)], x[static_cast<size_t>(rr)]);
    }
    for (int64_t m = 1; m < n; m *= 2) {
        // Each pass joins pairs of spans of length m into spans of 2m. The direction enters as the
        // sign of the angle alone.
        const double theta = 3.14159265358979 / (static_cast<double>(direction) * static_cast<double>(m));
        const double half = std::sin(0.5 * theta);
        // Holds e^(i theta) - 1, with cos(theta) - 1 written as -2 sin^2(theta / 2) to keep its
        // digits when theta is small. For m = 2 forward this is (-1, 1), so w goes from (1, 0) to
        // (0, 1). Sines are taken in double and then rounded to float.
        const float wpRe = static_cast<float>(-2.0 * half * half), wpIm = static_cast<float>(std::sin(theta));
        float wRe = 1.0f, wIm = 0.0f;
        for (int64_t k = 0; k < m; ++k) {
            for (int64_t i = k; i < n; i += 2 * m) {
                St_ComplexF &a = x[static_cast<size_t>(i)], &b = x[static_cast<size_t>(i + m)];
                // The product is formed from both old parts of b before b is overwritten, and b is
                // written before a because it needs the old a.
                const float tRe = wRe * b.re - wIm * b.im;
                const float tIm = wRe * b.im + wIm * b.re;
                b.re = a.re - tRe;
                b.im = a.im - tIm;
                a.re += tRe;
                a.im += tIm;
            }
            // Both parts are computed from the old w before either is stored. The rounding of this
            // float recurrence builds up with k, so a transform with directly computed sines would
            // not match it bit for bit.
            const float nextRe = wRe + (wRe * wpRe - wIm * wpIm);
            const float nextIm = wIm + (wRe * wpIm + wIm * wpRe);
            wRe = nextRe;
            wIm = nextIm;
        }
    }
}

TEST(FourierTransform, MatchesThePlainLoopOrderBitForBit)
{
    // The sizes cover even and odd numbers of passes, from the single point, where the butterfly
    // loop does not run at all, up to twelve passes.
    for (int64_t n = 1; n <= 4096; n *= 2)
        for (int direction : {1, -1}) {
            std::vector<St_ComplexF> x(static_cast<size_t>(n));
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = St_ComplexF{static_cast<float>(std::sin(0.37 * i) * 1000 + i % 13),
                                   static_cast<float>(std::cos(0.11 * i) * 500 - i % 5)};
            std::vector<St_ComplexF> expected = x;
            PlainFourierTransform(expected, direction);
            FourierTransform(x.data(), n, direction);
            for (size_t i = 0; i < x.size(); ++i) {
                // Exact equality is intended. Any regrouping of the float operations can change
                // the last bit, and this stops at the first point that differs.
                ASSERT_EQ(x[i].re, expected[i].re) << "n " << n << " direction " << direction << " at " << i;
                ASSERT_EQ(x[i].im, expected[i].im) << "n " << n << " direction " << direction << " at " << i;
            }
        }
}

// The paths there are on this machine: the baseline always, AVX2 where the
// processor has it.
std::vector<EFourierPath> AvailablePaths()
{
    std::vector<EFourierPath> paths{EFourierPath::Baseline};
    if (BestFourierPath() == EFourierPath::Avx2)
        paths.push_back(EFourierPath::Avx2);
    return paths;
}

// Goes through the overload that takes a plan and a path, so every available path is checked
// against the same reference and the paths therefore agree with each other.
TEST(FourierTransform, EveryPathMatchesThePlainLoopOrderBitForBit)
{
    for (const EFourierPath path : AvailablePaths())
        for (int64_t n = 1; n <= 4096; n *= 2)
            for (int direction : {1, -1}) {
                std::vector<St_ComplexF> x(static_cast<size_t>(n));
                for (size_t i = 0; i < x.size(); ++i)
                    x[i] = St_ComplexF{static_cast<float>(std::sin(0.29 * i) * 800 - i % 11),
                                       static_cast<float>(std::cos(0.13 * i) * 300 + i % 3)};
                std::vector<St_ComplexF> expected = x;
                PlainFourierTransform(expected, direction);
                FourierTransform(x.data(), MakeFourierPlan(n, direction), path);
                for (size_t i = 0; i < x.size(); ++i) {
                    ASSERT_EQ(x[i].re, expected[i].re)
                        << "path " << int(path) << " n " << n << " direction " << direction << " at " << i;
                    ASSERT_EQ(x[i].im, expected[i].im)
                        << "path " << int(path) << " n " << n << " direction " << direction << " at " << i;
                }
            }
}

TEST(FourierPlan, HoldsTheReversedIndicesAndTheRecurrenceTwiddles)
{
    // For 16 points the spans 1, 2, 4 and 8 store 1 + 2 + 4 + 8 = 15 twiddles in one array. Span m
    // begins at index m - 1, so span 4 takes up indices 3 to 6.
    const St_FourierPlan plan = MakeFourierPlan(16, -1);
    ASSERT_EQ(plan.reversed.size(), 16u);
    for (uint32_t r = 0; r < 16; ++r)
        EXPECT_EQ(plan.reversed[r], ReverseBits(r, 4)) << r;
    ASSERT_EQ(plan.twiddle.size(), 15u);
    // Span 1 is w = 1 alone; span m starts at 1 and turns by -pi/m.
    for (int64_t m = 1; m < 16; m *= 2) {
        EXPECT_EQ(plan.twiddle[m - 1].re, 1.0f) << m;
        EXPECT_EQ(plan.twiddle[m - 1].im, 0.0f) << m;
        for (int64_t k = 1; k < m; ++k) {
            // For span 4 and k = 2 the angle is -pi / 2, so index 5 holds about (0, -1). The
            // tolerance allows for the rounding of the recurrence.
            EXPECT_NEAR(plan.twiddle[m - 1 + k].re, std::cos(std::numbers::pi * k / m), 1e-6) << m << " " << k;
            EXPECT_NEAR(plan.twiddle[m - 1 + k].im, -std::sin(std::numbers::pi * k / m), 1e-6) << m << " " << k;
        }
    }
    // One point has no span to join and so no twiddles, and zero points have no indices either.
    // Both sizes must still give a plan.
    EXPECT_TRUE(MakeFourierPlan(1, 1).twiddle.empty());
    EXPECT_TRUE(MakeFourierPlan(0, 1).reversed.empty());
}

// Three ways to get a plan must give identical bits, or a result would depend on which one a
// caller took.
TEST(FourierPlan, BothDirectionsAtOnceAndSharedAreTheSamePlans)
{
    auto expectSame = [](const St_FourierPlan &a, const St_FourierPlan &b, int64_t n) {
        EXPECT_EQ(a.n, b.n);
        EXPECT_EQ(a.direction, b.direction);
        // An ASSERT inside the lambda leaves just the lambda. The size checks keep the loop from
        // reading past the shorter array.
        ASSERT_EQ(a.reversed, b.reversed) << n;
        ASSERT_EQ(a.twiddle.size(), b.twiddle.size()) << n;
        for (size_t k = 0; k < a.twiddle.size(); ++k) {
            ASSERT_EQ(a.twiddle[k].re, b.twiddle[k].re) << n << " at " << k;
            ASSERT_EQ(a.twiddle[k].im, b.twiddle[k].im) << n << " at " << k;
        }
    };
    for (int64_t n : {1, 2, 8, 1024, 4096}) {
        St_FourierPlan forward, inverse;
        MakeFourierPlans(n, forward, inverse);
        expectSame(forward, MakeFourierPlan(n, 1), n);
        expectSame(inverse, MakeFourierPlan(n, -1), n);
        const std::shared_ptr<const St_FourierPlanPair> shared = SharedFourierPlans(n);
        expectSame(shared->forward, forward, n);
        expectSame(shared->inverse, inverse, n);
        // Compares pointers, not contents: a second request for the same size must hand back the
        // same pair, not an equal new one.
        EXPECT_EQ(SharedFourierPlans(n), shared) << "kept for the last size";
    }
}

TEST(GaussianTaper, FactorsFollowTheDistanceAtEverySize)
{
    // Band starts below zero, small and large; distances beyond 1024 and
    // beyond 16 384 come from other tables than the short ones.
    struct Case {
        int64_t n, bandStart;
    };
    // With band start -5 every bin is damped, and bin 0 already has distance 5. With 40 of 64 no
    // bin satisfies 40 <= i < 24, so nothing changes. The two large sizes reach distances of 1947
    // and 31767.
    for (const Case c : {Case{64, -5}, Case{64, 40}, Case{4096, 100}, Case{65536, 1000}}) {
        // A constant input of (1, -2) makes each output the factor itself, and shows that both
        // parts are multiplied by the same one.
        std::vector<St_ComplexF> x(static_cast<size_t>(c.n), St_ComplexF{1.0f, -2.0f});
        GaussianTaper(x.data(), c.n, c.bandStart);
        for (int64_t i = 0; i < c.n; ++i) {
            float expected = 1.0f;
            if (i >= c.bandStart && i < c.n - c.bandStart) {
                // The distance grows towards the middle from both sides. For 64 bins and band
                // start -5, bins 31, 32 and 33 all have distance 36.
                const int64_t dist = i < c.n / 2 ? i - c.bandStart
                                     : i > c.n / 2 ? c.n - c.bandStart - i
                                                   : c.n / 2 - 1 - c.bandStart;
                expected = static_cast<float>(std::exp(-static_cast<double>(dist) * dist * 2.5e-5));
            }
            ASSERT_EQ(x[static_cast<size_t>(i)].re, expected) << c.n << " " << c.bandStart << " at " << i;
            ASSERT_EQ(x[static_cast<size_t>(i)].im, -2.0f * expected) << c.n << " " << c.bandStart << " at " << i;
        }
    }
}

// Smooth_FastFFT as blocks of 1024 from a copy of the whole input, each through
// the plain transform and the taper.
void PlainSmoothFastFFT(std::vector<float> &re, std::vector<float> &im, float fraction, float scale, int mirror)
{
    constexpr int kBlock = 1024;
    const int count = static_cast<int>(re.size());
    // Neighbouring blocks overlap, so each must read the untouched input. Reading from re and im
    // would smooth the shared values twice.
    const std::vector<float> inRe = re, inIm = im;
    const float third = 85.33333333333333f / scale;
    // For fraction 0.75 and scale 1 this is 128 - 17 = 111. Each part is truncated by itself, so
    // merging the two terms could shift the result by one.
    int64_t bandStart = TruncInt((1.0f - fraction) * 1024.0f * 0.5) - TruncInt(102.4f - third);
    // For fraction 0.95 and scale 1 the band starts at trunc(42.67) = 42 instead.
    if (fraction > 0.9f || bandStart < 50)
        bandStart = TruncInt(third * 0.5f);
    std::vector<St_ComplexF> buffer(kBlock);
    for (int p = 0;;) {
        // With 1025 values the first block is not the last: the next starts at 896 and holds the
        // remaining 129. With 1024 a single block does it all.
        const bool last = p + kBlock >= count;
        const int length = last ? count - p : kBlock;
        for (int k = 0; k < kBlock; ++k) {
            // Past the trace's end the values are mirrored, starting with the last one. At most
            // count - 4 are taken and the rest is zero, so a trace of 10 mirrors indices 9 down to
            // 4.
            if (k < length)
                buffer[k] = St_ComplexF{inRe[p + k], inIm[p + k]};
            else if (mirror != 0 && k - length < count - 4)
                buffer[k] = St_ComplexF{inRe[count - 1 - (k - length)], inIm[count - 1 - (k - length)]};
            else
                buffer[k] = St_ComplexF{0.0f, 0.0f};
        }
        PlainFourierTransform(buffer, 1);
        GaussianTaper(buffer.data(), kBlock, bandStart);
        PlainFourierTransform(buffer, -1);
        // A later block leaves its first 64 results out, where its own edge shows, and overwrites
        // the last 64 of the block before. The seam therefore falls in the middle of the 128
        // shared values.
        for (int k = p == 0 ? 0 : 64; k < length; ++k) {
            re[p + k] = buffer[k].re;
            im[p + k] = buffer[k].im;
        }
        if (last)
            break;
        p += length - 128;
    }
}

TEST(SmoothFastFFT, EveryPathMatchesThePlainBlocksBitForBit)
{
    // One block, a full block, a last block of 129 (its mirrored tail reaching
    // far into what the block before has written), of 1024, and a long trace.
    struct Case {
        int count;
        float fraction;
        int mirror;
    };
    // The block starts advance by 896, so 1921 ends in a block of 129 at 1792, while 1920 and 2816
    // end in a full one.
    const Case cases[] = {{10, 0.75f, 2}, {700, 0.75f, 0}, {1024, 0.95f, 2}, {1025, 0.75f, 2},
                          {1921, 0.6f, 2}, {1920, 0.75f, 0}, {2816, 0.75f, 2}, {13450, 0.75f, 2},
                          {13450, 0.8f, 0}};
    for (const EFourierPath path : AvailablePaths())
        for (const Case &c : cases) {
            std::vector<float> re(static_cast<size_t>(c.count)), im(re.size());
            for (size_t i = 0; i < re.size(); ++i) {
                re[i] = static_cast<float>(std::sin(0.05 * i) * 900 + (i * 7919 % 113));
                im[i] = i % 3 == 0 ? 0.0f : static_cast<float>(std::cos(0.021 * i) * 400 - (i * 104729 % 61));
            }
            std::vector<float> expectedRe = re, expectedIm = im;
            PlainSmoothFastFFT(expectedRe, expectedIm, c.fraction, 1.0f, c.mirror);
            // The smoothing works in place, so re and im are compared with the expected copies
            // made before the call.
            ASSERT_EQ(SmoothFastFFT(c.count, re.data(), im.data(), c.fraction, 1.0f, c.mirror, path), 1);
            for (size_t i = 0; i < re.size(); ++i) {
                ASSERT_EQ(re[i], expectedRe[i]) << "path " << int(path) << " count " << c.count << " at " << i;
                ASSERT_EQ(im[i], expectedIm[i]) << "path " << int(path) << " count " << c.count << " at " << i;
            }
        }
}

TEST(FFTSmooth, MatchesThePlainTransformsBitForBit)
{
    // Padded to 16, 32, 1024 and 2048 (an odd count of spans), with zeros or
    // the trace's start, with and without an imaginary trace.
    struct Case {
        int count;
        float fraction;
        int periodic;
        bool withIm;
    };
    const Case cases[] = {{10, 0.8f, 0, true},    {20, 0.5f, 1, false},   {1000, 0.8f, 0, true},
                          {1500, 0.8f, 2, true},  {1500, 0.6f, 0, false}, {2048, 0.9f, 1, true}};
    for (const Case &c : cases) {
        std::vector<float> re(static_cast<size_t>(c.count)), im(re.size());
        for (size_t i = 0; i < re.size(); ++i) {
            re[i] = static_cast<float>(std::sin(0.07 * i) * 700 + (i * 7919 % 97));
            im[i] = static_cast<float>(std::cos(0.03 * i) * 200 - (i * 104729 % 53));
        }
        int64_t n = 1;
        // The smallest power of two that holds the trace: 1500 goes to 2048, and 2048 stays as it
        // is.
        while (n < c.count)
            n *= 2;
        std::vector<St_ComplexF> buffer(static_cast<size_t>(n));
        // Filled in ascending order, because the periodic tail reads entries set earlier in the
        // loop. For 20 values in 32 places, entries 20 to 31 repeat 0 to 11.
        for (int64_t i = 0; i < n; ++i)
            buffer[static_cast<size_t>(i)] =
                i < c.count ? St_ComplexF{re[static_cast<size_t>(i)], c.withIm ? im[static_cast<size_t>(i)] : 0.0f}
                : c.periodic != 0 ? buffer[static_cast<size_t>(i - c.count)]
                                  : St_ComplexF{0.0f, 0.0f};
        PlainFourierTransform(buffer, 1);
        GaussianTaper(buffer.data(), n, TruncInt((1.0f - c.fraction) * static_cast<float>(n) * 0.5));
        PlainFourierTransform(buffer, -1);
        ASSERT_EQ(FFTSmooth(c.count, re.data(), c.withIm ? im.data() : nullptr, c.fraction, c.periodic), 1);
        for (size_t i = 0; i < re.size(); ++i) {
            ASSERT_EQ(re[i], buffer[i].re) << "count " << c.count << " at " << i;
            // Without an imaginary trace its input counts as zeros, and there is no array to write
            // the imaginary result to.
            if (c.withIm) {
                ASSERT_EQ(im[i], buffer[i].im) << "count " << c.count << " at " << i;
            }
        }
    }
}

// In three bits 001 becomes 100 and 110 becomes 011. The width matters: the same 1 lands on 512 in
// ten bits.
TEST(ReverseBits, ReversesTheLowBits)
{
    EXPECT_EQ(ReverseBits(1, 3), 4u);
    EXPECT_EQ(ReverseBits(6, 3), 3u);
    EXPECT_EQ(ReverseBits(1, 10), 512u);
}

TEST(GaussianTaper, DampsSymmetricallyFromTheBandStart)
{
    std::vector<St_ComplexF> x(64, St_ComplexF{1, 1});
    GaussianTaper(x.data(), 64, 10);
    EXPECT_EQ(x[9].re, 1.0f) << "below the band start";
    EXPECT_EQ(x[10].re, 1.0f) << "distance 0";
    // Bin 20 is 10 bins from the band start, which gives 100 in the exponent. Bin 44 mirrors it,
    // since 64 - 10 - 44 = 10.
    EXPECT_FLOAT_EQ(x[20].re, static_cast<float>(std::exp(-100 * 2.5e-5)));
    EXPECT_EQ(x[44].re, x[20].re) << "mirror bin";
    EXPECT_EQ(x[32].re, x[31].re) << "bin N/2 takes the distance of N/2 - 1";
    EXPECT_EQ(x[54].re, 1.0f) << "from N - band start on";

    // A factor table kept across calls (and sizes) gives the same result.
    ClWorkArray<float> table;
    // The small size goes first on purpose. It needs distances up to 5, the larger one up to 21,
    // so a table left at its first length would fail here.
    std::vector<St_ComplexF> small(16, St_ComplexF{1, 1});
    GaussianTaper(small.data(), 16, 2, table);
    std::vector<St_ComplexF> y(64, St_ComplexF{1, 1});
    GaussianTaper(y.data(), 64, 10, table);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_EQ(y[i].re, x[i].re) << i;
}

// The knots lie on y = x * x, so the values in between are known: 1.5 gives 2.25 and 3.5 gives
// 12.25.
TEST(HermiteResample, ReproducesKnotsAndRefusesBadInput)
{
    const float x[] = {0, 1, 2, 3, 4}, y[] = {0, 1, 4, 9, 16};
    const float q[] = {0, 1.5f, 2, 3.5f, 4};
    float out[5];
    ASSERT_TRUE(HermiteResample(5, x, y, 5, q, out));
    EXPECT_NEAR(out[0], 0, 1e-5);
    EXPECT_NEAR(out[1], 2.25f, 1e-4) << "a parabola is reproduced";
    EXPECT_NEAR(out[2], 4, 1e-5);
    EXPECT_NEAR(out[3], 12.25f, 1e-4);
    EXPECT_NEAR(out[4], 16, 1e-5);
    // Two knots at x = 1 leave an interval of width zero, over which no slope can be formed.
    const float twice[] = {0, 1, 1, 3, 4};
    EXPECT_FALSE(HermiteResample(5, twice, y, 5, q, out)) << "coincident knots";
    EXPECT_FALSE(HermiteResample(2, x, y, 5, q, out)) << "two knots";
    EXPECT_FALSE(HermiteResample(5, x, y, 2, q, out)) << "two queries";
    const float outside[] = {0, 1, 5};
    EXPECT_FALSE(HermiteResample(5, x, y, 3, outside, out)) << "query after the last knot";
}

// The plain mean would be 10.9. Once the values farthest from the mean are left out, the ones
// alone remain.
TEST(TrimmedMeanVariance, ExcludesTheFarthestValues)
{
    const float values[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 100};
    double variance = -1, mean = -1;
    TrimmedMeanVariance(values, 10, 0.3f, variance, mean);
    EXPECT_DOUBLE_EQ(mean, 1.0);
    EXPECT_DOUBLE_EQ(variance, 0.0);
    const float two[] = {0, 10};
    TrimmedMeanVariance(two, 2, 0.3f, variance, mean);
    // 30 percent of two values comes to no whole value, so both stay. The variance divides by the
    // count: (25 + 25) / 2 = 25.
    EXPECT_DOUBLE_EQ(mean, 5.0) << "no rounds with two values";
    EXPECT_DOUBLE_EQ(variance, 25.0);
}

// The repeated 1 checks that equal values survive, and the second call starts from the order
// exactly opposite to the one it has to produce.
TEST(ShellSort, SortsBothWays)
{
    std::vector<int32_t> v = {5, 3, 9, 1, 1, 7};
    ShellSort(v.data(), 6, true);
    EXPECT_EQ(v, (std::vector<int32_t>{1, 1, 3, 5, 7, 9}));
    ShellSort(v.data(), 6, false);
    EXPECT_EQ(v, (std::vector<int32_t>{9, 7, 5, 3, 1, 1}));
}

// The pairs are placed so that the higher peak comes second in one (100, 105) and first in the
// other (300, 308); 200 has no close neighbour. The pair 8 scans apart merges too, so the 5 passed
// in is not a plain upper limit on the distance.
TEST(MergeClosePeaks, KeepsTheHigherOfClosePeaks)
{
    PeakList peaks;
    for (auto [scan, height] : std::vector<std::pair<int, int>>{{100, 50}, {105, 80}, {200, 60}, {300, 90}, {308, 40}}) {
        St_RefinePeak p;
        p.scan = scan;
        p.height = height;
        peaks.push_back(p);
    }
    MergeClosePeaks(peaks, 5);
    ASSERT_EQ(peaks.Count(), 3);
    EXPECT_EQ(peaks[0].scan, 105);
    EXPECT_EQ(peaks[1].scan, 200);
    EXPECT_EQ(peaks[2].scan, 300);
    // The gap kept with the peak at 300 is 5, not the 100 scans back to the peak at 200.
    EXPECT_EQ(peaks[2].gapBefore, 5);
}

// Ten evenly spaced positions are one too few and return -1 with no blocks. With eleven the call
// returns their spacing, 12.
TEST(SegmentBlocks, FindsBlocksOnlyInLongEnoughLists)
{
    std::vector<int32_t> ten, eleven, regular;
    for (int i = 0; i < 10; ++i)
        ten.push_back(12 * i);
    for (int i = 0; i < 11; ++i)
        eleven.push_back(12 * i);
    for (int i = 0; i < 30; ++i)
        regular.push_back(12 * i);
    BlockList blocks;
    EXPECT_EQ(SegmentBlocks(ten.data(), 10, blocks, 3), -1);
    EXPECT_TRUE(blocks.empty());
    EXPECT_EQ(SegmentBlocks(eleven.data(), 11, blocks, 3), 12);
    ASSERT_EQ(blocks.Count(), 1);
    EXPECT_EQ(blocks[0].start, 2);
    // Equal window sums: a block at every third position from index 2.
    EXPECT_EQ(SegmentBlocks(regular.data(), 30, blocks, 3), 12);
    ASSERT_FALSE(blocks.empty());
    // Six positions have five gaps between them, so the span is 5 * 12 = 60. The starts count from
    // 2 again although the list held a block from the call before, so a call replaces the old
    // contents.
    for (int b = 0; b < blocks.Count(); ++b) {
        EXPECT_EQ(blocks[b].start, 2 + 3 * b);
        EXPECT_EQ(blocks[b].length, 6);
        EXPECT_EQ(blocks[b].span, 60);
    }
    EXPECT_EQ(blocks.back().start, 20);
}

// The peaks are the bases stretched by 1.2 with every other one a scan late, so their gaps
// alternate between 13 and 11 around the expected 12.
TEST(AlignBlock, MapsEveryBaseOfAMatchingRun)
{
    std::vector<int32_t> bases, peaks;
    for (int i = 0; i < 8; ++i) {
        bases.push_back(100 + 10 * i);
        peaks.push_back(500 + 12 * i + (i % 2));
    }
    for (auto direction : {En_AlignDirection::Forward, En_AlignDirection::Backward}) {
        // -7 is no valid index, so a base that AlignBlock leaves unmapped shows up in the
        // comparison.
        std::vector<int32_t> map(6, -7);
        const St_AlignResult r =
            AlignBlock(bases.data(), 1, 6, peaks.data(), 1, 6, 1.2, 1.2, 3.0, direction, map.data());
        // Six bases make five matched gaps. The map holds indices into the whole peak list, which
        // is why it runs from 1 to 6 and not from 0 to 5, and it is the same from either end.
        EXPECT_EQ(r.count, 5);
        EXPECT_DOUBLE_EQ(r.ratio, 1.2);
        EXPECT_LE(r.meanCost, 1.0);
        EXPECT_EQ(map, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    }
}

TEST(ClFileMatch, WordsThatRepeatNeverBecomeSeeds)
{
    // "ACGTACGTTTGC" occurs twice in the reference.
    std::string reference = "ACGTACGTTTGCAAAACGTACGTTTGC";
    std::string query = "acgtacgtttgcaaa";
    std::vector<int32_t> refPos(reference.size()), queryPos(query.size());
    for (size_t i = 0; i < refPos.size(); ++i)
        refPos[i] = static_cast<int32_t>(10 * i);
    for (size_t i = 0; i < queryPos.size(); ++i)
        queryPos[i] = static_cast<int32_t>(10 * i);
    // The match works on the caller's own buffers and changes the letters in them, so the strings
    // must be writable and stay in place while it is in use.
    ClFileMatch match(reference.data(), query.data(), refPos.data(), queryPos.data(),
                      static_cast<int>(reference.size()), static_cast<int>(query.size()), 12);
    match.FindSeeds();
    EXPECT_EQ(query, "ACGTACGTTTGCAAA") << "upper-cased in place";
    // Only the words starting at 1, 2 and 3 ("CGTACGTTTGCA", ...) are unique.
    EXPECT_EQ(match.GetSeedQuery(), (ClWorkArray<int32_t>{1, 2, 3}));
    EXPECT_EQ(match.GetSeedRef(), (ClWorkArray<int32_t>{1, 2, 3}));
}

// Returns the same letters for the same seed on every run, as unsigned arithmetic wraps around in
// a defined way. The letter is taken from bit 16 up, because the lowest bits of such a generator
// repeat after a few steps.
std::string RandomBases(int length, unsigned seed)
{
    std::string s;
    for (int i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        s.push_back("ACGT"[(seed >> 16) % 4]);
    }
    return s;
}

TEST(ClFileMatch, OnlyARunOf41SeedsOrMoreExtendsItsLastWord)
{
    // Identical calls: every word is unique, each query index a seed, and the
    // overlapping words never complete a word of their own.
    struct Case {
        int length;
        std::vector<int32_t> tail;
    } cases[] = {{30, {16, 17, 18}}, {60, {47, 48, 50, 52, 54, 56, 58}}};
    // With words of 12 letters, 30 letters have 19 word starts (0 to 18) and 60 have 49 (0 to 48).
    // The longer run alone goes on past its last word start, in steps of two from 50 to 58.
    for (const Case &c : cases) {
        std::string reference = RandomBases(c.length, 11), query = reference;
        std::vector<int32_t> pos(static_cast<size_t>(c.length));
        for (int i = 0; i < c.length; ++i)
            pos[static_cast<size_t>(i)] = 10 * i;
        ClFileMatch match(reference.data(), query.data(), pos.data(), pos.data(), c.length, c.length, 12);
        match.FindSeeds();
        const ClWorkArray<int32_t> &seeds = match.GetSeedQuery();
        // Must hold before the next line, which steps back from the end by the length of the tail.
        ASSERT_GE(seeds.size(), c.tail.size());
        EXPECT_EQ(std::vector<int32_t>(seeds.end() - static_cast<long>(c.tail.size()), seeds.end()), c.tail)
            << "length " << c.length;
        EXPECT_EQ(match.GetSeedRef(), seeds);
    }
}

TEST(ClFileMatch, PairsTwoCallsOfOneSequence)
{
    // A pseudo-random sequence; the query misses two letters and is shifted.
    std::string reference;
    unsigned state = 3;
    for (int i = 0; i < 300; ++i) {
        state = state * 1103515245u + 12345u;
        reference.push_back("ACGT"[(state >> 16) % 4]);
    }
    // Leaves out reference letters 120 and 121, so from query index 120 on the partner is two
    // further along.
    std::string query = reference.substr(0, 120) + reference.substr(122);
    std::vector<int32_t> refPos, queryPos;
    for (size_t i = 0; i < reference.size(); ++i)
        refPos.push_back(static_cast<int32_t>(12 * i));
    // The scans keep the gap of the missing letters: query letter 120 sits at 12 * 122 + 30 =
    // 1494, a constant 30 after its partner in the reference.
    for (size_t i = 0; i < query.size(); ++i)
        queryPos.push_back(static_cast<int32_t>(12 * (i < 120 ? i : i + 2) + 30));
    ClFileMatch match(reference.data(), query.data(), refPos.data(), queryPos.data(),
                      static_cast<int>(reference.size()), static_cast<int>(query.size()), 12);
    // The seeds have to be found first, as SelectSeeds builds the matched pairs from them.
    match.FindSeeds();
    match.SelectSeeds();
    const auto &r = match.GetMatchRef();
    const auto &q = match.GetMatchQuery();
    ASSERT_GT(r.Count(), 200);
    ASSERT_EQ(r.Count(), q.Count());
    for (int i = 0; i < r.Count(); ++i) {
        // Equal letters alone prove little, since one in four would agree by chance. The index
        // check below asks for the true partner on each side of the gap.
        ASSERT_EQ(reference[static_cast<size_t>(r[i])], query[static_cast<size_t>(q[i])]);
        ASSERT_EQ(r[i], q[i] < 120 ? q[i] : q[i] + 2);
    }
}

} // namespace
} // namespace wavemill
