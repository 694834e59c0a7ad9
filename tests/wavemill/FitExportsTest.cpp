// Least-squares fits and best-value selection of the wavemill library.
#include "wavemill/wavemill.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

constexpr double kUntouched = -777.0;

struct PolyCase {
    const char *name;
    std::vector<double> x;
    std::vector<double> y;
    int degree;
    int expected;
    std::vector<double> coefficients; // when expected is 1
    bool directOnly = false;           // singular systems: only elimination detects them
};

// The iteration stops once a sweep changes nothing by 1e-7, which leaves the
// coefficients of these small systems within about 1e-4 of the solution.
double Tolerance(int solver) { return solver == 0 ? 1e-9 : 1e-3; }

int RunPolyFit(const PolyCase &c, int solver, double *out)
{
    const int n = static_cast<int>(c.x.size());
    switch (c.degree) {
    case 1:
        return LineFit_Float(c.x.data(), c.y.data(), n, out, solver);
    case 2:
        return QuadraticFit_Float(c.x.data(), c.y.data(), n, out, solver);
    default:
        return CubeFit(c.x.data(), c.y.data(), n, out, solver);
    }
}

class PolyFitTest : public ::testing::TestWithParam<std::tuple<PolyCase, int>> {};

TEST_P(PolyFitTest, FitsOrRefusesWithCoefficientsUntouched)
{
    const auto &[c, solver] = GetParam();
    std::array<double, 4> out;
    out.fill(kUntouched);
    ASSERT_EQ(RunPolyFit(c, solver, out.data()), c.expected) << c.name;
    if (c.expected == 1) {
        for (size_t i = 0; i < c.coefficients.size(); ++i)
            EXPECT_NEAR(out[i], c.coefficients[i], Tolerance(solver)) << c.name << " coefficient " << i;
    } else {
        for (double v : out)
            EXPECT_EQ(v, kUntouched) << c.name;
    }
}

std::vector<PolyCase> PolyCases()
{
    std::vector<double> px, py, cx, cy;
    for (int i = -2; i <= 2; ++i) {
        px.push_back(i);
        py.push_back(1.0 - 2.0 * i + 0.5 * i * i); // symmetric x: first moment 0
    }
    for (int i = 0; i < 8; ++i) {
        cx.push_back(i);
        cy.push_back(2.0 + i - 0.25 * i * i + 0.125 * i * i * i);
    }
    return {
        {"line through three points", {0, 1, 2}, {1, 3, 5}, 1, 1, {1, 2}},
        {"line needs three points", {0, 1}, {1, 3}, 1, 0, {}},
        {"line with x symmetric about 0", {-1, 0, 1}, {1, 3, 5}, 1, 1, {3, 2}},
        {"line with every x equal", {4, 4, 4}, {1, 2, 3}, 1, 0, {}, true},
        {"line with every x zero", {0, 0, 0}, {1, 2, 3}, 1, 0, {}},
        {"line with no points", {}, {}, 1, 0, {}},
        {"parabola needs four points", {0, 1, 2}, {0, 1, 4}, 2, 0, {}},
        {"parabola through four points", {0, 1, 2, 3}, {1, 2, 5, 10}, 2, 1, {1, 0, 1}},
        {"parabola with x symmetric about 0", px, py, 2, 1, {1, -2, 0.5}},
        {"parabola with every x equal", {2, 2, 2, 2}, {1, 2, 3, 4}, 2, 0, {}, true},
        {"cubic needs five points", {0, 1, 2, 3}, {0, 1, 8, 27}, 3, 0, {}},
        {"cubic through exact points", cx, cy, 3, 1, {2, 1, -0.25, 0.125}},
        {"cubic of equal values keeps the first fit", {0, 1, 2, 3, 4, 5}, {7, 7, 7, 7, 7, 7}, 3, 1, {7, 0, 0, 0}},
    };
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<PolyCase, int>> &info)
{
    std::string name = std::get<0>(info.param).name;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name + (std::get<1>(info.param) == 0 ? "_elimination" : "_iteration");
}

std::vector<std::tuple<PolyCase, int>> PolyCasesWithSolvers()
{
    std::vector<std::tuple<PolyCase, int>> all;
    for (const PolyCase &c : PolyCases()) {
        all.emplace_back(c, 0);
        if (!c.directOnly)
            all.emplace_back(c, 1);
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(BothSolvers, PolyFitTest, ::testing::ValuesIn(PolyCasesWithSolvers()), CaseName);

TEST(LineFit2, AlwaysReportsSuccessButLeavesCoefficientsWithTooFewPoints)
{
    const double x[] = {0, 1}, y[] = {1, 3};
    double out[2] = {kUntouched, kUntouched};
    EXPECT_EQ(LineFit2(x, y, 2, out, 0), 1);
    EXPECT_EQ(out[0], kUntouched);
    EXPECT_EQ(out[1], kUntouched);
    const double x3[] = {0, 1, 2}, y3[] = {1, 3, 5};
    EXPECT_EQ(LineFit2(x3, y3, 3, out, 0), 1);
    EXPECT_NEAR(out[0], 1.0, 1e-9);
    EXPECT_NEAR(out[1], 2.0, 1e-9);
}

TEST(QuadraticFitInt, FitsIntegerPoints)
{
    const int32_t x[] = {0, 1, 2, 3, 4}, y[] = {3, 4, 7, 12, 19}; // 3 + x^2
    double out[3] = {kUntouched, kUntouched, kUntouched};
    for (int solver : {0, 1}) {
        ASSERT_EQ(QuadraticFit_Int(x, y, 5, out, solver), 1);
        EXPECT_NEAR(out[0], 3.0, Tolerance(solver));
        EXPECT_NEAR(out[1], 0.0, Tolerance(solver));
        EXPECT_NEAR(out[2], 1.0, Tolerance(solver));
    }
    double untouched[3] = {kUntouched, kUntouched, kUntouched};
    EXPECT_EQ(QuadraticFit_Int(x, y, 3, untouched, 0), 0);
    EXPECT_EQ(untouched[0], kUntouched);
}

TEST(GaussSeidel, RefusesWhenTheSweepLimitIsReachedWithoutConvergence)
{
    // Far from 0 the normal equations are so badly conditioned that the
    // iteration creeps; it must not report its unfinished values.
    std::vector<double> x, y;
    for (int i = 0; i < 6; ++i) {
        x.push_back(5000.0 + i);
        y.push_back(0.001 * x.back() * x.back());
    }
    double out[3] = {kUntouched, kUntouched, kUntouched};
    EXPECT_EQ(QuadraticFit_Float(x.data(), y.data(), 6, out, 1), 0);
    EXPECT_EQ(out[0], kUntouched);
    // The direct solver handles the same data.
    ASSERT_EQ(QuadraticFit_Float(x.data(), y.data(), 6, out, 0), 1);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(out[0] + out[1] * x[i] + out[2] * x[i] * x[i], y[i], 0.05);
}

TEST(CubeFit, RefitsWithoutTheOutlier)
{
    std::vector<double> x, y;
    for (int i = 0; i < 20; ++i) {
        x.push_back(i);
        y.push_back(10.0 + 2.0 * i);
    }
    y[7] += 300.0;
    double out[4];
    ASSERT_EQ(CubeFit(x.data(), y.data(), 20, out, 0), 1);
    EXPECT_NEAR(out[0], 10.0, 1e-6);
    EXPECT_NEAR(out[1], 2.0, 1e-6);
    EXPECT_NEAR(out[2], 0.0, 1e-6);
    EXPECT_NEAR(out[3], 0.0, 1e-6);
}

std::vector<double> GaussSamples(double height, double sigma, std::vector<double> &x)
{
    std::vector<double> y;
    x.clear();
    for (int i = 30; i <= 70; ++i) {
        x.push_back(i);
        y.push_back(height * std::exp(-(i - 50.0) * (i - 50.0) / (2 * sigma * sigma)));
    }
    return y;
}

TEST(GaussFit, RecoversWidthAndHeight)
{
    std::vector<double> x;
    const std::vector<double> y = GaussSamples(1000, 4, x);
    double p[3] = {50.0, kUntouched, kUntouched};
    ASSERT_EQ(GaussFit_Float(x.data(), y.data(), static_cast<int>(x.size()), p, 0, 0), 1);
    EXPECT_DOUBLE_EQ(p[0], 50.0);
    EXPECT_NEAR(p[1], 4.0, 1e-6);
    EXPECT_NEAR(p[2], 1000.0, 1e-3);
}

TEST(GaussFit, RefusesImplausibleShapesWithParametersUntouched)
{
    struct Case {
        const char *name;
        double height, sigma;
    } cases[] = {{"height above e^10.8", 60000, 4}, {"width below one scan", 1000, 0.5}};
    for (const Case &c : cases) {
        std::vector<double> x;
        const std::vector<double> y = GaussSamples(c.height, c.sigma, x);
        double p[3] = {50.0, kUntouched, kUntouched};
        EXPECT_EQ(GaussFit_Float(x.data(), y.data(), static_cast<int>(x.size()), p, 0, 0), -1) << c.name;
        EXPECT_EQ(p[1], kUntouched) << c.name;
        EXPECT_EQ(p[2], kUntouched) << c.name;
    }
    const double x[] = {49, 50, 51, 52}, y[] = {0, 5, 0, -1}; // one usable point
    double p[3] = {50.0, kUntouched, kUntouched};
    EXPECT_EQ(GaussFit_Float(x, y, 4, p, 0, 0), -1);
    EXPECT_EQ(p[1], kUntouched);
    EXPECT_EQ(GaussFit_Float(x, y, 0, p, 0, 0), -1);
}

TEST(ExpFit, FitsFixedRateAndRefusesDegenerateInput)
{
    std::vector<double> x, y;
    for (int i = 0; i < 50; ++i) {
        x.push_back(i * 40.0);
        y.push_back(500.0 * std::exp(-0.0015 * x.back()) + 20.0);
    }
    double r[3] = {kUntouched, kUntouched, kUntouched};
    ASSERT_EQ(ExpFit(x.data(), y.data(), 50, r), 1);
    EXPECT_NEAR(r[0], 500.0, 0.5);
    EXPECT_NEAR(r[1], -0.0015, 1e-9);
    EXPECT_NEAR(r[2], 20.0, 0.5);

    const double zeros[] = {0, 0, 0, 0}, values[] = {1, 2, 3, 4};
    double untouched[3] = {kUntouched, kUntouched, kUntouched};
    EXPECT_EQ(ExpFit(zeros, values, 4, untouched), 0);
    EXPECT_EQ(ExpFit(zeros, values, 2, untouched), -1);
    EXPECT_EQ(untouched[0], kUntouched);
}

TEST(SelectBestData, WritesPositionsOfTheLargestValuesInOrder)
{
    const float values[] = {5, 9, 1, 7};
    int32_t idx[4] = {-1, -1, -1, -1};
    EXPECT_EQ(SelectBestData(values, 4, idx, 2), 2);
    EXPECT_EQ(idx[0], 1);
    EXPECT_EQ(idx[1], 3);
    EXPECT_EQ(idx[2], -1);

    int32_t untouched[2] = {-1, -1};
    EXPECT_EQ(SelectBestData(values, 4, untouched, 0), 0);
    EXPECT_EQ(SelectBestData(values, 4, untouched, -3), -3);
    EXPECT_EQ(untouched[0], -1);
}

} // namespace
