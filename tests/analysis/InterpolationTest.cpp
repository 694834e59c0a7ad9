#include "analysis/core/Interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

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

TEST(LocalSouthern, ReproducesAHyperbolaAlsoBeyondTheEnds)
{
    // (x - 2)(y - 10) = 500
    std::vector<double> X, Y;
    for (double x = 10; x <= 100; x += 15) {
        X.push_back(x);
        Y.push_back(500 / (x - 2) + 10);
    }
    const std::vector<double> Q{5, 10, 33.3, 61, 99, 130};
    std::vector<double> out(Q.size());
    ASSERT_TRUE(LocalSouthern(X, Y, Q, out));
    for (size_t i = 0; i < Q.size(); ++i)
        EXPECT_NEAR(out[i], 500 / (Q[i] - 2) + 10, 1e-7) << Q[i];
}

TEST(LocalSouthern, CollinearPointsInterpolateLinearly)
{
    const std::vector<double> X{0, 10, 20, 30}, Y{5, 25, 45, 65};
    const std::vector<double> Q{-5, 3, 15, 29, 40};
    std::vector<double> out(Q.size());
    ASSERT_TRUE(LocalSouthern(X, Y, Q, out));
    for (size_t i = 0; i < Q.size(); ++i)
        EXPECT_NEAR(out[i], 5 + 2 * Q[i], 1e-9) << Q[i];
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
    EXPECT_FALSE(LocalSouthern(X, Y, {5}, out));
    // Collinear scans that coincide.
    EXPECT_FALSE(LocalSouthern({10, 10, 10}, {1, 2, 3}, {10}, out));
}

TEST(LocalSouthern, ShortVectorsThrowTheRangeError)
{
    std::vector<double> out(1);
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
    const Case cases[] = {
        {{2, 4, 4, 4, 5, 5, 7, 9}, 5.0f, 32.0f / 7.0f},
        {{3.5f}, 3.5f, 0.0f},
        {{}, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        float mean = -1;
        const float variance = MeanAndVariance(c.values.data(), int(c.values.size()), mean);
        EXPECT_FLOAT_EQ(mean, c.mean);
        EXPECT_FLOAT_EQ(variance, c.variance);
    }
    EXPECT_FLOAT_EQ(MeanOfFloats(nullptr, -3), 0.0f);
}

TEST(Log2, PowersOfTwo)
{
    EXPECT_NEAR(Log2(1024.0), 10.0, 1e-12);
    EXPECT_NEAR(Log2(0.125), -3.0, 1e-12);
}
