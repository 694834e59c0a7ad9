// Speed of the MS-MLPA model over 96 samples (the seven copy-number runs
// loaded again up to 96) in 12 groups of 8. The whole path: groups built with
// their units' compare peaks and sites, then compared, slope-corrected (or
// not) and classified. Split: the compare of built groups alone, and one
// group's recompute after a peak edit.

#include "PrtCnvRuns.h"

#include "modules/instability/msmlpa/MSMLPAModel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct St_Project {
    std::unique_ptr<ClSizeStandard> Standard = MakeGS600Standard();
    std::unique_ptr<ClPanel> Panel = MakePrtCnvPanel();
    std::vector<std::unique_ptr<ClSample>> Samples;
    std::vector<St_MSMLPA_SampleGroup> Groups;

    St_Project()
    {
        for (int k = 0; k < 96; ++k) {
            Samples.push_back(LoadPrtCnvRun(PrtCnvRunFiles[k % 7], Panel.get(), Standard.get()));
            Samples.back()->Path = "copy" + std::to_string(k) + "_" + PrtCnvRunFiles[k % 7];
        }
        for (int g = 0; g < 12; ++g) {
            St_MSMLPA_SampleGroup group{Samples[size_t(8 * g)].get(), {}};
            for (int k = 0; k < 8; ++k)
                group.Members.push_back(Samples[size_t(8 * g + k)].get());
            Groups.push_back(group);
        }
    }
};

St_Project &Project()
{
    static St_Project project;
    return project;
}

void BM_MSMLPABuildAndCompare(benchmark::State &state)
{
    St_Project &project = Project();
    ClMSMLPA_Set set;
    set.Options.DoSlopeCorrection = state.range(0) != 0;
    for (auto _ : state) {
        set.BuildGroups(project.Groups);
        set.Recompute(nullptr);
    }
    std::vector<ClMSMLPA_Unit *> units;
    state.SetLabel(std::to_string(set.GetUnits(units, false)) + " units in " + std::to_string(set.GetGroupCount()) +
                   " groups");
}
BENCHMARK(BM_MSMLPABuildAndCompare)->ArgName("SlopeCorrection")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_MSMLPACompareAll(benchmark::State &state)
{
    ClMSMLPA_Set set;
    set.BuildGroups(Project().Groups);
    set.Recompute(nullptr);
    for (auto _ : state)
        set.CompareAll();
}
BENCHMARK(BM_MSMLPACompareAll)->Unit(benchmark::kMillisecond);

void BM_MSMLPAGroupRecompute(benchmark::State &state)
{
    St_Project &project = Project();
    ClMSMLPA_Set set;
    set.BuildGroups(project.Groups);
    set.Recompute(nullptr);
    ClMSMLPA_Group *group = set.GetGroup(3);
    St_AllelePeak *peak = group->GetUnit(1)->GetSample()->AlleleData.AllelePeaks.GetItem(0);
    for (auto _ : state) {
        peak->Deleted = peak->Deleted ? 0 : 1; // the edit
        set.Recompute(group);
    }
    peak->Deleted = 0;
}
BENCHMARK(BM_MSMLPAGroupRecompute)->Unit(benchmark::kMicrosecond);

} // namespace
