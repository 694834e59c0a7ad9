// Peak finding and signal range of the wavemill library.
#include "wavemill/wavemill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A level of 10 with triangular peaks (half width 2) of the given heights at
// the given scans.
std::vector<float> Peaks(int n, const std::vector<std::pair<int, float>> &peaks, float level = 10.0f)
{
    std::vector<float> v(static_cast<size_t>(n), level);
    for (const auto &[at, height] : peaks)
        for (int d = -2; d <= 2; ++d)
            v[static_cast<size_t>(at + d)] = std::max(v[static_cast<size_t>(at + d)], level + height * (1.0f - std::abs(d) / 3.0f));
    return v;
}

std::vector<int32_t> Find(const std::vector<float> &v, int wanted, int mode, int widen, int &result)
{
    std::vector<int32_t> peaks(v.size(), -1);
    int32_t count = wanted;
    result = PeakFindInNum(v.data(), static_cast<int>(v.size()), peaks.data(), &count, mode, widen);
    peaks.resize(static_cast<size_t>(result == 1 ? count : 0));
    return peaks;
}

TEST(PeakFindInNum, ListsTheFirstOfTwoClosePeaks)
{
    const std::vector<float> v = Peaks(200, {{50, 100}, {54, 300}, {120, 200}});
    int result = 0;
    EXPECT_EQ(Find(v, 10, 0, 0, result), (std::vector<int32_t>{50, 120}));
    EXPECT_EQ(result, 1);
}

TEST(PeakFindInNum, KeepsTheStrongestWantedPeaks)
{
    struct Case {
        const char *name;
        int found, wanted, widen, written;
    } cases[] = {{"40 found, widened by 3", 40, 20, 1, 23},
                 {"30 found, too few surplus to widen", 30, 20, 1, 20},
                 {"40 found, no widening", 40, 20, 0, 20},
                 {"fewer found than wanted", 15, 20, 1, 15}};
    for (const Case &c : cases) {
        std::vector<std::pair<int, float>> layout;
        for (int i = 0; i < c.found; ++i)
            layout.emplace_back(20 + 12 * i, 100.0f + 10.0f * ((i * 7) % c.found));
        const std::vector<float> v = Peaks(20 + 12 * c.found + 20, layout);
        int result = 0;
        const std::vector<int32_t> peaks = Find(v, c.wanted, 0, c.widen, result);
        ASSERT_EQ(result, 1) << c.name;
        ASSERT_EQ(static_cast<int>(peaks.size()), c.written) << c.name;
        // The written peaks are the tallest ones, in scan order.
        float lowestKept = 1e9f;
        for (size_t i = 0; i < peaks.size(); ++i) {
            if (i > 0) {
                EXPECT_LT(peaks[i - 1], peaks[i]) << c.name;
            }
            lowestKept = std::min(lowestKept, v[static_cast<size_t>(peaks[i])]);
        }
        int taller = 0;
        for (const auto &[at, height] : layout)
            if (v[static_cast<size_t>(at)] >= lowestKept)
                ++taller;
        EXPECT_EQ(taller, c.written) << c.name;
    }
}

TEST(PeakFindInNum, DipsReplaceEachOtherInModeMinusOne)
{
    std::vector<float> v(120, 500.0f);
    for (int i = 0; i < 120; ++i)
        v[static_cast<size_t>(i)] += 40.0f * static_cast<float>(i % 2); // keeps the 60% quantile above the dips
    // Two dips 3 scans apart; the second is deeper.
    for (int d = -5; d <= 5; ++d) {
        v[static_cast<size_t>(50 + d)] = std::min(v[static_cast<size_t>(50 + d)], 100.0f + 20.0f * std::abs(d));
        v[static_cast<size_t>(53 + d)] = std::min(v[static_cast<size_t>(53 + d)], 60.0f + 20.0f * std::abs(d));
    }
    int result = 0;
    const std::vector<int32_t> peaks = Find(v, 50, -1, 0, result);
    ASSERT_EQ(result, 1);
    EXPECT_NE(std::find(peaks.begin(), peaks.end(), 53), peaks.end());
    EXPECT_EQ(std::find(peaks.begin(), peaks.end(), 50), peaks.end());
}

TEST(PeakFindInNum, RefusesWithOutputsUntouched)
{
    const std::vector<float> flat(200, 10.0f);
    const std::vector<float> some = Peaks(200, {{50, 100}});
    struct Case {
        const char *name;
        const std::vector<float> *trace;
        int count, wanted, mode;
    } cases[] = {{"no peak", &flat, 200, 5, 1},
                 {"trace of 10 scans", &some, 10, 5, 0},
                 {"zero count", &some, 0, 5, 0},
                 {"negative count", &some, -7, 5, 0},
                 {"mode without a threshold", &some, 200, 5, 2},
                 {"negative wanted number", &some, 200, -1, 0}};
    for (const Case &c : cases) {
        std::vector<int32_t> peaks(8, -1);
        int32_t count = c.wanted;
        EXPECT_EQ(PeakFindInNum(c.trace->data(), c.count, peaks.data(), &count, c.mode, 0), 0) << c.name;
        EXPECT_EQ(count, c.wanted) << c.name;
        EXPECT_EQ(peaks, std::vector<int32_t>(8, -1)) << c.name;
    }
}

TEST(FindStartEnd, RefusesShortOrAbsentTraces)
{
    const std::vector<float> v(29, 10.0f);
    int32_t start = -5, end = -5;
    EXPECT_EQ(FindStartEnd(v.data(), 29, &start, &end, 0), 0);
    EXPECT_EQ(FindStartEnd(nullptr, 1000, &start, &end, 0), 0);
    EXPECT_EQ(FindStartEnd(v.data(), -1, &start, &end, 0), 0);
    EXPECT_EQ(start, -5);
    EXPECT_EQ(end, -5);
}

TEST(FindStartEnd, FlatTraceGivesTheRangeOfItsFirstScans)
{
    const std::vector<float> v(1000, 10.0f);
    int32_t start = -5, end = -5;
    EXPECT_EQ(FindStartEnd(v.data(), 1000, &start, &end, 0), 1);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 104);
}

// Smooth peaks (half width about 8 scans) between the given scans.
std::vector<float> SignalBetween(int n, int from, int to)
{
    std::vector<float> v(static_cast<size_t>(n), 20.0f);
    for (int c = from; c <= to; c += 150)
        for (int d = -25; d <= 25; ++d)
            v[static_cast<size_t>(c + d)] += 2000.0f * std::exp(-d * d / 40.0f);
    return v;
}

TEST(FindStartEnd, BracketsTheSignalWithAMarginOf100Scans)
{
    const std::vector<float> v = SignalBetween(8000, 2000, 6050);
    int32_t start = -5, end = -5;
    ASSERT_EQ(FindStartEnd(v.data(), 8000, &start, &end, 0), 1);
    EXPECT_NEAR(start, 1900, 15);
    EXPECT_NEAR(end, 6150, 15);
}

TEST(FindStartEnd, OneQualifiedPeakFallsBackToActiveWindows)
{
    // A single peak: first and last coincide, so the windows of activity decide.
    const std::vector<float> v = SignalBetween(3000, 1500, 1500);
    int32_t start = -5, end = -5;
    ASSERT_EQ(FindStartEnd(v.data(), 3000, &start, &end, 0), 1);
    EXPECT_LT(start, 1500 - 100);
    EXPECT_GT(end, 1500 + 100);
    EXPECT_GT(start, 1300);
    EXPECT_LT(end, 1700);
}

} // namespace
