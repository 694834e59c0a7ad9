// The peak-probability texts of a trace-compare chart: scored once per change
// of a dye's trace or peaks, never read outside the trace, placed over the peaks.

#include "model/base/PeakRecords.h"
#include "model/sample/Sample.h"
#include "modules/tracecompare/view/PeakProbability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Two dyes of 2000 points with Gaussian peaks over a little noise.
class ClProbabilitySample {
public:
    ClProbabilitySample()
    {
        // The trace has one row per dye and one column per point, and it must have its size before
        // At writes into it.
        sample.AlleleData.Traces.GetMatrix().Resize(2, 2000, 0.0f);
        // The noise is a fixed pattern between 20 and 30, so scores repeat from run to run: dye 0
        // at point 1 gets 20 + 7 % 11 = 27.
        for (int j = 0; j < 2000; ++j)
            for (int d = 0; d < 2; ++d)
                sample.AlleleData.Traces.At(d, j) = float(20 + (j * 7 + d * 3) % 11);
        sample.AlleleData.DataStart = 0;
        sample.AlleleData.DataEnd = 2000;
        // Peaks come after the noise because AddPeak adds to the trace while the loop above
        // assigns to it.
        for (const auto &[dye, point, height] : {std::tuple{0, 500, 3000}, {0, 1200, 800}, {1, 900, 1500}})
            AddPeak(dye, point, height);
    }
    // Draws a Gaussian with a sigma of 5 points (2 x 25 = 50 in the exponent) on top of the trace
    // and enters a matching peak. The returned pointer stays owned by this object.
    St_AllelePeak *AddPeak(int dye, int point, int height)
    {
        // At 30 points from the centre the factor is exp(-18), so cutting there leaves no visible
        // step. The bounds test clips peaks near either end of the trace.
        for (int j = point - 30; j <= point + 30; ++j)
            if (j >= 0 && j < 2000)
                sample.AlleleData.Traces.At(dye, j) += float(height * std::exp(-(j - point) * (j - point) / 50.0));
        auto peak = std::make_unique<St_AllelePeak>();
        peak->Dye = dye;
        // Ten points make one base pair: point 500 becomes 50.0 bp. Position is not set here, so
        // the points expected in the tests follow from Size.
        peak->Size = point * 0.1f;
        peak->Height = height;
        peaks.push_back(peak.get());
        owned.push_back(std::move(peak));
        return peaks.back();
    }

    ClSample sample;
    std::vector<St_AllelePeak *> peaks;
    // Owns what peaks points to. Growing either vector leaves the peak objects in place, so
    // pointers handed out earlier stay valid.
    std::vector<std::unique_ptr<St_AllelePeak>> owned;
};

} // namespace

TEST(PeakProbability, ScoredAgainOnlyWhenTraceOrPeaksChange)
{
    ClProbabilitySample s;
    ClPeakProbabilityCache cache;
    const std::vector<St_PeakProbability> first = cache.Get(s.sample, s.peaks, 0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].Position, 500);
    EXPECT_EQ(first[1].Position, 1200);
    EXPECT_EQ(first[0].TraceValue, int(s.sample.AlleleData.Traces.At(0, 500)));
    for (const St_PeakProbability &p : first)
        EXPECT_TRUE(p.Probability >= 0.0f && p.Probability <= 1.0f) << p.Probability;
    EXPECT_EQ(cache.GetScoreCount(), 1);

    // Redraws of unchanged data, and of another dye, score nothing again.
    struct St_Step {
        const char *what;
        std::function<void()> change;
        int dye;
        int scores; // after the step
    };
    // The steps build on each other: the counts are running totals and the changes stay in the
    // sample, so reordering or dropping a step shifts the numbers after it. The moved peak keeps
    // its pointer and differs only in Size, so comparing pointers would not notice it.
    const St_Step steps[] = {
        {"redraw", [] {}, 0, 1},
        {"other dye", [] {}, 1, 2},
        {"other dye redrawn", [] {}, 1, 2},
        {"a trace value of the dye changed", [&] { s.sample.AlleleData.Traces.At(0, 1500) += 5.0f; }, 0, 3},
        {"a trace value of another dye changed", [&] { s.sample.AlleleData.Traces.At(1, 10) += 5.0f; }, 0, 3},
        {"a peak moved", [&] { s.peaks[1]->Size = 120.3f; }, 0, 4},
        {"a peak added", [&] { s.AddPeak(0, 1700, 400); }, 0, 5},
        {"the data window changed", [&] { s.sample.AlleleData.DataStart = 100; }, 0, 6},
        {"redraw after the changes", [] {}, 0, 6},
    };
    for (const St_Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        cache.Get(s.sample, s.peaks, step.dye);
        EXPECT_EQ(cache.GetScoreCount(), step.scores);
    }
    // The peaks at 50.0, the moved 120.3 and the added 170.0 bp all lie behind the new data start
    // at point 100.
    EXPECT_EQ(cache.Get(s.sample, s.peaks, 0).size(), 3u);
}

TEST(PeakProbability, PeaksOutsideTheTraceAreSkipped)
{
    ClProbabilitySample s;
    // Sizes before the first and at or after the last trace point.
    for (const float size : {-3.0f, 200.0f, 250.0f}) {
        auto peak = std::make_unique<St_AllelePeak>();
        peak->Dye = 0;
        peak->Size = size;
        s.peaks.push_back(peak.get());
        s.owned.push_back(std::move(peak));
    }
    ClPeakProbabilityCache cache;
    const std::vector<St_PeakProbability> &values = cache.Get(s.sample, s.peaks, 0);
    ASSERT_EQ(values.size(), 2u);
    for (const St_PeakProbability &p : values)
        EXPECT_TRUE(p.Position >= 0 && p.Position < 2000) << p.Position;

    // A dye the trace does not have, or one without peaks, has no values.
    EXPECT_TRUE(cache.Get(s.sample, s.peaks, 4).empty());
    const std::vector<St_AllelePeak *> none;
    EXPECT_TRUE(cache.Get(s.sample, none, 0).empty());
}

TEST(PeakProbability, TextsStandOverTheirPeaksInsideTheWindow)
{
    const std::vector<St_PeakProbability> values = {{500, 1000, 0.0123456f}, {1200, 400, 1.0f}, {1900, 10, 0.5f}};
    St_ProbabilityFrame frame;
    frame.XMin = 40.0;
    frame.XMax = 140.0;
    frame.YMin = 0.0;
    frame.YMax = 2000.0;
    frame.PlotLeft = 30;
    frame.PlotTop = 10;
    frame.PlotWidth = 1000;
    frame.PlotHeight = 400;
    const std::vector<St_ProbabilityText> texts = LayoutPeakProbabilities(values, 2, frame);
    ASSERT_EQ(texts.size(), 2u) << "190 bp lies outside the window";
    EXPECT_EQ(texts[0].Text, "0.01235");
    // 500 is 50 bp, a tenth of the way from 40 to 140, hence 100 of the 1000 pixels.
    EXPECT_EQ(texts[0].X, 30 + 100);
    // Pixels count downwards from the top: height 1000 of 2000 leaves half of the 400 pixels above
    // it.
    EXPECT_EQ(texts[0].Y, 10 + 200);
    EXPECT_EQ(texts[0].Dye, 2);
    EXPECT_EQ(texts[1].Text, "1.00000");
    EXPECT_EQ(texts[1].X, 30 + 800);
    EXPECT_EQ(texts[1].Y, 10 + 320);

    // A window only 0.0005 wide or high has no usable scale, so no text comes back rather than
    // coordinates from a division by almost nothing.
    for (const auto &[xMax, yMax] : {std::pair{40.0005, 2000.0}, std::pair{140.0, 0.0005}}) {
        St_ProbabilityFrame degenerate = frame;
        degenerate.XMax = xMax;
        degenerate.YMax = yMax;
        EXPECT_TRUE(LayoutPeakProbabilities(values, 0, degenerate).empty());
    }
}
