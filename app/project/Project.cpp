/*
 * Runs a project from loading samples through its analysis stages, and keeps each sample pointing
 * to the settings in use. The setters store a choice in the settings base, then push it into the
 * samples, so a choice stored without its setter does not reach them. CurrentStage records how far
 * the analysis has come: raw data, allele calling in one go through the sample list, then later
 * stages one by one through registered modules. Methods that return int give 1 on success and 0 on
 * failure.
 */
#include "app/project/Project.h"

#include "app/project/ProgressModel.h"
#include "model/base/RunDateTime.h"
#include "model/sample/ProjectHooks.h"
#include "moduleseam/AnalysisTypes.h"
#include "platform/messages/Messages.h"
#include "settings/ProgramVersion.h"

#include <ctime>
#include <filesystem>
#include <ostream>

ClProject *g_CurrentProject = nullptr;

// The handler reads the global when an edit occurs and captures no project pointer, so it marks
// whichever project is current then. Passing null also installs an empty handler.
void SetCurrentProject(ClProject *project)
{
    g_CurrentProject = project;
    if (project)
        SetProjectModifiedHandler([] {
            if (g_CurrentProject)
                g_CurrentProject->Modified = true;
        });
    else
        SetProjectModifiedHandler({});
}

ClProject::ClProject()
{
    LoadProcOptions(Options, "Default");
    InitStageNames();
}

ClProject::~ClProject()
{
    // Without this the global, and the handler that reads it, would keep pointing to a destroyed
    // project.
    if (g_CurrentProject == this)
        SetCurrentProject(nullptr);
}

void ClProject::InitStageNames()
{
    StageNames.clear();
    for (int32_t stage = 0; stage < StageCount(); ++stage)
        StageNames.push_back(StageName(stage));
}

// The stage argument is ignored: every stage lists all samples. Both vectors are appended to in
// step, so entries match by index only if the caller passes them with equal lengths.
void ClProject::GetStageItems(int, std::vector<std::string> &names, std::vector<ClSample *> &items)
{
    for (ClSample *sample : Samples.GetVector()) {
        names.push_back(sample->GetDisplayName(true));
        items.push_back(sample);
    }
}

// CurrentPanel is either null or the address of the project's own Panel, never the caller's
// pointer. Samples therefore share one panel object that lives as long as the project.
void ClProject::SetPanel(const ClPanel *panel)
{
    CurrentPanel = nullptr;
    if (panel) {
        // Passing the project's own panel only links it again; the base setter is skipped because
        // the panel is already in place.
        if (panel != &Panel)
            St_ProjectSettings::SetPanel(panel);
        CurrentPanel = &Panel;
    } else {
        St_ProjectSettings::SetPanel(nullptr);
    }
    for (ClSample *sample : Samples.GetVector()) {
        sample->Panel = CurrentPanel;
        sample->AlleleData.Panel = CurrentPanel;
    }
    if (CurrentPanel)
        Options.Ploidy = static_cast<uint8_t>(CurrentPanel->n_Ploidy);
    // Comes last because the samples must already point to the new panel.
    Samples.RefreshAlleleLists();
}

// Follows the same pattern as SetPanel: null blanks the stored standard, and the project's own
// standard is only linked to the samples again.
void ClProject::SetSizeStandard(const ClSizeStandard *standard)
{
    CurrentSizeStandard = nullptr;
    if (standard) {
        if (standard != &SizeStandard)
            St_ProjectSettings::SetSizeStandard(standard);
        CurrentSizeStandard = &SizeStandard;
    } else {
        SizeStandard = ClSizeStandard();
    }
    for (ClSample *sample : Samples.GetVector())
        sample->SizeStandard = CurrentSizeStandard;
}

// An index outside the list, such as -1, leaves every sample without a reference; a valid one also
// marks that sample as a ladder. The reference sample points to itself as well.
void ClProject::SetReferenceSample(int index)
{
    St_ProjectSettings::SetReferenceSample(index);
    ClSample *reference = nullptr;
    if (index >= 0 && index < Samples.GetCount()) {
        reference = Samples.GetItem(index);
        reference->Status.SampleType = SampleType_Ladder;
    }
    for (ClSample *sample : Samples.GetVector())
        sample->ReferenceSample = reference;
}

void ClProject::SetStandardColor(int dye)
{
    // An empty list has no dye to clamp to.
    if (Samples.DyeCount > 0 && dye >= Samples.DyeCount)
        dye = Samples.DyeCount - 1;
    St_ProjectSettings::SetStandardColor(dye);
    Samples.StandardDye = dye;
    for (ClSample *sample : Samples.GetVector())
        sample->Status.StandardDye = static_cast<uint8_t>(dye);
}

// In automatic mode the given start is dropped but the end is kept: SetStartEnd(500, 8000, true)
// stores 0 and 8000.
void ClProject::SetStartEnd(int start, int end, bool automatic)
{
    Options.IsAutoStartEnd = automatic ? 1 : 0;
    if (automatic)
        start = 0;
    Options.ValidDataStart = start;
    Options.ValidDataEnd = static_cast<uint32_t>(end);
    for (ClSample *sample : Samples.GetVector())
        sample->SetDataRange(start, StageRaw);
}

void ClProject::ApplySettingsToSamples(const std::vector<ClSample *> *list)
{
    const std::vector<ClSample *> &samples = list ? *list : Samples.GetVector();
    for (ClSample *sample : samples) {
        sample->Panel = CurrentPanel;
        sample->AlleleData.Panel = CurrentPanel;
        sample->SizeStandard = CurrentSizeStandard;
        sample->SetDataRange(Options.ValidDataStart, StageRaw);
    }
    // These two calls go over the whole sample list even when only some samples were passed in.
    SetStandardColor(StdColor);
    SetReferenceSample(ReferenceSample);
}

// A new name is stored even when only the short form is wanted. For "data/run1.BXF" the result is
// "run1.BXF", or the whole string with fullPath.
std::string ClProject::GetFileName(const std::string *newName, bool fullPath)
{
    if (newName)
        FileName = *newName;
    if (fullPath || FileName.empty())
        return FileName;
    return std::filesystem::path(FileName).filename().string();
}

namespace {

bool IsSpectruMedixRun(const std::string &path)
{
    const std::string extension = RunFileExtension(path);
    return extension == ".SMD" || extension == ".SMR";
}

} // namespace

int ClProject::LoadSampleFiles(const std::vector<std::string> &paths, std::vector<int16_t> &flags)
{
    // A run file is recognised only when it is the sole path; in a longer list it goes to
    // LoadFiles like the others.
    if (paths.size() == 1 && IsSpectruMedixRun(paths[0])) {
        flags.assign(1, 0);
        if (!Samples.LoadSpectruMedixRun(paths[0]))
            return 0;
        flags[0] = 1;
        CurrentStage = 0;
        int32_t start = 0;
        int32_t end = 0;
        // The project takes its data range from the first sample of the run.
        Samples.GetItem(0)->GetDataRange(start, end, StageRaw);
        Options.ValidDataStart = start;
        Options.ValidDataEnd = static_cast<uint32_t>(end);
        StdColor = Samples.StandardDye;
        Modified = true;
        return 1;
    }
    if (Samples.LoadFiles(paths, flags) <= 0)
        return 0;
    CurrentStage = 0;
    StdColor = Samples.StandardDye;
    Modified = true;
    return 1;
}

// Below allele calling the new samples are only added. Otherwise they alone are processed up to
// allele calling, and the later stages are then run again for the project.
int ClProject::AddSampleFiles(const std::vector<std::string> &paths, std::vector<int16_t> &flags)
{
    const int former = Samples.GetCount();
    if (paths.size() == 1 && IsSpectruMedixRun(paths[0])) {
        flags.assign(1, 0);
        if (!Samples.LoadSpectruMedixRun(paths[0]))
            return 0;
        flags[0] = 1;
    } else if (Samples.LoadFiles(paths, flags) <= 0) {
        return 0;
    }
    Modified = true;
    if (CurrentStage < StageNumber(En_Stage::AlleleCall))
        return 1;
    std::vector<ClSample *> added(Samples.GetVector().begin() + former, Samples.GetVector().end());
    ApplySettingsToSamples(&added);
    if (!Samples.ProcessNewSamples(Options, AnalysisType, added))
        return 0;
    // The stage is wound back to allele calling so that RunLaterStages repeats everything up to
    // the stage reached before. If that was allele calling itself, its loop has nothing to do.
    const int32_t reached = CurrentStage;
    RunStartStage = reached;
    CurrentStage = StageNumber(En_Stage::AlleleCall);
    return RunLaterStages(reached);
}

// Reports the first problem found and leaves the message untouched when there is none. Dyes count
// from 0, so with 4 dyes a standard color of 4 is refused and 3 passes.
bool ClProject::CheckOptions(std::string &message, bool show)
{
    bool ok = true;
    if (CurrentStage < 0) {
        message = "No file loaded!";
        ok = false;
    } else if (Samples.DyeCount < 1) {
        message = "Invalid sample files!";
        ok = false;
    } else if (StdColor >= Samples.DyeCount) {
        message = std::string("Cannot select the standard color '") + DyeName(StdColor) +
                  "' that the samples do not have!";
        ok = false;
    }
    if (show && !ok)
        ShowError(message);
    return ok;
}

// Only a run that starts at raw data and goes beyond it processes the samples. A run starting at
// allele calling goes straight to the later stages, and any other start merely resets the samples
// and sets the stage.
int ClProject::RunStages(int from, int to)
{
    if (from < 0)
        return 0;
    Samples.ResetForRun(true);
    CurrentStage = from;
    RunStartStage = from;
    if (from == StageNumber(En_Stage::RawData) && to > StageNumber(En_Stage::RawData)) {
        // The coefficients change the stored raw traces, so they are applied once.
        if (DoIntensityCorrection) {
            Samples.ScaleRawChannels(StageRaw, IntensityCoefficients);
            DoIntensityCorrection = false;
            Modified = true;
        }
        if (!Samples.ProcessSamples(Options, ReferenceSample, AnalysisType))
            return 0;
        CurrentStage = StageNumber(En_Stage::AlleleCall);
    }
    if (CurrentStage != StageNumber(En_Stage::AlleleCall))
        return 1;
    return RunLaterStages(to);
}

int ClProject::RunLaterStages(int to)
{
    // The stages after allele calling that the analysis type goes through,
    // each run by the module that added it.
    for (int32_t stage = CurrentStage + 1; stage <= to && stage < StageCount(); ++stage) {
        // A stage outside this analysis type is passed over without advancing CurrentStage.
        if (!AnalysisTypeHasStage(AnalysisType, stage))
            continue;
        const St_StageDef *def = FindRegisteredStage(stage);
        if (!def || !def->Run) {
            ShowError(StageUnavailableText(stage));
            return 0;
        }
        if (!def->Run(*this))
            return 0;
        // Moves on only after success, so after a failure CurrentStage still names the last stage
        // completed.
        CurrentStage = stage;
    }
    return 1;
}

int ClProject::RunMLPA()
{
    const St_ProjectAnalysisDef *def = FindRegisteredProjectAnalysis(MLPAProjectAnalysis);
    if (!def || !def->Run) {
        ShowError(std::string(MLPAProjectAnalysis) + " is not available.");
        return 0;
    }
    return def->Run(*this);
}

void ClProject::WriteReportHeader(std::ostream &stream) const
{
    St_RunDate date{};
    St_RunTime time{};
    SplitTimeStamp(static_cast<int64_t>(std::time(nullptr)), date, time);
    stream << "Software Package: Brindlecorex Plexotrace " << ProgramVersion << '\n';
    stream << "Date/Time: " << FormatRunDate(date) << ' ' << FormatRunTime(time) << '\n';
    stream << '\n';
    if (!FileName.empty())
        stream << "Project: " << FileName << '\n';
    // Both lines stand also without a panel or a standard.
    stream << "Panel: " << (CurrentPanel ? CurrentPanel->GetPanelName() : std::string()) << '\n';
    stream << "Size: " << (CurrentSizeStandard ? GetSizeStandardName(*CurrentSizeStandard) : std::string()) << '\n';
    if (const St_AnalysisTypeDef *type = FindAnalysisType(AnalysisType))
        stream << "Analysis Type: " << type->Name << '\n';
    stream << "\n\n";
}

void ClProject::ResetToEmpty()
{
    Samples.Clear();
    Samples.ProcessState = -1;
    Samples.DyeCount = 0;
    Samples.StandardDye = 0;
    Samples.SourcePath.clear();
    // Assigns only the settings base and leaves the other members alone. It replaces Options too,
    // which is why the default option set is loaded after it.
    static_cast<St_ProjectSettings &>(*this) = St_ProjectSettings();
    LoadProcOptions(Options, "Default");
    CurrentPanel = nullptr;
    CurrentSizeStandard = nullptr;
    Comments.clear();
    FileName.clear();
    CurrentStage = -1;
    Modified = false;
}
