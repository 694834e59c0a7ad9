/*
 * Finds peaks in integer traces and rates them: local tops become positions and heights, from
 * which other functions derive start and end points, areas, noise-based scores and signal-to-noise
 * ratios. Callers pass the positions from one function to the next, and the result vectors run
 * parallel to them by index. Both rating functions first collect small tops of the trace as noise
 * samples, then take quantiles of them over the whole range and in a window around each peak. The
 * samples are gathered in ascending position, which the binary search in CopyNoiseWindow needs.
 */
#include "analysis/core/PeakFinding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "analysis/core/PointMasks.h"
#include "moduleseam/AnalysisTypes.h"

namespace {

// The program-wide quantile behind the minimum score of fragment calls.
constexpr float kFragmentScoreQuantile = 0.8173f;
const float kFragmentMinimumScore = -std::log10(kFragmentScoreQuantile);

// Value at index (count - peaks) x percent / 100 of the ascending noise values (reordered).
int NoiseQuantile(std::vector<int> &values, int peaks, int percent)
{
    // Real peaks are tops as well and tend to have the largest values in the sample, so their
    // number is taken off before the percentage. With 40 values, 10 peaks and 50 percent the index
    // is 30 * 50 / 100 = 15. A negative index becomes 0 in SelectAscending; values must not be
    // empty.
    return SelectAscending(values, (int(values.size()) - peaks) * percent / 100);
}

// Calls next = visit(i), in order from next on, for each i in [from, to)
// where t[i - 1] < t[i] >= t[i + 1] and t[i] > floor (the tops FindPeaks
// keeps); visit returns the first point it wants to see after i.
template <class Visit>
[[gnu::always_inline]] inline void ForEachTop(const int *t, int from, int to, int floor, Visit visit)
{
#ifdef __SSE2__
    const __m128i floors = _mm_set1_epi32(floor);
#endif
    const auto marks = [&]([[maybe_unused]] int i) {
#ifdef __SSE2__
        const __m128i at = LoadFour(t, i, 0);
        const __m128i rising = _mm_and_si128(_mm_cmpgt_epi32(at, LoadFour(t, i, -1)), _mm_cmpgt_epi32(at, floors));
        return MaskBits(_mm_andnot_si128(_mm_cmpgt_epi32(LoadFour(t, i, 1), at), rising));
#else
        return 0;
#endif
    };
    // Scalar form of the condition in marks. The two must be changed together, or the tops found
    // would depend on whether SSE2 is available.
    const auto passes = [&](int i) { return t[i - 1] < t[i] && t[i] >= t[i + 1] && t[i] > floor; };
    ForEachPassingPoint(from, to, marks, passes, visit);
}

// Points per block of FindPeakBounds' slopes (on the stack).
constexpr int kSlopeBlock = 64;

// The highest of count slopes, or -infinity for none. A block's scan keeps
// the first slope above the best so far: the first (in scan order) of the
// block's highest, when that is above it. NaN slopes (from a negative margin)
// are never above anything and are skipped.
float HighestSlope(const float *slopes, int count)
{
    // Starting from -infinity, an empty or all-NaN block loses against the best of 0 in
    // FindPeakBounds.
    float highest = -std::numeric_limits<float>::infinity();
    int k = 0;
#ifdef __SSE2__
    // maxps keeps its second operand when either is NaN: the running maximum.
    __m128 lanes = _mm_set1_ps(highest);
    for (; k + 4 <= count; k += 4)
        lanes = _mm_max_ps(_mm_loadu_ps(slopes + k), lanes);
    alignas(16) float four[4];
    _mm_store_ps(four, lanes);
    for (const float v : four)
        highest = v > highest ? v : highest;
#endif
    for (; k < count; ++k)
        highest = slopes[k] > highest ? slopes[k] : highest;
    return highest;
}

// Slopes toward the outer neighbour of a peak at pivot when a negative margin
// takes the range past it: level - t[j] over the run pivot - j before the peak,
// j - pivot after it, for j = first..last into out[0..]. The neighbour itself
// has no run: its slope counts as 0, which never wins.
template <bool BeforePeak>
void SlopesPastNeighbour(float *out, const int *t, int first, int last, int level, int pivot)
{
    for (int j = first; j <= last; ++j)
        out[j - first] = j == pivot ? 0.0f : float(level - t[j]) / float(BeforePeak ? pivot - j : j - pivot);
}

} // namespace

// last is exclusive. The limits keep the reads of t[i - 1] and t[i + 1] inside the trace, so the
// two points at either end are not reported as peaks. A flat top is recorded at its first point:
// 1, 5, 5, 3 gives the first 5. A flat step on a rising flank passes too.
bool FindPeaks(std::span<const int> trace, int first, int last, std::vector<int> &positions,
               std::vector<int> &heights, int minHeight)
{
    positions.clear();
    heights.clear();
    last = std::min(last, int(trace.size()) - 2);
    first = std::max(first, 2);
    const int *t = trace.data();
    ForEachTop(t, first, last, minHeight, [&](int i) {
        positions.push_back(i);
        heights.push_back(t[i]);
        return i + 1;
    });
    return !positions.empty();
}

bool FindPeaksByPercent(std::span<const int> trace, int first, int last, std::vector<int> &positions,
                        std::vector<int> &heights, int minHeight, float percent)
{
    if (!FindPeaks(trace, first, last, positions, heights, minHeight))
        return false;
    std::vector<int> sorted = heights;
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    // The third-highest peak sets the scale, so one or two huge peaks do not raise the limit; with
    // two peaks it is the lower one. Heights 900, 500, 400 and 30 at 10 percent give a limit of
    // 40, and the 30 is dropped.
    const size_t ref = sorted.size() >= 3 ? 2 : sorted.size() / 2;
    const double limit = double(sorted[ref]) * percent * 0.01;
    KeepPeaksIf(positions, heights, positions.size(), [&](size_t k) { return !(heights[k] < limit); });
    return true;
}

// The start is the point with the steepest line up to the neighbour on the far side of the peak,
// and the end mirrors this. With t[11] = 90 beside a peak at 10, t[7] = 10 gives 80 / 4 = 20 and
// t[5] = 6 gives 84 / 6 = 14, so 7 wins. Positions must ascend, because adjacent entries limit the
// search.
void FindPeakBounds(std::span<const int> trace, std::span<const int> positions, std::vector<int> &starts,
                    std::vector<int> &ends, int margin, int width)
{
    const int n = int(trace.size());
    const int count = int(positions.size());
    starts.assign(size_t(count), 0);
    ends.assign(size_t(count), 0);
    const int *t = trace.data();
    float slopes[kSlopeBlock];
    for (int r = 0; r < count; ++r) {
        const int p = positions[r];
        if (p < 0 || p >= n) {
            starts[r] = ends[r] = p;
            continue;
        }
        // A peak on the first or last point has no outer neighbour: use the peak itself.
        const int right1 = trace[std::min(p + 1, n - 1)];
        const int left1 = trace[std::max(p - 1, 0)];
        const int leftLimit = std::max(0, r > 0 ? positions[r - 1] + margin : p - width);
        // A next position beyond the trace does not take the search past its end.
        const int rightLimit = std::min({p + width, r < count - 1 ? positions[r + 1] - margin : n - 1, n - 1});

        if (leftLimit < p - margin) {
            int start = p - margin;
            float best = 0;
            // Slopes a block at a time (the divisions vectorise), then scanned outward.
            for (int top = std::min(p - margin, n - 1); top >= leftLimit;) {
                const int bottom = std::max(leftLimit, top - (kSlopeBlock - 1));
                // With a margin of at least 0, j does not pass p, so the divisor p + 1 - j is at
                // least 1. A negative margin could make it zero and takes the other branch.
                if (margin >= 0) {
                    for (int j = bottom; j <= top; ++j)
                        slopes[j - bottom] = float(right1 - t[j]) / float(p + 1 - j);
                } else {
                    SlopesPastNeighbour<true>(slopes, t, bottom, top, right1, p + 1);
                }
                const float highest = HighestSlope(slopes, top - bottom + 1);
                // The strict comparison lets the block nearer the peak win a tie, and the scan
                // from top down does the same within a block. Exact float equality finds the point
                // because highest is one of the stored slopes.
                if (highest > best) {
                    best = highest;
                    int j = top;
                    while (slopes[j - bottom] != highest)
                        --j;
                    start = j;
                }
                top = bottom - 1;
            }
            starts[r] = start;
        } else {
            // No room to search between the limits, so take their middle. For p = 20, a previous
            // peak at 15 and margin 3 this is (18 + 17) / 2 = 17.
            starts[r] = (leftLimit + p - margin) / 2;
        }

        if (p + margin < rightLimit) {
            int end = p + margin;
            float best = 0;
            for (int low = std::max(p + margin, 0); low <= rightLimit - 1;) {
                const int high = std::min(rightLimit - 1, low + (kSlopeBlock - 1));
                if (margin >= 0) {
                    for (int j = low; j <= high; ++j)
                        slopes[j - low] = float(left1 - t[j]) / float(j - p + 1);
                } else {
                    SlopesPastNeighbour<false>(slopes, t, low, high, left1, p - 1);
                }
                const float highest = HighestSlope(slopes, high - low + 1);
                if (highest > best) {
                    best = highest;
                    int j = low;
                    while (slopes[j - low] != highest)
                        ++j;
                    end = j;
                }
                low = high + 1;
            }
            ends[r] = end;
        } else {
            ends[r] = (rightLimit + p + margin) / 2;
        }
    }
}

// Area under the line from outer to inner, between the point where it crosses level and inner, at
// unit spacing. For outer 10, inner 50 and level 30 the width is 20 / 40 = 0.5 and the mean height
// 40, giving 20. The -1 tells PeakArea to use its substitute.
float EdgeSliceArea(float outer, float inner, float level)
{
    if (outer == inner || (outer > level && inner > level))
        return -1.0f;
    return std::fabs((inner + level) * 0.5f * (inner - level) / (inner - outer));
}

float PeakArea(std::span<const int> trace, int position, int start, int end, float fraction)
{
    const int n = int(trace.size());
    if (n < 3 || position < 0 || position >= n)
        return 0.0f;
    const float level = float(trace[position]) * fraction;
    // Leaves one point beyond each bound, as the edge slices read start - 1 and end + 1. The check
    // for n < 3 above keeps the clamp range valid.
    start = std::clamp(start, 1, n - 2);
    end = std::clamp(end, 1, n - 2);
    while (start < position - 2 && trace[start] < level)
        ++start;
    while (end > position + 2 && trace[end] < level)
        --end;
    float left = EdgeSliceArea(float(trace[start - 1]), float(trace[start]), level);
    // Half of the trapezoid between the two points: 40 and 60 give 25.
    if (left <= 0)
        left = float(trace[start - 1] + trace[start]) * 0.25f;
    float right = EdgeSliceArea(float(trace[end + 1]), float(trace[end]), level);
    if (right <= 0)
        right = float(trace[end + 1] + trace[end]) * 0.25f;
    float area = left + right;
    for (int j = start; j < end; ++j)
        area += float(trace[j] + trace[j + 1]) * 0.5f;
    return area;
}

// Computed in double because an int would overflow from 13! on. PoissonUpperTail caps its argument
// at 100, and 100! still fits.
double Factorial(int n)
{
    double f = 1.0;
    for (int i = 2; i <= n; ++i)
        f *= i;
    return f;
}

// Probability that a Poisson count reaches x, interpolated for fractional x: c runs from 1 at x =
// d, where the result is the tail from d, towards 0 at d + 1. For lambda 1.7 and x = 2.5 the
// result is about 0.346, between 0.507 for 2 and 0.243 for 3. The sum stops after ten further
// terms. An x of -1 or less returns -1, which ScorePeaks tests for.
double PoissonUpperTail(double lambda, double x)
{
    x = std::min(x, 100.0);
    const int d = int(std::trunc(x));
    if (d < 0)
        return -1.0;
    const double pd = std::pow(lambda, d) * std::exp(-lambda) / Factorial(d);
    const double pd1 = pd * lambda / (d + 1);
    const double c = (d + 1) - x;
    double result = pd1 + c * (pd1 + c * (pd - pd1));
    double term = pd1;
    for (int i = 1; i <= 10; ++i) {
        term *= lambda / (d + 1 + i);
        result += term;
    }
    return result;
}

void ScorePeaks(std::span<const int> trace, int first, int last, std::span<const int> positions,
                std::vector<float> &scores, std::vector<float> &probabilities)
{
    if (positions.empty())
        return;
    const int count = int(positions.size());
    const int n = int(trace.size());
    scores.resize(size_t(count));
    probabilities.resize(size_t(count));
    first = std::max(0, first);
    last = std::min(n - 1, last);

    // Both kinds of noise maximum rise to a top that does not fall again at
    // once; one is recorded per three points at most.
    std::vector<int> noisePositions, noiseValues;
    // The visitor below writes without a bounds check. This size suffices because it skips at
    // least three points after each recorded top; a shorter skip would need more room.
    const size_t room = size_t(std::max(0, last - first) / 3 + 1);
    noisePositions.resize(room);
    noiseValues.resize(room);
    int *maxPositions = noisePositions.data(), *maxValues = noiseValues.data();
    size_t found = 0;
    const int *t = trace.data();
    ForEachTop(t, first + 2, last - 2, std::numeric_limits<int>::min(), [&](int i) {
        const int v = t[i];
        if (v > t[i + 1]) {
            maxPositions[found] = i;
            // The noise value is the sum of the drops on both sides: 10, 14, 11 gives 28 - 10 - 11
            // = 7. A top two points wide is measured to the point after it, so 10, 14, 14, 9 gives
            // 9.
            maxValues[found++] = 2 * v - t[i - 1] - t[i + 1];
            return i + 3;
        }
        if (t[i + 2] < t[i + 1]) {
            maxPositions[found] = i;
            maxValues[found++] = 2 * v - t[i - 1] - t[i + 2];
            return i + 4;
        }
        return i + 1;
    });
    noisePositions.resize(found);
    noiseValues.resize(found);
    if (noisePositions.empty()) {
        // The scan above stopped short of first + 1 and last - 2, so only those two points can
        // still turn up here.
        for (int i = first + 1; i < last - 1; ++i) {
            if (trace[i - 1] < trace[i] && trace[i] > trace[i + 1]) {
                noisePositions.push_back(i);
                noiseValues.push_back(std::abs(trace[i] - trace[i - 1]) + std::abs(trace[i] - trace[i + 1]));
            }
        }
    }
    if (noisePositions.empty()) {
        std::fill(scores.begin(), scores.end(), 1.0f);
        return;
    }

    int global = 5;
    if (int(noiseValues.size()) >= 2 * count) {
        // Selection reorders its input, while noiseValues must stay aligned with noisePositions
        // for the windows below.
        std::vector<int> values = noiseValues;
        global = NoiseQuantile(values, count, 50);
    }

    const bool sorted = std::is_sorted(positions.begin(), positions.end());
    std::vector<int> windowValues;
    for (int k = 0; k < count; ++k) {
        const int p = positions[k];
        if (p - 5 < 0 || p + 5 >= n) {
            scores[k] = 1.0f;
            continue;
        }
        float leftSum = 0, rightSum = 0;
        for (int s = 2; s <= 5; ++s) {
            // The division is done in int and truncates, so a drop of 7 over two points counts as
            // 3.
            leftSum += float((trace[p] - trace[p - s]) / s);
            rightSum += float((trace[p] - trace[p + s]) / s);
        }
        const float steepness = leftSum * 0.25f + rightSum * 0.25f;

        const int lo = std::max(0, p - 500), hi = std::min(last, p + 500);
        const int peaksInWindow = PeaksBetween(positions, sorted, lo, hi);
        CopyNoiseWindow(noisePositions, noiseValues, lo, hi, windowValues);
        int local = global;
        if (double(windowValues.size()) > 1.5 * peaksInWindow)
            local = NoiseQuantile(windowValues, peaksInWindow, 40);

        double noiseLevel = 5.0;
        const double product = double(global) * double(local);
        // The noise level is the geometric mean of the global and local values, but at least 5: 20
        // and 5 give sqrt(100) = 10.
        if (product > 25.0)
            noiseLevel = std::sqrt(product);
        if (noiseLevel < 1.0)
            noiseLevel = 1.0;
        // A steepness of 60 at noise level 10 gives ratio 2 and a tail of about 0.507, hence a
        // probability of 0.493 and a score of about 2.95.
        const double ratio = std::min(double(steepness) / (3.0 * noiseLevel), 50.0);
        const double tail = PoissonUpperTail(1.7, ratio);
        if (tail < 0) {
            // A point steeply below its surroundings is no peak at all.
            probabilities[k] = 0.0f;
            scores[k] = 0.0f;
            continue;
        }
        const double logTail = std::log10(tail);
        if (!std::isfinite(logTail)) {
            probabilities[k] = 1.0f;
            scores[k] = 500.0f;
            continue;
        }
        probabilities[k] = float(1.0 - tail);
        scores[k] = float(std::min(-10.0 * logTail, 500.0));
    }
}

void EstimateSlopeSignalToNoise(std::span<const int> trace, int first, int last, std::span<const int> positions,
                                std::vector<float> &ratios, std::vector<int> &starts, std::vector<int> &ends,
                                int window, float noiseFloor)
{
    const int n = int(trace.size());
    const int count = int(positions.size());
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    ratios.resize(size_t(count));
    starts.resize(size_t(count));
    ends.resize(size_t(count));

    std::vector<int> noisePositions, noiseValues;
    noisePositions.reserve(size_t(std::max(0, last - first) / 3 + 1));
    noiseValues.reserve(noisePositions.capacity());
    for (int i = first + 4; i < last - 4;) {
        const int v = trace[i];
        if (trace[i - 2] < v && v > trace[i + 2] && trace[i - 4] < trace[i - 2] && trace[i + 4] < trace[i + 2]) {
            noisePositions.push_back(i);
            noiseValues.push_back(std::abs(v - trace[i - 4]) + std::abs(v - trace[i + 4]));
            i += 3;
        } else {
            ++i;
        }
    }
    if (noisePositions.empty()) {
        for (int i = first + 1; i < last - 1; ++i) {
            if (trace[i - 1] < trace[i] && trace[i] > trace[i + 1]) {
                noisePositions.push_back(i);
                // The other noise values are drops over four points on each side; a drop over one
                // point is scaled by 4 to match them.
                noiseValues.push_back(4 * (std::abs(trace[i] - trace[i - 1]) + std::abs(trace[i] - trace[i + 1])));
            }
        }
    }
    if (noisePositions.empty()) {
        std::fill(ratios.begin(), ratios.end(), 1.0f);
        return;
    }

    double global = noiseFloor;
    if (int(noiseValues.size()) >= 3 * count) {
        std::vector<int> values = noiseValues;
        global = NoiseQuantile(values, count, 30);
    }

    const bool sorted = std::is_sorted(positions.begin(), positions.end());
    std::vector<int> windowValues;
    for (int k = 0; k < count; ++k) {
        const int p = positions[k];
        if (p < 0 || p >= n) {
            ratios[k] = 0.0f;
            starts[k] = ends[k] = p;
            continue;
        }
        const int leftBound = std::max(k > 0 ? positions[k - 1] + 3 : first, p - 100);
        const int rightBound = std::min(k < count - 1 ? positions[k + 1] - 3 : last, p + 100);
        float leftSlope = 0, rightSlope = 0;
        // These defaults stay when no lower point lies in reach. Otherwise the steepest drop from
        // the peak wins, the nearer point on a tie: from a height of 100, a 20 five points away
        // gives 16 and beats a 0 ten points away, which gives 10.
        int start = p - 4, end = p + 4;
        for (int j = p - 2; j >= std::max(leftBound, 0); --j) {
            const int diff = trace[p] - trace[j];
            if (diff <= 0)
                continue;
            const float slope = float(diff) / float(p - j);
            if (slope > leftSlope) {
                leftSlope = slope;
                start = j;
            }
        }
        for (int j = p + 2; j <= std::min(rightBound, n - 1); ++j) {
            const int diff = trace[p] - trace[j];
            if (diff <= 0)
                continue;
            const float slope = float(diff) / float(j - p);
            if (slope > rightSlope) {
                rightSlope = slope;
                end = j;
            }
        }
        starts[k] = start;
        ends[k] = end;

        const int lo = std::max(0, p - window), hi = std::min(last, p + window);
        const int peaksInWindow = PeaksBetween(positions, sorted, lo, hi);
        CopyNoiseWindow(noisePositions, noiseValues, lo, hi, windowValues);
        double local = noiseFloor;
        if (int(windowValues.size()) > 2 * peaksInWindow)
            local = NoiseQuantile(windowValues, peaksInWindow, 20);
        double noiseLevel = noiseFloor;
        if (double(noiseFloor) * noiseFloor < global * local)
            noiseLevel = std::sqrt(global * local);
        // The factor 4 turns slopes per point into drops over four points, the span of the noise
        // values. Slopes of 15 and 15 at noise level 20 give 120 / 120 = 1. A positive noiseFloor
        // keeps the divisor above zero.
        ratios[k] = float((leftSlope + rightSlope) * 4.0 / (noiseLevel * 6.0));
    }
}

// For a Gaussian, -2 ln(y / height) equals dx * dx / sigma^2, so the ratio of the two sums yields
// sigma squared. A point at dx = 2 with y / height = 0.6065 adds 4 to S and about 1 to T, giving
// sigma 2. Returns -1 when no usable point remains.
float EstimatePeakSigma(const float *xs, const float *ys, int count, float centre, float height)
{
    if (std::fabs(height) < 0.001f || count <= 1)
        return -1.0f;
    float S = 0, T = 0;
    for (int i = 0; i < count; ++i) {
        const float dx = xs[i] - centre;
        const float r = ys[i] / height;
        // Points left of the centre and at or above the height carry no width.
        if (dx <= 0 || r >= 1.0f || r <= 0.00001f)
            continue;
        S += dx * dx;
        T += -2.0f * std::log(r);
    }
    if (T < 0.001f)
        return -1.0f;
    return std::sqrt(S / T);
}

// Of two peaks within distance the lower one goes, and on equal heights the earlier one. A marked
// peak still removes its lower neighbours: at 0, 5, 10 with heights 10, 8, 6 and distance 5, only
// the first stays. Positions must ascend, since the inner loop stops at the first one too far
// away.
void RemoveClosePeaks(std::vector<int> &positions, std::vector<int> &heights, int distance)
{
    const size_t count = std::min(positions.size(), heights.size());
    std::vector<char> marked(count, 0);
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = i + 1; j < count && positions[j] - positions[i] <= distance; ++j) {
            if (heights[j] >= heights[i]) {
                marked[i] = 1;
                break;
            }
            marked[j] = 1;
        }
    }
    KeepPeaksIf(positions, heights, count, [&](size_t k) { return !marked[k]; });
}

float MinimumPeakScore(int analysisType)
{
    return IsAnalysisType(analysisType, En_AnalysisType::FragmentAnimal) || IsAnalysisType(analysisType, En_AnalysisType::HID)
               ? kFragmentMinimumScore
               : 0.05f;
}

// Both ends of lo..hi are included. positions must ascend and values must be at least as long.
void CopyNoiseWindow(std::span<const int> positions, std::span<const int> values, int lo, int hi,
                     std::vector<int> &window)
{
    const auto from = std::lower_bound(positions.begin(), positions.end(), lo);
    const auto to = std::max(from, std::upper_bound(from, positions.end(), hi));
    window.assign(values.begin() + (from - positions.begin()), values.begin() + (to - positions.begin()));
}

// Returns the element that would stand at index k after sorting, and leaves values reordered. k is
// clamped, but values must not be empty. Throughout the rounds k stays within [lo, hi), so the
// final nth_element on that range finds it, also when the rounds run out.
int SelectAscending(std::vector<int> &values, int k)
{
    const int n = int(values.size());
    k = std::clamp(k, 0, n - 1);
    int *a = values.data();
    int lo = 0, hi = n;
    // Quickselect with branch-free partitions (noise values are in random
    // order, where the branches of a partition mispredict half the time):
    // first the values below the pivot, then those equal to it.
    for (int round = 0; hi - lo > 24 && round < 64; ++round) {
        const int x = a[lo], y = a[lo + (hi - lo) / 2], z = a[hi - 1];
        const int pivot = std::max(std::min(x, y), std::min(std::max(x, y), z));
        int below = lo;
        for (int i = lo; i < hi; ++i) {
            const int v = a[i];
            a[i] = a[below];
            a[below] = v;
            below += v < pivot;
        }
        if (k < below) {
            hi = below;
            continue;
        }
        // Taking out the pivot's equals guarantees progress: when the pivot is the smallest value,
        // below equals lo and the first partition has narrowed nothing.
        int equal = below;
        for (int i = below; i < hi; ++i) {
            const int v = a[i];
            a[i] = a[equal];
            a[equal] = v;
            equal += v == pivot;
        }
        if (k < equal)
            return pivot;
        lo = equal;
    }
    std::nth_element(a + lo, a + k, a + hi);
    return a[k];
}

int PeaksBetween(std::span<const int> positions, bool ascending, int lo, int hi)
{
    if (ascending) {
        const auto from = std::lower_bound(positions.begin(), positions.end(), lo);
        return hi < lo ? 0 : int(std::upper_bound(from, positions.end(), hi) - from);
    }
    int peaks = 0;
    for (int p : positions) {
        if (p >= lo && p <= hi)
            ++peaks;
    }
    return peaks;
}

// Sorts the caller's values in place. The index is truncated: 10 values at 25 percent give 2, the
// third smallest, and 100 percent gives 10, which is clamped to 9.
float GetPercentile(std::span<float> values, float percent)
{
    if (values.empty())
        return 0.0f;
    std::sort(values.begin(), values.end());
    const int index = int(percent * 0.01f * float(values.size()));
    return values[size_t(std::clamp(index, 0, int(values.size()) - 1))];
}

// Picks the same element as GetPercentile without a full sort; the caller's values are left partly
// reordered.
float SelectPercentile(std::span<float> values, float percent)
{
    if (values.empty())
        return 0.0f;
    const int index = int(percent * 0.01f * float(values.size()));
    const auto at = values.begin() + std::clamp(index, 0, int(values.size()) - 1);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}
