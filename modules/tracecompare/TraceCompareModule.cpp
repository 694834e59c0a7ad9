#include "modules/tracecompare/TraceCompareModule.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "app/project/SampleSteps.h"
#include "moduleseam/AnalysisTypes.h"
#include "moduleseam/Module.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/plusa/PlusAStatistics.h"
#include "platform/messages/Messages.h"
#include "settings/DataProcOption.h"

#include <algorithm>
#include <memory>

namespace {

// The two sets the list owns; a run empties them and keeps their options.
// The MLPA set follows the "MLPA" settings from its making to
// its end, so it is made only for a list that is normalised as MLPA.
class ClTraceCompareSets : public ISampleResult {
public:
    void Reset() override
    {
        TraceCompare.Clear();
        if (MLPA)
            MLPA->Clear();
    }

    ClTraceCompareSet TraceCompare;
    std::unique_ptr<ClMLPACompareSet> MLPA;
};

ClTraceCompareSets &SetsOf(ClSampleArray &samples)
{
    if (auto *sets = dynamic_cast<ClTraceCompareSets *>(samples.Results.Get(TraceCompareResultKey)))
        return *sets;
    auto made = std::make_unique<ClTraceCompareSets>();
    ClTraceCompareSets &sets = *made;
    samples.Results.Set(TraceCompareResultKey, std::move(made));
    return sets;
}

ClSample *FirstEnabledSized(const std::vector<ClSample *> &enabled)
{
    for (ClSample *sample : enabled)
        if (sample->IsSized())
            return sample;
    return nullptr;
}

// Calls the alleles of the samples again, exceptions counted as not called.
void RecallAlleles(const std::vector<ClSample *> &samples, const St_DataProcOption &options, int analysisType)
{
    ClSampleSteps *steps = GetSampleSteps();
    for (ClSample *sample : samples) {
        try {
            steps->CallAlleles(*sample, options, analysisType, nullptr, nullptr);
        } catch (...) {
        }
    }
}

bool IsMLPA(int32_t analysisType) { return IsAnalysisType(analysisType, En_AnalysisType::MLPA); }

// In a processing run the list stands for its project: its standard dye, the
// size standard its samples point to (the project's) and the run's options.
void HandListToSyntheticControl(ClTraceCompareSet &set, const St_PipelineContext &context)
{
    const ClSampleArray &samples = *context.Samples;
    ClSizeStandard *standard = samples.GetCount() > 0 ? samples.GetItem(0)->SizeStandard : nullptr;
    set.SyntheticSample.Project = {samples.StandardDye, standard, context.Options};
}

// A processing run's last allele call frees the peaks its comparison was
// built from. When a unit other than the recalibrated one holds such peaks
// (the synthetic reference's included), every such unit takes its sample's
// allele peaks as they are now and the sites follow the reference's; nothing
// of the old peaks is read. Returns whether they did: the data of every unit
// then point at sites and peaks that are gone, until it is compared again.
bool RenewStalePeaks(ClTraceCompareSet &set, const ClTraceCompareUnit &recalibrated)
{
    std::vector<ClTraceCompareUnit *> units = set.GetVector();
    if (set.SyntheticUnit && set.Reference.ReferenceUnit == set.SyntheticUnit)
        units.push_back(set.SyntheticUnit);
    if (std::all_of(units.begin(), units.end(), [&](const ClTraceCompareUnit *unit) {
            return unit == &recalibrated || unit->HasCurrentPeaks();
        }))
        return false;
    for (ClTraceCompareUnit *unit : units)
        if (!unit->HasCurrentPeaks())
            unit->BuildComparePeaks();
    set.SetReference(set.GetReferenceSample());
    return true;
}

} // namespace

void HandProjectToSyntheticControl(ClTraceCompareSet &set, ClProject &project)
{
    set.SyntheticSample.Project = {project.Samples.StandardDye, &project.SizeStandard, &project.Options};
}

ClTraceCompareSet &GetTraceCompareSet(ClSampleArray &samples) { return SetsOf(samples).TraceCompare; }

ClMLPACompareSet &GetMLPACompareSet(ClSampleArray &samples)
{
    ClTraceCompareSets &sets = SetsOf(samples);
    if (!sets.MLPA)
        sets.MLPA = std::make_unique<ClMLPACompareSet>();
    return *sets.MLPA;
}

const ClTraceCompareSet *FindTraceCompareSet(const ClSampleArray &samples)
{
    const auto *sets = dynamic_cast<const ClTraceCompareSets *>(samples.Results.Find(TraceCompareResultKey));
    return sets ? &sets->TraceCompare : nullptr;
}

bool RunTraceCompareStage(ClProject &project)
{
    ClTraceCompareSet &set = GetTraceCompareSet(project.Samples);
    set.Clear();
    // Adding samples to a compared project redoes the comparison with the
    // set's compare type and normalisation method as they are.
    const bool redo = project.RunStartStage >= StageNumber(En_Stage::TraceCompare);
    if (!redo) {
        if (project.RunStartStage < StageNumber(En_Stage::AlleleCall) && IsMLPA(project.AnalysisType))
            set.SetCompareType(ctMLPARatio);
        set.Option.NormalizeBy = project.Options.MLPANormalizeMethod;
    }
    ClRunCursorSetup cursor;
    set.SetAnalysisType(project.AnalysisType);
    HandProjectToSyntheticControl(set, project);
    std::vector<ClSample *> enabled;
    project.Samples.GetEnabledSamples(enabled);
    for (ClSample *sample : enabled)
        set.CreateUnit(sample);
    if (set.GetUnitCount() > 0) {
        set.SetPanel(project.CurrentPanel);
        set.BuildCompareSites();
    }
    if (!set.GetReferenceSample() && !enabled.empty()) {
        set.AutoSelectReference();
        if (!set.GetReferenceSample())
            if (ClSample *sized = FirstEnabledSized(enabled))
                set.SetReference(sized);
    }
    if (!set.GetReferenceSample()) {
        set.Clear();
        ShowError("No sample can be set as reference.");
        return false;
    }
    set.Compare(nullptr);
    return true;
}

void NormalizeMLPAProcessed(const St_PipelineContext &context)
{
    if (!IsMLPA(context.AnalysisType))
        return;
    ClSampleArray &samples = *context.Samples;
    const St_DataProcOption &options = *context.Options;
    ClProgressModel &progress = *ProgressDlg;
    const int rest = 100 - context.Span;
    ClMLPACompareSet &set = GetMLPACompareSet(samples);
    set.Clear();
    set.SetAnalysisType(context.AnalysisType);
    HandListToSyntheticControl(set, context);
    std::vector<ClSample *> enabled;
    samples.GetEnabledSamples(enabled);
    for (ClSample *sample : enabled)
        set.CreateUnit(sample);
    if (!enabled.empty())
        set.SetReference(enabled.front());
    progress.AddEvent("MLPA Analysis -- Normalization...", rest * 2 / 3 + context.Span);
    set.Option.NormalizeBy = options.MLPANormalizeMethod;
    set.NormalizeEachUnit(nullptr);
    RecallAlleles(enabled, options, context.AnalysisType);
    set.Recompute();
    if (!enabled.empty()) {
        set.AutoSelectReference();
        if (!set.GetReferenceSample())
            set.SetReference(enabled.front());
    }
    set.NormalizeToReference(nullptr);
    progress.EndEvent(true);
    progress.AddEvent("Recalling Allele....", rest * 3 / 4 + context.Span);
    RecallAlleles(enabled, options, context.AnalysisType);
    progress.EndEvent(true);
}

void NormalizeMLPANewSamples(const St_PipelineContext &context)
{
    if (!IsMLPA(context.AnalysisType) || !context.Listed)
        return;
    const std::vector<ClSample *> &added = *context.Listed;
    ClProgressModel &progress = *ProgressDlg;
    const int rest = 100 - context.Span;
    ClMLPACompareSet &set = GetMLPACompareSet(*context.Samples);
    HandListToSyntheticControl(set, context);
    std::vector<ClTraceCompareUnit *> units;
    for (ClSample *sample : added)
        units.push_back(set.CreateUnit(sample));
    progress.AddEvent("MLPA Normalization...", rest * 2 / 3 + context.Span);
    set.NormalizeToReference(&units);
    progress.EndEvent(true);
    progress.AddEvent("Recalling Allele....", rest * 3 / 4 + context.Span);
    RecallAlleles(added, *context.Options, context.AnalysisType);
    progress.EndEvent(true);
}

void CompareMLPARecalibrated(const St_PipelineContext &context)
{
    if (!IsMLPA(context.AnalysisType) || !context.Listed)
        return;
    auto *sets = dynamic_cast<ClTraceCompareSets *>(context.Samples->Results.Get(TraceCompareResultKey));
    if (!sets || !sets->MLPA)
        return;
    ClMLPACompareSet &set = *sets->MLPA;
    if (!set.Reference.ReferenceUnit)
        return;
    for (ClSample *sample : *context.Listed) {
        ClTraceCompareUnit *unit = set.FindUnit(sample);
        if (!unit)
            continue;
        const bool renewed = RenewStalePeaks(set, *unit);
        const bool isReference = set.Reference.ReferenceUnit == unit;
        // The reference's sites point at its compare peaks.
        const auto rebuildPeaks = [&] {
            unit->BuildComparePeaks();
            if (isReference)
                set.SetReference(sample);
        };
        // The trace normalised as a processing run normalises it.
        rebuildPeaks();
        unit->NormalizeOnOwnCurves(set.Option.NormalizeBy == 0);
        RecallAlleles({sample}, *context.Options, context.AnalysisType);
        rebuildPeaks();
        unit->NormalizeToReference();
        RecallAlleles({sample}, *context.Options, context.AnalysisType);
        rebuildPeaks();
        if (isReference || renewed)
            set.Compare(nullptr);
        else
            unit->Compare();
    }
}

void RunPlusAStep(const St_PipelineContext &context)
{
    if (!IsAnalysisType(context.AnalysisType, En_AnalysisType::FragmentAnimal) || !context.Listed)
        return;
    try {
        ComputePlusAStatistics(*context.Listed, *context.Options);
    } catch (...) {
    }
}

void RegisterTraceCompareModule(St_Module &module)
{
    module.Name = "Trace Compare";
    module.SettingsSections.push_back(MLPASettingsSection());
    St_StageDef stage;
    stage.Number = StageNumber(En_Stage::TraceCompare);
    stage.Name = "Trace Compare";
    stage.Run = RunTraceCompareStage;
    module.Stages.push_back(std::move(stage));
    // The plus-A step comes before the MLPA normalisation in a processing run.
    module.PipelineHooks = {
        {En_PipelinePoint::AfterProcessing, RunPlusAStep},
        {En_PipelinePoint::AfterProcessing, NormalizeMLPAProcessed},
        {En_PipelinePoint::AfterNewSamples, NormalizeMLPANewSamples},
        {En_PipelinePoint::AfterCalling, RunPlusAStep},
        {En_PipelinePoint::AfterRecalibration, CompareMLPARecalibrated},
    };
    // The main window then runs the stages 1 to 2 and shows them.
    module.Views.Actions.push_back({{"actTraceCompare", "Trace Comparison", "", En_ActionRule::Called},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        if (context.Project)
                                            GetTraceCompareSet(context.Project->Samples)
                                                .SetCompareType(ctPoissonDifference);
                                    },
                                    true});
}
