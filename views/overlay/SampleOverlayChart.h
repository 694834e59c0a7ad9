#pragma once
// Several samples of one dye in one chart, without widgets: the sample list,
// one line series per sample, the dye choice, three trace modes (one line per
// sample; the maximum and average of all samples; a gel image with one
// intensity row per sample), the Y auto-scaling that follows every zoom and
// scroll, the mouse read-out and the click that highlights a line.
//
// It works on a chart model (views/chart/ChartModel.h) and installs the
// model's mouse, zoom and paint hooks, which it hands to virtual handlers:
// a subclass overrides a handler to act before (or instead of) this class and
// calls this class's handler for the common behaviour. The Qt frame
// (views/overlay_qt/SampleOverlayChartFrame.h) shows the controls whose state
// is kept here and is told of their changes through ControlsChanged.

#include "analysis/core/ColorArithmetic.h"
#include "views/chart/ChartModel.h"
#include "wavemill/Matrix.h"

#include <QColor>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ClSample;
class QPainter;

// Trace modes.
enum : int { TraceModeOverlay = 0, TraceModeMaxAverage = 1, TraceModeGelImage = 2 };

// Image indexes of the frame's buttons: dyes 0 to 4, several dyes 5, the
// trace modes 6 to 8.
constexpr int OverlayImageSeveralDyes = 5;
constexpr int OverlayImageFirstMode = 6;

// One item of the dye menu.
struct St_OverlayDyeItem {
    std::string Caption;
    int Image = 0;
    int Tag = 0;
    bool Checked = false;
};

// What ControlsChanged reports.
enum : unsigned {
    OverlayControlDyeMenu = 1u,    // items or their check marks
    OverlayControlDyeButton = 2u,  // DyeButtonImage
    OverlayControlModeButton = 4u, // ModeButtonImage
    OverlayControlGrayScale = 8u,  // GrayScaleVisible, GrayScale
    OverlayControlMousePos = 16u,  // MousePosText
};

// The chart colour of a dye and its gel colour (dye 2 yellow instead of black).
QColor OverlayDyeColor(int dye);
QColor OverlayGelDyeColor(int dye);

// The colours of the average and the maximum curve drawn for a dye colour:
// the average is the colour itself unless it is darker than value 50 (then
// the same hue at value 120); the maximum has half the colour's value.
void SummaryCurveColors(const QColor &dye, QColor &average, QColor &maximum);

// The gel level of a value, 0..255: 255 × (value − minimum) × inverseScale,
// rounded and clamped.
int GelLevel(float value, float minimum, float inverseScale);

class ClSampleOverlayChart {
public:
    explicit ClSampleOverlayChart(ClChartModel &chart);
    virtual ~ClSampleOverlayChart();
    ClSampleOverlayChart(const ClSampleOverlayChart &) = delete;
    ClSampleOverlayChart &operator=(const ClSampleOverlayChart &) = delete;

    // X of a point index (index × 0.1) and the point index of an X (× 10,
    // truncated toward zero).
    virtual double GetXValue(int index) const;
    virtual int GetScanIndex(double x) const;
    // Stores the count (at most five dyes), forgets every sample (not freed),
    // deletes the series and rebuilds the dye menu.
    virtual void SetDyeCount(int count);
    // Adds a sample not yet shown and returns the number of samples. With
    // redraw the summary curves are renewed and the sample's line is added
    // (trace overlay) or the series are rebuilt (other modes); without it no
    // series is added until RebuildSeries.
    virtual int AddSample(ClSample *sample, bool redraw);
    // Removes a shown sample (in trace overlay its series too) and returns the
    // number of samples.
    virtual int RemoveSample(ClSample *sample, bool redraw);
    // Deletes and rebuilds the series of the trace mode.
    virtual void RebuildSeries();
    virtual void RepaintChart();

    // The average and maximum curves of all samples (their allele layers).
    void UpdateSummaryCurves();
    // One line of the current dye's row of the matrix, tagged with the sample
    // (null for summary curves); with show the line is shown and Y fitted.
    // Returns the matrix's column count.
    int AddSampleSeries(const ClMatrix<float> &matrix, const QColor &color, ClSample *tag, bool show);
    // AddSampleSeries with the sample's layer of the frame's stage.
    int AddSampleTrace(ClSample *sample, bool show);
    // Fits the left axis to the lines inside the visible X window; the top is
    // never below 500. In gel mode the rows 1 .. sample count + 1.
    void AutoScaleY();

    void SetDye(int dye);
    int GetDye() const { return m_dye; }
    int GetDyeCount() const { return m_dyeCount; }
    void BuildDyeMenu(int count);
    // Checks the item (the others unchecked) and shows its dye.
    void DyeMenuItemClick(int item);
    // -1 only returns the mode; 0 to 2 set it. Returns the mode in effect.
    int SetTraceMode(int mode);
    int GetTraceMode() const { return m_traceMode; }
    // The mouse is down and has moved at most 2 pixels each way since the press.
    bool IsClick(int x, int y) const;
    // The gel series spans the image; the left axis shows the rows.
    void SetGelImageExtent();

    // Handlers of the controls.
    void tbShowDyeClick();
    void tbSetModeClick();
    void OnModeMenuClick(int tag);
    void trkGrayScaleChange(int position);
    // A highlighted line (pen width 2), or none.
    void HighlightSeries(ClChartSeries *series);

    // Chart events, installed on the model; override to act first.
    virtual void ChartZoom();
    virtual void ChartScroll();
    virtual void ChartUndoZoom();
    virtual void ChartMouseDown(St_ChartMouseEvent &event);
    virtual void ChartMouseMove(St_ChartMouseEvent &event);
    virtual void ChartMouseUp(St_ChartMouseEvent &event);
    virtual void ChartDoubleClick(St_ChartMouseEvent &event);
    virtual void ChartClickSeries(ClChartSeries *series, int pointIndex, St_ChartMouseEvent &event);
    // A key on the focused chart; true when handled.
    virtual bool ChartKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Paint hooks: before the axes, before the series (the gel image), after all.
    virtual void ChartBeforeDrawAxes(QPainter &painter);
    virtual void ChartBeforeDrawSeries(QPainter &painter);
    virtual void ChartAfterDraw(QPainter &painter);

    // State read by the frame and the subclasses.
    ClChartModel &ChartModel() { return m_chart; }
    const ClChartModel &ChartModel() const { return m_chart; }
    const std::vector<ClSample *> &GetSamples() const { return m_samples; }
    int GetSampleCount() const { return static_cast<int>(m_samples.size()); }
    const std::vector<ClFastLineSeries *> &GetSeriesList() const { return m_series; }
    ClFastLineSeries *GetHighlightedSeries() const { return m_highlighted; }
    const std::vector<St_OverlayDyeItem> &GetDyeItems() const { return m_dyeItems; }
    int GetDyeButtonImage() const { return m_dyeButtonImage; }
    int GetModeButtonImage() const { return m_traceMode + OverlayImageFirstMode; }
    bool IsGrayScaleVisible() const { return m_traceMode == TraceModeGelImage; }
    int GetGrayScale() const { return m_grayScale; }
    const std::string &GetMousePosText() const { return m_mousePosText; }
    int GetMaxPointCount() const { return m_maxPointCount; }
    float GetIntensityMinimum() const { return m_intensityMin; }
    float GetIntensityMaximum() const { return m_intensityMax; }
    double GetXRangeStart() const { return m_xRangeStart; }
    double GetXRangeEnd() const { return m_xRangeEnd; }
    uint8_t GetStage() const { return Stage; }
    // The axis the samples' X values are drawn on.
    ClChartAxis &XAxis() { return m_chart.Axis(m_xAxis); }
    const ClChartAxis &XAxis() const { return m_chart.Axis(m_xAxis); }
    En_AxisPosition GetXAxisPosition() const { return m_xAxis; }
    // Top or Bottom: shows that axis and hides the other one; new series use it.
    void SetXAxis(En_AxisPosition axis);
    // The two-point series that spans the gel image.
    ClPointSeries *GetGelImageSeries() const { return m_gelImage; }

    // Filled by UpdateSummaryCurves: channels × points.
    ClMatrix<float> AverageCurve;
    ClMatrix<float> MaximumCurve;
    // Called with the sample of a clicked line.
    std::function<void(ClSample *)> OnSampleClick;

protected:
    // The frame's controls to show anew (OverlayControl… flags).
    virtual void ControlsChanged(unsigned what);
    // The series of the frame (not those a subclass adds itself) are deleted.
    void DeleteFrameSeries();
    // Sample data of the frame's stage.
    const ClMatrix<float> &StageMatrix(const ClSample &sample) const;
    // Paints the gel rows of the current dye into the plot rectangle.
    void PaintGelImage(QPainter &painter);

    // Which data layer a line shows: 0 raw, 1 sized, 2 allele; set by subclasses.
    uint8_t Stage = 0;
    // Press point of the last press on the chart and whether the mouse is down.
    bool m_mouseDown = false;
    int m_pressX = 0;
    int m_pressY = 0;

private:
    ClChartModel &m_chart;
    int m_maxPointCount = 0;
    float m_intensityMin = 100.0f;
    float m_intensityMax = 0.0f;
    ClFastLineSeries *m_highlighted = nullptr;
    std::vector<St_OverlayDyeItem> m_dyeItems;
    std::vector<ClSample *> m_samples;
    int m_dye = 0;
    int m_dyeCount = 0;
    std::vector<ClFastLineSeries *> m_series;
    double m_xRangeStart = 0;
    double m_xRangeEnd = 0;
    int m_traceMode = TraceModeOverlay;
    En_AxisPosition m_xAxis = En_AxisPosition::Bottom;
    ClPointSeries *m_gelImage = nullptr;
    int m_dyeButtonImage = 0;
    int m_grayScale = 10;
    std::string m_mousePosText;
};
