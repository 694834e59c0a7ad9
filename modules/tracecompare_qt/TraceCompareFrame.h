#pragma once
// The chart of a compared sample: the allele chart with the difference
// histogram under it on the same base-pair window, one bar per comparison
// site of the sample's compare unit. The peak table is never shown.

#include "modules/tracecompare/view/DifferenceHistogram.h"
#include "views/allele_qt/AlleleChartWidget.h"

class ClChart;
class ClTraceCompareUnit;

class TTraceCompareFrame : public TAlleleChartWidget {
public:
    explicit TTraceCompareFrame(QWidget *parent);

    // Null allowed; the histogram's title follows the unit's compare type.
    virtual void SetCompareUnit(ClTraceCompareUnit *unit);
    ClTraceCompareUnit *GetCompareUnit() const { return m_unit; }
    void ShowPoissonChart(bool visible);
    // The histogram is laid out again at every draw of the trace chart.
    void RefreshPoissonChart() {}

    ClChart &PoissonChart() const { return *m_poisson; }
    // The bars of the last draw.
    const St_HistogramLayout &HistogramLayout() const { return m_layout; }

    void SetAxisRange(double xMin, double xMax, double yMin, double yMax) override;
    void UpdateView() override;
    void SetTableMode(int mode) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FollowTraceWindow();
    void LayOutHistogram();
    void PaintHistogram(QPainter &painter) const;

    ClChart *m_poisson;
    ClTraceCompareUnit *m_unit = nullptr;
    St_HistogramLayout m_layout;
};
