// Recalibrating the positive control of the Identifiler plate after a peak
// edit: the standard matched to the marked peaks, the raw data processed and
// mapped onto the size axis, and the alleles called again.
#include "editors/calibtrace/CalibrationTrace.h"
#include "model/sample/Sample.h"
#include "tests/allele/AlleleViewFixtures.h"

#include <benchmark/benchmark.h>

namespace {

void BM_UpdateCalibrationAfterAPeakEdit(benchmark::State &state)
{
    St_CalledPlate plate;
    ClSample &sample = *plate.PositiveControl();
    ClCalibrationTrace trace(&plate.Project->Samples);
    trace.ShowSample(&sample);
    const std::vector<St_Point> points = sample.MatchedPoints;
    for (auto _ : state) {
        // The peak of the seventh point moved by three scans, then recalibrated.
        state.PauseTiming();
        sample.MatchedPoints = points;
        trace.ShowSample(&sample);
        trace.ManualCalibrationSelectPeak(points[6].x);
        trace.DeletePeak();
        trace.ManualCalibrationSelectPeak(-1);
        trace.View().Bottom = {points[6].x - 50.0, points[6].x + 50.0};
        St_TracePlot plot{0, 0, 1000, 300, 1000};
        trace.SetPlot(plot);
        St_TraceMouse mouse;
        mouse.Right = true;
        mouse.X = 530 + 3 * 10;
        trace.MouseDown(mouse);
        trace.MouseUp(mouse);
        trace.AddPeak();
        state.ResumeTiming();
        trace.UpdateCalibration();
    }
    if (sample.Status.SizeCallScore < 1 || sample.AlleleData.AllelePeaks.GetCount() == 0)
        state.SkipWithError("the recalibration failed");
}
BENCHMARK(BM_UpdateCalibrationAfterAPeakEdit)->Unit(benchmark::kMillisecond);

void BM_ApplySampleCalibration(benchmark::State &state)
{
    St_CalledPlate plate;
    ClSample &sample = *plate.PositiveControl();
    for (auto _ : state)
        ApplySampleCalibration(sample, plate.Project->Options, plate.Project->AnalysisType);
    if (sample.Status.SizeCallScore < 1)
        state.SkipWithError("the recalibration failed");
}
BENCHMARK(BM_ApplySampleCalibration)->Unit(benchmark::kMillisecond);

} // namespace
