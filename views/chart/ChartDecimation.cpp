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

// Lowest and highest value of one column and where each first stands. NaN
// never wins a comparison; infinite values are taken and sorted out after.
struct St_ColumnExtent {
    double Low = std::numeric_limits<double>::infinity();
    double High = -std::numeric_limits<double>::infinity();
    std::size_t LowAt = 0;
    std::size_t HighAt = 0;

    void Take(double v, std::size_t k)
    {
        const bool lower = v < Low, higher = v > High;
        Low = lower ? v : Low;
        LowAt = lower ? k : LowAt;
        High = higher ? v : High;
        HighAt = higher ? k : HighAt;
    }
};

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
    if (first >= last)
        return;

    const double columns = std::abs(xMap.Scale * (x[last - 1] - x[first])) + 2;
    if (static_cast<double>(last - first) <= 2 * columns) {
        out.reserve(last - first);
        for (std::size_t i = first; i < last; ++i)
            if (std::isfinite(y[i]))
                out.emplace_back(Limited(xMap.Pixel(x[i])), Limited(yMap.Pixel(y[i])));
        return;
    }

    // One pass per column: its points are taken while X stays below the
    // column's far edge (a guess that needs no division), then the pixel
    // formula itself settles the boundary.
    out.reserve(static_cast<std::size_t>(2 * columns) + 4);
    const double scale = xMap.Scale;
    const double inverse = scale != 0 ? 1 / scale : 0;
    std::size_t i = first;
    double column = ColumnOf(xMap, x[i]);
    while (i < last) {
        St_ColumnExtent extent;
        extent.Take(y[i], i);
        std::size_t j = i + 1;
        if (scale > 0) {
            const double edge = (column + 1 - xMap.Offset) * inverse;
            for (; j < last && x[j] < edge; ++j)
                extent.Take(y[j], j);
        } else if (scale < 0) {
            const double edge = (column - xMap.Offset) * inverse;
            for (; j < last && x[j] <= edge; ++j)
                extent.Take(y[j], j);
        }
        if (j > i + 1 && ColumnOf(xMap, x[j - 1]) != column) {
            // The guess went past the column (rounding at the edge): take it again exactly.
            extent = St_ColumnExtent();
            extent.Take(y[i], i);
            for (j = i + 1; j < last && ColumnOf(xMap, x[j]) == column; ++j)
                extent.Take(y[j], j);
        }
        double next = column; // the column of point j, once j < last
        for (; j < last && (next = ColumnOf(xMap, x[j])) == column; ++j)
            extent.Take(y[j], j);
        if (!std::isfinite(extent.Low) || !std::isfinite(extent.High)) {
            // Infinite values: the finite extremes only.
            extent = St_ColumnExtent();
            for (std::size_t k = i; k < j; ++k)
                if (std::isfinite(y[k]))
                    extent.Take(y[k], k);
        }
        const double thisColumn = column;
        i = j;
        column = next;
        if (!(extent.Low <= extent.High))
            continue;
        const bool lowFirst = extent.LowAt <= extent.HighAt;
        out.emplace_back(thisColumn, Limited(yMap.Pixel(lowFirst ? extent.Low : extent.High)));
        if (extent.LowAt != extent.HighAt)
            out.emplace_back(thisColumn, Limited(yMap.Pixel(lowFirst ? extent.High : extent.Low)));
    }
}
