// The program's binding of the wavemill exports.
#include "model/wmbind/WavemillBinding.h"

#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

namespace {

TEST(WavemillBinding, PassesResultsOfSuccessfulCallsThrough)
{
    ClRecordingMessageSink sink;
    const double x[] = {0, 1, 2}, y[] = {1, 3, 5};
    double c[2] = {0, 0};
    EXPECT_EQ(wmbind::LineFit_Float(x, y, 3, c, 0), 1);
    EXPECT_DOUBLE_EQ(c[1], 2.0);
    EXPECT_EQ(wmbind::LineFit_Float(x, y, 2, c, 0), 0);
    const int32_t xi[] = {0, 1, 2, 3}, yi[] = {1, 2, 5, 10};
    double q[3];
    EXPECT_EQ(wmbind::QuadraticFit_Int(xi, yi, 4, q, 0), 1);
    EXPECT_NEAR(q[2], 1.0, 1e-9);
    EXPECT_EQ(wmbind::QuadraticFit_Float(x, y, 3, q, 0), 0);
    double g[3] = {0, 0, 0}; // rising away from the centre: no Gaussian
    EXPECT_EQ(wmbind::GaussFit_Float(x, y, 3, g, 0, 0), -1);
    EXPECT_TRUE(wmbind::WavemillLastError().empty());
    EXPECT_TRUE(sink.shown.empty());
}

} // namespace
