#pragma once
// The logic of the size-standard manager without widgets: the library's
// standards with the current one, the project's samples with the one shown,
// the library commands with their rights and prompts, and the matching of
// standards to the samples. The editor it drives is the one its form shows.

#include <functional>
#include <string>
#include <vector>

class ClProject;
class ClSample;
class ClSampleArray;
class ClSizeManager;
class ClSizeStandard;
class ClSizeStdEditor;

// One entry of the action help: a name and its help text (HTML); an empty
// name is a separator.
struct St_SizeActionHelp {
    const char *Name;
    const char *Text;
};
extern const St_SizeActionHelp SizeActionHelp[9];

// Copies what a library standard holds from one standard to another: name,
// comment, the per-size lists and the scalar fields.
void CopySizeStandard(const ClSizeStandard &from, ClSizeStandard &to);

class ClSizeManagerModel {
public:
    // A row of the samples tree.
    struct St_SampleRow {
        std::string Name;
        ClSample *Sample;
        bool Shown;
    };

    ClSizeManagerModel(ClSizeManager &library, ClSizeStdEditor &editor);

    // Called after every change the form shows (trees, editor).
    std::function<void()> OnChanged;
    // File choosers of the commands; an empty result cancels.
    std::function<std::vector<std::string>()> ChooseOwnImportFiles;
    std::function<std::string()> ChooseForeignImportFile;
    // The save dialog, proposed the file part of the standard's name.
    std::function<std::string(const std::string &proposed)> ChooseExportFile;

    // The project's samples (none without a project). With a project, the
    // best standard that Match All finds is applied through it.
    void SetProject(ClProject *project);
    void SetSamples(ClSampleArray *samples);
    ClSampleArray *GetSamples() const { return m_samples; }
    bool DialogMode = true;

    // The standards tree.
    std::vector<std::string> StandardNames() const;
    int CurrentIndex() const;
    ClSizeStandard *GetCurrentSizeStandard() const { return m_current; }
    // The tree's selection changed to standard index (-1 for the root).
    void StandardSelected(int index);
    void SelectSizeStandard(const std::string &name);
    void RebuildStandards();

    // The samples tree.
    std::vector<St_SampleRow> SampleRows() const;
    ClSample *ShownSample() const { return m_chosen; }
    // The tree's share of the browser panel: a third without samples, else a half.
    double SampleTreeShare() const { return m_samples ? 0.5 : 1.0 / 3.0; }
    bool ToggleSample(ClSample *sample);
    // Double click or arrow key on sample row i: shows that sample alone.
    void ShowSampleRow(int row);

    // Asks to save a modified current standard; a user without the right
    // "Edit Size" is told that the changes are discarded.
    void AskSaveChanges();

    // The commands of the menus.
    void NewSizeStandard();
    void SaveChanges();
    void SaveAsNewSizeStandard();
    void DeleteCurrent();
    void ImportOwnFiles();
    void ExportOwn();
    void ImportForeign();
    void ExportForeign();
    bool ReloadStandard(ClSizeStandard *standard);
    void ReloadCurrent() { ReloadStandard(m_current); }
    void MatchSelected();
    void MatchAll();

private:
    void Changed();
    void MakeCurrent(ClSizeStandard *standard);
    std::vector<ClSample *> SampleVector() const;
    bool Save(ClSizeStandard *standard);

    ClSizeManager &m_library;
    ClSizeStdEditor &m_editor;
    ClProject *m_project = nullptr;
    ClSampleArray *m_samples = nullptr;
    ClSizeStandard *m_current = nullptr;
    ClSample *m_chosen = nullptr;
};
