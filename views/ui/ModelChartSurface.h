#pragma once
// The chart surface of the view frames over a chart of the chart layer: one
// fast-line series per channel, three Gantt series for the saturation marks and
// an overlay layer for the cross-hair.

#include "views/chart_qt/Chart.h"
#include "views/core/ChartSurface.h"

#include <vector>

class ClFastLineSeries;
class ClGanttSeries;

QColor ToQColor(TColorValue colour);

class ClModelChartSurface : public IChartSurface {
public:
    explicit ClModelChartSurface(ClChart &chart) : m_chart(chart) {}

    void GetAxisRange(En_ChartAxis axis, double &min, double &max) const override;
    void SetAxisRange(En_ChartAxis axis, double min, double max) override;
    St_SurfaceRect GetPlotRect() const override;
    void SetAxisInverted(En_ChartAxis axis, bool inverted) override;
    void CreateSeries(int count, En_ChartAxis horizontal) override;
    void LoadSeries(int series, const float *y, int count, double xStep) override;
    void ClearSeriesPoints(int series) override;
    void SetSeriesActive(int series, bool active) override;
    void SetSeriesColor(int series, TColorValue colour) override;
    void SetMarks(En_MarkSeries series, const std::vector<St_Mark> &marks) override;
    void SetCrossHair(int x, int y, const std::string &text) override;
    void Repaint() override;

    ClChart &Chart() const { return m_chart; }
    ClChartAxis &AxisOf(En_ChartAxis axis) const;

private:
    static constexpr int CrossHairLayer = 10;
    ClChart &m_chart;
    std::vector<ClFastLineSeries *> m_series;
    ClGanttSeries *m_marks[MarkSeriesCount] = {};
    En_ChartAxis m_horizontal = En_ChartAxis::Bottom;
};

// Owns the chart widget of a frame and its surface; a frame class lists it as
// a base before its chart frame logic, so that the surface exists first.
struct ClChartHolder {
    explicit ClChartHolder(QWidget *parent) : ChartWidget(new ClChart(parent)), HeldSurface(*ChartWidget) {}
    ClChart *ChartWidget;
    ClModelChartSurface HeldSurface;
};
