/*
 * Draws a quantitative analysis over an allele chart and lets the mouse edit it. The chart wraps
 * the mouse handlers of its base class: a Shift drag selects a region, a Ctrl drag moves a peak
 * bound in method 0, and other presses go to the base. Results live in the session, looked up by
 * sample and indexed by dye, and every operation works on the first dye shown. Bounds are integers
 * in tenths of a horizontal axis unit, converted by PointAt and XPixel. The viewer frame creates
 * the charts, hands them its session and passes their callbacks on to its owner.
 */
#include "modules/trisomy/ui/QuantitativeViewFrame.h"

#include "model/base/PeakRecords.h"
#include "model/sample/Sample.h"
#include "modules/trisomy/forms/QuantitativeDrawing.h"
#include "modules/trisomy/forms/QuantitativeSession.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/chart_qt/Chart.h"
#include "views/core/DyeTables.h"
#include "views/ui/ModelChartSurface.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>

TQuantitativeChart::TQuantitativeChart(QWidget *parent) : TAlleleChartWidget(parent)
{
    ClChartModel &m = Chart().Model();
    // The handlers are copied before they are replaced below, so that the wrappers can still call
    // the base behaviour.
    m_baseDown = m.OnMouseDown;
    m_baseMove = m.OnMouseMove;
    m_baseUp = m.OnMouseUp;
    m.OnMouseDown = [this](St_ChartMouseEvent &e) {
        bool cancel = false;
        ChartMouseDown(e.X, e.Y, e.Button, e.Modifiers, cancel);
        if (cancel) {
            e.CancelDefault = true;
            return;
        }
        // The base handler may change the selected peak. Comparing before and after reports a real
        // change and keeps a click that leaves the selection alone quiet.
        St_AllelePeak *selected = GetSelectedPeak();
        m_baseDown(e);
        if (GetSelectedPeak() != selected && OnLocatePeak)
            OnLocatePeak(GetSample(), GetSelectedPeak());
    };
    m.OnMouseMove = [this](St_ChartMouseEvent &e) {
        ChartMouseMove(e.X, e.Y);
        // During a region or bound drag the base handler is left out and the default action
        // cancelled, so that the chart does not respond to the same movement.
        if (m_selecting || m_grabbed >= 0)
            e.CancelDefault = true;
        else
            m_baseMove(e);
    };
    m.OnMouseUp = [this](St_ChartMouseEvent &e) {
        // Has to be read before ChartMouseUp, which clears both fields; afterwards the base would
        // also handle the release of a drag it never saw begin.
        const bool own = m_selecting || m_grabbed >= 0;
        ChartMouseUp(e.X, e.Y);
        if (!own)
            m_baseUp(e);
    };
    m.OnAfterDraw = [this](QPainter &painter) { ChartAfterDraw(painter); };
}

// Null without a session, and callers also allow for a sample that has no analysis.
St_QuantitativeAnalysis *TQuantitativeChart::Analysis() const
{
    return m_session ? m_session->FindAnalysis(GetSample()) : nullptr;
}

// With several dyes active the lowest index wins: dyes 1 and 3 give 1. The result is -1 when none
// is active, which callers must check before indexing the analysis.
int TQuantitativeChart::GetShownDye() const
{
    for (int dye = 0; dye < QuantitativeDyeCount; ++dye)
        if (IsSeriesActive(dye))
            return dye;
    return -1;
}

void TQuantitativeChart::AnalyzeShownDye()
{
    const int dye = GetShownDye();
    if (dye < 0 || !m_session || !GetSample())
        return;
    // Analyzes the shown dye alone with the session's current options; the other dyes keep their
    // results.
    AnalyzeDyePeaks(GetSample(), Analysis(), &m_session->Option, dye);
    if (OnReportRefresh)
        OnReportRefresh();
}

// Brings the areas in line with bounds that have been moved. It neither repaints nor refreshes the
// report; ChartMouseUp does both afterwards.
void TQuantitativeChart::RecomputeAreas()
{
    const int dye = GetShownDye();
    St_QuantitativeAnalysis *analysis = Analysis();
    if (dye < 0 || !analysis || !GetSample())
        return;
    RecomputeCurtainAreas(analysis->data[dye], IntegerTrace(*GetSample(), dye));
}

int TQuantitativeChart::PointAt(int x) const
{
    const ClChartModel &m = Chart().Model();
    const ClChartAxis &axis = HorizontalAxis() == En_ChartAxis::Top ? const_cast<ClChartModel &>(m).TopAxis()
                                                                     : const_cast<ClChartModel &>(m).BottomAxis();
    // The cast drops the fraction: an axis value of 123.47 becomes 1234, which XPixel later
    // receives as 123.4.
    return int(axis.PixelToValue(x) * 10);
}

int TQuantitativeChart::XPixel(double bp) const
{
    ClChartModel &m = const_cast<ClChartModel &>(Chart().Model());
    return (HorizontalAxis() == En_ChartAxis::Top ? m.TopAxis() : m.BottomAxis()).CalcPosValue(bp);
}

int TQuantitativeChart::YPixel(double value) const
{
    return const_cast<ClChartModel &>(Chart().Model()).LeftAxis().CalcPosValue(value);
}

void TQuantitativeChart::ChartMouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                        bool &cancel)
{
    // Every press starts without a grabbed bound, including presses that return early below.
    m_grabbed = -1;
    m_kind = 0;
    if (button != Qt::LeftButton || !m_session)
        return;
    // Tested before Ctrl, so holding both keys selects a region.
    if (modifiers & Qt::ShiftModifier) {
        cancel = true;
        m_selecting = true;
        m_pressX = x;
        m_pressY = y;
        return;
    }
    if (!(modifiers & Qt::ControlModifier) || m_session->Option.AnalysisMethod != 0)
        return;
    // A Ctrl press is kept from the base handler even when no bound turns out to be under the
    // cursor.
    cancel = true;
    const int dye = GetShownDye();
    St_QuantitativeAnalysis *analysis = Analysis();
    if (dye < 0 || !analysis)
        return;
    const auto &d = analysis->data[dye];
    const St_SurfaceRect plot = Surface().GetPlotRect();
    const DynMatrix &traces = GetSample()->AlleleData.Traces;
    // Outside the trace the height counts as 0, so a bound there can still be tested without
    // reading past the row.
    const auto value = [&](int k) {
        return dye < traces.GetRowCount() && k >= 0 && k < traces.GetColCount() ? traces.GetRow(dye)[k] : 0.0f;
    };
    // A bound is hit when its mark on the curve is at most 3 pixels away both across and down,
    // which matches the radius of the dots in ChartAfterDraw. Bounds scrolled out of the plot
    // cannot be grabbed.
    const auto near = [&](int bound) {
        const int px = XPixel(bound * 0.1), py = YPixel(value(bound));
        return px >= plot.Left && px <= plot.Right() && std::abs(px - x) < 4 && std::abs(py - y) < 4;
    };
    // All starts are tried before any end. Where the end of entry 0 and the start of entry 1 share
    // a point, the start is grabbed, giving m_kind 1 and m_grabbed 1.
    for (int kind : {1, 2}) {
        const std::vector<int> &bounds = kind == 1 ? d.Starts : d.Ends;
        for (size_t i = 0; i < bounds.size(); ++i)
            if (near(bounds[i])) {
                m_grabbed = int(i);
                m_kind = kind;
                return;
            }
    }
}

void TQuantitativeChart::ChartMouseMove(int x, int y)
{
    ClChartModel &m = Chart().Model();
    if (m_selecting) {
        // Normalizing lets the band be drawn in any direction from the press point.
        const QRect band = QRect(QPoint(m_pressX, m_pressY), QPoint(x, y)).normalized();
        m.SetOverlay(1, {St_ChartOverlayItem::MakeRect(band, QPen(Qt::black, 1, Qt::DotLine))});
    }
    const int dye = GetShownDye();
    St_QuantitativeAnalysis *analysis = Analysis();
    const St_SurfaceRect plot = Surface().GetPlotRect();
    // Positions on or beyond the plot's edges are ignored, so the bound stays where it last was.
    // The areas are left for the release, and a repaint follows only when MoveCurtainBound reports
    // a change.
    if (m_grabbed >= 0 && dye >= 0 && analysis && x > plot.Left && x < plot.Right())
        if (MoveCurtainBound(analysis->data[dye], m_kind, m_grabbed, PointAt(x)))
            RepaintChart();
}

// The vertical position is unused, because a region is defined by its horizontal extent alone.
void TQuantitativeChart::ChartMouseUp(int x, int)
{
    ClChartModel &m = Chart().Model();
    const int dye = GetShownDye();
    if (m_selecting) {
        // Clears the dotted band even when there is no dye, session or sample to select in.
        m.SetOverlay(1, {});
        if (dye >= 0 && m_session && GetSample()) {
            // A region without peaks of the dye changes nothing.
            if (m_session->SelectRegion(*GetSample(), dye, PointAt(m_pressX), PointAt(x))) {
                if (OnReportRefresh)
                    OnReportRefresh();
            }
        }
        RepaintChart();
    }
    if (m_grabbed >= 0) {
        // Must precede the report refresh, which would otherwise show areas belonging to the old
        // bounds. The selected peak is announced last, once the report is up to date.
        RecomputeAreas();
        if (OnReportRefresh)
            OnReportRefresh();
        if (GetSelectedPeak() && OnLocatePeak)
            OnLocatePeak(GetSample(), GetSelectedPeak());
        RepaintChart();
    }
    // Reset at the end because both branches above depend on these fields.
    m_selecting = false;
    m_grabbed = -1;
    m_kind = 0;
}

void TQuantitativeChart::ChartAfterDraw(QPainter &painter)
{
    const int dye = GetShownDye();
    St_QuantitativeAnalysis *analysis = Analysis();
    if (dye < 0 || !analysis || !m_session || !GetSample())
        return;
    double axisMin = 0, axisMax = 0;
    GetHorizontalRange(axisMin, axisMax);
    const auto &d = analysis->data[dye];
    St_QuantitativeDrawing drawing;
    const auto polyline = [&](const TQuantitativeLine &line) {
        QPolygon points;
        for (const St_QuantitativePoint &p : line)
            points << QPoint(XPixel(p.X), YPixel(p.Y));
        return points;
    };
    // Clip, pen and brush change below; saving them keeps later drawing with this painter
    // unaffected.
    painter.save();
    const St_SurfaceRect plot = Surface().GetPlotRect();
    painter.setClipRect(QRect(plot.Left, plot.Top, plot.Width, plot.Height));
    if (m_session->Option.AnalysisMethod == 1) {
        BuildFittedCurves(d, m_session->Option.ShowComplex, m_session->Option.ShowIndividual, axisMin, axisMax, drawing);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawPolyline(polyline(drawing.Complex));
        painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
        for (const TQuantitativeLine &line : drawing.Individual)
            painter.drawPolyline(polyline(line));
    } else {
        const DynMatrix &traces = GetSample()->AlleleData.Traces;
        // A dye without a trace row gives a null pointer together with a length of 0.
        const float *trace = dye < traces.GetRowCount() ? traces.GetRow(dye) : nullptr;
        BuildCurtainDrawing(d, trace, trace ? traces.GetColCount() : 0, axisMin, axisMax, drawing);
        painter.setPen(ToQColor(DyeColorTable[dye]));
        for (const auto &area : drawing.Areas) {
            // The hatch direction follows the Even flag, which keeps differently flagged areas
            // apart where they touch.
            painter.setBrush(QBrush(Qt::red, area.Even ? Qt::FDiagPattern : Qt::BDiagPattern));
            painter.drawPolygon(polyline(area.Outline));
        }
        painter.setPen(Qt::black);
        for (const auto &mark : drawing.Marks) {
            painter.setBrush(mark.Even ? Qt::red : Qt::blue);
            painter.drawEllipse(QPoint(XPixel(mark.At.X), YPixel(mark.At.Y)), 3, 3);
        }
    }
    painter.restore();
}

TQuantitativeViewerFrame::TQuantitativeViewerFrame(QWidget *owner, ClSampleArray *samples)
    : TAlleleViewerFrame(owner, samples)
{
    ShowGelImage(false);
}

TParentChartFrame *TQuantitativeViewerFrame::NewChartFrame()
{
    auto *chart = new TQuantitativeChart(nullptr);
    // The peaks themselves are dropped: the frame decides by the kind of change and asks for a
    // complete new analysis.
    chart->OnPeaksChanged = [this](TAlleleChartFrame *, int kind, St_AllelePeak **, int) { OnChartPeaksChanged(kind); };
    return chart;
}

TParentChartFrame *TQuantitativeViewerFrame::OpenChart(ClSample *data, bool scrollIntoView)
{
    TParentChartFrame *opened = TAlleleViewerFrame::OpenChart(data, scrollIntoView);
    if (auto *chart = dynamic_cast<TQuantitativeChart *>(opened)) {
        // Set before the repaint below, since ChartAfterDraw draws nothing without a session.
        chart->SetSession(Session);
        // The lambda looks up the frame's callback when it fires, so the owner may assign or
        // replace it after the chart was opened.
        chart->OnReportRefresh = [this] {
            if (OnReportRefresh)
                OnReportRefresh();
        };
        chart->OnLocatePeak = [this](ClSample *sample, St_AllelePeak *peak) {
            if (OnLocatePeak)
                OnLocatePeak(sample, peak);
        };
        chart->RepaintChart();
    }
    return opened;
}

// Ignores the argument, so a request to show the gel image through this method still turns it off.
void TQuantitativeViewerFrame::ShowGelImage(bool) { TAlleleViewerFrame::ShowGelImage(false); }

void TQuantitativeViewerFrame::OnChartPeaksChanged(int kind)
{
    // Inserting, deleting or undeleting an allele asks for a new analysis; other kinds of change
    // leave the results standing.
    if ((kind == aeInsertAllele || kind == aeDeleteAllele || kind == aeUndeleteAllele) && OnReanalyze)
        OnReanalyze();
}
