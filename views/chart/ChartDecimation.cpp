#include "views/chart/ChartDecimation.h"

#include "views/chart/ChartAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

St_AxisMapping AxisMappingOf(const ClChartAxis &axis)
{
    St_AxisMapping mapping;
    const double minimum = axis.GetMinimum();
    const double span = axis.GetMaximum() - minimum;
    const double start = axis.GetStartPixel();
    if (!(span > 0)) {
        mapping.Offset = start;
        mapping.Scale = 0;
        return mapping;
    }
    mapping.Scale = (axis.GetEndPixel() - start) / span;
    mapping.Offset = start - minimum * mapping.Scale;
    return mapping;
}

namespace {

// Keeps far-off pixels within what the raster engine draws reliably.
double Limited(double pixel)
{
    return std::clamp(pixel, -1.0e6, 1.0e6);
}

// The whole pixel column of an X value.
double ColumnOf(const St_AxisMapping &xMap, double value)
{
    const double pixel = Limited(xMap.Pixel(value));
    const auto whole = static_cast<long long>(pixel);
    return static_cast<double>(static_cast<double>(whole) > pixel ? whole - 1 : whole);
}

// Emits the vertices of points [first, last). xOf(i) gives a point's X;
// columnEnd(i, column) a first guess of the end of the column that starts at
// point i, which the pixel formula then settles.
template <class XOf, class ColumnEnd>
void EmitLine(XOf xOf, const double *y, std::size_t first, std::size_t last, const St_AxisMapping &xMap,
              const St_AxisMapping &yMap, ColumnEnd columnEnd, std::vector<QPointF> &out)
{
    out.clear();
    if (first >= last)
        return;
    const double columns = std::abs(xMap.Scale * (xOf(last - 1) - xOf(first))) + 2;
    if (static_cast<double>(last - first) <= 2 * columns) {
        out.reserve(last - first);
        for (std::size_t i = first; i < last; ++i)
            if (std::isfinite(y[i]))
                out.emplace_back(Limited(xMap.Pixel(xOf(i))), Limited(yMap.Pixel(y[i])));
        return;
    }

    out.reserve(static_cast<std::size_t>(2 * columns) + 4);
    std::size_t i = first;
    double column = ColumnOf(xMap, xOf(i));
    while (i < last) {
        std::size_t j = std::clamp(columnEnd(i, column), i + 1, last);
        while (j > i + 1 && ColumnOf(xMap, xOf(j - 1)) != column)
            --j;
        double next = column; // the column of point j, once j < last
        while (j < last && (next = ColumnOf(xMap, xOf(j))) == column)
            ++j;
        // Lowest and highest value (NaN never wins a comparison), then which
        // of the two comes first.
        double lowValue = std::numeric_limits<double>::infinity(), highValue = -lowValue;
        for (std::size_t k = i; k < j; ++k) {
            const double v = y[k];
            lowValue = v < lowValue ? v : lowValue;
            highValue = v > highValue ? v : highValue;
        }
        if (!std::isfinite(lowValue) || !std::isfinite(highValue)) {
            // Infinite values: the finite extremes only.
            lowValue = std::numeric_limits<double>::infinity();
            highValue = -lowValue;
            for (std::size_t k = i; k < j; ++k) {
                if (std::isfinite(y[k])) {
                    lowValue = std::min(lowValue, y[k]);
                    highValue = std::max(highValue, y[k]);
                }
            }
        }
        const std::size_t start = i;
        i = j;
        const double thisColumn = column;
        column = next;
        if (!(lowValue <= highValue))
            continue;
        std::size_t k = start;
        while (k < j && y[k] != lowValue && y[k] != highValue)
            ++k;
        const bool lowFirst = k < j && y[k] == lowValue;
        out.emplace_back(thisColumn, Limited(yMap.Pixel(lowFirst ? lowValue : highValue)));
        if (highValue != lowValue)
            out.emplace_back(thisColumn, Limited(yMap.Pixel(lowFirst ? highValue : lowValue)));
    }
}

} // namespace

void DecimateSortedLine(const double *x, const double *y, std::size_t count, double xFrom, double xTo,
                        const St_AxisMapping &xMap, const St_AxisMapping &yMap, std::vector<QPointF> &out)
{
    out.clear();
    if (count == 0)
        return;
    if (xFrom > xTo)
        std::swap(xFrom, xTo);
    std::size_t first = static_cast<std::size_t>(std::lower_bound(x, x + count, xFrom) - x);
    std::size_t last = static_cast<std::size_t>(std::upper_bound(x, x + count, xTo) - x);
    if (first > 0)
        --first;
    if (last < count)
        ++last;
    const double scale = xMap.Scale;
    const double inverse = scale != 0 ? 1 / scale : 0; // a guess needs no division
    auto columnEnd = [&](std::size_t i, double column) {
        std::size_t j = i + 1;
        if (scale > 0) {
            const double edge = (column + 1 - xMap.Offset) * inverse;
            while (j < last && x[j] < edge)
                ++j;
        } else if (scale < 0) {
            const double edge = (column - xMap.Offset) * inverse;
            while (j < last && x[j] <= edge)
                ++j;
        } else {
            j = last;
        }
        return j;
    };
    EmitLine([x](std::size_t i) { return x[i]; }, y, first, last, xMap, yMap, columnEnd, out);
}
