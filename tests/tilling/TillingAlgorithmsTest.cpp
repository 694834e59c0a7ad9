// The TILLING numeric routines on small made-up traces: filters, baseline,
// quality score, peaks and their reconciliation, warping, anchors,
// calibration, normalisation, the reference and the difference.

#include "modules/tilling/core/TillingAlgorithms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

TTillingTrace Flat(int rows, int cols, float value = 0) { return TTillingTrace(rows, cols, value); }

// Adds a Gaussian of the height and sigma at the centre to one row.
void AddGauss(TTillingTrace &t, int row, double centre, double height, double sigma = 2.0)
{
    for (int i = 0; i < t.GetColCount(); ++i)
        t.At(row, i) += static_cast<float>(height * std::exp(-0.5 * std::pow((i - centre) / sigma, 2)));
}

std::vector<float> Row(const TTillingTrace &t, int r) { return {t.GetRow(r), t.GetRow(r) + t.GetColCount()}; }

} // namespace

TEST(TraceFilters, LowPassLeavesShortRowsAndScalesConstantsByTheTwoPassGain)
{
    struct Case {
        int n;
        bool filtered;
    };
    for (const Case c : {Case{149, false}, Case{150, true}, Case{2000, true}}) {
        std::vector<float> row(static_cast<std::size_t>(c.n), 50.0f);
        LowPassZeroPhase(row.data(), c.n);
        const float expected = c.filtered ? 50.0f * 0.7943282f : 50.0f;
        for (int i = 0; i < c.n; ++i)
            ASSERT_NEAR(row[i], expected, 1e-4) << "n " << c.n << " index " << i;
    }
}

TEST(TraceFilters, LowPassKeepsAPeakInPlace)
{
    TTillingTrace t = Flat(1, 600);
    AddGauss(t, 0, 300, 1000, 3);
    LowPassZeroPhase(t.GetRow(0), 600);
    const float *v = t.GetRow(0);
    EXPECT_EQ(std::max_element(v, v + 600) - v, 300);
}

TEST(TraceFilters, QualityScore)
{
    // Flat, too few rows, too few columns: 0.
    EXPECT_EQ(ScoreTraceQuality(Flat(4, 1000, 30)), 0);
    TTillingTrace oneRow = Flat(1, 1000);
    AddGauss(oneRow, 0, 500, 1000);
    EXPECT_EQ(ScoreTraceQuality(oneRow), 0);
    TTillingTrace narrow = Flat(4, 19);
    narrow.At(0, 9) = 500;
    EXPECT_EQ(ScoreTraceQuality(narrow), 0);
    // Sharp peaks over a flat background on more than a tenth of the frames:
    // p90 of 200 and more over the raised median 2 caps at 100.
    TTillingTrace spiky = Flat(4, 1000);
    for (int i = 10; i < 990; i += 6)
        spiky.At(1, i) = 400;
    EXPECT_EQ(ScoreTraceQuality(spiky), 100);
    std::vector<int32_t> scores;
    ScoreTraceQuality({&spiky, &oneRow}, scores);
    EXPECT_EQ(scores, (std::vector<int32_t>{100, 0}));
}

TEST(TraceFilters, BlockBaselineAnchorsAndBlockCounts)
{
    // Levels 0..n-1 in a shuffled order inside each block: the anchor of a
    // full block is its level at index 225, of a last block of m its m*3/4th.
    struct Case {
        int n;
        std::vector<int> anchorLevels; // level subtracted at each anchor frame
    };
    for (const Case &c : {Case{299, {224}}, Case{300, {225}}, Case{301, {225, 300}}, Case{600, {225, 525}}}) {
        TTillingTrace t = Flat(4, c.n);
        for (int i = 0; i < c.n; ++i)
            for (int r = 0; r < 4; ++r)
                t.At(r, i) = static_cast<float>(i); // the level equals the frame
        SubtractBlockBaseline(t);
        // Frames before the first anchor keep their values, the anchors become 0.
        EXPECT_EQ(t.At(0, 0), 0.0f) << c.n;
        for (int level : c.anchorLevels) {
            EXPECT_NEAR(t.At(0, level), 0.0f, 1e-3) << c.n << " anchor " << level;
            EXPECT_NEAR(t.At(1, level), 0.0f, 1e-3) << c.n << " anchor " << level;
        }
        EXPECT_EQ(t.At(0, c.anchorLevels.front() - 1), float(c.anchorLevels.front() - 1)) << c.n;
        // After the last anchor its level is subtracted.
        EXPECT_NEAR(t.At(0, c.n - 1), float(c.n - 1 - c.anchorLevels.back()), 1e-3) << c.n;
        for (int r : {2, 3})
            EXPECT_EQ(t.At(r, c.n - 1), float(c.n - 1)) << "channel " << r << " untouched";
    }
}

TEST(TraceFilters, PeakCentroid)
{
    TTillingTrace t = Flat(1, 40);
    t.At(0, 20) = 4;
    t.At(0, 21) = 6;
    EXPECT_EQ(PeakCentroid(t, 0, 20), 20.0f) << "sum 10 or less gives the position";
    t.At(0, 21) = 12;
    EXPECT_NEAR(PeakCentroid(t, 0, 20), (20 * 4 + 21 * 12) / 16.0f, 1e-5);
}

TEST(TracePeaks, EdgesCloseMaximaAndThresholds)
{
    TTillingTrace t = Flat(4, 400);
    AddGauss(t, 3, 5, 1000);   // within 10 frames of the start: never reported
    AddGauss(t, 3, 395, 1000); // and of the end
    for (int p : {60, 120, 180, 240})
        AddGauss(t, 3, p, 500);
    EXPECT_EQ(FindTracePeaks(t, -1), (TPeakList{60, 120, 180, 240})) << "4 peaks: no drop threshold";
    TTillingTrace close = Flat(1, 100);
    close.At(0, 40) = 100;
    close.At(0, 41) = 100; // two maxima side by side at equal height: the earlier stays
    close.At(0, 70) = 80;
    close.At(0, 71) = 120; // the higher one stays
    EXPECT_EQ(FindTracePeaks(close, 0), (TPeakList{40, 71}));
    // Size-standard mode: the fifth-largest drop / 8 removes the small peaks.
    TTillingTrace s = Flat(4, 1000);
    for (int p = 50; p <= 350; p += 50)
        AddGauss(s, 3, p, 800);
    AddGauss(s, 3, 600, 90); // 90 < 800 / 8
    AddGauss(s, 3, 700, 120);
    EXPECT_EQ(FindTracePeaks(s, -1), (TPeakList{50, 100, 150, 200, 250, 300, 350, 700}));
}

TEST(TracePeaks, ChooseReference)
{
    int m = 0;
    EXPECT_EQ(ChooseReferenceTrace({5, 9, 9, 7}, {12, 10, 10, 12}, m), 3);
    EXPECT_EQ(m, 12) << "12 comes first";
    EXPECT_EQ(ChooseReferenceTrace({0, 0, 0}, {3, 5, 5}, m), 0) << "no positive score";
    EXPECT_EQ(m, 5);
}

TEST(TracePeaks, ReconcileWindowsAndFixes)
{
    // One peak too few: placed between its list neighbours at its relative
    // place in the model.
    std::vector<TPeakList> lists(5, TPeakList{100, 200, 300, 400, 500});
    lists[2] = {110, 210, 410, 510};
    ReconcilePeakCounts(lists, 5);
    EXPECT_EQ(lists[2], (TPeakList{110, 210, 310, 410, 510}));
    // One too many: an end peak goes.
    lists[4] = {100, 200, 300, 400, 500, 900};
    ReconcilePeakCounts(lists, 5);
    EXPECT_EQ(lists[4], (TPeakList{100, 200, 300, 400, 500}));
    // No neighbour with M peaks within two places: the nearest below and above.
    std::vector<TPeakList> far(10, TPeakList{1, 2});
    far[0] = far[9] = {10, 20, 30, 40};
    ReconcilePeakCounts(far, 4);
    for (const TPeakList &l : far)
        EXPECT_EQ(l.size(), 4u);
}

TEST(TracePeaks, FixWithShortModelsStaysInsideTheLists)
{
    struct Case {
        TPeakList model;
        TPeakList list;
        TPeakList expected;
    };
    for (const Case &c : {Case{{100}, {}, {100}}, Case{{100, 200}, {105}, {105, 205}}, Case{{100, 200}, {}, {100, 200}},
                          Case{{100, 200, 300}, {}, {100, 200, 300}}}) {
        std::vector<TPeakList> lists{c.model, c.list};
        FixPeakListCount(lists, static_cast<int>(c.model.size()), {0}, 1);
        EXPECT_EQ(lists[1], c.expected);
    }
    // Appending after the last model peak and inserting before the first.
    std::vector<TPeakList> ends{{100, 200, 300, 400}, {200, 300, 400}};
    FixPeakListCount(ends, 4, {0}, 1);
    EXPECT_EQ(ends[1], (TPeakList{100, 200, 300, 400}));
    ends = {{100, 200, 300, 400}, {100, 200, 300}};
    FixPeakListCount(ends, 4, {0}, 1);
    EXPECT_EQ(ends[1], (TPeakList{100, 200, 300, 400}));
}

TEST(TraceWarp, InterpolatePositions)
{
    const double x[] = {0, 10, 20};
    const double y[] = {5, 5, 25};
    double grid[21];
    double map[21];
    std::iota(grid, grid + 21, 0.0);
    ASSERT_TRUE(InterpolatePositions(3, x, y, 21, grid, map));
    EXPECT_EQ(map[0], 5);
    EXPECT_EQ(map[3], 8) << "equal y: previous plus 1";
    EXPECT_EQ(map[15], 15);
    EXPECT_EQ(map[20], 25);
    for (auto [n, count] : {std::pair{1, 21}, std::pair{3, 1}, std::pair{3, 1000001}}) {
        map[0] = -7;
        EXPECT_FALSE(InterpolatePositions(n, x, y, count, grid, map));
        EXPECT_EQ(map[0], -7) << "nothing written";
    }
}

TEST(TraceWarp, ResamplePositions)
{
    TTillingTrace source = Flat(4, 20);
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 20; ++i)
            source.At(r, i) = static_cast<float>(i * i + r);
    struct Case {
        double position;
        float expected; // row 0
    };
    for (const Case &c : {Case{10.25, 0.75f * 100 + 0.25f * 121}, Case{0.5, 0.5f}, Case{10, 100}, Case{18.5, 324},
                          Case{-1, 25}}) {
        const double grid[] = {4, 5, 6};
        const double map[] = {4, c.position, 6};
        TTillingTrace dest = source;
        ResampleTrace(source, dest, grid, map, 3, -1);
        EXPECT_FLOAT_EQ(dest.At(0, 5), c.expected) << c.position;
    }
    const double grid[] = {4, 5, 6};
    const double map[] = {4, 10.25, 6};
    TTillingTrace dest = source;
    ResampleTrace(source, dest, grid, map, 3, 1);
    EXPECT_FLOAT_EQ(dest.At(1, 5), 0.75f * 101 + 0.25f * 122);
    for (int r : {0, 2, 3})
        EXPECT_EQ(dest.At(r, 5), source.At(r, 5)) << "channel " << r << " keeps the copy";
}

TEST(TraceWarp, WarpSkipsMapsThatCannotBeMade)
{
    TTillingTrace t = Flat(4, 50, 3);
    for (const auto &[x, y] : {std::pair<std::vector<double>, std::vector<double>>{{10}, {12}},
                               {{10, 10}, {12, 14}}, {{20, 10}, {12, 14}}})
        EXPECT_FALSE(WarpTrace(t, x, y, -1));
    EXPECT_TRUE(WarpTrace(t, {10, 40}, {12, 42}, -1));
}

TEST(TraceAnchors, ShapeCheckSearchAndGaps)
{
    TTillingTrace ref = Flat(4, 2000);
    TTillingTrace trace = Flat(4, 2000);
    for (int p = 100; p < 1900; p += 50) {
        AddGauss(ref, 0, p, 800);
        AddGauss(trace, 0, p + 3, 800);
    }
    // An anchor at X = 19 is left alone; a matching one kept; a wrong offset rejected.
    St_Anchor edge{19, -300};
    CheckAnchorShape(edge, trace, ref, 0);
    EXPECT_EQ(edge.Y, -300);
    St_Anchor good{500, 3};
    CheckAnchorShape(good, trace, ref, 0);
    EXPECT_EQ(good.Y, 3);
    St_Anchor bad{500, 0}; // the trace's peak lies 3 frames off
    CheckAnchorShape(bad, trace, ref, 0);
    EXPECT_EQ(bad.Y, RejectedAnchorOffset);
    // A search finds the peak at 703 against 700.
    St_Anchor found{710, 0};
    FindAnchorNear(found, trace, ref, 0);
    EXPECT_EQ(found.X, 700);
    EXPECT_EQ(found.Y, 3);
    St_Anchor flat{700, 0};
    FindAnchorNear(flat, Flat(4, 2000), ref, 0);
    EXPECT_EQ(flat.X, 0) << "no sharp frame";
    // Gaps of 150 and 250 frames get one and two new anchors; the tail too.
    TTillingTraceList traces{&ref, &trace};
    std::vector<TAnchorList> anchors{{}, {{100, 3}, {250, 3}, {500, 3}}};
    FillAnchorGaps(traces, anchors, 0, 0);
    std::vector<int> xs;
    for (const St_Anchor &a : anchors[1])
        xs.push_back(a.X);
    EXPECT_EQ(xs, (std::vector<int>{100, 200, 250, 350, 450, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400,
                                    1500, 1600, 1700, 1800}));
}

TEST(TraceAlignment, MatchingAndOutliers)
{
    TPeakList ref{100, 200, 205, 300, 400, 500};
    std::vector<TPeakList> peaks{{}, {50, 102, 198, 303, 402, 520}};
    std::vector<TAnchorList> anchors;
    MatchPeaksToReference(anchors, peaks, ref, 0);
    EXPECT_EQ(ref, (TPeakList{100, -1, 205, 300, 400, 500})) << "close peaks marked";
    ASSERT_EQ(anchors[1].size(), 2u);
    EXPECT_EQ(anchors[1][0].X, 300);
    EXPECT_EQ(anchors[1][0].Y, 3);
    EXPECT_EQ(anchors[1][1].X, 400);
    // Outliers: one offset 5 frames off among ten is removed.
    TAnchorList list;
    for (int i = 0; i < 10; ++i)
        list.push_back({100 * (i + 1), i == 4 ? 7 : 2});
    CleanAnchorOutliers(list);
    EXPECT_EQ(list.size(), 9u);
    for (const St_Anchor &a : list)
        EXPECT_EQ(a.Y, 2);
}

TEST(SizeCalibration, HeadTailAndColumns)
{
    // 50, 75, 100 ... bp at frames 1000, 1250, 1500 ...: size 0 at frame 500.
    std::vector<int32_t> sizes{50, 75, 100, 125, 150};
    TPeakList peaks{1000, 1250, 1500, 1750, 2000};
    TTillingTrace t = Flat(4, 3000);
    for (int i = 0; i < 3000; ++i)
        t.At(0, i) = static_cast<float>(i);
    ASSERT_TRUE(CalibrateTracesToSize({&t}, sizes, peaks, 0));
    EXPECT_EQ(sizes.front(), 0);
    EXPECT_EQ(peaks.front(), 500);
    EXPECT_FLOAT_EQ(t.At(0, 1000), 1500.0f) << "100.0 bp holds frame 1500";
    EXPECT_FLOAT_EQ(t.At(0, 500), 1000.0f);
    // A single pair, or sizes that cannot be paired: nothing changes.
    std::vector<int32_t> one{100};
    TPeakList onePeak{1000};
    EXPECT_FALSE(CalibrateTracesToSize({&t}, one, onePeak, 0));
}

TEST(SizeCalibration, MatchSizesToPeaks)
{
    // 20 sizes, 18 peaks spaced like sizes 2..19.
    std::vector<int32_t> sizes;
    for (int i = 0; i < 20; ++i)
        sizes.push_back(50 + 25 * i + (i % 3) * 4);
    TPeakList peaks;
    for (int i = 2; i < 20; ++i)
        peaks.push_back(800 + 10 * sizes[i]);
    MatchSizesToPeaks(sizes, peaks);
    ASSERT_EQ(sizes.size(), 18u);
    EXPECT_EQ(sizes.front(), 50 + 50 + 8);
    // 20 peaks, 18 sizes whose first ten span less than 10 bp: no calibration.
    std::vector<int32_t> tight(18);
    std::iota(tight.begin(), tight.end(), 1);
    TPeakList twenty(20);
    std::iota(twenty.begin(), twenty.end(), 100);
    MatchSizesToPeaks(tight, twenty);
    EXPECT_TRUE(tight.empty());
}

TEST(TillingEntries, NormalizeReferenceAndDifference)
{
    // Three traces scale to the smallest total; two stay as they are.
    std::vector<TTillingTrace> t;
    for (float h : {100.f, 200.f, 400.f}) {
        TTillingTrace x = Flat(4, 400);
        for (int r = 0; r < 4; ++r)
            AddGauss(x, r, 200, h);
        t.push_back(std::move(x));
    }
    std::vector<TTillingTrace> two{t[1], t[2]};
    NormalizeTillingTraces({&two[0], &two[1]});
    EXPECT_EQ(Row(two[1], 0), Row(t[2], 0));
    NormalizeTillingTraces({&t[0], &t[1], &t[2]});
    for (const TTillingTrace &x : t)
        EXPECT_NEAR(x.At(0, 200), 100.0f, 1.0f);
    // Fewer than 10 members: the plain mean of the truncated values; 10 trim one each end.
    std::vector<TTillingTrace> members;
    for (int i = 0; i < 10; ++i)
        members.push_back(Flat(4, 5, i == 9 ? 1000.5f : float(i) + 0.7f));
    std::vector<const TTillingTrace *> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back(&members[i]);
    TTillingTrace ref;
    BuildTillingReferenceTrace(nine, ref);
    EXPECT_EQ(ref.GetRowCount(), 4);
    EXPECT_FLOAT_EQ(ref.At(0, 2), 4.0f);
    EXPECT_EQ(ref.At(3, 2), 0.0f);
    nine.push_back(&members[9]);
    BuildTillingReferenceTrace(nine, ref);
    EXPECT_FLOAT_EQ(ref.At(2, 0), (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8) / 8.0f);
    // Weight 0: the sample with row 3 zeroed, the baseline off channels 0 and 1.
    TTillingTrace sample = Flat(4, 600, 50);
    AddGauss(sample, 0, 300, 500);
    TTillingTrace diff;
    ComputeTillingDifference(Flat(4, 600, 70), sample, diff, 0);
    EXPECT_NEAR(diff.At(0, 300), 500.0f, 1.0f);
    EXPECT_NEAR(diff.At(1, 300), 0.0f, 1e-4);
    EXPECT_EQ(diff.At(2, 300), 50.0f);
    EXPECT_EQ(diff.At(3, 300), 0.0f);
    ComputeTillingDifference(Flat(4, 600, 10), sample, diff, 1.3f);
    EXPECT_NEAR(diff.At(2, 300), 37.0f, 1e-4);
}

TEST(TillingEntries, OneTraceIsItsOwnReference)
{
    TTillingTrace t = Flat(4, 6000);
    for (int p = 1000; p <= 5000; p += 500)
        AddGauss(t, 3, p, 1000);
    AddGauss(t, 0, 2500, 700);
    std::vector<int32_t> scores;
    St_TillingPreparation prep;
    const TTillingTrace before = t;
    EXPECT_FALSE(PrepareTillingTraces({&t}, scores, {}, false, &prep)) << "no sizes: no calibration";
    EXPECT_EQ(prep.Reference, 0);
    EXPECT_EQ(Row(t, 0), Row(before, 0)) << "alignment leaves the only trace alone";
    std::vector<int32_t> sizes{100, 150, 200, 250, 300, 350, 400, 450, 500};
    EXPECT_TRUE(PrepareTillingTraces({&t}, scores, sizes, false, &prep));
    // 100 bp at frame 1000 and 50 bp per 500 frames: frame 2500 is 250.0 bp.
    EXPECT_NEAR(std::max_element(t.GetRow(0), t.GetRow(0) + 6000) - t.GetRow(0), 2500, 1);
}

TEST(TraceWarp, HeadAndTailAreShiftedCopies)
{
    TTillingTrace source = Flat(1, 30);
    for (int i = 0; i < 30; ++i)
        source.At(0, i) = static_cast<float>(100 + i);
    // Grid columns 10..20 map onto source 12..22: a shift by 2 on both sides.
    std::vector<double> grid(11);
    std::vector<double> map(11);
    for (int i = 0; i < 11; ++i) {
        grid[i] = 10 + i;
        map[i] = 12 + i;
    }
    TTillingTrace dest = source;
    ResampleTrace(source, dest, grid.data(), map.data(), 11, -1);
    EXPECT_EQ(dest.At(0, 9), 111.0f) << "head: source 11";
    EXPECT_EQ(dest.At(0, 0), 102.0f) << "head: source 2";
    EXPECT_EQ(dest.At(0, 15), 117.0f);
    EXPECT_EQ(dest.At(0, 21), 123.0f) << "tail: source 23";
    EXPECT_EQ(dest.At(0, 27), 129.0f) << "tail: the last source column";
    EXPECT_EQ(dest.At(0, 29), 129.0f) << "beyond the tail: the copied value";
}

TEST(TracePeaks, FixAtTheEndsOfTheModelStaysInsideIt)
{
    // The farthest model peak is the last one while the list's nearest is its
    // first: no model peak after it to take the spacing from.
    std::vector<TPeakList> lists{{100, 200, 300}, {50}};
    FixPeakListCount(lists, 3, {0}, 1);
    EXPECT_EQ(lists[1], (TPeakList{-50, 50, 150}));
}

TEST(TraceAnchors, CloseGapsAreCheckedAndCentroidsNeedLocalMaxima)
{
    TTillingTrace ref = Flat(4, 2000);
    TTillingTrace trace = Flat(4, 2000);
    for (int p : {500, 649})
        AddGauss(ref, 0, p, 800);
    AddGauss(trace, 0, 503, 800);
    AddGauss(trace, 0, 649, 800);
    // A gap of 149 frames: no new anchor; the right anchor, 3 frames off its
    // peak, fails the shape check.
    std::vector<TAnchorList> anchors{{}, {{500, 3}, {649, 3}}};
    FillAnchorGaps({&ref, &trace}, anchors, 0, 0);
    ASSERT_EQ(anchors[1].size(), 1u);
    EXPECT_EQ(anchors[1][0].X, 500);
    // Refinement: sub-frame offsets at local maxima, the integer offset elsewhere.
    TTillingTrace shifted = Flat(4, 2000);
    AddGauss(shifted, 0, 503.4, 800);
    std::vector<TFAnchorList> refined;
    RefineAnchorsByCentroid({&ref, &shifted}, {{}, {{500, 3}, {1000, 3}}}, refined, 0);
    ASSERT_EQ(refined[1].size(), 2u);
    EXPECT_NEAR(refined[1][0].y, 3.4f, 0.1f) << "the centroid of 9 frames";
    EXPECT_EQ(refined[1][1].y, 3.0f) << "flat at 1000: no local maximum";
}

TEST(SizeCalibration, FirstSizeNearFrameZeroAndALongTail)
{
    // Size 20 bp at frame 20 and 1 bp per 10 frames: the size at frame 0 is
    // 18 bp (g >= 0), so the first knot pairs 180 tenths with frame 0.
    std::vector<int32_t> sizes{20, 30, 40};
    TPeakList peaks{20, 120, 220};
    TTillingTrace t = Flat(1, 400);
    for (int i = 0; i < 400; ++i)
        t.At(0, i) = static_cast<float>(i);
    ASSERT_TRUE(CalibrateTracesToSize({&t}, sizes, peaks, 0));
    EXPECT_EQ(sizes.front(), 180);
    EXPECT_EQ(peaks.front(), 0);
    EXPECT_EQ(t.At(0, 100), 0.0f) << "below the first knot: zero";
    EXPECT_FLOAT_EQ(t.At(0, 300), 120.0f);
    // The tail: size at the last frame (579 tenths) exceeds the 400 columns,
    // so the last knot is size 399 at the frame where it falls.
    EXPECT_EQ(sizes.back(), 399);
    EXPECT_EQ(peaks.back(), 219);
}
