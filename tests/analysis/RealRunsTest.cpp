// Sizing of the shared Identifiler runs: standard in the fifth dye.
#include "analysis/core/Resampling.h"
#include "analysis/core/SizeMatching.h"
#include "analysis/core/StandardPeaks.h"

#include "analysis/SizingFixtures.h"
#include "common/AbifTestTraces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// Zero-based channel index. MatchRun reads it with at(), which throws on a run with fewer
// channels; the tests that index with [] rely on the five channels AreLoaded asserts.
constexpr int kStandardDye = 4;

struct St_Run {
    std::string name;
    std::vector<std::vector<int>> dyes;
};

const std::vector<St_Run> &Runs()
{
    // Loaded on the first call and then shared by the tests in this process. The reference is
    // const because resampling rewrites a trace in place, so a test has to copy a dye before
    // sizing it.
    static const std::vector<St_Run> runs = [] {
        std::vector<St_Run> out;
        for (const std::string &path : IdentifilerRunPaths()) {
            St_Run run{std::filesystem::path(path).filename().string(), {}};
            // Widens the 16-bit samples to int, the element type the matching and resampling calls
            // take.
            for (const std::vector<int16_t> &channel : LoadAbifTestRun(path).channels)
                run.dyes.emplace_back(channel.begin(), channel.end());
            out.push_back(std::move(run));
        }
        return out;
    }();
    return runs;
}

struct St_RunMatch {
    bool ok = false;
    // A starting value that stays visible when matching fails before it writes a score.
    int16_t score = -99;
    std::vector<int> peaks;
    std::vector<St_Point> points;
};

St_RunMatch MatchRun(const St_Run &run, const ClSizeStandard &standard)
{
    St_RunMatch m;
    const std::vector<int> &trace = run.dyes.at(kStandardDye);
    m.ok = MatchSizeStandard(standard, trace, 0, int(trace.size()), m.peaks, m.points, m.score);
    return m;
}

// Expected sizes in tenths of a base pair, the unit of St_Point::y, for the enabled sizes only.
// Adding 0.5 before the cast rounds to the nearest tenth, so 139 bp gives 1390. The flags are read
// by the index of the size, so both lists must be in the same order.
std::vector<int> Tenths(const std::vector<float> &sizes, const ClSizeStandard &standard)
{
    std::vector<int> out;
    for (size_t k = 0; k < sizes.size(); ++k)
        if (standard.SIZESTDFLAG[k] != 0)
            out.push_back(int(sizes[k] * 10 + 0.5f));
    return out;
}

std::vector<int> PointSizes(const std::vector<St_Point> &points)
{
    std::vector<int> out;
    for (const St_Point &p : points)
        out.push_back(p.y);
    return out;
}

} // namespace

TEST(IdentifilerRuns, AreLoaded)
{
    // The other tests loop over the runs and would pass without checking anything if the list were
    // empty.
    ASSERT_EQ(Runs().size(), 4u);
    for (const St_Run &run : Runs())
        ASSERT_EQ(run.dyes.size(), 5u) << run.name;
}

TEST(IdentifilerRuns, DetectionFindsTheStandardPeaks)
{
    for (const St_Run &run : Runs()) {
        const std::vector<int> &trace = run.dyes[kStandardDye];
        std::vector<int> pos, h;
        ASSERT_TRUE(FindStandardPeaks(trace, 0, int(trace.size()), pos, h, 16)) << run.name;
        // Filters positions and heights in place, so the counts below are those left after
        // filtering. At least 14 must survive, one for each fragment present.
        FilterStandardPeaks(trace, pos, h, 16);
        EXPECT_GE(pos.size(), 14u) << run.name;
        EXPECT_LE(pos.size(), 48u) << run.name;
        EXPECT_TRUE(HasEnoughStandardSignal(trace, 0, int(trace.size()), pos)) << run.name;
    }
}

// These runs start too late for the 35 and 50 bp fragments: 75 bp sits about
// 300 scans in, and 50 bp would lie before the first scan. The score is the
// share of the 16 sizes matched (14 / 16) times the linearity of the point
// triples, which the anomalous mobility of the 250 and 340 bp fragments lowers.
TEST(IdentifilerRuns, MatchingPairsEveryFragmentPresent)
{
    const ClSizeStandard standard = MakeStandard(StandardSizes16());
    const std::vector<int> all = Tenths(StandardSizes16(), standard);
    // Drops 35 and 50 bp by position, which holds only while the sizes ascend and MakeStandard
    // enables them all.
    const std::vector<int> present(all.begin() + 2, all.end());
    for (const St_Run &run : Runs()) {
        const St_RunMatch m = MatchRun(run, standard);
        ASSERT_TRUE(m.ok) << run.name;
        EXPECT_EQ(PointSizes(m.points), present) << run.name;
        // With 14 of 16 sizes matched the share alone caps the score at 87.5, hence the upper
        // limit of 88.
        EXPECT_GE(m.score, 75) << run.name;
        EXPECT_LE(m.score, 88) << run.name;
        // Each matched scan must lie within two scans of a detected peak, so a point cannot be a
        // mere prediction from the size curve.
        for (const St_Point &p : m.points)
            EXPECT_TRUE(std::any_of(m.peaks.begin(), m.peaks.end(), [&](int q) { return std::abs(q - p.x) <= 2; }))
                << run.name << " " << p.y;
    }
}

TEST(IdentifilerRuns, ScoreWithTheFragmentsTheRunsCanShow)
{
    ClSizeStandard standard = MakeStandard(StandardSizes16());
    // Disabled sizes leave the divisor too: the share becomes 14 / 14, and only the linearity
    // still lowers the score.
    standard.SIZESTDFLAG[0] = standard.SIZESTDFLAG[1] = 0; // 35, 50
    for (const St_Run &run : Runs()) {
        const St_RunMatch m = MatchRun(run, standard);
        ASSERT_TRUE(m.ok) << run.name;
        EXPECT_EQ(m.points.size(), 14u) << run.name;
        EXPECT_GE(m.score, 85) << run.name;
    }
    // The two flags cleared above stay cleared, so 12 sizes remain. Without the two anomalous
    // fragments the points run straighter and the floor rises to 95.
    standard.SIZESTDFLAG[8] = standard.SIZESTDFLAG[10] = 0; // 250, 340
    for (const St_Run &run : Runs()) {
        const St_RunMatch m = MatchRun(run, standard);
        ASSERT_TRUE(m.ok) << run.name;
        EXPECT_EQ(PointSizes(m.points), Tenths(StandardSizes16(), standard)) << run.name;
        EXPECT_GE(m.score, 95) << run.name;
    }
}

TEST(IdentifilerRuns, CalibrationSizesEveryStandardPeakWithinOneBasePair)
{
    const ClSizeStandard standard = MakeStandard(StandardSizes16());
    for (const St_Run &run : Runs()) {
        const St_RunMatch m = MatchRun(run, standard);
        ASSERT_TRUE(m.ok) << run.name;
        for (int method : {SizeAlign_LocalSouthern, SizeAlign_Cubic}) {
            std::vector<int> sized = run.dyes[kStandardDye];
            ASSERT_TRUE(ResampleToSizeAxis(m.points, sized, method)) << run.name;
            // After resampling, an index is a size in tenths, so p.y is also where the peak should
            // stand. The search covers 3 bp either side (720 to 780 for 75 bp) and is wider than
            // the allowed 1 bp, so a displaced peak is seen. The sized trace must extend at least
            // 30 tenths past the last point.
            for (const St_Point &p : m.points) {
                // The standard peak's top on the size axis.
                const auto from = sized.begin() + (p.y - 30), to = sized.begin() + (p.y + 31);
                const int top = int(std::max_element(from, to) - sized.begin());
                EXPECT_LE(std::abs(top - p.y), 10) << run.name << " method " << method << " at " << p.y;
            }
        }
    }
}

TEST(IdentifilerRuns, AllDyesResampleToOneLength)
{
    const ClSizeStandard standard = MakeStandard(StandardSizes16());
    for (const St_Run &run : Runs()) {
        const St_RunMatch m = MatchRun(run, standard);
        ASSERT_TRUE(m.ok) << run.name;
        // Zero means not set yet: the first dye supplies the length that the others must equal.
        size_t length = 0;
        for (const std::vector<int> &dye : run.dyes) {
            std::vector<int> sized = dye;
            ASSERT_TRUE(ResampleToSizeAxis(m.points, sized, SizeAlign_LocalSouthern)) << run.name;
            if (length == 0)
                length = sized.size();
            EXPECT_EQ(sized.size(), length) << run.name;
        }
        // Index 5000, which is 500 bp, must exist on the size axis.
        EXPECT_GT(length, 5000u) << run.name;
    }
}

TEST(IdentifilerRuns, AStandardDyeWithoutPeaksFails)
{
    const ClSizeStandard standard = MakeStandard(StandardSizes16());
    // The first 250 scans of a run hold no standard peak.
    const St_Run &run = Runs().front();
    const std::vector<int> head(run.dyes[kStandardDye].begin(), run.dyes[kStandardDye].begin() + 250);
    std::vector<int> peaks;
    std::vector<St_Point> points;
    int16_t score = -99;
    EXPECT_FALSE(MatchSizeStandard(standard, head, 0, int(head.size()), peaks, points, score));
    // Accepts any of the failure scores: the untouched -99, 0 or -1.
    EXPECT_LE(score, 0);
}
