// Speed of one trace-compare chart at 1600 px: the trace, its difference
// histogram and the peak probabilities drawn, the probabilities from the
// chart's cache, on the Identifiler runs compared at stage 2.

#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare_qt/TraceCompareFrame.h"
#include "tests/project/RealPlate.h"
#include "views/chart_qt/Chart.h"

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

ClProject &ComparedProject()
{
    static ClProject *project = [] {
        RegisterModule(RegisterTraceCompareModule);
        auto *p = new ClProject;
        if (!LoadAndRunIdentifiler(*p, IdentifilerPlatePaths(1)) || p->RunStages(1, 2) != 1)
            throw std::runtime_error("the Identifiler runs do not reach the compare stage");
        return p;
    }();
    return *project;
}

void BM_TraceCompareChart1600(benchmark::State &state)
{
    ClProject &project = ComparedProject();
    ClTraceCompareSet &set = GetTraceCompareSet(project.Samples);
    ClSample *sample = project.Samples.GetItem(1);
    TTraceCompareFrame chart(nullptr);
    chart.resize(1600, 400);
    chart.SetData(sample);
    // The four allele dyes shown, the standard dye hidden, over the called range.
    const char flags[5] = {1, 1, 1, 1, 0};
    chart.ShowChannels(flags, 5);
    chart.UpdateView();
    chart.SetAxisRange(80.0, 400.0, 0.0, 3000.0);
    chart.SetCompareUnit(set.FindUnit(sample));
    if (state.range(0))
        chart.TogglePeakProbability();
    chart.show();
    QApplication::processEvents();
    for (auto _ : state) {
        chart.Chart().RepaintChart();
        const QPixmap picture = chart.grab();
        benchmark::DoNotOptimize(picture.cacheKey());
    }
    state.counters["bars"] = double(chart.HistogramLayout().Bars.size());
    state.counters["texts"] = double(chart.ProbabilityTexts().size());
    if (chart.HistogramLayout().Bars.empty() || (state.range(0) && chart.ProbabilityTexts().empty()))
        state.SkipWithError("nothing drawn");
}
BENCHMARK(BM_TraceCompareChart1600)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
