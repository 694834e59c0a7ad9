/*
 * Draws solid-colour lines and filled rectangles by writing 32-bit pixels straight into the image
 * behind a painter. Each entry point first checks that the painter's state allows this; false
 * means nothing was drawn and the caller has to use the painter itself. True means the work is
 * done, even when the clip left nothing visible. Coordinates arrive in the painter's system, are
 * shifted by its translation and then limited to its clip.
 */
#include "views/chart/ChartRaster.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct St_Clip {
    double Left, Top, Right, Bottom; // pixel centres allowed: Left..Right, Top..Bottom
};

// Liang-Barsky: the part of the segment inside the clip; false when none.
bool ClipSegment(double &x0, double &y0, double &x1, double &y1, const St_Clip &clip)
{
    // t0 and t1 bound the visible part as fractions of the segment. From x = -10 to 10 with Left =
    // 0, p is -20 and q is -10, so t0 becomes 0.5 and the new start is x = 0.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - clip.Left, clip.Right - x0, y0 - clip.Top, clip.Bottom - y0};
    for (int k = 0; k < 4; ++k) {
        // The segment runs parallel to this edge, so it lies wholly on one side of it; this also
        // avoids dividing by zero.
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both new ends are computed from the old start before any argument is overwritten.
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    const double bx = x0 + t1 * dx, by = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    x1 = bx;
    y1 = by;
    return true;
}

class ClPixelLines {
public:
    // The bounds reach half a pixel around the clip so that rounding stays inside it: columns 0..9
    // give -0.5..9.49, and adding 0.5 and truncating yields 0..9. The clip must lie within the
    // image, since pixel writes are checked against the clip alone.
    ClPixelLines(uchar *bits, qsizetype stride, const QRect &clip, uint32_t pixel, int period)
        : m_bits(bits), m_stride(stride), m_clip(clip), m_pixel(pixel), m_period(period),
          m_bounds{clip.left() - 0.5, clip.top() - 0.5, clip.right() + 0.49, clip.bottom() + 0.49}, m_left(clip.left()),
          m_top(clip.top()), m_right(clip.right()), m_bottom(clip.bottom())
    {
    }

    void Line(double x0, double y0, double x1, double y1)
    {
        const bool inside = Inside(x0, y0) && Inside(x1, y1);
        // Cutting comes before the conversion to int, so far-off ends do not overflow and the loop
        // below walks only the visible part.
        if (!inside && !ClipSegment(x0, y0, x1, y1, m_bounds))
            return;
        // Inside the clip every coordinate is at least -0.5: truncation rounds.
        int ax = static_cast<int>(x0 + 0.5), ay = static_cast<int>(y0 + 0.5);
        const int bx = static_cast<int>(x1 + 0.5), by = static_cast<int>(y1 + 0.5);
        // Solid vertical lines need no error term. Dotted ones must take the loop, which counts
        // the steps.
        if (ax == bx && m_period == 1) {
            VerticalRun(ax, std::min(ay, by), std::max(ay, by));
            return;
        }
        // Bresenham's algorithm with dy kept negative, so one error term serves all directions.
        // From (0,0) to (4,2) the error starts at 2 and the pixels are (0,0), (1,1), (2,1), (3,2),
        // (4,2).
        const int dx = std::abs(bx - ax), sx = ax < bx ? 1 : -1;
        const int dy = -std::abs(by - ay), sy = ay < by ? 1 : -1;
        int error = dx + dy;
        for (int step = 0;; ++step) {
            // The count restarts with each line, so a dotted line has its dots at steps 0, 3, 6
            // from its first visible pixel.
            if (step % m_period == 0)
                Plot(ax, ay);
            if (ax == bx && ay == by)
                break;
            const int e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                ax += sx;
            }
            if (e2 <= dx) {
                error += dx;
                ay += sy;
            }
        }
    }

private:
    bool Inside(double x, double y) const
    {
        return x >= m_bounds.Left && x <= m_bounds.Right && y >= m_bounds.Top && y <= m_bounds.Bottom;
    }
    void Plot(int x, int y)
    {
        if (x >= m_left && x <= m_right && y >= m_top && y <= m_bottom)
            reinterpret_cast<uint32_t *>(m_bits + y * m_stride)[x] = m_pixel;
    }
    void VerticalRun(int x, int top, int bottom)
    {
        if (x < m_clip.left() || x > m_clip.right())
            return;
        // A run entirely above or below the clip ends up with top greater than bottom, and the
        // loop writes nothing.
        top = std::max(top, m_clip.top());
        bottom = std::min(bottom, m_clip.bottom());
        uchar *row = m_bits + top * m_stride + x * 4;
        for (int y = top; y <= bottom; ++y, row += m_stride)
            *reinterpret_cast<uint32_t *>(row) = m_pixel;
    }

    uchar *m_bits;
    qsizetype m_stride;
    QRect m_clip;
    uint32_t m_pixel;
    int m_period; // 1: solid; 3: one pixel in three, as dotted pens
    St_Clip m_bounds;
    int m_left, m_top, m_right, m_bottom;
};

} // namespace

namespace {

// The image the painter draws on, its device clip and the painter's
// translation, or false when its state needs the painter's own drawing.
bool ImageTarget(QPainter &painter, const QColor &color, QImage *&image, QRect &clip, QPointF &offset)
{
    // Pixels are overwritten, not blended, which matches the painter only for opaque colours. At
    // alpha 255 the three formats accepted below also share the same pixel value.
    if (color.alpha() != 255 || painter.opacity() != 1.0)
        return false;
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = painter.device();
    if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devType() != QInternal::Image)
        return false;
    image = static_cast<QImage *>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32 && format != QImage::Format_ARGB32)
        return false;
    // bits() copies a shared image before returning, which would move the pixels away from under
    // the active painter.
    if (!image->isDetached() || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform transform = painter.deviceTransform();
    // Transform types are ordered by complexity, so this admits only identity and pure
    // translation.
    if (transform.type() > QTransform::TxTranslate)
        return false;
    offset = QPointF(transform.dx(), transform.dy());
    clip = image->rect();
    if (painter.hasClipping()) {
        // A clip of several rectangles cannot be expressed as the single QRect handed back.
        if (painter.clipRegion().rectCount() > 1)
            return false;
        // The painter reports its clip in its own coordinates; the offset brings it to image
        // pixels.
        clip &= painter.clipBoundingRect().translated(offset).toAlignedRect();
    }
    return true;
}

// The same for lines in the painter's pen, which must be one pixel wide.
bool PixelTarget(QPainter &painter, const QColor &color, Qt::PenStyle style, QImage *&image, QRect &clip, QPointF &offset)
{
    const QPen pen = painter.pen();
    // Width 0 passes as well, being Qt's one-pixel cosmetic pen. The pen's colour is not compared:
    // the colour argument is what gets drawn.
    if (pen.style() != style || pen.widthF() > 1 || pen.brush().style() != Qt::SolidPattern)
        return false;
    return ImageTarget(painter, color, image, clip, offset);
}

} // namespace

bool DrawPolylineDirect(QPainter &painter, const QPointF *points, std::size_t count, const QColor &color)
{
    QImage *image = nullptr;
    QRect clip;
    QPointF offset;
    if (count < 2 || !PixelTarget(painter, color, Qt::SolidLine, image, clip, offset))
        return false;
    if (clip.isEmpty())
        return true;
    ClPixelLines lines(image->bits(), image->bytesPerLine(), clip, color.rgba(), 1);
    const double dx = offset.x(), dy = offset.y();
    // Neighbouring segments both write their shared point, which is harmless with an opaque
    // colour.
    for (std::size_t i = 1; i < count; ++i)
        lines.Line(points[i - 1].x() + dx, points[i - 1].y() + dy, points[i].x() + dx, points[i].y() + dy);
    return true;
}

bool DrawLinesDirect(QPainter &painter, const QLineF *lines, std::size_t count, const QColor &color, bool dotted)
{
    QImage *image = nullptr;
    QRect clip;
    QPointF offset;
    if (!PixelTarget(painter, color, dotted ? Qt::DotLine : Qt::SolidLine, image, clip, offset))
        return false;
    if (clip.isEmpty())
        return true;
    ClPixelLines writer(image->bits(), image->bytesPerLine(), clip, color.rgba(), dotted ? 3 : 1);
    for (std::size_t i = 0; i < count; ++i)
        writer.Line(lines[i].x1() + offset.x(), lines[i].y1() + offset.y(), lines[i].x2() + offset.x(), lines[i].y2() + offset.y());
    return true;
}

bool FillRectsDirect(QPainter &painter, const QRect *rects, std::size_t count, const QColor &color)
{
    QImage *image = nullptr;
    QRect clip;
    QPointF offset;
    // Whole-pixel fills cannot reproduce a fractional translation such as 10.5.
    if (!ImageTarget(painter, color, image, clip, offset) || offset != offset.toPoint())
        return false;
    // All rectangles are checked before the first is filled, so a refusal leaves no partial
    // drawing for the painter to repeat.
    if (!std::all_of(rects, rects + count, [](const QRect &r) { return r.isValid(); }))
        return false;
    const QPoint shift = offset.toPoint();
    const uint32_t pixel = color.rgba();
    uchar *bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    for (std::size_t i = 0; i < count; ++i) {
        // Columns 5..14 shifted by 10 become 15..24; a clip of 0..19 leaves 15..19, five pixels
        // per row.
        const QRect r = rects[i].translated(shift) & clip;
        if (r.isEmpty())
            continue;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(reinterpret_cast<uint32_t *>(bits + y * stride) + r.left(), r.width(), pixel);
    }
    return true;
}
