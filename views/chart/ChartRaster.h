#pragma once
// Thin solid lines written straight into the pixels of a QImage the painter
// draws on, for the many-vertex trace lines: the painter's own stroker costs
// tens of nanoseconds per vertex. Used only where the result is the plain
// opaque one-pixel line: a raster painter on a 32-bit image, no transform but
// a translation, a rectangular clip (or none), source-over composition.

#include <QColor>
#include <QLineF>
#include <QPointF>

#include <cstddef>

class QPainter;

// Draws the polyline and returns true, or returns false, drawing nothing,
// when the painter's state needs the painter's own line drawing.
bool DrawPolylineDirect(QPainter &painter, const QPointF *points, std::size_t count, const QColor &color);

// Separate lines, solid or dotted (one pixel in three), under the same rules.
bool DrawLinesDirect(QPainter &painter, const QLineF *lines, std::size_t count, const QColor &color, bool dotted);
