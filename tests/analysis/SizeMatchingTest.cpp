/*
 * Checks size matching against synthetic traces whose fragment scans are known beforehand, so
 * expected points come from the fixture and are compared exactly. The first tests go the whole way
 * from trace through detected peaks to points and score; the later ones call the inner steps
 * directly with hand-made peaks or points. A point pairs a scan (x) with a size in tenths of a
 * base pair (y). Scores are percentages: the share of enabled sizes matched, lowered by departures
 * from a straight line. Score variables start at -99 so that an unwritten score differs from a
 * returned 0 or -1.
 */
#include "analysis/core/SizeMatching.h"

#include "analysis/SizingFixtures.h"
#include "analysis/core/StandardPeaks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The flag and score have no defaults; Match sets both before returning.
struct St_Match {
    bool ok;
    int16_t score;
    std::vector<int> peaks;
    std::vector<St_Point> points;
};

St_Match Match(const ClSizeStandard &standard, const std::vector<int> &trace)
{
    St_Match m;
    m.score = -99;
    m.ok = MatchSizeStandard(standard, trace, 0, int(trace.size()), m.peaks, m.points, m.score);
    return m;
}

// The points a perfect match would give. A negative scan marks a fragment left out of the trace,
// and its size is skipped. Scans and sizes share the index k.
std::vector<St_Point> ExpectedPoints(const std::vector<float> &sizes, const St_StandardTrace &st)
{
    std::vector<St_Point> points;
    for (size_t k = 0; k < sizes.size(); ++k)
        if (st.scans[k] >= 0)
            points.push_back({st.scans[k], int(sizes[k] * 10 + 0.5f)});
    return points;
}

} // namespace

TEST(MatchSizeStandard, CleanSyntheticRunMatchesEverySize)
{
    const St_StandardTrace st = MakeStandardTrace(StandardSizes16());
    const St_Match m = Match(MakeStandard(StandardSizes16()), st.trace);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.points, ExpectedPoints(StandardSizes16(), st));
    EXPECT_GE(m.score, 97);
    EXPECT_LE(m.score, 100);
    EXPECT_EQ(m.peaks.size(), 16u);
}

TEST(MatchSizeStandard, MissingPeaksLowerTheScoreInProportion)
{
    // Sizes 160 and 400 have no peak.
    const St_StandardTrace st = MakeStandardTrace(StandardSizes16(), {6, 12});
    const St_Match m = Match(MakeStandard(StandardSizes16()), st.trace);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.points, ExpectedPoints(StandardSizes16(), st));
    // The share of 87.5 percent is the ceiling; the lower limit leaves room for the linearity
    // factor.
    EXPECT_LE(m.score, 88); // 14 of 16
    EXPECT_GE(m.score, 70);
}

TEST(MatchSizeStandard, DisabledSizesTakeNoPart)
{
    ClSizeStandard standard = MakeStandard(StandardSizes16());
    standard.SIZESTDFLAG[8] = 0; // 250
    const St_StandardTrace st = MakeStandardTrace(StandardSizes16(), {8});
    // The peak is missing as well as disabled, so 15 of 15 sizes match. If 250 still counted, the
    // share would be 15 / 16, about 94, and the limit of 95 below would fail.
    const St_Match m = Match(standard, st.trace);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.points.size(), 15u);
    EXPECT_GE(m.score, 95);
}

TEST(MatchSizeStandard, ExtraNoisePeaksAreNotMatched)
{
    const St_StandardTrace st = MakeStandardTrace(StandardSizes16());
    std::vector<int> trace = st.trace;
    // Smaller peaks half way between neighbouring fragments.
    std::vector<St_TestPeak> noise;
    // The step of two puts noise in every second gap: between sizes 0 and 1, 2 and 3, and so on,
    // eight peaks in all.
    for (size_t k = 0; k + 1 < st.scans.size(); k += 2)
        noise.push_back({(st.scans[k] + st.scans[k + 1]) / 2.0, 500, 3});
    const std::vector<int> extra = MakeTrace(int(trace.size()), noise);
    for (size_t i = 0; i < trace.size(); ++i)
        trace[i] += extra[i];
    const St_Match m = Match(MakeStandard(StandardSizes16()), trace);
    ASSERT_TRUE(m.ok);
    // Only the points are compared. The noise may well be detected as peaks, but no size may be
    // paired with it.
    EXPECT_EQ(m.points, ExpectedPoints(StandardSizes16(), st));
}

TEST(MatchSizeStandard, BadInputGivesTheFailureResult)
{
    const ClSizeStandard standard = MakeStandard(StandardSizes16());
    {
        const St_Match m = Match(standard, {});
        EXPECT_FALSE(m.ok);
        EXPECT_EQ(m.score, -99) << "the score is not written";
        // Points are not empty after this failure, so a caller has to test the result and not the
        // point count.
        EXPECT_EQ(m.points, std::vector<St_Point>{St_Point(0, 0)}) << "the placeholder point";
    }
    {
        std::vector<int> flat(12000, 200);
        const St_Match m = Match(standard, flat);
        EXPECT_FALSE(m.ok);
        // No peak is found, so the attempt ends before a score is written.
        EXPECT_EQ(m.score, -99);
        EXPECT_TRUE(m.peaks.empty());
    }
    {
        // Fewer peaks than sizes: the five largest fragments only. Too many
        // sizes would be left for the peaks of every anchor: score 0.
        std::vector<St_TestPeak> peaks;
        for (size_t k = 11; k < StandardSizes16().size(); ++k)
            peaks.push_back({double(int(ScanOfSize(StandardSizes16()[k]))), 1500, 3});
        const St_Match m = Match(standard, MakeTrace(12000, peaks, 40));
        EXPECT_FALSE(m.ok);
        // Here 0 is a written score: peaks were found and matching was tried, unlike the -99 cases
        // above.
        EXPECT_EQ(m.score, 0);
        EXPECT_TRUE(m.points.empty());
        EXPECT_EQ(m.peaks.size(), 5u);
    }
    {
        // The same on a noisy baseline: noise outnumbers the fragments, they
        // are taken for outliers and the signal counts as too weak.
        const St_StandardTrace st = MakeStandardTrace(StandardSizes16(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        const St_Match m = Match(standard, st.trace);
        EXPECT_FALSE(m.ok);
        EXPECT_EQ(m.score, -1);
    }
    {
        // One size cannot define a scale. The trace itself is good, so the refusal comes from the
        // standard. The points start with an entry to show that it is removed, and no placeholder
        // is put in its place.
        ClSizeStandard single = MakeStandard({100});
        std::vector<St_Point> points{{1, 1}};
        std::vector<int> peaks;
        int16_t score = -99;
        const St_StandardTrace st = MakeStandardTrace(StandardSizes16());
        EXPECT_FALSE(MatchSizeStandard(single, st.trace, 0, 12000, peaks, points, score));
        EXPECT_TRUE(points.empty());
        EXPECT_EQ(score, -99);
    }
    {
        // Noise only: the signal is too weak to try, score -1.
        std::vector<int> noise(12000, 100);
        AddRipple(noise, 40);
        const St_Match m = Match(standard, noise);
        EXPECT_FALSE(m.ok);
        EXPECT_EQ(m.score, -1);
    }
}

TEST(MatchPeaksToStandard, LenientCases)
{
    const ClSizeStandard two = MakeStandard({100, 200});
    std::vector<St_Point> points;
    const std::vector<int> pos{3000, 5000}, h{900, 1100};
    // Two points form no triple, so there is no linearity to lower the score, and two of two sizes
    // give 100.
    EXPECT_EQ(MatchPeaksToStandard(&two, pos, h, points), 100);
    EXPECT_EQ(points, (std::vector<St_Point>{{3000, 1000}, {5000, 2000}}));
    // The standard is passed by pointer and may be null; that gives 0, as does a single peak.
    EXPECT_EQ(MatchPeaksToStandard(nullptr, pos, h, points), 0);
    EXPECT_EQ(MatchPeaksToStandard(&two, std::vector<int>{3000}, std::vector<int>{900}, points), 0);

    // Edited peaks of the synthetic run.
    const St_StandardTrace st = MakeStandardTrace(StandardSizes16());
    std::vector<int> hs;
    // Reads each height at the fragment's own scan. This needs a trace without omitted fragments,
    // because a negative scan would become a huge index.
    for (int s : st.scans)
        hs.push_back(st.trace[size_t(s)]);
    const ClSizeStandard standard = MakeStandard(StandardSizes16());
    // Peak lists go in directly, so this checks the pairing without the detection step.
    EXPECT_GE(MatchPeaksToStandard(&standard, st.scans, hs, points), 97);
    EXPECT_EQ(points.size(), 16u);
}

TEST(MatchStandardCore, RefusesTooManyPeaksAndImplausibleSlopes)
{
    const ClSizeStandard standard = MakeStandard({100, 200, 300});
    std::vector<int> pos, h;
    // Three sizes allow 15 peaks; 16 is the first count that is refused.
    for (int k = 0; k < 16; ++k) {
        pos.push_back(100 + 50 * k);
        h.push_back(1000);
    }
    std::vector<St_Point> points{{7, 7}};
    EXPECT_EQ(MatchStandardCore(standard, pos, h, points, true), 0.0f) << "more than five peaks per size";

    // 12 scans per tenth of a base pair.
    const std::vector<int> wide{1000, 13000, 25000}, hw{1000, 1000, 1000};
    // The three peaks are evenly spaced for evenly spaced sizes, so the slope is the only ground
    // for refusal. It is reported as -1, distinct from the 0 for too many peaks.
    EXPECT_EQ(MatchStandardCore(standard, wide, hw, points, true), -1.0f);
    EXPECT_TRUE(points.empty());
}

TEST(SizeMatchQuality, Table)
{
    struct Case {
        std::vector<St_Point> points;
        int expected;
        int result;
    };
    // A straight line of 5 tenths per scan, so cases using it lose nothing to linearity and show
    // the share alone: 4 of 8 gives 50.
    const std::vector<St_Point> line{{100, 500}, {200, 1000}, {300, 1500}, {400, 2000}};
    // Fewer than three points cannot show linearity: the one- and two-point rows score 100 when
    // they cover every expected size, but two of three give 0 and not 67. An expected count of 0
    // gives 0 without a division, and two points on one scan spoil the whole score.
    const Case cases[] = {
        {{}, 3, 0},
        {line, 0, 0},
        {{{100, 500}, {200, 1000}}, 3, 0},
        {{{100, 500}}, 1, 100},
        {{{100, 500}, {200, 1000}}, 2, 100},
        {line, 4, 100},
        {line, 8, 50},
        {line, 3, 133},                                           // more points than sizes
        {{{100, 500}, {200, 1000}, {300, 1600}}, 3, 93},          // error 100 over a step of 500: 1 - 0.2 / 3
        {{{100, 500}, {100, 1000}, {300, 1500}}, 3, 0},           // equal scans
    };
    for (const Case &c : cases)
        EXPECT_EQ(SizeMatchQuality(c.points, c.expected), c.result) << c.points.size() << " " << c.expected;
}

TEST(ExtendMatchBelowFirstPoint, NeedsASimilarPeakNearThePrediction)
{
    const std::vector<float> sizes{35, 50, 75, 100, 139, 150};
    const ClSizeStandard standard = MakeStandard(sizes);
    std::vector<St_TestPeak> peaks;
    // Peak centres are rounded to whole scans, exactly as the points below are, so the extended
    // scan can be compared for equality.
    for (float s : sizes)
        peaks.push_back({double(int(ScanOfSize(s) + 0.5)), 1500, 3});
    const std::vector<int> trace = MakeTrace(6000, peaks, 0);
    std::vector<St_Point> points;
    for (size_t k = 2; k < sizes.size(); ++k)
        points.push_back({int(ScanOfSize(sizes[k]) + 0.5), int(sizes[k] * 10 + 0.5f)});
    std::vector<St_Point> extended = points;
    // The result is the number of points added. Both 50 and 35 bp are found and put in front,
    // which keeps the points ascending.
    EXPECT_EQ(ExtendMatchBelowFirstPoint(standard, trace, extended), 2);
    EXPECT_EQ(extended.front().y, 350);
    EXPECT_EQ(extended.front().x, int(ScanOfSize(35) + 0.5));

    // A much broader peak in place of 50 bp stops the extension there.
    peaks[1].sigma = 12;
    const std::vector<int> broad = MakeTrace(6000, peaks, 0);
    extended = points;
    // The 35 bp peak is unchanged, yet nothing is added: the extension works downwards from the
    // first point and ends at the first size that fails.
    EXPECT_EQ(ExtendMatchBelowFirstPoint(standard, broad, extended), 0);
    std::vector<St_Point> two(points.begin(), points.begin() + 2);
    EXPECT_EQ(ExtendMatchBelowFirstPoint(standard, trace, two), 0) << "fewer than three points";
}

TEST(ExtendMatchBelowFirstPoint, NeverReusesTheFirstPointsPeak)
{
    // 1.5 scans per base pair: 35 bp would lie 22 scans before the 50 bp peak,
    // whose own top then falls inside the search window; 35 bp has no peak.
    const std::vector<float> sizes{35, 50, 75, 100, 139};
    const ClSizeStandard standard = MakeStandard(sizes);
    std::vector<St_TestPeak> peaks;
    std::vector<St_Point> points;
    // Starts at 50 bp, so that is the first point, at scan 175. The prediction for 35 bp is about
    // scan 152.
    for (size_t k = 1; k < sizes.size(); ++k) {
        const int scan = int(100 + 1.5 * sizes[k]);
        peaks.push_back({double(scan), 1500, 1.5});
        points.push_back({scan, int(sizes[k] * 10 + 0.5f)});
    }
    const std::vector<int> trace = MakeTrace(600, peaks, 0);
    std::vector<St_Point> extended = points;
    // Accepting the 50 bp peak again would put two sizes on one scan, which SizeMatchQuality
    // scores as 0.
    EXPECT_EQ(ExtendMatchBelowFirstPoint(standard, trace, extended), 0);
    EXPECT_EQ(extended, points);
}
