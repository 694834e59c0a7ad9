/*
 * Keeps the panel tree, the sample list and the editor in step. A selection goes through
 * SelectNode to PanelSelectionChanged, which offers to save the open panel and then makes the
 * selected one current. The selected panel and marker mirror the tree, while the current ones
 * mirror the editor. Tree nodes hold copies of marker pointers, so AddPanelNode must follow
 * whenever a panel's markers are replaced. Samples reach the editor through ShowSample, which
 * records them in m_shown, and batches refresh the curves once at the end.
 */
#include "editors/panelmanager/PanelManagerLogic.h"

#include "app/project/ProgressModel.h"
#include "app/project/SampleArray.h"
#include "editors/panelmanager/PanelEditorLink.h"
#include "panels/library/PanelManager.h"
#include "platform/messages/Messages.h"
#include "security/core/AccessRights.h"

#include <algorithm>

namespace {

// The editor's trace mode, kept while the window is closed.
int s_rememberedTraceMode = 0;

// Only compares addresses and does not look into the marker, so it can be asked about one that has
// been deleted.
bool Holds(const std::vector<ClLocus *> &markers, const ClLocus *marker)
{
    return marker && std::find(markers.begin(), markers.end(), marker) != markers.end();
}

} // namespace

// A row with a null title separates groups. Separators count as rows, so an index passed to
// ActionHelpClick must include them.
const std::vector<St_ActionHelpRow> &PanelEditorActionHelp()
{
    static const std::vector<St_ActionHelpRow> rows = {
        {"Zoom In", "<font color='red'>Draw a box</font> from left to right while holding the left mouse."},
        {"Zoom Out", "<font color='red'>Draw a box</font> from right to left while holding the left mouse."},
        {"Scroll Graphics", "<font color='red'>Move mouse</font> left or right while holding the right mouse."},
        {nullptr, nullptr},
        {"Insert an Allele", "<font color='red'>Right click</font> at the peak in the chart to Insert Allele."},
        {"Delete an Allele", "<font color='red'>Right click</font> at the allele to select Delete Allele."},
        {"Delete Alleles",
         "<font color='red'>Hold Ctrl key, hold left mouse and move</font> the mouse to select a region (drawn as a "
         "cyan shadow), then <font color='red'>right-click</font> at the mouse to delete alleles covered. The "
         "markers that are covered will be erased as well."},
        {nullptr, nullptr},
        {"Edit an Allele", "<font color='red'>Right click</font> at the allele to select Edit Allele including bins."},
        {"Move an Allele", "<font color='red'>Hold Shift key</font>, click at the allele and move the mouse."},
        {nullptr, nullptr},
        {"Create a Marker",
         "<font color='red'>Hold Ctrl key</font> and drag the mouse to select a range (drawn as a cyan shadow),  "
         "then right-click the mouse and select Create Marker."},
        {"Delete a Marker", "<font color='red'>Right-click</font> at the marker title, then select Delete Marker."},
        {"Edit a Marker",
         "<font color='red'>Right-click</font> at the marker title, then select Edit Marker.<br>Or <font "
         "color='red'>double click</font> at the marker title."},
        {"Change a Marker",
         "<font color='red'>Hold Ctrl key, hold left mouse and move</font> the mouse to select a region (drawn as a "
         "cyan shadow),  then right-click the mouse and select Change Marker. You may <font "
         "color='green'>split</font> or <font color='green'>merge</font> a marker by this action."},
        {nullptr, nullptr},
        {"Move a Marker", "<font color='red'>Hold Shift key</font>, click at the marker and move the mouse."},
        {"Resize a Marker Border",
         "<font color='red'>Hold Shift key</font>, place mouse cursor at the marker's left/right border until it "
         "changes, then hold the <font color='red'>left button</font> and move the mouse."},
        {"Resize a Marker Linearly",
         "<font color='red'>Hold Shift key</font>, place mouse cursor at the marker's left/right border until it "
         "changes, then hold the <font color='red'>right button</font> and move the mouse."},
        {nullptr, nullptr},
        {"Browse Sample",
         "Click at the left-bottom sample list, then use <font color='red'>Up/Down arrow keys</font> to browse the "
         "samples one by one."},
        {"Multiple Select Samples",
         "Click at the left-bottom sample list, hold <font color='red'>Shift key</font> and click at another sample "
         "to high-light samples continuously, then right click and choose Select.<br>You can also hold <font "
         "color='red'>Control key</font> and click at other samples to select samples discontinuously."},
    };
    return rows;
}

// Returns a negative number if a comes first. Mode 0 sorts by display name; mode 1 puts the higher
// score first, as scores 90 and 70 give 70 - 90 = -20. Any other mode calls all samples equal.
int CompareSampleNodes(const ClSample &a, const ClSample &b, int sortMode)
{
    if (sortMode == 0) {
        const int order = a.GetDisplayName(true).compare(b.GetDisplayName(true));
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    if (sortMode == 1)
        return int(b.Status.SizeCallScore) - int(a.Status.SizeCallScore);
    return 0;
}

ClPanelManagerLogic::ClPanelManagerLogic(ClPanelManager &library, IPanelEditor &editor)
    : m_library(library), m_editor(editor)
{
    // This already selects the first panel and so calls the editor, which must be ready for use
    // when it is passed in.
    FillPanelTree();
}

// --- Panel tree.

void ClPanelManagerLogic::FillPanelTree()
{
    // Old nodes and selections go first, since they may point to panels the library no longer has.
    // An empty library ends in an empty selection, which makes the editor show no panel.
    m_panelNodes.clear();
    m_hasPanelsRoot = true;
    m_selPanel = nullptr;
    m_selMarker = nullptr;
    for (ClPanel *panel : m_library.GetVector())
        AddPanelNode(panel);
    SelectNode(m_panelNodes.empty() ? nullptr : m_panelNodes.front().Panel, nullptr);
}

// Returns null for a null panel or one without a node. The pointer leads into the node list and
// must not be kept across adding or removing nodes.
St_PanelNode *ClPanelManagerLogic::FindPanelNode(const ClPanel *panel)
{
    for (St_PanelNode &node : m_panelNodes)
        if (panel && node.Panel == panel)
            return &node;
    return nullptr;
}

void ClPanelManagerLogic::SetPanelExpanded(const ClPanel *panel, bool expanded)
{
    if (St_PanelNode *node = FindPanelNode(panel))
        node->Expanded = expanded;
}

// Adds the panel's node or refreshes the existing one, which keeps its expanded state. A new node
// starts collapsed.
St_PanelNode *ClPanelManagerLogic::AddPanelNode(ClPanel *panel)
{
    if (!panel)
        return nullptr;
    St_PanelNode *node = FindPanelNode(panel);
    if (!node)
        node = &m_panelNodes.emplace_back(St_PanelNode{panel, {}, false});
    node->Markers = panel->Loci.GetVector();
    // Marker nodes of the old markers are gone with them.
    if (m_selPanel == panel && !Holds(node->Markers, m_selMarker))
        m_selMarker = nullptr;
    // The current marker is checked apart from the selected one because the two can differ while a
    // selection is changing.
    if (m_currentPanel == panel && !Holds(node->Markers, m_currentMarker))
        m_currentMarker = nullptr;
    return node;
}

void ClPanelManagerLogic::RemovePanelNode(const ClPanel *panel)
{
    std::erase_if(m_panelNodes, [panel](const St_PanelNode &node) { return node.Panel == panel; });
}

// Takes only the pointers out of the tree and the selection; deleting the marker itself is the
// caller's task, to be done afterwards.
void ClPanelManagerLogic::RemoveMarkerNode(const ClPanel *panel, const ClLocus *marker)
{
    if (St_PanelNode *node = FindPanelNode(panel))
        std::erase(node->Markers, marker);
    if (m_selMarker == marker)
        m_selMarker = nullptr;
    if (m_currentMarker == marker)
        m_currentMarker = nullptr;
}

// A panel without a node counts as no selection. A marker that the node does not hold is dropped,
// but its panel is still selected.
void ClPanelManagerLogic::SelectNode(ClPanel *panel, ClLocus *marker)
{
    const St_PanelNode *node = FindPanelNode(panel);
    m_selPanel = node ? panel : nullptr;
    m_selMarker = node && Holds(node->Markers, marker) ? marker : nullptr;
    PanelSelectionChanged();
}

// An unknown name clears the selection.
void ClPanelManagerLogic::SelectPanel(const std::string &name)
{
    ClPanel *panel = m_library.FindPanel(name);
    SelectNode(FindPanelNode(panel) ? panel : nullptr, nullptr);
}

void ClPanelManagerLogic::PanelSelectionChanged()
{
    if (m_selPanel) {
        if (m_selPanel != m_currentPanel) {
            // This must run while m_currentPanel is still the old panel, because that is the one
            // it saves. Without a cancel choice the switch always goes on, so the result is not
            // needed.
            AskSaveChanges(false);
            m_currentPanel = m_selPanel;
            m_editor.SetPanel(m_currentPanel);
        } else if (!m_selMarker) {
            // The panel stays loaded when only the marker changes, which keeps its changed mark.
            m_editor.SelectMarker(std::string());
        }
    } else {
        // Selecting nothing does not ask about unsaved changes; a caller that wants the question
        // must put it first.
        m_editor.SetPanel(nullptr);
        m_currentPanel = nullptr;
    }
    m_currentMarker = m_selMarker;
    if (m_currentMarker)
        m_editor.SelectMarker(m_currentMarker->GetMarkerTitle());
}

// --- Samples.

bool ClPanelManagerLogic::InSampleList(const ClSample *sample) const
{
    return m_samples && sample && m_samples->IndexOf(sample) >= 0;
}

bool ClPanelManagerLogic::IsShown(const ClSample *sample) const
{
    return std::find(m_shown.begin(), m_shown.end(), sample) != m_shown.end();
}

void ClPanelManagerLogic::SetSamples(ClSampleArray *samples, int analysisType)
{
    // Has to be read before m_samples is replaced. The same list given again keeps the samples
    // shown, while a different list starts afresh.
    const bool isNew = samples != m_samples;
    // Samples deleted from a list kept are not shown again.
    std::vector<ClSample *> toShow;
    if (!isNew)
        for (ClSample *sample : m_shown)
            if (InSampleList(sample))
                toShow.push_back(sample);
    m_samples = samples;
    m_analysisType = analysisType;
    // SetDyeCount empties the editor's samples, so the record of shown samples is emptied with it;
    // FillSampleTree then adds them to both again.
    m_shown.clear();
    // Without samples, or with no dye count set, five channels are used.
    m_editor.SetDyeCount(samples && samples->DyeCount > 0 ? samples->DyeCount : 5);
    m_editor.SetPanel(m_currentPanel);
    if (m_currentMarker)
        m_editor.SelectMarker(m_currentMarker->GetMarkerTitle());
    // With nothing to carry over, the first samples are shown, up to the limit: a list shorter
    // than the limit is shown whole.
    if (toShow.empty() && samples && samples->GetCount() > 0) {
        const int count = std::min(samples->GetCount(), MaxInitiallyShownSamples);
        toShow.assign(samples->GetVector().begin(), samples->GetVector().begin() + count);
    }
    FillSampleTree(toShow);
}

void ClPanelManagerLogic::FillSampleTree(const std::vector<ClSample *> &toShow)
{
    m_sampleNodes.clear();
    SampleSelection.clear();
    if (!m_samples)
        return;
    m_sampleNodes = m_samples->GetVector();
    // Mode -1 keeps the order of the sample list.
    if (m_sortMode != -1)
        SortSampleNodes();
    // Unsized samples are passed over silently here, since the user did not ask for them.
    ShowSamples(toShow, false);
    SamplesExpanded = true;
}

int ClPanelManagerLogic::SampleImage(const ClSample *sample) const
{
    // No sample means the root node, whose image depends on whether it is expanded.
    if (!sample)
        return SamplesExpanded ? 1 : 0;
    int image = SampleImageNotSized;
    if (sample->Status.Disabled)
        image = SampleImageDisabled;
    else if (sample->GetSizingQuality() >= 2)
        image = SampleImagePass;
    else if (sample->GetSizingQuality() == 1)
        image = SampleImageCheck;
    else if (sample->GetSizingQuality() == 0)
        image = SampleImageFailed;
    // The shown variant is the image right after the plain one, so the base numbers must leave
    // room for it.
    return image + (IsShown(sample) ? 1 : 0);
}

// The result says whether there was a problem, not whether the sample is on display: one already
// shown or outside the list gives true. Callers that need it visible must also ask IsShown.
bool ClPanelManagerLogic::ShowSample(ClSample *sample, bool redraw)
{
    if (!sample || sample->Status.Disabled)
        return false;
    if (!InSampleList(sample) || IsShown(sample))
        return true;
    // Needs a sizing quality of at least 1 and trace rows in the allele stage; otherwise there is
    // nothing to draw.
    if (sample->GetSizingQuality() < 1 || sample->GetData(StageAllele).Traces.GetRowCount() == 0)
        return false;
    m_shown.push_back(sample);
    m_editor.AddSample(sample, redraw);
    return true;
}

// A disabled sample is left as it is, in the editor as well as in m_shown.
void ClPanelManagerLogic::HideSample(ClSample *sample, bool redraw)
{
    if (!sample || sample->Status.Disabled || !IsShown(sample))
        return;
    m_editor.RemoveSample(sample, redraw);
    std::erase(m_shown, sample);
}

void ClPanelManagerLogic::ShowSamples(const std::vector<ClSample *> &samples, bool reportFailures)
{
    ClRunCursorSetup cursor;
    bool failed = false;
    // Each sample is added without a redraw and the curves are rebuilt once below, so twenty
    // samples cost one rebuild. Disabled samples are skipped and do not count as failures.
    for (ClSample *sample : samples)
        if (sample && !sample->Status.Disabled && !ShowSample(sample, false))
            failed = true;
    if (failed && reportFailures)
        ShowMessage("No sized data found in some samples, please do size calling first!", "Error",
                    En_MsgIcon::Warning);
    m_editor.UpdateSummaryCurves();
    m_editor.RebuildSeries();
}

void ClPanelManagerLogic::SelectSamplesClick() { ShowSamples(SampleSelection, true); }

// Hides the samples highlighted in the list, not all that are shown, and refreshes once at the
// end.
void ClPanelManagerLogic::DeselectSamplesClick()
{
    for (ClSample *sample : SampleSelection)
        HideSample(sample, false);
    m_editor.UpdateSummaryCurves();
    m_editor.RebuildSeries();
}

void ClPanelManagerLogic::SelectAllSamplesClick()
{
    if (m_samples)
        ShowSamples(m_samples->GetVector(), true);
}

void ClPanelManagerLogic::DeselectAllSamplesClick()
{
    if (m_samples)
        for (ClSample *sample : m_samples->GetVector())
            HideSample(sample, false);
    m_editor.UpdateSummaryCurves();
    m_editor.RebuildSeries();
}

// Toggles one sample, so it redraws at once. Disabled samples and those outside the list are
// ignored without a message.
void ClPanelManagerLogic::SampleDoubleClick(ClSample *sample)
{
    if (!InSampleList(sample) || sample->Status.Disabled)
        return;
    if (IsShown(sample)) {
        HideSample(sample, true);
        return;
    }
    if (!ShowSample(sample, true))
        ShowMessage("No sized data found in sample '" + sample->GetDisplayName(true) +
                        "' , please do size calling first!",
                    "Error", En_MsgIcon::Warning);
}

void ClPanelManagerLogic::SampleArrowKeyUp(ClSample *selected, bool shift)
{
    if (shift)
        return;
    // Everything is hidden first, so the toggle below can only show the newly selected sample.
    // With Shift held, the samples on display stay as they are.
    DeselectAllSamplesClick();
    SampleDoubleClick(selected);
}

void ClPanelManagerLogic::SortSampleNodes()
{
    const int mode = m_sortMode;
    // The stable sort keeps samples with equal names or scores in their previous order, and a mode
    // without a comparison changes nothing.
    std::stable_sort(m_sampleNodes.begin(), m_sampleNodes.end(),
                     [mode](const ClSample *a, const ClSample *b) { return CompareSampleNodes(*a, *b, mode) < 0; });
}

void ClPanelManagerLogic::SortSamples(int mode)
{
    // The mode is kept so that FillSampleTree sorts the next list the same way.
    m_sortMode = mode;
    SortSampleNodes();
}

// --- Editor callbacks.

void ClPanelManagerLogic::PanelEditorMarkerChanged(ClLocus *marker)
{
    St_PanelNode *node = m_hasPanelsRoot ? FindPanelNode(m_currentPanel) : nullptr;
    if (!node || !marker)
        return;
    // One callback serves both additions and removals; whether the panel still holds the marker
    // tells which it was. A marker new to the tree goes to the end of the node's list.
    const bool inPanel = m_currentPanel->Loci.IndexOf(marker) >= 0;
    if (!Holds(node->Markers, marker)) {
        if (inPanel)
            node->Markers.push_back(marker);
    } else if (!inPanel) {
        RemoveMarkerNode(m_currentPanel, marker);
    }
}

void ClPanelManagerLogic::PanelEditorMarkerClicked(ClLocus *marker)
{
    const St_PanelNode *node = FindPanelNode(m_currentPanel);
    // The panel is already current, so this only moves the marker selection and asks nothing about
    // saving.
    if (node && Holds(node->Markers, marker))
        SelectNode(m_currentPanel, marker);
}

void ClPanelManagerLogic::PanelEditorSampleClick(ClSample *sample)
{
    // A click highlights the sample without showing or hiding it; a sample not in the tree just
    // empties the highlight.
    SampleSelection.clear();
    if (std::find(m_sampleNodes.begin(), m_sampleNodes.end(), sample) != m_sampleNodes.end())
        SampleSelection.push_back(sample);
}

// --- Saving and closing.

bool ClPanelManagerLogic::AskSaveChanges(bool allowCancel)
{
    // True means that the caller may go on, which holds at once when nothing is unsaved.
    if (!m_currentPanel || !m_editor.IsModified())
        return true;
    const std::string name = m_currentPanel->GetPanelName();
    // Without the edit right no save is offered: the user is told that the changes stay unsaved
    // and can at most cancel.
    if (!CheckAccessRight(OpEditPanel, false)) {
        const En_MsgResult answer =
            ShowMessage("Panel '" + name + "' has been changed, but your user type is not permited to save "
                        "panels. The changes are not saved to file.",
                        "Confirm", En_MsgIcon::Warning, allowCancel ? En_MsgButtons::OkCancel : En_MsgButtons::Ok);
        return answer != En_MsgResult::Cancel;
    }
    const En_MsgResult answer =
        ShowMessage("Panel '" + name + "' has been changed, save the changes to file?", "Confirm",
                    En_MsgIcon::Warning, allowCancel ? En_MsgButtons::YesNoCancel : En_MsgButtons::YesNo);
    // A cancel result counts only where the caller allows it; otherwise it is treated like No and
    // the changes are not saved.
    if (answer == En_MsgResult::Cancel && allowCancel)
        return false;
    if (answer == En_MsgResult::Yes)
        SaveCurrentPanel();
    return true;
}

// Pairs with FormClose: the mode stored at closing is set again at the next showing, and it starts
// as 0.
void ClPanelManagerLogic::FormShow() { m_editor.SetTraceMode(s_rememberedTraceMode); }

void ClPanelManagerLogic::FormClose() { s_rememberedTraceMode = m_editor.GetTraceMode(); }

// --- Action help.

void ClPanelManagerLogic::ActionHelpClick(int row)
{
    const std::vector<St_ActionHelpRow> &rows = PanelEditorActionHelp();
    // Rows out of range and separators are ignored, as is a click without a help dialog installed.
    if (row < 0 || row >= int(rows.size()) || !rows[size_t(row)].Title || !Dialogs.HelpText)
        return;
    Dialogs.HelpText(ActionHelpCaption, rows[size_t(row)].Title, rows[size_t(row)].Text);
}

void ClPanelManagerLogic::AllActionsHelpClick()
{
    if (!Dialogs.HelpTopics)
        return;
    std::vector<std::string> titles, texts;
    for (const St_ActionHelpRow &row : PanelEditorActionHelp()) {
        // Separators must be skipped, because a std::string cannot be built from a null pointer.
        // Titles and texts are added together, so equal positions belong together.
        if (!row.Title)
            continue;
        titles.emplace_back(row.Title);
        texts.emplace_back(row.Text);
    }
    Dialogs.HelpTopics(ActionHelpCaption, titles, texts);
}
