#pragma once
// The chart and viewer of the quantitative window: an allele chart of the
// shown dye that draws the Curtain areas and bounds or the fitted Gaussians,
// picks a peak series by Shift-drag, moves a Curtain bound by Ctrl-drag and
// moves the report cursor to a chosen peak; a viewer of such charts without
// gel image.

#include "views/allele_qt/AlleleChartWidget.h"
#include "views/allele_qt/AlleleViewerFrame.h"

#include <functional>

class ClQuantitativeSession;
struct St_QuantitativeAnalysis;

class TQuantitativeChart : public TAlleleChartWidget {
public:
    explicit TQuantitativeChart(QWidget *parent);

    void SetSession(ClQuantitativeSession *session) { m_session = session; }
    St_QuantitativeAnalysis *Analysis() const;
    // The first active dye series, or -1.
    int GetShownDye() const;
    void AnalyzeShownDye();
    void RecomputeAreas();

    // The chart's mouse steps, in pixels of the chart widget.
    void ChartMouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool &cancel);
    void ChartMouseMove(int x, int y);
    void ChartMouseUp(int x, int y);
    void ChartAfterDraw(QPainter &painter);
    int GrabbedBound() const { return m_grabbed; }
    int GrabbedKind() const { return m_kind; }
    // Pixels of an axis value: bp across, the trace value up.
    int XPixel(double bp) const;
    int YPixel(double value) const;

    std::function<void()> OnReportRefresh;
    std::function<void(ClSample *, St_AllelePeak *)> OnLocatePeak;

private:
    // The trace point under the pixel x.
    int PointAt(int x) const;

    ClQuantitativeSession *m_session = nullptr; // the window's
    bool m_selecting = false;
    int m_pressX = 0, m_pressY = 0;
    int m_grabbed = -1;
    int m_kind = 0;
    std::function<void(St_ChartMouseEvent &)> m_baseDown, m_baseMove, m_baseUp;
};

class TQuantitativeViewerFrame : public TAlleleViewerFrame {
public:
    TQuantitativeViewerFrame(QWidget *owner, ClSampleArray *samples);

    TParentChartFrame *NewChartFrame() override;
    TParentChartFrame *OpenChart(ClSample *data, bool scrollIntoView) override;
    void ShowGelImage(bool show) override;
    // Kinds 2, 3 and 4 (insert, delete, undelete) analyse the window again.
    void OnChartPeaksChanged(int kind);

    ClQuantitativeSession *Session = nullptr;
    std::function<void()> OnReportRefresh;
    std::function<void(ClSample *, St_AllelePeak *)> OnLocatePeak;
    std::function<void()> OnReanalyze;
};
