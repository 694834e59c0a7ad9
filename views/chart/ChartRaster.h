#pragma once
// Thin solid lines written straight into the pixels of a QImage the painter
// draws on, for the many-vertex trace lines: the painter's own stroker costs
// tens of nanoseconds per vertex. Used only where the result is the plain
// opaque one-pixel line: a raster painter on a 32-bit image, no transform but
// a translation, a rectangular clip (or none), source-over composition, full
// opacity.

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRect>

#include <cstddef>

class QPainter;

// Draws the polyline and returns true, or returns false, drawing nothing,
// when the painter's state needs the painter's own line drawing.
bool DrawPolylineDirect(QPainter &painter, const QPointF *points, std::size_t count, const QColor &color);

// Separate lines, solid or dotted (one pixel in three), under the same rules.
bool DrawLinesDirect(QPainter &painter, const QLineF *lines, std::size_t count, const QColor &color, bool dotted);

// Rectangles filled in one opaque colour, each exactly its pixels (as
// QPainter::fillRect), under the same rules; the pen is not used. Returns
// false, drawing nothing, also when a rectangle is not valid (no width or
// height), so that the painter decides what such a rectangle shows.
bool FillRectsDirect(QPainter &painter, const QRect *rects, std::size_t count, const QColor &color);
