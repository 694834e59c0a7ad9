// Speed of the allele views on the real Identifiler runs: one redraw of the
// ladder's allele chart with every dye, its markers, bins and labels, and the
// toolbar's recall of all 96 samples of a plate.

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "platform/messages/Messages.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/project/RealPlate.h"
#include "views/allele/AlleleRecall.h"
#include "views/allele_qt/AlleleChartWidget.h"
#include "views/chart/ChartModel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

struct St_Plate {
    explicit St_Plate(int copies) : Project(std::make_unique<ClProject>())
    {
        ProgressDlg->Close();
        Ran = LoadAndRunIdentifiler(*Project, IdentifilerPlatePaths(copies));
        SetCurrentProject(Project.get());
    }
    TempProgramFolder Folder;
    ClRecordingMessageSink Messages;
    std::unique_ptr<ClProject> Project;
    bool Ran = false;
};

St_Plate &Plate96()
{
    static St_Plate *plate = new St_Plate(24);
    return *plate;
}

// The chart's paint: traces of the four dyes, 205 ladder peaks with their bars,
// the labels of the first dye, 16 marker boxes with their bins (argument 1),
// or the traces alone (argument 0).
void BM_RedrawLadderAlleleChart(benchmark::State &state)
{
    St_Plate &plate = Plate96();
    if (!plate.Ran) {
        state.SkipWithError("the plate did not run");
        return;
    }
    TAlleleChartWidget chart(nullptr);
    chart.resize(1400, 400);
    chart.SetData(plate.Project->Samples.GetItem(0));
    ClChartController controller;
    controller.AddChart(&chart);
    char flags[MaxViewChannels] = {1, 1, 1, 1, 0};
    chart.ShowChannels(flags, MaxViewChannels);
    chart.DrawMarkerBoxes = chart.DrawPeakBarsAndLabels = state.range(0) != 0;
    chart.show();
    QApplication::processEvents();
    QImage image(chart.Chart().size(), QImage::Format_ARGB32_Premultiplied);
    int overlays = 0;
    chart.Chart().Model().OnAfterDraw = [&overlays](QPainter &) { ++overlays; };
    for (auto _ : state) {
        chart.Chart().RepaintChart();
        QPainter painter(&image);
        chart.Chart().render(&painter);
        benchmark::DoNotOptimize(image.constBits());
    }
    if (overlays < int(state.iterations()))
        state.SkipWithError("the chart was not redrawn");
    controller.RemoveChart(&chart);
}
BENCHMARK(BM_RedrawLadderAlleleChart)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// "Call Allele - All Samples" with the options confirmed: the calling of the
// 96 samples and the refreshes.
void BM_RecallAll96Samples(benchmark::State &state)
{
    St_Plate &plate = Plate96();
    if (!plate.Ran) {
        state.SkipWithError("the plate did not run");
        return;
    }
    St_RecallContext context;
    context.Project = plate.Project.get();
    context.ShowOptions = [](ClProject &, int, St_RecallAlleleOption &) { return true; };
    for (auto _ : state) {
        const En_RecallOutcome outcome = RunAlleleRecall(rmAllSamples, context);
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_RecallAll96Samples)->Unit(benchmark::kMillisecond);

} // namespace
