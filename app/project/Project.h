#pragma once
// A project: the sample list, the run settings chosen for it, its comments
// and how far its analysis has come, run stage by stage.

#include "app/project/SampleArray.h"
#include "app/runsettings/ProjectSettings.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// The abstract stage runner: stage names and the current stage.
class ClStepProcess {
public:
    ClStepProcess() = default;
    virtual void InitStageNames() = 0;
    virtual ~ClStepProcess() = default;
    // The display names and the objects of a stage node.
    virtual void GetStageItems(int stage, std::vector<std::string> &names, std::vector<ClSample *> &items) = 0;
    // 1 on success, 0 on failure.
    virtual int RunStages(int from, int to) = 0;

    const std::vector<std::string> &GetStageNames() const { return StageNames; }

protected:
    std::vector<std::string> StageNames;
    int32_t CurrentStage = -1;
};

class ClProject : public ClStepProcess, public St_ProjectSettings {
public:
    // The option record comes from the option set "Default" of "DataProcOptions.ini".
    ClProject();
    ~ClProject() override;
    ClProject(const ClProject &) = delete;
    ClProject &operator=(const ClProject &) = delete;

    void InitStageNames() override;
    void GetStageItems(int stage, std::vector<std::string> &names, std::vector<ClSample *> &items) override;
    int RunStages(int from, int to) override;

    void SetPanel(const ClPanel *panel) override;
    void SetSizeStandard(const ClSizeStandard *standard) override;
    void SetReferenceSample(int index) override;
    void SetStandardColor(int dye) override;
    void SetStartEnd(int start, int end, bool automatic) override;

    // A non-null new name is stored first; the full path when asked or when
    // the name is empty, else the file-name part.
    std::string GetFileName(const std::string *newName, bool fullPath);
    bool IsUntitled() const { return FileName.empty(); }
    int GetStage() const { return CurrentStage; }

    int LoadSampleFiles(const std::vector<std::string> &paths, std::vector<int16_t> &flags);
    int AddSampleFiles(const std::vector<std::string> &paths, std::vector<int16_t> &flags);
    bool CheckOptions(std::string &message, bool show);
    // Points the samples (all when null) to the project's panel and size
    // standard and applies the data range, standard dye and reference sample.
    void ApplySettingsToSamples(const std::vector<ClSample *> *list);

    // The MLPA comparison of the sized samples by the module that registered
    // it; 1 on success, 0 after its message (or when no module runs it).
    int RunMLPA();

    void WriteReportHeader(std::ostream &stream) const;
    // Saves the project; a failure is shown with its reason (disk full, folder
    // not writable, read-only file ...) and leaves the previous file, the file
    // name and the modified flag as they were.
    bool WriteProjectFile(const std::string &path);

    std::string FileName;
    ClSampleArray Samples;
    ClPanel *CurrentPanel = nullptr;               // the settings' panel, or null
    ClSizeStandard *CurrentSizeStandard = nullptr; // the settings' size standard, or null
    std::string Comments;
    bool Modified = false;
    // The stage the running stages started from: the run's first stage, or the
    // stage the project had when samples were added to it.
    int32_t RunStartStage = -1;

private:
    // Runs the stages after allele calling up to the stage; 1 on success.
    int RunLaterStages(int to);
    friend bool ReadProjectFile(ClProject &project, const std::string &path);
    // Back to a new project's samples, settings and stage.
    void ResetToEmpty();
};

// Opens a project file into an empty project. A file that cannot be read is
// reported and leaves the project empty; the file itself is never written.
bool ReadProjectFile(ClProject &project, const std::string &path);

// The project of the open navigator, or null; its modified flag follows every
// edit while it is current.
extern ClProject *g_CurrentProject;
void SetCurrentProject(ClProject *project);
