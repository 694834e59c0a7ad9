/*
 * Checks curve fitting through a holder that creates a constant, linear, exponential or quadratic
 * model by type number, and then evaluates it or prints its equation. Each fit replaces the
 * previous model, and a failed one leaves the holder empty with type -1. Two standalone
 * straight-line fits that withstand outliers and an error measure are checked as well. The data
 * mostly come from known formulas, so the coefficients can be compared directly.
 */
#include "analysis/core/DataFit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct St_Series {
    std::vector<double> x, y;
    int Count() const { return int(x.size()); }
};

St_Series Sample(double from, double to, double step, double (*f)(double))
{
    St_Series s;
    // The small margin keeps the end point when repeated addition overshoots slightly; 0 to 9 in
    // steps of 1 gives ten points.
    for (double v = from; v <= to + 1e-9; v += step) {
        s.x.push_back(v);
        s.y.push_back(f(v));
    }
    return s;
}

} // namespace

TEST(ClDataFiter, TypesAndRefusals)
{
    const St_Series three{{1, 2, 3}, {1, 4, 9}};
    ClDataFiter holder;
    // 4 is not a known type, so no model is created.
    EXPECT_FALSE(holder.Fit(4, three.x.data(), three.y.data(), 3));
    EXPECT_EQ(holder.GetType(), -1);
    EXPECT_EQ(holder.GetModel(), nullptr);
    EXPECT_FALSE(holder.Fit(FitType_Quadric, three.x.data(), three.y.data(), 3)) << "a parabola needs four points";
    EXPECT_EQ(holder.GetType(), -1);
    // Without a model the result is 0.
    EXPECT_EQ(holder.Evaluate(2.0), 0.0);

    const St_Series four{{1, 2, 3, 4}, {3, 9, 19, 33}}; // 1 + 2x^2
    ASSERT_TRUE(holder.Fit(FitType_Quadric, four.x.data(), four.y.data(), 4));
    EXPECT_EQ(holder.GetType(), 3);
    // 1 + 2 * 25 = 51.
    EXPECT_NEAR(holder.Evaluate(5.0), 51.0, 1e-6);
    EXPECT_FALSE(holder.Fit(FitType_Const, four.x.data(), four.y.data(), 0));
    EXPECT_EQ(holder.GetModel(), nullptr) << "a failed fit leaves no model";
}

TEST(ClDataFiter, LinearFits)
{
    ClDataFiter holder;
    const double x2[] = {1, 3}, y2[] = {2, 6};
    ASSERT_TRUE(holder.Fit(FitType_Linear, x2, y2, 2));
    const auto *line = dynamic_cast<const ClLinearFit *>(holder.GetModel());
    ASSERT_NE(line, nullptr);
    // Slope (6 - 2) / (3 - 1) = 2, intercept 2 - 2 * 1 = 0.
    EXPECT_DOUBLE_EQ(line->a1, 2.0);
    EXPECT_DOUBLE_EQ(line->a0, 0.0);

    const St_Series s = Sample(0, 9, 1, [](double v) { return 4.0 - 0.5 * v; });
    ASSERT_TRUE(holder.Fit(FitType_Linear, s.x.data(), s.y.data(), s.Count()));
    EXPECT_NEAR(holder.Evaluate(20), -6.0, 1e-9);
    EXPECT_FALSE(holder.Fit(FitType_Linear, s.x.data(), s.y.data(), 1));
}

TEST(ClExpFit, RecoversTheCurveAndRefusesBadShapes)
{
    const St_Series s = Sample(1, 10, 1, [](double v) { return 2.0 * std::exp(0.1 * v); });
    ClDataFiter holder;
    ASSERT_TRUE(holder.Fit(FitType_Exp, s.x.data(), s.y.data(), s.Count()));
    const auto *e = dynamic_cast<const ClExpFit *>(holder.GetModel());
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->A, 2.0, 1e-4);
    EXPECT_NEAR(e->k, 0.1, 1e-5);
    EXPECT_EQ(e->c, 0.0);

    const St_Series steep = Sample(1, 10, 1, [](double v) { return 2.0 * std::exp(3.0 * v); });
    // The exponent is 3 and the largest x is 10, which puts the product right at the limit.
    EXPECT_FALSE(holder.Fit(FitType_Exp, steep.x.data(), steep.y.data(), steep.Count())) << "k x max >= 30";

    St_Series withZero = s;
    // With c at 0 an exponential cannot pass through zero, so one such value refuses the whole
    // series.
    withZero.y[4] = 0;
    EXPECT_FALSE(holder.Fit(FitType_Exp, withZero.x.data(), withZero.y.data(), withZero.Count()));
    EXPECT_FALSE(holder.Fit(FitType_Exp, s.x.data(), s.y.data(), 2));
}

TEST(ClDataFiter, EquationTexts)
{
    ClDataFiter holder;
    EXPECT_EQ(holder.GetEquationText(), "");
    const double x[] = {1, 2}, yc[] = {12, 13};
    ASSERT_TRUE(holder.Fit(FitType_Const, x, yc, 2));
    // The constant is the mean, 12.5, printed with two decimals.
    EXPECT_EQ(holder.GetEquationText(), "12.50");
    const double xl[] = {0, 100}, yl[] = {3, 4.23};
    ASSERT_TRUE(holder.Fit(FitType_Linear, xl, yl, 2));
    // The slope 1.23 / 100 = 0.0123 is printed with two significant digits.
    EXPECT_EQ(holder.GetEquationText(), "3.00+1.2e-02x");
    const double xd[] = {0, 10}, yd[] = {3, 2};
    ASSERT_TRUE(holder.Fit(FitType_Linear, xd, yd, 2));
    // The plus sign is fixed text, so a negative slope gives "+-".
    EXPECT_EQ(holder.GetEquationText(), "3.00+-1.0e-01x");
    const St_Series e = Sample(1, 10, 1, [](double v) { return 2.0 * std::exp(0.1 * v); });
    ASSERT_TRUE(holder.Fit(FitType_Exp, e.x.data(), e.y.data(), e.Count()));
    EXPECT_EQ(holder.GetEquationText(), "0.00+2.0e+00*exp(1.0e-01x)");
    const St_Series q{{1, 2, 3, 4}, {3, 9, 19, 33}};
    ASSERT_TRUE(holder.Fit(FitType_Quadric, q.x.data(), q.y.data(), 4));
    EXPECT_EQ(holder.GetEquationText().substr(0, 4), "1.00");
    // The true linear coefficient is 0 and the fitted one may be rounding noise, so the text
    // between the constant and this tail is left unchecked.
    EXPECT_NE(holder.GetEquationText().find("x+2.0e+00x^2"), std::string::npos);
}

TEST(ClDataFiter, AssignIsDeep)
{
    const double x[] = {1, 3}, y[] = {2, 6};
    ClDataFiter source;
    ASSERT_TRUE(source.Fit(FitType_Linear, x, y, 2));
    ClDataFiter copy;
    copy.Assign(source);
    ASSERT_NE(copy.GetModel(), nullptr);
    EXPECT_NE(copy.GetModel(), source.GetModel());
    EXPECT_DOUBLE_EQ(copy.Evaluate(10), 20.0);
    source.Reset();
    // Emptying the source must not affect the copy, which holds a model of its own.
    EXPECT_DOUBLE_EQ(copy.Evaluate(10), 20.0);
    EXPECT_EQ(copy.GetType(), FitType_Linear);
}

TEST(CalcMeanSquaredError, StoredInTheModel)
{
    ClConstFit model;
    const double x[] = {0, 1, 2}, y[] = {1, 2, 3};
    ASSERT_TRUE(model.Fit(x, y, 3));
    // The mean is 2 and the residuals are -1, 0 and 1, so the error is 2 / 3: it divides by n, not
    // n - 1. The call also stores it in the model.
    EXPECT_DOUBLE_EQ(CalcMeanSquaredError(model, x, y, 3), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(model.meanSquaredError, 2.0 / 3.0);
}

TEST(IterativeLinearFit, DropsTheOutlier)
{
    std::vector<float> x, y;
    for (int i = 0; i < 10; ++i) {
        x.push_back(float(i));
        y.push_back(1.0f + 2.0f * float(i));
    }
    // Filled with 7 to show that the marks are overwritten with 1 for kept and 0 for dropped, not
    // read as a mask.
    std::vector<int16_t> keep(10, 7);
    float c[2];
    // Returns the number of points kept; c receives the intercept, then the slope.
    EXPECT_EQ(IterativeLinearFit(x.data(), y.data(), keep.data(), 10, c, 2.0f), 10);
    EXPECT_EQ(keep, std::vector<int16_t>(10, 1));
    EXPECT_NEAR(c[0], 1.0f, 1e-4f);
    EXPECT_NEAR(c[1], 2.0f, 1e-4f);

    // Raises the point from 13 to 43, well off the line through the other nine.
    y[6] += 30.0f;
    EXPECT_EQ(IterativeLinearFit(x.data(), y.data(), keep.data(), 10, c, 2.0f), 9);
    EXPECT_EQ(keep[6], 0);
    EXPECT_NEAR(c[0], 1.0f, 1e-3f);
    EXPECT_NEAR(c[1], 2.0f, 1e-3f);

    EXPECT_EQ(IterativeLinearFit(x.data(), y.data(), keep.data(), 0, c, 2.0f), -1);
    // Two points: the second pass keeps at most one.
    const float x2[] = {0, 1, 2}, y2[] = {0, 10, 0};
    // The first line is flat at 3.33 with residuals of -3.33, 6.67 and -3.33, too large for a
    // limit factor of 0.1, so too few points remain and the result is -1.
    EXPECT_EQ(IterativeLinearFit(x2, y2, keep.data(), 3, c, 0.1f), -1);
}

TEST(MedianSlopeLineFit, LineAndWildPoint)
{
    std::vector<float> x, y;
    for (int i = 0; i < 12; ++i) {
        x.push_back(float(i));
        y.push_back(5.0f - 0.75f * float(i));
    }
    float slope = 0, intercept = 0;
    // The y values come before the x values here.
    ASSERT_TRUE(MedianSlopeLineFit(y, x, slope, intercept));
    EXPECT_NEAR(slope, -0.75f, 1e-5f);
    EXPECT_NEAR(intercept, 5.0f, 1e-4f);
    // Moves one point from 2.75 to 400; the medians must hold the line where least squares would
    // be pulled away.
    y[3] = 400.0f;
    ASSERT_TRUE(MedianSlopeLineFit(y, x, slope, intercept));
    EXPECT_NEAR(slope, -0.75f, 1e-5f);
    EXPECT_NEAR(intercept, 5.0f, 1e-4f);
    // Twelve y values against two x values are refused.
    EXPECT_FALSE(MedianSlopeLineFit(y, std::vector<float>{1, 2}, slope, intercept));
}
