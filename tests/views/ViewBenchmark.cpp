// Speed of the raw-data stage view on the real Identifiler runs: opening the
// view of a 96-sample project, and a zoom gesture that brings 20 open charts
// to a new window.

#include "ViewFixtures.h"
#include "settings/FragConfig.h"
#include "views/chart/ChartModel.h"
#include "views/ui/SampleChartWidget.h"
#include "views/ui/SampleToolBarFrame.h"
#include "views/ui/SampleViewerFrame.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

ClSampleArray &Project96()
{
    static ClSampleArray *samples = [] {
        auto *s = new ClSampleArray;
        LoadIdentifilerSamples(*s, 24);
        return s;
    }();
    return *samples;
}

// Construction, the gel image of all 96 lanes, the dye menu, the first chart
// and the first paint of the whole view.
void BM_OpenRawDataView96(benchmark::State &state)
{
    ClSampleArray &samples = Project96();
    for (auto _ : state) {
        TSampleViewerFrame view(nullptr, 0, &samples);
        view.Initialize(nullptr);
        view.RefreshAll();
        view.Host()->resize(1600, 1000);
        std::vector<ClSample *> first;
        view.OpenInitialCharts(first);
        view.ToolBarFrame()->ShowAll(true);
        const QPixmap picture = view.Host()->grab();
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}
BENCHMARK(BM_OpenRawDataView96)->Unit(benchmark::kMillisecond);

// A box zoom on one of 20 open charts: the zoom event, the shared X range
// spread to the other charts and the gel image, and every chart's Y refit.
void BM_ZoomGesture20Charts(benchmark::State &state)
{
    ClSampleArray &samples = Project96();
    const bool limited = FragConfig.MaxOpenChartLimited;
    FragConfig.MaxOpenChartLimited = false;
    TSampleViewerFrame view(nullptr, 0, &samples);
    view.Initialize(nullptr);
    view.RefreshAll();
    view.Host()->resize(1600, 1000);
    view.Host()->show();
    for (int i = 0; i < 20; ++i)
        view.OpenChart(samples.GetItem(i), false);
    view.UpdateLayout();
    view.ToolBarFrame()->ShowAll(true);
    QApplication::processEvents();
    auto *chart = dynamic_cast<TSampleChartWidget *>(view.GetChart(5));
    ClChartModel &model = chart->Chart().Model();
    const St_PlotRect plot = model.GetPlotRect();
    bool wide = false;
    for (auto _ : state) {
        if (wide) {
            view.GetController()->SetXRange(0, 13450, nullptr);
        } else {
            model.ZoomRect(QRect(plot.Left + plot.Width() / 4, plot.Top + 2, plot.Width() / 3, 10));
        }
        wide = !wide;
    }
    FragConfig.MaxOpenChartLimited = limited;
}
BENCHMARK(BM_ZoomGesture20Charts)->Unit(benchmark::kMillisecond);

} // namespace
