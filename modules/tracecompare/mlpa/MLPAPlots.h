#pragma once
// The per-sample MLPA plots on a chart model: one dye of one compare unit as
// points with a status triangle in the plotting area's corner, the ratio plot
// (dosage ratio against probe size, the thresholds, the control-probe trend
// and its adjustment) and the regression plot (sample against reference
// quantity with the prediction band). The forms (mlpa_qt) wrap them in a
// chart widget with an information memo and the popup menu; the print form
// draws them into images.

#include "analysis/core/DataFit.h"
#include "views/chart/ChartModel.h"

#include <QColor>
#include <QPoint>

#include <functional>
#include <string>
#include <vector>

class ClChartSeries;
class ClIterativeRegression;
class ClTraceCompareUnit;
class QPainter;

// The status of a plotted dye: the triangle's colour and its hint ("" good).
struct St_PlotStatus {
    QColor Color;
    std::string Text;
};
St_PlotStatus GetPlotStatus(const ClTraceCompareUnit &unit, int dye);

// The corners of the status triangle: the right-angle corner 3 pixels inside
// the plot's bottom right, sides of the smallest of 10 and a tenth of the
// chart's height and width.
std::vector<QPoint> StatusTriangleOf(const St_PlotRect &plot, int chartWidth, int chartHeight);
// Inside the bounding box of the points (false for none).
bool PointInBounds(const std::vector<QPoint> &points, int x, int y);

// The regression plot's fit marker: "Ctrl" when the options ask for the
// population but the fit used the control probes, "Pop" the other way round.
std::string RegressionFitMarker(const ClTraceCompareUnit &unit, bool populationMode);

// What the popup menu offers.
struct St_PlotMenuState {
    bool UseControlEnabled = false, UseControlVisible = false;
    bool UsePopulationEnabled = false, UsePopulationVisible = false;
};

class ClMLPABasicPlot {
public:
    explicit ClMLPABasicPlot(ClChartModel &chart);
    virtual ~ClMLPABasicPlot();
    ClMLPABasicPlot(const ClMLPABasicPlot &) = delete;
    ClMLPABasicPlot &operator=(const ClMLPABasicPlot &) = delete;

    // The item number of every point from its label.
    virtual void RebuildPointMaps();
    virtual void SetCompareUnit(ClTraceCompareUnit *unit, int dye);
    ClTraceCompareUnit *GetCompareUnit() const { return CompareUnit; }
    virtual void UpdateChart() {}
    virtual void SelectPoint(int /*pointIndex*/, ClChartSeries * /*series*/) {}
    // A boxed label on a stem over the selected point.
    void DrawPointLabel(QPainter &painter, const QString &text) const;
    virtual void UpdateInfoText() {}
    virtual St_PlotMenuState GetMenuState() const { return {}; }
    // The popup's items: Use Control (true) or the other one.
    virtual void MenuClick(bool /*useControl*/) {}

    // A press on a point: the left button on the ordinary or abnormal points
    // selects it and reports its item.
    void ChartClickSeries(ClChartSeries *series, int pointIndex, Qt::MouseButton button);
    // The status triangle (nothing without a unit) and the fit marker.
    virtual void ChartAfterDraw(QPainter &painter);
    // The status text when (x, y) lies in the triangle's box, else "".
    std::string HintAt(int x, int y) const;

    ClChartModel &Chart() const { return m_chart; }
    const std::string &GetInfoText() const { return InfoText; }
    int GetDye() const { return Dye; }
    bool IsPopulationMode() const { return PopulationMode; }
    int GetSelectedIndex() const { return SelectedIndex; }
    ClChartSeries *GetSelectedSeries() const { return SelectedSeries; }
    const std::string &GetStatusText() const { return StatusText; }
    const std::vector<QPoint> &GetStatusTriangle() const { return StatusTriangle; }

    // In creation order: the band (or threshold) lines, the ordinary points,
    // the dashed ratio lines and the abnormal points.
    ClChartSeries *Series2, *Series3, *Series1, *Series4, *Series5, *srsAbnormal;
    std::vector<int> PointItems;
    std::vector<int> AbnormalPointItems;

    std::function<void(int item, ClTraceCompareUnit *unit)> OnPointClick;
    std::function<void()> OnResultChanged;
    std::function<void(ClTraceCompareUnit *unit)> OnUnitChanged;

protected:
    // The point's colour, white for an invalid sample.
    QColor ShownColor(const QColor &color) const;

    std::vector<QPoint> StatusTriangle;
    int Dye = 0;
    ClTraceCompareUnit *CompareUnit = nullptr;
    ClChartSeries *SelectedSeries = nullptr;
    int SelectedIndex = -1;
    std::string StatusText;
    std::string InfoText;
    bool PopulationMode = false;

private:
    ClChartModel &m_chart;
};

// A point waiting to be added: the series keep their X ascending.
struct St_PlotPoint {
    double X = 0, Y = 0;
    int Item = 0;
    QColor Color;
};
void AddPointsSorted(ClChartSeries &series, std::vector<St_PlotPoint> points);

class ClMLPAHeightRatioPlot : public ClMLPABasicPlot {
public:
    explicit ClMLPAHeightRatioPlot(ClChartModel &chart);

    void SetCompareUnit(ClTraceCompareUnit *unit, int dye) override;
    void UpdateChart() override;
    void SelectPoint(int pointIndex, ClChartSeries *series) override;
    void UpdateInfoText() override;
    St_PlotMenuState GetMenuState() const override;
    void MenuClick(bool useControl) override;
    void ChartAfterDraw(QPainter &painter) override;

    // The trend through the control probes' ratios; true when the control
    // probes deviate enough to suggest an adjustment.
    bool FitTrend();
    // The colour of probe j by the plot's rule (before the invalid-sample white).
    QColor ProbeColor(int j) const;
    // The caption drawn while the dye is adjusted, else "".
    std::string AdjustCaption() const;

    std::vector<float> ProbeSizes, ProbeRatios;
    std::vector<bool> ControlFlags;
    std::vector<int> DataIndexes;
    std::vector<bool> AbnormalFlags, SuspectFlags;
    float HighRatio = 1.3f, LowRatio = 0.75f;
    ClDataFiter TrendFit;
    bool AdjustSuggested = false;
    bool AutoAdjust = true;
    // The print form shows the unit's own fit while its dye is adjusted.
    void TakeUnitFit();
};

class ClMLPARegressionPlot : public ClMLPABasicPlot {
public:
    explicit ClMLPARegressionPlot(ClChartModel &chart);

    void SetCompareUnit(ClTraceCompareUnit *unit, int dye) override;
    void UpdateChart() override;
    void SelectPoint(int pointIndex, ClChartSeries *series) override;
    void UpdateInfoText() override;
    St_PlotMenuState GetMenuState() const override;
    void MenuClick(bool useControl) override;
    void ChartAfterDraw(QPainter &painter) override;

    // The point's colour by its regression role.
    QColor PointColor(int point) const;
    std::string StdErrorCaption() const;

    ClIterativeRegression *Regression = nullptr;
    ClIterativeRegression *DecrementRegression = nullptr;
    bool RedoneOnControl = false;
};

inline constexpr const char *ValidControlMessage = "Valid control number is less than 3!";
inline constexpr const char *DosageConflictMessage =
    "The Min Dosage Range may conflicts with current regression. If the problem exists, please uncheck the dosage "
    "option to solve it.";
