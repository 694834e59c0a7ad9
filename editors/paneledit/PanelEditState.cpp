/*
 * Holds what the panel editor is working on: the panel, its current marker and bin, the items
 * under the pointer, the range, and a one-step undo of a drag. The markers and bins are raw
 * pointers into the panel, so ForgetMarker and ForgetBin must run before such an item is
 * destroyed. RecordDragStart saves the bounds that UndoDrag later writes back, and changes are
 * reported through optional callbacks.
 */
#include "editors/paneledit/PanelEditState.h"

#include "panels/model/Panel.h"

#include <algorithm>

namespace {
// One setting for the whole process, not one per editor state.
bool RangeCheckOn = true;
} // namespace

bool PanelRangeCheck()
{
    return RangeCheckOn;
}

void SetPanelRangeCheck(bool on)
{
    RangeCheckOn = on;
}

void ClPanelEditState::SetPanel(ClPanel *panel)
{
    Panel = panel;
    CurrentMarker = nullptr;
    SelectedBin = nullptr;
    ClearRange();
    MarkerUnderPointer = nullptr;
    ActiveMarkerUnderPointer = nullptr;
    BinUnderPointer = nullptr;
    ForgetDragUndo();
    // Comes last so that the callback sees the new panel with nothing left over from the old one.
    SetModified(false, false);
}

void ClPanelEditState::ClearRange()
{
    Range = {};
    SelectedBins.clear();
}

bool ClPanelEditState::IsActive(const ClLocus *marker) const
{
    // With no current marker, every marker counts as active.
    return !CurrentMarker || marker == CurrentMarker;
}

bool ClPanelEditState::IsActive(const St_Allele *bin) const
{
    return bin && IsActive(bin->Locus);
}

void ClPanelEditState::SetModified(bool modified, bool refresh)
{
    Modified = modified;
    if (OnModifiedChanged)
        OnModifiedChanged(modified, refresh);
}

void ClPanelEditState::MarkerChanged(ClLocus *marker)
{
    if (OnMarkerChanged)
        OnMarkerChanged(marker);
}

void ClPanelEditState::SelectBin(St_Allele *bin)
{
    SelectedBin = bin;
    if (OnBinSelected)
        OnBinSelected(bin);
}

void ClPanelEditState::ForgetMarker(const ClLocus *marker)
{
    if (!marker)
        return;
    // Called while the pointers are still set, and again for each bin through ForgetBin.
    if (OnForget)
        OnForget();
    if (CurrentMarker == marker)
        CurrentMarker = nullptr;
    if (MarkerUnderPointer == marker)
        MarkerUnderPointer = nullptr;
    if (ActiveMarkerUnderPointer == marker)
        ActiveMarkerUnderPointer = nullptr;
    // Reads the marker's bins, so the marker must still be intact here.
    for (int i = 0; i < marker->GetCount(); ++i)
        ForgetBin(marker->GetItem(i));
    if (Undo.Marker == marker)
        ForgetDragUndo();
}

void ClPanelEditState::ForgetBin(const St_Allele *bin)
{
    if (!bin)
        return;
    if (OnForget)
        OnForget();
    if (SelectedBin == bin)
        SelectedBin = nullptr;
    if (BinUnderPointer == bin)
        BinUnderPointer = nullptr;
    std::erase(SelectedBins, bin);
    // One lost bin discards the whole undo, as a partial restore would leave the marker
    // inconsistent.
    if (std::any_of(Undo.Bins.begin(), Undo.Bins.end(), [bin](const St_BinBounds &b) { return b.Bin == bin; }))
        ForgetDragUndo();
}

void ClPanelEditState::RecordDragStart(ClLocus *marker)
{
    // A null marker therefore leaves nothing to undo.
    ForgetDragUndo();
    if (!marker)
        return;
    Undo.Marker = marker;
    Undo.Lower = marker->LowerBoundary;
    Undo.Upper = marker->UpperBoundary;
    for (int i = 0; i < marker->GetCount(); ++i) {
        St_Allele *bin = marker->GetItem(i);
        Undo.Bins.push_back({bin, bin->Size, bin->DefSize, bin->Left_Binning, bin->Right_Binning});
    }
}

bool ClPanelEditState::CanUndoDrag() const
{
    // The panel is searched first, so the marker's bins are looked up only once it is known to be
    // there.
    if (!Undo.Marker || !HoldsMarker(Undo.Marker))
        return false;
    // Bins added since the drag don't prevent the undo and keep their bounds; a marker recorded
    // without bins passes.
    return std::all_of(Undo.Bins.begin(), Undo.Bins.end(),
                       [this](const St_BinBounds &b) { return Undo.Marker->IndexOf(b.Bin) >= 0; });
}

bool ClPanelEditState::UndoDrag()
{
    if (!CanUndoDrag())
        return false;
    ClLocus *marker = Undo.Marker;
    for (const St_BinBounds &b : Undo.Bins) {
        b.Bin->Size = b.Size;
        b.Bin->DefSize = b.DefSize;
        b.Bin->Left_Binning = b.Left;
        b.Bin->Right_Binning = b.Right;
    }
    marker->LowerBoundary = Undo.Lower;
    marker->UpperBoundary = Undo.Upper;
    ForgetDragUndo();
    // Undoing counts as a modification too; the flag's earlier value isn't restored.
    SetModified(true, true);
    MarkerChanged(marker);
    return true;
}

void ClPanelEditState::ForgetDragUndo()
{
    Undo = {};
}

bool ClPanelEditState::HoldsMarker(const ClLocus *marker) const
{
    return Panel && Panel->Loci.IndexOf(marker) >= 0;
}
