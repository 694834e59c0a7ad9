#pragma once
// The overlay view without widgets: chosen dye traces of chosen samples in one
// chart, stacked with a vertical 2D offset or spread in depth in a 3D view,
// coloured by dye or each line in its own hue, with the panel's marker boxes
// and the samples' file names. All traces come from the samples' allele
// layers, so X is in base pairs.
//
// The dialog (views/overlay_qt/OverlayViewDlg.h) shows the controls whose
// state is kept here, calls the handlers and is told of changes through
// OnControlsChanged.

#include "views/overlay/Sample3DOverlayChart.h"
#include "views/overlay/SampleOverlayChart.h"

#include <functional>
#include <string>
#include <vector>

class ClLocus;
class ClSample;
class QPainter;

// At most this many samples are shown at once.
constexpr int MaxOverlaySamples = 384;

// What OnControlsChanged reports.
enum : unsigned {
    OverlayViewSampleList = 1u, // rows and check marks
    OverlayViewButtons = 2u,    // OK and Cancel enabled
    OverlayViewLineList = 4u,   // rows, selection and page
    OverlayViewDyes = 8u,       // dye items and the dye button
    OverlayViewMarkers = 16u,   // marker items and choice
    OverlayViewDepth = 32u,     // 3D switch, track bar, percent text and label
    OverlayViewConfig = 64u,    // the option items
};

// The 3D depth of the chart layer, in percent of half the plot's smaller
// side, for a per-line 3D percent over lines lines.
int OverlayDepthPercent(int percent, int lines);

// The colour of line j (from 1) of lines when every line has its own hue:
// hue 359 × j / lines degrees, full saturation and value.
QColor OverlayLineHue(int j, int lines);

class ClOverlayView {
public:
    explicit ClOverlayView(ClSample3DOverlayChart &frame);
    ~ClOverlayView();
    ClOverlayView(const ClOverlayView &) = delete;
    ClOverlayView &operator=(const ClOverlayView &) = delete;

    // Takes the samples (not owned); nothing is drawn until samples are
    // checked and OK is pressed.
    void LoadSamples(const std::vector<ClSample *> &samples);

    // Sample list.
    void SetRowChecked(int row, bool checked);
    // "Select" / "Deselect" the given rows, "Select all" / "Deselect all".
    void CheckRows(const std::vector<int> &rows, bool checked);
    void CheckAllRows(bool checked);
    void btnOKClick();
    void btnCancelClick();

    // Dyes.
    void OnColorClick(int dye);
    void miShowAllClick();
    void miHideAllClick();
    void tbShowDyeClick();

    // Marker combo: 0 "NONE", then the markers of the first sample's panel.
    void cbMarkerChange(int index);

    // 2D offset and 3D percent.
    void cbShow3DClick(bool checked);
    void tbOverlay3DPercentChange(int position);
    // Enter in the percent edit; false (with a warning) when the text is no integer.
    bool edOverlay3DPercentKeyPress(const std::string &text);

    // Option items.
    void miAutoYClick();
    void miMouseZoomClick();
    void miShowGridClick();
    void miUseDyeColorClick();
    void miShowPanelClick();
    void miShowFileNamesin2DClick();

    void tbZoomInClick() { m_frame.ZoomIn(); }
    void tbZoomOutClick() { m_frame.ZoomOut(); }

    // Line list.
    void lstLineListClick(int row) { HighlightLine(row); }
    void HighlightLine(int row);

    // The steps behind the handlers.
    void ApplySampleSelection();
    void FillSampleList();
    void FillLineList();
    void ApplyLineColors();
    void ApplyDyeSelection();
    void UpdateOverlay();
    void Set3DPercent(int position);
    void DrawPanelMarkers(QPainter &painter);
    void DrawFileNames(QPainter &painter);
    // The series index of sample k and dye d: D × (N − k) − d − 1.
    int SeriesIndexOf(int sample, int dye) const;

    // State shown by the dialog.
    int GetSampleCount() const { return m_sampleCount; }
    int GetDyeCount() const { return m_dyeCount; }
    int GetLargestPointCount() const { return m_largestPointCount; }
    float GetLargestValue() const { return m_largestValue; }
    const std::vector<std::string> &GetSampleRows() const { return m_sampleRows; }
    const std::vector<bool> &GetRowChecks() const { return m_rowChecked; }
    const std::vector<bool> &GetSampleChosen() const { return m_sampleChosen; }
    const std::vector<bool> &GetDyeShown() const { return m_dyeShown; }
    bool IsEdited() const { return m_edited; }
    const std::vector<std::string> &GetLineRows() const { return m_lineRowTexts; }
    const std::vector<int> &GetLineSeries() const { return m_lineRows; }
    int GetSelectedLine() const { return m_selectedLine; }
    // 0 "Sample List", 1 "Line List".
    int GetActivePage() const { return m_activePage; }
    void SetActivePage(int page) { m_activePage = page; }
    const std::vector<St_OverlayDyeItem> &GetDyeItems() const { return m_dyeItems; }
    int GetShownDyeCount() const { return m_shownDyeCount; }
    int GetDyeButtonImage() const { return m_dyeButtonImage; }
    const std::vector<std::string> &GetMarkerItems() const { return m_markerItems; }
    int GetMarkerIndex() const { return m_markerIndex; }
    bool IsShow3D() const { return m_show3D; }
    int GetTrackPosition() const { return m_trackPosition; }
    int GetTrackPageSize() const { return m_trackPageSize; }
    int Get3DPercent() const { return m_3DPercent; }
    const std::string &GetPercentText() const { return m_percentText; }
    const std::string &GetOffsetLabel() const { return m_offsetLabel; }
    ClFastLineSeries *GetHighlightedLine() const { return m_highlighted; }

    // Option items, all on at start.
    bool AutoY = true;
    bool MouseZoom = true;
    bool ShowGrid = true;
    bool UseDyeColor = true;
    bool ShowPanel = true;
    bool ShowFileNames = true;

    std::function<void(unsigned)> OnControlsChanged;

private:
    // Calls action (sample, dye) for every chosen sample and shown dye, in list order.
    template <class Action>
    void ForEachShownLine(Action action) const
    {
        for (int k = 0; k < m_sampleCount; ++k)
            if (m_sampleChosen[static_cast<std::size_t>(k)])
                for (int d = 0; d < m_dyeCount; ++d)
                    if (m_dyeShown[static_cast<std::size_t>(d)])
                        action(k, d);
    }
    void Changed(unsigned what);
    void UpdateEdited();
    void FillMarkerCombo();
    void ShowOnlyDye(int dye);
    // The Y values of the sample's shown lines: its data plus the offset.
    void ShiftLines(int sample, float offset);
    const float *DyeRow(int sample, int dye, int &count) const;
    void ChartMouseDown(St_ChartMouseEvent &event);
    void ChartMouseMove(St_ChartMouseEvent &event);
    void ChartMouseUp(St_ChartMouseEvent &event);
    void ChartClickSeries(ClChartSeries *series, St_ChartMouseEvent &event);
    void ChartUndoZoom();

    ClSample3DOverlayChart &m_frame;
    float m_largestValue = 0;
    int m_shownDyeCount = 0;
    std::vector<St_OverlayDyeItem> m_dyeItems;
    ClFastLineSeries *m_highlighted = nullptr;
    std::vector<ClSample *> m_samples;
    int m_sampleCount = 0;
    int m_dyeCount = 0;
    int m_largestPointCount = 0;
    std::vector<bool> m_sampleChosen;
    std::vector<bool> m_dyeShown;
    std::vector<int> m_lineRows;
    bool m_edited = false;
    bool m_mouseDown = false;
    bool m_mouseMoved = false;

    std::vector<std::string> m_sampleRows;
    std::vector<bool> m_rowChecked;
    std::vector<bool> m_filled;
    std::vector<std::string> m_lineRowTexts;
    std::vector<std::string> m_markerItems;
    std::vector<ClLocus *> m_markerLoci;
    int m_markerIndex = -1;
    int m_selectedLine = -1;
    int m_activePage = 0;
    int m_dyeButtonImage = 0;
    bool m_show3D = false;
    int m_trackPosition = 0;
    int m_trackPageSize = 1;
    int m_3DPercent = 100;
    std::string m_percentText = "0";
    std::string m_offsetLabel = " 2D Offset     ";
};
