#pragma once
// The calibration review's trace of the current sample without widgets: the
// standard-dye trace with the peaks marked on it, the expected sizes of the
// standard, zoom, Y fit and the synchronisation of both charts, the peak edits
// (select, add, delete, drag, box selection, fixed sizes, manual calibration,
// "Update Calibration") and their application to the sample.
//
// The frame (editors/calibtrace_qt) draws St_CalibrationView and hands in the
// plot rectangle, the axes the user zoomed or panned, the mouse and the
// menus. Dialogs come through the size-editor hook and the manual calibration
// model; message boxes through platform/messages.

#include "analysis/core/ColorArithmetic.h"
#include "analysis/core/SizePoint.h"
#include "editors/calibtrace/ManualCalibration.h"
#include "model/sample/SizeData.h"
#include "wavemill/Matrix.h"

#include <functional>
#include <string>
#include <vector>

class ClSample;
class ClSampleArray;
class ClSizeStandard;
struct St_DataProcOption;

struct St_AxisRange {
    double Min = 0;
    double Max = 0;
    double Span() const { return Max - Min; }
};

// Pixels of the trace chart's plot; Right = Left + width, Bottom = Top + height.
struct St_TracePlot {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int ChartWidth = 0; // the whole chart's width
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

struct St_TraceMarker {
    double X = 0;
    double Y = 0;
    TColorValue Colour = 0;
};

// One item of the other-dye menu and its trace.
struct St_OtherDye {
    int Dye = 0;
    std::string Name;
    TColorValue Colour = 0;
    bool On = false;
    bool Filled = false; // the series holds the dye's trace
};

// What the two charts show.
struct St_CalibrationView {
    // Chart: the standard-dye trace and the marks on it.
    St_AxisRange Bottom, Left;
    TColorValue TraceColour = 0;
    unsigned TraceRevision = 0; // grows when the trace is reloaded
    std::vector<St_TraceMarker> Peaks;
    std::vector<St_TraceMarker> Candidates;
    std::vector<St_OtherDye> OtherDyes;
    // The Shift box being drawn (pixels), while BoxVisible.
    bool BoxVisible = false;
    int BoxX0 = 0, BoxY0 = 0, BoxX1 = 0, BoxY1 = 0;
    std::string MouseText; // x/y under the mouse
    int TopMarginPercent = 25;
    // ChartSize: the standard's sizes on the top axis.
    std::string SizeTitle = "Size";
    St_AxisRange SizeTop, SizeLeft;
    std::vector<St_TraceMarker> SizeBars; // x = size, y = height
    std::vector<St_TraceMarker> IdPeaks;
};

// Texts and lines drawn over the trace chart after the series.
struct St_TraceLabel {
    std::string Text;
    int X = 0; // left edge
    int Y = 0; // top edge
    int PointSize = 8;
    TColorValue Colour = 0;
};
struct St_TraceOverlay {
    St_TraceLabel Name;
    std::vector<St_TraceLabel> SizeLabels;
    bool ClickMark = false; // two pixels wide, plot top to bottom
    int ClickX = 0;
    std::vector<int> RangeLines; // x of the dashed usable-range lines
};

struct St_TraceMouse {
    int X = 0;
    int Y = 0;
    bool Left = false;
    bool Right = false;
    bool Ctrl = false;
    bool Shift = false;
    bool DoubleClick = false;
};

// The states of the chart's popup menu.
struct St_TracePopup {
    bool DeleteEnabled = false;
    bool AddEnabled = false;
    bool FixEnabled = false;
    std::string FixCaption = "Fix on Size";
};

// The size-calibration history item, when recording is on: the matched points
// before the edit. Returns whether an item was recorded.
bool RecordCalibrationEdit(ClSample &sample, const std::vector<St_Point> &before);

// Applies the sample's matched points: the score against the standard's
// enabled sizes, the raw data processed into the sized layer (or the layer
// given, processed before from the same raw data and options) and mapped onto
// the size axis, the usable range between the first and last point, the
// allele layer from the sized one and the allele calls; a score below 1
// disables the sample ("Size Call Failed"), otherwise it is enabled. Then,
// given the sample's list, the modules' steps after a recalibration run.
void ApplySampleCalibration(ClSample &sample, const St_DataProcOption &options, int analysisType,
                            const ClSizeData *processed = nullptr, ClSampleArray *samples = nullptr);

// The clipboard text of the matched points: scan, tab, tenths, line feed.
std::string CalibrationPointsText(const std::vector<St_Point> &points);

// A matched size as its label: whole base pairs as an integer, else one decimal.
std::string SizeLabelText(int tenths);

// trunc(size × 10 + 0.5).
int SizeTenths(double size);

class ClCalibrationTrace {
public:
    // Asks the size of a peak (scan, size in bp or -1 in/out, fixed out); true on OK.
    using TSizeEditor = std::function<bool(int scan, float &size, bool &fixed)>;
    // Measures a text's width in pixels at a point size (the overlay's labels).
    using TTextWidth = std::function<int(const std::string &text, int pointSize)>;

    explicit ClCalibrationTrace(ClSampleArray *samples);

    // --- Display ---
    void ShowSample(ClSample *sample);
    ClSample *CurrentSample() const { return m_sample; }
    // The current sample's standard dye (0 without one).
    int StandardDye() const;
    void ShowExpectedSizes(const ClSizeStandard *standard);
    void FitSizeChartY();
    void FitTraceY();
    void ZoomToCalibration(const ClSample &sample);
    void SyncSizeAxis();
    void SyncScanAxis();
    void RebuildPeakMarkers();
    void RefreshOtherDyeTraces();

    // The charts' events: after the user zoomed, panned or undid the zoom
    // (the frame first stores the axes it got in View()).
    void ChartZoom();
    void ChartUndoZoom();
    void ChartSizeZoom();
    void ChartResize(int height);

    void SetSynchronize(bool on);
    bool IsSynchronized() const { return m_synchronize; }
    void SetPreprocessed(bool on);
    bool IsPreprocessed() const { return m_preprocessed; }
    void SetFitYByMaxData(bool on);
    bool IsFitYByMaxData() const { return m_fitYByMaxData; }

    // Other dyes: an item toggles; "Show All" and "Hide All"; the button's
    // click shows the next dye alone.
    void ToggleOtherDye(int item);
    void ShowAllOtherDyes(bool on);
    void ShowNextOtherDye();

    // --- Mouse (chart pixels) ---
    void SetPlot(const St_TracePlot &plot) { m_plot = plot; }
    const St_TracePlot &GetPlot() const { return m_plot; }
    // Returns true when the chart's own zooming and panning must not start.
    bool MouseDown(const St_TraceMouse &mouse);
    void MouseMove(const St_TraceMouse &mouse);
    // Returns true when the popup menu is to open at the mouse.
    bool MouseUp(const St_TraceMouse &mouse);

    // --- Commands ---
    St_TracePopup PopupState();
    void AddPeak();
    void DeletePeak();
    void FixSize();
    void ResetPeaks();
    void UpdateCalibration();
    std::string CopyCalibrationText() const;
    // Checks the right and fills the manual calibration model; true when
    // the dialog is to be shown.
    bool PrepareManualCalibration();
    void ManualCalibrationApply();
    void ManualCalibrationSelectPeak(int scan);
    void SetFixedSize(float size, bool fixed);
    void ApplyCalibration();

    // --- State ---
    St_CalibrationView &View() { return m_view; }
    const St_CalibrationView &View() const { return m_view; }
    St_TraceOverlay BuildOverlay(const TTextWidth &width) const;
    const ClMatrix<float> &Trace() const { return m_trace; }
    const std::vector<int> &Peaks() const { return m_peaks; }
    const std::vector<float> &FixedSizes() const { return m_fixedSizes; }
    int ClickedScan() const { return m_clickedScan; }
    int SelectedPeak() const { return m_selectedPeak; }
    int SelectedPeakIndex() const { return m_selectedIndex; }
    bool IsDragging() const { return m_dragging; }
    bool IsBoxSelecting() const { return m_boxSelecting; }
    ClManualCalibration &Manual() { return m_manual; }

    TSizeEditor SizeEditor;
    // A sample's matched points or what derives from them changed.
    std::function<void(ClSample *)> OnSampleChanged;
    // The charts are to be redrawn (markers, axes, texts).
    std::function<void()> OnRepaint;

private:
    bool MayEdit() const;
    void SampleChanged();
    void Repaint();
    int TraceColumns() const { return m_trace.GetColCount(); }
    float TraceValue(int column) const;
    double BottomValueAt(int x) const;
    double LeftValueAt(int y) const;
    int MatchedTenthsAt(int scan) const;
    void SetPeaksAndMatchedPoints(const std::vector<int> &peaks, const std::vector<float> &sizes);
    void InsertPeak(int scan);
    std::vector<int> BoxSearch(int x0, int x1, int top, int bottom) const;
    void BuildOtherDyeItems();
    const St_DataProcOption &Options() const;
    int AnalysisType() const;

    ClSampleArray *m_samples;
    ClSample *m_sample = nullptr;
    ClMatrix<float> m_trace;
    St_CalibrationView m_view;
    St_TracePlot m_plot{0, 0, 1000, 300};
    ClManualCalibration m_manual;
    // The current sample's raw data processed with the project's options.
    ClSizeData m_processed;
    const ClSample *m_processedSample = nullptr;

    std::vector<int> m_peaks;
    std::vector<float> m_fixedSizes;
    std::vector<St_Point> m_pointsBeforeDrag;
    int m_pressX = 0;
    int m_pressY = 0;
    int m_clickedScan = -1;
    int m_selectedPeak = -1;
    int m_selectedIndex = -1;
    float m_sizeToFix = -1.0f;
    bool m_dragging = false;
    bool m_boxSelecting = false;
    bool m_synchronize = false;
    bool m_preprocessed = true;
    bool m_fitYByMaxData = false;
};
