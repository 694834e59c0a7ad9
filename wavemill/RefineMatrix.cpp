/*
 * Estimates how much of each channel's signal shows up in the other channels and removes that
 * share from the traces in place. The exported function at the end picks tall peaks where one
 * channel dominates, thins them by distance, height and score, and compares the rise of each other
 * channel on both flanks with the peak's own drop. The ratios fill a leakage matrix whose row is
 * the channel owning the peaks and whose column is the channel receiving the share. Entries can
 * then be cleared by an order check and a roughness check, and both read the traces before they
 * are changed. What is left is inverted into factors for a scan-by-scan unmixing, the last step
 * and the only one that writes to the channels.
 */
#include "wavemill/RefineMatrix.h"

#include "wavemill/Matrix.h"
#include "platform/cpu/WideVectors.h"
#include "wavemill/ExportGuard.h"
#include "wavemill/Findpeak.h"
#include "wavemill/Toolfuncs.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wavemill {

// Sorts in place by insertion over shrinking gaps; descending order is the ascending result
// reversed. A count of 0 or 1 gives a first gap of 0, so no pass runs.
void ShellSort(int32_t *values, int count, bool ascending)
{
    // A count of 10 gives the gaps 5, 2 and 1. The pass with gap 1 is a plain insertion sort, so
    // the result is ordered whatever the wider passes left.
    for (int gap = count / 2; gap >= 1; gap /= 2) {
        for (int i = gap; i < count; ++i) {
            const int32_t value = values[i];
            int j = i;
            for (; j >= gap && values[j - gap] > value; j -= gap)
                values[j] = values[j - gap];
            values[j] = value;
        }
    }
    if (!ascending)
        std::reverse(values, values + count);
}

namespace {

// Scans s of [first, last) where t[s] rises above both scans two away and each
// of those above the scan two further out; after a hit the next two scans are
// skipped. Each hit adds its rise |t[s] - t[s-4]| + |t[s] - t[s+4]| and its scan.
void FindSteepTops(const int32_t *t, int first, int last, ClWorkArray<int32_t> &samples,
                   ClWorkArray<int32_t> &positions)
{
    // Reads four scans to either side of s, so callers must keep first at 4 or more and last at
    // least 4 below the end of t.
    auto hit = [&](int s) {
        samples.push_back(std::abs(t[s] - t[s - 4]) + std::abs(t[s] - t[s + 4]));
        positions.push_back(s);
    };
    int s = first;
    // Carries the skip over block borders: a hit at the last scan of a block, s + 7, sets next to
    // s + 10, which rules out the first two scans of the following block.
    int next = first; // the first scan a hit may be at
#if defined(__SSE2__)
    for (; s + 8 <= last; s += 8) {
        auto tops = [&](int at) {
            auto load = [&](int o) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + at + o)); };
            const __m128i c = load(0), l2 = load(-2), r2 = load(2);
            const __m128i m = _mm_and_si128(_mm_and_si128(_mm_cmplt_epi32(l2, c), _mm_cmpgt_epi32(c, r2)),
                                            _mm_and_si128(_mm_cmplt_epi32(load(-4), l2), _mm_cmplt_epi32(load(4), r2)));
            return _mm_movemask_ps(_mm_castsi128_ps(m));
        };
        // Bit b stands for scan s + b: the first four lanes give bits 0 to 3, the next four bits 4
        // to 7. Taking the lowest set bit first visits the tops in scan order, which the skip rule
        // and the ascending positions depend on.
        unsigned bits = static_cast<unsigned>(tops(s) | (tops(s + 4) << 4));
        while (bits != 0) {
            const int at = s + std::countr_zero(bits);
            bits &= bits - 1;
            if (at >= next) {
                hit(at);
                next = at + 3;
            }
        }
    }
#endif
    // Starts no earlier than next, so a skip begun by the last vector hit still holds here. On a
    // hit, s += 2 and the loop's own step add up to the same three scans.
    for (s = std::max(s, next); s < last; ++s) {
        if (t[s - 2] < t[s] && t[s] > t[s + 2] && t[s - 4] < t[s - 2] && t[s + 4] < t[s + 2]) {
            hit(s);
            s += 2;
        }
    }
}

// Steepest fall (t[p] - t[m]) / |p - m| from the top p over the scans m from
// p + step * 2 to limit (inclusive, step -1 or +1): the first m of the largest
// positive slope in that order, or none (slope 0) when nothing lies below.
float SteepestFlank(const int32_t *t, int p, int step, int limit, int &at)
{
    // Candidate i lies 2 + i scans from p. With p = 200, step -1 and limit 100 that makes 200 - 2
    // - 100 + 1 = 99 candidates, at distances 2 to 100. A neighbour peak close by can make the
    // count zero or negative.
    const int count = step < 0 ? p - 2 - limit + 1 : limit - (p + 2) + 1;
    if (count <= 0)
        return 0.0f;
    // Up to 99 candidates (the limits lie at most 100 scans away).
    constexpr int kMax = 128;
    alignas(16) float slopes[kMax];
    const int stored = std::min(count, kMax);
    int i = 0;
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi32(t[p]);
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    for (; i + 4 <= stored; i += 4) {
        const __m128i distance = _mm_add_epi32(_mm_set1_epi32(2 + i), lane);
        __m128i values;
        // For i = 0 this loads t[p-5 .. p-2] and turns it round, so lane 0 holds t[p-2], the
        // candidate at distance 2. The lowest scan read is never below limit, because i + 4 <=
        // stored.
        if (step < 0) {
            // t[p-2-i-3 .. p-2-i], reversed into candidate order.
            values = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + p - 2 - i - 3));
            values = _mm_shuffle_epi32(values, _MM_SHUFFLE(0, 1, 2, 3));
        } else {
            values = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + p + 2 + i));
        }
        const __m128 slope = _mm_div_ps(_mm_cvtepi32_ps(_mm_sub_epi32(top, values)), _mm_cvtepi32_ps(distance));
        _mm_store_ps(slopes + i, slope);
    }
#endif
    for (; i < stored; ++i) {
        const int m = p + step * (2 + i);
        slopes[i] = static_cast<float>(t[p] - t[m]) / static_cast<float>(2 + i);
    }
    // A fall is positive exactly when its difference is, so the first
    // candidate of the largest slope, when that is positive, is the one a
    // running maximum from 0 that tests the difference picks.
    float best = 0.0f;
    int bestIndex = -1;
#if defined(__SSE2__)
    // Fills up the last vector so that no unset slot is compared: 99 slopes are padded to 100. The
    // zeros cannot win, since only a largest slope above 0 is accepted.
    const int padded = (stored + 3) & ~3;
    for (i = stored; i < padded; ++i)
        slopes[i] = 0.0f;
    __m128 largest = _mm_setzero_ps();
    for (i = 0; i < padded; i += 4)
        largest = _mm_max_ps(largest, _mm_load_ps(slopes + i));
    // After both shuffles all four lanes hold the overall maximum, which the equality search below
    // needs in each lane.
    largest = _mm_max_ps(largest, _mm_shuffle_ps(largest, largest, _MM_SHUFFLE(1, 0, 3, 2)));
    largest = _mm_max_ps(largest, _mm_shuffle_ps(largest, largest, _MM_SHUFFLE(2, 3, 0, 1)));
    if (_mm_cvtss_f32(largest) > 0.0f) {
        best = _mm_cvtss_f32(largest);
        for (i = 0; i < padded; i += 4) {
            const int equal = _mm_movemask_ps(_mm_cmpeq_ps(_mm_load_ps(slopes + i), largest));
            if (equal != 0) {
                // The lowest set bit is the candidate nearest to p, which keeps the first of
                // several equal slopes.
                bestIndex = i + std::countr_zero(static_cast<unsigned>(equal));
                break;
            }
        }
    }
#else
    for (i = 0; i < stored; ++i)
        if (slopes[i] > best) {
            best = slopes[i];
            bestIndex = i;
        }
#endif
    // Candidates beyond the slope buffer are tested one by one; the strict comparison lets an
    // equal earlier one stand.
    for (i = stored; i < count; ++i) {
        const int m = p + step * (2 + i);
        const float slope = static_cast<float>(t[p] - t[m]) / static_cast<float>(2 + i);
        if (slope > best) {
            best = slope;
            bestIndex = i;
        }
    }
    // Without a positive slope, at keeps the value the caller put there.
    if (bestIndex >= 0)
        at = p + step * (2 + bestIndex);
    return best;
}

// Element at of values[first .. last-1] in ascending order.
int32_t NthOf(const ClWorkArray<int32_t> &values, int first, int last, int at, ClWorkArray<int32_t> &work)
{
    // Selects on a copy because nth_element reorders its input, while samples must stay in step
    // with positions for the later range lookups. The rank at counts from 0 and must be below last
    // - first.
    work.assign(values.begin() + first, values.begin() + last);
    std::nth_element(work.begin(), work.begin() + at, work.end());
    return work[at];
}

} // namespace

// A peak's score is the sum of its steepest falls on both sides, times 4, over 6 times the noise
// around it. Slopes of 30 and 20 at noise 10 give 50 * 4 / 60, about 3.3. starts and ends receive
// the scans where those falls were steepest.
void ScoreChannelPeaks(const int32_t *t, int n, int from, int to, const PeakList &peaks, int noiseWindow,
                       ClWorkArray<float> &scores, ClWorkArray<int32_t> &starts, ClWorkArray<int32_t> &ends)
{
    const int count = peaks.Count();
    // These presets stand when no noise sample is found at all. A score of 1 with a width of 0
    // then fails the export's test, so that channel loses all its peaks.
    scores.assign(static_cast<size_t>(count), 1.0f);
    starts.assign(static_cast<size_t>(count), 0);
    ends.assign(static_cast<size_t>(count), 0);
    from = std::max(from, 0);
    to = std::min(to, n - 1);
    ClWorkArray<int32_t> samples;
    ClWorkArray<int32_t> positions;
    FindSteepTops(t, from + 4, to - 4, samples, positions);
    // Falls back to plain one-scan maxima when no steep top exists. The factor 4 brings
    // differences over one scan to the scale of the four-scan differences that FindSteepTops
    // records.
    if (samples.empty()) {
        for (int s = from + 1; s < to - 1; ++s) {
            if (t[s - 1] < t[s] && t[s] > t[s + 1]) {
                samples.push_back(4 * (std::abs(t[s] - t[s - 1]) + std::abs(t[s] - t[s + 1])));
                positions.push_back(s);
            }
        }
    }
    if (samples.empty())
        return;
    // Only single ranks of the noise samples are needed: a selection gives the
    // element a full sort would put there.
    ClWorkArray<int32_t> work;
    // Noise stays at 10 unless there are at least three samples per peak. The rank leaves out as
    // many samples as there are peaks: 100 samples and 20 peaks give 80 * 30 / 100 = 24, the 25th
    // smallest.
    double globalNoise = 10.0;
    if (samples.Count() >= 3 * count)
        globalNoise = NthOf(samples, 0, samples.Count(), (samples.Count() - count) * 30 / 100, work);
    for (int i = 0; i < count; ++i) {
        const int p = peaks[i].scan;
        // The search stops 100 scans away or 3 scans short of the neighbouring peak, whichever
        // comes first, so the flank of one peak is not measured on the next.
        const int leftLimit = i == 0 ? std::max(from, p - 100) : std::max(peaks[i - 1].scan + 3, p - 100);
        const int rightLimit = i == count - 1 ? std::min(to, p + 100) : std::min(peaks[i + 1].scan - 3, p + 100);
        // Defaults for a side with no fall; SteepestFlank overwrites them only when it finds one.
        int start = p - 4, end = p + 4;
        const float bestLeft = SteepestFlank(t, p, -1, leftLimit, start);
        const float bestRight = SteepestFlank(t, p, 1, rightLimit, end);
        starts[i] = start;
        ends[i] = end;
        const int lo = std::max(0, p - noiseWindow);
        const int hi = std::min(to, p + noiseWindow);
        // Binary search works because both loops that collect samples push their positions in
        // ascending scan order. The range found includes both lo and hi.
        const int first = static_cast<int>(std::lower_bound(positions.begin(), positions.end(), lo) - positions.begin());
        const int last = static_cast<int>(std::upper_bound(positions.begin() + first, positions.end(), hi) - positions.begin());
        const int localCount = std::max(0, last - first);
        int peaksInRange = 0;
        for (const St_RefinePeak &peak : peaks)
            if (peak.scan >= lo && peak.scan <= hi)
                ++peaksInRange;
        double localNoise = 10.0;
        // Having more than twice as many samples as peaks also keeps the range non-empty and the
        // rank inside it. With 20 samples and 4 peaks the rank is 16 * 20 / 100 = 3, the fourth
        // smallest.
        if (2 * peaksInRange < localCount)
            localNoise = NthOf(samples, first, last, (localCount - peaksInRange) * 20 / 100, work);
        const double product = globalNoise * localNoise;
        // The geometric mean of both noise levels, with a floor of 10: 40 and 10 give 20, while 5
        // and 10 have a product of only 50 and give 10. The floor also keeps the division below
        // from reaching zero.
        const double noise = product > 100.0 ? std::sqrt(product) : 10.0;
        scores[i] = static_cast<float>((bestLeft + bestRight) * 4.0 / (noise * 6.0));
    }
}

// Removes peaks until neighbours are at least 2 * half scans apart, dropping the lower of a close
// pair. Peaks must be in ascending scan order. With half 5, peaks at 100, 106 and 112 of heights
// 500, 300 and 400 lose only the middle one, as 100 and 112 are then 12 apart.
void MergeClosePeaks(PeakList &peaks, int half)
{
    int i = 0;
    while (i < peaks.Count()) {
        int partner = -1;
        if (i > 0 && peaks[i].scan - peaks[i - 1].scan < 2 * half)
            partner = i - 1;
        else if (i + 1 < peaks.Count() && peaks[i + 1].scan - peaks[i].scan < 2 * half)
            partner = i + 1;
        if (partner < 0) {
            ++i;
            continue;
        }
        // On equal heights peak i goes, not its partner. One peak goes per round and i only moves
        // on past a peak without a close neighbour, so the loop ends.
        const int removed = peaks[partner].height < peaks[i].height ? partner : i;
        peaks.erase(peaks.begin() + removed);
        // Only the neighbours of the removed peak can have become a close pair.
        i = std::max(0, std::min(i, removed) - 2);
    }
    for (St_RefinePeak &p : peaks)
        p.gapBefore = p.gapAfter = half;
}

// A peak exactly at the minimum height stays.
void SelectStrongPeaks(PeakList &peaks, int32_t minimumHeight)
{
    std::erase_if(peaks, [&](const St_RefinePeak &p) { return p.height < minimumHeight; });
}

// Stores how far the trace falls from the peak to half a window on each side, clamped to the trace
// ends. A peak at scan 0 therefore gets a left drop of 0, which MeasureCrossTalk turns into an
// invalid ratio.
void MeasurePeakDrops(const float *v, int n, PeakList &peaks, int window)
{
    for (St_RefinePeak &p : peaks) {
        p.leftDrop = v[p.scan] - v[std::max(0, p.scan - window / 2)];
        p.rightDrop = v[p.scan] - v[std::min(n - 1, p.scan + window / 2)];
    }
}

// For each peak, divides the rise of channel u on each flank by the peak's own drop there.
// MeasurePeakDrops must have run first with a window whose half equals half, or the two
// differences span different distances. The peak list must not be empty, since a reference height
// is read from it.
void MeasureCrossTalk(const float *u, int n, const PeakList &peaks, int half, ClWorkArray<float> &left,
                      ClWorkArray<float> &right)
{
    // Lies far outside the accepted range of -1 to 0.99, so callers can tell it from a real ratio
    // by a simple threshold.
    constexpr float kInvalid = -1000.0f;
    const int count = peaks.Count();
    left.assign(static_cast<size_t>(count), kInvalid);
    right.assign(static_cast<size_t>(count), kInvalid);
    ClWorkArray<int32_t> heights;
    for (const St_RefinePeak &p : peaks)
        heights.push_back(p.height);
    std::sort(heights.begin(), heights.end());
    // Picks the rank of the reference height: five from the top, but no higher than 70 percent of
    // the way up. With 25 peaks that is min(20, 17) = 17, with 6 peaks it is 1, and with 4 peaks
    // the middle rank 2.
    int at = count - 5;
    if (at < 0)
        at = TruncInt(0.5 * count);
    else
        at = std::min(at, TruncInt(0.7 * count));
    const int32_t reference = heights[at] / 3;
    for (int i = 0; i < count; ++i) {
        const St_RefinePeak &p = peaks[i];
        const int s = p.scan;
        const float riseLeft = u[s] - u[std::max(0, s - half)];
        const float riseRight = u[s] - u[std::min(n - 1, s + half)];
        // A flat flank would divide by almost zero. For the others, a rise of 10 against a drop of
        // 50 gives a ratio of 0.2.
        float l = std::fabs(p.leftDrop) < 0.00001f ? kInvalid : riseLeft / p.leftDrop;
        float r = std::fabs(p.rightDrop) < 0.00001f ? kInvalid : riseRight / p.rightDrop;
        if (l > 0.99f || l < -1.0f)
            l = kInvalid;
        if (r > 0.99f || r < -1.0f)
            r = kInvalid;
        // If u does not rise by at least 1 on both flanks, it has no bump under this peak. The
        // ratios then count only for a peak that reaches the reference and where u is at most a
        // fifth of its height: at height 1000, u = 150 passes and u = 250 does not.
        if ((riseLeft < 1.0f || riseRight < 1.0f) && (p.height < reference || u[s] > p.height / 5))
            l = r = kInvalid;
        left[i] = l;
        right[i] = r;
    }
}

// Removes the value farthest from the mean, works out the mean anew and repeats, count * fraction
// times rounded to the nearest whole number. The variance divides by the number of values kept.
// Empty input gives 0 for both results.
void TrimmedMeanVariance(const float *values, int count, float fraction, double &variance, double &mean)
{
    mean = 0.0;
    variance = 0.0;
    if (count <= 0)
        return;
    // The values left, in their order, with the running sum after each: once
    // one is left out, the sums before it stand and only the rest is added
    // again, the same additions in the same order as a full pass. Only the
    // mean steers the rounds, so the squares are summed once, for the values
    // the last mean was worked out from.
    ClWorkArray<float> kept(values, values + count);
    ClWorkArray<double> running(static_cast<size_t>(count));
    auto sumFrom = [&](int from) {
        // Removing index 4 leaves running[0 .. 3] valid, so the sum resumes from running[3] and
        // adds the shifted values from index 4 on.
        double sum = from > 0 ? running[from - 1] : 0.0;
        for (int i = from; i < kept.Count(); ++i) {
            sum += kept[i];
            running[i] = sum;
        }
        return sum;
    };
    mean = sumFrom(0) / kept.Count();
    // Ten values at fraction 0.3 lose three, three values lose one, and one or two values are left
    // as they are. The loop also stops at one value, so the divisions by the count never meet
    // zero.
    const int rounds = count <= 2 ? 0 : TruncInt(count * fraction + 0.5);
    for (int r = 0; r < rounds && kept.Count() > 1; ++r) {
        int farthest = 0;
        double distance = std::fabs(kept[0] - mean);
        for (int i = 1; i < kept.Count(); ++i) {
            const double d = std::fabs(kept[i] - mean);
            // Among values equally far from the mean, the first one is removed.
            if (d > distance) {
                distance = d;
                farthest = i;
            }
        }
        kept.erase(kept.begin() + farthest);
        mean = sumFrom(farthest) / kept.Count();
    }
    double squares = 0.0;
    for (const float value : kept)
        squares += (value - mean) * (value - mean);
    variance = squares / kept.Count();
}

namespace {

// Median of the ratios when they agree well enough, else 0.
float LeakageEntry(const ClWorkArray<float> &ratios)
{
    if (ratios.empty())
        return 0.0f;
    double variance = 0.0, mean = 0.0;
    TrimmedMeanVariance(ratios.data(), ratios.Count(), 0.3f, variance, mean);
    // The standard deviation must be below half the mean's size: for a mean of 0.2, a deviation of
    // 0.08 passes and 0.12 does not. Written as a negation so that a NaN also ends in 0.
    if (!(std::fabs(mean) * 0.5 > std::sqrt(variance)))
        return 0.0f;
    // Taken over the whole list, including the values trimmed for the agreement test above.
    return SegmentQuantile(ratios.data(), 0, ratios.Count(), 0.5f);
}

// Averages the results of both flanks if they agree, else gives 0. Unless both exceed 0.1 they may
// differ by up to 0.1, so 0.05 and 0.12 give 0.085. Above that the larger may be at most twice the
// smaller, so 0.3 and 0.14 give 0.
float CombinedEntry(float left, float right)
{
    const float combined = (left + right) / 2.0f;
    if (!(left > 0.1f) || !(right > 0.1f))
        return std::fabs(left - right) > 0.1f ? 0.0f : combined;
    return left > 2.0f * right || right > 2.0f * left ? 0.0f : combined;
}

// TruncInt of every value, four at a time while the hardware conversion holds them.
void TruncateTrace(const float *v, int n, int32_t *out)
{
    int z = 0;
#if defined(__SSE2__)
    // The hardware conversion returns this value for NaN and for numbers outside the 32-bit range.
    // A group containing it is converted again one value at a time, so both paths give the same
    // result.
    const __m128i special = _mm_set1_epi32(std::numeric_limits<int32_t>::min());
    for (; z + 4 <= n; z += 4) {
        const __m128i t = _mm_cvttps_epi32(_mm_loadu_ps(v + z));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + z), t);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(t, special)) != 0)
            for (int l = z; l < z + 4; ++l)
                out[l] = TruncInt(v[l]);
    }
#endif
    for (; z < n; ++z)
        out[z] = TruncInt(v[z]);
}

// Change over two scans of channel u, or of u less f times v when corrected. z must be at least 2.
float RoughnessStep(const St_Roughness &r, int z)
{
    if (!r.corrected)
        return std::fabs(r.u[z] - r.u[z - 2]);
    return std::fabs((r.u[z] - r.f * r.v[z]) - (r.u[z - 2] - r.f * r.v[z - 2]));
}

} // namespace

// Both ends are included, and v[lo] is read even before any range test. A NaN after v[lo] is
// passed over, while a NaN at v[lo] itself stays the result.
float LowestOf(const float *v, int lo, int hi)
{
    float lowest = v[lo];
    int z = lo + 1;
#if defined(__SSE2__)
    if (z + 4 <= hi + 1) {
        // min_ps keeps its second operand for NaN, so each lane folds as
        // the one-at-a-time search does from v[lo].
        __m128 m = _mm_set1_ps(lowest);
        for (; z + 4 <= hi + 1; z += 4)
            m = _mm_min_ps(_mm_loadu_ps(v + z), m);
        // Folds the four lanes into one, first across the halves and then within them.
        m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
        m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
        lowest = _mm_cvtss_f32(m);
    }
#endif
    for (; z <= hi; ++z)
        lowest = v[z] < lowest ? v[z] : lowest;
    return lowest;
}

// True if another channel is strictly higher than channel k at some scan of lo to hi, both
// included. Equal values do not count, and a range with hi below lo gives false.
bool AnyAbove(float *const *channels, int c, int k, int lo, int hi)
{
    const float *v = channels[k];
    for (int j = 0; j < c; ++j) {
        if (j == k)
            continue;
        const float *u = channels[j];
        int z = lo;
#if defined(__SSE2__)
        __m128 above = _mm_setzero_ps();
        // Gathers the comparisons of the whole range before testing them once, which avoids a
        // branch at each step.
        for (; z + 4 <= hi + 1; z += 4)
            above = _mm_or_ps(above, _mm_cmpgt_ps(_mm_loadu_ps(u + z), _mm_loadu_ps(v + z)));
        if (_mm_movemask_ps(above) != 0)
            return true;
#endif
        for (; z <= hi; ++z)
            if (u[z] > v[z])
                return true;
    }
    return false;
}

#if defined(__SSE2__)
namespace {

// Up to 2 * P sums side by side, two to an SSE2 register: each is a chain of
// dependent additions, so running them together hides their latency without
// changing any sum. Returns the first scan left for the one-at-a-time loop.
template <int P>
int SumRoughnessSideBySide(St_Roughness *items, int count, int start, int n)
{
    constexpr int kItems = 2 * P;
    int z = start + 2;
    // One round reads scans z to z + 7, so shorter traces go entirely to the one-at-a-time loop.
    if (z + 7 >= n)
        return z;
    const __m128 sign = _mm_set1_ps(-0.0f);
    const float *u[kItems], *v[kItems];
    __m128 f[kItems], corrected[kItems], last[kItems];
    for (int i = 0; i < kItems; ++i) {
        // Missing items repeat the last one; their sums are dropped.
        const St_Roughness &r = items[std::min(i, count - 1)];
        u[i] = r.u;
        // An uncorrected item reads u a second time, so its v pointer is not touched; the mask
        // then turns the product into +0.
        v[i] = r.corrected ? r.v : r.u;
        f[i] = _mm_set1_ps(r.f);
        corrected[i] = _mm_castsi128_ps(_mm_set1_epi32(r.corrected ? -1 : 0));
        // g at z - 2 in every lane; the first steps use the fourth.
        last[i] = _mm_set1_ps(r.corrected ? r.u[z - 2] - r.f * r.v[z - 2] : r.u[z - 2]);
    }
    __m128d sums[P];
    // _mm_set_pd takes the high lane first, so item 2p sits in lane 0 and item 2p + 1 in lane 1.
    // Starting from the stored sums continues them rather than replacing them.
    for (int p = 0; p < P; ++p)
        sums[p] = _mm_set_pd(items[std::min(2 * p + 1, count - 1)].sum, items[2 * p].sum);
    // Picks the scans at, at + 2, at + 4 and at + 6, because the measure compares values two scans
    // apart.
    auto even = [](const float *x, int at) {
        return _mm_shuffle_ps(_mm_loadu_ps(x + at), _mm_loadu_ps(x + at + 4), _MM_SHUFFLE(2, 0, 2, 0));
    };
    for (; z + 7 < n; z += 8) {
        __m128 steps[kItems];
        for (int i = 0; i < kItems; ++i) {
            // g = u - f * v, or u itself: u - (+0) is u for every u.
            const __m128 now = _mm_sub_ps(even(u[i], z), _mm_and_ps(corrected[i], _mm_mul_ps(f[i], even(v[i], z))));
            // Builds the predecessors of now: the last lane of the previous round, g(z - 2),
            // followed by g(z), g(z + 2) and g(z + 4). The two shuffles are needed because one can
            // only take two lanes from each source.
            const __m128 turned = _mm_shuffle_ps(last[i], now, _MM_SHUFFLE(0, 0, 3, 3));
            const __m128 before = _mm_shuffle_ps(turned, now, _MM_SHUFFLE(2, 1, 2, 0));
            last[i] = now;
            // Clearing the sign bit gives the absolute value.
            steps[i] = _mm_andnot_ps(sign, _mm_sub_ps(now, before));
        }
        for (int p = 0; p < P; ++p) {
            // Interleaving puts the same step of both items side by side, so each double lane adds
            // its own steps in scan order. Floating-point sums depend on that order, and this one
            // matches the scalar loop.
            const __m128 low = _mm_unpacklo_ps(steps[2 * p], steps[2 * p + 1]);
            const __m128 high = _mm_unpackhi_ps(steps[2 * p], steps[2 * p + 1]);
            sums[p] = _mm_add_pd(sums[p], _mm_cvtps_pd(low));
            sums[p] = _mm_add_pd(sums[p], _mm_cvtps_pd(_mm_movehl_ps(low, low)));
            sums[p] = _mm_add_pd(sums[p], _mm_cvtps_pd(high));
            sums[p] = _mm_add_pd(sums[p], _mm_cvtps_pd(_mm_movehl_ps(high, high)));
        }
    }
    for (int p = 0; p < P; ++p) {
        alignas(16) double lanes[2];
        _mm_store_pd(lanes, sums[p]);
        items[2 * p].sum = lanes[0];
        // With an odd count the last pair's second lane only repeats an item, so it is not written
        // back.
        if (2 * p + 1 < count)
            items[2 * p + 1].sum = lanes[1];
    }
    return z;
}

} // namespace
#endif

// Adds |g(z) - g(z - 2)| to each item's sum for z = start + 2, start + 4 and so on below n, where
// g is the plain or corrected trace. Sums are added to, not reset, and a range too short for one
// step leaves them unchanged.
void SumRoughness(St_Roughness *items, int count, int start, int n)
{
    // Groups of up to eight sums.
    for (int first = 0; first < count; first += 8) {
        St_Roughness *group = items + first;
        const int size = std::min(8, count - first);
        int z = start + 2;
#if defined(__SSE2__)
        // The number of register pairs is the group size halved and rounded up: 5 items take 3
        // pairs. The returned z is shared by the whole group and tells the loop below where to
        // resume.
        switch ((size + 1) / 2) {
        case 1: z = SumRoughnessSideBySide<1>(group, size, start, n); break;
        case 2: z = SumRoughnessSideBySide<2>(group, size, start, n); break;
        case 3: z = SumRoughnessSideBySide<3>(group, size, start, n); break;
        default: z = SumRoughnessSideBySide<4>(group, size, start, n); break;
        }
#endif
        for (int i = 0; i < size; ++i) {
            double sum = group[i].sum;
            for (int at = z; at < n; at += 2)
                sum += RoughnessStep(group[i], at);
            group[i].sum = sum;
        }
    }
}

namespace {

// Channel i of each scan becomes the sum over j, in order and from 0, of
// factor (i, j) times the old channel j: C channels, one vector of scans at a
// time, every new value held until the scan's old ones are all read.
template <int C, class V>
[[gnu::always_inline]] inline void UnmixFixed(float *const *channels, int n, const float *factors)
{
    constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(float));
    float *rows[C];
    for (int j = 0; j < C; ++j)
        rows[j] = channels[j];
    // Repeats each factor across all lanes, so that one multiplication serves a whole vector of
    // scans.
    V f[C * C];
    for (int e = 0; e < C * C; ++e)
        for (int l = 0; l < kLanes; ++l)
            f[e][l] = factors[e];
    int z = 0;
    for (; z + kLanes <= n; z += kLanes) {
        V in[C];
        // memcpy allows rows that are not aligned to the vector size. All inputs are read before
        // the first row is written, since the results go back into the same rows.
        for (int j = 0; j < C; ++j)
            std::memcpy(&in[j], rows[j] + z, sizeof(V));
        for (int i = 0; i < C; ++i) {
            V sum = {};
            for (int j = 0; j < C; ++j)
                sum += f[i * C + j] * in[j];
            std::memcpy(rows[i] + z, &sum, sizeof(V));
        }
    }
    // The scans that do not fill a vector use the same sum in the same order.
    for (; z < n; ++z) {
        float in[C];
        for (int j = 0; j < C; ++j)
            in[j] = rows[j][z];
        for (int i = 0; i < C; ++i) {
            float sum = 0.0f;
            for (int j = 0; j < C; ++j)
                sum += factors[i * C + j] * in[j];
            rows[i][z] = sum;
        }
    }
}

using Float4 = float __attribute__((vector_size(16)));

// Any channel count: block by block of scans, the old values kept, then each
// new channel summed over j in order.
void UnmixBlocks(float *const *channels, int c, int n, const float *factors)
{
    // Works in blocks so that the copy of the old values takes c * 256 floats, however long the
    // trace is.
    constexpr int kBlock = 256;
    ClWorkArray<float> oldBlock(static_cast<size_t>(c) * kBlock);
    float *old = oldBlock.data();
    for (int z0 = 0; z0 < n; z0 += kBlock) {
        const int length = std::min(kBlock, n - z0);
        for (int j = 0; j < c; ++j)
            std::copy_n(channels[j] + z0, length, old + j * kBlock);
        for (int i = 0; i < c; ++i) {
            float *out = channels[i] + z0;
            // The old values are already in the copy, so the output can be cleared and built up by
            // addition.
            std::fill_n(out, length, 0.0f);
            for (int j = 0; j < c; ++j) {
                const float factor = factors[i * c + j];
                const float *in = old + j * kBlock;
                for (int z = 0; z < length; ++z)
                    out[z] += factor * in[z];
            }
        }
    }
}

#if PLEXO_HAS_AVX2_FORMS
using Float8 = float __attribute__((vector_size(32)));

// UnmixFixed is always inlined, so its eight-float vectors are compiled here under the avx2
// target. Returns false, with nothing changed, for channel counts that have no fixed form.
__attribute__((target("avx2"))) bool UnmixAvx2(float *const *channels, int c, int n, const float *factors)
{
    switch (c) {
    case 4:
        UnmixFixed<4, Float8>(channels, n, factors);
        return true;
    case 5:
        UnmixFixed<5, Float8>(channels, n, factors);
        return true;
    default:
        return false;
    }
}
#endif

} // namespace

// Replaces every scan's channel values by factors times the old ones; factors holds c rows of c
// values, row i producing channel i. Channel counts of 4 and 5 have fixed forms, the others go
// through UnmixBlocks.
void UnmixChannels(float *const *channels, int c, int n, const float *factors, bool allowAvx2)
{
#if PLEXO_HAS_AVX2_FORMS
    // The order matters: the processor test must come before the call, because AVX2 instructions
    // fault on a processor without them.
    if (allowAvx2 && ProcessorHasAvx2() && UnmixAvx2(channels, c, n, factors))
        return;
#else
    (void)allowAvx2;
#endif
    switch (c) {
    case 4:
        UnmixFixed<4, Float4>(channels, n, factors);
        return;
    case 5:
        UnmixFixed<5, Float4>(channels, n, factors);
        return;
    default:
        UnmixBlocks(channels, c, n, factors);
    }
}

} // namespace wavemill

using namespace wavemill;

extern "C" {

// Corrects the channels in place and returns 1 when it runs to its end, also when there was
// nothing to correct. start limits which peaks and roughness steps are used, but the correction
// itself covers the trace from scan 0. A dyeOrderCheck of 0 skips both the order check and the
// roughness check.
int32_t WAVEMILL_CALL BXFrag_RefineMatrix(float **channels, int32_t channelCount, int32_t count, int32_t start,
                                          int32_t window, int32_t minHeight, int32_t dyeOrderCheck)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        const int c = channelCount;
        const int n = count;
        if (channels == nullptr || c <= 0 || n <= 0)
            return 1;
        // An odd window loses one scan: 11 gives half 5 and w 10. A negative window counts as 0.
        const int half = std::max(0, window / 2);
        const int w = 2 * half;
        start = std::max(0, start);

        ClWorkArray<PeakList> own(static_cast<size_t>(c));
        ClWorkArray<int32_t> found, tall;
        for (int k = 0; k < c; ++k) {
            const float *v = channels[k];
            // A channel without peaks keeps an empty list, so its row of the matrix stays that of
            // the identity.
            if (!FindLocalPeaks(v, n, found, 1))
                continue;
            // Both tests pass or fail at random along a trace: each candidate is
            // written and kept by a conditional count rather than a branch.
            tall.resize(found.size());
            int tallCount = 0;
            for (int32_t s : found) {
                if (s < start)
                    continue;
                const int lo = std::max(0, s - half), hi = std::min(n - 1, s + half);
                tall[tallCount] = s;
                // A peak must stand at least 30 above the lowest value within half a window, with
                // a negative low counted as 0. A top of 25 beside a low of -10 therefore measures
                // 25 and is dropped. The slot of a dropped scan is overwritten by the next one.
                tallCount += std::fabs(v[s] - std::max(0.0f, LowestOf(v, lo, hi))) < 30.0f ? 0 : 1;
            }
            PeakList &peaks = own[k];
            peaks.resize(static_cast<size_t>(tallCount));
            int kept = 0;
            for (int i = 0; i < tallCount; ++i) {
                const int s = tall[i];
                St_RefinePeak &peak = peaks[kept];
                peak.scan = s;
                peak.height = TruncInt(v[s]);
                peak.gapBefore = peak.gapAfter = half;
                // Keeps the peak only if no other channel is higher within half - 1 scans of it;
                // for half 5 that is s - 4 to s + 4.
                kept += AnyAbove(channels, c, k, std::max(0, s - half + 1), std::min(n - 1, s + half - 1)) ? 0 : 1;
            }
            // Cuts off the slots past the last kept peak, which may still hold a rejected one.
            peaks.resize(static_cast<size_t>(kept));
        }

        ClMatrix<float> leakage(c, c, 0.0f);
        for (int k = 0; k < c; ++k)
            leakage.At(k, k) = 1.0f;
        ClWorkArray<int32_t> integerTrace(static_cast<size_t>(n));
        ClWorkArray<float> scores, leftRatios, rightRatios, validLeft, validRight;
        ClWorkArray<int32_t> starts, ends;
        ClWorkArray<St_Roughness> roughness;
        ClWorkArray<std::pair<int, int>> roughnessOf; // row and channel; row -1 for a plain sum
        ClWorkArray<double> plainRoughness(static_cast<size_t>(c), 0.0);
        ClWorkArray<char> plainQueued(static_cast<size_t>(c), 0);
        for (int k = 0; k < c; ++k) {
            PeakList &peaks = own[k];
            const float *v = channels[k];
            MergeClosePeaks(peaks, half);
            if (peaks.empty())
                continue;
            ClWorkArray<int32_t> heights;
            for (const St_RefinePeak &p : peaks)
                heights.push_back(p.height);
            std::sort(heights.begin(), heights.end());
            // The limit is 70 percent of the middle height, capped at 500, but minHeight overrides
            // the cap. A middle height of 1000 gives 700 and so 500; with minHeight 550 the limit
            // becomes 550.
            int32_t minimum = TruncInt(heights[heights.Count() / 2] * 0.7);
            minimum = std::min(minimum, 500);
            if (minimum < minHeight)
                minimum = minHeight;
            SelectStrongPeaks(peaks, minimum);
            if (peaks.empty())
                continue;
            TruncateTrace(v, n, integerTrace.data());
            ScoreChannelPeaks(integerTrace.data(), n, 0, n - 1, peaks, 250, scores, starts, ends);
            // A score above 5 is enough by itself; one above 0.5 also needs its steepest points
            // more than 5 scans apart. Going backwards keeps the indices still to be visited in
            // step with scores. Afterwards scores, starts and ends no longer line up with peaks.
            for (int i = peaks.Count() - 1; i >= 0; --i)
                if (!(scores[i] > 0.5f && (scores[i] > 5.0f || ends[i] - starts[i] > 5)))
                    peaks.erase(peaks.begin() + i);
            if (peaks.empty())
                continue;
            // Fills the drops that MeasureCrossTalk divides by; w / 2 equals the half passed to
            // it.
            MeasurePeakDrops(v, n, peaks, w);
            for (int j = 0; j < c; ++j) {
                if (j == k)
                    continue;
                MeasureCrossTalk(channels[j], n, peaks, half, leftRatios, rightRatios);
                validLeft.clear();
                validRight.clear();
                for (int i = 0; i < peaks.Count(); ++i) {
                    // Separates real ratios, which are at least -1, from the invalid marker of
                    // -1000.
                    if (leftRatios[i] >= -800.0f)
                        validLeft.push_back(leftRatios[i]);
                    if (rightRatios[i] >= -800.0f)
                        validRight.push_back(rightRatios[i]);
                }
                // Each flank must be consistent across the peaks by itself before the two are
                // compared with each other.
                leakage.At(k, j) = CombinedEntry(LeakageEntry(validLeft), LeakageEntry(validRight));
            }
            if (dyeOrderCheck == 0)
                continue;
            // Leakage must not grow with the distance from the channel; the dye
            // order is the channels' own order.
            bool ordered = true;
            // x is the distance from k, compared with the entry one step nearer on the same side.
            // With 4 channels and k = 1, only x = 2 runs, and it compares the entries for channels
            // 3 and 2.
            for (int x = 2; !(k - x < 0 && k + x >= c) && ordered; ++x) {
                if (k - x >= 0) {
                    const float nearer = leakage.At(k, k - x + 1), farther = leakage.At(k, k - x);
                    // Entries below 0.01, negative ones included, take no part. Otherwise 0.05
                    // next to the channel and 0.12 one further out break the order.
                    if (nearer >= 0.01f && farther >= 0.01f && nearer < farther)
                        ordered = false;
                }
                if (k + x < c) {
                    const float nearer = leakage.At(k, k + x - 1), farther = leakage.At(k, k + x);
                    if (nearer >= 0.01f && farther >= 0.01f && nearer < farther)
                        ordered = false;
                }
            }
            // A correction that makes channel j rougher is dropped: its roughness
            // sum is queued, with channel j's plain one the first time, and all
            // are worked out together below (each row's check reads only its own
            // entries).
            for (int j = 0; j < c; ++j) {
                if (j == k || leakage.At(k, j) == 0.0f)
                    continue;
                // A single break of the order clears all of this row's entries off the diagonal.
                if (!ordered) {
                    leakage.At(k, j) = 0.0f;
                    continue;
                }
                St_Roughness r;
                // The candidate correction is channel j less the entry times channel k, taken
                // alone and without the other rows.
                r.u = channels[j];
                r.v = v;
                r.f = leakage.At(k, j);
                r.corrected = true;
                roughness.push_back(r);
                roughnessOf.push_back({k, j});
                if (!plainQueued[j]) {
                    St_Roughness plain;
                    plain.u = channels[j];
                    roughness.push_back(plain);
                    roughnessOf.push_back({-1, j});
                    plainQueued[j] = 1;
                }
            }
        }
        SumRoughness(roughness.data(), roughness.Count(), start, n);
        // Plain sums are collected in a pass of their own because a channel's plain item is queued
        // after the first corrected item that needs it.
        for (int i = 0; i < roughness.Count(); ++i)
            if (roughnessOf[i].first < 0)
                plainRoughness[roughnessOf[i].second] = roughness[i].sum;
        for (int i = 0; i < roughness.Count(); ++i) {
            const auto [k, j] = roughnessOf[i];
            // Allows one percent of extra roughness: against a plain sum of 2000, a corrected 2010
            // stays and 2030 clears the entry.
            if (k >= 0 && roughness[i].sum > 1.01 * plainRoughness[j])
                leakage.At(k, j) = 0.0f;
        }

        bool identity = true;
        for (int k = 0; k < c; ++k)
            for (int j = 0; j < c; ++j)
                if (j != k && leakage.At(k, j) != 0.0f)
                    identity = false;
        // With nothing off the diagonal the unmixing would change nothing, so the traces are left
        // untouched.
        if (identity)
            return 1;
        // For an invertible square matrix L this product equals the inverse of L's transpose. The
        // transpose is needed because rows are the sources of the leakage. With two channels and a
        // single entry of 0.2 from channel 0 into channel 1, the new channel 1 is the old one less
        // 0.2 times channel 0.
        const ClMatrix<float> unmix = InvertMatrix(leakage * leakage.Transpose()) * leakage;
        ClWorkArray<float> factors(static_cast<size_t>(c) * static_cast<size_t>(c));
        for (int i = 0; i < c; ++i)
            for (int j = 0; j < c; ++j)
                factors[i * c + j] = unmix.At(i, j);
        UnmixChannels(channels, c, n, factors.data(), true);
        return 1;
    });
}

} // extern "C"
