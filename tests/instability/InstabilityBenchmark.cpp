// Speed of the LOH and MSI models on the four Identifiler runs loaded 24 times
// (96 samples): MSI in 24 groups from the group rows, one group recomputed
// after a peak edit, and LOH over 48 control-sample pairs.

#include "tracecompare/IdentifilerRuns.h"

#include "modules/instability/loh/LOHCompare.h"
#include "modules/instability/msi/MSIAnalysis.h"

#include <benchmark/benchmark.h>

namespace {

St_IdentifilerProject &Project()
{
    static St_IdentifilerProject project(24);
    return project;
}

// Per copy of the four runs: the positive control, then the other three.
TSampleGroupRows MSIRows(const St_IdentifilerProject &project)
{
    TSampleGroupRows rows;
    for (size_t c = 0; c + 3 < project.Samples.size(); c += 4) {
        std::vector<std::string> row = {project.Samples[c + 1]->GetDisplayName(false)};
        for (size_t k : {c, c + 2, c + 3})
            row.push_back(project.Samples[k]->GetDisplayName(false));
        rows.push_back(row);
    }
    return rows;
}

void BM_MSIAnalysis(benchmark::State &state)
{
    St_IdentifilerProject &project = Project();
    // Display names repeat across copies: one group per copy needs names of its own.
    for (size_t i = 0; i < project.Samples.size(); ++i)
        project.Samples[i]->Path = std::to_string(i) + ".fsa";
    const TSampleGroupRows rows = MSIRows(project);
    const std::vector<ClSample *> samples = project.GetSamples();
    ClMSISet set;
    for (auto _ : state) {
        // As the window builds its groups.
        ApplyMSIGroupRows(set, rows, samples, project.Panel.get(), false);
        set.CompareAll();
        set.ComputeDyeRatios();
    }
    state.SetLabel(std::to_string(set.GetGroupCount()) + " groups");
}
BENCHMARK(BM_MSIAnalysis)->Unit(benchmark::kMillisecond);

void BM_MSIGroupRecomputeAfterPeakEdit(benchmark::State &state)
{
    St_IdentifilerProject &project = Project();
    for (size_t i = 0; i < project.Samples.size(); ++i)
        project.Samples[i]->Path = std::to_string(i) + ".fsa";
    ClMSISet set;
    ApplyMSIGroupRows(set, MSIRows(project), project.GetSamples(), project.Panel.get(), false);
    set.Recompute(nullptr);
    ClMSIGroup *group = set.GetGroup(0);
    St_AllelePeak *peak = group->GetMSIUnit(1)->GetPeakTable()->GetItem(0);
    for (auto _ : state) {
        peak->Deleted = peak->Deleted ? 0 : 1;
        set.Recompute(group);
    }
}
BENCHMARK(BM_MSIGroupRecomputeAfterPeakEdit)->Unit(benchmark::kMicrosecond);

void BM_LOHAnalysis(benchmark::State &state)
{
    St_IdentifilerProject &project = Project();
    ClLOHCompareGroup group;
    group.Option = St_LOHOption();
    for (auto _ : state) {
        group.Clear();
        // Two lines per copy with its positive control: the mixture and the negative control.
        for (size_t c = 0; c + 3 < project.Samples.size(); c += 4) {
            ClSample *control = project.Samples[c + 1].get();
            group.FindOrCreateCompareSet({control, project.Samples[c + 3].get()}, {true, false});
            group.FindOrCreateCompareSet({control, project.Samples[c + 2].get()}, {true, false});
        }
        group.SetPanel(project.Panel.get());
        group.AutoSelectReferences();
        group.ApplyQuantification();
        group.CompareAll();
        group.ComputePeakNormalization();
    }
    state.SetLabel(std::to_string(group.GetSetCount()) + " sets");
}
BENCHMARK(BM_LOHAnalysis)->Unit(benchmark::kMillisecond);

} // namespace
