/*
 * Fits straight lines through small deterministic point sets with ClIterativeRegression and checks
 * slope, band and point codes against values that follow from the layout of the points. A case
 * fills an St_Points, sends its arrays through RunCalculate or straight into CalculateAll, and
 * then reads the result from the same object. GetPointStatus answers 1 below the band, 2 inside
 * it, 3 above it and 0 where there is no result. The last two cases check PearsonCorrelation on
 * its own.
 */
#include "analysis/core/IterativeRegression.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The three vectors run in parallel: Add grows them together, and Count looks at x alone, so
// filling one by hand would break the count passed to Calculate.
struct St_Points {
    std::vector<float> x, y;
    std::vector<int> ref;
    void Add(float px, float py, int flag = 0)
    {
        x.push_back(px);
        y.push_back(py);
        ref.push_back(flag);
    }
    int Count() const { return int(x.size()); }
};

// Twenty points near y = x, with a small deterministic scatter.
St_Points NearDiagonal()
{
    St_Points pts;
    // The offset cycles through 0, 0.2, -0.1, 0.1 and -0.2 and so sums to zero over five points; i
    // = 2 gives 14 % 5 - 2 = 2 and y = 2.2.
    for (int i = 1; i <= 20; ++i)
        pts.Add(float(i), float(i) + 0.1f * float((i * 7) % 5 - 2));
    return pts;
}

bool RunCalculate(ClIterativeRegression &r, const St_Points &pts, bool intercept, bool all, float trim,
                  bool secondPass, float minBand = 0.01f, bool limits = false, float low = 0.8f, float high = 1.25f)
{
    return r.Calculate(pts.x.data(), pts.y.data(), pts.ref.data(), pts.Count(), 0.05f, intercept, all, trim,
                       minBand, low, high, limits, secondPass);
}

} // namespace

TEST(IterativeRegression, ExactLineThroughTheOrigin)
{
    St_Points pts;
    for (int i = 1; i <= 8; ++i)
        pts.Add(float(i), 2.0f * float(i));
    ClIterativeRegression r;
    // The residuals are all zero, so the band shrinks to the minimum of 0.25 passed here.
    ASSERT_TRUE(RunCalculate(r, pts, false, true, 1.0f, false, 0.25f));
    EXPECT_TRUE(r.IsCalculated());
    EXPECT_FLOAT_EQ(r.a, 2.0f);
    EXPECT_FLOAT_EQ(r.b, 0.0f);
    EXPECT_FLOAT_EQ(r.sd, 0.0f);
    for (int i = 0; i < pts.Count(); ++i) {
        EXPECT_FLOAT_EQ(r.band[i], 0.25f);
        EXPECT_EQ(r.status[i], 2);
        EXPECT_FLOAT_EQ(r.probability[i], 1.0f);
        EXPECT_EQ(r.GetPointStatus(i), 2);
    }
    EXPECT_EQ(r.GetPointStatus(pts.Count()), 0);
}

TEST(IterativeRegression, InvalidPointsKeepTheirCodeButGetBandValues)
{
    St_Points pts = NearDiagonal();
    pts.Add(0.0f, 5.0f);
    pts.Add(5.0f, 0.0f);
    ClIterativeRegression r;
    ASSERT_TRUE(RunCalculate(r, pts, false, true, 1.0f, false));
    // Both added points have a zero coordinate. (5, 0) lies under the line and still has code 3 in
    // status, so 3 in that field does not simply mean above the band.
    for (int i : {pts.Count() - 2, pts.Count() - 1}) {
        EXPECT_EQ(r.status[i], 3);
        EXPECT_GT(r.band[i], 0.0f);
        EXPECT_GT(r.predSE[i], 0.0f);
        EXPECT_GE(r.probability[i], 0.0f);
    }
    EXPECT_NEAR(r.a, 1.0f, 0.01f);
}

TEST(IterativeRegression, GainsAndLossesLieOutsideTheBand)
{
    St_Points pts = NearDiagonal();
    pts.Add(10.0f, 20.0f); // gain
    pts.Add(15.0f, 5.0f);  // loss
    ClIterativeRegression r;
    ASSERT_TRUE(RunCalculate(r, pts, false, true, 1.0f, false));
    EXPECT_EQ(r.GetPointStatus(20), 3);
    EXPECT_EQ(r.GetPointStatus(21), 1);
    EXPECT_EQ(r.GetPointStatus(3), 2);
    EXPECT_LT(r.GetUpperLimit(20), 20.0f);
    EXPECT_GT(r.GetLowerLimit(21), 5.0f);
}

TEST(IterativeRegression, TooFewReferencesFitAllPoints)
{
    St_Points pts = NearDiagonal();
    pts.ref[0] = pts.ref[1] = 1; // two references only
    ClIterativeRegression withRefs, withAll;
    ASSERT_TRUE(RunCalculate(withRefs, pts, false, false, 1.0f, false));
    ASSERT_TRUE(RunCalculate(withAll, pts, false, true, 1.0f, false));
    EXPECT_TRUE(withRefs.useAll);
    EXPECT_FLOAT_EQ(withRefs.a, withAll.a);
    EXPECT_EQ(withRefs.status, withAll.status);
}

TEST(IterativeRegression, TrimmingKeepsOutliersOutOfTheFirstFit)
{
    St_Points pts;
    for (int i = 1; i <= 8; ++i)
        pts.Add(float(i), 3.0f * float(i) + 0.05f * float(i % 3));
    pts.Add(9.0f, 80.0f);
    pts.Add(10.0f, 95.0f);
    ClIterativeRegression trimmed, untrimmed;
    // 0.8 of ten points is eight, just the number that lie near y = 3x, so both outliers can be
    // left out.
    ASSERT_TRUE(RunCalculate(trimmed, pts, false, true, 0.8f, false));
    ASSERT_TRUE(RunCalculate(untrimmed, pts, false, true, 1.0f, false));
    EXPECT_NEAR(trimmed.a, 3.0f, 0.05f);
    EXPECT_EQ(trimmed.GetPointStatus(8), 3);
    EXPECT_EQ(trimmed.GetPointStatus(9), 3);
    EXPECT_GT(untrimmed.a, 4.0f);
}

TEST(IterativeRegression, RatioLimitsRescueAPointOutsideTheBand)
{
    St_Points pts;
    for (int i = 1; i <= 10; ++i)
        pts.Add(float(i), 2.0f * float(i));
    pts.Add(4.0f, 4.0f); // y / x = 1, far below the line y = 2x
    ClIterativeRegression plain, limited;
    ASSERT_TRUE(RunCalculate(plain, pts, false, true, 1.0f, false));
    // y / x = 1 lies between the default limits 0.8 and 1.25, which take effect once the flag is
    // set.
    ASSERT_TRUE(RunCalculate(limited, pts, false, true, 1.0f, false, 0.01f, true));
    EXPECT_EQ(plain.GetPointStatus(10), 1);
    EXPECT_EQ(limited.status[10], 2);
    EXPECT_EQ(limited.GetPointStatus(10), 2);
}

namespace {

// References on a line of their own (y = 3x), far above the other points.
St_Points WithContradictingReferences()
{
    St_Points pts = NearDiagonal();
    // Indices 20 to 24, from (2, 6) to (10, 30). They are 5 of 25 points, so a trim of 0.8 can
    // leave out just these.
    for (int i = 1; i <= 5; ++i)
        pts.Add(2.0f * float(i), 6.0f * float(i), 1);
    return pts;
}

} // namespace

TEST(IterativeRegression, ContradictingReferencesCarryTheSecondPass)
{
    const St_Points pts = WithContradictingReferences();
    ClIterativeRegression second, single;
    ASSERT_TRUE(RunCalculate(second, pts, false, true, 0.8f, true));
    ASSERT_TRUE(RunCalculate(single, pts, false, true, 0.8f, false));
    EXPECT_NEAR(second.a, 3.0f, 0.01f);
    // The second pass fits the references alone, so useAll turns false although the call asked for
    // all points.
    EXPECT_FALSE(second.useAll);
    EXPECT_NEAR(single.a, 1.0f, 0.02f);
    EXPECT_TRUE(single.IsCalculated());
}

TEST(IterativeRegression, AFailedSecondPassKeepsTheFirstFit)
{
    // Five references above the band at one x: the reference-only fit with an
    // intercept cannot be solved.
    St_Points pts = NearDiagonal();
    for (int i = 0; i < 5; ++i)
        pts.Add(5.0f, 15.0f + float(i), 1);
    ClIterativeRegression r;
    // The intercept is what makes the second fit fail: with a single x, slope and intercept cannot
    // be told apart, whereas a line through the origin could still be solved.
    ASSERT_TRUE(RunCalculate(r, pts, true, true, 0.8f, true));
    EXPECT_TRUE(r.IsCalculated());
    EXPECT_TRUE(r.useAll);
    EXPECT_NEAR(r.a, 1.0f, 0.02f);
    EXPECT_EQ(r.GetPointStatus(3), 2);
    EXPECT_EQ(r.GetPointStatus(20), 3);
}

TEST(IterativeRegression, Failures)
{
    ClIterativeRegression r;
    St_Points sameX;
    for (int i = 0; i < 6; ++i)
        sameX.Add(4.0f, float(i + 1));
    EXPECT_FALSE(RunCalculate(r, sameX, true, true, 1.0f, false)) << "all x equal with intercept";
    EXPECT_FALSE(r.IsCalculated());
    EXPECT_EQ(r.GetPointStatus(0), 0);

    St_Points two;
    two.Add(1, 1);
    two.Add(2, 2);
    EXPECT_FALSE(RunCalculate(r, two, false, true, 1.0f, false)) << "two points";
    EXPECT_FALSE(r.CalculateAll(two.x.data(), two.y.data(), 1, 0.05f, 1.0f, false, 0.1f, 0, 0, false));
    EXPECT_FALSE(RunCalculate(r, St_Points(), false, true, 1.0f, false)) << "no points";
}

TEST(IterativeRegression, CalculateAllFitsTheTrimmedSet)
{
    St_Points pts = NearDiagonal();
    pts.Add(10.0f, 40.0f);
    ClIterativeRegression r;
    ASSERT_TRUE(r.CalculateAll(pts.x.data(), pts.y.data(), pts.Count(), 0.05f, 0.9f, false, 0.01f, 0, 0, false));
    EXPECT_NEAR(r.a, 1.0f, 0.02f);
    // 0.9 of 21 points is 18.9; 19 points enter the fit, so the share is not cut down to 18, and
    // two degrees of freedom come off.
    EXPECT_EQ(r.df, 19 - 2);
    EXPECT_EQ(r.GetPointStatus(20), 3);
}

TEST(PearsonCorrelation, PerfectAndNone)
{
    EXPECT_NEAR(PearsonCorrelation({1, 2, 3, 4}, {2, 4, 6, 8}), 1.0f, 1e-6f);
    EXPECT_NEAR(PearsonCorrelation({1, 2, 3, 4}, {8, 6, 4, 2}), -1.0f, 1e-6f);
    EXPECT_NEAR(PearsonCorrelation({1, 2, 3, 4}, {1, -1, -1, 1}), 0.0f, 1e-6f);
}

TEST(PearsonCorrelation, AConstantVectorHasNone)
{
    // NaN never equals itself, so isnan is needed here; empty input gives 0 instead, and a caller
    // has to expect both.
    EXPECT_TRUE(std::isnan(PearsonCorrelation({5, 5, 5, 5}, {1, 2, 3, 4})));
    EXPECT_TRUE(std::isnan(PearsonCorrelation({1, 2, 3, 4}, {7, 7, 7, 7})));
    EXPECT_EQ(PearsonCorrelation({}, {}), 0.0f);
}
