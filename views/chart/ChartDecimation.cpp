#include "views/chart/ChartDecimation.h"

#include "views/chart/ChartAxis.h"

#include <algorithm>
#include <cmath>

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

// Keeps far-off pixels within what the raster engine draws reliably.
static double Limited(double pixel)
{
    return std::clamp(pixel, -1.0e6, 1.0e6);
}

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
    if (first >= last)
        return;

    const double columns = std::abs(xMap.Scale * (xTo - xFrom)) + 2;
    if (static_cast<double>(last - first) <= 2 * columns) {
        out.reserve(last - first);
        for (std::size_t i = first; i < last; ++i)
            if (std::isfinite(y[i]))
                out.emplace_back(Limited(xMap.Pixel(x[i])), Limited(yMap.Pixel(y[i])));
        return;
    }

    out.reserve(static_cast<std::size_t>(2 * columns) + 4);
    bool open = false;
    double column = 0;
    std::size_t low = 0, high = 0;
    auto flush = [&] {
        if (!open)
            return;
        const std::size_t a = std::min(low, high), b = std::max(low, high);
        out.emplace_back(column, Limited(yMap.Pixel(y[a])));
        if (b != a)
            out.emplace_back(column, Limited(yMap.Pixel(y[b])));
    };
    for (std::size_t i = first; i < last; ++i) {
        if (!std::isfinite(y[i]))
            continue;
        const double c = std::floor(Limited(xMap.Pixel(x[i])));
        if (!open || c != column) {
            flush();
            open = true;
            column = c;
            low = high = i;
        } else if (y[i] < y[low]) {
            low = i;
        } else if (y[i] > y[high]) {
            high = i;
        }
    }
    flush();
}
