// The MLPA analysis of 96 copy-number runs (the seven runs repeated) against
// a 32-member synthetic control, opening the analysis window on them, and
// their printout (96 sample pages and the summary pages) to PDF.

#include "PrtCnvMLPAProject.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa/MLPAAnalysis.h"
#include "modules/tracecompare/mlpa/MLPAPrintForm.h"
#include "modules/tracecompare/mlpa/MLPAPrintModel.h"
#include "modules/tracecompare/mlpa_qt/DlgMLPAAnalysis.h"
#include "modules/tracecompare/mlpa_qt/MLPAPrint.h"
#include "platform/messages/Messages.h"
#include "reports/print/PrintLayer.h"
#include "reports/print/PrintOptions.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <memory>
#include <string>

namespace {

// Times the analysis with and without a synthetic control, the opening of the window, and the PDF
// printout, all on one shared project. The project is built on first use and kept until the
// process ends, so its compare set carries state from one benchmark to the next. The window and
// print benchmarks therefore run the synthetic comparison themselves, ahead of the timed loop, and
// do not depend on which benchmark ran before. A failed step is reported through SkipWithError.
constexpr int RunCount = 96;
constexpr int ControlMembers = 32;

// The project of 96 runs at the allele stage, made once.
ClProject *Project96()
{
    // The lambda runs on the first call only. A failed load stores null, so there is no second
    // attempt and later callers get null too.
    static std::unique_ptr<ClProject> project = [] {
        ProgressDlg->Close();
        RegisterModule(RegisterTraceCompareModule);
        RegisterModule(RegisterMLPAModule);
        // Takes the place of the settings dialog and stays installed, so later RunMLPA calls also
        // get the ratio comparison.
        MLPADialogs().AnalysisSettings = [](St_TraceCompareOption &options, QWidget *) {
            options.CompareType = ctMLPARatio;
            return true;
        };
        auto made = std::make_unique<ClProject>();
        return LoadPrtCnvMLPAProject(*made, RunCount) ? std::move(made) : nullptr;
    }();
    return project.get();
}

// The comparison against the synthetic control of the first 32 runs.
bool CompareAgainstSyntheticControl(ClProject &project)
{
    if (project.RunMLPA() != 1)
        return false;
    ClMLPACompareSet &set = GetMLPACompareSet(project.Samples);
    // The sample lives in the project's set and this function runs once per iteration, so the
    // members of the previous pass are cleared first.
    set.SyntheticSample.Clear();
    for (int i = 0; i < ControlMembers; ++i)
        set.SyntheticSample.AddSample(project.Samples.GetItem(i), false);
    // Build follows the last AddSample, and the reference is set before Compare, which measures
    // the units against it.
    set.SyntheticSample.Build();
    set.SetReference(&set.SyntheticSample);
    set.Compare(nullptr);
    return set.GetUnitCount() == RunCount;
}

void BM_RunMLPA96WithSyntheticControl(benchmark::State &state)
{
    ClRecordingMessageSink messages;
    // Fetched before the loop so that a first-time load is not timed.
    ClProject *project = Project96();
    if (!project) {
        state.SkipWithError("the runs were not processed");
        return;
    }
    for (auto _ : state)
        if (!CompareAgainstSyntheticControl(*project))
            state.SkipWithError("the analysis failed");
}
BENCHMARK(BM_RunMLPA96WithSyntheticControl)->Unit(benchmark::kMillisecond);

// RunMLPA alone: the set filled, a reference chosen, every unit compared.
void BM_RunMLPA96(benchmark::State &state)
{
    ClRecordingMessageSink messages;
    ClProject *project = Project96();
    if (!project) {
        state.SkipWithError("the runs were not processed");
        return;
    }
    for (auto _ : state)
        if (project->RunMLPA() != 1)
            state.SkipWithError("the analysis failed");
}
BENCHMARK(BM_RunMLPA96)->Unit(benchmark::kMillisecond);

void BM_OpenMLPAWindow96(benchmark::State &state)
{
    ClRecordingMessageSink messages;
    ClProject *project = Project96();
    if (!project || !CompareAgainstSyntheticControl(*project)) {
        state.SkipWithError("the analysis failed");
        return;
    }
    // The window is local to the iteration, so its destruction is timed along with its
    // construction.
    for (auto _ : state) {
        TDlgMLPAAnalysis window(nullptr, *project);
        window.resize(1600, 1000);
        window.BuildAnalysisView();
        window.show();
        window.ArrangePlots();
        // Handles the events queued by show, so the first painting falls inside the measurement.
        QApplication::processEvents();
        if (window.Plots().size() != size_t(RunCount))
            state.SkipWithError("not every plot was made");
    }
}
BENCHMARK(BM_OpenMLPAWindow96)->Unit(benchmark::kMillisecond);

// Every sample's page of the first dye, the statistics and the summary pages,
// generated and written to PDF.
void BM_PrintMLPA96ToPdf(benchmark::State &state)
{
    ClRecordingMessageSink messages;
    ClProject *project = Project96();
    if (!project || !CompareAgainstSyntheticControl(*project)) {
        state.SkipWithError("the analysis failed");
        return;
    }
    // The option keeps pointers to these two flags, so they must outlive every Prepare and
    // Generate below.
    bool statistics = true, summary = true;
    St_MLPAPrintOption option;
    const bool shown[5] = {true, false, false, false, false};
    FillMLPAPrintOptions(option, GetMLPACompareSet(project->Samples), nullptr, project->CurrentPanel, shown);
    option.PrintStatistics = &statistics;
    option.PrintSummary = &summary;
    option.SampleMode = 0;
    const std::string pdf = QDir::tempPath().toStdString() + "/mlpa_benchmark.pdf";
    size_t pages = 0;
    for (auto _ : state) {
        // Page-name counters run on between printouts; the reset gives each pass the same names.
        ResetMLPAPageNames();
        TMLPAPrintForm form(*project, nullptr);
        form.TracePainter = MLPATracePainter;
        if (!form.Prepare(option) || !form.Generate() ||
            !WritePdf(pdf, form.Report.Pages(), form.Report.Page)) {
            state.SkipWithError("the printout failed");
            break;
        }
        // Read here because the form and its report are gone after the iteration.
        pages = form.Report.Pages().size();
    }
    QFile::remove(QString::fromStdString(pdf));
    state.SetLabel(std::to_string(pages) + " pages");
}
// One fixed iteration, so the figure is a single printout and not an average.
BENCHMARK(BM_PrintMLPA96ToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
