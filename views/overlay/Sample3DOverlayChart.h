#pragma once
// The chart of the overlay view without widgets: one line series per
// (sample, dye), the Y fitting to the visible window, percent zoom and the
// marker boxes of a panel, drawn flat or on the floor and back wall of the
// 3D view. The overlay view (OverlayView.h) decides what the lines show.

#include "views/chart/ChartModel.h"

#include <vector>

class ClLocus;
class QPainter;

// The room of a marker box row: the box of dye d ends 18 × d pixels below
// the plot's top and is 16 pixels high.
constexpr int LocusBoxRowHeight = 18;
constexpr int LocusBoxHeight = 16;
// The point size of the marker titles.
constexpr int LocusTitlePointSize = 8;

class ClSample3DOverlayChart {
public:
    explicit ClSample3DOverlayChart(ClChartModel &chart);
    virtual ~ClSample3DOverlayChart();
    ClSample3DOverlayChart(const ClSample3DOverlayChart &) = delete;
    ClSample3DOverlayChart &operator=(const ClSample3DOverlayChart &) = delete;

    ClChartModel &ChartModel() { return m_chart; }
    const ClChartModel &ChartModel() const { return m_chart; }

    // Deletes the lines and creates count empty, inactive ones.
    void CreateSeries(int count);
    int GetSeriesCount() const { return static_cast<int>(m_series.size()); }
    ClFastLineSeries *GetSeries(int index) const { return m_series[static_cast<std::size_t>(index)]; }

    // Fits the left axis to the active lines inside the bottom axis' window
    // (only while AutoFit is set); a window without points leaves it.
    void AutoFitY();
    // Percent zoom of all axes about their centres: in by 10 × √125 %, out by 80 %.
    void ZoomIn();
    void ZoomOut();
    // The box and title of a marker over the plot (2D), or its band on the
    // floor and its box on the back wall (3D).
    void DrawLocusBox(QPainter &painter, ClLocus &locus);
    // The chart's zoom event.
    void overlayChartZoom();

    // Set by LoadSamples; cleared while the mouse is down on the chart.
    bool AutoFit = false;

private:
    ClChartModel &m_chart;
    std::vector<ClFastLineSeries *> m_series;
};
