/*
 * Runs the MLPA comparison of a project, either on its own samples or on samples generated from a
 * Luminex export. Preparation fills the project's compare set, finds a reference and compares; the
 * window then shows that same set, so it has to come second. Both paths share the set belonging to
 * the project's sample list and the dialogs installed in one static structure, whose empty entries
 * mean that a step is skipped or not available.
 */
#include "modules/tracecompare/mlpa/MLPAAnalysis.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa/Luminex.h"
#include "modules/tracecompare/mlpa/LuminexMLPA.h"
#include "panels/model/Panel.h"
#include "settings/DataProcOption.h"
#include "platform/messages/Messages.h"

#include <exception>
#include <vector>

St_MLPADialogs &MLPADialogs()
{
    // The forms are installed by assigning to the members of this one instance through the
    // returned reference.
    static St_MLPADialogs dialogs;
    return dialogs;
}

namespace {

// The reference when the set chose none: the first sized sample whose unit
// is not of low quality, else the first sized one.
ClSample *FallbackReference(const ClTraceCompareSet &set, const std::vector<ClSample *> &enabled)
{
    for (ClSample *sample : enabled)
        if (sample->IsSized())
            if (const ClTraceCompareUnit *unit = set.FindUnit(sample); unit && !unit->IsLowQuality())
                return sample;
    for (ClSample *sample : enabled)
        if (sample->IsSized())
            return sample;
    return nullptr;
}

// Both Cancelled and Failed reach the caller as false; the difference is that Failed comes after a
// message and Cancelled comes silently.
enum class En_Prepared { Done, Cancelled, Failed };

En_Prepared FillAndCompare(ClProject &project, ClMLPACompareSet &set, QWidget *parent)
{
    // The set is emptied before the settings are asked for, so a cancelled dialog leaves no
    // earlier comparison behind.
    set.Clear();
    if (const auto &settings = MLPADialogs().AnalysisSettings; settings && !settings(set.Option, parent))
        return En_Prepared::Cancelled;
    // Written after the dialog has run, so the project's normalisation method replaces whatever
    // the dialog left in this option.
    set.Option.NormalizeBy = project.Options.MLPANormalizeMethod;
    set.SetAnalysisType(project.AnalysisType);
    HandProjectToSyntheticControl(set, project);
    std::vector<ClSample *> enabled;
    project.Samples.GetEnabledSamples(enabled);
    for (ClSample *sample : enabled)
        if (sample->IsSized())
            set.CreateUnit(sample);
    if (set.GetUnitCount() > 0) {
        set.SetPanel(project.CurrentPanel);
        set.BuildCompareSites();
    }
    if (!set.GetReferenceSample() && !enabled.empty()) {
        // The set's own choice goes first; the fallback is asked only when that leaves no
        // reference.
        set.AutoSelectReference();
        if (!set.GetReferenceSample())
            if (ClSample *sample = FallbackReference(set, enabled))
                set.SetReference(sample);
    }
    if (!set.GetReferenceSample()) {
        set.Clear();
        ShowError(MLPANoReferenceMessage);
        return En_Prepared::Failed;
    }
    set.Compare(nullptr);
    set.RebuildSyntheticReference();
    return En_Prepared::Done;
}

} // namespace

bool PrepareMLPAAnalysis(ClProject &project, QWidget *parent)
{
    ClRunCursorSetup cursor;
    if (!project.CurrentPanel) {
        ShowError(MLPANoPanelMessage);
        return false;
    }
    ClMLPACompareSet &set = GetMLPACompareSet(project.Samples);
    try {
        return FillAndCompare(project, set, parent) == En_Prepared::Done;
    } catch (const std::exception &) {
        // A half-built comparison is not shown.
        set.Clear();
        ShowError(MLPAFailedMessage);
        return false;
    }
}

bool RunMLPAAnalysis(ClProject &project, QWidget *parent)
{
    const auto &window = MLPADialogs().Window;
    if (!window)
        return false;
    try {
        return window(project, parent);
    } catch (const std::exception &) {
        ShowError(MLPAUnexpectedMessage);
        return false;
    }
}

void RunLuminexMLPAAnalysis(ClProject &project, QWidget *parent)
{
    const auto &dialog = MLPADialogs().LuminexData;
    if (!dialog)
        return;
    ClLuminex luminex(&LuminexSuspectCount());
    while (dialog(luminex, parent)) {
        // The same export object goes round the loop again, so each pass has to start from the raw
        // medians or the background would be subtracted repeatedly.
        luminex.RestoreMedians();
        luminex.SubtractBackground();
        luminex.Normalize();
        {
            // This panel is gone at the end of the block, which is why the samples below are built
            // on project.CurrentPanel and not on it.
            ClPanel panel;
            BuildLuminexPanel(luminex, panel);
            project.ChangePanel(&panel);
        }
        project.AnalysisType = 3;
        SetDefaultsForAnalysisType(project.Options, 3);
        project.StdColor = LuminexStandardDye;
        // The plots use this flag to number the probes on the axis and to fit a constant trend
        // only.
        GetMLPACompareSet(project.Samples).Option.IsLuminex = true;
        // The set points at the samples about to go.
        GetMLPACompareSet(project.Samples).Clear();
        project.Samples.Clear();
        project.Samples.DyeCount = LuminexTraceChannels;
        project.Samples.StandardDye = LuminexStandardDye;
        // Releasing the pointer hands the sample over to the project's list.
        for (auto &sample : BuildLuminexSamples(luminex, project.CurrentPanel, LuminexSuspectCount()))
            project.Samples.Add(sample.release());
        // A failed or cancelled preparation leads back to the data dialog; only a window that
        // returns false ends the loop from here.
        if (PrepareMLPAAnalysis(project, parent) && !RunMLPAAnalysis(project, parent))
            break;
    }
}

void RegisterMLPAModule(St_Module &module)
{
    module.Name = "MLPA";
    // The callback passes no parent widget and turns the result into 1 for success and 0
    // otherwise.
    module.ProjectAnalyses.push_back(
        {MLPAProjectAnalysis, [](ClProject &project) { return PrepareMLPAAnalysis(project) ? 1 : 0; }});
}
