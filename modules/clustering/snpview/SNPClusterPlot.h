#pragma once
// The cluster plot of one SNP on a chart model: every sample a point of its
// two allele intensities (polar or Cartesian), coloured by its genotype, the
// two cluster boundaries as lines that a Shift-drag moves, the ambiguous
// zones shaded under the axes, the selected point blackened and labelled,
// the genotype menu of the selected point and the statistics text.

#include "analysis/core/Cluster.h"
#include "modules/clustering/snpreport/SNPClusterReport.h"

#include <QColor>

#include <array>
#include <functional>
#include <string>
#include <vector>

class ClChartModel;
class ClChartSeries;
class QPainter;
struct St_ChartMouseEvent;

class ClSNPClusterPlot {
public:
    static constexpr double BoundaryMargin = 0.01; // from 0 and from pi/2
    static constexpr double BoundaryGap = 0.02;    // between the two boundaries

    ClSNPClusterPlot(ClChartModel &chart, const St_SNPAnalysisOption *option);
    ClSNPClusterPlot(const ClSNPClusterPlot &) = delete;
    ClSNPClusterPlot &operator=(const ClSNPClusterPlot &) = delete;

    // Makes the cluster current (or none), clears selection and drag, and redraws.
    void SetCluster(ClCluster *cluster);
    ClCluster *GetCluster() const { return m_cluster; }
    // Axis titles, points, boundary lines and axis ranges from the cluster.
    void Redraw();
    // Selects and blackens the sample's point and reports it; no point with
    // that label leaves nothing selected.
    void SelectSamplePoint(int sample);
    // A click on a point of the point series.
    void ClickPoint(int pointIndex);
    int GetSelectedSample() const;
    int GetSelectedPoint() const { return m_selected; }
    // Every assigned unit's genotype from the boundaries, then a redraw.
    void ReassignByBoundaries();
    // "Clustering blocks:  3", then one line per block; empty without a panel.
    std::string ClusterInfoText() const;

    // The "Change SNP Type" menu of the selected point.
    St_SNPTypeMenu GetTypeMenu() const;
    // Menu item 0..3: the selected unit takes genotype item - 1.
    void ChangeGenotype(int item);

    // The boundary angle limited to [0.01, pi/2 - 0.01] and 0.02 from the other.
    static double ClampBoundary(double angle, bool first, double b01, double b12);
    // The pointer's angle in radians from the axis values of a drag.
    static double PointerAngle(double x, double y, bool polar);
    // Mouse handling of the chart: Shift-press on a boundary line starts its
    // drag, moves follow it, release or leaving ends it.
    void MouseDown(const St_ChartMouseEvent &event);
    void MouseMove(const St_ChartMouseEvent &event);
    void MouseUp(const St_ChartMouseEvent &event);
    bool IsDragging() const { return m_dragged != nullptr; }
    // Whether the pointer at a chart pixel shows the hand: over a boundary
    // line or while one is dragged.
    bool HandCursorAt(int x, int y) const;
    // Starts the drag of line 0 (boundary 0/1) or 1 (boundary 1/2).
    void StartDrag(int line);
    // Moves the dragged boundary to the pointer at the axis values; ends the
    // drag when Shift is up or the pointer outside the plot.
    void DragTo(double x, double y, bool shift, bool inside);
    void EndDrag();

    // The point of a sample and its colour (white: no genotype).
    QColor PointColour(int genotype) const;
    ClChartSeries &Points() const { return *m_points; }
    ClChartSeries &Line(int k) const { return *m_lines[size_t(k)]; }

    // (sample index, cluster) after a point was selected.
    std::function<void(int, ClCluster *)> OnPointSelected;
    // After a genotype changed by hand or by a drag.
    std::function<void()> OnGenotypeChanged;

    std::array<QColor, 3> ClusterColours{QColor(Qt::blue), QColor(Qt::red), QColor(Qt::yellow)};

private:
    bool Polar() const { return m_option == nullptr || m_option->PolarCoordinates; }
    int PointOfSample(int sample) const;
    void DrawZones(QPainter &painter) const;
    void DrawSelectedLabel(QPainter &painter) const;

    ClChartModel &m_chart;
    const St_SNPAnalysisOption *m_option;
    ClCluster *m_cluster = nullptr; // not owned
    ClChartSeries *m_points;
    std::array<ClChartSeries *, 2> m_lines{};
    int m_selected = -1;
    QColor m_selectedColour;
    ClChartSeries *m_dragged = nullptr;
    std::vector<float> m_a, m_b, m_ratios;
};
