// Trace warping: knots to a position map, and resampling at those positions.

#include "modules/tilling/core/TillingAlgorithms.h"

#include "model/base/PeakSites.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// Piecewise linear interpolation of the knots (x, y) at each grid value. Both x and grid must
// ascend, since the search resumes at the last segment used. The two end positions are taken from
// the end knots whatever the grid says.
bool InterpolatePositions(int n, const double *x, const double *y, int count, const double *grid, double *map)
{
    if (n < 2 || count < 2 || n > 1000000 || count > 1000000)
        return false;
    map[0] = y[0];
    map[count - 1] = y[n - 1];
    int start = 1;
    for (int i = 1; i <= count - 2; ++i) {
        // Default for a grid value that no usable segment covers: one frame on from the previous
        // position.
        map[i] = map[i - 1] + 1;
        for (int j = start; j < n; ++j) {
            // A zero-width segment would divide by zero below; a level one is passed over too and
            // gets the default step.
            if (x[j - 1] == x[j] || y[j - 1] == y[j])
                continue;
            if (x[j - 1] <= grid[i] && grid[i] < x[j]) {
                // With knots (0, 5) and (10, 25), grid value 4 gives t = 0.4 and position 13.
                const float t = static_cast<float>((grid[i] - x[j - 1]) / (x[j] - x[j - 1]));
                map[i] = y[j - 1] * (1 - t) + t * y[j];
                start = j;
                break;
            }
        }
    }
    return true;
}

// Frames before and after the grid are shifted copies, those on it are interpolated. source and
// destination must be separate objects, as samples are read after others have been written. A
// negative channel means all shared rows.
bool ResampleTrace(const TTillingTrace &source, TTillingTrace &destination, const double *grid, const double *map,
                   int count, int channel)
{
    const int sourceCols = source.GetColCount();
    const int destCols = destination.GetColCount();
    const int rows = std::min(source.GetRowCount(), destination.GetRowCount());
    const int firstRow = channel < 0 ? 0 : channel;
    const int lastRow = channel < 0 ? rows - 1 : std::min(channel, rows - 1);
    const int a = TruncToInt32(map[0]);
    const int g0 = TruncToInt32(grid[0]);
    const int gL = TruncToInt32(grid[count - 1]);
    const int tail = TruncToInt32((sourceCols - 1) - map[count - 1]);

    // Runs backwards from the first grid frame: with g0 = 100 and a = 120, frame 99 takes source
    // frame 119. Frames with no source become 0.
    for (int j = 0; j < g0; ++j) {
        const int d = g0 - 1 - j;
        const int s = a - 1 - j;
        if (d >= destCols)
            continue;
        for (int r = firstRow; r <= lastRow; ++r)
            destination.GetRow(r)[d] = s >= 0 && s < sourceCols ? source.GetRow(r)[s] : 0.0f;
    }
    for (int j = 0; j < tail; ++j) {
        const double d = grid[count - 1] + g0 - grid[0] + 1 + j;
        if (d < 0 || d >= destCols)
            continue;
        const int s = TruncToInt32(map[count - 1] + a - map[0] + 1 + j);
        if (s < 0 || s >= sourceCols)
            continue;
        for (int r = firstRow; r <= lastRow; ++r)
            destination.GetRow(r)[TruncToInt32(d)] = source.GetRow(r)[s];
    }
    int k = 0;
    for (int c = g0; c <= gL && k < count; ++c) {
        // The match is exact, so grid has to hold ascending whole frame numbers for this part to
        // write anything.
        while (k < count && grid[k] != c)
            ++k;
        if (k >= count)
            break;
        const double position = map[k];
        const int m = TruncToInt32(position);
        if (std::isnan(position) || m >= sourceCols || m < 0 || c < 0 || c >= destCols)
            continue;
        // Position 7.25 mixes frame 7 at weight 0.75 with frame 8 at 0.25. A whole position gives
        // weight 1 to its own frame, and near the row ends m is used alone.
        int o = m >= position ? m - 1 : m + 1;
        float w;
        if (o < 1 || o > sourceCols - 2) {
            o = m;
            w = 1;
        } else {
            w = static_cast<float>((o - position) / (o - m));
        }
        for (int r = firstRow; r <= lastRow; ++r) {
            const float *s = source.GetRow(r);
            destination.GetRow(r)[c] = w * s[m] + (1 - w) * s[o];
        }
    }
    return true;
}

// x holds the frames after warping and y the source frames they come from. On failure the trace is
// unchanged.
bool WarpTrace(TTillingTrace &trace, const std::vector<double> &x, const std::vector<double> &y, int channel)
{
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    if (n < 2)
        return false;
    const double span = x[n - 1] - x[0] + 1;
    // Written as a negation so that a NaN span is rejected as well.
    if (!(span >= 2) || span > 1000000)
        return false;
    const int count = TruncToInt32(span);
    std::vector<double> grid(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        grid[i] = x[0] + i;
    std::vector<double> map(static_cast<std::size_t>(count));
    if (!InterpolatePositions(n, x.data(), y.data(), count, grid.data(), map.data()))
        return false;
    TTillingTrace copy = trace;
    ResampleTrace(trace, copy, grid.data(), map.data(), count, channel);
    trace = std::move(copy);
    return true;
}
