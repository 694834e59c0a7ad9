/*
 * Checks the steps that lead from samples to a repeat length, on small data whose results can be
 * worked out by hand. Samples are reduced to views, whose traces are merged into an average and a
 * maximum curve; peaks are then found on both curves together and thinned out by height and by
 * distance. A second group of tests estimates points per base pair, repeat length, spacing and
 * shoulder side from the distances and height ratios between peaks. The views hold pointers into
 * samples or matrices, so those have to stay alive while a view is in use.
 */
#include "MarkerTestSupport.h"

#include "panels/markers/RepeatEstimation.h"
#include "panels/markers/SummaryCurves.h"
#include "model/sample/Sample.h"

#include <gtest/gtest.h>

namespace {

void AddPeak(St_PeakTable &table, int position, int height)
{
    St_Peak *peak = table.New();
    peak->Position = position;
    peak->Height = height;
}

std::vector<int> Positions(const St_PeakTable &table)
{
    std::vector<int> positions;
    for (const St_Peak *peak : table.GetVector())
        positions.push_back(peak->Position);
    return positions;
}

TEST(SummaryCurves, AverageIsScaledToTheMaximum)
{
    // Two samples; the second is shorter and has only two of the three dyes.
    ClMatrix<float> a(3, 1000, 0.0f), b(2, 800, 0.0f);
    for (int i = 0; i < 1000; ++i)
        a.At(0, i) = 100.0f;
    for (int i = 0; i < 800; ++i)
        b.At(0, i) = 50.0f;
    a.At(2, 500) = 70.0f;
    b.At(1, 100) = -30.0f;
    St_MarkerSample sa, sb;
    sa.SizedTraces = &a;
    sb.SizedTraces = &b;
    ClMatrix<float> average, maximum;
    BuildSummaryCurves({sa, sb}, average, maximum);
    ASSERT_EQ(average.GetRowCount(), 3);
    ASSERT_EQ(average.GetColCount(), 1000);
    EXPECT_FLOAT_EQ(maximum.At(0, 10), 100.0f);
    EXPECT_FLOAT_EQ(maximum.At(1, 100), 0.0f); // negative values never raise the maximum
    EXPECT_FLOAT_EQ(maximum.At(2, 500), 70.0f);
    // Row 0 in segments of 20 points: the average is 75 up to point 799 and 50
    // after it; segments 4 to 49 give 36 x 75 + 10 x 50 against 46 x 100.
    const float factor = 4600.0f / 3200.0f;
    // One factor applies to the whole row, so the scaled average may pass the maximum: 75 x 1.4375
    // is about 107.8 where the maximum is 100. Beyond the end of the shorter trace the sum is
    // still divided by two samples, hence 50.
    EXPECT_NEAR(average.At(0, 10), 75.0f * factor, 1e-3);
    EXPECT_NEAR(average.At(0, 900), 50.0f * factor, 1e-3);
    // Row 2 comes from one sample: halved, then scaled back by the segment maxima.
    EXPECT_FLOAT_EQ(average.At(2, 500), 70.0f);
}

TEST(MarkerSample, ViewOfASamplesAlleleLayer)
{
    ClSample sample;
    sample.AlleleData.Traces.GetMatrix() = ClMatrix<float>(4, 100, 1.0f);
    St_AllelePeak *called = sample.AlleleData.AllelePeaks.New();
    St_AllelePeak *passing = sample.AlleleData.AllelePeaks.New();
    sample.AlleleData.PassingPeaks.push_back(passing);
    St_AllelePeak *candidate = sample.AlleleData.CandidatePeaks.New();
    sample.AlleleData.TypicalSigma = 3.5f;
    const std::vector<St_MarkerSample> views = MarkerSamplesOf({&sample, nullptr});
    // The null entry is skipped, so two inputs give one view.
    ASSERT_EQ(views.size(), 1u);
    const St_MarkerSample &view = views[0];
    EXPECT_EQ(view.SizedTraces->GetColCount(), 100);
    EXPECT_EQ(view.AllelePeaks, (std::vector<const St_AllelePeak *>{called, passing}));
    EXPECT_EQ(view.AcceptedPeaks, std::vector<const St_AllelePeak *>{passing});
    EXPECT_EQ(view.DetectedPeaks, std::vector<const St_AllelePeak *>{candidate});
    EXPECT_FLOAT_EQ(view.TypicalPeakWidth, 3.5f);
}

TEST(SummaryCurves, FewerThanFiftyColumnsAreNotScaled)
{
    ClMatrix<float> a(1, 40, 10.0f), b(1, 40, 30.0f);
    St_MarkerSample sa, sb;
    sa.SizedTraces = &a;
    sb.SizedTraces = &b;
    ClMatrix<float> average, maximum;
    BuildSummaryCurves({sa, sb}, average, maximum);
    EXPECT_FLOAT_EQ(average.At(0, 5), 20.0f);
    EXPECT_FLOAT_EQ(maximum.At(0, 5), 30.0f);

    // The matrices still hold the earlier result, so an empty sample list has to empty the average
    // instead of leaving old rows behind.
    BuildSummaryCurves({}, average, maximum);
    EXPECT_EQ(average.GetRowCount(), 0);
}

TEST(SummaryCurves, FindCurvePeaksMergesBothCurves)
{
    const int n = 2000;
    std::vector<float> average = GaussianCurve(n, {{500, 1000.0f}, {800, 600.0f}});
    // The maximum curve has the same peaks, taller, and one of its own at 650.
    std::vector<float> maximum = GaussianCurve(n, {{501, 1500.0f}, {800, 900.0f}, {650, 700.0f}});
    St_PeakTable peaks;
    ASSERT_TRUE(FindCurvePeaks(average.data(), maximum.data(), n, 0, n, 100, 8, peaks));
    // The peaks at 500 and 501 become one, placed where the average curve has it, while 650 comes
    // from the maximum curve alone.
    EXPECT_EQ(Positions(peaks), (std::vector<int>{500, 650, 800}));
    for (const St_Peak *peak : peaks.GetVector()) {
        // Heights are read from the maximum curve at the merged position and cut to whole numbers,
        // so the first is slightly below 1500, whose top lies at 501.
        EXPECT_EQ(peak->Height, static_cast<int>(maximum[static_cast<size_t>(peak->Position)]));
        EXPECT_GE(peak->Position - peak->Start, 4);
        EXPECT_GE(peak->End - peak->Position, 4);
    }
    St_PeakTable none;
    std::vector<float> flat(n, 0.0f);
    EXPECT_FALSE(FindCurvePeaks(flat.data(), flat.data(), n, 0, n, 100, 8, none));
    // Only the range asked for.
    ASSERT_TRUE(FindCurvePeaks(average.data(), maximum.data(), n, 700, 900, 100, 8, peaks));
    EXPECT_EQ(Positions(peaks), std::vector<int>{800});
}

TEST(SummaryCurves, RemoveMinorPeaks)
{
    St_PeakTable empty;
    // The return value is the height of the tallest peak, which the fraction is then taken of: 500
    // x 0.5 gives 250, so a lone peak stays. An empty table has no tallest peak and gives -1.
    EXPECT_EQ(RemoveMinorPeaks(empty, 0.1f), -1);
    St_PeakTable single;
    AddPeak(single, 100, 500);
    EXPECT_EQ(RemoveMinorPeaks(single, 0.5f), 500);
    EXPECT_EQ(single.GetCount(), 1);
    St_PeakTable table;
    // Three low peaks, two of them next to each other at 300 and 400, so a removal that skips the
    // entry after a deleted one would leave the height of 100 behind.
    const int heights[] = {1000, 50, 900, 99, 100, 800, 1200, 700, 1100, 1000};
    for (int i = 0; i < 10; ++i)
        AddPeak(table, 100 * i, heights[i]);
    EXPECT_EQ(RemoveMinorPeaks(table, 0.1f), 1200);
    // Threshold 120 removes 50, 99 and 100.
    EXPECT_EQ(Positions(table), (std::vector<int>{0, 200, 500, 600, 700, 800, 900}));
}

TEST(SummaryCurves, RemoveShadowedPeaks)
{
    // The window is a distance in positions: 3 and 4 fall inside 6, 10 does not. Height alone does
    // not decide, since 450 exceeds 0.4 x 1000 and still goes beside a peak of 10000.
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> peaks; // position, height
        int reference;
        float fraction;
        int window;
        std::vector<int> kept;
    } cases[] = {
        {"lower neighbour in the window goes", {{100, 500}, {103, 400}, {200, 300}}, 500, 0.4f, 6, {100, 200}},
        {"outside the window both stay", {{100, 500}, {110, 400}}, 500, 0.4f, 6, {100, 110}},
        {"a peak between two very tall ones goes", {{100, 5000}, {104, 300}, {108, 5000}}, 1000, 0.4f, 6,
         {100, 108}},
        {"a very tall neighbour drops a lower peak", {{100, 10000}, {104, 450}}, 1000, 0.4f, 6, {100}},
    };
    for (const Case &c : cases) {
        St_PeakTable table;
        for (const auto &[position, height] : c.peaks)
            AddPeak(table, position, height);
        RemoveShadowedPeaks(table, c.reference, c.fraction, c.window);
        EXPECT_EQ(Positions(table), c.kept) << c.name;
    }
}

TEST(SummaryCurves, IntPercentile)
{
    // Sorting happens in the caller's array, so the order is lost after the first call and the
    // later ones start from sorted values. A count of zero returns 0.
    int values[] = {5, 1, 4, 2, 3};
    EXPECT_EQ(IntPercentile(values, 5, 50.0f), 3);
    EXPECT_EQ(values[0], 1); // sorted in place
    EXPECT_EQ(IntPercentile(values, 5, 90.0f), 5);
    EXPECT_EQ(IntPercentile(values, 0, 50.0f), 0);
}

TEST(RepeatEstimation, Gcd)
{
    const int cases[][3] = {{6, 4, 2}, {4, 6, 2}, {7, 3, 1}, {5, 0, 5}, {0, 0, 0}, {12, 8, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(Gcd(c[0], c[1]), c[2]);
}

// One sample per distance list: a tallest peak at 1000 and the others at the distances.
std::vector<ClSyntheticSample> DistanceSamples(const std::vector<int> &distances)
{
    std::vector<ClSyntheticSample::Peak> peaks = {{1000, 5000, 50.0f}};
    for (int d : distances)
        peaks.push_back({1000 + d, 1000, 50.0f});
    return {ClSyntheticSample(0, peaks)};
}

std::vector<St_MarkerSample> Views(const std::vector<ClSyntheticSample> &samples)
{
    std::vector<St_MarkerSample> views;
    for (const ClSyntheticSample &sample : samples)
        views.push_back(sample.View());
    return views;
}

TEST(RepeatEstimation, BasePairUnit)
{
    // The first two units fit steps of four base pairs: 40 / 4 = 10 and 38 / 4 = 9.5.
    struct Case {
        std::vector<int> distances;
        float unit;
    } cases[] = {{{40, 80, 120}, 10.0f}, {{38, 76, 114}, 9.5f}, {{10, 20, 30}, 10.3f}};
    for (const Case &c : cases) {
        const auto samples = DistanceSamples(c.distances);
        EXPECT_NEAR(EstimateBasePairUnit(Views(samples), 0, 5000, 0), c.unit, 1e-4) << c.distances[0];
    }
    const auto samples = DistanceSamples({40});
    EXPECT_EQ(EstimateBasePairUnit(Views(samples), 5000, 0, 0), -1.0f);
    EXPECT_EQ(EstimateBasePairUnit(Views(samples), 0, 5000, 1), -1.0f); // other dye
    // A single peak in range gives no distance.
    EXPECT_EQ(EstimateBasePairUnit(Views(samples), 0, 1020, 0), -1.0f);
}

// Consecutive peaks with steps of the given lengths in bp, at 10 points per bp.
std::vector<ClSyntheticSample> StepSamples(const std::vector<int> &steps)
{
    std::vector<ClSyntheticSample::Peak> peaks;
    int position = 1000;
    peaks.push_back({position, 1000, 20.0f});
    for (int s : steps) {
        // Ten points per base pair must match the 10.0f handed to the estimate, so a step of 4
        // becomes 40 points and is read back as 4.
        position += s * 10;
        peaks.push_back({position, 1000, 20.0f});
    }
    return {ClSyntheticSample(0, peaks)};
}

TEST(RepeatEstimation, RepeatUnit)
{
    // The repeat need not be a step that occurs: 4 and 6 give 2, their greatest common divisor.
    // One 6 among 21 steps is about 4.8 % and is left out, so that case stays at 4.
    struct Case {
        std::vector<int> steps;
        int repeat;
    } cases[] = {
        {{4, 4, 4, 4, 4, 4, 4, 4, 6, 6}, 2}, // 80 % 4 bp, 20 % 6 bp
        {{1, 1, 1}, 1},
        {{3, 3}, 3},
        {{4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 6}, 4}, // 6 bp below 5 %
        {{5, 5, 2, 2}, 2}, // equal counts: the shorter
    };
    for (const Case &c : cases) {
        const auto samples = StepSamples(c.steps);
        EXPECT_EQ(EstimateRepeatUnit(Views(samples), 0, 100000, 0, 10.0f), c.repeat) << c.steps.size();
    }
    const auto lowScore = std::vector<ClSyntheticSample>{ClSyntheticSample(0, {{1000, 1, 4.0f}, {1040, 1, 4.0f}})};
    EXPECT_EQ(EstimateRepeatUnit(Views(lowScore), 0, 100000, 0, 10.0f), -1);
}

TEST(RepeatEstimation, RepeatSpacing)
{
    // Two results mean no spacing: 0 when the distances found are too short, -1 when no second
    // peak gives a distance.
    const auto shortOnes = DistanceSamples({5, 10});
    EXPECT_EQ(EstimateRepeatSpacing(Views(shortOnes), 0, 100000, 0), 0);
    const auto none = DistanceSamples({});
    EXPECT_EQ(EstimateRepeatSpacing(Views(none), 0, 100000, 0), -1);
    const auto spaced = DistanceSamples({40, 80, 120, 160, 200, 240});
    const int spacing = EstimateRepeatSpacing(Views(spaced), 0, 100000, 0);
    EXPECT_EQ(spacing % 40, 0) << spacing;
}

TEST(RepeatEstimation, DeconvolvePeakHeights)
{
    float far[] = {100.0f, 1000.0f};
    float farHeights[] = {500.0f, 800.0f};
    DeconvolvePeakHeights(far, farHeights, 2, 3.0f);
    EXPECT_FLOAT_EQ(farHeights[0], 500.0f);
    EXPECT_FLOAT_EQ(farHeights[1], 800.0f);

    // Neighbours 3 points apart with sigma 3 weigh exp(-0.5) on each other;
    // the sweeps approach the solution of the two-peak system.
    float near[] = {100.0f, 103.0f};
    float nearHeights[] = {1000.0f, 600.0f};
    DeconvolvePeakHeights(near, nearHeights, 2, 3.0f);
    const float w = std::exp(-0.5f);
    // The exact solution is about 1006.3 and -10.3. A tolerance of 10 allows for sweeps that only
    // come close, but it is narrow enough that a second height clamped to 0 would fail.
    EXPECT_NEAR(nearHeights[0], (1000.0f - w * 600.0f) / (1.0f - w * w), 10.0f);
    EXPECT_NEAR(nearHeights[1], (600.0f - w * 1000.0f) / (1.0f - w * w), 10.0f);

    float single[] = {100.0f};
    float singleHeight[] = {1000.0f};
    DeconvolvePeakHeights(single, singleHeight, 1, 3.0f);
    EXPECT_FLOAT_EQ(singleHeight[0], 1000.0f);
}

TEST(RepeatEstimation, ShoulderSide)
{
    // 1 stands for left, 2 for right and 0 for neither. The larger ratio wins and a tie goes left;
    // 0.1 on both sides is taken as no shoulder.
    struct Case {
        float leftMedian, leftMean, leftDev, rightMedian, rightMean, rightDev;
        int side;
    } cases[] = {
        {0.3f, 0.3f, 0.1f, 0.5f, 0.5f, 0.1f, 2}, {0.5f, 0.5f, 0.1f, 0.3f, 0.3f, 0.1f, 1},
        {0.4f, 0.4f, 0.1f, 0.4f, 0.4f, 0.1f, 1}, {0.1f, 0.1f, 0.0f, 0.1f, 0.1f, 0.0f, 0},
        {0.3f, 0.3f, 1.0f, 0.0f, 0.0f, 0.0f, 0}, // too scattered
    };
    for (const Case &c : cases) {
        St_NeighbourRatioSummary summary;
        summary.LeftMedian[0] = c.leftMedian;
        summary.LeftMean[0] = c.leftMean;
        summary.LeftDeviation[0] = c.leftDev;
        summary.RightMedian[0] = c.rightMedian;
        summary.RightMean[0] = c.rightMean;
        summary.RightDeviation[0] = c.rightDev;
        EXPECT_EQ(ChooseShoulderSide(summary), c.side);
    }
}

TEST(RepeatEstimation, NeighbourRatiosFindAShoulderOneBasePairLeft)
{
    // Main peaks 4 bp apart, each with a shoulder of 30 % one base pair to its left.
    std::vector<ClSyntheticSample::Peak> peaks;
    // Main peaks 200 points apart have nothing 10 points to their right, so the right ratio is 0,
    // while 300 / 1000 gives 0.3 on the left.
    for (int k = 0; k < 4; ++k) {
        const int main = 1000 + k * 200;
        peaks.push_back({main - 10, 300, 5.0f});
        peaks.push_back({main, 1000, 50.0f});
    }
    const std::vector<ClSyntheticSample> samples = {ClSyntheticSample(0, peaks, 2.0f)};
    St_NeighbourRatioSummary summary;
    ASSERT_TRUE(CollectNeighbourRatios(Views(samples), 0, 100000, summary, 10.0f, 0));
    EXPECT_NEAR(summary.LeftMedian[0], 0.3f, 0.01f);
    EXPECT_NEAR(summary.RightMedian[0], 0.0f, 0.01f);
    EXPECT_EQ(ChooseShoulderSide(summary), 1);
}

} // namespace
