/*
 * Paints a whole chart, back to front, with a QPainter. RenderChart lends the model the target
 * bounds, runs one short-lived ClChartPainter and puts the former state back, so the bounds must
 * be set before any layout is read. Laid-out label texts and reduced line vertices live in a cache
 * that the model owns, and so outlast a single paint. Grids and lines first try the direct pixel
 * writers and fall back to the painter when those decline. The overlay and the title layout can
 * also be had on their own, through the same code the full paint uses.
 */
#include "views/chart/ChartRenderer.h"

#include "views/chart/ChartDecimation.h"
#include "views/chart/ChartModel.h"
#include "views/chart/ChartRaster.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QStaticText>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// Rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3. The result stays within a million
// either way, which leaves room in an int for the sizes and offsets callers add.
int Pixel(double value)
{
    // NaN would pass through the clamp unchanged, and lround has no defined result for it. Callers
    // that must not draw such a point test it themselves, since 0 is an ordinary pixel.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::lround(std::clamp(value, -1.0e6, 1.0e6)));
}

// The sizes are half extents around the centre (cx, cy). The painter's pen and brush are left
// changed, so callers set their own again before drawing anything else.
void DrawPointer(QPainter &painter, const St_SeriesPointer &pointer, int cx, int cy, const QColor &color)
{
    const int h = std::max(0, pointer.HorizSize);
    const int v = std::max(0, pointer.VertSize);
    // A filled pointer gets an outline darker than its body; a hollow one is drawn in the series
    // colour with an empty brush.
    painter.setPen(QPen(pointer.Filled ? color.darker(140) : color, 1));
    painter.setBrush(pointer.Filled ? QBrush(color) : QBrush());
    switch (pointer.Style) {
    case En_PointerStyle::Rectangle:
        // The one-pixel outline adds a pixel to the size: with h = 3 the shape spans cx - 3 to cx
        // + 3, seven pixels, and stays centred.
        painter.drawRect(cx - h, cy - v, 2 * h, 2 * v);
        break;
    case En_PointerStyle::Circle:
        painter.drawEllipse(QPoint(cx, cy), h, v);
        break;
    case En_PointerStyle::Triangle: {
        const QPoint points[3] = {QPoint(cx, cy - v), QPoint(cx + h, cy + v), QPoint(cx - h, cy + v)};
        painter.drawPolygon(points, 3);
        break;
    }
    case En_PointerStyle::DownTriangle: {
        const QPoint points[3] = {QPoint(cx, cy + v), QPoint(cx + h, cy - v), QPoint(cx - h, cy - v)};
        painter.drawPolygon(points, 3);
        break;
    }
    case En_PointerStyle::Diamond: {
        const QPoint points[4] = {QPoint(cx, cy - v), QPoint(cx + h, cy), QPoint(cx, cy + v), QPoint(cx - h, cy)};
        painter.drawPolygon(points, 4);
        break;
    }
    case En_PointerStyle::Cross:
    case En_PointerStyle::DiagonalCross:
    case En_PointerStyle::Star:
        // These shapes are strokes without an interior, so the darker outline pen chosen above for
        // filled pointers is replaced by the plain colour. A star passes both tests below and gets
        // all four strokes.
        painter.setPen(QPen(color, 1));
        if (pointer.Style != En_PointerStyle::DiagonalCross) {
            painter.drawLine(cx - h, cy, cx + h, cy);
            painter.drawLine(cx, cy - v, cx, cy + v);
        }
        if (pointer.Style != En_PointerStyle::Cross) {
            painter.drawLine(cx - h, cy - v, cx + h, cy + v);
            painter.drawLine(cx - h, cy + v, cx + h, cy - v);
        }
        break;
    case En_PointerStyle::SmallDot:
        // Ignores both sizes; the dot is a single point.
        painter.setPen(QPen(color, 1));
        painter.drawPoint(cx, cy);
        break;
    case En_PointerStyle::Nothing:
        break;
    }
}

// The index range of the points of a sorted series that can show between two
// X values, with one neighbour outside on each side.
void VisibleRange(const ClChartSeries &series, const ClChartAxis &axis, int &first, int &last)
{
    // The range is half open: first is drawn, last is not. These starting values cover the whole
    // series and stand when it cannot be narrowed.
    first = 0;
    last = series.Count();
    // A binary search needs sorted X values. A Gantt bar reaches from its X to its end, so one
    // that starts before the axis range can still show, and searching by X alone would lose it.
    if (!series.IsXSorted() || series.GetKind() == En_SeriesKind::Gantt)
        return;
    double a = axis.GetMinimum(), b = axis.GetMaximum();
    if (a > b)
        std::swap(a, b);
    // The extra neighbours let a shape centred just outside the axis still show its inner part.
    // With five points, a lower bound of 2 and an upper bound of 3, first is 1 and last is 4, so
    // points 1 to 3 are drawn.
    first = std::max(0, series.LowerBound(a) - 1);
    last = std::min(series.Count(), series.UpperBound(b) + 1);
}

// The reduced vertices of a line, valid while the series and its mapping stay.
struct St_LineCache {
    // The revision, both mappings and the X range together form the key under which Vertices were
    // built.
    std::uint64_t Revision = 0;
    St_AxisMapping X, Y;
    double From = 0, To = 0;
    // In pixels, before the series' depth offset. DrawSeries applies that offset as a painter
    // translation, so it need not be part of the key.
    std::vector<QPointF> Vertices;

    // The doubles are compared exactly on purpose: they are copies of the values used for
    // building, so the smallest zoom or scroll counts as a change and forces a rebuild.
    bool Matches(std::uint64_t revision, const St_AxisMapping &x, const St_AxisMapping &y, double from, double to) const
    {
        return Revision == revision && X.Offset == x.Offset && X.Scale == x.Scale && Y.Offset == y.Offset && Y.Scale == y.Scale &&
               From == from && To == to;
    }
};

// Space kept clear at each side of a title.
constexpr int TitlePadding = 4;

// Shared by DrawTitle and ChartTitleLayout, so that a caller asking where the title is gets the
// same font, box and shortened text as the one painted. An empty Text means no title is drawn; the
// font and box are filled in either way.
St_ChartTitleLayout TitleLayout(const ClChartModel &model, const St_PlotRect &plot, const QFont &baseFont,
                                const QPaintDevice *device)
{
    St_ChartTitleLayout title;
    title.Font = baseFont;
    title.Font.setPointSize(10);
    title.Font.setBold(true);
    const QRect bounds = model.GetBounds();
    // Counted upwards from the plot: with the plot top at 70, a top axis of 30 pixels and a depth
    // of 10, the title box ends at 30 and starts TitleHeight above that.
    const int top = plot.Top - model.Axis(En_AxisPosition::Top).GetOuterSize() - model.Get3DDepth() - ClChartModel::TitleHeight;
    // A chart narrower than both paddings gets a box of width 0, not a negative one.
    title.Box = QRect(bounds.left() + TitlePadding, top, std::max(0, bounds.width() - 2 * TitlePadding),
                      ClChartModel::TitleHeight);
    if (!model.IsTitleVisible() || model.GetTitle().isEmpty())
        return title;
    // The metrics are taken for the target device, because the same point size has another pixel
    // width at another resolution and the text would be cut in the wrong place.
    title.Text = QFontMetrics(title.Font, device).elidedText(model.GetTitle(), Qt::ElideMiddle, title.Box.width());
    return title;
}

// What a chart keeps between paints: label texts laid out once, and the
// reduced lines, so a repaint without a change of data or axes draws at once.
struct St_RenderCache {
    // Keyed by font key and text together; see Text() for how the key is built and when the map is
    // emptied.
    std::unordered_map<QString, QStaticText> Texts;
    // The address serves only as a key and is never followed from here. Entries of removed series
    // stay until DrawSeries clears the map.
    std::unordered_map<const ClChartSeries *, St_LineCache> Lines;
};

// Made for one paint and holds only references and a borrowed cache pointer, so it must not
// outlive the model or the painter.
class ClChartPainter {
public:
    ClChartPainter(ClChartModel &model, QPainter &painter) : m_model(model), m_painter(painter)
    {
        // The slot is a shared_ptr<void>, so the model can own the cache without knowing its type;
        // make_shared has stored the right deleter in it.
        std::shared_ptr<void> &slot = model.GetRenderCache();
        if (!slot)
            slot = std::make_shared<St_RenderCache>();
        // The cast is valid only as long as nothing but a St_RenderCache is ever put into this
        // slot.
        m_cache = static_cast<St_RenderCache *>(slot.get());
    }

    // The order of the calls is the stacking order: what is drawn later covers what came before.
    // The outer save and restore give the caller back its painter state.
    void Paint(bool withOverlay)
    {
        const QRect bounds = m_model.GetBounds();
        m_painter.save();
        // Lines are meant to fall on whole pixels; smoothing would blur them over two.
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.fillRect(bounds, m_model.GetBackColor());
        const St_PlotRect plot = m_model.GetPlotRect();
        DrawTitle(plot);
        DrawBackWall(plot);
        if (m_model.OnBeforeDrawAxes)
            CallHook(m_model.OnBeforeDrawAxes);
        // The grids of the four axes are finished before the first axis is drawn, so no grid line
        // runs over an axis line or a label.
        for (En_AxisPosition position : {En_AxisPosition::Left, En_AxisPosition::Right, En_AxisPosition::Top, En_AxisPosition::Bottom})
            DrawGrid(m_model.Axis(position), plot);
        for (En_AxisPosition position : {En_AxisPosition::Left, En_AxisPosition::Right, En_AxisPosition::Top, En_AxisPosition::Bottom})
            DrawAxis(m_model.Axis(position), plot);
        // Comes after the axes, so on the left and top plot edges the grey frame covers the black
        // axis line.
        if (m_model.IsFrameVisible()) {
            m_painter.setPen(QPen(QColor(128, 128, 128), 1));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(plot.Left, plot.Top, plot.Width(), plot.Height());
        }
        if (m_model.OnBeforeDrawSeries)
            CallHook(m_model.OnBeforeDrawSeries);
        DrawSeries(plot);
        if (m_model.OnAfterDraw)
            CallHook(m_model.OnAfterDraw);
        if (withOverlay)
            DrawOverlay();
        m_painter.restore();
    }

private:
    // The reference points into the cache and may dangle after the next call, which can empty the
    // map. Use it up before asking for another text.
    const QStaticText &Text(const QString &fontKey, const QFont &font, const QString &text)
    {
        // Labels change with every zoom, so the map would grow without end. It is emptied before
        // the insertion, which keeps the entry about to be returned alive.
        if (m_cache->Texts.size() > 4000)
            m_cache->Texts.clear();
        // The separator keeps keys apart: without it, font F1 with label 05 and font F10 with
        // label 5 would both become F105. An entry already there is left as it is.
        auto [it, inserted] = m_cache->Texts.try_emplace(fontKey + QChar(0x1f) + text, text);
        if (inserted) {
            // By default Qt guesses the format, and a label that looks like markup would be shown
            // as rich text.
            it->second.setTextFormat(Qt::PlainText);
            // Lays the text out in this font now, so that the size DrawAxis reads afterwards is
            // the size in the font it draws with.
            it->second.prepare(QTransform(), font);
        }
        return it->second;
    }

    // Whatever pen, font, clip or transform the hook sets is undone afterwards, so it cannot
    // disturb the drawing that follows.
    void CallHook(const std::function<void(QPainter &)> &hook)
    {
        m_painter.save();
        hook(m_painter);
        m_painter.restore();
    }

    void DrawTitle(const St_PlotRect &plot)
    {
        const St_ChartTitleLayout title = TitleLayout(m_model, plot, m_painter.font(), m_painter.device());
        if (title.Text.isEmpty())
            return;
        m_painter.setFont(title.Font);
        m_painter.setPen(Qt::black);
        m_painter.drawText(title.Box, Qt::AlignCenter, title.Text);
    }

    void DrawBackWall(const St_PlotRect &plot)
    {
        // An invalid colour means no wall fill. In 3D the outline of the box is still drawn then.
        const QColor wall = m_model.GetBackWallColor();
        const int depth = m_model.Get3DDepth();
        if (depth > 0) {
            // The back wall and the floor of the box the series stand in.
            m_painter.setPen(QPen(QColor(128, 128, 128), 1));
            m_painter.setBrush(wall.isValid() ? QBrush(wall) : QBrush());
            // The wall is the plot rectangle moved right and up by the depth; the three lines
            // after it join matching corners of the two rectangles.
            m_painter.drawRect(plot.Left + depth, plot.Top - depth, plot.Width(), plot.Height());
            m_painter.drawLine(plot.Left, plot.Top, plot.Left + depth, plot.Top - depth);
            m_painter.drawLine(plot.Left, plot.Bottom, plot.Left + depth, plot.Bottom - depth);
            m_painter.drawLine(plot.Right, plot.Bottom, plot.Right + depth, plot.Bottom - depth);
            return;
        }
        if (wall.isValid())
            m_painter.fillRect(plot.ToQRect(), wall);
    }

    void DrawGrid(const ClChartAxis &axis, const St_PlotRect &plot)
    {
        // Written as a negated comparison so that a NaN span is turned away as well as zero or a
        // negative one.
        if (!axis.IsVisible() || !axis.IsGridVisible() || !(axis.GetSpan() > 0))
            return;
        // In 3D the grid lies on the back wall.
        const int depth = m_model.Get3DDepth();
        m_painter.save();
        m_painter.translate(depth, -depth);
        QPen pen(axis.GetGridColor(), 1, Qt::DotLine);
        pen.setCosmetic(true);
        m_painter.setPen(pen);
        std::vector<QLineF> lines;
        for (double value : axis.GetLabelValues()) {
            const int p = axis.CalcPosValue(value);
            if (axis.IsHorizontal()) {
                // Lines exactly on a plot edge are left out, as the axis or the frame runs there.
                // With the plot from 50 to 450, a value at pixel 50 gets no grid line.
                if (p > plot.Left && p < plot.Right)
                    lines.emplace_back(p, plot.Top, p, plot.Bottom);
            } else if (p > plot.Top && p < plot.Bottom) {
                lines.emplace_back(plot.Left, p, plot.Right, p);
            }
        }
        // A refusal means nothing was drawn, so the painter can draw the same lines without
        // doubling them.
        if (!lines.empty() && !DrawLinesDirect(m_painter, lines.data(), lines.size(), axis.GetGridColor(), true))
            m_painter.drawLines(lines.data(), static_cast<int>(lines.size()));
        m_painter.restore();
    }

    void DrawAxis(const ClChartAxis &axis, const St_PlotRect &plot)
    {
        if (!axis.IsVisible())
            return;
        const En_AxisPosition position = axis.GetPosition();
        const int tick = axis.GetTickLength();
        m_painter.setPen(QPen(Qt::black, 1));
        int edge = 0; // the plot edge the axis lies on
        switch (position) {
        case En_AxisPosition::Left: edge = plot.Left; m_painter.drawLine(edge, plot.Top, edge, plot.Bottom); break;
        case En_AxisPosition::Right: edge = plot.Right; m_painter.drawLine(edge, plot.Top, edge, plot.Bottom); break;
        case En_AxisPosition::Top: edge = plot.Top; m_painter.drawLine(plot.Left, edge, plot.Right, edge); break;
        case En_AxisPosition::Bottom: edge = plot.Bottom; m_painter.drawLine(plot.Left, edge, plot.Right, edge); break;
        }
        QFont font = m_painter.font();
        font.setPointSize(axis.GetLabelFontPointSize());
        // The painter may still carry the bold font of the chart title or of the axis drawn
        // before.
        font.setBold(false);
        m_painter.setFont(font);
        const QFontMetrics metrics(font);
        const QString fontKey = font.key();
        // The direction away from the plot. Pixels grow rightwards and downwards, so left and top
        // axes point to smaller values.
        const int outward = position == En_AxisPosition::Left || position == En_AxisPosition::Top ? -1 : 1;

        if (axis.GetSpan() > 0) {
            const std::vector<double> values = axis.GetLabelValues();
            const double step = axis.GetEffectiveIncrement();
            // Far below any label position, so the first label always passes the overlap test.
            int lastEnd = -1000000; // end of the last label drawn, along the axis
            for (std::size_t i = 0; i < values.size(); ++i) {
                const int p = axis.CalcPosValue(values[i]);
                if (axis.IsHorizontal())
                    m_painter.drawLine(p, edge, p, edge + outward * tick);
                else
                    m_painter.drawLine(edge, p, edge + outward * tick, p);
                if (axis.GetMinorTickCount() > 0 && axis.GetMinorTickLength() > 0) {
                    for (int k = 1; k <= axis.GetMinorTickCount(); ++k) {
                        // Divides the step after each label value evenly: value 10, step 5 and
                        // four minor ticks give 11, 12, 13 and 14.
                        const int q = axis.CalcPosValue(values[i] + step * k / (axis.GetMinorTickCount() + 1));
                        // The ticks after the last label value can run past the end of the plot.
                        const bool inside = axis.IsHorizontal() ? q >= plot.Left && q <= plot.Right : q >= plot.Top && q <= plot.Bottom;
                        if (!inside)
                            continue;
                        if (axis.IsHorizontal())
                            m_painter.drawLine(q, edge, q, edge + outward * axis.GetMinorTickLength());
                        else
                            m_painter.drawLine(edge, q, edge + outward * axis.GetMinorTickLength(), q);
                    }
                }
                // Comes after the tick marks, which are drawn even when the labels are hidden.
                if (!axis.AreLabelsVisible())
                    continue;
                const QStaticText &text = Text(fontKey, font, axis.FormatLabel(values[i]));
                const int width = static_cast<int>(std::ceil(text.size().width()));
                if (axis.IsHorizontal()) {
                    const int left = p - width / 2;
                    // Overlap is tested on a coordinate that grows from label to label. On an
                    // inverted axis the labels move left, so the position is mirrored: a label at
                    // 100 to 130 becomes -130 to -100, and the next at 60 to 90 becomes -90 to
                    // -60, ten pixels clear. This relies on ascending label values.
                    const int ordered = axis.IsInverted() ? -left - width : left;
                    // A label closer than four pixels to the last one drawn is dropped while its
                    // tick stays. lastEnd is not moved, so the next label is measured against the
                    // one really visible.
                    if (ordered < lastEnd + 4)
                        continue;
                    lastEnd = ordered + width;
                    const int baseline = position == En_AxisPosition::Bottom ? edge + tick + 1 + metrics.ascent()
                                                                             : edge - tick - 1 - metrics.descent();
                    // drawStaticText wants the top left corner, not the baseline, so the ascent is
                    // taken off again.
                    m_painter.drawStaticText(QPointF(left, baseline - metrics.ascent()), text);
                } else {
                    const int top = p - metrics.height() / 2;
                    // Mirrored the other way round from the horizontal case: on a normal vertical
                    // axis larger values lie higher and have smaller pixel values.
                    const int ordered = axis.IsInverted() ? top : -top - metrics.height();
                    if (ordered < lastEnd + 1)
                        continue;
                    lastEnd = ordered + metrics.height();
                    // Left labels end two pixels before the tick and so line up on their right
                    // side; right labels start two pixels after it.
                    const int x = position == En_AxisPosition::Left ? edge - tick - 2 - width : edge + tick + 2;
                    m_painter.drawStaticText(QPointF(x, top), text);
                }
            }
        }
        if (!axis.GetTitle().isEmpty()) {
            // Puts the title beyond the ticks and, if shown, beyond the space reserved for the
            // labels.
            const int offset = tick + 2 + (axis.AreLabelsVisible() ? axis.GetLabelSize() : 0);
            QFont titleFont = font;
            titleFont.setBold(true);
            m_painter.setFont(titleFont);
            const QFontMetrics titleMetrics(titleFont);
            const QString &title = axis.GetTitle();
            const int width = titleMetrics.horizontalAdvance(title);
            switch (position) {
            case En_AxisPosition::Bottom:
                m_painter.drawText((plot.Left + plot.Right - width) / 2, edge + offset + titleMetrics.ascent(), title);
                break;
            case En_AxisPosition::Top:
                m_painter.drawText((plot.Left + plot.Right - width) / 2, edge - offset - titleMetrics.descent(), title);
                break;
            case En_AxisPosition::Left:
            case En_AxisPosition::Right: {
                m_painter.save();
                // After the turn the text reads upwards and its top faces left. A left title
                // therefore keeps its descent between baseline and labels, a right title its
                // ascent.
                const int x = position == En_AxisPosition::Left ? edge - offset - titleMetrics.descent() : edge + offset + titleMetrics.ascent();
                // Centred on the plot; moved inside the chart, a pixel from its
                // edges (the text may come out a little longer at another
                // resolution), where it would run past its top or bottom edge.
                const QRect bounds = m_model.GetBounds();
                // The text runs upwards from this point. With a plot from 20 to 120, a chart from
                // 0 to 200 and a title 160 long, centring gives 150, which would start above the
                // chart; the lower limit makes it 161. If the title is longer than the chart, the
                // bottom limit wins.
                const int bottom = std::min(std::max((plot.Top + plot.Bottom + width) / 2, bounds.top() + width + 1),
                                            bounds.top() + bounds.height() - 1);
                // Moving first and turning second makes the text turn about its own starting
                // point.
                m_painter.translate(x, bottom);
                m_painter.rotate(-90);
                m_painter.drawText(0, 0, title);
                m_painter.restore();
                break;
            }
            }
        }
    }

    void DrawSeries(const St_PlotRect &plot)
    {
        const int depth = m_model.Get3DDepth();
        // Lines of series that are gone.
        if (m_cache->Lines.size() > 2 * static_cast<std::size_t>(m_model.GetSeriesCount()) + 8)
            m_cache->Lines.clear();
        m_painter.save();
        // Takes in the depth to the right and above, plus one pixel for the far edges. With Left
        // 50, Width 400 and depth 10, columns 50 to 460 can be painted. It is set before the
        // series offset, which therefore does not move it.
        m_painter.setClipRect(QRect(plot.Left, plot.Top - depth, plot.Width() + depth + 1, plot.Height() + depth + 1));
        for (int s = 0; s < m_model.GetSeriesCount(); ++s) {
            const ClChartSeries &series = *m_model.GetSeries(s);
            if (!series.IsActive() || series.IsEmpty())
                continue;
            const QPoint offset = m_model.DepthOffsetOf(s);
            m_painter.save();
            // The depth offset counts upwards, while pixel rows count downwards.
            m_painter.translate(offset.x(), -offset.y());
            switch (series.GetKind()) {
            case En_SeriesKind::FastLine:
            case En_SeriesKind::Line: DrawLine(series); break;
            case En_SeriesKind::Point: DrawPoints(series); break;
            // The cast relies on GetKind matching the real class: a series that reports Bar must
            // be a ClBarSeries. The same holds for Gantt below.
            case En_SeriesKind::Bar: DrawBars(static_cast<const ClBarSeries &>(series)); break;
            case En_SeriesKind::Gantt: DrawGantt(static_cast<const ClGanttSeries &>(series)); break;
            }
            if (series.AreMarksVisible())
                DrawMarks(series, plot);
            m_painter.restore();
        }
        m_painter.restore();
    }

    void DrawLine(const ClChartSeries &series)
    {
        const ClChartAxis &xAxis = m_model.HorizontalAxisOf(series);
        const ClChartAxis &yAxis = m_model.VerticalAxisOf(series);
        const St_AxisMapping xMap = AxisMappingOf(xAxis);
        const St_AxisMapping yMap = AxisMappingOf(yAxis);
        QPen pen(series.GetColor(), series.GetPenWidth(), series.GetPenStyle());
        // One-pixel lines go through the raster engine's fast cosmetic path.
        pen.setCosmetic(series.GetPenWidth() <= 1);
        // Must be set before DrawPolylineDirect, whose answer depends on the painter's state; the
        // fallback and the single point draw with it too.
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        if (series.GetPenStyle() != Qt::NoPen && series.GetPenWidth() > 0) {
            const double from = xAxis.GetMinimum(), to = xAxis.GetMaximum();
            // Creates an empty entry for a series seen for the first time, which is then filled
            // below.
            St_LineCache &line = m_cache->Lines[&series];
            if (!line.Matches(series.GetRevision(), xMap, yMap, from, to)) {
                if (series.IsXSorted()) {
                    DecimateSortedLine(series.XValues().data(), series.YValues().data(), series.XValues().size(), from, to, xMap, yMap,
                                       line.Vertices);
                } else {
                    // Unsorted points cannot be reduced by X range, so each finite one is kept in
                    // its order. A point that is not finite is skipped, and the line joins its
                    // neighbours.
                    line.Vertices.clear();
                    for (int i = 0; i < series.Count(); ++i)
                        if (std::isfinite(series.GetX(i)) && std::isfinite(series.GetY(i)))
                            line.Vertices.emplace_back(Pixel(xMap.Pixel(series.GetX(i))), Pixel(yMap.Pixel(series.GetY(i))));
                }
                line.Revision = series.GetRevision();
                line.X = xMap;
                line.Y = yMap;
                line.From = from;
                line.To = to;
            }
            const std::vector<QPointF> &vertices = line.Vertices;
            // A polyline needs two vertices to show anything, so a lone one is drawn as a point.
            if (vertices.size() == 1)
                m_painter.drawPoint(vertices.front());
            else if (!vertices.empty() && !DrawPolylineDirect(m_painter, vertices.data(), vertices.size(), series.GetColor()))
                m_painter.drawPolyline(vertices.data(), static_cast<int>(vertices.size()));
        }
        // Runs even if the line itself is switched off by its pen, and puts the pointers on top of
        // the line.
        if (series.Pointer().Visible && series.Pointer().Style != En_PointerStyle::Nothing)
            DrawPoints(series);
    }

    // Serves point series and the pointers of lines. Positions are worked out anew at each paint,
    // not cached.
    void DrawPoints(const ClChartSeries &series)
    {
        const ClChartAxis &xAxis = m_model.HorizontalAxisOf(series);
        const ClChartAxis &yAxis = m_model.VerticalAxisOf(series);
        int first = 0, last = 0;
        VisibleRange(series, xAxis, first, last);
        for (int i = first; i < last; ++i)
            if (std::isfinite(series.GetX(i)) && std::isfinite(series.GetY(i)))
                DrawPointer(m_painter, series.Pointer(), Pixel(xAxis.ValueToPixel(series.GetX(i))), Pixel(yAxis.ValueToPixel(series.GetY(i))),
                            series.GetPointColor(i));
    }

    void DrawBars(const ClBarSeries &series)
    {
        const ClChartAxis &xAxis = m_model.HorizontalAxisOf(series);
        const ClChartAxis &yAxis = m_model.VerticalAxisOf(series);
        const int width = m_model.BarWidthOf(series);
        // The pixel row the bars stand on; each reaches from here to its value, up or down.
        const int origin = Pixel(yAxis.ValueToPixel(series.GetOrigin()));
        int first = 0, last = 0;
        VisibleRange(series, xAxis, first, last);
        m_painter.setPen(Qt::NoPen);
        for (int i = first; i < last; ++i) {
            if (!std::isfinite(series.GetX(i)) || !std::isfinite(series.GetY(i)))
                continue;
            const int cx = Pixel(xAxis.ValueToPixel(series.GetX(i)));
            const int top = Pixel(yAxis.ValueToPixel(series.GetY(i)));
            m_painter.setBrush(series.GetPointColor(i));
            // Both corners belong to the rectangle: centre 100 and width 7 fill 97 to 103.
            // Ordering top and origin handles values below the origin, and a value equal to it
            // still shows one row.
            m_painter.drawRect(QRect(QPoint(cx - width / 2, std::min(top, origin)), QPoint(cx - width / 2 + width - 1, std::max(top, origin))));
        }
    }

    void DrawGantt(const ClGanttSeries &series)
    {
        const ClChartAxis &xAxis = m_model.HorizontalAxisOf(series);
        const ClChartAxis &yAxis = m_model.VerticalAxisOf(series);
        const St_SeriesPointer &pointer = series.Pointer();
        // An axis may have its limits swapped, and the test below needs them in order.
        const double xMin = std::min(xAxis.GetMinimum(), xAxis.GetMaximum());
        const double xMax = std::max(xAxis.GetMinimum(), xAxis.GetMaximum());
        for (int i = 0; i < series.Count(); ++i) {
            if (series.GetEnd(i) < xMin || series.GetX(i) > xMax || !std::isfinite(series.GetY(i)))
                continue;
            int a = Pixel(xAxis.ValueToPixel(series.GetX(i)));
            int b = Pixel(xAxis.ValueToPixel(series.GetEnd(i)));
            // On an axis running the other way the end lies left of the start.
            if (a > b)
                std::swap(a, b);
            const int y = Pixel(yAxis.ValueToPixel(series.GetY(i)));
            const QColor color = series.GetPointColor(i);
            if (pointer.Style == En_PointerStyle::Rectangle) {
                m_painter.setPen(Qt::NoPen);
                m_painter.setBrush(color);
                // The pointer sizes pad the bar on each side: from 100 to 150 at row 80, with
                // sizes 2 and 5, it fills columns 98 to 152 and rows 75 to 85.
                m_painter.drawRect(QRect(QPoint(a - pointer.HorizSize, y - pointer.VertSize), QPoint(b + pointer.HorizSize, y + pointer.VertSize)));
            } else {
                // Set anew for each bar, because DrawPointer leaves its own pen behind.
                m_painter.setPen(QPen(color, 1));
                m_painter.drawLine(a, y, b, y);
                DrawPointer(m_painter, pointer, a, y, color);
                // Bars shorter than a pixel get one pointer, not two on the same spot.
                if (b != a)
                    DrawPointer(m_painter, pointer, b, y, color);
            }
        }
    }

    void DrawMarks(const ClChartSeries &series, const St_PlotRect &plot)
    {
        const ClChartAxis &xAxis = m_model.HorizontalAxisOf(series);
        const ClChartAxis &yAxis = m_model.VerticalAxisOf(series);
        int first = 0, last = 0;
        VisibleRange(series, xAxis, first, last);
        QFont font = m_painter.font();
        font.setPointSize(8);
        m_painter.setFont(font);
        const QFontMetrics metrics(font);
        m_painter.save();
        // Replaces the series clip, either by the plot alone or by none, so that marks may reach
        // into the margins. The rectangle is taken in the translated coordinates and so moves with
        // the series' depth offset.
        if (series.AreMarksClipped())
            m_painter.setClipRect(plot.ToQRect().adjusted(0, 0, 1, 1));
        else
            m_painter.setClipping(false);
        for (int i = first; i < last; ++i) {
            if (!std::isfinite(series.GetX(i)) || !std::isfinite(series.GetY(i)))
                continue;
            QString text = series.GetLabel(i);
            // Without a label the Y value is shown with six significant digits: 0.5 stays 0.5, and
            // 1234567 becomes 1.23457e+06.
            if (text.isEmpty())
                text = QString::number(series.GetY(i), 'g', 6);
            const int x = Pixel(xAxis.ValueToPixel(series.GetX(i)));
            const int y = Pixel(yAxis.ValueToPixel(series.GetY(i)));
            const int arrow = series.GetMarksArrowLength();
            const int width = metrics.horizontalAdvance(text) + 6;
            const int height = metrics.height() + 2;
            // The box stands on the end of the arrow: for a point at row 100, arrow 8 and height
            // 16, its top is at 76 and its lower outline at 92, where the arrow ends.
            const QRect box(x - width / 2, y - arrow - height, width, height);
            m_painter.setPen(QPen(Qt::black, 1));
            m_painter.drawLine(x, y, x, y - arrow);
            m_painter.setBrush(series.GetMarksBackColor());
            m_painter.drawRect(box);
            m_painter.drawText(box, Qt::AlignCenter, text);
        }
        m_painter.restore();
    }

    void DrawOverlay() { RenderChartOverlay(m_model, m_painter); }

    ClChartModel &m_model;
    QPainter &m_painter;
    // Borrowed from the model's slot, which owns it; never freed here.
    St_RenderCache *m_cache = nullptr;
};

} // namespace

// Works from the model's current bounds. To match a painted title, pass the font and device of the
// painter that draws it.
St_ChartTitleLayout ChartTitleLayout(const ClChartModel &model, const QFont &baseFont, const QPaintDevice *device)
{
    return TitleLayout(model, model.GetPlotRect(), baseFont, device);
}

// Draws the items in the order the model keeps its layers, later ones on top. It needs no cache
// and can be run by itself over a chart painted without its overlay.
void RenderChartOverlay(const ClChartModel &model, QPainter &painter)
{
    painter.save();
    for (const auto &[layer, items] : model.GetOverlays()) {
        for (const St_ChartOverlayItem &item : items) {
            painter.setPen(item.Pen);
            switch (item.Kind) {
            case En_OverlayKind::Rect:
                painter.setBrush(item.Brush);
                painter.drawRect(item.Rect);
                break;
            case En_OverlayKind::Line:
                painter.drawLine(item.Line);
                break;
            case En_OverlayKind::Text: {
                const QFontMetrics metrics(painter.font());
                // TextPos is the top left corner while drawText wants the baseline: position (10,
                // 20) with an ascent of 12 draws at row 32.
                painter.drawText(item.TextPos + QPoint(0, metrics.ascent()), item.Text);
                break;
            }
            }
        }
    }
    painter.restore();
}

void RenderChart(ClChartModel &model, QPainter &painter, const QRect &bounds, bool withOverlay)
{
    const QRect former = model.GetBounds();
    // Remembered, not assumed false: a call made while the model is already being painted must
    // leave the flag set for the outer paint.
    const bool nested = model.IsPainting();
    model.SetPainting(true);
    model.SetBoundsForDrawing(bounds);
    ClChartPainter(model, painter).Paint(withOverlay);
    // Drawing at another size, as for an image, must not change the chart's own layout.
    model.SetBoundsForDrawing(former);
    model.SetPainting(nested);
}

QImage RenderChartImage(ClChartModel &model, const QSize &size)
{
    if (size.width() < 1 || size.height() < 1)
        return QImage();
    // A 32-bit format, which the direct line writers need; on others they would leave the work to
    // the painter.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // QImage gives a null image when the size cannot be allocated, and a painter cannot be opened
    // on one.
    if (image.isNull())
        return image;
    QPainter painter(&image);
    RenderChart(model, painter, QRect(QPoint(0, 0), size), false);
    // Ends the painting before the image is handed out, so that no painter is still active on it.
    painter.end();
    return image;
}
