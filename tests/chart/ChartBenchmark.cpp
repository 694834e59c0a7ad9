#include "RunChartFixture.h"
#include "views/chart/ChartDecimation.h"
#include "views/chart/ChartRenderer.h"

#include <benchmark/benchmark.h>

#include <QPainter>

#include <cstdlib>

namespace {

// One repaint of a 5-dye chart of a real run into a 1600-pixel-wide picture:
// the whole run, and a window of a seventh of it.
void RepaintFiveDyes(benchmark::State &state, bool zoomed, bool bare = false, bool unchanged = false)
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
    if (bare) {
        model.TopAxis().SetVisible(false);
        model.LeftAxis().SetVisible(false);
    }
    QImage image(1600, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new state of the data each time, unless a repaint without change is measured.
        if (!unchanged)
            for (int s = 0; s < model.GetSeriesCount(); ++s)
                model.GetSeries(s)->SetY(0, model.GetSeries(s)->GetY(0));
        QPainter painter(&image);
        RenderChart(model, painter, QRect(0, 0, 1600, 400));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_RepaintFiveDyesWholeRun(benchmark::State &state) { RepaintFiveDyes(state, false); }
void BM_RepaintFiveDyesZoomed(benchmark::State &state) { RepaintFiveDyes(state, true); }
// The same picture again: the reduced lines are kept.
void BM_RepaintFiveDyesUnchanged(benchmark::State &state) { RepaintFiveDyes(state, false, false, true); }
// Without axes: the traces alone.
void BM_RepaintFiveDyesTracesOnly(benchmark::State &state) { RepaintFiveDyes(state, false, true); }

// The column reduction alone: one dye of 13 450 points onto 1600 columns.
void BM_DecimateOneDye(benchmark::State &state)
{
    St_RunTraces traces;
    std::string error;
    if (!LoadRunTraces(IdentifilerRun("Positive Control.fsa"), traces, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> x(traces.Dyes[0].size()), y(traces.Dyes[0].begin(), traces.Dyes[0].end());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i);
    const St_AxisMapping xMap{10, 1600.0 / static_cast<double>(x.size())}, yMap{400, -0.05};
    std::vector<QPointF> vertices;
    for (auto _ : state) {
        DecimateSortedLine(x.data(), y.data(), x.size(), 0, static_cast<double>(x.size()), xMap, yMap, vertices);
        benchmark::DoNotOptimize(vertices.data());
    }
}

BENCHMARK(BM_DecimateOneDye)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintFiveDyesWholeRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintFiveDyesZoomed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintFiveDyesTracesOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintFiveDyesUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace
