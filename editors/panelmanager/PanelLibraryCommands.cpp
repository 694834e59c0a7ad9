// The library commands of the panel manager's menus and tool bar.

#include "editors/panelmanager/PanelManagerLogic.h"

#include "analysis/text/TextConvert.h"
#include "app/project/SampleArray.h"
#include "editors/panelcmd/ModifyPanel.h"
#include "editors/panelmanager/PanelEditorLink.h"
#include "moduleseam/AnalysisTypes.h"
#include "panels/library/PanelManager.h"
#include "panels/model/PanelXml.h"
#include "platform/inputbox/InputBox.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"
#include "security/core/AccessRights.h"

#include <cstring>

namespace {

void SetMarkerTitle(ClLocus &marker, const std::string &name)
{
    // The limit is the size of the title field itself, so the copy is bound to the room the marker
    // has.
    CopyStringN(marker.MarkerTitle, name.c_str(), sizeof marker.MarkerTitle);
}

void ShowSaveFailure() { ShowMessage("Fail to save panel to file!", "Error", En_MsgIcon::Warning); }

// Copies the filter record, keeping the marker as its owner.
void SetLocusFilter(ClLocus &marker, const St_LocusFilter &filter)
{
    marker.LocusFilter = filter;
    // The assignment above also brings in the source record's Locus; without this line, a filter
    // applied to all markers would leave them pointing to the one that was edited.
    marker.LocusFilter.Locus = &marker;
}

} // namespace

// Only an explicit Yes counts as consent; every other result stops the caller.
bool ConfirmWarning(const std::string &text)
{
    return ShowMessage(text, "Confirm", En_MsgIcon::Warning, En_MsgButtons::YesNo) == En_MsgResult::Yes;
}

// Reports a refused name itself, so callers simply stop or ask again. A single dot is allowed:
// "Kit 1.2" passes, while "a..b" does not.
bool CheckTypedPanelName(const std::string &name)
{
    if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
        name.find("..") == std::string::npos)
        return true;
    ShowMessage("Panel name '" + name + "' is not valid: a panel name cannot hold '/', '\\' or '..'!", "Error",
                En_MsgIcon::Warning);
    return false;
}

std::string ImportedPanelName(const std::string &name)
{
    std::string result = name;
    // The replacement works in place on the copy's buffer, so the result has the same length as
    // the given name.
    ReplaceNonWordChars(result.data(), '_');
    return result;
}

// Creates the panel, optionally fills it from the samples, then selects it and marks it as
// changed. Nothing is saved here; the changed mark is what later brings up the question about
// saving.
void ClPanelManagerLogic::CreatePanelClick()
{
    if (!CheckAccessRight(OpEditPanel, true))
        return;
    St_NewPanelRequest request;
    request.AnalysisType = m_analysisType;
    if (!Dialogs.NewPanel || !Dialogs.NewPanel(request))
        return;
    // The chosen type is remembered for the next new panel, even if the name is refused just
    // below.
    m_analysisType = request.AnalysisType;
    if (!CheckTypedPanelName(request.Name))
        return;
    ClPanel *panel = m_library.CreatePanel(request.Name);
    if (!panel)
        return;
    // HID panels start at 10, the highest ploidy that EditPanelValues accepts.
    if (IsAnalysisType(request.AnalysisType, En_AnalysisType::HID))
        panel->n_Ploidy = 10;
    // The library can hand back the panel that is open now. The editor then has to let go of its
    // markers before they are cleared, and AddPanelNode drops selections that pointed to them.
    if (panel == m_currentPanel) {
        m_editor.SetPanel(nullptr);
        panel->Loci.Clear();
        AddPanelNode(panel);
        m_editor.SetPanel(panel);
    }
    if (request.Method == 1) {
        m_editor.SetTraceMode(1);
        // The editor builds from the samples it shows, so all of them are shown first when asked
        // for; otherwise the samples already on display are used.
        if (request.UseAllSamples && m_samples)
            ShowSamples(m_samples->GetVector(), true);
        // The build replaces the panel's markers, so the editor must not hold the panel meanwhile.
        if (panel == m_currentPanel)
            m_editor.SetPanel(nullptr);
        m_editor.BuildPanelFromSamples(panel, request.AnalysisType, MinPeakHeight);
        AddPanelNode(panel);
        if (panel == m_currentPanel)
            m_editor.SetPanel(panel);
    }
    // Widths are set after the build, when the bins exist.
    if (request.FixBinWidth)
        panel->SetAllBinWidths(request.BinWidth);
    panel->PanelType = uint8_t(request.AnalysisType);
    AddPanelNode(panel);
    // Selecting another panel may first ask to save the one open until now, and showing the new
    // one clears the changed mark. SetModified therefore has to follow, or the mark would land on
    // the old panel or be lost.
    SelectNode(panel, nullptr);
    if (St_PanelNode *node = FindPanelNode(panel))
        node->Expanded = true;
    m_editor.SetModified(true, true);
}

void ClPanelManagerLogic::RenameClick()
{
    if (!m_currentPanel || !CheckAccessRight(OpEditPanel, true))
        return;
    if (m_currentMarker)
        RenameMarker();
    else
        RenamePanel();
}

// Asks until the name is free, unchanged, empty or the dialog is cancelled. The refused text stays
// in name, so the next round offers it for correction.
void ClPanelManagerLogic::RenameMarker()
{
    std::string name = m_currentMarker->GetMarkerTitle();
    for (;;) {
        if (!InputQuery("Input Dialog", "New marker name", name))
            return;
        if (name.empty() || name == m_currentMarker->GetMarkerTitle())
            return;
        if (!m_currentPanel->FindLocus(name, -1))
            break;
        ShowMessage("Marker '" + name + "' already exists!", "Error", En_MsgIcon::Warning);
    }
    SetMarkerTitle(*m_currentMarker, name);
    m_editor.SetModified(true, true);
}

// Works like RenameMarker, but the name must be unused in the library and also pass
// CheckTypedPanelName. Only the panel in memory is renamed here; writing it is left to a save.
void ClPanelManagerLogic::RenamePanel()
{
    std::string name = m_currentPanel->GetPanelName();
    for (;;) {
        if (!InputQuery("Input Dialog", "New Panel Name", name))
            return;
        if (name.empty() || name == m_currentPanel->GetPanelName())
            return;
        if (m_library.IndexOfPanel(name) >= 0)
            ShowMessage("Panel '" + name + "' already exists!", "Error", En_MsgIcon::Warning);
        else if (CheckTypedPanelName(name))
            break;
    }
    m_currentPanel->PanelName = name;
    m_editor.SetModified(true, false);
}

void ClPanelManagerLogic::EditClick()
{
    if (!m_selPanel)
        return;
    if (m_selMarker && m_currentMarker)
        EditMarkerValues();
    else
        EditPanelValues();
}

// Each value is judged on its own, so a refused name does not hold back a valid ploidy or type.
// The changed mark is set only if a value really differs.
void ClPanelManagerLogic::EditPanelValues()
{
    ClPanel *panel = m_currentPanel;
    if (!panel)
        return;
    St_ModifyPanelValues values;
    values.MayChange = CheckAccessRight(OpEditPanel, false);
    values.Name = panel->GetPanelName();
    values.Ploidy = panel->n_Ploidy;
    values.SnapShot = panel->PanelType == PanelType_SnapShot;
    std::memcpy(values.Bases, panel->Bases, sizeof values.Bases);
    // The dialog opens even without the edit right, so that the values can be looked at; the last
    // test then discards whatever comes back.
    if (!Dialogs.ModifyPanel || !Dialogs.ModifyPanel(values) || !values.MayChange)
        return;
    bool changed = false;
    if (!values.Name.empty() && values.Name != panel->GetPanelName()) {
        const ClPanel *other = m_library.FindPanel(values.Name);
        // A search that finds this very panel is no conflict.
        if (other && other != panel) {
            ShowMessage("A panel named '" + values.Name + "' already exists!", "Error", En_MsgIcon::Warning);
        } else if (CheckTypedPanelName(values.Name)) {
            panel->PanelName = values.Name;
            changed = true;
        }
    }
    // A ploidy outside 1 to 10, such as 0 or 11, is ignored and the old one stays.
    if (values.Ploidy >= 1 && values.Ploidy <= 10 && values.Ploidy != panel->n_Ploidy) {
        panel->n_Ploidy = values.Ploidy;
        changed = true;
    }
    if (values.SnapShot) {
        // The bases must be compared before the copy below overwrites them.
        if (panel->PanelType != PanelType_SnapShot || std::memcmp(panel->Bases, values.Bases, sizeof values.Bases))
            changed = true;
        panel->PanelType = PanelType_SnapShot;
        std::memcpy(panel->Bases, values.Bases, sizeof panel->Bases);
    } else if (panel->PanelType == PanelType_SnapShot) {
        // Only a SNaPshot panel falls back to the fragment type when the box is off; a panel of
        // another type, such as HID, keeps it.
        panel->PanelType = PanelType_Fragment;
        changed = true;
    }
    if (changed) {
        m_editor.SetModified(true, false);
        m_editor.ShowInfo(true);
    }
}

// Needs a current marker, which EditClick has checked. A duplicate name is reported and skipped,
// while the remaining values are still taken over. Unlike the panel's values, these mark the panel
// as changed on every accepted dialog, without comparing old and new.
void ClPanelManagerLogic::EditMarkerValues()
{
    ClPanel *panel = m_currentPanel;
    ClLocus *marker = m_currentMarker;
    St_ModifyPanelValues values;
    values.MarkerMode = true;
    values.MayChange = CheckAccessRight(OpEditPanel, false);
    values.Name = marker->GetMarkerTitle();
    values.Repeat = marker->n_NucleotideRepeats;
    values.Lower = marker->LowerBoundary;
    values.Upper = marker->UpperBoundary;
    panel->GetLocusLimits(marker, values.LowLimit, values.HighLimit);
    values.Filter = marker->LocusFilter;
    if (!Dialogs.ModifyPanel || !Dialogs.ModifyPanel(values) || !values.MayChange)
        return;
    if (!values.Name.empty() && values.Name != marker->GetMarkerTitle()) {
        if (panel->FindLocus(values.Name, -1))
            ShowMessage("Marker '" + values.Name + "' already exists!", "Error", En_MsgIcon::Warning);
        else
            SetMarkerTitle(*marker, values.Name);
    }
    if (values.Repeat >= 1 && values.Repeat <= 6)
        marker->n_NucleotideRepeats = values.Repeat;
    // An empty or reversed range leaves both boundaries alone: 120 to 120 changes nothing.
    if (values.Lower < values.Upper) {
        marker->LowerBoundary = values.Lower;
        marker->UpperBoundary = values.Upper;
    }
    SetLocusFilter(*marker, values.Filter);
    // The loop passes over the edited marker again, which does no harm because the source is the
    // separate record in values.
    if (values.ApplyFilterToAll)
        for (ClLocus *other : panel->Loci.GetVector())
            SetLocusFilter(*other, values.Filter);
    m_editor.SetModified(true, true);
    m_editor.ShowInfo(false);
}

// Deletes the current marker if there is one, otherwise the whole panel. Marker deletion only
// marks the panel as changed, while panel deletion goes straight to the library.
void ClPanelManagerLogic::DeleteClick()
{
    if (!m_currentPanel || !CheckAccessRight(OpEditPanel, true))
        return;
    ClPanel *panel = m_currentPanel;
    if (ClLocus *marker = m_currentMarker) {
        if (!ConfirmWarning("You are going to delete the marker '" + marker->GetMarkerTitle() +
                        "' and all its alleles, continue anyway?"))
            return;
        // The order matters: the editor and the tree give up the marker before the panel deletes
        // it. The local pointer is needed because RemoveMarkerNode resets m_currentMarker.
        m_editor.SelectMarker(std::string());
        RemoveMarkerNode(panel, marker);
        panel->Loci.Delete(marker);
        m_editor.SetModified(true, true);
        return;
    }
    if (!ConfirmWarning("You are going to delete the panel '" + panel->GetPanelName() + "', continue anyway?"))
        return;
    // The panel's neighbour node takes the selection once the panel is gone.
    ClPanel *next = nullptr;
    // With panels A, B and C, deleting B selects C and deleting C selects B; a sole panel leaves
    // none. The neighbour must be found while the node is still in the list.
    for (size_t i = 0; i < m_panelNodes.size(); ++i)
        if (m_panelNodes[i].Panel == panel)
            next = i + 1 < m_panelNodes.size() ? m_panelNodes[i + 1].Panel : i > 0 ? m_panelNodes[i - 1].Panel : nullptr;
    // SetPanel clears the changed mark, so it is remembered here and put back if the library
    // refuses to delete.
    const bool modified = m_editor.IsModified();
    m_editor.SetPanel(nullptr);
    if (!m_library.DeletePanel(panel)) {
        m_editor.SetPanel(panel);
        if (modified)
            m_editor.SetModified(true, false);
        ShowMessage("Fail to delete panel", "Error", En_MsgIcon::Warning);
        return;
    }
    // These are reset before SelectNode, which would otherwise offer to save the deleted panel or
    // read its name.
    m_currentPanel = nullptr;
    m_currentMarker = nullptr;
    RemovePanelNode(panel);
    SelectNode(next, nullptr);
}

// Needs a current panel, which the callers check. The changed mark is cleared only after a
// successful save, so a failed one leaves the panel marked as unsaved.
bool ClPanelManagerLogic::SaveCurrentPanel()
{
    if (!m_library.SavePanel(m_currentPanel)) {
        ShowSaveFailure();
        return false;
    }
    m_editor.SetModified(false, false);
    return true;
}

void ClPanelManagerLogic::SaveClick()
{
    if (m_currentPanel && CheckAccessRight(OpEditPanel, true))
        SaveCurrentPanel();
}

void ClPanelManagerLogic::SaveWithSignalInfoClick()
{
    if (!m_currentPanel || !CheckAccessRight(OpEditPanel, true))
        return;
    if (!ConfirmWarning("This will also update the signal info in the panel, continue anyway?"))
        return;
    // The heights are stored first so that the save writes them.
    m_editor.UpdateBinHeights();
    SaveCurrentPanel();
}

void ClPanelManagerLogic::SaveAsNewPanelClick()
{
    if (!m_currentPanel || !CheckAccessRight(OpEditPanel, true))
        return;
    ClPanel *current = m_currentPanel;
    std::string name = current->GetPanelName();
    if (!InputQuery("Input Dialog", "New panel name", name) || name.empty())
        return;
    // Keeping the name means an ordinary save, and only if there is something to save.
    if (name == current->GetPanelName()) {
        if (m_editor.IsModified())
            SaveClick();
        return;
    }
    if (!CheckTypedPanelName(name))
        return;
    ClPanel *panel = m_library.CreatePanel(name);
    // If the library returned the open panel itself, copying its markers onto itself must not
    // happen.
    if (!panel || panel == current)
        return;
    panel->Loci.CopyFrom(current->Loci);
    if (!m_library.SavePanel(panel))
        ShowSaveFailure();
    // The edits now belong to the new panel, so the old one is read again from its file. This also
    // clears the changed mark, so the selection below does not ask to save the old panel.
    ReloadPanel(current);
    AddPanelNode(panel);
    SelectNode(panel, nullptr);
}

void ClPanelManagerLogic::ReloadClick()
{
    if (!m_currentPanel)
        return;
    if (m_editor.IsModified() &&
        !ConfirmWarning("Panel '" + m_currentPanel->GetPanelName() + "' has been changed, continue anyway?"))
        return;
    ReloadPanel(m_currentPanel);
}

// Returns whether the reread succeeded. A panel on display is taken out of the editor first,
// because its markers are replaced, and is shown again even after a failed reread.
bool ClPanelManagerLogic::ReloadPanel(ClPanel *panel)
{
    if (!m_hasPanelsRoot || !panel)
        return false;
    const bool shown = panel == m_currentPanel;
    if (shown)
        m_editor.SetPanel(nullptr);
    const bool reread = m_library.ReloadPanel(panel);
    // The reread replaces every marker; the old ones are gone either way.
    AddPanelNode(panel);
    if (shown) {
        m_editor.SetPanel(panel);
        // AddPanelNode has already dropped this pointer if the panel no longer holds the marker,
        // so the title is read only from one that is still there.
        if (m_currentMarker)
            m_editor.SelectMarker(m_currentMarker->GetMarkerTitle());
    }
    return reread;
}

// Imports file by file; one that fails is reported and the rest go on. The result is false only if
// no file was chosen, so true does not mean that a panel came in.
bool ClPanelManagerLogic::ImportPanels(const std::string &startFolder)
{
    const std::vector<std::string> files =
        Dialogs.ChoosePanelFiles ? Dialogs.ChoosePanelFiles(startFolder) : std::vector<std::string>();
    if (files.empty())
        return false;
    ClPanel *last = nullptr;
    for (const std::string &file : files) {
        ClPanel *panel = m_library.ImportPanelFile(file);
        if (!panel) {
            ShowMessage("Cannot import panel file: " + file, "Error", En_MsgIcon::Warning);
            continue;
        }
        // Selecting the panel that is already current does not reload it, so the editor gets it
        // again here.
        if (panel == m_currentPanel)
            m_editor.SetPanel(panel);
        AddPanelNode(panel);
        SelectNode(panel, nullptr);
        last = panel;
    }
    // If every import failed, last is null and no node is found.
    if (St_PanelNode *node = FindPanelNode(last))
        node->Expanded = true;
    return true;
}

void ClPanelManagerLogic::ImportPanelsClick()
{
    if (CheckAccessRight(OpEditPanel, true))
        ImportPanels();
}

void ClPanelManagerLogic::ImportPredefinedPanelsClick()
{
    if (CheckAccessRight(OpEditPanel, true))
        ImportPanels(ProgramFolder() + "/MLPA_Panel");
}

void ClPanelManagerLogic::ImportGeneMapperClick()
{
    if (!CheckAccessRight(OpEditPanel, true) || !Dialogs.ImportGeneMapper)
        return;
    // No value ends the command without a change; otherwise only the records marked as selected
    // are taken.
    const std::optional<std::vector<GMPanel>> records = Dialogs.ImportGeneMapper();
    if (!records)
        return;
    for (const GMPanel &record : *records)
        if (record.Selected)
            AddGeneMapperPanel(record);
}

// Returns null if the library gives no panel. The record's name is cleaned by ImportedPanelName
// instead of being refused, since nobody typed it here.
ClPanel *ClPanelManagerLogic::AddGeneMapperPanel(const GMPanel &record)
{
    ClPanel *panel = m_library.CreatePanel(ImportedPanelName(record.Name));
    if (!panel)
        return nullptr;
    // The conversion rewrites a panel that may be open, so the selection is emptied first.
    // Selecting nothing detaches the editor without asking about saving.
    if (m_selPanel == panel || m_currentPanel == panel)
        SelectNode(nullptr, nullptr);
    // The name the library settled on stays, so that no two panels share one.
    const std::string name = panel->GetPanelName();
    GMPanelToPanel(record, *panel);
    panel->PanelName = name;
    if (!m_library.SavePanel(panel))
        ShowSaveFailure();
    // The node is refreshed only now, when the converted markers are in the panel.
    AddPanelNode(panel);
    SelectNode(panel, nullptr);
    return panel;
}

void ClPanelManagerLogic::ExportPanelClick()
{
    if (m_currentPanel)
        ExportPanelFile(*m_currentPanel);
}

void ClPanelManagerLogic::ExportProjectPanelClick()
{
    // The first sample's panel stands for the whole project.
    const ClPanel *panel = m_samples && m_samples->GetCount() > 0 ? m_samples->GetItem(0)->Panel : nullptr;
    if (!panel)
        ShowMessage("No panel can be export!", "Error", En_MsgIcon::Warning);
    else
        ExportPanelFile(*panel);
}

void ClPanelManagerLogic::ExportPanelFile(const ClPanel &panel)
{
    const std::string path = Dialogs.ChooseExportFile ? Dialogs.ChooseExportFile(panel.GetPanelName()) : std::string();
    // An empty path means that no file was chosen and ends the export silently.
    if (!path.empty() && !SavePanelXml(panel, path))
        ShowSaveFailure();
}

// Carries the values into the form and back. They are written only after the dialog is accepted,
// so a cancelled dialog leaves the caller's record untouched. MarkerMode picks the same half of
// the record both ways.
bool EditValuesInModifyPanelForm(St_ModifyPanelValues &values)
{
    ClModifyPanelForm form(values.MayChange);
    if (values.MarkerMode)
        form.SetMarkerValues(values.Name, values.Repeat, values.Lower, values.Upper, values.LowLimit,
                             values.HighLimit, values.Filter);
    else
        form.SetPanelValues(values.Name, values.Ploidy, values.SnapShot, values.Bases);
    if (!ShowModifyPanelDialog(form))
        return false;
    if (values.MarkerMode) {
        values.Name = form.MarkerName;
        values.Repeat = form.RepeatUnit;
        values.Lower = form.LowerBoundary;
        values.Upper = form.UpperBoundary;
        values.Filter = form.Filter;
        values.ApplyFilterToAll = form.IsApplyToAll();
    } else {
        values.Name = form.PanelName;
        values.Ploidy = form.Ploidy;
        values.SnapShot = form.SnapShot;
        std::memcpy(values.Bases, form.Bases, sizeof values.Bases);
    }
    return true;
}
