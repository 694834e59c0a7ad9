// The sample report of a 96-sample plate (the four real runs 24 times): all
// pages generated, and the pages written as PDF.
#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"
#include "project/RealPlate.h"
#include "reports/sampleprint/ReportPrintForm.h"
#include "reports/sampleprint/TraceChartPainter.h"

#include <benchmark/benchmark.h>
#include <cstdlib>


namespace {

// The plate that both benchmarks print. Members are built in the order declared and destroyed in
// reverse, so the folder and the message recorder exist before the project and outlive it.
struct St_PrintedPlate {
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    ClProject project;
    St_SamplePrintOption option;
    ClTraceChartPainter charts;
    bool ready = false;
    St_PrintedPlate()
    {
        ProgressDlg->Close();
        ready = LoadAndRunIdentifiler(project, IdentifilerPlatePaths(24));
        // The dye count is read from the project, so the load has to come first.
        option.DyeCount = static_cast<int16_t>(project.Samples.DyeCount);
    }
};

St_PrintedPlate &Plate()
{
    // Built on the first call and then shared. Both benchmarks call this before their timed loop,
    // so loading the plate is not measured.
    static St_PrintedPlate plate;
    return plate;
}

void BM_SampleReportPages(benchmark::State &state)
{
    St_PrintedPlate &plate = Plate();
    size_t pages = 0;
    for (auto _ : state) {
        // A new form for each pass, so the time covers building it, the layout and the page
        // generation.
        TReportPrintForm form(plate.option, plate.charts);
        form.SetData(&plate.project, nullptr);
        form.LayoutReport();
        if (!plate.ready || !form.Report().Generate())
            state.SkipWithError("the plate did not run or print");
        pages = form.Report().Pages().size();
    }
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_SampleReportPages)->Unit(benchmark::kMillisecond);

void BM_SampleReportPdf(benchmark::State &state)
{
    St_PrintedPlate &plate = Plate();
    TReportPrintForm form(plate.option, plate.charts);
    form.SetData(&plate.project, nullptr);
    form.LayoutReport();
    if (!plate.ready || !form.Report().Generate())
        state.SkipWithError("the plate did not run or print");
    // KEEP_PDF names a file to write instead of the one in the plate's folder.
    const std::string path = getenv("KEEP_PDF") ? std::string(getenv("KEEP_PDF")) : plate.folder.File("plate.pdf");
    // The pages were generated once above, so only the writing is timed, and each pass writes to
    // the same path.
    for (auto _ : state)
        if (!WritePdf(path, form.Report().Pages(), form.Report().Page))
            state.SkipWithError("the PDF was not written");
    state.counters["pages"] = static_cast<double>(form.Report().Pages().size());
}
BENCHMARK(BM_SampleReportPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
