#pragma once
// Reduction of a line with sorted X to what its pixel columns can show: the
// points inside the visible X window (found by binary search, with one
// neighbour outside on each side so the line leaves the plot), and, where a
// column holds several points, only its lowest and highest point, in the
// order they come in the data.

#include <QPointF>

#include <cstddef>
#include <vector>

class ClChartAxis;

struct St_AxisMapping {
    // pixel = Offset + value × Scale, along X or along Y.
    double Offset = 0;
    double Scale = 1;
    double Pixel(double value) const { return Offset + value * Scale; }
};

St_AxisMapping AxisMappingOf(const ClChartAxis &axis);

// The vertices of the polyline drawn for x[0..count) and y[0..count) with x
// ascending, between the X values xFrom and xTo (any order), in pixels.
// Columns are whole pixels of X; Y pixels are exact.
void DecimateSortedLine(const double *x, const double *y, std::size_t count, double xFrom, double xTo,
                        const St_AxisMapping &xMap, const St_AxisMapping &yMap, std::vector<QPointF> &out);

