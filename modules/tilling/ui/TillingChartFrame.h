#pragma once
// One TILLING unit in three stacked charts on one size axis (reference,
// sample, mutation with its candidate peaks) above the peak table.

#include "modules/tilling/core/TillingForms.h"
#include "reports/ui/FrozenCells.h"

#include <QWidget>

#include <memory>

class ClChart;
class ClChartController;
class ClChartModel;
class ClFastLineSeries;
class ClTillingUnit;
class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTableWidget;
class DynMatrix;
struct St_TillingPeak;
class TTillingChartReadout;

class TTillingChartFrame : public QWidget {
public:
    explicit TTillingChartFrame(QWidget *parent = nullptr);
    ~TTillingChartFrame() override;

    // Shows the unit; null clears the charts.
    void SetData(ClTillingUnit *unit);
    ClTillingUnit *GetData() const { return m_unit; }
    // The dyes shown (rows of the traces); a hidden dye's peaks get no column,
    // label or table row, cannot be hit and have no "Add Peak" item. The size
    // standard's row is never shown.
    void ShowChannels(const bool *flags, int count);
    bool IsShown(int dye) const;
    void SetAxisRange(double xFrom, double xTo);
    // Halves (in) or doubles the shown size range about its middle.
    void Zoom(bool in);
    // Automatic Y (each chart to its shown traces), or the range on all three charts.
    void SetYRange(bool autoY, double from, double to);
    // The controller whose X range follows the charts' zooms and pans.
    void SetController(ClChartController *controller) { m_controller = controller; }
    void SelectPeak(St_TillingPeak *peak);
    St_TillingPeak *GetSelectedPeak() const { return m_selected; }
    // The nearest peak of a shown dye within the tolerance of pixel x of the
    // mutation chart, deleted ones included; null when none.
    St_TillingPeak *HitPeak(int x) const;
    // The peak commands at the last click of the mutation chart.
    void AddPeakAt(int dye, double size);
    void DeletePeak(St_TillingPeak *peak);
    void UndeletePeak(St_TillingPeak *peak);
    // The "Add Peak" item of a dye.
    QAction *AddPeakItem(int dye) const { return m_addItems[dye]; }
    // The label row of each peak of the unit in the mutation chart (-1 when
    // it has no label) and the highest row, as last painted.
    const std::vector<int> &LabelRows() const { return m_labelRows; }
    int LabelRowCount() const { return m_labelRowCount; }
    // The mouse read-out of a chart ("size/height"; empty outside the plot).
    QString PositionText(const ClChart *chart) const;

    ClChart *Chart;
    ClChart *RefChart;
    ClChart *MutChart;
    QTableWidget *grdPeakTable = nullptr;
    QMenu *PopupMenu1;
    QSplitter *Splitter1;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Arrange();
    void LayoutCharts();
    void LoadSeries(ClChart &chart, ClFastLineSeries *const *series, const DynMatrix *traces);
    void ReloadAll();
    void AutoScaleAll();
    void AutoScaleY(ClChart &chart, bool widen);
    void BuildPeakTable();
    void UpdateAddPeakItems();
    void DrawPeakColumns(QPainter &painter);
    void DrawPeakLabels(QPainter &painter);
    // The mutation chart's bottom margin in percent for the label rows; -1
    // when the chart cannot be drawn on.
    double LabelMarginPercent() const;
    void UpdateLabelMargin();
    void TakeXRangeFrom(ClChart &source);
    // The window of all three charts and of the controller.
    void TakeXRange(double from, double to);
    void ShowPopup(int x, int y);
    void RefreshReport();

    ClTillingUnit *m_unit = nullptr;
    St_TillingPeak *m_selected = nullptr;
    ClFastLineSeries *m_sampleSeries[5] = {};
    ClFastLineSeries *m_refSeries[5] = {};
    ClFastLineSeries *m_mutSeries[5] = {};
    QAction *m_addItems[5] = {};
    std::unique_ptr<TTillingChartReadout> m_readouts[3];
    QWidget *m_charts;
    FrozenViews m_frozen{}; // the peak table's header row, "No." column and corner
    ClChartController *m_controller = nullptr;
    St_TillingChartHeights m_heights;
    std::vector<int> m_labelRows;
    int m_labelRowCount = 0;
    bool m_shown[5] = {true, true, true, true, true};
    bool m_hit = false;
    double m_lastSize = 0;
    bool m_syncing = false;
    bool m_arranging = false;
    bool m_autoY = true;
    double m_yFrom = 0, m_yTo = 0;
};
