#pragma once
// The logic of the run wizard: the template page, the processing options and
// the extras of the analysis types over one project, held as the values of
// the dialog's controls.

#include "settings/DataProcOption.h"
#include "settings/ProjectTemplate.h"

#include <functional>
#include <string>
#include <vector>

class ClProject;

// The analysis types as the combo box lists them.
inline constexpr int AnalysisTypeOfComboPosition[7] = {0, 4, 1, 2, 3, 5, 6};
inline constexpr int ComboPositionOfAnalysisType[7] = {0, 2, 3, 4, 1, 5, 6};
// The code at a combo position (-1 outside) and the position of a code (-1 outside).
int AnalysisTypeFromCombo(int position);
int AnalysisTypeToCombo(int analysisType);

inline constexpr const char *StandardColorNames[5] = {"Blue", "Green", "Yellow", "Red", "Orange"};
inline constexpr int PloidyCount = 10;
// "2 - Diploid" for position 1.
std::string PloidyItem(int position);

// The general float text of a score ("30", "0.5").
std::string ScoreText(float value);

// Tools the dialog's buttons open; a button without its tool is hidden.
struct St_RunOptionsTools {
    // The panel manager in chooser mode over the project's samples; true on
    // OK with the chosen panel's name.
    std::function<bool(ClProject *project, std::string &panelName)> ChoosePanel;
    // The size-standard manager in chooser mode; true on OK with its name.
    std::function<bool(ClProject *project, std::string &standardName)> ChooseSizeStandard;
    // The panel import; true when anything was imported, with the current panel's name.
    std::function<bool(std::string &panelName)> ImportPanel;
    // The intensity-correction dialog over the flag, the five coefficients and the channel count.
    std::function<void(bool &enabled, float *coefficients, int channelCount)> EditIntensityCorrection;
};
St_RunOptionsTools &RunOptionsTools();

// The control that gets the focus after a refused step.
enum class En_RunOptionsField { None, TemplateName, StandardColor, RejectScore, ConfirmScore, TypicalScore };

// The values of the dialog's controls.
struct St_RunOptionsForm {
    // Template page
    bool UseLastTemplate = true;
    std::string TemplateName;
    std::vector<std::string> PanelItems; // "NONE", then the library's panels
    int PanelIndex = 0;
    std::vector<std::string> SizeItems;  // "NONE", then the library's size standards
    int SizeIndex = 0;
    int ColorIndex = -1; // -1 none selected
    int TypeIndex = 0;   // combo position
    // Data page
    bool AutoStartEnd = true;
    int Start = 0, End = 10000;
    bool Smooth = true, EnhancedSmooth = false, Baseline = true, PullUp = true, Saturation = true, Spike = true;
    int SizeCall = 0;
    int Intensity = 100, Percentage = 5, LocalPercentage = 25;
    bool AutoAlleleRange = true;
    int AlleleStart = 60, AlleleEnd = 600;
    bool Stutter = true;
    int StutterLeft = 90, StutterRight = 40;
    bool PlusA = true;
    int MaxIntensity = 30000;
    // Additional page
    std::vector<std::string> LadderItems; // "NONE", then every sample's file name
    int LadderIndex = 0;
    int PloidyIndex = 1; // -1 none
    std::string RejectText, ConfirmText, TypicalText;
    bool AflpScoreCheck = false;
    int MlpaMethod = 1;
    bool Advanced = false;
    bool AflpNormalize = false;
    std::vector<int> Dyes; // the dye of each row of the check list
    std::vector<bool> DyeChecks;
    bool AutoSelectLadder = true, CreateVirtualPanel = true;
};

// Which controls are enabled or shown, from the form's values.
struct St_RunOptionsEnabling {
    bool Pages = true;          // false after a refused rights check
    bool FrameRange = false;    // "Start:" and "End:" of the raw data
    bool EnhancedSmooth = false;
    bool AlleleRange = false;
    bool StutterValues = false;
    bool AlleleCall = true;     // " Allele Call " and "Allele Evalutation"
    bool Ladder = false;        // "Allelic Ladder:"
    bool AflpScore = false;     // check box, label and edit of the AFLP score
    bool AflpScoreEdit = false;
    bool AflpExtrasVisible = false; // "AFLP Normalization" and the dye list
    bool MlpaVisible = false;
    bool Advanced = false;
    bool DeleteTemplate = false;
    bool TemplateNameEditable = false;
};

class ClRunOptionsModel {
public:
    // Fills the form from the project (which may be null) and the libraries;
    // switches the project's intensity correction off.
    explicit ClRunOptionsModel(ClProject *project);

    ClProject *Project;
    St_RunOptionsForm Form;
    ClProjectTemplate Template;
    std::vector<std::string> TemplateNames; // sorted ascending
    int SelectedTemplate = -1;              // position in TemplateNames
    int CurrentPage = 0;
    bool Allowed = true; // the rights check of "Set Run Option"
    En_RunOptionsField Focus = En_RunOptionsField::None;

    int ChannelCount() const;
    St_RunOptionsEnabling Enabling() const;
    std::string PageTitle() const;
    std::string PageDetail() const;

    // Showing the dialog: "Use last template" and the project's options.
    void OnShow();
    void UseLastTemplate();
    // A click on the template list (position, -1 for an empty spot) or on
    // "Select an existing template or create one" (-1).
    void ClickTemplateList(int position);
    // Collects the template page into Template; false with the message shown
    // and Focus set.
    bool CollectTemplate();
    // CollectTemplate and the standard colour the samples lack.
    bool CheckTemplatePage();
    bool SaveTemplate();
    // Deletes the selected template after a confirmation.
    bool DeleteSelectedTemplate();
    // A change of "Analysis Type:"; a user's change loads the type's defaults,
    // one made by code refills the form from the project's options.
    void ChangeAnalysisType(int position, bool byUser);
    void LoadDefault();
    bool SaveDefault();

    // The panel or size-standard lists refilled with the chosen name selected.
    void RefillPanels(const std::string &selectName);
    void RefillSizeStandards(const std::string &selectName);

    void OptionsToForm(const St_DataProcOption &options);
    // Validates the score texts first ("Invalid float number!", Focus set,
    // nothing changed); then reads the form into the options and writes the
    // dialog's global settings.
    bool FormToOptions(St_DataProcOption &options);

    bool ShowPage(int page);
    // "Ne&xt >": true when the page moved; false on the last page or when the
    // template page check failed.
    bool Next();
    bool Back();
    // OK: the template page check and the score check, then the settings
    // stored into the project. False keeps the dialog open.
    bool Accept();

    static int AnalysisTypeOf(const St_RunOptionsForm &form);

private:
    void FillTemplateChoicesFromProject();
    void LoadTemplateNames();
    void ApplyTemplate(int position);
    void SelectTemplateByName(const std::string &name);
    bool CheckScores(float values[3]);
    void ToTemplatePage();
};
