/*
 * Holds the axes and series of a chart and works out its layout, automatic ranges, zoom, panning,
 * hit-testing and overlays. Layout and ranges are computed on demand: changes only set
 * m_layoutDirty or m_rangesDirty, and GetPlotRect and UpdateAutomaticRanges do the work at the
 * next read. A mouse press chooses a gesture, moves feed it, and the release applies a zoom or
 * reports a click. The first zoom or pan saves the axis ranges, and UndoZoom returns to them
 * however many steps followed. Overlays have their own callback and leave the layout alone.
 */
#include "views/chart/ChartModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ClChartModel::ClChartModel()
{
    // The array index doubles as the axis position, so the position values must run from 0 to 3.
    for (int i = 0; i < 4; ++i)
        m_axes[i] = std::make_unique<ClChartAxis>(*this, static_cast<En_AxisPosition>(i));
}

ClChartModel::~ClChartModel() = default;

// The layout is marked dirty before the callback, so a handler that asks for the plot rectangle
// gets the new one. While m_painting is set the callback is held back, so a change made during
// painting does not request another paint.
void ClChartModel::Invalidate()
{
    ++m_revision;
    m_layoutDirty = true;
    if (OnInvalidate && !m_painting)
        OnInvalidate();
}

void ClChartModel::SeriesChanged()
{
    // Set before Invalidate, so a handler reading an automatic axis already sees ranges of the new
    // data.
    m_rangesDirty = true;
    Invalidate();
}

// --- Geometry ---

void ClChartModel::SetBounds(const QRect &bounds)
{
    if (bounds == m_bounds)
        return;
    // Compared before m_bounds is overwritten. A pure move invalidates the chart but does not call
    // OnResize.
    const bool resized = bounds.size() != m_bounds.size();
    m_bounds = bounds;
    Invalidate();
    if (resized && OnResize)
        OnResize();
}

// Switches the layout to another rectangle without raising m_revision or calling OnInvalidate or
// OnResize, unlike SetBounds.
void ClChartModel::SetBoundsForDrawing(const QRect &bounds)
{
    if (bounds == m_bounds)
        return;
    m_bounds = bounds;
    m_layoutDirty = true;
}

static double ValidPercent(double percent)
{
    // With 45 as the limit, two opposite margins leave at least a tenth of the side before the
    // axes take their room. NaN and infinite values count as no margin.
    return std::isfinite(percent) ? std::clamp(percent, 0.0, 45.0) : 0.0;
}

void ClChartModel::SetMargins(double left, double top, double right, double bottom)
{
    m_margins[0] = ValidPercent(left);
    m_margins[1] = ValidPercent(top);
    m_margins[2] = ValidPercent(right);
    m_margins[3] = ValidPercent(bottom);
    Invalidate();
}

void ClChartModel::SetMarginTop(double percent)
{
    m_margins[1] = ValidPercent(percent);
    Invalidate();
}

void ClChartModel::SetMarginBottom(double percent)
{
    m_margins[3] = ValidPercent(percent);
    Invalidate();
}

int ClChartModel::Get3DDepth() const
{
    if (!m_view3D)
        return 0;
    // At 100 percent the depth is half the shorter side. For 15 percent of 400 × 300 it is 15 ×
    // 300 / 200 = 22 pixels.
    return m_3DPercent * std::min(m_bounds.width(), m_bounds.height()) / 200;
}

St_PlotRect ClChartModel::GetPlotRect() const
{
    // Anything that enters the calculation below must set m_layoutDirty when it changes, or
    // callers keep getting the old rectangle.
    if (!m_layoutDirty)
        return m_plot;
    const int width = std::max(0, m_bounds.width());
    const int height = std::max(0, m_bounds.height());
    St_PlotRect plot;
    // With a width of 600 from 0, a left margin of 3 percent and an axis room of 41, the plot
    // starts at 18 + 41 = 59.
    plot.Left = m_bounds.left() + static_cast<int>(width * m_margins[0] / 100) + Axis(En_AxisPosition::Left).GetOuterSize();
    // Built from left plus width because QRect::right() is one pixel less; Right and Bottom are
    // the edges just past the area.
    plot.Right = m_bounds.left() + width - static_cast<int>(width * m_margins[2] / 100) - Axis(En_AxisPosition::Right).GetOuterSize();
    plot.Top = m_bounds.top() + static_cast<int>(height * m_margins[1] / 100) + Axis(En_AxisPosition::Top).GetOuterSize();
    if (m_titleVisible && !m_title.isEmpty())
        plot.Top += TitleHeight;
    plot.Bottom = m_bounds.top() + height - static_cast<int>(height * m_margins[3] / 100) - Axis(En_AxisPosition::Bottom).GetOuterSize();
    const int depth = Get3DDepth();
    // Room for the series shifted right and up by DepthOffsetOf.
    plot.Right -= depth;
    plot.Top += depth;
    // When margins and axes need more than the chart has, the plot shrinks to zero size instead of
    // turning inside out. The axis mapping handles a length of zero.
    plot.Right = std::max(plot.Right, plot.Left);
    plot.Bottom = std::max(plot.Bottom, plot.Top);
    m_plot = plot;
    m_layoutDirty = false;
    return plot;
}

// --- Look ---

void ClChartModel::SetTitle(const QString &title)
{
    m_title = title;
    Invalidate();
}

void ClChartModel::SetTitleVisible(bool visible)
{
    m_titleVisible = visible;
    Invalidate();
}

void ClChartModel::SetBackColor(const QColor &color)
{
    m_backColor = color;
    Invalidate();
}

void ClChartModel::SetBackWallColor(const QColor &color)
{
    m_backWallColor = color;
    Invalidate();
}

void ClChartModel::SetFrameVisible(bool visible)
{
    m_frameVisible = visible;
    Invalidate();
}

void ClChartModel::SetView3D(bool on)
{
    m_view3D = on;
    Invalidate();
}

void ClChartModel::Set3DPercent(int percent)
{
    m_3DPercent = std::clamp(percent, 0, 100);
    Invalidate();
}

// Spreads the series evenly over the depth: the first gets the full offset, the last none. With
// depth 30, four series get 30, 20, 10 and 0. Fewer than two series get no offset, which also
// keeps the division below from having a zero divisor.
QPoint ClChartModel::DepthOffsetOf(int seriesIndex) const
{
    int count = GetSeriesCount();
    const int depth = Get3DDepth();
    if (depth == 0 || count < 2 || seriesIndex < 0 || seriesIndex >= count)
        return QPoint(0, 0);
    int slot = seriesIndex;
    if (m_depthOverActiveSeries) {
        if (!m_series[static_cast<std::size_t>(seriesIndex)]->IsActive())
            return QPoint(0, 0);
        // Slot and count are taken again over the active series only. If the second of four is
        // inactive, the others get 30, 15 and 0 at depth 30.
        slot = 0;
        count = 0;
        for (int s = 0; s < GetSeriesCount(); ++s)
            if (m_series[static_cast<std::size_t>(s)]->IsActive()) {
                if (s < seriesIndex)
                    ++slot;
                ++count;
            }
        if (count < 2)
            return QPoint(0, 0);
    }
    const int offset = depth * (count - 1 - slot) / (count - 1);
    return QPoint(offset, offset);
}

void ClChartModel::SetDepthOverActiveSeries(bool on)
{
    m_depthOverActiveSeries = on;
    Invalidate();
}

// --- Series ---

void ClChartModel::Adopt(std::unique_ptr<ClChartSeries> series)
{
    // The chart owns the series from here on. Its place in the list decides its depth offset and
    // its turn in HitTest.
    series->m_owner = this;
    m_series.push_back(std::move(series));
    SeriesChanged();
}

// Compares addresses without reading through the pointer, so a series of another chart simply
// gives -1.
int ClChartModel::IndexOfSeries(const ClChartSeries *series) const
{
    for (std::size_t i = 0; i < m_series.size(); ++i)
        if (m_series[i].get() == series)
            return static_cast<int>(i);
    return -1;
}

bool ClChartModel::DeleteSeries(ClChartSeries *series)
{
    const int index = IndexOfSeries(series);
    if (index < 0)
        return false;
    // This destroys the series, so the caller's pointer is dead afterwards. Later series move down
    // one index.
    m_series.erase(m_series.begin() + index);
    SeriesChanged();
    return true;
}

void ClChartModel::DeleteAllSeries()
{
    m_series.clear();
    SeriesChanged();
}

// Joins the extents of the active series on this axis: 10..50 and 30..80 give 10..80. When none
// contributes, it returns false and leaves both outputs as they were.
bool ClChartModel::GetSeriesExtent(const ClChartAxis &axis, double &minimum, double &maximum) const
{
    bool any = false;
    for (const auto &series : m_series) {
        if (!series->IsActive())
            continue;
        double low = 0, high = 0;
        bool has = false;
        if (axis.IsHorizontal())
            has = series->GetHorizontalAxis() == axis.GetPosition() && series->GetXExtent(low, high);
        else
            has = series->GetVerticalAxis() == axis.GetPosition() && series->GetYExtent(low, high);
        if (!has)
            continue;
        if (!any) {
            minimum = low;
            maximum = high;
            any = true;
        } else {
            minimum = std::min(minimum, low);
            maximum = std::max(maximum, high);
        }
    }
    return any;
}

void ClChartModel::UpdateAutomaticRanges() const
{
    if (!m_rangesDirty)
        return;
    // Cleared before the loop, so a range getter called during the update would return at once
    // instead of starting it again.
    m_rangesDirty = false;
    for (const auto &axis : m_axes) {
        if (!axis->m_automatic)
            continue;
        double minimum = 0, maximum = 0;
        // An axis with nothing to show goes back to 0..0 rather than keeping limits of series that
        // are gone.
        if (!GetSeriesExtent(*axis, minimum, maximum))
            minimum = maximum = 0;
        axis->SetAutomaticRange(minimum, maximum);
    }
}

// --- Zoom and panning ---

bool ClChartModel::ZoomsHorizontally() const
{
    return m_zoomDirection == En_ChartDirection::Horizontal || m_zoomDirection == En_ChartDirection::Both;
}

bool ClChartModel::ZoomsVertically() const
{
    return m_zoomDirection == En_ChartDirection::Vertical || m_zoomDirection == En_ChartDirection::Both;
}

void ClChartModel::SaveUnzoomedState()
{
    // Only the first change since the last UndoZoom is saved; later zooms and pans must not
    // overwrite the starting ranges.
    if (m_zoomed)
        return;
    for (int i = 0; i < 4; ++i) {
        m_unzoomed[i].Minimum = m_axes[i]->GetMinimum();
        m_unzoomed[i].Maximum = m_axes[i]->GetMaximum();
        m_unzoomed[i].Automatic = m_axes[i]->IsAutomatic();
    }
    m_zoomed = true;
}

// Sets an axis to the values under two pixels; false when they give no usable range.
static bool SetRangeFromPixels(ClChartAxis &axis, double from, double to)
{
    const double a = axis.PixelToValue(from);
    const double b = axis.PixelToValue(to);
    // An axis with zero span, such as an automatic one without series, gives the same value twice.
    // It is left alone and stays automatic.
    if (!std::isfinite(a) || !std::isfinite(b) || a == b)
        return false;
    axis.SetMinMax(a, b);
    return true;
}

// Clips the box to the plot and gives the axes of each chosen direction the values under its
// edges. On a plot from 50 to 250 showing 0..100, a box from 100 to 150 sets 25..50. A direction
// less than one pixel wide after clipping is dropped, and with none left nothing is saved or
// changed.
bool ClChartModel::ZoomBox(const QRect &box, bool horizontal, bool vertical)
{
    const St_PlotRect plot = GetPlotRect();
    const QRect normal = box.normalized();
    const int left = std::max(normal.left(), plot.Left);
    const int right = std::min(normal.left() + normal.width(), plot.Right);
    const int top = std::max(normal.top(), plot.Top);
    const int bottom = std::min(normal.top() + normal.height(), plot.Bottom);
    horizontal = horizontal && right - left >= 1;
    vertical = vertical && bottom - top >= 1;
    if (!horizontal && !vertical)
        return false;
    SaveUnzoomedState();
    bool changed = false;
    for (const auto &axis : m_axes) {
        // Inverted axes need no case of their own, since SetMinMax puts the two values in order.
        // The |= lets every axis take its turn even after one has changed.
        if (axis->IsHorizontal() ? horizontal : vertical)
            changed |= axis->IsHorizontal() ? SetRangeFromPixels(*axis, left, right) : SetRangeFromPixels(*axis, bottom, top);
    }
    if (!changed)
        return false;
    if (OnZoom)
        OnZoom();
    return true;
}

bool ClChartModel::ZoomRect(const QRect &box)
{
    return ZoomBox(box, ZoomsHorizontally(), ZoomsVertically());
}

bool ClChartModel::ZoomPercent(double percent)
{
    if (!(percent > 0) || !std::isfinite(percent))
        return false;
    SaveUnzoomedState();
    for (const auto &axis : m_axes) {
        if (!(axis->IsHorizontal() ? ZoomsHorizontally() : ZoomsVertically()))
            continue;
        const double centre = (axis->GetMinimum() + axis->GetMaximum()) / 2;
        // The span is scaled about its centre: 200 percent turns 0..100 into 25..75, and 50
        // percent turns it into -50..150. The result is not held to the extent of the series.
        const double half = axis->GetSpan() / 2 * 100 / percent;
        axis->SetMinMax(centre - half, centre + half);
    }
    if (OnZoom)
        OnZoom();
    return true;
}

void ClChartModel::UndoZoom()
{
    if (m_zoomed) {
        for (int i = 0; i < 4; ++i) {
            // A formerly automatic axis does not get its saved limits back but follows the series
            // again, so data added while zoomed is included.
            if (m_unzoomed[i].Automatic)
                m_axes[i]->SetAutomatic(true);
            else
                m_axes[i]->SetMinMax(m_unzoomed[i].Minimum, m_unzoomed[i].Maximum);
        }
        m_zoomed = false;
    }
    // Runs without a saved zoom too, so a call on an unzoomed chart still invalidates it and
    // reports OnUndoZoom.
    Invalidate();
    if (OnUndoZoom)
        OnUndoZoom();
}

void ClChartModel::ScrollPixels(int dx, int dy)
{
    const bool horizontal = dx != 0 && (m_panning == En_ChartDirection::Horizontal || m_panning == En_ChartDirection::Both);
    const bool vertical = dy != 0 && (m_panning == En_ChartDirection::Vertical || m_panning == En_ChartDirection::Both);
    if (!horizontal && !vertical)
        return;
    SaveUnzoomedState();
    for (const auto &axis : m_axes) {
        const int delta = axis->IsHorizontal() ? (horizontal ? dx : 0) : (vertical ? dy : 0);
        if (delta == 0)
            continue;
        const double start = axis->GetStartPixel();
        // The range moves against the drag, so the content follows the pointer. On a plot from 50
        // to 250 showing 0..100, dx = 20 gives 0 - 10 = -10 and a range of -10..90. Taking both
        // values through PixelToValue gives the right sign for inverted and vertical axes as well.
        const double offset = axis->PixelToValue(start) - axis->PixelToValue(start + delta);
        if (std::isfinite(offset) && offset != 0)
            axis->SetMinMax(axis->GetMinimum() + offset, axis->GetMaximum() + offset);
    }
    if (OnScroll)
        OnScroll();
}

// --- Mouse ---

void ClChartModel::UpdateZoomBand(int x, int y)
{
    // The corners are held inside the plot, so the band stops at its edge when the pointer leaves
    // it. A direction that does not zoom is filled from edge to edge, to show what the release
    // would apply.
    const St_PlotRect plot = GetPlotRect();
    const int x1 = std::clamp(std::min(m_pressX, x), plot.Left, plot.Right);
    const int x2 = std::clamp(std::max(m_pressX, x), plot.Left, plot.Right);
    int y1 = std::clamp(std::min(m_pressY, y), plot.Top, plot.Bottom);
    int y2 = std::clamp(std::max(m_pressY, y), plot.Top, plot.Bottom);
    if (!ZoomsVertically()) {
        y1 = plot.Top;
        y2 = plot.Bottom;
    } else if (!ZoomsHorizontally()) {
        SetOverlay(ZoomBandLayer, {St_ChartOverlayItem::MakeRect(QRect(plot.Left, y1, plot.Width(), y2 - y1), QPen(Qt::darkGray, 1, Qt::DashLine), QColor(0, 0, 255, 24))});
        return;
    }
    SetOverlay(ZoomBandLayer, {St_ChartOverlayItem::MakeRect(QRect(x1, y1, x2 - x1, y2 - y1), QPen(Qt::darkGray, 1, Qt::DashLine), QColor(0, 0, 255, 24))});
}

void ClChartModel::MousePress(St_ChartMouseEvent &event)
{
    // All gesture state is reset before any handler runs, so a cancelled press cannot leave an
    // earlier zoom or pan active.
    m_pressed = true;
    m_gestureDone = false;
    m_gesture = En_Gesture::None;
    m_pressX = m_lastX = event.X;
    m_pressY = m_lastY = event.Y;
    if (OnMouseDown)
        OnMouseDown(event);
    // Cancelling skips the series click and the gestures, but m_pressed stays set, so the release
    // can still report OnClick.
    if (event.CancelDefault)
        return;
    if (OnClickSeries) {
        if (St_SeriesHit hit = HitTest(event.X, event.Y))
            OnClickSeries(hit.Series, hit.PointIndex, event);
        if (event.CancelDefault)
            return;
    }
    // Gestures start only inside the plot, while the series click above has no such limit.
    if (!GetPlotRect().Contains(event.X, event.Y))
        return;
    if (event.Button == Qt::LeftButton && m_zoomEnabled && m_zoomDirection != En_ChartDirection::None)
        m_gesture = En_Gesture::Zoom;
    else if (event.Button == Qt::RightButton && m_panning != En_ChartDirection::None)
        m_gesture = En_Gesture::Pan;
}

void ClChartModel::MouseMove(St_ChartMouseEvent &event)
{
    if (m_gesture == En_Gesture::Pan) {
        // Measured from the last event and not from the press, because ScrollPixels has already
        // applied the earlier steps to the ranges.
        const int dx = event.X - m_lastX;
        const int dy = event.Y - m_lastY;
        if (dx != 0 || dy != 0) {
            ScrollPixels(dx, dy);
            // Even one pixel of panning keeps the release from counting as a click.
            m_gestureDone = true;
        }
    } else if (m_gesture == En_Gesture::Zoom) {
        UpdateZoomBand(event.X, event.Y);
    }
    m_lastX = event.X;
    m_lastY = event.Y;
    if (OnMouseMove)
        OnMouseMove(event);
}

void ClChartModel::MouseRelease(St_ChartMouseEvent &event)
{
    const int dx = event.X - m_pressX;
    const int dy = event.Y - m_pressY;
    if (m_gesture == En_Gesture::Zoom) {
        m_gesture = En_Gesture::None;
        ClearOverlay(ZoomBandLayer);
        // The horizontal distance decides whenever horizontal zoom is on; the vertical one counts
        // only for purely vertical zoom.
        const int along = ZoomsHorizontally() ? dx : dy;
        // A drag to the left, or upwards for vertical zoom, undoes the zoom. With a minimum of 8
        // pixels, going from x 300 to 250 undoes, 100 to 150 zooms, and 100 to 105 does neither.
        if (along <= -m_zoomMinimumPixels) {
            UndoZoom();
            m_gestureDone = true;
        } else if (along >= m_zoomMinimumPixels) {
            // When both directions zoom, a drag that is nearly flat changes only the horizontal
            // range.
            const bool vertical = ZoomsVertically() && (!ZoomsHorizontally() || std::abs(dy) >= m_zoomMinimumPixels);
            // A QRect made from two points includes both, so 100 to 200 is 101 wide. Taking one
            // off makes left plus width in ZoomBox equal 200 again.
            m_gestureDone = ZoomBox(QRect(QPoint(m_pressX, m_pressY), QPoint(event.X, event.Y)).normalized().adjusted(0, 0, -1, -1),
                                    ZoomsHorizontally(), vertical);
        }
    }
    m_gesture = En_Gesture::None;
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (OnMouseUp)
        OnMouseUp(event);
    // A click needs a press seen by this chart, no finished gesture, and a release within 2 pixels
    // of the press on each axis.
    if (wasPressed && !m_gestureDone && std::abs(dx) <= 2 && std::abs(dy) <= 2 && OnClick)
        OnClick(event);
}

void ClChartModel::MouseDoubleClick(St_ChartMouseEvent &event)
{
    if (OnDoubleClick)
        OnDoubleClick(event);
}

// --- Hit-testing ---

static double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double vx = bx - ax, vy = by - ay;
    const double length2 = vx * vx + vy * vy;
    // The point is projected onto the segment and t is held to its ends. For (14, 3) and a segment
    // from (0, 0) to (10, 0), t is 1.4, cut to 1, and the distance is 5. A segment of zero length
    // is treated as its first point.
    double t = length2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double cx = ax + t * vx - px, cy = ay + t * vy - py;
    return std::sqrt(cx * cx + cy * cy);
}

St_SeriesHit ClChartModel::HitTest(int x, int y, int tolerance) const
{
    // Runs from the last series to the first and returns at the first series with a point in
    // reach, even if an earlier series lies closer.
    for (int s = GetSeriesCount() - 1; s >= 0; --s) {
        ClChartSeries &series = *m_series[static_cast<std::size_t>(s)];
        if (!series.IsActive() || series.IsEmpty())
            continue;
        const ClChartAxis &xAxis = HorizontalAxisOf(series);
        const ClChartAxis &yAxis = VerticalAxisOf(series);
        const QPoint depth = DepthOffsetOf(s);
        // Moves the pointer back by the series' depth offset, which goes right and up on screen,
        // so it can be compared with unshifted pixels.
        const double px = x - depth.x();
        const double py = y + depth.y();
        const St_SeriesPointer &pointer = series.Pointer();
        const int count = series.Count();

        // Candidate index range by X.
        int first = 0, last = count; // [first, last)
        const double reach = tolerance + std::max(pointer.HorizSize, 0) + 1;
        // Bars and Gantt items can reach far from their X value, so a window around the pointer
        // could miss them; all of their points are tested.
        if (series.IsXSorted() && series.GetKind() != En_SeriesKind::Gantt && series.GetKind() != En_SeriesKind::Bar) {
            // An inverted axis returns the two values in reverse order, hence the swap.
            double a = xAxis.PixelToValue(px - reach), b = xAxis.PixelToValue(px + reach);
            if (a > b)
                std::swap(a, b);
            // One more point on each side keeps a line segment that crosses the window with both
            // ends outside it.
            first = std::max(0, series.LowerBound(a) - 1);
            last = std::min(count, series.UpperBound(b) + 1);
        }

        int best = -1;
        double bestDistance = 1e300;
        auto consider = [&](int index, double distance) {
            // The strict comparison keeps the lower index when two points are equally near.
            if (distance <= tolerance && distance < bestDistance) {
                best = index;
                bestDistance = distance;
            }
        };
        switch (series.GetKind()) {
        case En_SeriesKind::FastLine:
        case En_SeriesKind::Line:
            for (int i = first; i < last; ++i) {
                const double ax = xAxis.ValueToPixel(series.GetX(i)), ay = yAxis.ValueToPixel(series.GetY(i));
                if (i + 1 < last) {
                    const double bx = xAxis.ValueToPixel(series.GetX(i + 1)), by = yAxis.ValueToPixel(series.GetY(i + 1));
                    const double d = SegmentDistance(px, py, ax, ay, bx, by);
                    // Distance is measured to the segment, but the hit names a data point, so the
                    // nearer end is reported.
                    const bool nearerToNext = std::hypot(px - bx, py - by) < std::hypot(px - ax, py - ay);
                    consider(nearerToNext ? i + 1 : i, d);
                } else {
                    // The last candidate has no segment after it and counts by itself, which also
                    // covers a series with a single point.
                    consider(i, std::hypot(px - ax, py - ay));
                }
            }
            break;
        case En_SeriesKind::Point:
            for (int i = first; i < last; ++i) {
                // The marker size counts as half a width, and the distance is zero inside the
                // marker. With a size of 4, a pointer 9 pixels to the side is 5 away.
                const double dx = std::max(0.0, std::abs(px - xAxis.ValueToPixel(series.GetX(i))) - pointer.HorizSize);
                const double dy = std::max(0.0, std::abs(py - yAxis.ValueToPixel(series.GetY(i))) - pointer.VertSize);
                consider(i, std::max(dx, dy));
            }
            break;
        case En_SeriesKind::Bar: {
            const auto &bar = static_cast<const ClBarSeries &>(series);
            const double half = BarWidthOf(bar) / 2.0;
            const double origin = yAxis.ValueToPixel(bar.GetOrigin());
            for (int i = first; i < last; ++i) {
                const double cx = xAxis.ValueToPixel(series.GetX(i));
                const double top = yAxis.ValueToPixel(series.GetY(i));
                const double dx = std::max(0.0, std::abs(px - cx) - half);
                // Zero between the bar's top and its origin; taking min and max makes this work
                // for bars on either side of the origin.
                const double dy = std::max({0.0, std::min(top, origin) - py, py - std::max(top, origin)});
                consider(i, std::max(dx, dy));
            }
            break;
        }
        case En_SeriesKind::Gantt: {
            const auto &gantt = static_cast<const ClGanttSeries &>(series);
            for (int i = first; i < last; ++i) {
                double a = xAxis.ValueToPixel(gantt.GetX(i)), b = xAxis.ValueToPixel(gantt.GetEnd(i));
                if (a > b)
                    std::swap(a, b);
                const double dx = std::max({0.0, a - pointer.HorizSize - px, px - b - pointer.HorizSize});
                const double dy = std::max(0.0, std::abs(py - yAxis.ValueToPixel(gantt.GetY(i))) - pointer.VertSize);
                consider(i, std::max(dx, dy));
            }
            break;
        }
        }
        if (best >= 0)
            return St_SeriesHit{&series, best};
    }
    return St_SeriesHit{};
}

int ClChartModel::BarWidthOf(const ClBarSeries &series) const
{
    const int count = std::max(1, series.Count());
    // Shares the plot width by the number of points, whatever their X spacing: 600 pixels at 70
    // percent with 10 bars gives 42. Many bars still get one pixel each.
    const int width = GetPlotRect().Width() * series.GetBarWidthPercent() / 100 / count;
    return std::max(1, width);
}

// --- Overlay ---

void ClChartModel::SetOverlay(int layer, std::vector<St_ChartOverlayItem> items)
{
    // Replaces everything in the layer. Neither m_revision nor the layout is touched, so a zoom
    // band can follow the mouse without invalidating the chart.
    m_overlays[layer] = std::move(items);
    if (OnOverlayChanged)
        OnOverlayChanged();
}

void ClChartModel::ClearOverlay(int layer)
{
    // The callback runs only if the layer existed, so clearing an absent one causes no redraw
    // request.
    if (m_overlays.erase(layer) && OnOverlayChanged)
        OnOverlayChanged();
}

void ClChartModel::ClearAllOverlays()
{
    if (m_overlays.empty())
        return;
    m_overlays.clear();
    if (OnOverlayChanged)
        OnOverlayChanged();
}
