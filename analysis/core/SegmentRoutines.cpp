/*
 * Searches integer sequences for landmarks along a trace: a low point near a start index, an early
 * value that towers over what follows, and the tallest peak in each equal slice of the peaks'
 * range. The functions share no state. A search that finds nothing hands back its start index,
 * while the other two answer with a bool.
 */
#include "analysis/core/SegmentRoutines.h"

#include <algorithm>
#include <cmath>

int FindLowestBetween(std::span<const int> values, int start, int low, int high, int distance, bool backward)
{
    const int n = int(values.size());
    if (start < 0 || start >= n)
        return start;
    // The start value is the bar to beat even when it lies outside (low, high). Ties keep the
    // index nearest to start, because only a strictly lower value replaces the best.
    int best = values[start];
    int index = start;
    if (backward) {
        for (int i = start; i >= std::max(0, start - distance); --i) {
            if (low < values[i] && values[i] < high && values[i] < best) {
                best = values[i];
                index = i;
            }
        }
    } else {
        const int end = std::min(n, start + distance);
        for (int i = start; i < end; ++i) {
            if (low < values[i] && values[i] < high && values[i] < best) {
                best = values[i];
                index = i;
            }
        }
    }
    return index;
}

int FindLowestAfter(std::span<const int> values, int start, int low, int high, int distance)
{
    return FindLowestBetween(values, start, low, high, distance, false);
}

bool HasNoDominantEarlyValue(std::span<const int> values, int level, int count)
{
    const int n = int(values.size());
    // With count 9 and 100 values the first 6 are tested; a count of 1 rounds down to 0 and falls
    // back to half the values.
    int limit = std::min(count * 2 / 3, n / 2);
    if (limit == 0)
        limit = n / 2;
    const int searchEnd = std::min(n, n / 2 + 1);
    for (int i = 0; i < limit; ++i) {
        if (values[i] < level)
            continue;
        int next = values[i];
        for (int j = i + 1; j < searchEnd; ++j) {
            if (values[j] > level) {
                next = values[j];
                break;
            }
        }
        if (double(values[i]) / double(next) > 2.0)
            return false;
    }
    return true;
}

bool PickSegmentMaxima(std::span<const int> trace, std::span<const int> positions, std::span<const int> heights,
                       St_SegmentMaxima &out, int segmentCount)
{
    out = St_SegmentMaxima();
    const int peaks = int(std::min(positions.size(), heights.size()));
    if (peaks < 2 || segmentCount < 1 || trace.empty())
        return false;
    // Half a step is added at both ends: peaks from 100 to 1100 in 5 segments give a step of 200,
    // a range of 0 to 1200 in a long enough trace, and a width of 240. Positions must ascend,
    // since the first and last stand for the extremes.
    const double step = double(positions[peaks - 1] - positions[0]) / segmentCount;
    const int start = std::max(0, int(std::trunc(positions[0] - step / 2)));
    const int end = std::min(int(trace.size()) - 1, int(std::trunc(positions[peaks - 1] + step / 2)));
    const int width = (end - start) / segmentCount;
    out.segmentWidth = width;
    for (int s = 0; s < segmentCount; ++s) {
        const int lo = start + s * width;
        const int hi = start + (s + 1) * width;
        int best = -1, inSegment = 0;
        long long sum = 0;
        for (int k = 0; k < peaks; ++k) {
            if (positions[k] < lo || positions[k] >= hi)
                continue;
            ++inSegment;
            sum += heights[k];
            if (best < 0 || heights[k] > heights[best])
                best = k;
        }
        // An empty segment adds no row, so the lists stay parallel and segments tells which slice
        // a row describes.
        if (best < 0)
            continue;
        out.peakIndices.push_back(best);
        out.heights.push_back(heights[best]);
        out.positions.push_back(positions[best]);
        out.segments.push_back(s);
        out.peakCounts.push_back(inSegment);
        out.meanHeights.push_back(int(sum / inSegment));
    }
    return !out.segments.empty();
}
