/*
 * Checks that thinning a sorted line to pixel columns keeps the extremes of the data. Made-up
 * traces go through DecimateSortedLine with chosen windows and axis mappings, and the vertices
 * that come back are compared with values worked out from the full trace. The parameterized test
 * takes dense windows, where several points share a column; the other tests take a sparse window,
 * a window beyond the data, an empty line and non-finite values.
 */
#include "views/chart/ChartDecimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace {

struct St_Trace {
    std::vector<double> X;
    std::vector<double> Y;
};

// X equals the index, so trace.Y[5001] is the value at x 5001. Index 0 is a spike too, since 0 %
// 997 is 0. The fixed seed repeats the same noise on each run.
St_Trace NoisyTrace(std::size_t count, unsigned seed)
{
    St_Trace trace;
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 30);
    for (std::size_t i = 0; i < count; ++i) {
        trace.X.push_back(static_cast<double>(i));
        double y = 200 + noise(random);
        if (i % 997 == 0)
            y += 5000; // lone spikes, one scan wide
        trace.Y.push_back(y);
    }
    return trace;
}

struct St_DecimationCase {
    const char *Name;
    double XFrom;
    double XTo;
    int Width; // plot pixels
    bool Inverted;
};

class DecimationTest : public ::testing::TestWithParam<St_DecimationCase> {};

// Every pixel column's polyline reaches the column's true lowest and highest
// point, and no column holds more than two vertices.
TEST_P(DecimationTest, ThePolylineHitsTheTrueMinimumAndMaximumOfEveryColumn)
{
    const St_DecimationCase c = GetParam();
    const St_Trace trace = NoisyTrace(13450, 7);
    St_AxisMapping xMap, yMap;
    xMap.Scale = (c.Inverted ? -1 : 1) * c.Width / (c.XTo - c.XFrom);
    // Puts XFrom on pixel 10, or on 10 + Width when inverted. For "Window" the scale is 800 /
    // 5999.75, about 0.133 pixels a scan, so seven or eight points share a column.
    xMap.Offset = (c.Inverted ? 10 + c.Width : 10) - c.XFrom * xMap.Scale;
    yMap.Scale = -300.0 / 6000;
    yMap.Offset = 320;

    std::vector<QPointF> vertices;
    DecimateSortedLine(trace.X.data(), trace.Y.data(), trace.X.size(), c.XFrom, c.XTo, xMap, yMap, vertices);

    struct St_Column {
        // In pixels, where yMap's negative scale makes Lowest the largest data value. The start
        // values lie beyond both ends, so the first point replaces them.
        double Lowest = 1e300, Highest = -1e300;
    };
    std::map<double, St_Column> truth;
    for (std::size_t i = 0; i < trace.X.size(); ++i) {
        if (trace.X[i] < c.XFrom || trace.X[i] > c.XTo)
            continue;
        // Keys are whole pixel numbers, which is why the exact lookup of v.x() in drawn can
        // succeed.
        St_Column &column = truth[std::floor(xMap.Pixel(trace.X[i]))];
        column.Lowest = std::min(column.Lowest, yMap.Pixel(trace.Y[i]));
        column.Highest = std::max(column.Highest, yMap.Pixel(trace.Y[i]));
    }
    std::map<double, std::vector<double>> drawn;
    for (const QPointF &v : vertices)
        drawn[v.x()].push_back(v.y());

    for (const auto &[column, extent] : truth) {
        ASSERT_TRUE(drawn.count(column)) << "column " << column;
        const std::vector<double> &ys = drawn[column];
        EXPECT_LE(ys.size(), 2u) << "column " << column;
        EXPECT_DOUBLE_EQ(*std::min_element(ys.begin(), ys.end()), extent.Lowest) << "column " << column;
        EXPECT_DOUBLE_EQ(*std::max_element(ys.begin(), ys.end()), extent.Highest) << "column " << column;
    }
    // 13450 scans over 1600 pixels reach from column 10 to column 1610, which is Width + 1
    // columns; one neighbour on each side makes Width + 3.
    EXPECT_LE(vertices.size(), static_cast<std::size_t>(2 * (c.Width + 3)));
    // The line runs on past both ends of the window.
    ASSERT_FALSE(vertices.empty());
    // A window from 0 has no earlier point to run on to. From 3000.5 the first vertex is scan
    // 3000, just outside the plot edge.
    if (c.XFrom > 0) {
        EXPECT_TRUE(c.Inverted ? vertices.front().x() >= 10 + c.Width : vertices.front().x() < 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, DecimationTest,
                         ::testing::Values(St_DecimationCase{"Whole1600", 0, 13449, 1600, false},
                                           St_DecimationCase{"Whole300", 0, 13449, 300, false},
                                           St_DecimationCase{"Window", 3000.5, 9000.25, 800, false},
                                           St_DecimationCase{"WindowInverted", 3000.5, 9000.25, 800, true}),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.Name); });

TEST(Decimation, AZoomedInWindowKeepsEveryPointAndOneNeighbourEachSide)
{
    const St_Trace trace = NoisyTrace(13450, 3);
    // Ten pixels a scan gives each point its own column, and the y mapping leaves values
    // unchanged, so vertices can be compared with trace.Y directly.
    St_AxisMapping xMap{-5000.0 * 10, 10}, yMap{0, 1};
    std::vector<QPointF> vertices;
    DecimateSortedLine(trace.X.data(), trace.Y.data(), trace.X.size(), 5000.5, 5100, xMap, yMap, vertices);
    ASSERT_EQ(vertices.size(), 102u); // 5001..5100 and 5000, 5101
    EXPECT_DOUBLE_EQ(vertices.front().x(), xMap.Pixel(5000));
    EXPECT_DOUBLE_EQ(vertices.back().x(), xMap.Pixel(5101));
    EXPECT_DOUBLE_EQ(vertices[1].y(), trace.Y[5001]);
}

TEST(Decimation, WindowsOutsideTheDataGiveOnlyTheNearestEnd)
{
    const St_Trace trace = NoisyTrace(100, 1);
    std::vector<QPointF> vertices;
    DecimateSortedLine(trace.X.data(), trace.Y.data(), trace.X.size(), 500, 600, St_AxisMapping{}, St_AxisMapping{}, vertices);
    EXPECT_EQ(vertices.size(), 1u);
    // The vector still holds the vertex of the call before, so this also proves that old content
    // is cleared.
    DecimateSortedLine(trace.X.data(), trace.Y.data(), 0, 0, 10, St_AxisMapping{}, St_AxisMapping{}, vertices);
    EXPECT_TRUE(vertices.empty());
}

TEST(Decimation, NonFiniteValuesAreLeftOut)
{
    // At 100 pixels a point nothing is merged: points 0 and 3 remain, and vertices[1] is the last
    // one.
    std::vector<double> x{0, 1, 2, 3}, y{1, NAN, INFINITY, 4};
    std::vector<QPointF> vertices;
    DecimateSortedLine(x.data(), y.data(), x.size(), 0, 3, St_AxisMapping{0, 100}, St_AxisMapping{0, 1}, vertices);
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_DOUBLE_EQ(vertices[1].y(), 4);
}

} // namespace
