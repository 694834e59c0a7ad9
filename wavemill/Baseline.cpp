/*
 * Pulls a trace down to its baseline in place and finds the peaks of one channel among several.
 * The baseline is built from anchors: the trace is cut into windows, the quieter window of each
 * pair supplies a low flat scan, and straight lines between those scans are subtracted. The choice
 * of anchors is finished before the first sample changes, so a return of 0 leaves the trace as it
 * was. A flag selects between plain rules and rules for sequencing traces, and the exported
 * functions check their arguments before choosing one.
 */
#include "wavemill/Baseline.h"

#include "wavemill/ExportGuard.h"
#include "wavemill/Toolfuncs.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wavemill {

namespace {

// A scan and the whole-number level to subtract there. Anchors are collected in window order, so
// their positions ascend, which the interpolation relies on.
struct St_Anchor {
    int32_t position;
    int32_t level;
};

// Squared central difference of scan k, 0 at both ends of the trace.
inline int64_t SquaredSlope(const float *v, int n, int k)
{
    if (k < 1 || k > n - 2)
        return 0;
    // The difference is truncated before squaring, so noise below one unit counts as flat: 10.2
    // and 14.9 differ by 4.7, giving 4 and a square of 16. The 64-bit type keeps the square of a
    // large step from overflowing.
    const int64_t diff = TruncInt(v[k + 1] - v[k - 1]);
    return diff * diff;
}

// Activity (sum of the squared slopes) and highest level (at least 0) of the
// scans lo .. hi, element by element.
void PlainWindow(const float *v, int n, int lo, int hi, bool sequencing, double &activity, int32_t &highest)
{
    int64_t sum = 0;
    int32_t mx = 0;
    bool exact = true; // every partial sum below 2^53, so the double sum equals it
    for (int i = lo; i <= hi; ++i) {
        sum += SquaredSlope(v, n, i);
        exact &= sum < (int64_t(1) << 53);
        mx = std::max(mx, TruncInt(v[i]));
    }
    double sumD = static_cast<double>(sum);
    // The plain method adds in double precision once the integer sum is too large to convert
    // exactly; the sequencing method keeps the integer sum.
    if (!exact && !sequencing) {
        sumD = 0.0;
        for (int i = lo; i <= hi; ++i)
            sumD += static_cast<double>(SquaredSlope(v, n, i));
    }
    activity = sequencing ? static_cast<double>(sum) : sumD;
    highest = mx;
}


// The same four scans at a time. Every slope must convert exactly and stay
// below 2^24 in size, so that no sum of up to 2^15 squares overflows; false
// (nothing written) otherwise.
bool FastWindow(const float *v, int n, int lo, int hi, int64_t &sum, int32_t &highest)
{
    int64_t total = 0;
    int32_t mx = 0;
    int i = lo;
    // Four slopes starting at i read up to v[i + 4], so the last of them may not lie beyond scan n
    // - 2.
    const int lastSlope = std::min(hi, n - 2);
    // Scan 0 has no left neighbour and a slope of 0, so just its level counts. Loading v + i - 1
    // for it would read before the trace.
    if (i == 0) {
        mx = std::max(mx, TruncInt(v[0]));
        i = 1;
    }
#if defined(__SSE2__)
    const __m128i special = _mm_set1_epi32(std::numeric_limits<int32_t>::min());
    const __m128i limit = _mm_set1_epi32((1 << 24) - 1);
    __m128i squares = _mm_setzero_si128();
    __m128i levels = _mm_setzero_si128();
    for (; i + 3 <= lastSlope; i += 4) {
        const __m128i t = _mm_cvttps_epi32(_mm_sub_ps(_mm_loadu_ps(v + i + 1), _mm_loadu_ps(v + i - 1)));
        const __m128i m = _mm_cvttps_epi32(_mm_loadu_ps(v + i));
        const __m128i a = AbsInt32(t);
        // A group is refused if a slope or level could not be converted, or if a slope reaches
        // 2^24. The caller then repeats the whole window with the plain loop.
        const __m128i bad =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(t, special), _mm_cmpeq_epi32(m, special)),
                         _mm_cmpgt_epi32(a, limit));
        if (_mm_movemask_epi8(bad) != 0)
            return false;
        // The multiply uses the even 32-bit lanes only and treats them as unsigned, hence the
        // absolute values and the second product with the odd lanes shifted down.
        const __m128i odd = _mm_srli_epi64(a, 32);
        squares = _mm_add_epi64(squares, _mm_add_epi64(_mm_mul_epu32(a, a), _mm_mul_epu32(odd, odd)));
        levels = MaxInt32(levels, m);
    }
    alignas(16) int64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), squares);
    total = lanes[0] + lanes[1];
    mx = std::max(mx, LargestLane(levels));
#endif
    // Takes the scans left over from the groups of four and, in the last window, a final scan n -
    // 1, whose slope is 0. The limit 2^48 is the square of the 2^24 used above.
    for (; i <= hi; ++i) {
        const int64_t d = SquaredSlope(v, n, i);
        if (d >= (int64_t(1) << 48))
            return false;
        total += d;
        mx = std::max(mx, TruncInt(v[i]));
    }
    sum = total;
    highest = mx;
    return true;
}

// TruncInt of the element of rank trunc(length / 2) of v[start ..
// start+length-1]. Truncation keeps the order, so the rank is taken among the
// truncated values; a segment with NaN or values outside the 32-bit range goes
// through SegmentQuantile.
int32_t MedianLevel(const float *v, int start, int length, ClWorkArray<int32_t> &work)
{
    const int32_t at = TruncInt(static_cast<float>(length) * 0.5f);
    // An empty segment has no element of rank 0, so it is left to the general routine, as is a
    // rank that rounding has pushed out of range.
    if (at < 0 || at >= length)
        return TruncInt(SegmentQuantile(v, start, length, 0.5f));
    const float *s = v + start;
    // The samples are copied into work because selection reorders them and v must stay intact. The
    // caller passes the same buffer for each window to save allocations.
    work.resize(static_cast<size_t>(length));
    int32_t *t = work.data();
    int32_t lowest = std::numeric_limits<int32_t>::max(), highest = std::numeric_limits<int32_t>::min();
    bool plain = true;
    int i = 0;
#if defined(__SSE2__)
    // The hardware conversion marks NaN and values it cannot hold alike.
    const __m128i special = _mm_set1_epi32(std::numeric_limits<int32_t>::min());
    __m128i low4 = _mm_set1_epi32(lowest), high4 = _mm_set1_epi32(highest), marks = _mm_setzero_si128();
    for (; i + 4 <= length; i += 4) {
        const __m128i x = _mm_cvttps_epi32(_mm_loadu_ps(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(t + i), x);
        marks = _mm_or_si128(marks, _mm_cmpeq_epi32(x, special));
        low4 = MinInt32(low4, x);
        high4 = MaxInt32(high4, x);
    }
    plain = _mm_movemask_epi8(marks) == 0;
    lowest = SmallestLane(low4);
    highest = LargestLane(high4);
#endif
    for (; i < length; ++i) {
        // Comparing a value with itself fails only for NaN. One bad sample is enough to give up
        // the whole-number route for the segment.
        plain &= s[i] == s[i] && TruncInt(s[i]) != std::numeric_limits<int32_t>::min();
        t[i] = TruncInt(s[i]);
        lowest = std::min(lowest, t[i]);
        highest = std::max(highest, t[i]);
    }
    if (!plain)
        return TruncInt(SegmentQuantile(v, start, length, 0.5f));
    // Quiet windows span few levels: count them.
    constexpr int kLevels = 64;
    // The difference is formed in 64 bits because the two extremes may be further apart than 32
    // bits can hold.
    if (int64_t(highest) - lowest < kLevels && length < 256) { // 8-bit counts suffice
        uint8_t counts[kLevels] = {};
        for (int k = 0; k < length; ++k)
            ++counts[t[k] - lowest];
        // Walks up the levels until the rank falls inside one. For 3, 3, 4, 7, 9 the rank is 2;
        // level 3 uses up two, leaving 0, and the next count holds it, so the result is 4.
        int rank = at;
        int level = 0;
        while (rank >= counts[level])
            rank -= counts[level++];
        return lowest + level;
    }
    std::nth_element(t, t + at, t + length);
    return t[at];
}

// The flat-window method; the sequencing variant differs in the rules listed
// with each step.
int AnchorBaseline(float *v, int n, int window, bool sequencing)
{
    // At least ten windows' worth of scans are required, so that the ranks taken over the windows
    // mean something. The product is formed in 64 bits to avoid overflow.
    if (window < 2 || int64_t(n) < 10 * int64_t(window))
        return 0;
    const int W = window;
    int32_t q90 = 0, q50 = 0;
    if (sequencing) {
        q90 = TruncInt(SegmentQuantile(v, 0, n, 0.9f));
        q50 = TruncInt(SegmentQuantile(v, 0, n, 0.5f));
    }
    // Neighbouring windows share their border scan. With n = 101 and W = 10 there are ten windows
    // and the last spans scans 90 to 100, the end of the trace.
    const int windows = (n - 1) / W;
    // Window w spans scans w * W .. w * W + W; the loops stay inside the trace
    // by construction.
    ClWorkArray<double> activity(static_cast<size_t>(windows), 0.0);
    ClWorkArray<int32_t> highest(static_cast<size_t>(windows), 0);
    for (int w = 0; w < windows; ++w) {
        const int lo = w * W, hi = w * W + W;
        int64_t sum = 0;
        // The fast result is used only while its sum converts exactly to double; otherwise the
        // plain loop overwrites both values of the window.
        if (W <= (1 << 15) && FastWindow(v, n, lo, hi, sum, highest.data()[w]) && sum < (int64_t(1) << 53))
            activity.data()[w] = static_cast<double>(sum);
        else
            PlainWindow(v, n, lo, hi, sequencing, activity.data()[w], highest.data()[w]);
    }
    // The two ranks by selection: the same values as a full sort.
    ClWorkArray<double> sorted(activity);
    const int atMedian = windows / 2;
    // With 15 windows the median has rank 7 and the 70 percent value rank 10.
    const int at70 = TruncInt(windows * 0.7);
    if (atMedian < 0 || atMedian >= windows || at70 < 0 || at70 >= windows)
        throw std::out_of_range("vector");
    std::nth_element(sorted.begin(), sorted.begin() + atMedian, sorted.end());
    double median = sorted[atMedian];
    // After the first selection larger values lie to the right of the median, so the second search
    // can be confined to one side and does not move the median.
    if (at70 > atMedian)
        std::nth_element(sorted.begin() + atMedian + 1, sorted.begin() + at70, sorted.end());
    else if (at70 < atMedian)
        std::nth_element(sorted.begin(), sorted.begin() + at70, sorted.begin() + atMedian);
    const double p70 = sorted[at70];
    // Windows are picked only if their activity is below the median. On a silent sequencing trace
    // a median of 0 would exclude them all, so it is raised to 1; the plain method gives up
    // instead.
    if (sequencing) {
        if (median <= 0.0)
            median = 1.0;
    } else if (median < 1.0) {
        return 0;
    }
    // The root mean square slope of a window at the 70 percent rank: an activity of 1600 over 16
    // scans gives 10. The sequencing variant divides in whole numbers first, so 1610 also gives
    // 10.
    const double flatLimit =
        sequencing ? std::sqrt(static_cast<double>(static_cast<int64_t>(p70) / W)) : std::sqrt(p70 / W);
#if defined(__SSE2__)
    // s < flatLimit for a whole s of at most 2^30 is s < ceil(flatLimit).
    const int32_t flatBelow = flatLimit > 1073741825.0 ? 1073741826 : static_cast<int32_t>(std::ceil(flatLimit));
    const __m128i flatBelow4 = _mm_set1_epi32(flatBelow);
    const __m128i special = _mm_set1_epi32(std::numeric_limits<int32_t>::min());
    // With both slopes below 2^30 their sum still fits a signed 32-bit lane.
    const __m128i slopeLimit = _mm_set1_epi32((1 << 30) - 1);
#endif

    ClWorkArray<St_Anchor> anchors;
    anchors.reserve(static_cast<size_t>((windows + 1) / 2));
    ClWorkArray<int32_t> levelWork;
    // Each pair of windows yields at most one anchor, and with an odd count the last window stands
    // alone. On equal activity the earlier window wins.
    for (int g = 0; g < (windows + 1) / 2; ++g) {
        double runningMin = sequencing ? static_cast<double>(std::numeric_limits<int32_t>::max()) : 1e30;
        int picked = -1;
        for (int w = 2 * g; w < std::min(2 * g + 2, windows); ++w) {
            // A sequencing window that reaches the 90 percent level of the trace contains part of
            // a peak and is not used as baseline.
            if (sequencing && highest[w] >= q90)
                continue;
            if (activity[w] < median && activity[w] < runningMin) {
                runningMin = activity[w];
                picked = w;
            }
        }
        if (picked < 0)
            continue;
        const int start = picked * W + W / 2;
        // The anchor starts at the middle of the window with its median level, which remains if no
        // flat scan lies lower.
        St_Anchor anchor{start, MedianLevel(v, picked * W, W + 1, levelWork)};
        // The lowest flat scan of the middle of the window, scans 2 .. n - 3.
        auto consider = [&](int i) {
            // The mean of the steps to the scans two before and two after: 12, 10, 9 gives (2 + 1)
            // / 2 = 1. A scan must be flat as well as low, so a narrow dip does not become the
            // baseline.
            const int32_t s = (std::abs(TruncInt(v[i - 2] - v[i])) + std::abs(TruncInt(v[i] - v[i + 2]))) / 2;
            if (s < flatLimit && anchor.level > v[i]) {
                anchor.position = i;
                anchor.level = TruncInt(v[i]);
            }
        };
        int i = std::max(start - W / 2, 2);
        const int last = std::min(start + W / 2 - 1, n - 3);
#if defined(__SSE2__)
        for (; i + 3 <= last; i += 4) {
            const __m128 here = _mm_loadu_ps(v + i);
            const __m128i a = _mm_cvttps_epi32(_mm_sub_ps(_mm_loadu_ps(v + i - 2), here));
            const __m128i b = _mm_cvttps_epi32(_mm_sub_ps(here, _mm_loadu_ps(v + i + 2)));
            const __m128i absA = AbsInt32(a), absB = AbsInt32(b);
            const __m128i bad =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(a, special), _mm_cmpeq_epi32(b, special)),
                             _mm_or_si128(_mm_cmpgt_epi32(absA, slopeLimit), _mm_cmpgt_epi32(absB, slopeLimit)));
            if (_mm_movemask_epi8(bad) != 0) {
                // Groups the vector code cannot judge go through the scalar rule one scan at a
                // time, in the same order.
                for (int k = 0; k < 4; ++k)
                    consider(i + k);
                continue;
            }
            // The level only falls, so scans not below it now stay out.
            const __m128 flat = _mm_and_ps(
                _mm_castsi128_ps(_mm_cmplt_epi32(_mm_srli_epi32(_mm_add_epi32(absA, absB), 1), flatBelow4)),
                _mm_cmpgt_ps(_mm_set1_ps(static_cast<float>(anchor.level)), here));
            // Bits are taken from the lowest up, which is scan order, and the level is tested
            // again because an earlier scan of the group may have lowered it. From level 20 the
            // values 15, 17, 12 set it to 15, skip 17 and end at 12.
            for (unsigned mask = static_cast<unsigned>(_mm_movemask_ps(flat)); mask != 0; mask &= mask - 1) {
                const int at = i + std::countr_zero(mask);
                if (anchor.level > v[at]) {
                    anchor.position = at;
                    anchor.level = TruncInt(v[at]);
                }
            }
        }
#endif
        for (; i <= last; ++i)
            consider(i);
        anchors.push_back(anchor);
    }
    if (anchors.empty())
        return 0;

    if (sequencing) {
        // An anchor at or above the trace's median level is more likely signal than baseline.
        std::erase_if(anchors, [&](const St_Anchor &a) { return a.level >= q50; });
    } else {
        ClWorkArray<int32_t> levels;
        for (const St_Anchor &a : anchors)
            levels.push_back(a.level);
        const int64_t l70 = SegmentQuantileInt(levels.data(), 0, levels.Count(), 0.7f);
        // Runs backwards so that erasing does not shift anchors still to be checked. With a 70
        // percent level of 30 an anchor at 61 goes and one at 60 stays; a level of 0 removes
        // nothing.
        for (int i = anchors.Count() - 1; i >= 0; --i) {
            const int64_t level = anchors[i].level;
            if ((l70 > 0 && level > 2 * l70) || (l70 < 0 && level < 2 * l70))
                anchors.erase(anchors.begin() + i);
        }
    }
    if (anchors.empty())
        return 0;

    const St_Anchor &first = anchors.front();
    // Before the first anchor there is nothing to interpolate, so its level is used flat. The
    // anchor scan itself is left to the loops below, otherwise it would be lowered twice.
    for (int i = 0; i < first.position; ++i)
        v[i] -= static_cast<float>(first.level);
    // Each pair handles the scans from its left anchor up to, but not including, the right one, so
    // no scan is subtracted twice. Between level 10 at scan 100 and level 20 at scan 200 the slope
    // is 0.1, and scan 150 loses 15.
    for (int p = 0; p + 1 < anchors.Count(); ++p) {
        const St_Anchor &a = anchors[p];
        const St_Anchor &b = anchors[p + 1];
        const int span = b.position - a.position;
        const float slope = span == 0 ? 0.0f : static_cast<float>(b.level - a.level) / static_cast<float>(span);
        v[a.position] -= static_cast<float>(a.level);
        for (int k = 1; k < span; ++k)
            v[a.position + k] -= static_cast<float>(a.level) + static_cast<float>(k) * slope;
    }
    const St_Anchor &lastAnchor = anchors.back();
    for (int i = lastAnchor.position; i < n; ++i)
        v[i] -= static_cast<float>(lastAnchor.level);
    return 1;
}

} // namespace

int FlatWindowBaseline(float *v, int n, int window) { return AnchorBaseline(v, n, window, false); }

// Collects local maxima above the local mean, then removes low ones overshadowed by another
// channel. The return value is a height: the 80 percent rank if high is set, else the 33 percent
// rank, both taken before the removal. It is 10 when the trace is shorter than 500 scans, with
// peaks empty, or when three or fewer maxima are found, which then stay in peaks unfiltered.
int FindChannelPeaks(float *const *channels, int channelCount, int n, int u, ClWorkArray<int32_t> &peaks,
                     bool high)
{
    peaks.clear();
    const float *v = channels[u];
    const int blocks = n / 500;
    if (blocks == 0)
        return 10;
    ClWorkArray<float> noise(static_cast<size_t>(blocks), 0.0f);
    for (int b = 0; b < blocks; ++b) {
        noise[b] = static_cast<float>(SumTruncated(v + b * 500, 500)) / 500.0f;
    }
    for (int j = 5; j <= n - 6; ++j) {
        // Scans after the last full block of 500 use that block's mean: with n = 1200 scan 1100
        // uses block 1. The threshold is at least 1.
        const int32_t t = std::max(1, TruncInt(noise[std::min(j / 500, blocks - 1)]));
        // Strict on the left and tolerant on the right, so a flat top is reported once, at its
        // first scan.
        if (!(v[j] > v[j - 2] && v[j] > v[j - 1] && v[j] >= v[j + 1] && v[j] >= v[j + 2] && v[j] > t))
            continue;
        // Maxima within five scans count as one peak and the higher one stays; on a tie the
        // earlier one does.
        if (peaks.empty() || j - peaks.back() > 5)
            peaks.push_back(j);
        else if (v[j] > v[peaks.back()])
            peaks.back() = j;
    }
    if (peaks.Count() <= 3)
        return 10;
    ClWorkArray<int32_t> heights;
    for (int32_t p : peaks)
        heights.push_back(TruncInt(v[p]));
    std::sort(heights.begin(), heights.end());
    const int count = heights.Count();
    const int32_t q33 = heights[count / 3];
    const int32_t q50 = heights[count / 2];
    const int32_t q80 = heights[count * 4 / 5];
    ClWorkArray<int32_t> kept;
    for (int32_t p : peaks) {
        const int32_t a = TruncInt(v[p]);
        bool keep = true;
        if (a < q50) {
            // The lowest third must hold out against a tighter limit. With q33 = 50 and q50 = 80,
            // a peak of height 40 goes if a channel exceeds 60 there, and one of height 60 goes
            // above 120.
            const double factor = a < q33 ? 1.5 : 2.0;
            for (int c = 0; c < channelCount && keep; ++c)
                if (channels[c][p] > factor * a)
                    keep = false;
        }
        if (keep)
            kept.push_back(p);
    }
    peaks = kept;
    return high ? q80 : q33;
}

} // namespace wavemill

using namespace wavemill;

extern "C" {

int32_t WAVEMILL_CALL BXFrag_BaseLine(float *trace, int32_t count, int32_t start, int32_t window, int32_t unused)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        if (trace == nullptr || count <= 0 || start < 0)
            return 0;
        // A start beyond the trace falls back to scan 1; a trace of a single scan then fails the
        // next check.
        if (start >= count)
            start = 1;
        if (start >= count)
            return 0;
        const float before = trace[start];
        if (FlatWindowBaseline(trace + start, count - start, window) == 0)
            return 0;
        // The change at start is also applied to the scans before it, so no step appears there. If
        // that scan falls from 120 to 20, the earlier ones are lowered by 100 too.
        const float diff = trace[start] - before;
        if (std::fabs(diff) > 0.01f)
            for (int32_t i = 0; i < start; ++i)
                trace[i] += diff;
        return 1;
    });
}

int32_t WAVEMILL_CALL WavemillBaseLine(float *trace, int32_t count, int32_t window, int32_t unused)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        if (trace == nullptr || count <= 0)
            return 0;
        return AnchorBaseline(trace, count, window, true);
    });
}

} // extern "C"
