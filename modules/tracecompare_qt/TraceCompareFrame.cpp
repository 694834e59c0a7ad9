/*
 * Shows an allele chart with a histogram chart under it, both on the same base-pair window. The
 * trace chart leads: after each of its draws the histogram is laid out from its axes and plot
 * rectangle and then repainted, and the histogram's own after-draw handler paints the stored bars.
 * A zoom or pan on the histogram goes the other way and sets the trace's window. Layouts are kept
 * in m_layout and m_probabilityTexts, which painting only reads, so a layout has to come before
 * the paint that uses it.
 */
#include "modules/tracecompare_qt/TraceCompareFrame.h"

#include "modules/tracecompare/engine/TraceCompareUnit.h"
#include "views/chart/ChartRaster.h"
#include "views/chart_qt/Chart.h"

#include <QPainter>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int MinimumHistogramHeight = 70;

QColor ColourOf(TColorValue c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

} // namespace

TTraceCompareFrame::TTraceCompareFrame(QWidget *parent) : TAlleleChartWidget(parent), m_poisson(new ClChart(this))
{
    m_poisson->setObjectName("PoissonChart");
    ClChartModel &h = m_poisson->Model();
    h.SetTitle("Difference Histogram");
    h.SetTitleVisible(true);
    h.SetView3D(false);
    h.SetBackColor(Qt::white);
    h.SetBackWallColor(QColor());
    h.SetMargins(2, 0, 2, 5);
    // Hidden, yet still in use: the bottom axis holds the base-pair window that FollowTraceWindow
    // writes and HistogramRangeChanged reads back after a zoom or pan.
    h.BottomAxis().SetVisible(false);
    h.TopAxis().SetVisible(false);
    h.RightAxis().SetVisible(false);
    h.LeftAxis().SetGridVisible(false);
    h.LeftAxis().SetLabelSize(35);
    h.LeftAxis().SetLabelSeparation(50);
    h.LeftAxis().SetIncrement(0.1);
    h.LeftAxis().SetMinMax(-1.2, 1.2);
    h.OnAfterDraw = [this](QPainter &painter) { PaintHistogram(painter); };
    // Rubber-band zoom (left drag to the right), undo (to the left) and
    // panning (right drag), along the base-pair axis only.
    h.SetZoomEnabled(true);
    h.SetZoomDirection(En_ChartDirection::Horizontal);
    h.SetPanning(En_ChartDirection::Horizontal);
    h.OnZoom = [this] { HistogramRangeChanged(); };
    h.OnScroll = [this] { HistogramRangeChanged(); };
    // An undo does not copy the histogram's range to the trace as zoom and pan do; the trace
    // undoes its own zoom.
    h.OnUndoZoom = [this] {
        ChartZoomUndone(nullptr);
        m_poisson->RepaintChart();
    };
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()))
        column->addWidget(m_poisson);

    // The histogram is laid out from the trace chart's window at each of its draws.
    ClChartModel &m = Chart().Model();
    // The handler already set on the trace chart is kept and called first; assigning without
    // chaining would drop whatever it draws.
    auto afterDraw = m.OnAfterDraw;
    m.OnAfterDraw = [this, afterDraw](QPainter &painter) {
        if (afterDraw)
            afterDraw(painter);
        // Layout before repaint, because PaintHistogram draws only what m_layout holds.
        LayOutHistogram();
        m_poisson->RepaintChart();
        if (m_showProbability) {
            LayOutProbabilities();
            PaintProbabilities(painter);
        }
    };
    SetTableMode(0);
}

// The unit is kept as a plain pointer and read again at later draws, so it must stay alive until
// another unit or null is set. A null unit, a unit without options or another compare type leaves
// the title as it was.
void TTraceCompareFrame::SetCompareUnit(ClTraceCompareUnit *unit)
{
    m_unit = unit;
    if (unit && unit->GetOption()) {
        const int type = unit->GetOption()->CompareType;
        if (type == ctPoissonDifference)
            m_poisson->Model().SetTitle("Poisson Difference Histogram");
        else if (IsMLPACompareType(type))
            m_poisson->Model().SetTitle("MLPA -- Dosage Histogram");
    }
    LayOutHistogram();
    m_poisson->RepaintChart();
}

void TTraceCompareFrame::ShowPoissonChart(bool visible) { m_poisson->setVisible(visible); }

// The texts are dropped at once. When switched on, the repaint fills them again through the
// after-draw handler; when switched off, that handler skips them and the list stays empty.
void TTraceCompareFrame::TogglePeakProbability()
{
    m_showProbability = !m_showProbability;
    m_probabilityTexts.clear();
    Chart().RepaintChart();
}

// The reverse of FollowTraceWindow. The trace's horizontal axis is found through its first series,
// so without series there is nothing to move.
void TTraceCompareFrame::HistogramRangeChanged()
{
    ClChartModel &m = Chart().Model();
    if (m.GetSeriesCount() == 0)
        return;
    const ClChartAxis &bottom = m_poisson->Model().BottomAxis();
    m.HorizontalAxisOf(*m.GetSeries(0)).SetMinMax(bottom.GetMinimum(), bottom.GetMaximum());
    ChartScrolled();
}

void TTraceCompareFrame::SetAxisRange(double xMin, double xMax, double yMin, double yMax)
{
    // The plain chart's: no extra fit for "Auto Fit Y By Alleles".
    TSampleChartFrame::SetAxisRange(xMin, xMax, yMin, yMax);
    FollowTraceWindow();
}

void TTraceCompareFrame::UpdateView()
{
    TAlleleChartWidget::UpdateView();
    FollowTraceWindow();
}

// The requested mode is ignored. The table is squeezed to zero height and the splitter disabled,
// so that dragging cannot open it again.
void TTraceCompareFrame::SetTableMode(int)
{
    TAlleleChartWidget::SetTableMode(0);
    PeakTable()->setFixedHeight(0);
    Splitter()->setEnabled(false);
}

void TTraceCompareFrame::resizeEvent(QResizeEvent *event)
{
    TAlleleChartWidget::resizeEvent(event);
    // A quarter of the frame; a short frame gives it up to two fifths, so that
    // its title leaves room for the bars.
    int share = height() / 4;
    // A frame 400 high gives 100. At 200 a quarter is only 50, so the share becomes min(70, 80) =
    // 70; at 150 it becomes min(70, 60) = 60.
    if (share < MinimumHistogramHeight)
        share = std::min(MinimumHistogramHeight, height() * 2 / 5);
    m_poisson->setFixedHeight(share);
}

void TTraceCompareFrame::FollowTraceWindow()
{
    ClChartModel &m = Chart().Model();
    // A drag on the histogram is not disturbed by the synchronisation it starts.
    if (m.GetSeriesCount() == 0 || m_poisson->Model().IsDragging())
        return;
    const ClChartAxis &x = m.HorizontalAxisOf(*m.GetSeries(0));
    m_poisson->Model().BottomAxis().SetMinMax(x.GetMinimum(), x.GetMaximum());
    m_poisson->RepaintChart();
}

void TTraceCompareFrame::LayOutHistogram()
{
    // Reset before the early return, so that a trace without series does not keep the bars of the
    // last layout.
    m_layout = St_HistogramLayout();
    ClChartModel &m = Chart().Model();
    if (m.GetSeriesCount() == 0)
        return;
    ClChartModel &h = m_poisson->Model();
    const ClChartAxis &x = m.HorizontalAxisOf(*m.GetSeries(0));
    const St_PlotRect trace = m.GetPlotRect();
    const St_PlotRect plot = h.GetPlotRect();
    St_HistogramFrame frame;
    frame.XMin = x.GetMinimum();
    frame.XMax = x.GetMaximum();
    frame.TracePlotWidth = trace.Width();
    frame.PlotLeft = plot.Left;
    frame.PlotTop = plot.Top;
    frame.PlotWidth = plot.Width();
    frame.PlotHeight = plot.Height();
    // One flag per series in series order, so entry s tells whether series s is shown.
    for (int s = 0; s < m.GetSeriesCount(); ++s)
        frame.ShownDyes.push_back(m.GetSeries(s)->IsActive());
    frame.AxisBottom = h.LeftAxis().GetMinimum();
    frame.AxisTop = h.LeftAxis().GetMaximum();
    m_layout = LayoutDifferenceHistogram(m_unit, frame);
    // The layout may answer with another value range than the one passed in. Only then is the axis
    // changed and the layout repeated with the new top and height; an unchanged range costs a
    // single pass.
    if (m_layout.Drawn && (m_layout.AxisBottom != frame.AxisBottom || m_layout.AxisTop != frame.AxisTop)) {
        // The axis changes the plot's height only through its labels: lay out once more on it.
        h.LeftAxis().SetMinMax(m_layout.AxisBottom, m_layout.AxisTop);
        frame.PlotTop = h.GetPlotRect().Top;
        frame.PlotHeight = h.GetPlotRect().Height();
        m_layout = LayoutDifferenceHistogram(m_unit, frame);
    }
}

void TTraceCompareFrame::PaintHistogram(QPainter &painter) const
{
    if (!m_layout.Drawn)
        return;
    const St_PlotRect plot = m_poisson->Model().GetPlotRect();
    painter.save();
    painter.setPen(Qt::black);
    // Drawn before the bars, which therefore cover the zero line where they meet it.
    painter.drawLine(plot.Left, m_layout.ZeroY, plot.Right, m_layout.ZeroY);
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    for (const St_HistogramBar &bar : m_layout.Bars) {
        const QColor colour = ColourOf(bar.Colour);
        // Top and bottom are put in order because a bar's Top may lie below its Bottom. Both
        // corners belong to a QRect: Left 10 and Right 14 make it 5 pixels wide.
        const QRect rect(QPoint(bar.Left, std::min(bar.Top, bar.Bottom)), QPoint(bar.Right, std::max(bar.Top, bar.Bottom)));
        // Framed and filled in one colour: the rectangle and its far edges' pixels.
        const QRect covered = rect.adjusted(0, 0, 1, 1);
        // The direct fill covers the same pixels as drawRect with a one-pixel pen, which reaches
        // one pixel further right and down. drawRect is the fallback for an invalid rectangle or
        // when the direct fill returns false.
        if (!rect.isValid() || !FillRectsDirect(painter, &covered, 1, colour)) {
            painter.setPen(colour);
            painter.setBrush(colour);
            painter.drawRect(rect);
        }
        if (bar.ControlProbe) {
            painter.setPen(colour);
            painter.setBrush(Qt::NoBrush);
            // The y value is the text's baseline: a Top of 50 puts the letter on 47, three pixels
            // above it.
            painter.drawText(bar.Left - 1, bar.Top - 13 + 10, "C");
        }
    }
    painter.restore();
}

// Runs inside the trace's after-draw handler, so the axes and plot rectangle are those just drawn.
// The list is cleared first and stays empty without series, sample or peak table.
void TTraceCompareFrame::LayOutProbabilities()
{
    m_probabilityTexts.clear();
    ClChartModel &m = Chart().Model();
    ClSample *sample = GetSample();
    const St_AllelePeakTable *table = GetPeakTable();
    if (m.GetSeriesCount() == 0 || !sample || !table)
        return;
    const ClChartAxis &x = m.HorizontalAxisOf(*m.GetSeries(0));
    const ClChartAxis &y = m.VerticalAxisOf(*m.GetSeries(0));
    const St_PlotRect plot = m.GetPlotRect();
    St_ProbabilityFrame frame;
    frame.XMin = x.GetMinimum();
    frame.XMax = x.GetMaximum();
    frame.YMin = y.GetMinimum();
    frame.YMax = y.GetMaximum();
    frame.PlotLeft = plot.Left;
    frame.PlotTop = plot.Top;
    frame.PlotWidth = plot.Width();
    frame.PlotHeight = plot.Height();
    // The index serves both as series and as dye number. All dyes share one frame, taken from the
    // axes of the first series.
    for (int d = 0; d < m.GetSeriesCount(); ++d) {
        if (!m.GetSeries(d)->IsActive())
            continue;
        std::vector<St_ProbabilityText> texts =
            LayoutPeakProbabilities(m_probabilities.Get(*sample, table->GetVector(), d), d, frame);
        m_probabilityTexts.insert(m_probabilityTexts.end(), texts.begin(), texts.end());
    }
}

void TTraceCompareFrame::PaintProbabilities(QPainter &painter) const
{
    painter.save();
    painter.setPen(Qt::black);
    for (const St_ProbabilityText &text : m_probabilityTexts)
        painter.drawText(text.X, text.Y, QString::fromLatin1(text.Text.c_str()));
    painter.restore();
}
