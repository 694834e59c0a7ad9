// Speed of the MS-MLPA window's plot grid and of its printout over 96
// samples (the seven copy-number runs loaded again up to 96) in 12 groups of
// 8: refreshing the 84 ratio plots of the compared units, and the 84 pages of
// one dye written to PDF.

#include "PrtCnvRuns.h"

#include "app/project/Project.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa_print/MSMLPAPrintForm.h"
#include "modules/instability/msmlpa_qt/DlgMSMLPAAnalysis.h"
#include "modules/instability/msmlpa_qt/MSMLPAPrint.h"
#include "modules/instability/msmlpa_qt/MSMLPARatioPlotFrame.h"
#include "settings/FragConfig.h"
#include "views/chart_qt/Chart.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

struct St_Project {
    ClSizeStandard *Standard = MakeGS600Standard().release();
    ClPanel *Panel = MakePrtCnvPanel().release();
    ClProject Project;
    std::string GroupFile = QDir::tempPath().toStdString() + "/msmlpa_benchmark_groups.txt";

    St_Project()
    {
        for (int k = 0; k < 96; ++k) {
            ClSample *sample = LoadPrtCnvRun(PrtCnvRunFiles[k % 7], Panel, Standard).release();
            // The prefix keeps the names distinct; the seven files repeat, and the group file
            // names samples by display name.
            sample->Path = "copy" + std::to_string(k) + "_" + PrtCnvRunFiles[k % 7];
            Project.Samples.Add(sample);
        }
        Project.CurrentPanel = Panel;
        std::ofstream out(GroupFile);
        // One line per group with tab-separated names, the reference first: 12 x 8 uses all 96
        // samples. The stream closes at the end of the constructor, so the file is complete before
        // a window reads it.
        for (int g = 0; g < 12; ++g) {
            for (int k = 0; k < 8; ++k)
                out << (k ? "\t" : "") << Project.Samples.GetItem(8 * g + k)->GetDisplayName(false);
            out << '\n';
        }
    }
};

St_Project &Project()
{
    // Built on first use and shared by both benchmarks, which ask for it before their timed loops.
    static St_Project project;
    return project;
}

void BM_MSMLPARatioPlotGrid(benchmark::State &state)
{
    St_Project &p = Project();
    ClMSMLPA_Set set;
    set.Options.GroupFileName = p.GroupFile;
    TDlg_MSMLPA_Analysis window(nullptr, set, p.Project);
    window.resize(1600, 1000);
    window.show();
    window.Refresh();
    // Pending events from showing and refreshing the window are handled before the loop, so they
    // do not count as plot time.
    QApplication::processEvents();
    for (auto _ : state) {
        window.ClearRatioPlots();
        window.CreateRatioPlots();
        // repaint() draws at once, where update() would only queue the drawing and leave it out of
        // the measured time.
        for (TMSMLPARatioPlotFrame *plot : window.RatioPlots())
            plot->Chart->repaint();
    }
    state.SetLabel(std::to_string(window.RatioPlots().size()) + " plots");
}
BENCHMARK(BM_MSMLPARatioPlotGrid)->Unit(benchmark::kMillisecond);

void BM_MSMLPAPrintOneDyeToPdf(benchmark::State &state)
{
    St_Project &p = Project();
    ClMSMLPA_Set set;
    std::vector<St_MSMLPA_SampleGroup> groups;
    // The first sample of each eight is the reference and the other seven are members, so 12 x 7 =
    // 84 units are compared.
    for (int g = 0; g < 12; ++g) {
        St_MSMLPA_SampleGroup group{p.Project.Samples.GetItem(8 * g), {}};
        for (int k = 1; k < 8; ++k)
            group.Members.push_back(p.Project.Samples.GetItem(8 * g + k));
        groups.push_back(group);
    }
    set.BuildGroups(groups);
    set.Recompute(nullptr);
    // One flag per dye; only dye 0 is printed.
    const char visible[5] = {1, 0, 0, 0, 0};
    St_MSMLPA_PrintOption option;
    ClMSMLPAPrintForm::FillSelections(option, set, nullptr, &p.Project, visible);
    const std::string pdf = QDir::tempPath().toStdString() + "/msmlpa_benchmark.pdf";
    size_t pages = 0;
    for (auto _ : state) {
        ClMSMLPAPrintForm form(option);
        form.SetData(&p.Project, &set, nullptr);
        // Holds the option by reference, which is valid because option outlives each form.
        form.DrawTrace = [&option](ClMSMLPA_Unit &unit, int dye, QSize size) {
            return DrawMSMLPATrace(unit, dye, size, option);
        };
        form.DrawRatioPlot = [](ClMSMLPA_Unit &unit, int dye, QSize size) {
            return DrawMSMLPARatioPlot(unit, dye, size);
        };
        // The report is prepared, then generated, and only then are its pages read; all of this is
        // timed along with the writing of the PDF.
        form.PrepareReport();
        form.Report.Generate();
        pages = form.Report.Pages().size();
        WritePdf(pdf, form.Report.Pages(), form.Report.Page);
    }
    state.SetLabel(std::to_string(pages) + " pages");
}
// A single pass, as one iteration already writes the whole document.
BENCHMARK(BM_MSMLPAPrintOneDyeToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
