/*
 * Draws the markers and bins of one dye over a chart and lets the user edit them with the mouse.
 * Painting turns base pairs into pixels and leaves hit boxes in MarkerBoxes and BinBoxes; Track
 * compares the pointer with those boxes and sets the kind of drag. MouseDown then starts a drag or
 * a range selection, MouseMove applies it step by step and MouseUp finishes it. Selection, mode
 * and range live in EditState, and the chart is reached only through Host. Without a paint there
 * are no boxes, so nothing can be hit.
 */
#include "editors/paneledit/PanelEditChart.h"

#include "analysis/text/TextConvert.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "security/core/AccessRights.h"
#include "settings/FragConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const TColorValue Lime = MakeColor(0, 255, 0);
const TColorValue White = MakeColor(255, 255, 255);
constexpr int BinLabelHeight = 16;

St_OverlayItem Hatch(const St_PixelRect &r, TColorValue pen)
{
    St_OverlayItem item;
    item.Kind = St_OverlayItem::Hatch;
    item.X1 = r.Left;
    item.Y1 = r.Top;
    item.X2 = r.Right;
    item.Y2 = r.Bottom;
    item.Pen = pen;
    item.Filled = false;
    return item;
}

// Strict on all four sides: a point on the frame of the plot counts as outside.
bool Inside(const St_SurfaceRect &plot, int x, int y)
{
    return x > plot.Left && x < plot.Right() && y > plot.Top && y < plot.Bottom();
}

} // namespace

// The horizontal mapping of one paint or one mouse event.
struct ClPanelEditChart::St_Axis {
    St_SurfaceRect Plot;
    double Min = 0;
    double Max = 0;
    // PixelsPerBp divides by the span, so callers test this first.
    bool Drawable() const { return Max - Min >= 0.001; }
    double PixelsPerBp() const { return Plot.Width / (Max - Min); }
    // With Min 100, Max 200, a width of 500 and Left 40 there are 5 pixels per bp, so 150.3 gives
    // int(251.5) + 40 = 291.
    int Pixel(double x) const { return int((x - Min) * PixelsPerBp()) + Plot.Left; }
};

// The callback captures this chart, which ties EditState to the chart's lifetime until the
// destructor clears it.
ClPanelEditChart::ClPanelEditChart(IPanelEditChartHost &host, ClPanelEditState &state) : Host(host), EditState(state)
{
    // Boxes of deleted elements are never hit-tested: they go until the next paint.
    EditState.OnForget = [this] {
        MarkerBoxes.clear();
        BinBoxes.clear();
    };
}

// EditState is only referenced here and can outlive the chart; a callback left in it would then
// reach a destroyed object.
ClPanelEditChart::~ClPanelEditChart()
{
    EditState.OnForget = nullptr;
}

ClPanelEditChart::St_Axis ClPanelEditChart::TopAxis() const
{
    St_Axis axis;
    axis.Plot = Host.GetPlotRect();
    Host.GetTopAxis(axis.Min, axis.Max);
    return axis;
}

// The inverse of St_Axis::Pixel without its rounding. With an axis of 100 to 200 over 500 pixels
// from Left 40, x = 290 gives 100 + 250 * 100 / 500 = 150. A plot without width returns the axis
// start instead of dividing by zero.
double ClPanelEditChart::PositionOf(int x) const
{
    const St_Axis axis = TopAxis();
    if (axis.Plot.Width <= 0)
        return axis.Min;
    return axis.Min + double(x - axis.Plot.Left) * (axis.Max - axis.Min) / axis.Plot.Width;
}

// ---- operations of the panel manager ----

void ClPanelEditChart::ResetForDyeCount(int dyeCount)
{
    EditState.DyeCount = dyeCount;
    // Dyes count from 0, so with a dyeCount of 4 the last valid index is 3 and a current dye of 4
    // falls back to 0.
    if (EditState.Dye >= dyeCount)
        EditState.Dye = 0;
    // A running drag is dropped here without EndDrag, so a half-drawn bin is discarded and not
    // inserted.
    Dragging = false;
    RangeSelecting = false;
    Drag = En_PanelDragKind::Nothing;
    DrawnBin.reset();
    MarkerBoxes.clear();
    BinBoxes.clear();
    EditState.SetPanel(nullptr);
    // OnModeChanged is called only when the mode really changes.
    if (EditState.Mode != En_PanelEditMode::None) {
        EditState.Mode = En_PanelEditMode::None;
        if (EditState.OnModeChanged)
            EditState.OnModeChanged(EditState.Mode);
    }
    Host.CancelChartMouse(false);
}

// Drags and boxes refer to elements of the old panel, so they go before the new one is set.
// FitToPanel reads the panel from EditState and must therefore come after that.
void ClPanelEditChart::SetPanel(ClPanel *panel)
{
    Dragging = false;
    RangeSelecting = false;
    DrawnBin.reset();
    MarkerBoxes.clear();
    BinBoxes.clear();
    EditState.SetPanel(panel);
    ShowInfo(true);
    FitToPanel();
    Host.FillBinTable(nullptr);
}

// Selects the first marker with this title, switching the dye if needed. An empty or unknown name
// leaves no marker selected.
void ClPanelEditChart::SelectMarker(const std::string &name, bool mouseHeld)
{
    EditState.CurrentMarker = nullptr;
    bool dyeSwitched = false;
    ClPanel *panel = EditState.GetPanel();
    if (panel && !name.empty()) {
        for (ClLocus *marker : panel->Loci.GetVector()) {
            if (name != marker->GetMarkerTitle())
                continue;
            // A marker whose dye lies beyond the current dye count cannot be displayed: the user
            // gets a warning and CurrentMarker stays null.
            if (marker->DyeIndex < EditState.DyeCount) {
                if (marker->DyeIndex != EditState.Dye) {
                    EditState.Dye = marker->DyeIndex;
                    Host.SwitchDye(marker->DyeIndex);
                    dyeSwitched = true;
                }
                EditState.CurrentMarker = marker;
            } else {
                ShowMessage("The marker cannot be view with " + std::to_string(EditState.DyeCount) +
                                " color samples!",
                            "Error", En_MsgIcon::Warning);
            }
            break;
        }
    }
    ClLocus *current = EditState.CurrentMarker;
    // While the mouse is held the axis keeps its place, so the chart does not move under the
    // pointer. Otherwise the marker is shown with 5 bp on each side: 120 to 160 gives an axis of
    // 115 to 165.
    if (!mouseHeld && current) {
        float lower = 0;
        float upper = 0;
        current->GetRange(lower, upper);
        Host.SetTopAxis(lower - 5.0, upper + 5.0);
    }
    ShowInfo(false);
    if (dyeSwitched)
        Host.RebuildSeries();
    else
        Host.FillBinTable(nullptr);
    // Selects the marker's first bin, or clears the selection when there is no marker or it has no
    // bins.
    SelectBin(current && current->GetCount() > 0 ? current->GetItem(0) : nullptr);
}

void ClPanelEditChart::SelectBin(St_Allele *bin)
{
    EditState.SelectBin(bin);
    Host.Repaint();
}

void ClPanelEditChart::SetModified(bool modified, bool refresh)
{
    EditState.SetModified(modified, refresh);
}

std::string ClPanelEditChart::TitleText() const
{
    const ClPanel *panel = EditState.GetPanel();
    if (!panel)
        return "Panel";
    return EditState.IsModified() ? panel->PanelName + " *" : panel->PanelName;
}

bool ClPanelEditChart::PanelInfoText(std::string &text) const
{
    const ClPanel *panel = EditState.GetPanel();
    if (!panel)
        return false;
    text = "[Panel Name]: " + panel->PanelName + "\n[Ploidy]: " + std::to_string(panel->n_Ploidy);
    return true;
}

bool ClPanelEditChart::MarkerInfoText(std::string &text) const
{
    const ClLocus *marker = EditState.CurrentMarker;
    if (!marker)
        return false;
    char boundary[64];
    std::snprintf(boundary, sizeof boundary, "%.1f - %.1f", double(marker->LowerBoundary),
                  double(marker->UpperBoundary));
    text = "[Maker Title]: " + marker->GetMarkerTitle() +
           "\n[NucleotideRepeats]: " + std::to_string(marker->n_NucleotideRepeats) + "\n[Boundary]: " + boundary;
    return true;
}

// Without a panel or marker to describe, the host is not called and the text it already shows
// stays.
void ClPanelEditChart::ShowInfo(bool panelInfo)
{
    std::string text;
    if (panelInfo ? PanelInfoText(text) : MarkerInfoText(text))
        Host.ShowInfoText(text);
}

void ClPanelEditChart::FitToPanel()
{
    ClPanel *panel = EditState.GetPanel();
    if (!panel) {
        Host.Repaint();
        return;
    }
    // The limits start the wrong way round, so if the current dye has no markers the test below
    // fails and the axis is left as it was. Markers at 100 to 150 and 180 to 240 give an axis of
    // 85 to 255.
    float smallest = 1000000.0f;
    float largest = 0.0f;
    for (ClLocus *marker : panel->Loci.GetVector()) {
        if (marker->DyeIndex != EditState.Dye)
            continue;
        float lower = 0;
        float upper = 0;
        marker->GetRange(lower, upper);
        smallest = std::min(smallest, lower);
        largest = std::max(largest, upper);
    }
    if (smallest < largest)
        Host.SetTopAxis(smallest - 15.0, largest + 15.0);
    Host.AutoScaleY();
    Host.Repaint();
}

// ---- painting ----

void ClPanelEditChart::BuildOverlay(const ITextMetrics &metrics, TOverlayList &out)
{
    // A range still being selected is left to BuildRangeBand, so it is not drawn twice.
    if (EditState.HasRange() && !RangeSelecting)
        out.push_back(Hatch(EditState.Range, OverlayColors::Aqua));
    const St_Axis axis = TopAxis();
    // Cleared before the early return, so boxes from an earlier paint cannot be hit when nothing
    // is drawn now.
    MarkerBoxes.clear();
    BinBoxes.clear();
    if (!EditState.GetPanel() || !axis.Drawable() || axis.Plot.Width < 1)
        return;
    // The list is in drawing order: bins first, then marker boxes, then labels on top.
    DrawBinBoxes(axis, out);
    St_OverlayGeometry g;
    g.Plot = axis.Plot;
    g.AxisMin = axis.Min;
    g.AxisMax = axis.Max;
    g.ChartHeight = Host.GetChartHeight();
    DrawMarkerBoxes(g, metrics, out);
    DrawBinLabels(metrics, out);
}

// Contributes only while the mouse is selecting, which lets the band follow the pointer through
// RepaintRange; a finished range belongs to BuildOverlay.
void ClPanelEditChart::BuildRangeBand(TOverlayList &out) const
{
    if (RangeSelecting && EditState.HasRange())
        out.push_back(Hatch(EditState.Range, Host.IsGelMode() ? OverlayColors::Aqua : OverlayColors::Red));
}

void ClPanelEditChart::DrawBinBoxes(const St_Axis &axis, TOverlayList &out)
{
    const St_SurfaceRect &plot = axis.Plot;
    const double perBp = axis.PixelsPerBp();
    const bool gel = Host.IsGelMode();
    // Outside gel mode a bin is a bar half a bp wide and at least 2 pixels: 10 pixels per bp give
    // 5. The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // does not allow.
    const int narrow = std::clamp(int(perBp * 0.5), 2, std::max(2, plot.Width));
    const int narrowHalf = narrow / 2;
    std::vector<St_Allele *> bins;
    // The bin being drawn belongs to no marker yet, so it is added by hand.
    if (DrawnBin)
        bins.push_back(DrawnBin.get());
    for (ClLocus *marker : EditState.GetPanel()->Loci.GetVector()) {
        if (marker->DyeIndex != EditState.Dye)
            continue;
        for (St_Allele *bin : marker->GetVector())
            if (bin->Size >= axis.Min && bin->Size <= axis.Max)
                bins.push_back(bin);
    }
    const St_Allele *dragged = Dragging ? EditState.BinUnderPointer : nullptr;
    for (St_Allele *bin : bins) {
        const bool isNew = bin == DrawnBin.get();
        int width = narrow;
        int leftExtent = narrowHalf;
        // Here the real window counts: halves of 0.5 and 0.7 bp at 10 pixels per bp give a width
        // of 12 with 5 pixels left of the centre.
        if (gel || isNew) {
            width = int((bin->Left_Binning + bin->Right_Binning) * perBp);
            leftExtent = int(bin->Left_Binning * perBp);
            // A window wider than the plot is cut to the plot's width with its left share kept:
            // width 2000, left 800 and plot 500 give left 200. The 64-bit product prevents an
            // overflow at high zoom.
            if (width >= 4 && width > plot.Width) {
                leftExtent = int(int64_t(leftExtent) * plot.Width / width);
                width = plot.Width;
            } else if (width < 4) {
                // Widens a tiny window to 4 pixels in proportion, so that it can be seen: width 2
                // with 1 on the left becomes 4 with 2. A width of 0 is centred.
                leftExtent = width <= 0 ? 2 : leftExtent * 4 / width;
                width = 4;
            }
        }
        const int left = axis.Pixel(bin->Size) - leftExtent;
        const int right = left + width;
        const bool selected = bin == EditState.SelectedBin;
        const TColorValue brush = selected ? OverlayColors::Aqua : OverlayColors::MidGrey;
        TColorValue pen = selected && gel ? OverlayColors::Aqua : White;
        const bool marked = Dragging && (bin == dragged || isNew);
        if (marked)
            pen = OverlayColors::Red;
        // In gel mode, and for the bin being drawn, only an outline is used, with a short tick at
        // the bin's size; a bin dragged outside gel mode keeps its filled bar.
        const bool outlined = marked ? (gel || isNew) : gel;
        if (outlined) {
            const int x = axis.Pixel(bin->Size);
            out.push_back(OverlayLine(x, plot.Bottom(), x, plot.Bottom() - 5, Lime));
            St_OverlayItem outline = OverlayRect(left, plot.Top, right, plot.Bottom(), brush, true, pen);
            outline.Filled = false;
            out.push_back(outline);
        } else {
            out.push_back(OverlayRect(left, plot.Top, right, plot.Bottom(), brush, marked, pen));
        }
        // The bin being drawn gets no box. DrawNewBin refuses to overlap a box, so it would
        // otherwise collide with itself.
        if (!isNew)
            BinBoxes.push_back({bin, {left, plot.Top, right, plot.Bottom()}, EditState.IsActive(bin)});
    }
}

// A marker for which DrawMarkerBox returns false gets neither a hit box nor bin marks, so the
// pointer cannot find it.
void ClPanelEditChart::DrawMarkerBoxes(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out)
{
    const ClLocus *dragged = Dragging ? EditState.ActiveMarkerUnderPointer : nullptr;
    for (ClLocus *marker : EditState.GetPanel()->Loci.GetVector()) {
        if (marker->DyeIndex != EditState.Dye)
            continue;
        const bool active = EditState.IsActive(marker);
        St_SurfaceRect box;
        if (!DrawMarkerBox(g, *marker, metrics, marker == dragged, active, out, &box))
            continue;
        MarkerBoxes.push_back({marker, {box.Left, box.Top, box.Right(), box.Bottom()}, active});
        DrawBinMarks(g, *marker, out);
    }
}

void ClPanelEditChart::DrawBinLabels(const ITextMetrics &metrics, TOverlayList &out) const
{
    St_Axis axis = TopAxis();
    // In gel mode the labels follow the bottom axis while the plot rectangle stays the same.
    if (Host.IsGelMode())
        Host.GetBottomAxis(axis.Min, axis.Max);
    const int height = Host.GetChartHeight();
    // Reserves 20 pixels as a percentage of the height: a height of 400 gives 2000 / 400 = 5.
    // Small charts stop at 50, and a height of 0 uses 50 without dividing.
    Host.SetBottomMarginPercent(height > 0 ? std::min(50, 2000 / height) : 50);
    if (!axis.Drawable())
        return;
    const ClFragConfig::St_FontSetting &font = FragConfig.AlleleLabelFont;
    const int decimals = FragConfig.DecimalPrecision;
    const int bottom = axis.Plot.Bottom();
    std::vector<ClLocus *> markers;
    EditState.GetPanel()->GetLociOfDye(EditState.Dye, markers);
    for (const ClLocus *marker : markers) {
        for (const St_Allele *bin : marker->GetVector()) {
            if (bin->Size < axis.Min || bin->Size > axis.Max)
                continue;
            std::string label = bin->GetLabel();
            // A bin without a label shows its DefSize with the configured number of decimals.
            if (label.empty())
                label = FloatToText(bin->DefSize, decimals);
            const int x = axis.Pixel(bin->Size);
            out.push_back(OverlayLine(x, bottom, x, bottom + 2, OverlayColors::Green));
            // Adds 2 pixels of padding on each side. A text 30 pixels wide at x = 300 gives a box
            // from 283 to 317 with the text starting at 285.
            const int width = metrics.TextWidth(label, font.Size) + 4;
            const int left = x - width / 2;
            const int top = bottom + 2;
            out.push_back(OverlayRect(left, top, left + width, top + BinLabelHeight, OverlayColors::MidGrey, true,
                                      OverlayColors::Green));
            St_OverlayItem text;
            text.Kind = St_OverlayItem::Text;
            text.Caption = label;
            text.PointSize = font.Size;
            text.Pen = TColorValue(font.Color);
            text.Filled = false;
            text.X1 = left + 2;
            text.Y1 = top + 1;
            out.push_back(text);
        }
    }
}

// ---- keys and modes ----

void ClPanelEditChart::KeyDown(bool shift, bool control)
{
    // Testing the mode keeps a repeating key from entering it again. If both keys are reported,
    // range mode comes second and wins.
    if (shift && EditState.GetPanel() && EditState.Mode != En_PanelEditMode::Edit)
        SetEditMode(true);
    if (control && EditState.GetPanel() && EditState.Mode != En_PanelEditMode::Range)
        SetRangeMode(true);
}

void ClPanelEditChart::KeyUp(bool shift, bool control)
{
    if (shift)
        SetEditMode(false);
    if (control)
        SetRangeMode(false);
}

// The common end of mode changes: tells the listener, resets the cursor on return to None, and
// passes CancelChartMouse true for an active mode and false for None.
void ClPanelEditChart::EnterMode(En_PanelEditMode mode)
{
    EditState.Mode = mode;
    if (EditState.OnModeChanged)
        EditState.OnModeChanged(mode);
    if (mode == En_PanelEditMode::None)
        Host.SetCursor(En_PanelCursor::Default);
    Host.CancelChartMouse(mode != En_PanelEditMode::None);
}

void ClPanelEditChart::SetEditMode(bool on)
{
    // Without the right to edit panels, a request to switch on falls through to the code that
    // switches off.
    if (on && CheckAccessRight(OpEditPanel, true)) {
        if (EditState.Mode == En_PanelEditMode::Range)
            SetRangeMode(false);
        EnterMode(En_PanelEditMode::Edit);
        return;
    }
    EditState.Mode = En_PanelEditMode::None;
    Drag = En_PanelDragKind::Nothing;
    // Leaving edit mode in mid-drag completes the drag. EndDrag looks at DrawnBin and not at Drag,
    // so a bin being drawn is still inserted although Drag was cleared above.
    if (Dragging)
        EndDrag();
    EnterMode(En_PanelEditMode::None);
    Host.Repaint();
}

void ClPanelEditChart::SetRangeMode(bool on)
{
    if (on) {
        // Edit and range mode exclude each other; leaving edit mode first also ends a drag that is
        // still running.
        if (EditState.Mode == En_PanelEditMode::Edit)
            SetEditMode(false);
        EnterMode(En_PanelEditMode::Range);
        return;
    }
    EditState.Mode = En_PanelEditMode::None;
    // Ending the mode during a selection keeps what was selected so far.
    if (RangeSelecting)
        FinishRange();
    EnterMode(En_PanelEditMode::None);
}

// ---- pointer ----

void ClPanelEditChart::Track(int x, int y, En_Track kind)
{
    EditState.MarkerUnderPointer = nullptr;
    const St_SurfaceRect plot = Host.GetPlotRect();
    if (EditState.Mode == En_PanelEditMode::Range) {
        Host.SetCursor(Inside(plot, x, y) ? En_PanelCursor::Cross : En_PanelCursor::Default);
        return;
    }
    // The targets stay fixed during a drag, so it holds on to its element even when the pointer
    // leaves the box.
    if (Dragging)
        return;
    EditState.ActiveMarkerUnderPointer = nullptr;
    EditState.BinUnderPointer = nullptr;
    // hit is cast to En_PanelDragKind at the end, so its numbers must match that enum: 0 for
    // nothing, 1 inside a box, 2 on an edge, 3 on empty plot space and 4 on a marker edge with the
    // right button.
    int hit = 0;
    bool active = true;
    for (const St_LocusBox &box : MarkerBoxes) {
        const St_PixelRect &r = box.Rect;
        if (!(r.Top < y && y < r.Bottom))
            continue;
        bool edge = false;
        // The edge reaches one pixel to either side: with Left at 100, x from 99 to 101 counts.
        // LeftEdge is kept for the later drag steps.
        if (std::abs(x - r.Left) < 2) {
            edge = true;
            LeftEdge = true;
        } else if (std::abs(x - r.Right) < 2) {
            edge = true;
            LeftEdge = false;
        }
        if (edge)
            hit = kind == En_Track::RightDown ? 4 : 2;
        const bool inside = r.Left < x && x < r.Right;
        // A box up to 6 pixels wide is nearly all edge, so a point inside it means the whole box:
        // for 100 to 106, x = 101 is first taken as an edge and then becomes 1.
        if (inside && (!edge || r.Right - r.Left <= 6))
            hit = 1;
        if (edge || inside) {
            EditState.MarkerUnderPointer = box.Locus;
            active = box.Active;
            // An inactive marker is still noted in MarkerUnderPointer, which a double click uses,
            // but it cannot be dragged.
            if (active)
                EditState.ActiveMarkerUnderPointer = box.Locus;
            break;
        }
    }
    const bool gel = Host.IsGelMode();
    for (const St_AlleleBox &box : BinBoxes) {
        const St_PixelRect &r = box.Rect;
        if (!(r.Top < y && y < r.Bottom))
            continue;
        bool edge = false;
        bool inside = false;
        // Bin edges can be grabbed only in gel mode, where boxes show the real window. Otherwise
        // the bar has no edges and is hit up to 1 pixel outside its sides.
        if (gel) {
            if (std::abs(x - r.Left) <= 1) {
                edge = true;
                LeftEdge = true;
            } else if (std::abs(x - r.Right) <= 1) {
                edge = true;
                LeftEdge = false;
            }
            if (edge)
                hit = 2;
            inside = r.Left < x && x < r.Right;
        } else {
            inside = r.Left - 2 < x && x < r.Right + 2;
        }
        if (inside && (!edge || r.Right - r.Left <= 6))
            hit = 1;
        if (edge || inside) {
            // A bin that is hit replaces the active flag found for a marker, so the bin decides
            // whether a drag is possible.
            active = box.Active;
            if (active)
                EditState.BinUnderPointer = box.Bin;
            break;
        }
    }
    // Empty space inside the plot can start a new bin, but only in gel mode. active is still true
    // when no box was hit.
    if (hit == 0 && Inside(plot, x, y) && active && gel)
        hit = 3;
    if (!active)
        hit = 0;
    Drag = EditState.Mode == En_PanelEditMode::Edit ? En_PanelDragKind(hit) : En_PanelDragKind::Nothing;
    Host.SetCursor(Drag == En_PanelDragKind::Edge || Drag == En_PanelDragKind::Scale
                       ? En_PanelCursor::HorizontalResize
                       : En_PanelCursor::Default);
}

void ClPanelEditChart::MouseDown(En_Button button, bool doubleClick, int x, int y)
{
    ApplyToColumn = false;
    MouseIsDown = true;
    EditState.PressX = x;
    PressY = y;
    LastMouseX = x;
    EditState.PressPosition = PositionOf(x);
    // A press ends the range unless it is the right button, whose menu commands work on that
    // range.
    if (EditState.HasRange() && button != En_Button::Right) {
        KeepRange(false);
        Host.Repaint();
    }
    const St_SurfaceRect plot = Host.GetPlotRect();
    // There is no test for y above the plot, so presses there go on and can still act on a marker
    // found by Track.
    if (!EditState.GetPanel() || x < plot.Left || x > plot.Right() || y > plot.Bottom())
        return;
    // A press during a drag, for example with a second button, finishes that drag and starts
    // nothing new.
    if (Dragging) {
        EndDrag();
        return;
    }
    if (y > plot.Top || EditState.ActiveMarkerUnderPointer)
        Popup = true;
    if (EditState.BinUnderPointer && EditState.BinUnderPointer != EditState.SelectedBin)
        SelectBin(EditState.BinUnderPointer);
    if (EditState.Mode == En_PanelEditMode::Edit && Drag != En_PanelDragKind::Nothing)
        StartDrag();
    else if (EditState.Mode == En_PanelEditMode::Range)
        StartRange();
    else
        KeepRange(EditState.HasRange());
    if (!doubleClick)
        return;
    Host.CancelChartMouse(true);
    // The most specific target wins: the bin, then an active marker, then any other marker, which
    // is only reported to the listener.
    if (EditState.Mode == En_PanelEditMode::None) {
        if (EditState.BinUnderPointer)
            Command(En_PanelEditCommand::EditBin);
        else if (EditState.ActiveMarkerUnderPointer)
            Command(En_PanelEditCommand::EditMarker);
        else if (EditState.MarkerUnderPointer && EditState.OnMarkerClicked)
            EditState.OnMarkerClicked(EditState.MarkerUnderPointer);
    }
    Host.Repaint();
}

// Allows for a slightly unsteady hand: up to 2 pixels in either direction from the press is still
// a click, 3 is not.
bool ClPanelEditChart::IsClick(int x, int y) const
{
    return MouseIsDown && std::abs(x - EditState.PressX) <= 2 && std::abs(y - PressY) < 3;
}

void ClPanelEditChart::MouseMove(int x, int y)
{
    if (!IsClick(x, y))
        Popup = false;
    // Steps are measured from the last move, not from the press. LastMouseX advances even if the
    // step is then refused, so a refused step is not made up later.
    const int dx = x - LastMouseX;
    LastMouseX = x;
    if (Dragging) {
        const St_Axis axis = TopAxis();
        if (axis.Max - axis.Min < 0.001 || axis.Plot.Width == 0)
            return;
        // Pixels to bp: 5 pixels on a span of 100 bp over 500 pixels move the element by 1 bp.
        const double delta = dx * (axis.Max - axis.Min) / axis.Plot.Width;
        if (!DragBy(x, delta))
            return;
        // A bin being drawn is not part of the panel yet; EndDrag marks the panel modified once it
        // is inserted.
        if (Drag != En_PanelDragKind::NewBin)
            EditState.SetModified(true, false);
        Host.Repaint();
        ShowInfo(false);
        return;
    }
    if (!EditState.GetPanel() || EditState.Mode != En_PanelEditMode::Range || !RangeSelecting)
        return;
    const St_SurfaceRect plot = Host.GetPlotRect();
    // Works in both directions from the press point and stops at the sides of the plot. The height
    // is always that of the plot, less one pixel at top and bottom.
    const int lo = std::max(plot.Left, std::min(EditState.PressX, x));
    const int hi = std::min(plot.Right(), std::max(EditState.PressX, x));
    EditState.Range = {lo, plot.Top + 1, hi, plot.Bottom() - 1};
    Host.RepaintRange();
}

void ClPanelEditChart::MouseUp(En_Button, int, int)
{
    MouseIsDown = false;
    if (Dragging) {
        EditState.ActiveMarkerUnderPointer = nullptr;
        EndDrag();
        // The table is refilled once at the end of the drag, not on each step.
        Host.FillBinTable(EditState.SelectedBin);
    }
    if (RangeSelecting)
        FinishRange();
}

void ClPanelEditChart::TablePressed(bool canApplyToAll)
{
    EditState.MarkerUnderPointer = nullptr;
    EditState.ActiveMarkerUnderPointer = nullptr;
    // MenuItems offers inserting a bin only for a PressX above 0, so a press in the table, which
    // has no chart position, rules it out.
    EditState.PressX = -1;
    Popup = true;
    ApplyToColumn = canApplyToAll;
}

// Refits the axis only when no samples are loaded.
void ClPanelEditChart::UndoZoom()
{
    if (!Host.HasSamples())
        FitToPanel();
}

// ---- drags ----

void ClPanelEditChart::StartDrag()
{
    Dragging = true;
    if (Drag == En_PanelDragKind::NewBin && Host.IsGelMode()) {
        // The new bin is owned by the chart until EndDrag hands its values to InsertBin.
        DrawnBin = std::make_unique<St_Allele>();
        DrawnBin->Size = DrawnBin->DefSize = float(PositionOf(EditState.PressX));
        DrawnBin->Left_Binning = 0;
    } else if (EditState.ActiveMarkerUnderPointer) {
        // Stores the state that UndoDrag returns to. For a bin the whole marker it belongs to is
        // recorded; drawing a new bin records nothing.
        EditState.RecordDragStart(EditState.ActiveMarkerUnderPointer);
    } else if (EditState.BinUnderPointer) {
        EditState.RecordDragStart(EditState.BinUnderPointer->Locus);
    }
    Popup = false;
    Host.CancelChartMouse(true);
    Host.Repaint();
}

void ClPanelEditChart::EndDrag()
{
    Dragging = false;
    Host.SetCursor(En_PanelCursor::Default);
    // Moving DrawnBin out first means that a repaint caused by InsertBin no longer finds it. It is
    // freed at the end of this block even if nothing was inserted.
    if (std::unique_ptr<St_Allele> drawn = std::move(DrawnBin); drawn && InsertBin) {
        St_Allele *inserted =
            InsertBin(EditState.GetPanel(), drawn->Size, drawn->Left_Binning, drawn->Right_Binning, EditState.Dye);
        if (inserted) {
            EditState.SetModified(true, false);
            // A bin drawn into a new marker, or into an existing one, changes
            // that marker: the owner's tree follows as for "&Insert Allele".
            EditState.MarkerChanged(inserted->Locus);
        }
    }
    Popup = true;
    Host.CancelChartMouse(false);
    Host.Repaint();
}

// Returns whether something changed, which decides if MouseMove marks the panel and repaints. A
// marker takes precedence over a bin; only drawing a new bin uses x, the other drags use delta.
bool ClPanelEditChart::DragBy(int x, double delta)
{
    ClLocus *marker = EditState.ActiveMarkerUnderPointer;
    St_Allele *bin = EditState.BinUnderPointer;
    switch (Drag) {
    case En_PanelDragKind::Move:
        return marker ? MoveMarker(marker, delta) : bin && MoveBin(bin, delta);
    case En_PanelDragKind::Edge:
        if (marker)
            return DragMarkerEdge(marker, delta);
        return bin && Host.IsGelMode() && DragBinEdge(bin, delta);
    case En_PanelDragKind::NewBin:
        return Host.IsGelMode() && DrawNewBin(x);
    case En_PanelDragKind::Scale:
        return marker && ScaleMarker(marker, delta);
    case En_PanelDragKind::Nothing:
        break;
    }
    return false;
}

bool ClPanelEditChart::MoveMarker(ClLocus *marker, double delta)
{
    if (PanelRangeCheck()) {
        float lower = 0, upper = 0, low = 0, high = 0;
        marker->GetRange(lower, upper);
        EditState.GetPanel()->GetLocusLimits(marker, low, high);
        // A limit of 0 means there is none on that side. For a marker at 120 to 160 with high at
        // 165, a step of 6 would reach 166 and is refused whole, not shortened.
        if ((low > 0 && lower + delta < low) || (high > 0 && upper + delta > high))
            return false;
    }
    marker->ShiftBins(float(delta));
    return true;
}

bool ClPanelEditChart::MoveBin(St_Allele *bin, double delta)
{
    if (PanelRangeCheck()) {
        float low = 0, high = 0;
        EditState.GetPanel()->GetBinLimits(bin, low, high);
        const double size = bin->Size + delta;
        // The window may not even touch the limit: size 150 with 0.5 on the left and low at 149.5
        // is refused.
        if ((low > 0 && size - bin->Left_Binning <= low) || (high > 0 && size + bin->Right_Binning >= high))
            return false;
    }
    bin->Size = float(bin->Size + delta);
    // DefSize moves by the same amount, so its distance from Size is preserved.
    bin->DefSize = float(bin->DefSize + delta);
    return true;
}

bool ClPanelEditChart::DragMarkerEdge(ClLocus *marker, double delta)
{
    float lower = 0, upper = 0;
    marker->GetRange(lower, upper);
    float extentLow = 0, extentHigh = 0, low = 0, high = 0;
    const bool check = PanelRangeCheck();
    if (check) {
        // With checking on, a marker without bins cannot have its edges dragged, since there is no
        // bin extent to compare with.
        if (!marker->GetBinExtent(extentLow, extentHigh) || extentLow > extentHigh)
            return false;
        EditState.GetPanel()->GetLocusLimits(marker, low, high);
    }
    if (LeftEdge) {
        const double newLower = lower + delta;
        // The edge may not pass the outermost bin or the limit. low is compared even when it is 0,
        // which keeps the boundary from going negative, whereas a high of 0 means no limit.
        if (check && (newLower > extentLow || newLower < low))
            return false;
        marker->LowerBoundary = float(newLower);
    } else {
        const double newUpper = upper + delta;
        if (check && (newUpper < extentHigh || (high > 0 && newUpper > high)))
            return false;
        marker->UpperBoundary = float(newUpper);
    }
    return true;
}

bool ClPanelEditChart::DragBinEdge(St_Allele *bin, double delta)
{
    // A window narrower than 0.1 bp (or inverted) is never stored.
    constexpr double MinHalfWidth = 0.1;
    float low = 0, high = 0;
    const bool check = PanelRangeCheck();
    if (check)
        EditState.GetPanel()->GetBinLimits(bin, low, high);
    if (LeftEdge) {
        // Moving the left edge to the right narrows the window, hence the minus sign: 0.5 with a
        // delta of 0.2 leaves 0.3.
        const double left = bin->Left_Binning - delta;
        if (left <= MinHalfWidth || (check && !(bin->Size - left > low)))
            return false;
        bin->Left_Binning = float(left);
    } else {
        const double right = bin->Right_Binning + delta;
        if (right <= MinHalfWidth || (check && high > 0 && bin->Size + right >= high))
            return false;
        bin->Right_Binning = float(right);
    }
    return true;
}

bool ClPanelEditChart::DrawNewBin(int x)
{
    if (!DrawnBin)
        return false;
    // The bin can be drawn to the left or right of the press point.
    const int lo = std::min(EditState.PressX, x);
    const int hi = std::max(EditState.PressX, x);
    // Compares with the boxes of the last paint and refuses a step that would touch another bin,
    // so the drawn bin keeps its previous size.
    for (const St_AlleleBox &box : BinBoxes)
        if (box.Rect.Left <= hi && box.Rect.Right >= lo)
            return false;
    const double from = PositionOf(lo);
    const double to = PositionOf(hi);
    // The press and the pointer become the two ends: 150 to 152 gives a size of 151 with 1 bp on
    // each side.
    DrawnBin->Size = DrawnBin->DefSize = float((from + to) / 2);
    DrawnBin->Left_Binning = DrawnBin->Right_Binning = float((to - from) / 2);
    return true;
}

bool ClPanelEditChart::ScaleMarker(ClLocus *marker, double delta)
{
    float lower = 0, upper = 0;
    marker->GetRange(lower, upper);
    // An empty range would make the factor below divide by zero.
    if (!(upper > lower))
        return false;
    double newLower = lower;
    double newUpper = upper;
    (LeftEdge ? newLower : newUpper) += delta;
    if (PanelRangeCheck()) {
        float low = 0, high = 0;
        EditState.GetPanel()->GetLocusLimits(marker, low, high);
        // Leaves more than 1 bp per bin: a marker with 10 bins cannot shrink to 10 bp or less.
        if (newLower < low || (high > 0 && newUpper > high) || marker->GetCount() + newLower >= newUpper)
            return false;
    }
    // The bins are stretched with the range: 100 to 140 with the right edge moved by 10 gives 50 /
    // 40 = 1.25. The second argument is true when the right edge was dragged.
    const double factor = (newUpper - newLower) / (upper - lower);
    marker->ScaleBins(float(factor), !LeftEdge);
    return true;
}

// Refused while a drag is running, since its recorded start is still in use. Returns false when
// there was nothing to undo.
bool ClPanelEditChart::UndoDrag()
{
    if (Dragging || !EditState.UndoDrag())
        return false;
    Host.Repaint();
    Host.FillBinTable(EditState.SelectedBin);
    ShowInfo(false);
    return true;
}

// ---- range ----

void ClPanelEditChart::KeepRange(bool keep)
{
    // Asking to keep a range that does not exist is treated like dropping it.
    if (!keep || !EditState.HasRange()) {
        EditState.ClearRange();
        Host.CancelChartMouse(false);
    } else {
        Host.CancelChartMouse(true);
    }
}

// Only clears and arms the selection. The range appears with the first MouseMove, so a press
// without movement leaves none.
void ClPanelEditChart::StartRange()
{
    EditState.ClearRange();
    Popup = false;
    Host.CancelChartMouse(true);
    RangeSelecting = true;
}

void ClPanelEditChart::FinishRange()
{
    RangeSelecting = false;
    if (EditState.HasRange()) {
        // Pixels are converted now, with the axis they were drawn on, because a later zoom would
        // give them another meaning.
        EditState.RangeFrom = PositionOf(EditState.Range.Left);
        EditState.RangeTo = PositionOf(EditState.Range.Right);
        EditState.SelectedBins.clear();
        if (ClPanel *panel = EditState.GetPanel()) {
            std::vector<ClLocus *> markers;
            panel->GetLociOfDye(EditState.Dye, markers);
            // Collects the bins of the current dye whose size lies strictly between the ends; the
            // width of a bin's window plays no part.
            for (ClLocus *marker : markers)
                for (St_Allele *bin : marker->GetVector())
                    if (EditState.RangeFrom < bin->Size && bin->Size < EditState.RangeTo)
                        EditState.SelectedBins.push_back(bin);
        }
    }
    KeepRange(true);
    Host.Repaint();
    Popup = true;
    Host.CancelChartMouse(false);
}

// ---- context menu ----

ClPanelEditChart::St_MenuItems ClPanelEditChart::MenuItems() const
{
    St_MenuItems items;
    // A range outranks a marker under the pointer, and 0 means neither, so the menu offers
    // commands for just one of the three cases.
    const int state = EditState.HasRange() ? 2 : EditState.ActiveMarkerUnderPointer ? 1 : 0;
    const bool bin = EditState.SelectedBin != nullptr;
    items.EditBin = state == 0 && bin;
    items.InsertBin = state == 0 && !EditState.BinUnderPointer && EditState.PressX > 0;
    items.CreateMarker = state == 2;
    items.EditMarker = state == 1;
    items.AdjustMarker = state == 1 && Host.HasSamples();
    items.ChangeMarker = state == 2;
    items.UpdateAlleles = state == 1;
    items.SetAsControl = state == 0 && bin;
    items.DeleteBin = state == 0 && bin;
    items.DeleteMarker = state == 1;
    items.DeleteAlleles = state == 2;
    items.SetValueToColumnEnabled = ApplyToColumn;
    // The command toggles, so its caption changes when the selected bin is already a control.
    if (bin && IsControlProbeBin(*EditState.SelectedBin))
        items.SetAsControlCaption = "&Set As Non-Control";
    return items;
}

// Without a handler the command is dropped silently.
void ClPanelEditChart::Command(En_PanelEditCommand command)
{
    if (OnCommand)
        OnCommand(command);
}
