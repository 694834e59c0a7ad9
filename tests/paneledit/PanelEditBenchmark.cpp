// The panel editor's layout and hit test over the real kit panel.
#include "editors/paneledit/PanelEditChart.h"
#include "tests/paneledit/PanelEditTestSupport.h"
#include "tests/sample/SampleFixtures.h"

#include <benchmark/benchmark.h>

namespace {

// The kit's 16 markers and 205 bins, all moved into the shown dye so that
// one paint lays out the whole panel.
struct St_WholePanel {
    St_WholePanel() : chart(host, state)
    {
        panel = LoadIdentifilerPanel();
        for (ClLocus *marker : panel->Loci.GetVector())
            marker->DyeIndex = 0;
        host.Plot = {40, 40, 1600, 400};
        chart.ResetForDyeCount(5);
        chart.SetPanel(panel.get());
    }
    ClMemoryPanelEditHost host;
    ClPanelEditState state;
    ClPanelEditChart chart;
    std::unique_ptr<ClPanel> panel;
    ClFixedTextMetrics metrics;
};

void BM_PanelEditLayout(benchmark::State &bench)
{
    St_WholePanel whole;
    TOverlayList overlay;
    for (auto _ : bench) {
        overlay.clear();
        whole.chart.BuildOverlay(whole.metrics, overlay);
        benchmark::DoNotOptimize(overlay.data());
    }
    bench.counters["bins"] = double(whole.chart.AlleleBoxes().size());
    bench.counters["markers"] = double(whole.chart.LocusBoxes().size());
}
BENCHMARK(BM_PanelEditLayout)->Unit(benchmark::kMicrosecond);

// One mouse move in edit mode: the hit test over every recorded box, the
// pointer sweeping the plot and the marker strip.
void BM_PanelEditHitTest(benchmark::State &bench)
{
    St_WholePanel whole;
    TOverlayList overlay;
    whole.chart.BuildOverlay(whole.metrics, overlay);
    whole.chart.KeyDown(true, false);
    const St_SurfaceRect plot = whole.host.Plot;
    int x = plot.Left;
    int step = 0;
    for (auto _ : bench) {
        const int y = (step++ & 1) ? plot.Top - 26 : plot.Top + plot.Height / 2;
        whole.chart.Track(x, y, ClPanelEditChart::En_Track::Move);
        whole.chart.MouseMove(x, y);
        x = x + 7 < plot.Right() ? x + 7 : plot.Left;
    }
}
BENCHMARK(BM_PanelEditHitTest)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
