#pragma once
// The trace of a compared sample in the MLPA window: the trace-compare chart
// showing only the peaks assigned to a marker, framed on the markers of the
// shown dyes, with the reference sample's trace scaled by the sample's
// control-probe curve as a light red line; and the viewer of those charts
// over the sample list's MLPA compare set.

#include "modules/tracecompare_qt/TraceCompareFrame.h"
#include "views/allele_qt/AlleleViewerFrame.h"
#include "views/ui/SampleToolBarFrame.h"

#include <functional>
#include <vector>

class ClTraceCompareSet;

class TMLPAChartFrame : public TTraceCompareFrame {
public:
    explicit TMLPAChartFrame(QWidget *parent);

    // The shown traces over the markers of their dyes and the reference curve
    // in the X window, with a top of at least 100.
    bool CalcYRange(int &yMin, int &yMax) override;
    void GetXRange(float &from, float &to) override;
    void ShowChannels(const char *flags, int count) override;
    bool IsPeakShown(const St_AllelePeak *peak) const override;
    int GetPeakClass(const St_AllelePeak *peak) const override;
    void SetCompareUnit(ClTraceCompareUnit *unit) override;

    // Recomputed from the unit's reference and control-probe curve; kept
    // without a unit, a reference or a shown dye.
    void UpdateReferenceCurve();
    const std::vector<double> &CurveX() const { return m_curveX; }
    const std::vector<double> &CurveY() const { return m_curveY; }

private:
    void PaintReferenceCurve(QPainter &painter);

    std::vector<double> m_curveX, m_curveY;
};

class TMLPAViewerFrame : public TAlleleViewerFrame {
public:
    TMLPAViewerFrame(QWidget *owner, ClSampleArray *samples);

    ClTraceCompareSet *GetCompareSet() const { return m_set; }

    TParentChartFrame *NewChartFrame() override;
    TParentChartFrame *OpenChart(ClSample *data, bool scrollIntoView) override;
    void PrepareChart(TParentChartFrame *chart) override;
    bool IsSingleChartMode(int /*mode*/) const override { return false; }
    void ShowGelImage(bool show) override;
    void RefreshAll() override;

    // The peaks of the sample were edited in its chart.
    std::function<void(ClSample *sample)> OnPeaksEdited;

private:
    ClTraceCompareSet *m_set;
};
