// Speed of the trace-comparison stage over 96 samples (the four Identifiler
// runs loaded 24 times, from stage 1), of a reference change, of a synthetic
// control of 32 members and of the plus-A step over the 96.

#include "IdentifilerRuns.h"

#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/plusa/PlusAStatistics.h"

#include <benchmark/benchmark.h>

namespace {

// The static local is built at the first call and shared by all the benchmarks here. They fetch it
// before their timed loops, so loading the runs is not measured.
St_IdentifilerProject &Project()
{
    static St_IdentifilerProject project(24);
    return project;
}

// The project's calling order of the stage.
void RunStage(ClTraceCompareSet &set, St_IdentifilerProject &project)
{
    // Clearing first lets one set serve many iterations without collecting units from the last.
    set.Clear();
    for (ClSample *s : project.GetSamples())
        if (!s->Status.Disabled)
            set.CreateUnit(s);
    set.SetPanel(project.Panel.get());
    set.BuildCompareSites();
    set.AutoSelectReference();
    // The positive control is only the fallback when the automatic choice leaves the set without a
    // reference.
    if (!set.GetReferenceSample())
        set.SetReference(project.PositiveControl());
    set.Compare(nullptr);
}

void BM_TraceCompareStage(benchmark::State &state)
{
    St_IdentifilerProject &project = Project();
    ClTraceCompareSet set;
    set.SetCompareType(int(state.range(0)));
    for (auto _ : state)
        RunStage(set, project);
    // Set after the loop, since the counts exist only once a stage has run.
    state.SetLabel(std::to_string(set.GetCount()) + " samples, " + std::to_string(set.Reference.Sites.GetCount()) +
                   " sites");
}
BENCHMARK(BM_TraceCompareStage)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_ReferenceChange(benchmark::State &state)
{
    St_IdentifilerProject &project = Project();
    ClTraceCompareSet set;
    // The stage runs once outside the timed loop, so only the new reference and the comparison
    // that follows are measured.
    RunStage(set, project);
    const std::vector<ClSample *> samples = project.GetSamples();
    size_t next = 0;
    for (auto _ : state) {
        set.SetReference(samples[next]);
        set.Compare(nullptr);
        // Walks through the samples and wraps at the end, so successive iterations get different
        // references.
        next = (next + 1) % samples.size();
    }
}
BENCHMARK(BM_ReferenceChange)->Unit(benchmark::kMillisecond);

void BM_SyntheticControl32(benchmark::State &state)
{
    St_IdentifilerProject &project = Project();
    const std::vector<ClSample *> samples = project.GetSamples();
    ClSynSample synthetic;
    // The standard sits in dye index 4; the size standard and options are borrowed from the
    // project, which outlives this function.
    synthetic.Project.StandardDye = 4;
    synthetic.Project.SizeStandard = project.Standard.get();
    synthetic.Project.Options = &project.Options;
    bool built = false;
    for (auto _ : state) {
        // Members are removed in each round because adding a sample twice is refused.
        synthetic.Clear();
        for (size_t k = 0; k < 32; ++k)
            synthetic.AddSample(samples[k], false);
        built = synthetic.Build();
        benchmark::DoNotOptimize(built);
    }
    state.SetLabel(built ? "built" : "not built");
}
BENCHMARK(BM_SyntheticControl32)->Unit(benchmark::kMillisecond);

void BM_PlusA96(benchmark::State &state)
{
    St_IdentifilerProject &project = Project();
    const std::vector<ClSample *> samples = project.GetSamples();
    // Peaks restored by one iteration remain in the tables for the next, so with restoration on,
    // later iterations meet samples already completed.
    for (auto _ : state)
        ComputePlusAStatistics(samples, project.Options);
}
BENCHMARK(BM_PlusA96)->Unit(benchmark::kMillisecond);

} // namespace
