#pragma once
// The panel manager without its window: the panel library tree and the
// samples tree, the panel and marker being edited, the samples shown in the
// editor, the library commands of the menus, ladder matching and automatic
// bins. Dialogs come through St_PanelManagerDialogs; messages and input boxes
// through the program's sinks.

#include "editors/panelmanager/NewPanelForm.h"
#include "panels/model/GeneMapperImport.h"
#include "panels/model/Panel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ClPanelManager;
class ClSample;
class ClSampleArray;
class IPanelEditor;

// What the panel and marker dialog shows and returns.
struct St_ModifyPanelValues {
    bool MarkerMode = false;
    bool MayChange = false; // the "Edit Panel" right; without it OK changes nothing
    std::string Name;
    // Panel mode.
    int Ploidy = 2;
    bool SnapShot = false;
    char Bases[4] = {'A', 'C', 'G', 'T'};
    // Marker mode.
    int Repeat = 2;
    float Lower = -1.0f, Upper = -1.0f;
    float LowLimit = -1.0f, HighLimit = -1.0f; // the marker's free range
    St_LocusFilter Filter;
    bool ApplyFilterToAll = false;
};

// The panel and marker dialog over the values (ShowModifyPanelDialog).
bool EditValuesInModifyPanelForm(St_ModifyPanelValues &values);

// The dialogs the commands open; a missing one counts as cancelled.
struct St_PanelManagerDialogs {
    std::function<bool(St_NewPanelRequest &request)> NewPanel;
    std::function<bool(St_ModifyPanelValues &values)> ModifyPanel = EditValuesInModifyPanelForm;
    // The ladder chosen among the samples (the default preselected), or none.
    std::function<ClSample *(const std::vector<ClSample *> &samples, ClSample *preselected)> SelectLadder;
    // Panel files to import, starting in the folder (empty: the last one); none when cancelled.
    std::function<std::vector<std::string>(const std::string &startFolder)> ChoosePanelFiles;
    // The file to export a panel to; empty when cancelled.
    std::function<std::string(const std::string &proposedName)> ChooseExportFile;
    // The GeneMapper panels read and ticked; nothing when cancelled.
    std::function<std::optional<std::vector<GMPanel>>()> ImportGeneMapper;
    std::function<void(const std::string &caption, const std::string &title, const std::string &text)> HelpText;
    std::function<void(const std::string &caption, const std::vector<std::string> &titles,
                       const std::vector<std::string> &texts)>
        HelpTopics;
};

// One panel node of the panel tree with its marker nodes, in tree order.
struct St_PanelNode {
    ClPanel *Panel = nullptr;
    std::vector<ClLocus *> Markers;
    bool Expanded = false;
};

// One row of the action help: a title and its HTML text; a row without a
// title is a separator.
struct St_ActionHelpRow {
    const char *Title;
    const char *Text;
};
const std::vector<St_ActionHelpRow> &PanelEditorActionHelp();
inline constexpr const char *ActionHelpCaption = "Panel Editor Action Help";

// Samples tree images; a shown sample's is one higher.
enum : int { SampleImageNotSized = 2, SampleImagePass = 9, SampleImageCheck = 11, SampleImageFailed = 13,
             SampleImageDisabled = 15 };

// The most samples shown when a new sample list arrives.
inline constexpr int MaxInitiallyShownSamples = 384;

// The samples tree order: 0 by display name, 1 by size score (higher first);
// negative, 0 or positive.
int CompareSampleNodes(const ClSample &a, const ClSample &b, int sortMode);

// A yes/no question with the caption "Confirm" and the warning icon; true for Yes.
bool ConfirmWarning(const std::string &text);
// Refuses, with a message, a typed panel name that holds "/", "\" or "..".
bool CheckTypedPanelName(const std::string &name);
// An imported panel's name as a library name: every character but letters,
// digits and "_" becomes "_".
std::string ImportedPanelName(const std::string &name);

// Replaces every marker's bins by one bin per whole base pair from its lower
// boundary + 0.5 (truncated) to below its upper boundary (truncated).
void BuildWholeBasePairBins(ClPanel &panel);
// Bin j of marker i of the target takes the size of bin j of marker i of the
// source, for every pair both panels have; true when any size changed.
bool CopyBinSizes(ClPanel &target, const ClPanel &source);
// Matches a working copy of the panel to the ladder's peaks and copies the
// sizes back: the markers the ladder matched move, the others keep their bins
// and are listed when asked. The ladder's allele layer keeps its panel and
// match state. True when any bin moved.
bool MatchPanelToLadder(ClSample &ladder, ClPanel &panel, std::vector<std::string> *unmatched = nullptr);

class ClPanelManagerLogic {
public:
    ClPanelManagerLogic(ClPanelManager &library, IPanelEditor &editor);
    ClPanelManagerLogic(const ClPanelManagerLogic &) = delete;
    ClPanelManagerLogic &operator=(const ClPanelManagerLogic &) = delete;

    St_PanelManagerDialogs Dialogs;

    // The processing option's minimum peak height of the open project (100 without).
    int MinPeakHeight = 100;
    bool ChooserMode = false;

    // --- Panel tree.
    void FillPanelTree();
    // The panel's node, rebuilt with one child per marker (appended when new).
    St_PanelNode *AddPanelNode(ClPanel *panel);
    St_PanelNode *FindPanelNode(const ClPanel *panel);
    void SetPanelExpanded(const ClPanel *panel, bool expanded);
    const std::vector<St_PanelNode> &PanelNodes() const { return m_panelNodes; }
    bool HasPanelsRoot() const { return m_hasPanelsRoot; }
    // The selected node: a panel (no marker), a marker of a panel, or neither.
    ClPanel *SelectedPanel() const { return m_selPanel; }
    ClLocus *SelectedMarker() const { return m_selMarker; }
    // Selects a node and runs the selection change.
    void SelectNode(ClPanel *panel, ClLocus *marker);
    void SelectPanel(const std::string &name);

    ClPanel *GetCurrentPanel() const { return m_currentPanel; }
    ClLocus *GetCurrentMarker() const { return m_currentMarker; }

    // --- Samples and the samples tree.
    void SetSamples(ClSampleArray *samples, int analysisType);
    ClSampleArray *GetSamples() const { return m_samples; }
    int GetAnalysisType() const { return m_analysisType; }
    const std::vector<ClSample *> &ShownSamples() const { return m_shown; }
    const std::vector<ClSample *> &SampleNodes() const { return m_sampleNodes; }
    // The share of the browser's height the samples tree takes: 3 (a third) or 2 (half).
    int SampleTreeDivisor() const { return m_samples ? 2 : 3; }
    int SampleImage(const ClSample *sample) const;
    bool SamplesExpanded = true;
    // The selected sample nodes in selection order (set by the form).
    std::vector<ClSample *> SampleSelection;
    int GetSortMode() const { return m_sortMode; }

    bool ShowSample(ClSample *sample, bool redraw);
    void HideSample(ClSample *sample, bool redraw);
    void ShowSamples(const std::vector<ClSample *> &samples, bool reportFailures);
    bool IsShown(const ClSample *sample) const;

    void SelectSamplesClick();
    void DeselectSamplesClick();
    void SelectAllSamplesClick();
    void DeselectAllSamplesClick();
    void SampleDoubleClick(ClSample *sample);
    // Up or Down released with the new selection: without Shift one sample at a time.
    void SampleArrowKeyUp(ClSample *selected, bool shift);
    void SortSamples(int mode);

    // --- Editor callbacks.
    void PanelEditorMarkerChanged(ClLocus *marker);
    void PanelEditorMarkerClicked(ClLocus *marker);
    void PanelEditorSampleClick(ClSample *sample);

    // --- Saving and closing.
    // Asks to save a changed current panel; false only for Cancel.
    bool AskSaveChanges(bool allowCancel);
    // Closing the window: asks with Cancel; true when it may close.
    bool CloseQuery() { return AskSaveChanges(true); }
    // Showing and closing: the remembered trace mode.
    void FormShow();
    void FormClose();

    // --- Library commands.
    void CreatePanelClick();
    void RenameClick();
    void EditClick();
    void DeleteClick();
    void SaveClick();
    void SaveWithSignalInfoClick();
    void SaveAsNewPanelClick();
    void ReloadClick();
    bool ReloadPanel(ClPanel *panel);
    bool ImportPanels(const std::string &startFolder = std::string());
    void ImportPanelsClick();
    void ImportPredefinedPanelsClick();
    void ImportGeneMapperClick();
    ClPanel *AddGeneMapperPanel(const GMPanel &record);
    void ExportPanelClick();
    void ExportProjectPanelClick();

    // --- Ladder matching and automatic bins.
    void MatchLadderClick();
    void AutoBuildBinsClick();

    // --- Action help.
    void ActionHelpClick(int row);
    void AllActionsHelpClick();

private:
    void PanelSelectionChanged();
    void FillSampleTree(const std::vector<ClSample *> &toShow);
    void SortSampleNodes();
    void RemovePanelNode(const ClPanel *panel);
    void RemoveMarkerNode(const ClPanel *panel, const ClLocus *marker);
    bool SaveCurrentPanel();
    void ExportPanelFile(const ClPanel &panel);
    void RenameMarker();
    void RenamePanel();
    void EditPanelValues();
    void EditMarkerValues();
    bool InSampleList(const ClSample *sample) const;

    ClPanelManager &m_library;
    IPanelEditor &m_editor;
    std::vector<St_PanelNode> m_panelNodes;
    bool m_hasPanelsRoot = false;
    ClPanel *m_selPanel = nullptr;
    ClLocus *m_selMarker = nullptr;
    ClPanel *m_currentPanel = nullptr;
    ClLocus *m_currentMarker = nullptr;
    ClSampleArray *m_samples = nullptr;
    std::vector<ClSample *> m_shown;
    std::vector<ClSample *> m_sampleNodes;
    int m_analysisType = 0;
    int m_sortMode = -1;
};
