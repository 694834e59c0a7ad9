#pragma once
// The state of a panel editor shared by its chart, its bin table and its
// commands: the panel and dye shown, the current marker, the selected bin,
// the bins of the last range, the element under the pointer, the editing
// mode, the modified flag, the owner's notifications and the undo of the last
// drag. No widgets.

#include <cstdint>
#include <functional>
#include <vector>

class ClLocus;
class ClPanel;
struct St_Allele;

// The range check of every panel editor and of the bin dialog: while on,
// edits keep markers and bins clear of their neighbours. On at program
// start, never saved.
bool PanelRangeCheck();
void SetPanelRangeCheck(bool on);

enum class En_PanelEditMode : uint8_t { None = 0, Edit = 1, Range = 2 };

// What a press would drag.
enum class En_PanelDragKind : uint8_t { Nothing = 0, Move = 1, Edge = 2, NewBin = 3, Scale = 4 };

// A rectangle in chart pixels; empty when Right <= Left.
struct St_PixelRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool HasWidth() const { return Right > Left; }
};

class ClPanelEditState {
public:
    ClPanelEditState() = default;
    ClPanelEditState(const ClPanelEditState &) = delete;
    ClPanelEditState &operator=(const ClPanelEditState &) = delete;

    // The panel shown (not owned), or none. Showing a panel forgets the
    // current marker, the selected bin, the range, the pointer's elements and
    // the drag undo, and clears the modified flag.
    ClPanel *GetPanel() const { return Panel; }
    void SetPanel(ClPanel *panel);

    // Dye shown and the samples' dye count (set by the chart).
    int Dye = 0;
    int DyeCount = 0;

    // The marker chosen in the panel manager: only its bins are active.
    ClLocus *CurrentMarker = nullptr;
    // The bin selected in chart or table.
    St_Allele *SelectedBin = nullptr;

    // Range selection: the rectangle in pixels, its ends in bp, and the bins
    // inside the last finished range.
    St_PixelRect Range;
    double RangeFrom = 0;
    double RangeTo = 0;
    std::vector<St_Allele *> SelectedBins;
    bool HasRange() const { return Range.HasWidth(); }
    // Empties the rectangle and the range's bins.
    void ClearRange();

    En_PanelEditMode Mode = En_PanelEditMode::None;

    // Under the pointer after the last hit test: any marker whose box is
    // hit, the same when active, and the active bin hit.
    ClLocus *MarkerUnderPointer = nullptr;
    ClLocus *ActiveMarkerUnderPointer = nullptr;
    St_Allele *BinUnderPointer = nullptr;
    // Pixel X of the last press on the chart; -1 after a press on the table.
    int PressX = -1;
    // Top-axis position of the press (bp).
    double PressPosition = 0;

    // A marker or bin is active when there is no current marker or it
    // belongs to the current marker.
    bool IsActive(const ClLocus *marker) const;
    bool IsActive(const St_Allele *bin) const;

    // Raised after a marker was added, changed, renamed or removed; a
    // removed marker is passed as an identity only.
    std::function<void(ClLocus *marker)> OnMarkerChanged;
    // A double-click on the box of an inactive marker.
    std::function<void(ClLocus *marker)> OnMarkerClicked;
    // The modified flag was set or cleared; refresh asks for a full repaint.
    std::function<void(bool modified, bool refresh)> OnModifiedChanged;
    // The selected bin changed (the table follows, the chart repaints).
    std::function<void(St_Allele *bin)> OnBinSelected;
    // The editing mode changed (the title's colour follows).
    std::function<void(En_PanelEditMode mode)> OnModeChanged;
    // Raised by ForgetMarker and ForgetBin: what was laid out for
    // hit-testing may show the element; the chart logic installs it.
    std::function<void()> OnForget;

    bool IsModified() const { return Modified; }
    void SetModified(bool modified, bool refresh);
    void MarkerChanged(ClLocus *marker);
    void SelectBin(St_Allele *bin);

    // Before a marker or bin is deleted: every reference to it (and, for a
    // marker, to its bins) goes, including the drag undo.
    void ForgetMarker(const ClLocus *marker);
    void ForgetBin(const St_Allele *bin);

    // Undo of the last drag: the bounds of the dragged marker and of its bins
    // as they were when the drag started.
    void RecordDragStart(ClLocus *marker);
    bool CanUndoDrag() const;
    // Restores the recorded bounds when the marker and all recorded bins are
    // still in the panel, marks the panel modified and raises
    // OnMarkerChanged; false, changing nothing, otherwise.
    bool UndoDrag();
    void ForgetDragUndo();

private:
    struct St_BinBounds {
        St_Allele *Bin = nullptr;
        float Size = 0;
        float DefSize = 0;
        float Left = 0;
        float Right = 0;
    };
    struct St_DragUndo {
        ClLocus *Marker = nullptr;
        float Lower = 0;
        float Upper = 0;
        std::vector<St_BinBounds> Bins;
    };

    bool HoldsMarker(const ClLocus *marker) const;

    ClPanel *Panel = nullptr;
    bool Modified = false;
    St_DragUndo Undo;
};
