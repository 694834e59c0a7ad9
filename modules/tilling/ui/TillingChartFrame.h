#pragma once
// One TILLING unit in three stacked charts on one size axis (reference,
// sample, mutation with its candidate peaks) above the peak table.

#include <QWidget>

#include <functional>

class ClChart;
class ClChartModel;
class ClFastLineSeries;
class ClTillingUnit;
class QMenu;
class QTableWidget;
class DynMatrix;
struct St_TillingPeak;

class TTillingChartFrame : public QWidget {
public:
    explicit TTillingChartFrame(QWidget *parent = nullptr);
    ~TTillingChartFrame() override;

    // Shows the unit; null clears the charts.
    void SetData(ClTillingUnit *unit);
    ClTillingUnit *GetData() const { return m_unit; }
    // The dyes shown (rows of the traces); a hidden dye's peaks get no column,
    // label or table row and cannot be hit.
    void ShowChannels(const bool *flags, int count);
    void SetAxisRange(double xFrom, double xTo);
    // Halves (in) or doubles the shown size range about its middle.
    void Zoom(bool in);
    // Automatic Y (each chart to its shown traces), or the range on all three charts.
    void SetYRange(bool autoY, double from, double to);
    void SelectPeak(St_TillingPeak *peak);
    St_TillingPeak *GetSelectedPeak() const { return m_selected; }
    // The nearest peak of a shown dye within the tolerance of pixel x of the
    // mutation chart, deleted ones included; null when none.
    St_TillingPeak *HitPeak(int x) const;
    // The peak commands at the last click of the mutation chart.
    void AddPeakAt(int dye, double size);
    void DeletePeak(St_TillingPeak *peak);
    void UndeletePeak(St_TillingPeak *peak);

    // After a peak was added, deleted or restored.
    std::function<void()> OnPeaksChanged;
    // After a peak was selected in the chart or the table.
    std::function<void(St_TillingPeak *)> OnPeakSelected;

    ClChart *Chart;
    ClChart *RefChart;
    ClChart *MutChart;
    QTableWidget *grdPeakTable;
    QMenu *PopupMenu1;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Arrange();
    void LoadSeries(ClChart &chart, ClFastLineSeries *const *series, const DynMatrix *traces);
    void ReloadAll();
    void AutoScaleY(ClChart &chart, bool widen);
    void BuildPeakTable();
    void DrawPeakColumns(QPainter &painter);
    void DrawPeakLabels(QPainter &painter);
    void TakeXRangeFrom(ClChart &source);
    bool IsShown(int dye) const;
    void ShowPopup(int x, int y);

    ClTillingUnit *m_unit = nullptr;
    St_TillingPeak *m_selected = nullptr;
    ClFastLineSeries *m_sampleSeries[5] = {};
    ClFastLineSeries *m_refSeries[5] = {};
    ClFastLineSeries *m_mutSeries[5] = {};
    bool m_shown[5] = {true, true, true, true, true};
    bool m_hit = false;
    double m_lastSize = 0;
    bool m_syncing = false;
    bool m_autoY = true;
    double m_yFrom = 0, m_yTo = 0;
};
