/*
 * Finds peaks in a trace of float samples and, from the trace's level and shape, the stretch that
 * holds signal. FindLocalPeaks proposes scans and StrongestOf thins them to a wanted number;
 * PeakFindInNum chains the two for outside callers, while KeepStrongestPeaks thins a list in
 * place. FindSignalRange goes another way, testing scans from either end with IsQualifiedPeak.
 * FindStartEnd refines that range half by half, or falls back to statistics of 15-scan windows. No
 * state outlives a call.
 */
#include "wavemill/Findpeak.h"

#include "wavemill/ExportGuard.h"
#include "wavemill/Toolfuncs.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wavemill {

bool FindLocalPeaks(const float *v, int n, ClWorkArray<int32_t> &peaks, int mode)
{
    if (mode != 0 && mode != 1 && mode != 3 && mode != -1)
        return false;
    // Only scans 5 to n - 6 are tested, because a dip is compared with five scans on each side; 11
    // is the smallest n that leaves one such scan.
    if (v == nullptr || n < 11)
        return false;
    int32_t threshold;
    if (mode == 1 || mode == -1) {
        threshold = TruncInt(SegmentQuantile(v, 0, n, 0.6f));
    } else {
        threshold = static_cast<int32_t>(SumTruncated(v, n) / n);
    }
    // The level is thus never negative, so an accepted maximum is above zero and StrongestOf can
    // take its square root.
    if (threshold < 0)
        threshold = 5;
    const float t = static_cast<float>(threshold);
    const bool dips = mode == -1;
    ClWorkArray<int32_t> found;
    // Needs ascending k, as it compares only with the last kept scan. Of two close maxima the
    // earlier stays even when the later is higher: after 20, scan 24 is dropped and 26 is
    // appended.
    auto take = [&](int k) {
        if (found.empty() || k - found.back() > 5) {
            found.push_back(k);
        } else {
            const int last = found.back();
            if (v[k] < t && v[last] < t && v[k] != v[last])
                found.back() = k;
        }
    };
    int k = 5;
#if defined(__SSE2__)
    // The tests of four scans at once; only the accepted ones go on, in order.
    const __m128 level = _mm_set1_ps(t);
    // Returns one bit per scan, bit 0 for scan at and bit 3 for at + 3. With dips it reads v[at -
    // 5] to v[at + 8].
    auto accepted = [&](int at) {
        auto load = [&](int o) { return _mm_loadu_ps(v + at + o); };
        const __m128 x = load(0);
        __m128 m = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(x, level), _mm_cmpgt_ps(x, load(-2))),
                              _mm_and_ps(_mm_cmpgt_ps(x, load(-1)),
                                         _mm_and_ps(_mm_cmpge_ps(x, load(1)), _mm_cmpge_ps(x, load(2)))));
        if (dips) {
            __m128 dip = _mm_cmplt_ps(x, level);
            for (int o = 1; o <= 5; ++o)
                dip = _mm_and_ps(dip, _mm_and_ps(_mm_cmplt_ps(x, load(-o)), _mm_cmplt_ps(x, load(o))));
            m = _mm_or_ps(m, dip);
        }
        return _mm_movemask_ps(m);
    };
    if (dips) {
        // The last scan of a block is k + 7 <= n - 6, so the furthest read, v[k + 12], is still
        // inside the trace.
        for (; k + 8 <= n - 5; k += 8) {
            // The second four scans fill bits 4 to 7, so taking the lowest set bit first keeps
            // scan order: with k = 13, bits 2 and 5 give scans 15 and 18.
            unsigned bits = static_cast<unsigned>(accepted(k) | (accepted(k + 4) << 4));
            while (bits != 0) {
                take(k + std::countr_zero(bits));
                bits &= bits - 1;
            }
        }
    } else if (k + 8 <= n - 5) {
        // Every accepted scan is above the threshold, so a close one is only
        // ever dropped: each is written, and kept when far enough from the
        // last kept one (at most one per six scans, so the array holds them).
        found.resize(static_cast<size_t>(n / 6 + 2));
        int32_t *out = found.data();
        int kept = 0;
        int last = -6; // the first scan (from 5 on) is always far enough
        for (; k + 8 <= n - 5; k += 8) {
            unsigned bits = static_cast<unsigned>(accepted(k) | (accepted(k + 4) << 4));
            while (bits != 0) {
                const int at = k + std::countr_zero(bits);
                bits &= bits - 1;
                out[kept] = at;
                const bool keep = at - last > 5;
                kept += keep ? 1 : 0;
                last = keep ? at : last;
            }
        }
        // Drops the unused slots and a rejected last write, so that take in the loop below
        // compares with the last scan really kept.
        found.resize(static_cast<size_t>(kept));
    }
#endif
    // Does the scans left over from the blocks, or all of them without SSE2. The test must match
    // the vector one: strict to the left but not to the right, so a flat top 7, 10, 10, 6 yields
    // its first scan only.
    for (; k < n - 5; ++k) {
        bool ok = v[k] > t && v[k] > v[k - 2] && v[k] > v[k - 1] && v[k] >= v[k + 1] && v[k] >= v[k + 2];
        if (!ok && dips && v[k] < t) {
            ok = true;
            for (int o = 1; o <= 5 && ok; ++o)
                ok = v[k] < v[k - o] && v[k] < v[k + o];
        }
        if (ok)
            take(k);
    }
    if (found.empty())
        return false;
    peaks = std::move(found);
    return true;
}

namespace {

// Scan positions of the wanted strongest peaks (strength m^2 * sqrt(height),
// m the larger drop over four scans), in scan order.
ClWorkArray<int32_t> StrongestOf(const float *v, int n, const ClWorkArray<int32_t> &peaks, int wanted)
{
    ClWorkArray<float> strength;
    strength.reserve(peaks.size());
    for (int32_t s : peaks) {
        // With height 100 and 80 and 60 four scans away, m is 40 and the strength 1600 * 10 =
        // 16000.
        const float m = std::max(v[s] - v[std::max(0, s - 4)], v[s] - v[std::min(n - 1, s + 4)]);
        strength.push_back(m * m * std::sqrt(v[s]));
    }
    const ClWorkArray<int32_t> chosen = SelectLargestIndices(strength.data(), strength.Count(), wanted);
    ClWorkArray<int32_t> result;
    result.reserve(chosen.size());
    for (int32_t i : chosen)
        result.push_back(peaks[i]);
    return result;
}

// For wanted 10, 26 found peaks give 13 but 25 still give 10. The result stays below found
// whenever it is raised.
int Widened(int wanted, int found, bool widen) { return widen && wanted + 15 < found ? wanted + 3 : wanted; }

} // namespace

void KeepStrongestPeaks(const float *v, int n, ClWorkArray<int32_t> &peaks, int wanted, bool widen)
{
    if (wanted >= peaks.Count())
        return;
    wanted = Widened(wanted, peaks.Count(), widen);
    peaks = StrongestOf(v, n, peaks, wanted);
}

bool IsQualifiedPeak(const float *v, int n, int s, int halfWidth, float minHeight, bool skipShape)
{
    if (v[s] < minHeight)
        return false;
    // Heights are compared as whole numbers, so a neighbour of 50.9 does not beat a top of 50.2.
    // The window runs from s - halfWidth to s + halfWidth - 1, and the caller must keep it inside
    // the trace.
    const int32_t top = TruncInt(v[s]);
    for (int i = s - halfWidth; i <= s + halfWidth - 1; ++i) {
        if (i == s)
            continue;
        const int32_t value = TruncInt(v[i]);
        if (value < 1 || value > top)
            return false;
    }
    if (skipShape)
        return true;
    const int lo = std::max(s - 50, 0);
    const int hi = std::min(s + 50, n - 1);
    // An edge is the first scan, going outwards, where the fall is below 4 over one scan, 7 over
    // two and 10 over three. If none is found on the left, 0 stands in, which the width limit
    // accepts only for peaks near the start.
    int leftEdge = 0;
    for (int j = s - 1; j > lo + 3; --j) {
        if (!(v[j] - v[j - 1] >= 4 || v[j] - v[j - 2] >= 7 || v[j] - v[j - 3] >= 10)) {
            leftEdge = j;
            break;
        }
    }
    // Here a missing edge leaves 0, which fails the rightEdge - s > 3 test and rejects the peak.
    int rightEdge = 0;
    for (int j = s + 1; j < hi - 3; ++j) {
        if (!(v[j] - v[j + 1] >= 4 || v[j] - v[j + 2] >= 7 || v[j] - v[j + 3] >= 10)) {
            rightEdge = j;
            break;
        }
    }
    return s - leftEdge > 3 && rightEdge - s > 3 && rightEdge - leftEdge < 51;
}

bool FindSignalRange(const float *v, int length, int32_t &first, int32_t &last, int kind)
{
    if (length <= 0)
        return false;
    first = 0;
    last = length;
    const int64_t sum = SumTruncated(v, length);
    // One and a half times the mean, but at least 10: a mean of 40 gives 60, a mean of 4 gives 10.
    const float minHeight =
        static_cast<float>(std::max(10, TruncInt(1.5 * static_cast<double>(sum) / static_cast<double>(length))));
    if (kind == 0 || kind == 1) {
        // Staying three scans from both ends keeps the neighbour window of IsQualifiedPeak inside
        // the trace.
        for (int j = 3; j < length - 3; ++j) {
            if (IsQualifiedPeak(v, length, j, 3, minHeight, false)) {
                first = j;
                break;
            }
        }
    }
    if (kind == 0 || kind == 2) {
        last = 3;
        for (int j = length - 4; j >= 3; --j) {
            // Unlike the first peak, the last one needs no steep flanks, only height and lower or
            // equal neighbours.
            if (IsQualifiedPeak(v, length, j, 3, minHeight, true)) {
                last = j;
                break;
            }
        }
    }
    return first != last;
}

} // namespace wavemill

using namespace wavemill;

extern "C" {

int32_t WAVEMILL_CALL PeakFindInNum(const float *trace, int32_t count, int32_t *peaks, int32_t *peakCount,
                                    int32_t mode, int32_t widen)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        if (peaks == nullptr || peakCount == nullptr || *peakCount < 0)
            return 0;
        ClWorkArray<int32_t> found;
        if (!FindLocalPeaks(trace, count, found, mode))
            return 0;
        // The count is read as the wanted number and later overwritten with the number found. With
        // widen 1 up to three more peaks are written, so the caller's array needs room for them.
        int wanted = *peakCount;
        if (wanted < found.Count()) {
            wanted = Widened(wanted, found.Count(), widen == 1);
            const ClWorkArray<int32_t> strongest = StrongestOf(trace, count, found, wanted);
            std::copy(strongest.begin(), strongest.end(), peaks);
            *peakCount = wanted;
        } else {
            std::copy(found.begin(), found.end(), peaks);
            *peakCount = found.Count();
        }
        return 1;
    });
}

int32_t WAVEMILL_CALL FindStartEnd(const float *trace, int32_t count, int32_t *start, int32_t *end, int32_t unused)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        if (trace == nullptr || count < 30 || start == nullptr || end == nullptr)
            return 0;
        const int n = count;
        *start = 0;
        *end = n - 1;
        int32_t f = 0, l = 0;
        if (FindSignalRange(trace, n, f, l, 0)) {
            // Each half is searched again against its own mean: half means of 20 and 60 give
            // limits of 30 and 90, where the whole trace gave 60 for both.
            const int mid = (f + l) / 2;
            int32_t first = 0, last = 0;
            if (FindSignalRange(trace, mid, first, last, 1))
                f = first;
            if (FindSignalRange(trace + mid, n - mid, first, last, 2))
                l = last + mid;
            *start = std::max(0, f - 100);
            *end = l + 100 >= n ? n - 1 : l + 100;
            return 1;
        }
        // Window w covers scans 15w to 15w + 15, sharing its edge scan with the next; dividing n -
        // 1 keeps the last one inside the trace.
        const int windows = (n - 1) / 15;
        ClWorkArray<int32_t> d(static_cast<size_t>(n), 0);
        for (int i = 1; i <= n - 2; ++i) {
            // The squared mean step to both neighbours, in whole numbers: steps of 5 and 8 give 6,
            // hence 36. The two end scans keep 0.
            const int64_t a = (std::abs(TruncInt(trace[i + 1] - trace[i])) + std::abs(TruncInt(trace[i] - trace[i - 1]))) / 2;
            d[i] = TruncInt(static_cast<double>(a * a));
        }
        ClWorkArray<int32_t> activity(static_cast<size_t>(windows), 0);
        ClWorkArray<int32_t> height(static_cast<size_t>(windows), 0);
        for (int w = 0; w < windows; ++w) {
            int64_t sum = 0;
            int32_t top = 0;
            for (int k = 15 * w; k <= 15 * w + 15; ++k) {
                sum += d[k];
                top = std::max(top, TruncInt(trace[k]));
            }
            activity[w] = TruncInt(static_cast<double>(sum));
            height[w] = top;
        }
        const int32_t activityMedian = SegmentQuantileInt(activity.data(), 0, windows, 0.5f);
        const int32_t heightMedian = SegmentQuantileInt(height.data(), 0, windows, 0.5f);
        int firstWindow = -1, lastWindow = -1;
        for (int w = 0; w < windows; ++w) {
            // A window counts only when strictly above both medians, so a flat trace selects none
            // and the full range set at the top stands.
            if (height[w] > heightMedian && activity[w] > activityMedian) {
                if (firstWindow < 0)
                    firstWindow = w;
                lastWindow = w;
            }
        }
        if (firstWindow >= 0) {
            *start = std::max(0, 15 * firstWindow - 100);
            *end = 15 * lastWindow + 100 >= n ? n - 1 : 15 * lastWindow + 100;
        }
        return 1;
    });
}

} // extern "C"
