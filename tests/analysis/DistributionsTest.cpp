/*
 * Checks Student t, normal and complementary error functions against known values. Probabilities
 * are two-sided, and the t quantile is the inverse of the t probability: t = 2.228 with 10 degrees
 * of freedom pairs with p = 0.05 in both tables.
 */
#include "analysis/core/Distributions.h"

#include <gtest/gtest.h>

TEST(StudentTProbability, WorkedValues)
{
    struct Case {
        int df;
        float t;
        float expected;
        float tolerance;
    };
    // For one degree of freedom p is 1 - 2 * atan(t) / pi, which is 0.5 at t = 1. Zero degrees of
    // freedom return -1.
    const Case cases[] = {
        {1, 1.0f, 0.5f, 1e-6f},   {2, 0.0f, 1.0f, 1e-6f},   {4, 2.0f, 0.116f, 0.001f},
        {5, 2.0f, 0.102f, 0.001f}, {3, -2.0f, 0.1393f, 0.001f}, {10, 2.228f, 0.05f, 0.001f},
        {30, 0.0f, 1.0f, 1e-5f},  {7, 0.0f, 1.0f, 1e-5f},   {0, 1.0f, -1.0f, 0.0f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(StudentTProbability(c.df, c.t), c.expected, c.tolerance) << c.df << " " << c.t;
    EXPECT_FLOAT_EQ(StudentTProbability(6, -1.5f), StudentTProbability(6, 1.5f));
}

TEST(StudentTQuantile, WorkedValues)
{
    struct Case {
        float p;
        int df;
        float expected;
    };
    const Case cases[] = {
        {0.05f, 1, 12.706f}, {0.05f, 2, 4.303f}, {0.05f, 3, 3.182f},
        {0.05f, 10, 2.228f}, {0.01f, 5, 4.032f}, {0.05f, 1000, 1.962f},
    };
    // The tolerance is 0.2 percent of the expected value, about 0.025 for 12.706.
    for (const Case &c : cases)
        EXPECT_NEAR(StudentTQuantile(c.p, c.df), c.expected, 0.002f * c.expected) << c.p << " " << c.df;
    EXPECT_EQ(StudentTQuantile(0.05f, 0), -1.0f);
}

TEST(NormalDistribution, WorkedValues)
{
    // The argument is the area between 0 and z, so 0.475 is half of the central 95 percent.
    EXPECT_NEAR(NormalQuantile(0.475f), 1.960f, 0.001f);
    EXPECT_EQ(NormalQuantile(0.0f), 0.0f);
    EXPECT_NEAR(NormalTwoTailProbability(1.96f), 0.05f, 0.0005f);
    EXPECT_NEAR(NormalTwoTailProbability(0.0f), 1.0f, 1e-6f);
}

TEST(ComplementaryErrorFunction, WorkedValues)
{
    EXPECT_NEAR(double(ComplementaryErrorFunction(0.0f)), 1.0, 1e-12);
    EXPECT_NEAR(double(ComplementaryErrorFunction(1.0f)), 0.162, 0.001);
    EXPECT_NEAR(double(ComplementaryErrorFunction(2.0f)), 0.00452, 0.00002);
    // The true value is far smaller; the result stops at a floor of 1e-15.
    EXPECT_EQ(double(ComplementaryErrorFunction(10.0f)), 1e-15);
}
