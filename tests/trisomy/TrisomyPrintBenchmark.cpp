// The Classic trisomy printout of 96 real samples (the four Identifiler runs
// 24 times) laid out into its pages, and a quantitative chart repainted as
// during a drag.
#include "modules/trisomy/model/Trisomy.h"
#include "modules/trisomy/print/TrisomyPrintForm.h"

#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"
#include "reports/ReportFixtures.h"

#include <benchmark/benchmark.h>

namespace {

// Analyses the plate once, in its constructor: the enabled samples are handed to the trisomy
// analysis, which then runs. If the project can't be made, the constructor returns early and the
// analysis holds no samples, so a caller has to test both. The project is declared before the
// analysis and so is destroyed after it.
struct St_Plate {
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    std::unique_ptr<ClProject> project = MakeIdentifilerProject(24);
    ClTrisomy trisomy;
    St_Plate()
    {
        if (!project)
            return;
        std::vector<ClSample *> enabled;
        project->Samples.GetEnabledSamples(enabled);
        for (ClSample *sample : enabled)
            trisomy.AddSample(sample);
        trisomy.Run();
    }
};

St_Plate &Plate()
{
    // Built at the first call and kept for later ones, so loading and analysing the samples stay
    // outside the timed loop.
    static St_Plate plate;
    return plate;
}

void BM_TrisomyClassicPrintout(benchmark::State &state)
{
    St_Plate &plate = Plate();
    if (!plate.project || plate.trisomy.GetCount() == 0) {
        state.SkipWithError("the plate could not be analysed");
        return;
    }
    St_TrisomyPrintOption &option = TrisomyPrintOption();
    option.m_SampleMode = option.m_MarkerMode = option.m_RatioPlotMode = 0;
    // Lives outside the loop so that the counters can report the last iteration's page count.
    size_t pages = 0;
    for (auto _ : state) {
        // A new form for each iteration, so the time covers the whole way from the data to the
        // laid out pages.
        ClTrisomyPrintForm form;
        form.SetData(plate.project.get(), &plate.trisomy, plate.trisomy.GetItem(0), &plate.trisomy.GetMarkerStat(0));
        form.FillOptionLists(100, 300, false);
        form.PrepareReport();
        form.Generate();
        pages = form.Report.Pages().size();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["samples"] = double(plate.trisomy.GetCount());
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_TrisomyClassicPrintout)->Unit(benchmark::kMillisecond);

} // namespace
