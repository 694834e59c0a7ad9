// Speed of the MSI report and printout on the four Identifiler runs loaded 24
// times (96 samples) in 24 groups: the report grid of 96 units over the
// panel's 16 markers, and the 96 pages of the printout with their strips.

#include "tracecompare/IdentifilerRuns.h"

#include "app/project/Project.h"
#include "modules/instability/msi/MSIPrint.h"
#include "modules/instability/msi/MSIReport.h"
#include "modules/instability/msi_qt/MSIPrintForm.h"

#include <benchmark/benchmark.h>

namespace {

// 24 groups of four, the reference printed too.
struct St_MSIPlate {
    St_IdentifilerProject runs{24};
    ClProject project;
    ClMSISet set;
    St_MSIPlate()
    {
        for (std::unique_ptr<ClSample> &s : runs.Samples)
            project.Samples.Add(s.release());
        project.CurrentPanel = runs.Panel.get();
        for (int g = 0; g < 24; ++g) {
            ClMSIGroup *group = set.GetOrCreateGroup(project.Samples.GetItem(4 * g + 1));
            for (int k : {0, 2, 3})
                group->CreateUnit(project.Samples.GetItem(4 * g + k));
            group->SetPanel(project.CurrentPanel);
            group->BuildCompareSites();
        }
        set.Recompute(nullptr);
    }
};

St_MSIPlate &Plate()
{
    static St_MSIPlate plate;
    return plate;
}

void BM_MSIReportGrid(benchmark::State &state)
{
    St_MSIPlate &plate = Plate();
    ClMSIReport report;
    report.AttachProject(&plate.project);
    report.SetSet(&plate.set);
    for (auto _ : state)
        report.RefreshReport();
    state.SetLabel(std::to_string(report.Grid.GetRowCount()) + " rows, " + std::to_string(report.Grid.GetColCount()) +
                   " columns");
}
BENCHMARK(BM_MSIReportGrid)->Unit(benchmark::kMillisecond);

void BM_MSIPrintout(benchmark::State &state)
{
    St_MSIPlate &plate = Plate();
    ClMSIPrintForm form;
    form.SetData(&plate.project, &plate.set, nullptr);
    form.PaintTraces = PaintMSITraces;
    form.Report.Page.Width = 279.4f;
    form.Report.Page.Length = 215.9f;
    St_MSIPrintOption option;
    form.FillOptionLists(option);
    option.PrintReference = true;
    size_t pages = 0;
    for (auto _ : state) {
        form.PrepareReport(option);
        form.Report.Generate();
        pages = form.Report.Pages().size();
    }
    state.SetLabel(std::to_string(pages) + " pages");
}
BENCHMARK(BM_MSIPrintout)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
