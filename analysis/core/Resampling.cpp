#include "analysis/core/Resampling.h"

#include "analysis/core/Interpolation.h"

#include <cmath>

namespace {

// Linear interpolation of the trace at a real scan c (0 before scan 0).
double ValueAtScan(const std::vector<int> &trace, double c)
{
    const long s = long(std::trunc(c));
    if (s < 0)
        return 0;
    const double f = c - double(s);
    const double next = size_t(s) + 1 < trace.size() ? trace[size_t(s) + 1] : trace[size_t(s)];
    return trace[size_t(s)] * (1 - f) + next * f;
}

int RoundToInt(double v)
{
    return int(std::trunc(v + 0.5));
}

bool ShiftByOnePoint(const St_Point &point, std::vector<int> &trace)
{
    const long offset = long(point.y) - long(point.x);
    const long length = long(trace.size()) + offset;
    std::vector<int> out(size_t(std::max(length, 0L)), 0);
    for (long k = 0; k < length; ++k) {
        const long scan = k - offset;
        if (scan >= 0 && scan < long(trace.size()))
            out[size_t(k)] = trace[size_t(scan)];
    }
    trace = std::move(out);
    return false;
}

bool MapThroughTwoPoints(const St_Point &p0, const St_Point &p1, std::vector<int> &trace)
{
    if (p1.x <= p0.x || p1.y <= p0.y)
        return false;
    const double t = double(p1.x - p0.x) / (p1.y - p0.y); // scans per tenth
    const long n = long(trace.size());
    const double lastTenth = p0.y + (n - 1 - p0.x) / t;
    const long limit = long(std::max(0.0, std::trunc(lastTenth))) + 10000;
    std::vector<double> out;
    for (long k = 0; k < limit; ++k) {
        const double c = p0.x + (k - p0.y) * t;
        if (std::trunc(c) >= n - 1) {
            out.push_back(0);
            break;
        }
        out.push_back(ValueAtScan(trace, c));
    }
    std::vector<int> result(out.size());
    for (size_t k = 0; k < out.size(); ++k)
        result[k] = RoundToInt(out[k]);
    trace = std::move(result);
    return true;
}

} // namespace

bool ResampleToSizeAxis(std::span<const St_Point> points, std::vector<int> &trace, int method)
{
    const long N = long(trace.size());
    if (N < 10 || points.empty())
        return false;
    for (const St_Point &pt : points) {
        if (pt.x < 0 || pt.x >= N)
            return false;
    }
    if (points.size() == 1)
        return ShiftByOnePoint(points[0], trace);
    if (points.size() == 2)
        return MapThroughTwoPoints(points[0], points[1], trace);

    const int P = int(points.size());
    const double x0 = points.front().x, x1 = points.back().x;
    const double y0 = points.front().y, y1 = points.back().y;
    const double span = std::trunc(x1 - x0);
    // Both curves below need at least three grid points.
    if (span < 3 || span > 1e8 || y1 <= y0)
        return false;
    const int h = int(span);

    std::vector<double> X(static_cast<size_t>(P)), Y(static_cast<size_t>(P));
    for (int k = 0; k < P; ++k) {
        X[size_t(k)] = points[size_t(k)].x;
        Y[size_t(k)] = points[size_t(k)].y;
    }
    std::vector<double> grid(static_cast<size_t>(h)), sizes(static_cast<size_t>(h));
    for (int l = 0; l < h; ++l)
        grid[size_t(l)] = x0 + (x1 - x0) * l / (h - 1);
    const bool ok = method == 1 ? CubicSizeInterpolation(P, X.data(), Y.data(), h, grid.data(), sizes.data())
                                : LocalSouthern(X, Y, grid, sizes);
    if (!ok)
        return false;

    const double t = (x1 - x0) / (y1 - y0);
    const long s0 = long(x0), s1 = long(x1);
    std::vector<double> intensities(static_cast<size_t>(h));
    for (int m = 0; m < h; ++m)
        intensities[size_t(m)] = trace[size_t(s0 + m)];

    const double firstSize = sizes.front(), lastSize = sizes.back();
    const long F = long(std::trunc(firstSize));
    const long L = long(std::trunc(lastSize));
    if (F < 0 || L < F)
        return false;
    const long count = L - F + 1;
    std::vector<double> sizeGrid(static_cast<size_t>(count)), resampled(static_cast<size_t>(count));
    for (long k = 0; k < count; ++k)
        sizeGrid[size_t(k)] = count > 1 ? firstSize + (lastSize - firstSize) * double(k) / double(count - 1) : firstSize;
    if (count > 1000000 ||
        !CubicSizeInterpolation(h, sizes.data(), intensities.data(), int(count), sizeGrid.data(), resampled.data()))
        return false;

    long length = L + 10000;
    std::vector<double> out(size_t(length), 0.0);
    for (long k = 0; k < F; ++k)
        out[size_t(k)] = ValueAtScan(trace, double(s0) - double(F - k) * t);
    for (long k = F; k <= L; ++k)
        out[size_t(k)] = resampled[size_t(k - F)];
    for (long k = L + 1; k < L + 10000; ++k) {
        const double c = double(s1) + double(k - L) * t;
        if (std::trunc(c) >= N - 1) {
            out[size_t(k)] = 0;
            length = k + 1;
            break;
        }
        out[size_t(k)] = ValueAtScan(trace, c);
    }
    trace.resize(size_t(length));
    for (long k = 0; k < length; ++k)
        trace[size_t(k)] = RoundToInt(out[size_t(k)]);
    return true;
}
