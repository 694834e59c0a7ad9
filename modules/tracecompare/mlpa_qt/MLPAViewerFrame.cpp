#include "modules/tracecompare/mlpa_qt/MLPAViewerFrame.h"

#include "app/project/SampleArray.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa/MLPAWindowModel.h"
#include "views/chart_qt/Chart.h"
#include "views/ui/QcPlotWidget.h"

#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>
#include <QSplitter>

#include <algorithm>

namespace {

// 60 % red over 40 % of (235, 255, 255).
const QColor CurveColor(247, 101, 101);

} // namespace

TMLPAChartFrame::TMLPAChartFrame(QWidget *parent) : TTraceCompareFrame(parent)
{
    Splitter()->setEnabled(false);
    EnableEditMenu(false);
    ClChartModel &m = Chart().Model();
    auto afterDraw = m.OnAfterDraw;
    m.OnAfterDraw = [this, afterDraw](QPainter &painter) {
        PaintReferenceCurve(painter);
        if (afterDraw)
            afterDraw(painter);
    };
}

void TMLPAChartFrame::SetCompareUnit(ClTraceCompareUnit *unit)
{
    TTraceCompareFrame::SetCompareUnit(unit);
    UpdateReferenceCurve();
}

void TMLPAChartFrame::ShowChannels(const char *flags, int count)
{
    TTraceCompareFrame::ShowChannels(flags, count);
    UpdateReferenceCurve();
}

bool TMLPAChartFrame::IsPeakShown(const St_AllelePeak *peak) const
{
    return TTraceCompareFrame::IsPeakShown(peak) && peak->MarkerName[0] != '\0';
}

int TMLPAChartFrame::GetPeakClass(const St_AllelePeak *peak) const
{
    const ClTraceCompareUnit *unit = GetCompareUnit();
    return unit && unit->IsSuspectPeak(*peak) ? 1 : 0;
}

void TMLPAChartFrame::UpdateReferenceCurve()
{
    const ClTraceCompareUnit *unit = GetCompareUnit();
    if (!unit)
        return;
    for (int d = 0; d < std::min(GetSeriesCount(), 5); ++d) {
        if (!IsSeriesActive(d))
            continue;
        std::vector<double> x, y;
        if (BuildReferenceCurve(*unit, d, MLPAConfig().ReferenceSizeShift, x, y)) {
            m_curveX = std::move(x);
            m_curveY = std::move(y);
            Chart().RepaintChart();
        }
        return;
    }
}

void TMLPAChartFrame::PaintReferenceCurve(QPainter &painter)
{
    if (m_curveX.empty())
        return;
    ClChartModel &m = Chart().Model();
    const ClChartAxis &xAxis = m.BottomAxis().IsVisible() ? m.BottomAxis() : m.TopAxis();
    const ClChartAxis &yAxis = m.LeftAxis();
    const St_PlotRect plot = m.GetPlotRect();
    const auto first = std::lower_bound(m_curveX.begin(), m_curveX.end(), xAxis.GetMinimum());
    const auto last = std::upper_bound(m_curveX.begin(), m_curveX.end(), xAxis.GetMaximum());
    QPolygonF line;
    for (auto it = first; it != last; ++it) {
        const size_t j = size_t(it - m_curveX.begin());
        line << QPointF(xAxis.ValueToPixel(m_curveX[j]), yAxis.ValueToPixel(m_curveY[j]));
    }
    painter.save();
    painter.setClipRect(QRect(plot.Left, plot.Top, plot.Width(), plot.Height()));
    painter.setPen(QPen(CurveColor, 1));
    painter.drawPolyline(line);
    painter.restore();
}

void TMLPAChartFrame::GetXRange(float &from, float &to)
{
    ClSample *sample = GetSample();
    if (!sample)
        return;
    from = to = -1;
    if (sample->Panel) {
        bool shown[5] = {};
        for (int d = 0; d < 5; ++d)
            shown[d] = IsSeriesActive(d);
        MarkerRangeOfDyes(*sample->Panel, shown, from, to);
    }
    if (to < 0 || to <= from) {
        TTraceCompareFrame::GetXRange(from, to);
        return;
    }
    from = std::max(from, 0.0f);
    if (const DynMatrix *m = GetMatrix())
        to = std::min(to, float(GetXValue(m->GetColCount())));
}

TMLPAViewerFrame::TMLPAViewerFrame(QWidget *owner, ClSampleArray *samples)
    : TAlleleViewerFrame(owner, samples), m_set(samples ? &GetMLPACompareSet(*samples) : nullptr)
{
    CloseButtonsShown = false;
    QcPlot()->hide();
    XScrollBar()->hide();
}

TParentChartFrame *TMLPAViewerFrame::NewChartFrame()
{
    auto *chart = new TMLPAChartFrame(nullptr);
    chart->OnPeaksChanged = [this](TAlleleChartFrame *c, int kind, St_AllelePeak **peaks, int count) {
        OnChartPeaksChanged(c, kind, peaks, count);
        if (OnPeaksEdited && c)
            OnPeaksEdited(c->GetSample());
    };
    return chart;
}

TParentChartFrame *TMLPAViewerFrame::OpenChart(ClSample *data, bool scrollIntoView)
{
    TParentChartFrame *chart = TSampleViewerFrame::OpenChart(data, scrollIntoView);
    if (auto *mlpa = dynamic_cast<TMLPAChartFrame *>(chart); mlpa && m_set)
        mlpa->SetCompareUnit(m_set->FindUnit(GetSampleOf(data)));
    return chart;
}

void TMLPAViewerFrame::PrepareChart(TParentChartFrame *chart)
{
    TAlleleViewerFrame::PrepareChart(chart);
    if (auto *mlpa = dynamic_cast<TMLPAChartFrame *>(chart); mlpa && m_set) {
        mlpa->SetCompareUnit(m_set->FindUnit(mlpa->GetSample()));
        mlpa->RefreshPoissonChart();
        mlpa->UpdateReferenceCurve();
    }
}

void TMLPAViewerFrame::ShowGelImage(bool) { TAlleleViewerFrame::ShowGelImage(false); }

void TMLPAViewerFrame::RefreshAll()
{
    for (int i = 0; i < GetChartCount(); ++i)
        if (auto *mlpa = dynamic_cast<TMLPAChartFrame *>(GetChart(i)); mlpa && m_set)
            mlpa->SetCompareUnit(m_set->FindUnit(mlpa->GetSample()));
    TSampleViewerFrame::RefreshAll();
}
