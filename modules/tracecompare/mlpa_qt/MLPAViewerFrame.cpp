/*
 * Draws the trace of one sample over the scaled trace of its reference and keeps a viewer of such
 * charts tied to the MLPA compare set. The viewer looks up the compare unit of a chart's sample
 * and hands it over with SetCompareUnit; the chart then rebuilds its curve, rescales and repaints.
 * The curve belongs to the first shown dye, so a change of channels rebuilds it as well. Painting
 * and Y scaling both read the stored curve, which must therefore be replaced before either runs.
 */
#include "modules/tracecompare/mlpa_qt/MLPAViewerFrame.h"

#include "app/project/SampleArray.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa/MLPAWindowModel.h"
#include "panels/model/Panel.h"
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
    // The handler already installed is copied and called from the new one, otherwise its drawing
    // would be lost. It runs after the curve, so whatever it paints lies on top.
    auto afterDraw = m.OnAfterDraw;
    m.OnAfterDraw = [this, afterDraw](QPainter &painter) {
        PaintReferenceCurve(painter);
        if (afterDraw)
            afterDraw(painter);
    };
}

void TMLPAChartFrame::SetCompareUnit(ClTraceCompareUnit *unit)
{
    // The base class must take the unit first, because UpdateReferenceCurve reads it back through
    // GetCompareUnit.
    TTraceCompareFrame::SetCompareUnit(unit);
    UpdateReferenceCurve();
}

void TMLPAChartFrame::ShowChannels(const char *flags, int count)
{
    TTraceCompareFrame::ShowChannels(flags, count);
    UpdateReferenceCurve();
}

// Narrows the base filter: a peak also needs a non-empty marker name, so unassigned peaks stay
// hidden.
bool TMLPAChartFrame::IsPeakShown(const St_AllelePeak *peak) const
{
    return TTraceCompareFrame::IsPeakShown(peak) && peak->MarkerName[0] != '\0';
}

// Class 1 marks a peak the compare unit finds suspect; other peaks, and all peaks without a unit,
// are class 0.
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
    // The loop ends at the first active dye among the first five, even if no curve can be built
    // for it. With dyes 1 and 3 shown, the curve is that of dye 1.
    for (int d = 0; d < std::min(GetSeriesCount(), 5); ++d) {
        if (!IsSeriesActive(d))
            continue;
        // Building into local vectors keeps the former curve whole when BuildReferenceCurve fails.
        std::vector<double> x, y;
        if (BuildReferenceCurve(*unit, d, MLPAConfig().ReferenceSizeShift, x, y)) {
            m_curveX = std::move(x);
            m_curveY = std::move(y);
            // CalcYRange takes the curve into account, so rescaling has to follow the two moves
            // above.
            if (GetAutoY())
                AutoScaleY();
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
    // Both binary searches rely on m_curveX being in ascending order. Just the points inside the
    // visible X window are turned into pixels.
    const auto first = std::lower_bound(m_curveX.begin(), m_curveX.end(), xAxis.GetMinimum());
    const auto last = std::upper_bound(m_curveX.begin(), m_curveX.end(), xAxis.GetMaximum());
    QPolygonF line;
    for (auto it = first; it != last; ++it) {
        const size_t j = size_t(it - m_curveX.begin());
        line << QPointF(xAxis.ValueToPixel(m_curveX[j]), yAxis.ValueToPixel(m_curveY[j]));
    }
    // The clip and pen set here are undone by restore, so the handler that draws next gets the
    // painter as it was.
    painter.save();
    painter.setClipRect(QRect(plot.Left, plot.Top, plot.Width(), plot.Height()));
    painter.setPen(QPen(CurveColor, 1));
    painter.drawPolyline(line);
    painter.restore();
}

// Finds the lowest and highest value of the shown dyes inside their markers, then adds margins.
// Without a sample, panel or matrix the base class decides; with auto Y off or no points the
// result is false.
bool TMLPAChartFrame::CalcYRange(int &yMin, int &yMax)
{
    if (!GetAutoY() || GetSeriesCount() < 1)
        return false;
    ClSample *sample = GetSample();
    const DynMatrix *matrix = GetMatrix();
    if (!sample || !sample->Panel || !matrix)
        return TTraceCompareFrame::CalcYRange(yMin, yMax);
    int points = 0;
    for (int s = 0; s < GetSeriesCount() && s < 11; ++s)
        points = std::max(points, SeriesPointCount(s));
    if (points == 0)
        return false;
    std::vector<int> shown;
    for (int d = 0; d < std::min(GetSeriesCount(), 5); ++d)
        if (IsSeriesActive(d))
            shown.push_back(d);
    double axisMin = 0, axisMax = 0;
    GetHorizontalRange(axisMin, axisMax);
    const int low = std::max(0, int(axisMin));
    // The right end is cut at the last X of the first shown dye; with no dye shown it is 0.
    const int high = std::min(int(axisMax + 1), shown.empty() ? 0 : int(SeriesMaxX(shown.front())));
    const int columns = matrix->GetColCount();
    const auto take = [&](double y) {
        yMin = std::min(yMin, int(y));
        yMax = std::max(yMax, int(y));
    };
    // The limits start crossed, so the first value taken sets both, and limits still crossed at
    // the end mean that nothing was taken.
    yMin = 10000;
    yMax = -10000;
    bool anyLocus = false;
    for (const int d : shown) {
        if (d >= matrix->GetRowCount())
            continue;
        const float *row = matrix->GetRow(d);
        for (ClLocus *locus : sample->Panel->Loci.GetVector()) {
            if (locus->DyeIndex != d)
                continue;
            anyLocus = true;
            float from = 0, to = 0;
            locus->GetRange(from, to);
            from = std::max(from, float(low));
            to = std::min(to, float(high));
            for (int k = 0; k < columns; ++k) {
                const double x = GetXValue(k);
                if (x < from)
                    continue;
                // Leaving the loop here relies on X growing with the column.
                if (x > to)
                    break;
                take(row[k]);
                // The curve is indexed by matrix column like the trace, and it counts once, with
                // the first shown dye to which it belongs.
                if (d == shown.front() && size_t(k) < m_curveY.size())
                    take(m_curveY[size_t(k)]);
            }
        }
    }
    int pMin = 10000, pMax = -10000;
    // No marker lies on a shown dye: the base class range is used instead, and the curve is
    // scanned on its own.
    if (!anyLocus) {
        if (!TTraceCompareFrame::CalcYRange(pMin, pMax))
            return false;
        const int curveHigh = std::min(int(axisMax + 1), m_curveX.empty() ? 0 : int(m_curveX.back()));
        for (size_t k = 0; k < m_curveX.size() && k < size_t(columns); ++k) {
            if (m_curveX[k] < low)
                continue;
            if (m_curveX[k] > curveHigh)
                break;
            take(m_curveY[k]);
        }
    }
    // A window off every marker gives no point: the range then starts at 0.
    if (yMin > yMax)
        yMin = 0;
    yMax = std::max(yMax, 100);
    // The margins are an eighth of the span below and 1.5 times 20 pixels' worth above. For 0 to
    // 1000 on a plot 400 high: the bottom becomes -125, the second span 1000 * 20 / 400 = 50, and
    // the top 1075.
    int span = yMax - yMin;
    yMin -= span / 8;
    const int h = Surface().GetPlotRect().Height;
    span = h >= 1 ? span * 20 / h : span / 5;
    yMax = int(yMax + 1.5 * span);
    // The base range joins after the margins and so gets none. If markers were found, pMin and
    // pMax still hold their start values and change nothing.
    yMin = std::min(yMin, pMin);
    yMax = std::max(yMax, pMax);
    return true;
}

void TMLPAChartFrame::GetXRange(float &from, float &to)
{
    ClSample *sample = GetSample();
    if (!sample)
        return;
    // The -1 stays when no marker range is found, which sends the call to the base class below.
    // Without a sample the caller's values are left untouched.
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
    // The viewer's own handling of the change runs before OnPeaksEdited, so a listener is told
    // after the viewer has dealt with it.
    chart->OnPeaksChanged = [this](TAlleleChartFrame *c, int kind, St_AllelePeak **peaks, int count) {
        OnChartPeaksChanged(c, kind, peaks, count);
        if (OnPeaksEdited && c)
            OnPeaksEdited(c->GetSample());
    };
    return chart;
}

TParentChartFrame *TMLPAViewerFrame::OpenChart(ClSample *data, bool scrollIntoView)
{
    // The window answers the opening by showing the sample alone, which
    // replaces the chart just opened: the chart is looked up again.
    if (!TSampleViewerFrame::OpenChart(data, scrollIntoView))
        return nullptr;
    TParentChartFrame *chart = FindChart(data);
    if (auto *mlpa = dynamic_cast<TMLPAChartFrame *>(chart); mlpa && m_set)
        mlpa->SetCompareUnit(m_set->FindUnit(GetSampleOf(data)));
    return chart;
}

void TMLPAViewerFrame::PrepareChart(TParentChartFrame *chart)
{
    // The base preparation comes first, then the unit, since the Poisson chart and the curve are
    // refreshed for the unit set here.
    TAlleleViewerFrame::PrepareChart(chart);
    if (auto *mlpa = dynamic_cast<TMLPAChartFrame *>(chart); mlpa && m_set) {
        mlpa->SetCompareUnit(m_set->FindUnit(mlpa->GetSample()));
        mlpa->RefreshPoissonChart();
        mlpa->UpdateReferenceCurve();
    }
}

// The argument is ignored: the gel image stays off in this viewer.
void TMLPAViewerFrame::ShowGelImage(bool) { TAlleleViewerFrame::ShowGelImage(false); }

void TMLPAViewerFrame::RefreshAll()
{
    // Each chart gets its unit looked up anew before the redraw, so it shows what the set holds
    // now. Without a set the charts keep their units.
    for (int i = 0; i < GetChartCount(); ++i)
        if (auto *mlpa = dynamic_cast<TMLPAChartFrame *>(GetChart(i)); mlpa && m_set)
            mlpa->SetCompareUnit(m_set->FindUnit(mlpa->GetSample()));
    TSampleViewerFrame::RefreshAll();
}
