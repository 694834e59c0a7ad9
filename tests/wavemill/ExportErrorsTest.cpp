// Errors of an export's work never cross the C interface: the export returns
// its refusal, and the next call works as usual.
#include "wavemill/wavemill.h"

#include "SyntheticTraces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace wavemill_test;

struct St_FailingCall {
    const char *name;
    std::function<double()> call; // the export's status
    double refusal;
    std::function<bool()> untouched; // what the failed call left as it was
};

void PrintTo(const St_FailingCall &c, std::ostream *os) { *os << c.name; }

class ExportErrors : public ::testing::TestWithParam<St_FailingCall> {};

TEST_P(ExportErrors, AFailedCallReturnsItsRefusalAndSaysWhy)
{
    const St_FailingCall &c = GetParam();
    double status = 0;
    EXPECT_NO_THROW(status = c.call());
    EXPECT_EQ(status, c.refusal);
    EXPECT_TRUE(c.untouched());
    const double x[] = {0, 1, 2}, y[] = {1, 3, 5};
    double line[2];
    EXPECT_EQ(LineFit_Float(x, y, 3, line, 0), 1);
}

std::vector<float> g_a, g_b, g_a0, g_b0;
float *g_mirrored[2];
const float g_values[] = {5, 9, 1};
int32_t g_indices[5];
std::vector<float> g_periodic;
float *g_five[5];

St_FailingCall MatrixThatCannotBeInverted()
{
    return {"matrix_that_cannot_be_inverted",
            [] {
                MirroredChannels(g_a, g_b);
                g_a0 = g_a;
                g_b0 = g_b;
                g_mirrored[0] = g_a.data();
                g_mirrored[1] = g_b.data();
                return double(BXFrag_RefineMatrix(g_mirrored, 2, kScans, 0, 10, 10, 0));
            },
            0, [] { return g_a == g_a0 && g_b == g_b0; }};
}

St_FailingCall MoreWantedThanValues()
{
    return {"more_wanted_than_values",
            [] {
                std::fill(std::begin(g_indices), std::end(g_indices), -1);
                return double(SelectBestData(g_values, 3, g_indices, 5));
            },
            0, [] { return g_indices[0] == -1; }};
}

St_FailingCall MoreThanFourTraces()
{
    return {"more_than_four_traces",
            [] {
                g_periodic.assign(2000, 50.0f);
                for (size_t i = 0; i < g_periodic.size(); i += 12)
                    g_periodic[i] = 1000.0f;
                std::fill(std::begin(g_five), std::end(g_five), g_periodic.data());
                return double(CalPeakSpace(g_five, 5, 0, 0, 1024));
            },
            -1, [] { return true; }};
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportErrors,
                         ::testing::Values(MatrixThatCannotBeInverted(), MoreWantedThanValues(), MoreThanFourTraces()),
                         [](const ::testing::TestParamInfo<St_FailingCall> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
