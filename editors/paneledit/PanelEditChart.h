#pragma once
// The panel editor's chart without widgets: the markers of the shown dye as
// boxes above the plot, their bins as boxes inside it and their labels under
// it, the range rectangle, all recorded for hit-testing; fitting the view to
// the panel or a marker; the title and information texts; and the mouse
// editing: modes by Shift and Ctrl, the hit test, press, move and release
// with the neighbours' limits, range selection and the context menu's items.
// The chart is reached through IPanelEditChartHost.

#include "editors/paneledit/PanelEditState.h"
#include "views/allele/AlleleOverlay.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class En_PanelCursor { Default, Cross, HorizontalResize };

// The context-menu commands and the toolbar's adjustments.
enum class En_PanelEditCommand {
    EditBin,
    InsertBin,
    CreateMarker,
    EditMarker,
    AdjustMarker,
    ChangeMarker,
    UpdateAlleles,
    SetAsControl,
    DeleteBin,
    DeleteMarker,
    DeleteAlleles,
    SetValueToColumn,
};

// What the chart logic needs of the chart it draws on.
class IPanelEditChartHost {
public:
    virtual ~IPanelEditChartHost() = default;
    virtual St_SurfaceRect GetPlotRect() const = 0;
    virtual void GetTopAxis(double &min, double &max) const = 0;
    virtual void SetTopAxis(double min, double max) = 0;
    virtual void GetBottomAxis(double &min, double &max) const = 0;
    virtual int GetChartHeight() const = 0;
    virtual void SetBottomMarginPercent(int percent) = 0;
    virtual bool IsGelMode() const = 0;
    virtual bool HasSamples() const = 0;
    virtual void AutoScaleY() = 0;
    // Makes the dye shown without rebuilding the series.
    virtual void SwitchDye(int dye) = 0;
    virtual void RebuildSeries() = 0;
    virtual void Repaint() = 0;
    // Only the range rectangle changed.
    virtual void RepaintRange() = 0;
    // Stops (true) or restores the chart's own zoom and scroll by the mouse.
    virtual void CancelChartMouse(bool cancel) = 0;
    virtual void SetCursor(En_PanelCursor cursor) = 0;
    // The bin table is filled again, selecting the bin (none: no selection).
    virtual void FillBinTable(St_Allele *select) = 0;
    virtual void ShowInfoText(const std::string &text) = 0;
};

class ClPanelEditChart {
public:
    struct St_LocusBox {
        ClLocus *Locus = nullptr;
        St_PixelRect Rect;
        bool Active = false;
    };
    struct St_AlleleBox {
        St_Allele *Bin = nullptr;
        St_PixelRect Rect;
        bool Active = false;
    };

    // Which items the context menu shows; each is enabled exactly when shown,
    // except "Set Value to Column", which the bin table enables.
    struct St_MenuItems {
        bool EditBin = false, InsertBin = false, CreateMarker = false, EditMarker = false, AdjustMarker = false,
             ChangeMarker = false, UpdateAlleles = false, SetAsControl = false, DeleteBin = false,
             DeleteMarker = false, DeleteAlleles = false;
        bool SetValueToColumnEnabled = false;
        std::string SetAsControlCaption = "&Set As Control";
    };

    // Offers a drawn bin to the bin dialog; the bin put into the panel, or none.
    using TInsertBinHook =
        std::function<St_Allele *(ClPanel *panel, float size, float left, float right, int dye)>;

    enum class En_Button { Left, Right, Middle };
    enum class En_Track { Move, LeftDown, RightDown };

    ClPanelEditChart(IPanelEditChartHost &host, ClPanelEditState &state);
    ~ClPanelEditChart();
    ClPanelEditChart(const ClPanelEditChart &) = delete;
    ClPanelEditChart &operator=(const ClPanelEditChart &) = delete;

    ClPanelEditState &State() { return EditState; }
    const ClPanelEditState &State() const { return EditState; }

    // Commands of the menu and of double-clicks, run by the owner.
    std::function<void(En_PanelEditCommand command)> OnCommand;
    TInsertBinHook InsertBin;

    // ---- operations of the panel manager ----
    // Forgets panel, marker, selection and modes (the samples' dye count changed).
    void ResetForDyeCount(int dyeCount);
    void SetPanel(ClPanel *panel);
    // Exact (case-sensitive) name; empty: no current marker.
    void SelectMarker(const std::string &name, bool mouseHeld = false);
    void SelectBin(St_Allele *bin);
    void SetModified(bool modified, bool refresh);
    // True: the panel's information, false: the current marker's; the pane
    // keeps its text when there is nothing to show.
    void ShowInfo(bool panelInfo);
    void FitToPanel();

    std::string TitleText() const;
    // Red while edit or range mode is on.
    bool TitleAlert() const { return EditState.Mode != En_PanelEditMode::None; }
    // The information texts; false when there is no panel or no current marker.
    bool PanelInfoText(std::string &text) const;
    bool MarkerInfoText(std::string &text) const;

    // ---- painting ----
    // The range (copy mode), bin boxes, marker boxes and bin labels of one
    // paint, in pixels; records the boxes for hit-testing.
    void BuildOverlay(const ITextMetrics &metrics, TOverlayList &out);
    // The range rectangle while it is being drawn (the rubber band).
    void BuildRangeBand(TOverlayList &out) const;
    const std::vector<St_LocusBox> &LocusBoxes() const { return MarkerBoxes; }
    const std::vector<St_AlleleBox> &AlleleBoxes() const { return BinBoxes; }

    // ---- keys and mouse ----
    void KeyDown(bool shift, bool control);
    void KeyUp(bool shift, bool control);
    void SetEditMode(bool on);
    void SetRangeMode(bool on);
    // The hit test of a pointer event before the chart handles it.
    void Track(int x, int y, En_Track kind);
    void MouseDown(En_Button button, bool doubleClick, int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(En_Button button, int x, int y);
    // A press on the bin table: no marker under the pointer, no press X, the
    // menu pops up, "Set Value to Column" as the table allows.
    void TablePressed(bool canApplyToAll);
    // Zoom undone: without samples the view fits the panel.
    void UndoZoom();

    bool HasRange() const { return EditState.HasRange(); }
    void KeepRange(bool keep);
    St_MenuItems MenuItems() const;
    // Whether a right-button release may open the context menu now.
    bool AutoPopup() const { return Popup; }
    // Undo of the last drag; false when there is nothing to undo.
    bool UndoDrag();

    En_PanelDragKind DragKind() const { return Drag; }
    bool IsDragging() const { return Dragging; }
    bool IsRangeSelecting() const { return RangeSelecting; }
    // The bin being drawn in gel-image mode, or none.
    const St_Allele *NewBin() const { return DrawnBin.get(); }
    // Top-axis position of a pixel X.
    double PositionOf(int x) const;

private:
    struct St_Axis;
    St_Axis TopAxis() const;
    void DrawBinBoxes(const St_Axis &axis, TOverlayList &out);
    void DrawMarkerBoxes(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out);
    void DrawBinLabels(const ITextMetrics &metrics, TOverlayList &out) const;
    // Sets the mode, tells the owner, and stops (or restores) the chart's own mouse handling.
    void EnterMode(En_PanelEditMode mode);
    void StartDrag();
    void EndDrag();
    void StartRange();
    void FinishRange();
    bool DragBy(int x, double delta);
    bool MoveMarker(ClLocus *marker, double delta);
    bool MoveBin(St_Allele *bin, double delta);
    bool DragMarkerEdge(ClLocus *marker, double delta);
    bool DragBinEdge(St_Allele *bin, double delta);
    bool DrawNewBin(int x);
    bool ScaleMarker(ClLocus *marker, double delta);
    bool IsClick(int x, int y) const;
    void Command(En_PanelEditCommand command);

    IPanelEditChartHost &Host;
    ClPanelEditState &EditState;

    En_PanelDragKind Drag = En_PanelDragKind::Nothing;
    bool Dragging = false;
    bool RangeSelecting = false;
    bool LeftEdge = false;
    bool MouseIsDown = false;
    int PressY = 0;
    int LastMouseX = 0;
    bool Popup = true;
    bool ApplyToColumn = false;
    std::unique_ptr<St_Allele> DrawnBin;
    std::vector<St_LocusBox> MarkerBoxes;
    std::vector<St_AlleleBox> BinBoxes;
};
