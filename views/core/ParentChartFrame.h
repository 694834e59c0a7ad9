#pragma once
// The logic every electropherogram chart shares: the channels of one trace
// matrix as line series (loaded the first time they are shown), zoom, the X
// window, automatic Y fitting, the mouse read-out and the cross-hair. It draws
// through an IChartSurface; the Qt frames supply one over the chart layer.

#include "views/core/ChartSurface.h"
#include "views/core/DyeTables.h"
#include "wavemill/Matrix.h"

#include <functional>
#include <string>

class ClChartController;
class ClSample;

struct St_ChartPoint {
    int X = 0;
    int Y = 0;
};

class TParentChartFrame {
public:
    static constexpr int MaxSeries = 12;

    explicit TParentChartFrame(IChartSurface &surface);
    virtual ~TParentChartFrame();
    TParentChartFrame(const TParentChartFrame &) = delete;
    TParentChartFrame &operator=(const TParentChartFrame &) = delete;

    virtual void CreateSeries(int count);
    virtual void ClearSeries();
    virtual double GetXValue(int scan) const;
    virtual bool CalcYRange(int &yMin, int &yMax);
    virtual void GetXRange(float &from, float &to);
    virtual void ZoomIn();
    virtual void ZoomOut();
    virtual void SetAxisRange(double xMin, double xMax, double yMin, double yMax);
    virtual void ShowChannels(const char *flags, int count);
    virtual void ReloadSeries();
    virtual void AutoScaleY();
    // The sample the chart shows; the bare frame shows no sample (see
    // SetTraces) and refuses one.
    virtual bool SetData(ClSample *sample) { return false; }
    virtual void ClearData();
    virtual void UpdateView();
    virtual void SetSeriesColors(const TColorValue *colours, int ignored);
    virtual void ShowMousePosition(const std::string &text) {}
    virtual void SetActive(bool active) {}
    virtual ClSample *GetData() const { return nullptr; }
    virtual void RepaintChart() { m_surface.Repaint(); }

    // Shows the rows of a trace matrix (not owned) as the series; false
    // without one.
    bool SetTraces(const DynMatrix *traces);
    void LoadChannelSeries(int channel);
    // The lines at p (each only where it lies inside the plot) and the text
    // beside the pointer.
    void DrawCrossHair(St_ChartPoint p, const std::string &text = std::string());
    void MoveCrossHair(St_ChartPoint p, const std::string &text = std::string());
    bool IsClick(int x, int y) const;

    // The chart's own events: a pan or box zoom has changed the X window, a
    // zoom was undone (sender null when the controller asks), mouse handling.
    void ChartScroll();
    void ChartZoom();
    void ChartUndoZoom(const void *sender);
    void ChartMouseDown(int x, int y);
    void ChartMouseMove(int x, int y);
    void ChartMouseUp() { m_mouseDown = false; }

    // The chart's percent zoom of the X window about its centre (above 100
    // narrows it).
    void ZoomPercent(double percent);

    void GetHorizontalRange(double &min, double &max) const { m_surface.GetAxisRange(m_horizontalAxis, min, max); }
    void GetLeftRange(double &min, double &max) const { m_surface.GetAxisRange(En_ChartAxis::Left, min, max); }

    ClChartController *GetController() const { return m_controller; }
    void SetController(ClChartController *controller) { m_controller = controller; }
    bool GetAutoY() const { return m_autoY; }
    void SetAutoY(bool on) { m_autoY = on; }
    bool GetCrossHairOn() const { return m_crossHairOn; }
    void SetCrossHairOn(bool on) { m_crossHairOn = on; }
    int GetSeriesCount() const { return m_seriesCount; }
    bool IsSeriesActive(int s) const { return s >= 0 && s < m_seriesCount && m_active[s]; }
    bool IsSeriesLoaded(int s) const { return s >= 0 && s < m_seriesCount && m_loaded[s]; }
    const DynMatrix *GetMatrix() const { return m_matrix; }
    float MouseX() const { return m_mouseX; }
    float MouseY() const { return m_mouseY; }
    IChartSurface &Surface() const { return m_surface; }
    // Called by the frame that owns the focus when the chart is pressed.
    void SetFocusHook(std::function<void()> hook) { m_focusHook = std::move(hook); }

    int StartScan = 0;
    int EndScan = 0;

protected:
    void SetHorizontalAxis(En_ChartAxis axis) { m_horizontalAxis = axis; }
    En_ChartAxis HorizontalAxis() const { return m_horizontalAxis; }
    // Points of a series: the matrix row's scans once loaded, else none.
    int SeriesPointCount(int s) const;
    // Largest X of a series (0 without points).
    double SeriesMaxX(int s) const;

    IChartSurface &m_surface;

private:
    bool m_mouseDown = false;
    St_ChartPoint m_press;
    float m_mouseX = 0;
    float m_mouseY = 0;
    St_ChartPoint m_crossHair{-1, -1};
    const DynMatrix *m_matrix = nullptr;
    ClChartController *m_controller = nullptr;
    bool m_loaded[MaxSeries] = {};
    bool m_active[MaxSeries] = {};
    En_ChartAxis m_horizontalAxis = En_ChartAxis::Bottom;
    int m_seriesCount = 0;
    bool m_autoY = true;
    bool m_crossHairOn = false;
    std::function<void()> m_focusHook;
};

// Integer Y range of the scans first..last (inclusive) of the active rows;
// false when the window holds no point. Shared by the frames' Y fitting.
bool ScanYRange(const DynMatrix &matrix, const bool *active, int rows, int first, int last, int &yMin, int &yMax);
// The Y fitting of a raw range: one eighth of the span below, room worth 30
// pixels of a plot h pixels high above (a fifth of the span when h is 0).
void PadYRange(int &yMin, int &yMax, int plotHeight);
