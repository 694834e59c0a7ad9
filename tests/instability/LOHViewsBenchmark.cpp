// Speed of the LOH report grid and printout on the four Identifiler runs
// loaded 24 times: 24 sets of four units (96 rows of 16 markers) and the 96
// pages of the printout with the real chart strips.

#include "tracecompare/IdentifilerRuns.h"

#include "app/project/Project.h"
#include "common/TempProgramFolder.h"
#include "modules/instability/loh/LOHReport.h"
#include "modules/instability/loh_qt/LOHPrint.h"
#include "reports/print/PageSetup.h"

#include <benchmark/benchmark.h>

namespace {

// Builds one compared LOH group over the runs and times two consumers of it: refreshing the report
// grid, and preparing and generating the printout. Both benchmarks reach the same group through
// Runs(), which builds it on the first call. That call stands before the timed loop, so loading
// and comparing are not measured. Each set takes four consecutive samples, and the panel and the
// references are set before CompareAll.
struct St_Runs {
    TempProgramFolder Program;
    St_IdentifilerProject Runs{24};
    ClProject Project;
    ClLOHCompareGroup Group;
    St_Runs()
    {
        Group.Option = St_LOHOption();
        // Testing c + 3 against the size keeps Runs.Samples[c + k] in range; fewer than four
        // samples left over would form no set.
        for (size_t c = 0; c + 3 < Runs.Samples.size(); c += 4) {
            std::vector<ClSample *> samples;
            for (size_t k = 0; k < 4; ++k)
                samples.push_back(Runs.Samples[c + k].get());
            Group.FindOrCreateCompareSet(samples, {false, true, false, false});
        }
        Group.SetPanel(Runs.Panel.get());
        Group.AutoSelectReferences();
        Group.CompareAll();
    }
};

St_Runs &Runs()
{
    static St_Runs runs;
    return runs;
}

void BM_LOHReportGrid(benchmark::State &state)
{
    St_Runs &r = Runs();
    ClLOHReport report;
    report.AttachProject(&r.Project);
    report.SetGroup(&r.Group);
    report.Settings.ShowAlleleName = report.Settings.ShowPeakHeight = true;
    for (auto _ : state)
        report.RefreshReport();
    // The grid's first two rows are headings, so they are taken off the count.
    state.SetLabel(std::to_string(report.Grid.GetRowCount() - 2) + " rows, " +
                   std::to_string(r.Runs.Panel->Loci.GetCount()) + " markers");
}
BENCHMARK(BM_LOHReportGrid)->Unit(benchmark::kMillisecond);

void BM_LOHPrintout(benchmark::State &state)
{
    St_Runs &r = Runs();
    ClLOHPrintCharts charts;
    ClLOHPrintForm form(charts);
    form.SetData(&r.Project, &r.Group, nullptr);
    St_LOHPrintOption option;
    FillLOHPrintLists(r.Group, nullptr, option);
    option.PrintReference = true;
    const St_PageSetup page = PageSetupFor(21590, 27940, AnalysisPrintMargins(), false);
    for (auto _ : state) {
        form.PrepareReport(option, page);
        // Cleared in each iteration, so that page names do not carry over from the last one.
        form.Report().PageNames.clear();
        form.Report().Generate();
    }
    state.SetLabel(std::to_string(form.Report().Pages().size()) + " pages");
}
BENCHMARK(BM_LOHPrintout)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
