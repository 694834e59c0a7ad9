/*
 * Keeps a set of line series in the chart model, fits the left axis to the part of them the bottom
 * axis shows, and paints marker boxes in pixels. CreateSeries makes the lines inactive, so whoever
 * fills and activates them decides what AutoFitY looks at. The model's zoom and resize events both
 * lead to AutoFitY, which does nothing while AutoFit is off. DrawLocusBox derives its positions
 * from the axis ranges and plot rectangle at the moment of painting.
 */
#include "views/overlay/Sample3DOverlayChart.h"

#include "panels/model/Panel.h"
#include "views/overlay/SampleOverlayChart.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Cuts toward zero and limits to the int range, because casting a double outside that range is
// undefined. The negated test also sends NaN to INT_MIN.
int Trunc(double value)
{
    if (!(value > INT_MIN))
        return INT_MIN;
    return value < INT_MAX ? static_cast<int>(value) : INT_MAX;
}

} // namespace

ClSample3DOverlayChart::ClSample3DOverlayChart(ClChartModel &chart) : m_chart(chart)
{
    m_chart.OnZoom = [this] { overlayChartZoom(); };
    // The headroom above the peaks depends on the plot's height.
    m_chart.OnResize = [this] { AutoFitY(); };
}

ClSample3DOverlayChart::~ClSample3DOverlayChart()
{
    // The callbacks capture this, and the model is only referenced here, so they must not outlive
    // the object.
    m_chart.OnZoom = nullptr;
    m_chart.OnResize = nullptr;
}

void ClSample3DOverlayChart::CreateSeries(int count)
{
    // Pointers obtained earlier through GetSeries must not be used after this loop.
    for (ClFastLineSeries *series : m_series)
        m_chart.DeleteSeries(series);
    m_series.clear();
    for (int i = 0; i < count; ++i) {
        ClFastLineSeries *series = m_chart.AddSeries<ClFastLineSeries>();
        series->SetActive(false);
        m_series.push_back(series);
    }
}

void ClSample3DOverlayChart::overlayChartZoom()
{
    AutoFitY();
}

void ClSample3DOverlayChart::AutoFitY()
{
    if (!AutoFit)
        return;
    std::vector<const ClFastLineSeries *> active;
    for (const ClFastLineSeries *series : m_series)
        if (series->IsActive())
            active.push_back(series);
    if (active.empty() || active.front()->IsEmpty())
        return;
    const ClFastLineSeries &first = *active.front();
    const double largestX = first.GetX(first.Count() - 1);
    if (!(largestX > 0))
        return;
    // Points per X unit, taken from the first active line and applied to all: 5000 points ending
    // at 499.9 give 10. The index arithmetic below therefore expects evenly spaced lines that
    // start at X 0.
    const int perUnit = Trunc(first.Count() / largestX);
    const ClChartAxis &bottom = m_chart.BottomAxis();
    const int from = std::max(0, Trunc(bottom.GetMinimum())) * perUnit;
    // The added unit covers a fractional right edge. With 10 points per unit, a window from 100 to
    // 200 reads the points from 1000 up to, but not including, 2010.
    const int to = std::min(Trunc(largestX), Trunc(bottom.GetMaximum() + 1)) * perUnit;
    int low = 10000;
    int high = -10000;
    bool found = false;
    for (const ClFastLineSeries *series : active) {
        const std::vector<double> &ys = series->YValues();
        const int stop = std::min(to, series->Count());
        for (int i = from; i < stop; ++i) {
            const int y = Trunc(ys[static_cast<std::size_t>(i)]);
            low = std::min(low, y);
            high = std::max(high, y);
            found = true;
        }
    }
    if (!found)
        return;
    const int span = high - low;
    low -= span / 10;
    const int height = m_chart.GetPlotRect().Height();
    // The span that 20 pixels represent, or a fifth of the span when the plot has no height.
    // Values from 0 to 1000 at height 400 give 50, so the axis runs from -100 to 1100.
    const int margin = height >= 1 ? span * 20 / height : span / 5;
    high += 2 * margin;
    // A flat line still gets a range of one unit.
    m_chart.LeftAxis().SetMinMax(low, std::max(high, low + 1));
}

void ClSample3DOverlayChart::ZoomIn()
{
    // About 111.8 %. Two such factors make 1.25, which the 0.8 of ZoomOut cancels.
    m_chart.ZoomPercent(10 * std::sqrt(125.0));
}

void ClSample3DOverlayChart::ZoomOut()
{
    m_chart.ZoomPercent(80);
}

void ClSample3DOverlayChart::DrawLocusBox(QPainter &painter, ClLocus &locus)
{
    const St_PlotRect plot = m_chart.GetPlotRect();
    const ClChartAxis &axis = m_chart.BottomAxis();
    const double span = axis.GetMaximum() - axis.GetMinimum();
    if (locus.GetCount() == 0 || plot.Width() <= 0 || span < 0.001)
        return;
    const double scale = plot.Width() / span;
    float lo = 0, hi = 0;
    locus.GetRange(lo, hi);
    const int dye = locus.DyeIndex;
    // Dye 2 gets a box from 20 to 36 pixels below the plot's top, leaving 2 pixels between rows;
    // dye 0 lies above the plot.
    const int bottom = plot.Top + LocusBoxRowHeight * dye;
    const int top = bottom - LocusBoxHeight;
    int left = plot.Left + Trunc((lo - axis.GetMinimum()) * scale);
    int right = plot.Left + Trunc((hi - axis.GetMinimum()) * scale);

    painter.save();
    QFont font = painter.font();
    font.setPointSize(LocusTitlePointSize);
    font.setBold(false);
    font.setItalic(false);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString title = QString::fromStdString(locus.GetMarkerTitle());
    const int textWidth = metrics.horizontalAdvance(title);
    bool clipped = false;
    if (left < plot.Left) {
        left = plot.Left;
        clipped = true;
    }
    if (right > plot.Right) {
        right = plot.Right;
        clipped = true;
    }
    // A cut box too narrow for its title is dropped. This also catches markers wholly outside the
    // window, whose width is negative after clipping.
    if (clipped && right - left < textWidth) {
        painter.restore();
        return;
    }
    const QColor color = OverlayDyeColor(dye);
    const QRect textBox(left + (right - left - textWidth) / 2, top + 1, textWidth, LocusBoxHeight - 1);
    const int depth = m_chart.IsView3D() ? m_chart.Get3DDepth() : 0;
    if (depth <= 0) {
        painter.setPen(QPen(color, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(left, top), QPoint(right, bottom)));
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, title);
        painter.restore();
        return;
    }
    // The band on the floor at the zero line, from the front to the back.
    const ClChartAxis &leftAxis = m_chart.LeftAxis();
    const int range = Trunc(leftAxis.GetMaximum()) - Trunc(leftAxis.GetMinimum());
    if (range != 0) {
        const int floor = plot.Top + Trunc(static_cast<double>(Trunc(leftAxis.GetMaximum())) * plot.Height() / range);
        const QPoint band[4] = {QPoint(left, floor), QPoint(right, floor), QPoint(right + depth, floor - depth),
                                QPoint(left + depth, floor - depth)};
        painter.setPen(QPen(Qt::gray, 1));
        painter.setBrush(QColor(192, 192, 192));
        painter.drawPolygon(band, 4);
    }
    // The box on the back wall.
    painter.translate(depth, -depth);
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    // When the title is as wide as the box or wider, the sides are left out so that they don't cut
    // through the text.
    if (textWidth < right - left) {
        painter.drawRect(QRect(QPoint(left, top), QPoint(right, bottom)));
    } else {
        painter.drawLine(left, top, right, top);
        painter.drawLine(left, bottom, right, bottom);
    }
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, title);
    painter.restore();
}
