/*
 * Translates the view frames' drawing requests into calls on the chart model, so that the frame
 * logic deals only in series numbers, axis names and pixels. CreateSeries sets up the channel
 * lines that the Load, Clear, Active and Color calls then address by index. Marks get their own
 * series, built at first use, and the cross-hair is kept in an overlay layer apart from the data.
 * The model owns the series; the pointers held here only refer to them.
 */
#include "views/ui/ModelChartSurface.h"

#include "views/chart/ChartModel.h"

#include <QFontMetrics>

QColor ToQColor(TColorValue colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

ClChartAxis &ClModelChartSurface::AxisOf(En_ChartAxis axis) const
{
    ClChartModel &m = m_chart.Model();
    switch (axis) {
    case En_ChartAxis::Left:
        return m.LeftAxis();
    case En_ChartAxis::Top:
        return m.TopAxis();
    // Bottom shares the return after the switch, which also gives the function a result for a
    // value outside the three cases.
    case En_ChartAxis::Bottom:
        break;
    }
    return m.BottomAxis();
}

void ClModelChartSurface::GetAxisRange(En_ChartAxis axis, double &min, double &max) const
{
    const ClChartAxis &a = AxisOf(axis);
    min = a.GetMinimum();
    max = a.GetMaximum();
}

void ClModelChartSurface::SetAxisRange(En_ChartAxis axis, double min, double max)
{
    AxisOf(axis).SetMinMax(min, max);
}

St_SurfaceRect ClModelChartSurface::GetPlotRect() const
{
    const St_PlotRect r = m_chart.Model().GetPlotRect();
    return {r.Left, r.Top, r.Width(), r.Height()};
}

void ClModelChartSurface::SetAxisInverted(En_ChartAxis axis, bool inverted) { AxisOf(axis).SetInverted(inverted); }

// Replaces the whole set of channel series, so pointers and indexes from an earlier call are void
// afterwards. The new series are empty and inactive: a channel shows only after LoadSeries and
// SetSeriesActive.
void ClModelChartSurface::CreateSeries(int count, En_ChartAxis horizontal)
{
    ClChartModel &m = m_chart.Model();
    for (ClFastLineSeries *s : m_series)
        m.DeleteSeries(s);
    m_series.clear();
    // Remembered for SetMarks, which puts a mark series it creates later on the same horizontal
    // axis as the traces.
    m_horizontal = horizontal;
    const En_AxisPosition axis = horizontal == En_ChartAxis::Top ? En_AxisPosition::Top : En_AxisPosition::Bottom;
    for (int i = 0; i < count; ++i) {
        ClFastLineSeries *s = m.AddSeries<ClFastLineSeries>();
        s->SetHorizontalAxis(axis);
        s->SetActive(false);
        m_series.push_back(s);
    }
}

void ClModelChartSurface::LoadSeries(int series, const float *y, int count, double xStep)
{
    // An index outside the created series is ignored, here and in the calls below. Points start at
    // x = 0: with xStep 0.5 the third value lies at x = 1.0.
    if (series >= 0 && series < int(m_series.size()))
        m_series[series]->SetPointsEvenlySpaced(0.0, xStep, y, std::size_t(count));
}

void ClModelChartSurface::ClearSeriesPoints(int series)
{
    if (series >= 0 && series < int(m_series.size()))
        m_series[series]->Clear();
}

void ClModelChartSurface::SetSeriesActive(int series, bool active)
{
    // SetActive is called only on a real change, so repeating the present state does not touch the
    // model.
    if (series >= 0 && series < int(m_series.size()) && m_series[series]->IsActive() != active)
        m_series[series]->SetActive(active);
}

void ClModelChartSurface::SetSeriesColor(int series, TColorValue colour)
{
    if (series >= 0 && series < int(m_series.size()))
        m_series[series]->SetColor(ToQColor(colour));
}

void ClModelChartSurface::SetMarks(En_MarkSeries series, const std::vector<St_Mark> &marks)
{
    ClGanttSeries *&g = m_marks[series];
    if (!g) {
        // No series is created just to hold nothing; an existing one goes on and is emptied below.
        if (marks.empty())
            return;
        g = m_chart.Model().AddSeries<ClGanttSeries>();
        g->SetHorizontalAxis(m_horizontal == En_ChartAxis::Top ? En_AxisPosition::Top : En_AxisPosition::Bottom);
        static const char *const titles[MarkSeriesCount] = {"serSaturate", "serCut", "serPeakTop"};
        g->SetTitle(titles[series]);
        St_SeriesPointer &p = g->Pointer();
        switch (series) {
        case MarkSaturate:
            g->SetColor(Qt::red);
            p.Style = En_PointerStyle::Rectangle;
            p.HorizSize = 1;
            p.VertSize = 6;
            break;
        case MarkCut:
            g->SetColor(Qt::green);
            p.Style = En_PointerStyle::DiagonalCross;
            p.VertSize = 2;
            break;
        default:
            g->SetColor(Qt::yellow);
            p.Style = En_PointerStyle::Triangle;
            break;
        }
        // The pointer's fields were written directly, so the series has to be told about the new
        // style and sizes.
        g->PointerChanged();
    }
    // The marks passed in replace the former ones rather than adding to them.
    g->Clear();
    for (const St_Mark &mark : marks)
        g->AddGantt(mark.From, mark.To, mark.Y, QString(), ToQColor(mark.Colour));
}

// A negative coordinate leaves out its line, and the text needs both. With x = 100, y = 50 and a
// font height of 14 the text is placed at (102, 34), clear of the crossing point. When nothing
// remains to draw, the layer is cleared.
void ClModelChartSurface::SetCrossHair(int x, int y, const std::string &text)
{
    ClChartModel &m = m_chart.Model();
    const St_PlotRect r = m.GetPlotRect();
    std::vector<St_ChartOverlayItem> items;
    QPen pen(Qt::black, 1, Qt::DotLine);
    if (x >= 0)
        items.push_back(St_ChartOverlayItem::MakeLine(QLine(x, r.Top, x, r.Bottom), pen));
    if (y >= 0)
        items.push_back(St_ChartOverlayItem::MakeLine(QLine(r.Left, y, r.Right, y), pen));
    if (!text.empty() && x >= 0 && y >= 0) {
        const int h = QFontMetrics(m_chart.font()).height();
        items.push_back(St_ChartOverlayItem::MakeText(QPoint(x + 2, y - h - 2), QString::fromStdString(text), Qt::black));
    }
    if (items.empty())
        m.ClearOverlay(CrossHairLayer);
    else
        m.SetOverlay(CrossHairLayer, std::move(items));
}

void ClModelChartSurface::Repaint() { m_chart.RepaintChart(); }
