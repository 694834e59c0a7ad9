/*
 * Finds and thins the peaks of a size-standard trace, judges whether they stand out from the
 * noise, and moves matched points to the centres of their peaks. Positions and heights are
 * parallel lists, and each step that drops a peak edits both. Detection applies a series of height
 * cuts, filtering then looks at the shape of what is left, and the noise estimate serves the
 * signal check. Recentring comes last, on matched points rather than raw peaks. A separate test
 * decides whether peaks in other dyes can account for a flat top in one dye.
 */
#include "analysis/core/StandardPeaks.h"

#include "analysis/core/PeakFinding.h"
#include "analysis/core/PointMasks.h"
#include "model/base/PeakSites.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int kStandardThreshold = 30;

// Applies one mask to both lists, so an index keeps meaning the same peak in each. The mask needs
// an entry for each position.
void Keep(std::vector<int> &positions, std::vector<int> &heights, const std::vector<char> &keep)
{
    KeepPeaksIf(positions, heights, positions.size(), [&](size_t k) { return keep[k] != 0; });
}

std::vector<int> SortedDescending(const std::vector<int> &values)
{
    std::vector<int> sorted = values;
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    return sorted;
}

// Lowest trace value in [lo, hi]; fallback when the range is empty.
int LowestIn(std::span<const int> trace, int lo, int hi, int fallback)
{
    // Clamping makes calls near the ends of the trace valid: for a peak at scan 0, the range to
    // its left is empty and yields the fallback.
    lo = std::max(lo, 0);
    hi = std::min(hi, int(trace.size()) - 1);
    if (lo > hi)
        return fallback;
    return *std::min_element(trace.begin() + lo, trace.begin() + hi + 1);
}

// Merges neighbouring candidates of split tops, in full passes until none merges.
void MergeSplitPeaks(std::span<const int> trace, std::vector<int> &positions, std::vector<int> &heights)
{
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t g = 1; g < positions.size(); ++g) {
            const int a = positions[g - 1], b = positions[g];
            const int low = std::min(heights[g - 1], heights[g]);
            const int high = std::max(heights[g - 1], heights[g]);
            // Heights 100 and 60 at 8 scans apart merge, since 0.6 is above one half. The test on
            // high also keeps the ratio from dividing by zero.
            if (b - a > 10 || high <= 0 || double(low) / high <= 0.5)
                continue;
            int top = a;
            for (int s = a; s <= b; ++s) {
                if (trace[s] > trace[top])
                    top = s;
            }
            positions[g - 1] = top;
            heights[g - 1] = trace[top];
            // After the erase the loop moves past the pair made by the merged peak and its new
            // neighbour, which is why a merge calls for another full pass.
            positions.erase(positions.begin() + long(g));
            heights.erase(heights.begin() + long(g));
            merged = true;
        }
    }
}

// Removes one of each close pair whose heights differ by more than 1 / 0.15.
void RemoveOutlierPairs(std::vector<int> &positions, std::vector<int> &heights, double reference)
{
    if (reference <= 0)
        reference = 1;
    // Factor by which a height misses the reference in either direction: with reference 400, both
    // 100 and 1600 give 4.
    const auto deviation = [reference](int h) {
        const double f = h / reference;
        return f < 1 ? 1 / f : f;
    };
    for (size_t o = 1; o < positions.size();) {
        const double ratio = double(heights[o]) / heights[o - 1];
        if (positions[o] - positions[o - 1] > 100 || (ratio >= 0.15 && ratio <= 1 / 0.15)) {
            ++o;
            continue;
        }
        const double B = deviation(heights[o]), D = deviation(heights[o - 1]);
        const bool lower = heights[o] < heights[o - 1];
        // The later peak goes when it is the worse fit and is either the lower one or faces a good
        // neighbour, or when both fit badly and it is the lower. With reference 500 and heights
        // 600 then 50, the factors are 1.2 and 10, so the 50 is dropped.
        const bool dropLater = (B > D && (lower || D < 2)) || (B < D && B > 2 && lower);
        const size_t drop = dropLater ? o : o - 1;
        positions.erase(positions.begin() + long(drop));
        heights.erase(heights.begin() + long(drop));
        // A removal creates a new neighbouring pair, so the check starts over. It ends because
        // each restart has one peak fewer.
        o = 1;
    }
}

} // namespace

// Detects candidates, lowering the threshold for a weak trace, then applies a coarse height cut,
// merges split tops, removes misfits and makes a final cut. Split tops are merged before the
// misfit check, so that it compares whole peaks. False means fewer than two peaks are left.
bool FindStandardPeaks(std::span<const int> trace, int first, int last, std::vector<int> &positions,
                       std::vector<int> &heights, int expectedCount)
{
    const int E = expectedCount;
    int T = kStandardThreshold;
    FindPeaks(trace, first, last, positions, heights, T);
    if (positions.size() < 3) {
        T = T / 2;
    } else {
        const std::vector<int> sorted = SortedDescending(heights);
        const size_t k = sorted.size() > 10 ? 10 : sorted.size() / 3;
        // A reference peak of 100 gives a threshold of 20 and a second search. One of 300 gives
        // 60, which is not below the starting value, so the first result stands.
        if (sorted[k] < 400)
            T = sorted[k] / 5;
    }
    if (T < kStandardThreshold)
        FindPeaks(trace, first, last, positions, heights, T);
    if (positions.size() < 2)
        return false;

    // Height cut against a reference among the tallest.
    {
        const std::vector<int> sorted = SortedDescending(heights);
        size_t k = 0;
        // Picks the reference rank: with 16 expected and 20 found it is index 13, the 14th
        // tallest, so a few very tall peaks do not set the cut. With 10 or fewer peaks the tallest
        // is used.
        if (sorted.size() > 10)
            k = (E > 3 && int(sorted.size()) >= E) ? size_t(E - 3) : 3;
        const double cut = 0.15 * sorted[k];
        std::vector<char> keep(positions.size());
        for (size_t j = 0; j < positions.size(); ++j)
            keep[j] = heights[j] >= cut;
        Keep(positions, heights, keep);
        if (positions.size() <= 1)
            return false;
    }

    MergeSplitPeaks(trace, positions, heights);

    {
        const std::vector<int> sorted = SortedDescending(heights);
        // With 16 expected and 15 peaks this is index 5, the sixth tallest.
        const size_t index = size_t(std::min(E / 2, int(sorted.size()) / 3));
        RemoveOutlierPairs(positions, heights, sorted[std::min(index, sorted.size() - 1)]);
    }

    // Final cut, relative to the median height and to the last candidate kept.
    const std::vector<int> sorted = SortedDescending(heights);
    // The merge and misfit steps remove one peak of a pair at a time, so at least one is left and
    // the index is valid.
    const double M = sorted[sorted.size() / 2];
    std::vector<char> keep(positions.size(), 0);
    int lastKept = -1;
    for (size_t j = 0; j < positions.size(); ++j) {
        const int h = heights[j];
        bool retain = h >= M / 4;
        // A low peak can survive beside a similar one, which lets heights fade gradually. With a
        // median of 400, a peak of 100 is kept, then one of 30 passes because it reaches 100 / 4.
        // Before a first peak is kept, a fifth of the median is enough.
        if (!retain)
            retain = lastKept < 0 ? h >= M / 5 : h >= lastKept / 4.0;
        if (retain) {
            keep[j] = 1;
            lastKept = h;
        }
    }
    Keep(positions, heights, keep);
    return positions.size() >= 2;
}

// Drops peaks that hardly rise above their surroundings, then those weak beside the rest, then the
// surplus over three per enabled size. Returns the number removed.
int FilterStandardPeaks(std::span<const int> trace, std::vector<int> &positions, std::vector<int> &heights,
                        int enabledCount)
{
    const int N = enabledCount;
    const size_t before = positions.size();
    if (positions.empty())
        return 0;
    const int n = int(trace.size());
    std::vector<int> starts, ends;
    FindPeakBounds(trace, positions, starts, ends, 3, 60);

    std::vector<int> value(positions.size(), 0);
    std::vector<char> keep(positions.size(), 0);
    for (size_t k = positions.size(); k-- > 0;) {
        const int p = positions[k];
        const int h = heights[k];
        if (p < 0 || p >= n || h <= 0)
            continue;
        const int a = std::clamp(starts[k], 0, n - 1), b = std::clamp(ends[k], 0, n - 1);
        // Height above the mean of the two feet: a top of 500 with feet at 100 and 200 gives 350.
        // The drop below it looks only 10 scans to either side, so a sharp peak on a raised base
        // can still pass.
        const int prominence = (2 * trace[p] - trace[a] - trace[b]) / 2;
        const int drop = trace[p] - LowestIn(trace, p - 10, p + 10, trace[p]);
        if (double(drop) / h >= 0.15 || double(prominence) / h >= 0.3) {
            keep[k] = 1;
            value[k] = std::max(prominence, drop);
        }
    }
    std::vector<int> values;
    for (size_t k = 0; k < positions.size(); ++k) {
        if (keep[k])
            values.push_back(value[k]);
    }
    if (!values.empty()) {
        std::sort(values.begin(), values.end());
        // Index in ascending order, at most the middle: 20 values and 16 sizes give index 10. A
        // fifth of that value is the limit.
        const size_t k = size_t(std::clamp(std::min(int(values.size()) / 2, N), 0, int(values.size()) - 1));
        const double limit = values[k] / 5.0;
        for (size_t j = 0; j < positions.size(); ++j) {
            if (keep[j] && value[j] < limit)
                keep[j] = 0;
        }
    }
    Keep(positions, heights, keep);

    // Counted after the shape cuts. With 16 sizes and 60 peaks left, the first 12 entries of the
    // sorted order go.
    const int surplus = int(positions.size()) - 3 * N;
    if (N >= 0 && surplus > 0) {
        std::vector<int> sortedHeights = heights;
        std::vector<int> order(heights.size());
        ShellSortWithIndex<int>(sortedHeights.data(), order.data(), int(sortedHeights.size()), true);
        std::vector<char> survive(positions.size(), 1);
        for (int r = 0; r < surplus; ++r)
            survive[size_t(order[size_t(r)])] = 0;
        Keep(positions, heights, survive);
    }
    return int(before - positions.size());
}

// Divides each peak's rise above its surroundings by three times a noise level, the geometric mean
// of a trace-wide and a local estimate. Both come from small local maxima, with allowance made for
// the real peaks among them. Positions outside the trace keep a ratio of 0.
void EstimatePeakSignalToNoise(std::span<const int> trace, int first, int last, std::span<const int> positions,
                               std::vector<float> &ratios, int window, float noiseFloor)
{
    const int n = int(trace.size());
    const int count = int(positions.size());
    const int L = std::min(last - 1, n - 1);
    first = std::max(first, 0);
    ratios.assign(size_t(count), 0.0f);

    // Maxima over two points on both sides (broad; the next two points are
    // skipped after one) or over both neighbours (strict).
    std::vector<int> noisePositions, noiseHeights;
    const int *t = trace.data();
    const auto broad = [t](int s) {
        return t[s - 2] < t[s] && t[s + 2] < t[s] && t[s - 4] < t[s - 2] && t[s + 4] < t[s + 2];
    };
    const auto marks = [t]([[maybe_unused]] int s) {
#ifdef __SSE2__
        // Tests the same two conditions as passes, four scans at a time, so a change to one must
        // be made in the other.
        const __m128i v = LoadFour(t, s, 0), before2 = LoadFour(t, s, -2), after2 = LoadFour(t, s, 2);
        const __m128i wide = _mm_and_si128(
            _mm_and_si128(_mm_cmpgt_epi32(v, before2), _mm_cmpgt_epi32(v, after2)),
            _mm_and_si128(_mm_cmpgt_epi32(before2, LoadFour(t, s, -4)), _mm_cmpgt_epi32(after2, LoadFour(t, s, 4))));
        const __m128i narrow = _mm_and_si128(_mm_cmpgt_epi32(v, LoadFour(t, s, -1)), _mm_cmpgt_epi32(v, LoadFour(t, s, 1)));
        return MaskBits(_mm_or_si128(wide, narrow));
#else
        return 0;
#endif
    };
    const auto passes = [t, &broad](int s) { return broad(s) || (t[s - 1] < t[s] && t[s] > t[s + 1]); };
    // The broad test reads four scans to either side, hence the margins.
    ForEachPassingPoint(first + 4, L - 4, marks, passes, [&](int s) {
        const int v = t[s];
        const int low = (LowestIn(trace, s - 5, s - 1, v) + LowestIn(trace, s + 1, s + 5, v)) / 2;
        noisePositions.push_back(s);
        noiseHeights.push_back(v - low);
        return broad(s) ? s + 3 : s + 1;
    });

    const int X = int(noiseHeights.size());
    double G = noiseFloor;
    // Real peaks are among the maxima, so their count is taken off before ranking: 1000 maxima and
    // 20 peaks give rank 294. With too few maxima the floor stands in. The ranking uses a copy,
    // which leaves noiseHeights in step with noisePositions for the local windows.
    if (X > 3 * count) {
        std::vector<int> heights = noiseHeights;
        G = SelectAscending(heights, int((X - count) * 0.3));
    }

    const bool ascending = std::is_sorted(positions.begin(), positions.end());
    std::vector<int> local;
    for (int k = 0; k < count; ++k) {
        const int p = positions[k];
        if (p < 0 || p >= n)
            continue;
        // The search for lows stops 3 scans short of the neighbouring peaks and, below, 20 scans
        // from this one.
        const int leftBound = k > 0 ? positions[k - 1] + 3 : first;
        const int rightBound = k < count - 1 ? positions[k + 1] - 3 : L;
        const int lows = LowestIn(trace, std::max(leftBound, p - 20), p - 1, trace[p]) +
                         LowestIn(trace, p + 1, std::min(rightBound, p + 20), trace[p]);
        const int prominence = trace[p] - lows / 2;

        const int lo = std::max(0, p - window), hi = std::min(L, p + window);
        // Noise maxima are recorded in scan order.
        CopyNoiseWindow(noisePositions, noiseHeights, lo, hi, local);
        const int peaksInWindow = PeaksBetween(positions, ascending, lo, hi);
        double N = noiseFloor;
        if (int(local.size()) > 2 * peaksInWindow)
            N = SelectAscending(local, int((int(local.size()) - peaksInWindow) * 0.2));
        double noise = noiseFloor;
        // With local noise 4 and trace-wide noise 9 the level is 6, so a prominence of 90 gives 90
        // / 18 = 5. The noise never falls below the floor, which keeps a positive floor from
        // dividing by zero.
        if (double(noiseFloor) * noiseFloor < N * G)
            noise = std::sqrt(N * G);
        ratios[k] = float(prominence / (3.0 * noise));
    }
}

bool HasEnoughStandardSignal(std::span<const int> trace, int first, int last, std::span<const int> positions)
{
    std::vector<float> ratios;
    EstimatePeakSignalToNoise(trace, first, last, positions, ratios, 250, 1.0f);
    // Only the middle 80 percent counts: for scans 0 to 10000, peaks strictly between 1000 and
    // 9000. Two of them must have a ratio above 3, a prominence over nine times the noise.
    const int lo = int(first + 0.1 * (last - first));
    const int hi = int(first + 0.9 * (last - first));
    int qualifying = 0;
    for (size_t k = 0; k < positions.size(); ++k) {
        if (ratios[k] > 3 && positions[k] > lo && positions[k] < hi)
            ++qualifying;
    }
    return qualifying > 1;
}

// The first pass takes the median width at half height as the typical peak width; the second moves
// each point to the weighted centre of the top of its peak. A point whose top cannot be bounded
// stays where it is.
void RefineStandardPeakCentres(std::span<const int> trace, std::vector<St_Point> &points)
{
    const int n = int(trace.size());
    if (points.empty() || n == 0)
        return;
    std::vector<int> widths;
    for (const St_Point &pt : points) {
        const int x = pt.x;
        if (x < 0 || x >= n)
            continue;
        const double half = trace[x] / 2.0;
        // The walk to half height covers at most 50 scans to either side; if the trace stays
        // higher, the window edge serves as the flank.
        const int lo = std::max(0, x - 50), hi = std::min(n, x + 50);
        int left = lo, right = hi - 1;
        for (int s = x - 1; s >= lo; --s) {
            if (trace[s] <= half) {
                left = s;
                break;
            }
        }
        for (int s = x + 1; s < hi; ++s) {
            if (trace[s] <= half) {
                right = s;
                break;
            }
        }
        widths.push_back(right - left);
    }
    if (widths.empty())
        return;
    std::sort(widths.begin(), widths.end());
    const int W = widths[widths.size() / 2];

    for (size_t r = 0; r < points.size(); ++r) {
        const int x = points[r].x;
        if (x < 0 || x >= n)
            continue;
        const double h = trace[x];
        const int wideLow = x - 2 * W, wideHigh = x + 2 * W;
        // The window also ends 5 scans short of the neighbours. The left neighbour has already
        // been recentred at this point, the right one has not.
        int lower = std::max(r > 0 ? points[r - 1].x + 5 : 0, wideLow);
        int upper = std::min(r + 1 < points.size() ? points[r + 1].x - 5 : n - 1, wideHigh);
        for (int s = x; s >= lower; --s) {
            if (s < n && trace[s] <= 0.85 * h) {
                lower = s;
                break;
            }
        }
        for (int s = x; s <= upper; ++s) {
            if (s >= 0 && trace[s] <= 0.85 * h) {
                upper = s;
                break;
            }
        }
        // An edge still at the two-width limit or at the end of the trace means no fall to 85
        // percent was found inside the window, so a centre would depend on where the window was
        // cut.
        if (lower == wideLow || lower <= 0 || upper == wideHigh || upper >= n - 1 || upper - lower > 3 * W)
            continue;
        double sumW = 0, sumXW = 0;
        for (int s = lower; s <= upper; ++s) {
            // A weight of at least 1 keeps zero or negative readings from upsetting the sum.
            const double wt = std::max(trace[s], 1);
            sumW += wt;
            sumXW += s * wt;
        }
        const double c = sumXW / sumW;
        const int f = int(c);
        const int rounded = int(c + 0.5);
        int centre = rounded;
        const double fraction = c - f;
        // When rounding goes up but the centre lies near the middle, the higher scan wins: 1200.6
        // compares scans 1200 and 1201, with a tie going to 1201. A centre of 1200.4 rounds to
        // 1200 without this check.
        if (f != rounded && fraction > 1.0 / 3 && fraction < 2.0 / 3)
            centre = trace[rounded] < trace[f] ? f : rounded;
        points[r].x = centre;
    }
}

// Looks in the other dyes for peaks within one scan of the middle of the flat top and adds up
// their heights. The sum must cover what the dye's own trace lacks to level: with level 8000 and
// 6000 at the middle, 2000 is needed. At least one such peak is required even if the dye already
// reaches level.
bool HasCrossDyePeakAtFlatTop(const std::vector<std::vector<int>> &channels, int dye, int flatStart, int flatEnd,
                              int level)
{
    if (dye < 0 || size_t(dye) >= channels.size())
        return false;
    const std::vector<int> &own = channels[size_t(dye)];
    const int n = int(own.size());
    const int m = flatStart + (flatEnd - flatStart) / 2;
    if (m < 0 || m >= n)
        return false;
    const int wlo = std::max(0, flatStart - 2), whi = std::min(n, flatEnd + 2);
    int hits = 0;
    long long added = 0;
    std::vector<int> pos, h, starts, ends;
    for (size_t c = 0; c < channels.size(); ++c) {
        if (int(c) == dye)
            continue;
        const std::vector<int> &other = channels[c];
        if (!FindPeaksByPercent(other, wlo, whi, pos, h, 80, 15))
            continue;
        const int tallest = *std::max_element(h.begin(), h.end());
        std::vector<char> keep(pos.size());
        for (size_t k = 0; k < pos.size(); ++k)
            keep[k] = h[k] >= 0.2 * tallest;
        Keep(pos, h, keep);
        FindPeakBounds(other, pos, starts, ends, 2, 30);
        // Two remaining peaks are read as one split top: their midpoint must match the flat top,
        // and the trace value there is added. For other counts each peak is tested by itself.
        if (pos.size() == 2) {
            const int centre = pos[0] + (pos[1] - pos[0]) / 2;
            if (std::abs(centre - m) <= 1 && starts[0] >= wlo && ends[1] <= whi && centre < int(other.size())) {
                ++hits;
                added += other[size_t(centre)];
            }
        } else {
            for (size_t k = 0; k < pos.size(); ++k) {
                if (std::abs(pos[k] - m) <= 1 && starts[k] >= wlo && ends[k] <= whi) {
                    ++hits;
                    added += h[k];
                }
            }
        }
    }
    return hits > 0 && added >= level - own[size_t(m)];
}
