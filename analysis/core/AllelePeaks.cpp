/*
 * Finds peak tops in a trace and cleans the list in place. FindAllelePeaks scans for tops, then
 * calls the relative height cut, the merge of close pairs, the valley check and the shoulder check
 * in that order. Positions and heights are parallel lists in ascending position, and every erase
 * must hit both. The last three steps compare neighbours in the list and finish by reading all
 * heights from the trace again.
 */
#include "analysis/core/AllelePeaks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// Bounds the work of one merge call; pairs still close after that many merges stay separate.
constexpr int kMaxMerges = 101;

void ReReadHeights(std::span<const int> trace, const std::vector<int> &positions, std::vector<int> &heights)
{
    heights.resize(positions.size());
    for (size_t k = 0; k < positions.size(); ++k) {
        const int p = positions[k];
        // A position outside the trace gets height 0 instead of an invalid read.
        heights[k] = p >= 0 && p < int(trace.size()) ? trace[p] : 0;
    }
}

void ErasePeak(std::vector<int> &positions, std::vector<int> &heights, size_t k)
{
    positions.erase(positions.begin() + long(k));
    heights.erase(heights.begin() + long(k));
}

// Lowest trace value strictly between two points, starting from start.
int LowestBetween(std::span<const int> trace, int from, int to, int start)
{
    int low = start;
    for (int i = std::max(from + 1, 0); i < to && i < int(trace.size()); ++i)
        low = std::min(low, trace[i]);
    return low;
}

} // namespace

bool FindAllelePeaks(std::span<const int> trace, int first, int last, std::vector<int> &positions,
                     std::vector<int> &heights, int width, int minHeight, int percentage)
{
    // A floor of 1 keeps flat zero stretches from being tested as tops.
    const int H = std::max(1, minHeight);
    // The valley search reads 10 points to either side of q, so the scan stays that far from both
    // ends. A trace too short for this leaves an empty range and the result is false.
    first = std::max(first, 10);
    last = std::min(last, int(trace.size()) - 11);
    positions.clear();
    heights.clear();
    const auto t = [&](int i) { return trace[size_t(i)]; };
    for (int q = first; q < last;) {
        const int v = t(q);
        if (v < H) {
            ++q;
            continue;
        }
        // A top may share its height with a direct neighbour and with one of the points 3 away,
        // but must be strictly above those 2 away.
        const bool top = v >= t(q - 1) && v >= t(q + 1) && v > t(q - 2) && v > t(q + 2) &&
                         ((v >= t(q - 3) && v > t(q + 3)) || (v >= t(q + 3) && v > t(q - 3)));
        // A split top is a dip between two shoulders that fall away outwards. The dip point itself
        // becomes the position, so the twin tops count as one peak.
        const bool splitTop = !top && v < t(q - 1) && v < t(q + 1) && t(q - 2) < t(q - 1) && t(q + 2) < t(q + 1) &&
                              t(q - 3) < t(q - 2) && t(q + 3) <= t(q + 2);
        if (!top && !splitTop) {
            ++q;
            continue;
        }
        int leftValley = q - 10;
        for (int i = q - 10; i <= q - 1; ++i) {
            // The comparisons here and on the right both settle ties on the point nearest the top,
            // so a flat baseline gives the narrowest width.
            if (t(i) <= t(leftValley))
                leftValley = i;
        }
        int rightValley = q + 1;
        for (int i = q + 1; i <= q + 10; ++i) {
            if (t(i) < t(rightValley))
                rightValley = i;
        }
        if (rightValley - leftValley < 5) {
            ++q;
            continue;
        }
        // The smaller of the two drops counts, so a bump on a steep flank fails. With a minimum
        // height of 100 the drop must exceed 30.
        const int prominence = std::min(v - t(leftValley), v - t(rightValley));
        if (prominence > 0.3 * H) {
            positions.push_back(q);
            heights.push_back(v);
            // The jump skips the rest of a flat or split top, which could otherwise be reported
            // again.
            q += 3;
        } else {
            ++q;
        }
    }
    if (positions.empty())
        return false;
    DropPeaksBelowTopPercent(positions, heights, first, last, percentage, 5);
    MergeClosePeaks(trace, positions, heights, width);
    DropDipPeaks(trace, positions, heights, width);
    DropShoulderPeaks(trace, positions, heights, width);
    return true;
}

void DropPeaksBelowTopPercent(std::vector<int> &positions, std::vector<int> &heights, int first, int last,
                              int percentage, int referencePercentage)
{
    // A percentage of zero or less turns the cut off.
    if (positions.empty() || percentage * 0.01 < 0.001)
        return;
    std::vector<int> inRange;
    for (size_t k = 0; k < positions.size(); ++k) {
        if (positions[k] >= first && positions[k] <= last)
            inRange.push_back(heights[k]);
    }
    if (inRange.size() <= 1)
        return;
    std::sort(inRange.begin(), inRange.end(), std::greater<int>());
    // The reference place moves down as the range fills, so a few extreme peaks do not set the
    // limit. With reference 5, up to 19 peaks use the tallest, 40 use the third tallest, and from
    // 100 on it is the sixth.
    const int k = std::min(5, referencePercentage * int(inRange.size()) / 100);
    const int limit = int(inRange[size_t(k)] * percentage * 0.01 + 0.5);
    // Going backwards keeps the indices still to be visited valid after an erase.
    for (size_t j = positions.size(); j-- > 0;) {
        if (positions[j] >= first && positions[j] <= last && heights[j] < limit)
            ErasePeak(positions, heights, j);
    }
}

void MergeClosePeaks(std::span<const int> trace, std::vector<int> &positions, std::vector<int> &heights, int width)
{
    const int D = int(0.7 * width);
    const int n = int(trace.size());
    int merges = 0;
    size_t k = 0;
    while (merges < kMaxMerges && k + 1 < positions.size()) {
        const int left = positions[k], right = positions[k + 1];
        if (right >= n || left < 0)
            break;
        if (right - left > D) {
            ++k;
            continue;
        }
        const int hl = heights[k], hr = heights[k + 1];
        double level;
        int spanStart = left, spanEnd = right;
        // The span is widened on the outer side of the higher peak until the trace falls to the
        // level, at most D + 1 points away. Heights 300 and 1000 give level 500, the larger of the
        // lower peak and half the higher one.
        if (hr > hl) {
            level = std::max(double(hl), hr / 2.0);
            for (int i = right + 1; i <= right + D + 1 && i < n; ++i) {
                if (trace[i] <= level) {
                    spanEnd = i;
                    break;
                }
            }
        } else {
            level = std::max(double(hr), hl / 2.0);
            for (int i = left - 1; i >= left - D - 1 && i >= 0; --i) {
                if (trace[i] <= level) {
                    spanStart = i;
                    break;
                }
            }
        }
        double sumW = 0, sumIW = 0;
        for (int i = spanStart; i <= spanEnd; ++i) {
            // Points at or below the level still weigh 1, so the sum of weights is never zero.
            double wt = trace[i] - level;
            if (wt <= 0)
                wt = 1;
            sumW += wt;
            sumIW += i * wt;
        }
        const int centre = int(sumIW / sumW);
        // The widened span may cover more than the two peaks; all inside it are replaced by the
        // one at the centre.
        size_t firstIn = positions.size(), lastIn = 0;
        for (size_t j = 0; j < positions.size(); ++j) {
            if (positions[j] >= spanStart && positions[j] <= spanEnd) {
                firstIn = std::min(firstIn, j);
                lastIn = j;
            }
        }
        positions[firstIn] = centre;
        heights[firstIn] = trace[centre];
        positions.erase(positions.begin() + long(firstIn) + 1, positions.begin() + long(lastIn) + 1);
        heights.erase(heights.begin() + long(firstIn) + 1, heights.begin() + long(lastIn) + 1);
        ++merges;
        // The new centre may now be close to the peak before it, so the search restarts from the
        // beginning.
        k = 0;
    }
    ReReadHeights(trace, positions, heights);
}

void DropDipPeaks(std::span<const int> trace, std::vector<int> &positions, std::vector<int> &heights, int width)
{
    const int n = int(trace.size());
    // The first and last peaks are not tested, as they lack a neighbour on one side. After an
    // erase the index stays, so the next peak is tested against its new neighbours.
    for (size_t i = 1; i + 1 < positions.size();) {
        const int p = positions[i];
        const bool valid = p >= 0 && p < n && trace[p] != 0;
        if (!valid || heights[i - 1] < heights[i] || heights[i + 1] < heights[i]) {
            ++i;
            continue;
        }
        int low = heights[i - 1];
        int e = positions[i - 1] + 1;
        for (int j = positions[i - 1] + 1; j < positions[i + 1] && j < n; ++j) {
            if (j >= 0 && trace[j] < low) {
                low = trace[j];
                e = j;
            }
        }
        // The floor of 1 avoids dividing by zero. Over a valley of 200 a peak of 215 is 7.5 %
        // higher and goes, while one of 220 reaches 10 % and stays.
        const double base = std::max(low, 1);
        if (std::abs(p - e) < 2 * width && std::fabs(heights[i] - base) / base < 0.1)
            ErasePeak(positions, heights, i);
        else
            ++i;
    }
    ReReadHeights(trace, positions, heights);
}

int DropShoulderPeaks(std::span<const int> trace, std::vector<int> &positions, std::vector<int> &heights, int width)
{
    for (size_t b = 0; b < positions.size();) {
        const int h = heights[b];
        // A shoulder needs a strictly higher neighbour within 5 widths and no real dip on the way:
        // for a peak of 500 the trace must stay at 450 or more. Peaks of equal height both
        // survive.
        if (b + 1 < positions.size() && heights[b + 1] > h && positions[b + 1] - positions[b] < 5 * width &&
            LowestBetween(trace, positions[b], positions[b + 1], h) >= 0.9 * h) {
            ErasePeak(positions, heights, b);
            continue;
        }
        if (b > 0 && heights[b - 1] > h && positions[b] - positions[b - 1] < 5 * width &&
            LowestBetween(trace, positions[b - 1], positions[b], h) >= 0.9 * h) {
            ErasePeak(positions, heights, b);
            continue;
        }
        ++b;
    }
    ReReadHeights(trace, positions, heights);
    return int(positions.size());
}
