// A quantitative chart of a real dosage run repainted as during a Ctrl-drag
// of a Curtain bound: the traces, the hatched areas and the bound marks.
#include "modules/trisomy/forms/QuantitativeDrawing.h"
#include "modules/trisomy/forms/QuantitativeSession.h"
#include "modules/trisomy/ui/DlgQuantitativeAnalysis.h"
#include "modules/trisomy/ui/QuantitativeViewFrame.h"

#include "app/project/SampleArray.h"
#include "common/AbifTestTraces.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"
#include "platform/messages/Messages.h"
#include "settings/DataProcOption.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/chart_qt/Chart.h"
#include "views/core/ChartController.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// Times one repaint of the quantitative chart while a Curtain bound moves. A run is loaded, sized
// and called once, outside the timed loop, then shown in a window, filtered and zoomed to 130 to
// 160 bp. Each timed pass sets the first start bound and renders the chart into an image. The
// samples point to the panel and the size standard, so they are declared after both and destroyed
// before them.
struct St_Runs {
    ClRecordingMessageSink messages;
    ClSizeStandard standard;
    ClPanel panel;
    ClSampleArray samples;
    St_Runs()
    {
        standard.Name = "GS600 60-600";
        standard.DyeIndex = 4;
        standard.Sizes = {60,  80,  100, 114, 120, 140, 160, 180, 200, 214, 220, 240, 250, 260, 280, 300, 314,
                          320, 340, 360, 380, 400, 414, 420, 440, 460, 480, 500, 514, 520, 540, 560, 580, 600};
        // These lists run parallel to Sizes, so each gets one entry for every one of its 34
        // values.
        standard.SIZESTDFLAG.assign(standard.Sizes.size(), 1);
        standard.SizeComments.assign(standard.Sizes.size(), "");
        standard.Heights.assign(standard.Sizes.size(), 0);
        standard.Widths.assign(standard.Sizes.size(), 0);
        standard.UpdateDisabledList();
        samples.DyeCount = 5;
        St_DataProcOption options;
        SetDefaultsForAnalysisType(options, 2);
        for (const auto &entry : std::filesystem::directory_iterator(TestDataPath("runs/prt-cnv")))
            if (entry.path().filename().string().rfind("Multi_K1_", 0) == 0) {
                ClSample *sample = samples.AddNewSample();
                sample->LoadSampleFile(entry.path().string());
                sample->Panel = &panel;
                sample->SizeStandard = &standard;
                sample->ProcessRawData(options, StageSized);
                sample->CallSizes(options);
                // The baseline comes off before the alleles are called, so the calling works on
                // the subtracted traces.
                if (options.DoBaselineSubtract)
                    sample->AlleleData.SubtractBaseline();
                sample->CallAlleles(options, 2, nullptr, nullptr);
            }
    }
};

void BM_QuantitativeChartDragRepaint(benchmark::State &state)
{
    St_Runs runs;
    // Exactly one file must match Multi_K1_; none, or a second one, skips the benchmark.
    // SkipWithError does not leave the function, so the return is needed.
    if (runs.samples.GetCount() != 1) {
        state.SkipWithError("the run could not be read");
        return;
    }
    TDlgQuantitativeAnalysis window(nullptr, &runs.samples);
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    window.Session().FilterPeaks();
    window.Viewer()->GetController()->SetXRange(130, 160, nullptr);
    auto *chart = dynamic_cast<TQuantitativeChart *>(window.Viewer()->AlleleChart(0));
    St_QuantitativeAnalysis *analysis = chart ? chart->Analysis() : nullptr;
    if (!analysis || analysis->data[0].Starts.empty()) {
        state.SkipWithError("no Curtain bounds");
        return;
    }
    ClChart &widget = chart->Chart();
    const QSize size = widget.size();
    auto &d = analysis->data[0];
    const int start = d.Starts[0];
    int step = 0;
    for (auto _ : state) {
        // Alternates between start and start + 1: with a bound at 1400 the passes use 1400, 1401,
        // 1400 and so on. The bound moves between repaints but does not drift away over many
        // passes.
        MoveCurtainBound(d, 1, 0, start + (step++ % 2));
        QImage image = widget.RenderImage(size);
        // Uses the image, so the compiler cannot drop the rendering as dead work.
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["width"] = size.width();
    window.Session().RestoreBackups();
}
BENCHMARK(BM_QuantitativeChartDragRepaint)->Unit(benchmark::kMillisecond);

} // namespace
