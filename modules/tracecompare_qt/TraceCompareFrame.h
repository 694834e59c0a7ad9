#pragma once
// The chart of a compared sample: the allele chart with the difference
// histogram under it on the same base-pair window, one bar per comparison
// site of the sample's compare unit. The peak table is never shown.

#include "modules/tracecompare/view/DifferenceHistogram.h"
#include "modules/tracecompare/view/PeakProbability.h"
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
    // The probability text of every peak of the shown dyes over the trace, on or off.
    void TogglePeakProbability();
    bool IsPeakProbabilityShown() const { return m_showProbability; }
    // The texts of the last draw.
    const std::vector<St_ProbabilityText> &ProbabilityTexts() const { return m_probabilityTexts; }
    const ClPeakProbabilityCache &ProbabilityCache() const { return m_probabilities; }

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
    void LayOutProbabilities();
    void PaintProbabilities(QPainter &painter) const;
    // A zoom or pan on the histogram moves the trace, and the group with it.
    void HistogramRangeChanged();

    ClChart *m_poisson;
    ClTraceCompareUnit *m_unit = nullptr;
    St_HistogramLayout m_layout;
    bool m_showProbability = false;
    ClPeakProbabilityCache m_probabilities;
    std::vector<St_ProbabilityText> m_probabilityTexts;
};
