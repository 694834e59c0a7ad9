// Speed of the overlay charts on 96 samples cut from the called Identifiler
// runs: the summary curves of the sample overlay chart (5 dyes), the overlay
// view's rewrite of the 2D offsets of 96 lines, and its picture in 3D.

#include "OverlayFixtures.h"

#include "views/chart/ChartRenderer.h"
#include "views/overlay/OverlayView.h"
#include "views/overlay/SampleOverlayChart.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<ClSample>> &Plate96()
{
    static auto *samples = new std::vector<std::unique_ptr<ClSample>>(CalledPlateCopies(96));
    return *samples;
}

// UpdateSummaryCurves over the allele layers of 96 samples of 5 dyes.
void BM_UpdateSummaryCurves96(benchmark::State &state)
{
    std::vector<std::unique_ptr<ClSample>> &samples = Plate96();
    if (samples.size() != 96) {
        state.SkipWithError("the plate did not run");
        return;
    }
    ClChartModel model;
    ClSampleOverlayChart chart(model);
    chart.SetDyeCount(5);
    for (ClSample *sample : PointersOf(samples))
        chart.AddSample(sample, false);
    for (auto _ : state) {
        chart.UpdateSummaryCurves();
        benchmark::DoNotOptimize(chart.MaximumCurve.GetRow(0));
    }
    if (chart.AverageCurve.GetRowCount() != 5)
        state.SkipWithError("no curves");
}
BENCHMARK(BM_UpdateSummaryCurves96)->Unit(benchmark::kMillisecond);

struct St_View96 {
    St_View96()
    {
        model.SetBounds(QRect(0, 0, 1200, 700));
        view.LoadSamples(PointersOf(Plate96()));
        view.CheckAllRows(true);
        view.btnOKClick();
    }
    ClChartModel model;
    ClSample3DOverlayChart frame{model};
    ClOverlayView view{frame};
};

// A move of the 2D offset track bar: the Y values of 96 lines rewritten and fitted.
void BM_OverlayOffset96(benchmark::State &state)
{
    St_View96 v;
    int position = 10;
    for (auto _ : state) {
        position = position == 10 ? 11 : 10;
        v.view.tbOverlay3DPercentChange(position);
    }
}
BENCHMARK(BM_OverlayOffset96)->Unit(benchmark::kMillisecond);

// The picture of 96 lines, stacked in 2D (argument 0) or in 3D (argument 1).
void BM_OverlayPicture96(benchmark::State &state)
{
    St_View96 v;
    if (state.range(0) != 0)
        v.view.cbShow3DClick(true);
    for (auto _ : state) {
        QImage image = RenderChartImage(v.model, QSize(1200, 700));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_OverlayPicture96)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
