/*
 * Checks cubic and Local Southern interpolation between known scan and size points, plus small
 * helpers for mean, variance and logarithm. The cubic plan prepares knots and queries once and can
 * then evaluate integer curves repeatedly; it must match the general cubic routine bit for bit.
 * Vectorised code is compared with wide vectors off and on through a global switch, which the
 * tests turn back on afterwards. Output buffers often start at -7, a value the results are not
 * expected to take, so that unwritten entries stand out.
 */
#include "analysis/core/Interpolation.h"

#include "analysis/core/VectorPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

// Sizes the output to the queries and passes the vectors on as raw arrays; X and Y must be equally
// long, since just the length of X is handed over.
bool Cubic(const std::vector<double> &X, const std::vector<double> &Y, const std::vector<double> &Q,
           std::vector<double> &out)
{
    out.assign(Q.size(), -7.0);
    return CubicSizeInterpolation(int(X.size()), X.data(), Y.data(), int(Q.size()), Q.data(), out.data());
}

} // namespace

TEST(CubicSizeInterpolation, ReproducesTheKnownPoints)
{
    std::vector<double> out;
    ASSERT_TRUE(Cubic({100, 200, 400}, {35, 50, 100}, {100, 200, 400}, out));
    EXPECT_DOUBLE_EQ(out[0], 35);
    EXPECT_NEAR(out[1], 50, 1e-9);
    EXPECT_DOUBLE_EQ(out[2], 100);
}

TEST(CubicSizeInterpolation, PointsOnALineGiveTheLine)
{
    std::vector<double> X, Y;
    for (int i = 0; i < 8; ++i) {
        // The extra term makes the spacing uneven, in steps of 317, 317 and 266, so the spline is
        // not tested on a regular grid alone.
        X.push_back(1000 + 300.0 * i + (i % 3) * 17.0);
        Y.push_back(0.25 * X.back() - 40);
    }
    std::vector<double> Q;
    for (double q = X.front(); q <= X.back(); q += 111.1)
        Q.push_back(q);
    std::vector<double> out;
    ASSERT_TRUE(Cubic(X, Y, Q, out));
    for (size_t i = 0; i < Q.size(); ++i)
        EXPECT_NEAR(out[i], 0.25 * Q[i] - 40, 1e-9) << Q[i];
}

TEST(CubicSizeInterpolation, RefusesQueriesOutsideOrOutOfOrder)
{
    const std::vector<double> X{10, 20, 30, 40}, Y{1, 2, 3, 4};
    struct Case {
        const char *name;
        std::vector<double> Q;
    };
    // Queries must ascend, stay within the known points and number at least three.
    const Case cases[] = {
        {"below the first point", {5, 15, 25}},
        {"above the last point", {15, 25, 45}},
        {"descending", {35, 25, 15}},
        {"too few queries", {15, 25}},
    };
    for (const Case &c : cases) {
        std::vector<double> out;
        EXPECT_FALSE(Cubic(X, Y, c.Q, out)) << c.name;
    }
    std::vector<double> out;
    EXPECT_FALSE(Cubic({10, 20}, {1, 2}, {10, 12, 20}, out)) << "two known points";
}

TEST(CubicSizeInterpolation, NearlyEqualScans)
{
    std::vector<double> out;
    // 0.00005 apart: the segment takes the left point's size.
    ASSERT_TRUE(Cubic({0, 10, 10.00005, 20}, {0, 5, 6, 10}, {0, 10.00002, 10.00004, 20}, out));
    EXPECT_DOUBLE_EQ(out[1], 5);
    EXPECT_DOUBLE_EQ(out[2], 5);
    // 0.000000005 apart: refused.
    EXPECT_FALSE(Cubic({0, 10, 10.000000005, 20}, {0, 5, 6, 10}, {0, 5, 20}, out));
}

namespace {

// Knots on a slightly bent, uneven size axis and queries on a regular grid
// inside them; integer values with noise and a few tall peaks.
struct St_CurveCase {
    std::vector<double> X, Q;
    std::vector<int> Y;
};

St_CurveCase MakeCurveCase(int n, int m, unsigned seed)
{
    St_CurveCase c;
    // The last term cycles through 0, 2, 4, 1, 3 hundredths and drops by at most 0.03, less than
    // the 0.46 step, so the knots stay strictly ascending.
    for (int k = 0; k < n; ++k)
        c.X.push_back(350 + 0.46 * k + 2e-6 * k * k + 0.01 * ((k * 7) % 5));
    // Needs m of at least 2, as m - 1 is the divisor.
    for (int k = 0; k < m; ++k)
        c.Q.push_back(c.X.front() + (c.X.back() - c.X.front()) * double(k) / double(m - 1));
    for (int k = 0; k < n; ++k) {
        // A small generator whose unsigned arithmetic wraps by definition, so a given seed yields
        // the same curve on each run. Noise runs from -60 to 139, and six knots out of every 997
        // gain 30000.
        seed = seed * 1103515245u + 12345u;
        c.Y.push_back(int((seed >> 16) % 200) - 60 + ((k % 997) < 6 ? 30000 : 0));
    }
    return c;
}

std::vector<double> ByGeneralRoutine(const St_CurveCase &c, bool &ok)
{
    // The general routine takes doubles while the plan takes the integers directly, so both start
    // from the same values.
    const std::vector<double> values(c.Y.begin(), c.Y.end());
    std::vector<double> out(c.Q.size());
    ok = CubicSizeInterpolation(int(c.X.size()), c.X.data(), values.data(), int(c.Q.size()), c.Q.data(), out.data());
    return out;
}

// Bit patterns, so that -0 and 0 or two NaNs are told apart as the routine made them.
std::vector<uint64_t> Bits(const std::vector<double> &values)
{
    std::vector<uint64_t> bits(values.size());
    // Copying the bytes reads the representation without breaking the aliasing rules that a
    // pointer cast would violate.
    std::memcpy(bits.data(), values.data(), values.size() * sizeof(double));
    return bits;
}

} // namespace

TEST(ClCubicCurvePlan, SameBitsAsTheGeneralRoutineOnBothVectorPaths)
{
    struct Case {
        const char *name;
        int n, m;
    };
    const Case cases[] = {
        {"trace-sized, fewer queries than knots", 8750, 4001},
        {"more queries than knots", 700, 2500},
        {"knots across several blocks, a query per knot", 1537, 1537},
        {"four knots", 4, 9},
        {"three knots (general routine)", 3, 7},
    };
    for (const Case &k : cases) {
        const St_CurveCase c = MakeCurveCase(k.n, k.m, unsigned(k.n));
        bool ok = false;
        const std::vector<double> expected = ByGeneralRoutine(c, ok);
        ASSERT_TRUE(ok) << k.name;
        ClCubicCurvePlan plan;
        // Prepared once and evaluated in both modes below, so the plan itself must not depend on
        // the switch.
        ASSERT_TRUE(plan.Prepare(k.n, c.X.data(), k.m, c.Q.data())) << k.name;
        for (bool wide : {false, true}) {
            analysis_vector::AllowWideVectors(wide);
            std::vector<double> out(c.Q.size(), -7.0);
            ASSERT_TRUE(plan.Evaluate(c.Y.data(), out.data())) << k.name;
            EXPECT_EQ(Bits(out), Bits(expected)) << k.name << (wide ? " wide" : " baseline");
        }
        // The switch is global; later tests would otherwise inherit the last setting.
        analysis_vector::AllowWideVectors(true);
    }
}

TEST(ClCubicCurvePlan, FailsWhereTheGeneralRoutineFailsAndCopiesItsNearlyFlatSegments)
{
    struct Case {
        const char *name;
        std::vector<double> X, Q;
        bool ok;
    };
    const Case cases[] = {
        {"query below the first knot", {10, 20, 30, 40}, {5, 15, 25}, false},
        {"query above the last knot", {10, 20, 30, 40}, {15, 25, 45}, false},
        {"descending queries", {10, 20, 30, 40}, {35, 25, 15}, false},
        {"two queries", {10, 20, 30, 40}, {15, 25}, false},
        {"two knots", {10, 20}, {10, 12, 20}, false},
        {"coinciding knots", {0, 10, 10.000000005, 20, 30}, {0, 5, 20}, false},
        {"nearly flat segment", {0, 10, 10.00005, 20, 30}, {0, 10.00002, 10.00004, 20, 25}, true},
    };
    for (const Case &c : cases) {
        std::vector<int> Y;
        // Gives -4, -1, 8, 23, 44: curved, so a wrong segment would show.
        for (size_t k = 0; k < c.X.size(); ++k)
            Y.push_back(int(k * k * 3) - 4);
        const std::vector<double> values(Y.begin(), Y.end());
        std::vector<double> expected(c.Q.size(), -7.0), out(c.Q.size(), -7.0);
        const int n = int(c.X.size()), m = int(c.Q.size());
        EXPECT_EQ(CubicSizeInterpolation(n, c.X.data(), values.data(), m, c.Q.data(), expected.data()), c.ok)
            << c.name;
        ClCubicCurvePlan plan;
        EXPECT_EQ(plan.Prepare(n, c.X.data(), m, c.Q.data()), c.ok) << c.name;
        // Evaluate is called even after a failed Prepare and must then report failure too.
        EXPECT_EQ(plan.Evaluate(Y.data(), out.data()), c.ok) << c.name;
        // Results are compared for successful cases alone; after a refusal the output contents are
        // left open.
        if (c.ok) {
            EXPECT_EQ(Bits(out), Bits(expected)) << c.name;
        }
    }
}

TEST(LocalSouthern, ReproducesAHyperbolaAlsoBeyondTheEnds)
{
    // (x - 2)(y - 10) = 500
    std::vector<double> X, Y;
    for (double x = 10; x <= 100; x += 15) {
        X.push_back(x);
        Y.push_back(500 / (x - 2) + 10);
    }
    // 5 and 130 lie outside the known range of 10 to 100. At 5 the curve gives 500 / 3 + 10, about
    // 176.7.
    const std::vector<double> Q{5, 10, 33.3, 61, 99, 130};
    std::vector<double> out(Q.size());
    ASSERT_TRUE(LocalSouthern(X, Y, Q, out));
    for (size_t i = 0; i < Q.size(); ++i)
        EXPECT_NEAR(out[i], 500 / (Q[i] - 2) + 10, 1e-7) << Q[i];
}

TEST(LocalSouthern, CollinearPointsInterpolateLinearly)
{
    // The points follow y = 5 + 2x. Three points on a line determine no such hyperbola, so the
    // routine has to continue linearly, also beyond the ends: -5 gives -5.
    const std::vector<double> X{0, 10, 20, 30}, Y{5, 25, 45, 65};
    const std::vector<double> Q{-5, 3, 15, 29, 40};
    std::vector<double> out(Q.size());
    ASSERT_TRUE(LocalSouthern(X, Y, Q, out));
    for (size_t i = 0; i < Q.size(); ++i)
        EXPECT_NEAR(out[i], 5 + 2 * Q[i], 1e-9) << Q[i];
}

TEST(LocalSouthern, RunsOfQueriesGiveTheBitsOfOneQueryAtATime)
{
    // A 16-point standard with a straight stretch (collinear triples) in the
    // middle; queries on a grid beyond both ends, in order and out of order.
    std::vector<double> X, Y;
    for (int k = 0; k < 16; ++k) {
        X.push_back(1200 + 560.0 * k + 3.0 * k * k);
        Y.push_back(k >= 6 && k <= 9 ? 350 + 300.0 * k : 350 + 300.0 * k + 40.0 * std::sin(k));
    }
    std::vector<double> grid, shuffled;
    // The grid starts at 1000, below the first known point at 1200, so extrapolation is included.
    for (int l = 0; l < 9000; ++l)
        grid.push_back(1000 + 1.0123 * l);
    // 7919 shares no factor with 9000, so the 3000 indices are all different and jump about the
    // grid.
    for (int l = 0; l < 3000; ++l)
        shuffled.push_back(grid[size_t((l * 7919) % 9000)]);
    for (const std::vector<double> *Q : {&grid, &shuffled}) {
        // The same vector as queries and output takes one query at a time.
        std::vector<double> expected = *Q;
        // Queries are overwritten by results here, which is why a copy is passed.
        ASSERT_TRUE(LocalSouthern(X, Y, expected, expected));
        for (bool wide : {false, true}) {
            analysis_vector::AllowWideVectors(wide);
            std::vector<double> out(Q->size(), -7.0);
            ASSERT_TRUE(LocalSouthern(X, Y, *Q, out));
            EXPECT_EQ(Bits(out), Bits(expected)) << (wide ? "wide" : "baseline");
        }
        analysis_vector::AllowWideVectors(true);
    }
}

TEST(LocalSouthern, ARefusedQueryInARunStopsThereAndAShortOutputThrows)
{
    std::vector<double> X{10, 20, 30, 40}, Y;
    for (double x : X)
        Y.push_back(100 / (x - 5) + 1);
    // The pole at 5 lies in the first run, after two queries that are fine.
    std::vector<double> out(4, -7.0);
    // The results for 3 and 4 are already written when 5 is refused, and stay; the entry for 5
    // keeps its -7. A caller cannot take false to mean an untouched output.
    EXPECT_FALSE(LocalSouthern(X, Y, {3, 4, 5, 6}, out));
    EXPECT_NE(out[0], -7.0);
    EXPECT_NE(out[1], -7.0);
    EXPECT_EQ(out[2], -7.0);
    std::vector<double> shortOut(2);
    // Three queries with room for two results raise an exception instead of returning false.
    EXPECT_THROW(LocalSouthern(X, Y, {12, 15, 18}, shortOut), std::out_of_range);
}

TEST(LocalSouthern, Failures)
{
    std::vector<double> out(3);
    EXPECT_FALSE(LocalSouthern({1, 2}, {1, 2}, {1.5}, out)) << "two points";
    EXPECT_FALSE(LocalSouthern({1, 2, 3}, {1, 2, 4}, {}, out)) << "no query";
    // A query at the pole of the hyperbola through the three points.
    std::vector<double> X{10, 20, 30}, Y;
    for (double x : X)
        Y.push_back(100 / (x - 5) + 1);
    // At x = 5 the divisor x - 5 is zero, so there is no finite result.
    EXPECT_FALSE(LocalSouthern(X, Y, {5}, out));
    // Collinear scans that coincide.
    EXPECT_FALSE(LocalSouthern({10, 10, 10}, {1, 2, 3}, {10}, out));
}

TEST(LocalSouthern, ShortVectorsThrowTheRangeError)
{
    std::vector<double> out(1);
    // First Y is shorter than X, then the output is shorter than the queries. Length errors throw,
    // unlike the unusable data above, which returns false.
    EXPECT_THROW(LocalSouthern({1, 2, 3, 4}, {1, 2, 3}, {2.5}, out), std::out_of_range);
    EXPECT_THROW(LocalSouthern({1, 2, 4}, {1, 2, 3}, {2.5, 3}, out), std::out_of_range);
}

TEST(MeanAndVariance, Table)
{
    struct Case {
        std::vector<float> values;
        float mean;
        float variance;
    };
    // The first row has mean 40 / 8 = 5 and squared deviations adding up to 32, divided by n - 1 =
    // 7. One value has variance 0, and no values give 0 for both.
    const Case cases[] = {
        {{2, 4, 4, 4, 5, 5, 7, 9}, 5.0f, 32.0f / 7.0f},
        {{3.5f}, 3.5f, 0.0f},
        {{}, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        // Starts at -1 so that the empty case shows the mean really being set to 0.
        float mean = -1;
        const float variance = MeanAndVariance(c.values.data(), int(c.values.size()), mean);
        EXPECT_FLOAT_EQ(mean, c.mean);
        EXPECT_FLOAT_EQ(variance, c.variance);
    }
    // A negative count returns 0 without reading the null pointer.
    EXPECT_FLOAT_EQ(MeanOfFloats(nullptr, -3), 0.0f);
}

TEST(Log2, PowersOfTwo)
{
    EXPECT_NEAR(Log2(1024.0), 10.0, 1e-12);
    // 0.125 is 2 to the power of -3, which covers arguments below 1.
    EXPECT_NEAR(Log2(0.125), -3.0, 1e-12);
}
