#include "RunChartFixture.h"
#include "views/chart/ChartRenderer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include <cstdlib>

namespace {

// One repaint of a 5-dye chart of a real run into a 1600-pixel-wide picture:
// the whole run, and a window of a seventh of it.
void RepaintFiveDyes(benchmark::State &state, bool zoomed)
{
    St_RunTraces traces;
    std::string error;
    if (!LoadRunTraces(IdentifilerRun("Positive Control.fsa"), traces, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    ClChartModel model;
    model.SetBounds(QRect(0, 0, 1600, 400));
    BuildTraceChart(model, traces);
    if (zoomed) {
        model.TopAxis().SetMinMax(3300, 5200);
        FitTraceChart(model, 3300, 5200);
    }
    QImage image(1600, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        RenderChart(model, painter, QRect(0, 0, 1600, 400));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_RepaintFiveDyesWholeRun(benchmark::State &state) { RepaintFiveDyes(state, false); }
void BM_RepaintFiveDyesZoomed(benchmark::State &state) { RepaintFiveDyes(state, true); }

BENCHMARK(BM_RepaintFiveDyesWholeRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintFiveDyesZoomed)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
