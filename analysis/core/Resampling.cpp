#include "analysis/core/Resampling.h"

#include "analysis/core/Interpolation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Scans and sizes here are far inside the range of long and int, where a
// conversion truncates as std::trunc does (without its longer SSE2 sequence).

// Linear interpolation of the trace at a real scan c (0 before scan 0).
double ValueAtScan(const std::vector<int> &trace, double c)
{
    const long s = long(c);
    if (s < 0)
        return 0;
    const double f = c - double(s);
    const double next = size_t(s) + 1 < trace.size() ? trace[size_t(s) + 1] : trace[size_t(s)];
    return trace[size_t(s)] * (1 - f) + next * f;
}

int RoundToInt(double v)
{
    return int(v + 0.5);
}

// The tenth of a fitted end size: a size within a few rounding steps of a
// whole tenth is that tenth (499.99999999999955 is tenth 500), any other is
// truncated.
long TenthOfFittedSize(double size)
{
    const double whole = std::round(size);
    if (std::fabs(size - whole) <= 64 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(whole)))
        return long(whole);
    return long(std::trunc(size));
}

void StoreRounded(const std::vector<double> &values, std::vector<int> &trace)
{
    trace.resize(values.size());
    for (size_t k = 0; k < values.size(); ++k)
        trace[k] = RoundToInt(values[k]);
}

} // namespace

bool ClSizeCalibration::Prepare(std::span<const St_Point> points, int scanCount, int method)
{
    m_mode = En_Mode::None;
    m_scans = scanCount;
    if (scanCount < 10 || points.empty())
        return false;
    for (const St_Point &pt : points) {
        if (pt.x < 0 || pt.x >= scanCount)
            return false;
    }
    m_first = points.front();
    m_last = points.back();
    if (points.size() == 1) {
        m_mode = En_Mode::Shift;
        return false;
    }
    if (points.size() == 2) {
        if (m_last.x <= m_first.x || m_last.y <= m_first.y)
            return false;
        m_mode = En_Mode::Linear;
        return true;
    }

    const int P = int(points.size());
    const double x0 = m_first.x, x1 = m_last.x, y0 = m_first.y, y1 = m_last.y;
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
    std::vector<double> grid(static_cast<size_t>(h));
    m_gridSizes.assign(size_t(h), 0.0);
    for (int l = 0; l < h; ++l)
        grid[size_t(l)] = x0 + (x1 - x0) * l / (h - 1);
    const bool ok = method == SizeAlign_Cubic
                        ? CubicSizeInterpolation(P, X.data(), Y.data(), h, grid.data(), m_gridSizes.data())
                        : LocalSouthern(X, Y, grid, m_gridSizes);
    if (!ok)
        return false;

    m_scansPerTenth = (x1 - x0) / (y1 - y0);
    m_firstScan = long(x0);
    m_lastScan = long(x1);
    const double firstSize = m_gridSizes.front(), lastSize = m_gridSizes.back();
    m_firstTenth = TenthOfFittedSize(firstSize);
    m_lastTenth = TenthOfFittedSize(lastSize);
    if (m_firstTenth < 0 || m_lastTenth < m_firstTenth)
        return false;
    const long count = m_lastTenth - m_firstTenth + 1;
    if (count > 1000000)
        return false;
    m_sizeGrid.assign(size_t(count), firstSize);
    for (long k = 0; k < count && count > 1; ++k)
        m_sizeGrid[size_t(k)] = firstSize + (lastSize - firstSize) * double(k) / double(count - 1);
    // The grid ends on the last fitted size: the formula can land a rounding
    // step past it, outside the curve.
    m_sizeGrid.back() = lastSize;
    m_intensityCurveReady = m_intensityCurve.Prepare(h, m_gridSizes.data(), int(count), m_sizeGrid.data());

    // The tenths before the first and after the last size point interpolate
    // linearly between scans, the same scans for every dye. The tail runs to
    // the end of the trace, where a 0 closes it.
    const double t = m_scansPerTenth;
    const long N = scanCount;
    m_edgeScans.clear();
    m_edgeFractions.clear();
    const auto addEdge = [&](double c) {
        const long scan = long(c);
        m_edgeScans.push_back(scan < 0 ? -1 : scan);
        m_edgeFractions.push_back(scan < 0 ? 0.0 : c - double(scan));
    };
    for (long k = 0; k < m_firstTenth; ++k)
        addEdge(double(m_firstScan) - double(m_firstTenth - k) * t);
    for (long k = m_lastTenth + 1; k < m_lastTenth + 10000; ++k) {
        const double c = double(m_lastScan) + double(k - m_lastTenth) * t;
        if (long(c) >= N - 1) {
            m_edgeScans.push_back(-1);
            m_edgeFractions.push_back(0.0);
            break;
        }
        addEdge(c);
    }
    m_mode = En_Mode::Curve;
    return true;
}

bool ClSizeCalibration::Resample(std::vector<int> &trace) const
{
    const long N = long(trace.size());
    if (m_mode == En_Mode::None || N != m_scans)
        return false;

    if (m_mode == En_Mode::Shift) {
        const long offset = long(m_first.y) - long(m_first.x);
        const long length = std::max(N + offset, 0L);
        std::vector<int> out(static_cast<size_t>(length), 0);
        for (long k = 0; k < length; ++k) {
            const long scan = k - offset;
            if (scan >= 0 && scan < N)
                out[size_t(k)] = trace[size_t(scan)];
        }
        trace = std::move(out);
        return false;
    }

    if (m_mode == En_Mode::Linear) {
        const double t = double(m_last.x - m_first.x) / (m_last.y - m_first.y);
        const double lastTenth = m_first.y + (N - 1 - m_first.x) / t;
        const long limit = long(std::max(0.0, std::trunc(lastTenth))) + 10000;
        std::vector<double> out;
        for (long k = 0; k < limit; ++k) {
            const double c = m_first.x + (k - m_first.y) * t;
            if (std::trunc(c) >= N - 1) {
                out.push_back(0);
                break;
            }
            out.push_back(ValueAtScan(trace, c));
        }
        StoreRounded(out, trace);
        return true;
    }

    if (!m_intensityCurveReady)
        return false;
    std::vector<double> resampled(m_sizeGrid.size());
    m_intensityCurve.Evaluate(trace.data() + m_firstScan, resampled.data());

    const size_t F = size_t(m_firstTenth);
    std::vector<int> out(F + resampled.size() + (m_edgeScans.size() - F));
    int *o = out.data();
    // ValueAtScan at the prepared scans (a scan of -1 gives 0).
    const auto edge = [&](size_t e) {
        const long scan = m_edgeScans[e];
        if (scan < 0)
            return 0;
        const double f = m_edgeFractions[e];
        const double next = scan + 1 < N ? trace[size_t(scan) + 1] : trace[size_t(scan)];
        return RoundToInt(trace[size_t(scan)] * (1 - f) + next * f);
    };
    for (size_t e = 0; e < F; ++e)
        *o++ = edge(e);
    for (const double v : resampled)
        *o++ = RoundToInt(v);
    for (size_t e = F; e < m_edgeScans.size(); ++e)
        *o++ = edge(e);
    trace = std::move(out);
    return true;
}

bool ResampleToSizeAxis(std::span<const St_Point> points, std::vector<int> &trace, int method)
{
    ClSizeCalibration calibration;
    if (!calibration.Prepare(points, int(trace.size()), method) && points.size() != 1)
        return false;
    return calibration.Resample(trace);
}
