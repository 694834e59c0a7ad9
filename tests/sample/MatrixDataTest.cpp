// Operations of the raw-trace layer on small matrices.

#include "model/sample/MatrixData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Checks the operations that change a raw-trace layer in place, with channels as rows and scans as
// columns. Layer makes a matrix filled with one value, and AddGaussian lays peaks over it where a
// test needs a signal. The tests then compare single samples, DataStart and DataEnd, or the bytes
// of the stream form. Several of them also pin down the failure side: a bad channel, a matrix of
// the wrong size or a damaged stream must leave the layer as it was.
ClMatrixData Layer(int rows, int cols, float value = 0.0f)
{
    ClMatrixData layer;
    layer.Traces.GetMatrix().Resize(rows, cols, value);
    return layer;
}

// Adds to what the row already holds, so repeated calls with different centres build up a trace of
// several peaks.
void AddGaussian(float *row, int cols, double centre, double sigma, double height)
{
    for (int s = 0; s < cols; ++s)
        row[s] += static_cast<float>(height * std::exp(-(s - centre) * (s - centre) / (2 * sigma * sigma)));
}

// One sample above the limit halves the whole matrix, which keeps the proportions between the
// channels. The limit itself is still allowed: 30000 changes nothing, while 30000.5 turns the 100
// of channel 0 into 50.
TEST(MatrixDataTest, HalvesEveryChannelOnlyAboveTheLimit)
{
    struct Case {
        float largest;
        float expectedOther;
    } cases[] = {{30000.5f, 50.0f}, {30000.0f, 100.0f}, {100.0f, 100.0f}};
    for (const Case &c : cases) {
        ClMatrixData layer = Layer(3, 10, 100.0f);
        layer.Traces.At(2, 7) = c.largest;
        layer.HalveIfAbove(30000.0f);
        EXPECT_EQ(layer.Traces.At(0, 0), c.expectedOther) << c.largest;
        EXPECT_EQ(layer.Traces.At(2, 7), c.largest * (c.expectedOther / 100.0f)) << c.largest;
    }
}

TEST(MatrixDataTest, OddLastChannelIsSmoothedAgainstZeros)
{
    // Both row counts are odd, so when channels are taken in pairs the last one has no partner.
    for (int rows : {1, 3}) {
        for (bool fast : {false, true}) {
            ClMatrixData layer = Layer(rows, 512);
            for (int c = 0; c < rows; ++c)
                layer.Traces.At(c, 256) = 1000.0f; // a one-scan spike
            layer.SmoothData(75, fast);
            for (int c = 0; c < rows; ++c) {
                EXPECT_LT(layer.Traces.At(c, 256), 900.0f) << rows << " channel " << c;
                // The neighbouring scan started at zero, so a value there shows that the spike was
                // spread and not merely scaled down. The sign is left open because smoothing may
                // undershoot.
                EXPECT_GT(std::abs(layer.Traces.At(c, 255)), 1.0f) << rows << " channel " << c;
            }
        }
    }
    ClMatrixData empty;
    empty.SmoothData(75, true); // nothing to do, and no failure
    EXPECT_EQ(empty.Traces.GetRowCount(), 0);
}

TEST(MatrixDataTest, PartialPullUpRemovalSubtractsWeightedChannelsInsideTheRange)
{
    ClMatrixData layer = Layer(3, 20, 10.0f);
    layer.DataStart = 5;
    layer.DataEnd = 15;
    ClMatrix<float> coefficients(1, 3, 0.0f);
    // The one row holds the weights for the channel being corrected, with a column for each source
    // channel. Inside the range 10 - 0.5 * 10 - 0.25 * 10 leaves 2.5; DataStart is included and
    // DataEnd is not.
    coefficients.At(0, 1) = 0.5f;
    coefficients.At(0, 2) = 0.25f;
    layer.RemovePullUp(0, coefficients, false);
    for (int s = 0; s < 20; ++s)
        EXPECT_FLOAT_EQ(layer.Traces.At(0, s), s >= 5 && s < 15 ? 2.5f : 10.0f) << s;
    EXPECT_FLOAT_EQ(layer.Traces.At(1, 8), 10.0f);

    ClMatrixData invalid = Layer(3, 20, 10.0f);
    // The layer has three channels, so channel 5 does not exist and the call must change nothing.
    invalid.RemovePullUp(5, coefficients, false);
    EXPECT_FLOAT_EQ(invalid.Traces.At(0, 8), 10.0f);
}

// The colour matrix describes how the channels were mixed, and the removal applies its inverse. At
// scan 2 the mixed value is 12 + 0.5 * 4 = 14, and taking off 0.5 * 4 gives back 12.
TEST(MatrixDataTest, FullPullUpRemovalAppliesTheInverseOrLeavesTheTracesOnAnError)
{
    ClMatrixData layer = Layer(2, 4);
    for (int s = 0; s < 4; ++s) {
        layer.Traces.At(0, s) = 10.0f + s; // true 10 + s, with 0.5 of channel 1 added
        layer.Traces.At(1, s) = 2.0f * s;
        layer.Traces.At(0, s) += 0.5f * layer.Traces.At(1, s);
    }
    ClMatrix<float> colour(2, 2, 0.0f);
    colour.At(0, 0) = colour.At(1, 1) = 1.0f;
    colour.At(0, 1) = 0.5f;
    layer.RemovePullUp(0, colour, true);
    for (int s = 0; s < 4; ++s) {
        EXPECT_NEAR(layer.Traces.At(0, s), 10.0f + s, 1e-4) << s;
        EXPECT_NEAR(layer.Traces.At(1, s), 2.0f * s, 1e-4) << s;
    }

    // An identity matrix can be inverted, so the error can come only from its size not matching
    // the two channels.
    ClMatrix<float> wrongSize(3, 3, 0.0f);
    for (int i = 0; i < 3; ++i)
        wrongSize.At(i, i) = 1.0f;
    const float before = layer.Traces.At(0, 2);
    EXPECT_THROW(layer.RemovePullUp(0, wrongSize, true), XMatrixComputeError);
    EXPECT_EQ(layer.Traces.At(0, 2), before);
}

TEST(MatrixDataTest, DataStartWithFewSegmentMaximaIsThreeQuartersOfTheFirstPeak)
{
    std::vector<int> trace(1000, 0);
    const std::vector<int> positions = {401, 600, 800};
    const std::vector<int> heights = {500, 600, 700};
    for (size_t k = 0; k < positions.size(); ++k)
        trace[size_t(positions[k])] = heights[k];
    // Three quarters of 401 is 300.75, cut to 300; the position 401 is chosen so that rounding up
    // would show.
    EXPECT_EQ(EstimateDataStart(trace, positions, heights, 16), 300);
}

TEST(MatrixDataTest, DataStartDetectionNeedsAStandardDyeAndItsPeaks)
{
    ClMatrixData layer = Layer(2, 3000);
    layer.DataStart = 77;
    // The layer has rows 0 and 1 only. A missing dye keeps the old range, whereas an existing dye
    // without peaks resets it to the full trace, 0 to 3000.
    layer.FindDataStart(2, nullptr); // no such dye: nothing happens
    EXPECT_EQ(layer.DataStart, 77);
    layer.FindDataStart(1, nullptr); // no peak above 100
    EXPECT_EQ(layer.DataStart, 0);
    EXPECT_EQ(layer.DataEnd, 3000);
    // Twelve peaks from scan 800 to 2780, with heights from 1000 to 1220; the start found must lie
    // before the first of them.
    for (int k = 0; k < 12; ++k)
        AddGaussian(layer.Traces.GetRow(1), 3000, 800 + 180 * k, 3, 1000 + 20 * k);
    layer.FindDataStart(1, nullptr);
    EXPECT_GT(layer.DataStart, 0);
    EXPECT_LT(layer.DataStart, 800);
    EXPECT_EQ(layer.DataEnd, 3000);
}

TEST(MatrixDataTest, StreamFormRoundTripsAndRejectsCountsBeyondTheBytesPresent)
{
    ClMatrixData layer = Layer(2, 3);
    for (int s = 0; s < 3; ++s) {
        layer.Traces.At(0, s) = float(s * 1000);
        // The largest value that fits the two bytes stored for a sample.
        layer.Traces.At(1, s) = 65535.0f;
    }
    layer.DataStart = 1;
    layer.DataEnd = 3;
    std::stringstream stream;
    WriteMatrixData(stream, layer);
    // Two 4-byte dimensions, six samples of two bytes and two 4-byte range bounds: 8 + 12 + 8 =
    // 28.
    EXPECT_EQ(stream.str().size(), 8u + 2 * 3 * 2 + 8);
    ClMatrixData read;
    ASSERT_TRUE(ReadMatrixData(stream, read));
    EXPECT_EQ(read.Traces.At(0, 2), 2000.0f);
    EXPECT_EQ(read.Traces.At(1, 0), 65535.0f);
    EXPECT_EQ(read.DataStart, 1);
    EXPECT_EQ(read.DataEnd, 3);

    struct Case {
        const char *name;
        int32_t rows, cols;
        size_t valueBytes;
        bool ok;
        int expectedRows;
    } cases[] = {
        {"empty when rows are negative", -1, 5, 0, true, 0},
        {"empty when columns are zero", 3, 0, 0, true, 0},
        {"huge dimensions", 0x10000, 0x10000, 16, false, 7},
        {"values cut short", 2, 4, 10, false, 7},
    };
    for (const Case &c : cases) {
        std::string bytes(reinterpret_cast<const char *>(&c.rows), 4);
        bytes.append(reinterpret_cast<const char *>(&c.cols), 4);
        bytes.append(c.valueBytes, '\0');
        bytes.append(8, '\0');
        std::istringstream in(bytes);
        ClMatrixData target = Layer(7, 2, 5.0f);
        target.DataStart = 9;
        EXPECT_EQ(ReadMatrixData(in, target), c.ok) << c.name;
        EXPECT_EQ(target.Traces.GetRowCount(), c.expectedRows) << c.name;
        if (!c.ok) {
            // A failed read must not touch the target, so its seven rows and its DataStart of 9
            // are still there.
            EXPECT_EQ(target.DataStart, 9) << c.name;
        }
    }
}

} // namespace
