#pragma once
// What an analysis module adds to the program, and the registry the program's
// entry fills at start-up from its one list of modules.
//
// A module fills one St_Module in its registration function. The headless
// parts (analysis types, stages and their runners, settings sections,
// project-file chunks, per-sample results) are used by the project, the
// project file and the settings store without Qt Widgets; the Qt-level parts
// (St_ModuleViews: stage views, report frames, print forms, main-window
// actions) are filled by a module's Qt library and used by the navigator and
// the main window. The header names the types it hands around only, so every
// layer may include it.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ClIniFile;
class ClProject;
class ClSample;
class ClSampleArray;
struct St_DataProcOption;
class IReportFrame;
class IStageView;
class QWidget;

// The stages of a project. Their numbers are the stage numbers of the project
// and of its navigator tree; a module adds stages after these.
enum class En_Stage : int32_t { None = -1, RawData = 0, AlleleCall = 1, TraceCompare = 2 };

constexpr int32_t StageNumber(En_Stage stage) { return static_cast<int32_t>(stage); }

// How a main-window action is enabled: always, with a project open, or from
// the allele stage on (Hidden ones have no menu entry, Called ones have).
enum class En_ActionRule { Always, ProjectOpen, Hidden, Called };

struct St_ActionDef {
    const char *Name;
    const char *Caption;
    const char *Hint;
    En_ActionRule Rule;
    int Right = -1;         // the rights-table operation asked before acting, -1 none
    bool Checkable = false; // starts checked
    const char *Shortcut = "";
};

// An analysis type: its stored number (the project settings' AnalysisType),
// its name, the stages a run of it goes through and the one a run reaches.
struct St_AnalysisTypeDef {
    int32_t Number = 0;
    std::string Name;
    std::vector<int32_t> Stages = {StageNumber(En_Stage::RawData), StageNumber(En_Stage::AlleleCall)};
    int32_t LastStage = StageNumber(En_Stage::AlleleCall);
    // The stage whose report frame shows its results; -1 none.
    int32_t ReportStage = StageNumber(En_Stage::AlleleCall);
    // The names of the print forms that print it.
    std::vector<std::string> PrintForms;
};

// A stage a module adds, run after the stages before it.
struct St_StageDef {
    int32_t Number = 0;
    std::string Name;
    // Runs the stage on the project; false stops the run at the stage before.
    std::function<bool(ClProject &project)> Run;
};

// A section of the settings file that a module keeps itself.
struct St_SettingsSectionDef {
    std::string Name;
    // Back to the defaults before a file is read.
    std::function<void()> SetDefaults;
    // Reads the module's keys; a missing key keeps its value.
    std::function<void(const ClIniFile &ini)> Read;
    // False when a write failed.
    std::function<bool(ClIniFile &ini)> Write;
};

// A per-sample chunk of project files, listed in the file's data-description
// table under its tag. A chunk whose module is not registered is skipped.
struct St_ChunkDef {
    char Tag[4] = {};
    // Writes the sample's chunk; false (nothing written) when it has no content.
    std::function<bool(std::ostream &out, const ClSample &sample)> Write;
    // Reads the chunk at the stream's position; false when it is damaged.
    std::function<bool(std::istream &in, ClSample &sample)> Read;
};

// What a module keeps for one sample (ClSample::Results).
class ISampleResult {
public:
    virtual ~ISampleResult() = default;
    // Empties what a run put in, keeping the result's own settings.
    virtual void Reset() {}
};

struct St_SampleResultDef {
    std::string Key;
    std::function<std::unique_ptr<ISampleResult>()> Make;
};

// The module results of one sample, by key.
class ClSampleResults {
public:
    // The result of the key, made by its registered maker when missing; null
    // when it is missing and no module makes it.
    ISampleResult *Get(const std::string &key);
    const ISampleResult *Find(const std::string &key) const;
    void Set(const std::string &key, std::unique_ptr<ISampleResult> result);
    void Clear() { m_items.clear(); }
    // Resets every result.
    void Reset();
    bool IsEmpty() const { return m_items.empty(); }

private:
    std::vector<std::pair<std::string, std::unique_ptr<ISampleResult>>> m_items;
};

// The points of the sample list's pipeline where module hooks run: on the
// window's thread, after the pooled per-sample steps, in registration order.
enum class En_PipelinePoint {
    AfterProcessing, // a whole-list run, unless cancelled
    AfterNewSamples, // samples added to a processed list
    AfterCalling,    // allele calling of a list of samples
    AfterRecalibration, // a sample's new calibration applied in the review
};

struct St_PipelineContext {
    ClSampleArray *Samples = nullptr;
    const St_DataProcOption *Options = nullptr;
    int32_t AnalysisType = 0;
    // The samples of the step: every sample, the new ones, the called ones or
    // the recalibrated one.
    const std::vector<ClSample *> *Listed = nullptr;
    // The progress bar reached by the processing steps (percent).
    int32_t Span = 0;
};

// An analysis the project runs on request, found by its name.
// ClProject::RunMLPA runs the one of this name.
inline constexpr const char *MLPAProjectAnalysis = "MLPA Analysis";

struct St_ProjectAnalysisDef {
    std::string Name;
    // 1 on success, 0 after the module's message.
    std::function<int(ClProject &project)> Run;
};

struct St_PipelineHookDef {
    En_PipelinePoint Point = En_PipelinePoint::AfterProcessing;
    std::function<void(const St_PipelineContext &context)> Run;
};

// What a main-window action handler works on.
struct St_ActionContext {
    ClProject *Project = nullptr; // the open project, or null
    IStageView *View = nullptr;   // the shown stage view, or null
    int32_t Stage = -1;           // the project's stage, -1 without a project
    QWidget *Window = nullptr;    // the main window, parent of the dialogs
    // Set by an entry that changed the samples' data (the main window then
    // runs allele calling again where its launcher says so); may be null.
    bool *Changed = nullptr;
    // For a window that stays open and edits the samples: the main window shows
    // the shown stage's charts again and updates every stage's report. Empty
    // without a main window.
    std::function<void()> StagesChanged;
};

// A main-window action of a module, added to the menu of that caption.
struct St_ModuleAction {
    St_ActionDef Def;
    std::string Menu;
    std::function<void(const St_ActionContext &context)> Run;
    // The main window is busy while the handler runs.
    bool Busy = false;
};

// The view of a stage over a project, and the report frame beside it.
struct St_StageViewDef {
    int32_t Stage = 0;
    std::function<std::unique_ptr<IStageView>(ClProject &project)> MakeView;
    std::function<std::unique_ptr<IReportFrame>(ClProject &project)> MakeReport;
};

// A print form: prints the project from the view of its stage. "&Print
// Report" uses the form of the shown stage.
struct St_PrintFormDef {
    std::string Name;
    int32_t Stage = 0;
    std::function<bool(ClProject &project, IStageView &view)> Print;
};

struct St_ModuleViews {
    std::vector<St_StageViewDef> StageViews;
    std::vector<St_PrintFormDef> PrintForms;
    std::vector<St_ModuleAction> Actions;
};

struct St_Module {
    std::string Name;
    std::vector<St_AnalysisTypeDef> AnalysisTypes;
    std::vector<St_StageDef> Stages;
    std::vector<St_SettingsSectionDef> SettingsSections;
    std::vector<St_ChunkDef> Chunks;
    std::vector<St_SampleResultDef> SampleResults;
    std::vector<St_PipelineHookDef> PipelineHooks;
    std::vector<St_ProjectAnalysisDef> ProjectAnalyses;
    St_ModuleViews Views;
};

// A module's one registration function: it fills the record.
using TModuleRegistration = void (*)(St_Module &module);

// Registers the module the function fills; one of the same name is replaced.
void RegisterModule(TModuleRegistration registration);
void RegisterModules(std::initializer_list<TModuleRegistration> registrations);
// Takes the module out; false when none has the name.
bool UnregisterModule(const std::string &name);

// The registered modules in registration order.
std::vector<const St_Module *> RegisteredModules();
// Counts every change of the registry.
uint64_t ModuleRegistryGeneration();

// Lookups over every registered module; null when none has it.
const St_AnalysisTypeDef *FindRegisteredAnalysisType(int32_t number);
const St_StageDef *FindRegisteredStage(int32_t stage);
const St_StageViewDef *FindRegisteredStageView(int32_t stage);
const St_PrintFormDef *FindRegisteredPrintForm(int32_t stage);
const St_SampleResultDef *FindRegisteredSampleResult(const std::string &key);
const St_ProjectAnalysisDef *FindRegisteredProjectAnalysis(const std::string &name);
// The highest stage number a module added, or -1.
int32_t LastRegisteredStage();
std::vector<const St_ChunkDef *> RegisteredChunks();
std::vector<const St_SettingsSectionDef *> RegisteredSettingsSections();
std::vector<const St_ModuleAction *> RegisteredActions();
// The hooks of a pipeline point in registration order.
std::vector<const St_PipelineHookDef *> RegisteredPipelineHooks(En_PipelinePoint point);
// Runs the hooks of the context's point.
void RunPipelineHooks(En_PipelinePoint point, const St_PipelineContext &context);
