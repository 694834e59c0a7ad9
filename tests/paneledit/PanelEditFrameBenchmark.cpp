// One repaint of the panel editor frame: the traces of the four Identifiler
// runs under the kit's 16 markers and 205 bins, all in the shown dye.
#include "editors/paneledit_qt/PanelEditFrame.h"
#include "panels/model/Panel.h"
#include "tests/overlay/OverlayFixtures.h"
#include "tests/sample/SampleFixtures.h"
#include "views/chart_qt/Chart.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

namespace {

void BM_PanelEditRepaint(benchmark::State &bench)
{
    std::unique_ptr<ClPanel> panel = LoadIdentifilerPanel();
    for (ClLocus *marker : panel->Loci.GetVector())
        marker->DyeIndex = 0;
    const std::vector<std::unique_ptr<ClSample>> samples = CalledPlateCopies(4);
    TPanelEditFrame frame;
    frame.resize(1600, 700);
    frame.SetDyeCount(5);
    for (ClSample *sample : PointersOf(samples))
        frame.AddSample(sample, false);
    frame.UpdateSummaryCurves();
    frame.RebuildSeries();
    frame.SetPanel(bench.range(0) ? panel.get() : nullptr);
    frame.show();
    QApplication::processEvents();
    frame.Chart->grab();
    QApplication::processEvents();
    for (auto _ : bench) {
        frame.Chart->RepaintChart();
        QPixmap picture = frame.Chart->grab();
        benchmark::DoNotOptimize(picture.cacheKey());
    }
    bench.counters["bins"] = double(frame.Logic().AlleleBoxes().size());
    bench.counters["markers"] = double(frame.Logic().LocusBoxes().size());
}
// Argument 0: the traces alone, without a panel.
BENCHMARK(BM_PanelEditRepaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
