// The allele report of a 96-sample plate (the four analysed Identifiler runs
// 24 times): building the Allele List and the Marker Table, repainting a
// screen of the grid while it scrolls, and showing a rebuilt Peak Table.
#include "ReportFixtures.h"
#include "reports/allele/AlleleReport.h"
#include "reports/ui/AlleleReportFrame.h"

#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

struct St_Plate {
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    std::unique_ptr<ClProject> project = MakeIdentifilerProject(24);
};

St_Plate &Plate()
{
    static St_Plate plate;
    return plate;
}

void BuildStyle(benchmark::State &state, int style)
{
    ClProject *project = Plate().project.get();
    if (!project) {
        state.SkipWithError("the plate could not be analysed");
        return;
    }
    ClAlleleReport report;
    report.AttachProject(project);
    report.RefreshReport();
    report.ReportSettings.Style = style;
    for (auto _ : state) {
        report.BuildReport();
        benchmark::DoNotOptimize(report.Grid.GetRowCount());
    }
    state.counters["samples"] = double(report.Samples.size());
    state.counters["cells"] = double(report.Grid.GetRowCount()) * report.Grid.GetColCount();
}

void BM_BuildAlleleList(benchmark::State &state) { BuildStyle(state, arsAlleleList); }
void BM_BuildMarkerTable(benchmark::State &state) { BuildStyle(state, arsMarkerTable); }

// One row further down (back to the top at the end), then the visible cells
// are painted: the whole grid with its fixed rows and columns (range 0), or
// what the scroll leaves to the event loop (range 1).
void BM_ScrollAndRepaintScreen(benchmark::State &state)
{
    ClProject *project = Plate().project.get();
    if (!project) {
        state.SkipWithError("the plate could not be analysed");
        return;
    }
    TAlleleReportFrame frame;
    frame.resize(1280, 720);
    frame.AttachProject(project);
    frame.RefreshReport();
    frame.show();
    QApplication::processEvents();
    QScrollBar *bar = frame.grdReport->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() < bar->maximum() ? bar->value() + 1 : 0);
        if (state.range(0) == 0)
            frame.grdReport->repaint();
        else
            QApplication::processEvents();
    }
    state.counters["rows"] = double(frame.grdReport->height() / 18);
}

// A rebuilt Peak Table (one row per peak) shown in the grid: the texts, the
// widths (the header columns fitted to their widest text) and the fixed cells.
void BM_ShowPeakTable(benchmark::State &state)
{
    ClProject *project = Plate().project.get();
    if (!project) {
        state.SkipWithError("the plate could not be analysed");
        return;
    }
    TAlleleReportFrame frame;
    frame.resize(1280, 720);
    frame.AttachProject(project);
    frame.GetReport().ReportSettings.Style = arsPeakTable;
    frame.RefreshReport();
    frame.show();
    QApplication::processEvents();
    for (auto _ : state) {
        frame.GetReport().BuildReport();
        frame.ShowGrid();
    }
    state.counters["rows"] = double(frame.GetReport().Grid.GetRowCount());
}

BENCHMARK(BM_BuildAlleleList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildMarkerTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollAndRepaintScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPeakTable)->Unit(benchmark::kMillisecond);

} // namespace
