/*
 * Derives a marker's points per bp, repeat length, repeat spacing and shoulder side from the
 * distances and heights of the peaks that samples show in one dye within a position range. The
 * estimators filter peaks with PeaksInRange, pool the values of the samples and pick the candidate
 * that fits best or occurs most. EstimateRepeatUnit needs a positive number of points per bp, such
 * as EstimateBasePairUnit finds, and CollectNeighbourRatios fills the summary that
 * ChooseShoulderSide judges.
 */
#include "panels/markers/RepeatEstimation.h"

#include "model/base/PointerArray.h"
#include "model/base/PeakSites.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int Gcd(int a, int b)
{
    // Euclid's algorithm: Gcd(6, 4) goes through (4, 2) to (2, 0) and returns 2; with b = 0 the
    // result is a.
    while (b > 0) {
        const int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

namespace {

std::vector<const St_AllelePeak *> PeaksInRange(const std::vector<const St_AllelePeak *> &peaks, int dye,
                                                int first, int last, bool inclusive, float minScore,
                                                bool useScore)
{
    std::vector<const St_AllelePeak *> selected;
    for (const St_AllelePeak *peak : peaks) {
        if (peak->Dye != dye)
            continue;
        const bool inside = inclusive ? (peak->Position >= first && peak->Position <= last)
                                      : (peak->Position > first && peak->Position < last);
        if (inside && (!useScore || peak->Score > minScore))
            selected.push_back(peak);
    }
    return selected;
}

// Distances of every peak to the first tallest one.
void AddDistancesToTallest(const std::vector<const St_AllelePeak *> &peaks, std::vector<int> &distances)
{
    if (peaks.size() < 2)
        return;
    const St_AllelePeak *tallest = peaks.front();
    for (const St_AllelePeak *peak : peaks)
        if (peak->Height > tallest->Height)
            tallest = peak;
    for (const St_AllelePeak *peak : peaks)
        if (peak != tallest)
            distances.push_back(std::abs(peak->Position - tallest->Position));
}

} // namespace

float EstimateBasePairUnit(const std::vector<St_MarkerSample> &samples, int first, int last, int dye)
{
    if (last < first)
        return -1.0f;
    std::vector<int> distances;
    for (const St_MarkerSample &sample : samples) {
        if (sample.AllelePeaks.size() <= 1)
            continue;
        std::vector<int> found;
        AddDistancesToTallest(PeaksInRange(sample.AllelePeaks, dye, first, last, false, 0.0f, false), found);
        // Two peaks on one point tell nothing about the spacing.
        for (int d : found)
            if (d > 0)
                distances.push_back(d);
    }
    if (distances.empty())
        return -1.0f;
    float best = -1.0f;
    float bestError = 100000.0f;
    for (int r = 0; r <= 40; ++r) {
        const float p = 8.0f + 0.1f * static_cast<float>(r);
        float sum = 0.0f;
        for (int d : distances) {
            const float distance = static_cast<float>(d);
            // k is the nearest whole number of units and g the whole points left over. For d = 40,
            // p = 10 gives k = 4, g = 0 and no error; p = 9 gives k = 4, g = 4 and e = (4 * 4 / 9)
            // / 40, about 0.044.
            const int k = TruncToInt32(distance / p + 0.5f);
            const int g = std::abs(TruncToInt32(distance - static_cast<float>(k) * p));
            const float e = (static_cast<float>(g) * static_cast<float>(k) / p) / distance;
            sum += e * e;
        }
        const float error = sum / static_cast<float>(distances.size());
        // Equal errors go to the larger unit, because p rises.
        if (error <= bestError) {
            bestError = error;
            best = p;
        }
    }
    return best;
}

int EstimateRepeatUnit(const std::vector<St_MarkerSample> &samples, int first, int last, int dye, float unit)
{
    if (last < first || unit <= 0.0f)
        return -1;
    std::vector<int> steps;
    for (const St_MarkerSample &sample : samples) {
        const std::vector<const St_AllelePeak *> peaks =
            PeaksInRange(sample.AcceptedPeaks, dye, first, last, false, 5.0f, true);
        for (size_t k = 1; k < peaks.size(); ++k) {
            const int step = TruncToInt32(
                static_cast<float>(std::abs(peaks[k]->Position - peaks[k - 1]->Position)) / unit + 0.5f);
            if (step > 0)
                steps.push_back(step);
        }
    }
    if (steps.empty())
        return -1;
    const int n = static_cast<int>(steps.size());
    const int longest = *std::max_element(steps.begin(), steps.end());
    // Only steps of 2 to 6 compete as repeat length. Longer ones get no slot but still enlarge n,
    // and with it the number of steps needed for the 5 percent below.
    const int f = std::min(longest, 6);
    std::vector<int> counts(size_t(f) + 1, 0);
    for (int step : steps)
        if (step <= f)
            ++counts[size_t(step)];
    if (f <= 1)
        return 1;
    int result = 2;
    for (int s = 3; s <= f; ++s)
        if (counts[size_t(s)] > counts[size_t(result)])
            result = s;
    // Reduces the most frequent step to a divisor it shares with other steps that make up at least
    // 5 percent: steps 4, 4, 2 first give 4, then Gcd(2, 4) makes it 2. A step without a common
    // divisor, such as 3 beside 4, is ignored.
    for (int s = 2; s <= f; ++s) {
        if (s == result || counts[size_t(s)] * 100 / n < 5)
            continue;
        const int g = Gcd(s, result);
        if (g != 1)
            result = g;
    }
    return result;
}

int EstimateRepeatSpacing(const std::vector<St_MarkerSample> &samples, int first, int last, int dye)
{
    if (last < first)
        return -1;
    std::vector<int> distances;
    for (const St_MarkerSample &sample : samples)
        AddDistancesToTallest(PeaksInRange(sample.AcceptedPeaks, dye, first, last, true, 0.0f, false), distances);
    if (distances.empty())
        return -1;
    const int largest = *std::max_element(distances.begin(), distances.end());
    std::vector<int> histogram(size_t(largest) + 1, 0);
    // Each distance also votes for its fractions, since a peak may lie several repeats away from
    // the tallest. Distances 40 and 80 give slots 20 and 40 two votes each, and the >= below picks
    // the larger, 40. If the largest distance is below 14, nothing is counted and the search finds
    // no slot, which gives 0.
    const int divisors = largest / 7;
    for (int d : distances)
        for (int l = 1; l < divisors; ++l)
            ++histogram[size_t(d / l)];
    int bestCount = 0, bestSlot = 0;
    for (int slot = 14; slot <= largest; ++slot) {
        if (histogram[size_t(slot)] >= bestCount) {
            bestCount = histogram[size_t(slot)];
            bestSlot = slot;
        }
    }
    return bestSlot;
}

void DeconvolvePeakHeights(const float *positions, float *heights, int count, float sigma, bool cutOffWeights)
{
    // The negated comparison makes a NaN sigma return too; a single peak has no neighbour to
    // subtract.
    if (count <= 1 || !(sigma > 0.0f))
        return;
    const std::vector<float> original(heights, heights + count);
    std::vector<float> weights(size_t(count - 1), 0.0f);
    for (int i = 0; i + 1 < count; ++i) {
        const float d = static_cast<float>(TruncToInt32(positions[i + 1] - positions[i]));
        // The weight is the share of one peak's height at the other's centre: 10 points apart at
        // sigma 5 gives exponent 2 and a weight of about 0.135, used in both directions.
        const float exponent = d * d / (2.0f * sigma * sigma);
        weights[size_t(i)] = cutOffWeights && exponent >= 50.0f ? 0.0f : std::exp(-exponent);
    }
    // Solves the coupled heights by repeated sweeps. Each starts from the original heights but
    // subtracts neighbours already updated in the same sweep. The number of sweeps depends on
    // count alone, 5 for up to 9 peaks, without a test for convergence.
    const int sweeps = count / 10 + 5;
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        heights[0] = original[0] - weights[0] * heights[1];
        for (int i = 1; i <= count - 2; ++i)
            heights[i] = original[size_t(i)] -
                         (weights[size_t(i)] * heights[i + 1] + weights[size_t(i - 1)] * heights[i - 1]);
        heights[count - 1] = original[size_t(count - 1)] - weights[size_t(count - 2)] * heights[count - 2];
    }
}

namespace {

void StoreStatistics(std::vector<float> values, float &mean, float &deviation, float &median)
{
    if (values.empty())
        return;
    const size_t n = values.size();
    std::sort(values.begin(), values.end());
    median = values[n * 50 / 100];
    float sum = 0.0f;
    for (float v : values)
        sum += v;
    mean = sum / static_cast<float>(n);
    float squares = 0.0f;
    for (float v : values)
        squares += (v - mean) * (v - mean);
    deviation = std::sqrt(squares / static_cast<float>(n));
}

} // namespace

bool CollectNeighbourRatios(const std::vector<St_MarkerSample> &samples, int first, int last,
                            St_NeighbourRatioSummary &summary, float unit, int dye)
{
    summary = St_NeighbourRatioSummary();
    // A neighbour counts for an offset when its distance is close to a multiple of the unit. For
    // unit 10 the remainder must be at least 7 or at most 3: 19 points pass as offset 2, 15 points
    // do not.
    const int lowRem = TruncToInt32(unit - 3.0f);
    const float highRem = static_cast<float>(TruncToInt32(unit + 3.0f));
    const int groupDistance = TruncToInt32((unit + 1.0f) * 6.0f);
    const int whole = TruncToInt32(unit);
    ClPointerArray<St_RatioStat> stats;
    for (const St_MarkerSample &sample : samples) {
        const std::vector<const St_AllelePeak *> peaks =
            PeaksInRange(sample.DetectedPeaks, dye, first, last, false, 1.0f, true);
        const int n = static_cast<int>(peaks.size());
        // whole is the divisor of the remainder below, so a unit under 1 must not get past here.
        if (n == 0 || whole <= 0)
            continue;
        std::vector<int> mains;
        for (int k = 0; k < n; ++k) {
            // Measures from the group's best peak so far, not from its first, so a group can reach
            // further as better peaks replace it. For unit 10 the distance is 66 points, just past
            // the sixth offset.
            if (!mains.empty() && std::abs(peaks[size_t(k)]->Position - peaks[size_t(mains.back())]->Position) <
                                      groupDistance) {
                if (peaks[size_t(k)]->Score > peaks[size_t(mains.back())]->Score)
                    mains.back() = k;
            } else {
                mains.push_back(k);
            }
        }
        std::vector<float> positions(static_cast<size_t>(n)), heights(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            positions[size_t(k)] = static_cast<float>(peaks[size_t(k)]->Position);
            heights[size_t(k)] = static_cast<float>(peaks[size_t(k)]->Height);
        }
        DeconvolvePeakHeights(positions.data(), heights.data(), n, sample.TypicalPeakWidth);
        for (int m : mains) {
            // Ratios start at 0 and stay there when an offset has no neighbour, so missing
            // neighbours pull the statistics down.
            St_RatioStat *stat = stats.New();
            const float main = heights[size_t(m)];
            auto store = [&](int j, float *ratios) {
                const int v = std::abs(peaks[size_t(j)]->Position - peaks[size_t(m)]->Position);
                const int k = TruncToInt32(static_cast<float>(v) / unit + 0.5f);
                // Ends the walk on this side, as the next peaks of a list ordered by position lie
                // farther out. Where two peaks fall on the same offset, the outer one overwrites
                // the inner.
                if (k > 6)
                    return false;
                const int w = v % whole;
                if (k >= 1 && (w >= lowRem || highRem - unit >= static_cast<float>(w)))
                    ratios[k - 1] = heights[size_t(j)] / main;
                return true;
            };
            for (int j = m - 1; j >= 0 && store(j, stat->Left); --j) {
            }
            for (int j = m + 1; j < n && store(j, stat->Right); ++j) {
            }
        }
    }
    for (int k = 0; k < 6; ++k) {
        std::vector<float> left, right;
        for (const St_RatioStat *stat : stats.GetVector()) {
            left.push_back(stat->Left[k]);
            right.push_back(stat->Right[k]);
        }
        StoreStatistics(left, summary.LeftMean[k], summary.LeftDeviation[k], summary.LeftMedian[k]);
        StoreStatistics(right, summary.RightMean[k], summary.RightDeviation[k], summary.RightMedian[k]);
    }
    return true;
}

int ChooseShoulderSide(const St_NeighbourRatioSummary &summary)
{
    // A side counts when its median ratio at offset 1 exceeds 0.2 and the spread is small against
    // the mean: mean 0.25 with deviation 0.35 fails, as 0.30 is less. If both sides count, the
    // larger median wins and a tie goes left.
    const bool left = summary.LeftMedian[0] > 0.2f && summary.LeftMean[0] * 1.2f > summary.LeftDeviation[0];
    const bool right = summary.RightMedian[0] > 0.2f && summary.RightMean[0] * 1.2f > summary.RightDeviation[0];
    if (right && (!left || summary.LeftMedian[0] < summary.RightMedian[0]))
        return 2;
    return left ? 1 : 0;
}
