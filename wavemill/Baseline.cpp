#include "wavemill/Baseline.h"

#include "wavemill/Toolfuncs.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wavemill {

namespace {

struct St_Anchor {
    int32_t position;
    int32_t level;
};

// The flat-window method; the sequencing variant differs in the rules listed
// with each step.
int AnchorBaseline(float *v, int n, int window, bool sequencing)
{
    if (window < 2 || int64_t(n) < 10 * int64_t(window))
        return 0;
    const int W = window;
    int32_t q90 = 0, q50 = 0;
    if (sequencing) {
        q90 = TruncInt(SegmentQuantile(v, 0, n, 0.9f));
        q50 = TruncInt(SegmentQuantile(v, 0, n, 0.5f));
    }
    const int windows = (n - 1) / W;
    // The loops below stay inside the trace by construction: plain pointers.
    ClWorkArray<int64_t> dArray(static_cast<size_t>(n), 0);
    int64_t *d = dArray.data();
    int k1 = 1;
#if defined(__SSE2__)
    // Four at a time while the hardware conversion holds every difference.
    for (; k1 + 3 <= n - 2; k1 += 4) {
        const __m128i t = _mm_cvttps_epi32(_mm_sub_ps(_mm_loadu_ps(v + k1 + 1), _mm_loadu_ps(v + k1 - 1)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(t, _mm_set1_epi32(INT32_MIN))) != 0)
            break;
        alignas(16) int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes), t);
        for (int j = 0; j < 4; ++j)
            d[k1 + j] = int64_t(lanes[j]) * int64_t(lanes[j]);
    }
#endif
    for (; k1 <= n - 2; ++k1) {
        const int64_t diff = TruncInt(v[k1 + 1] - v[k1 - 1]);
        d[k1] = diff * diff;
    }
    ClWorkArray<double> activity(static_cast<size_t>(windows), 0.0);
    ClWorkArray<int32_t> highest(static_cast<size_t>(windows), 0);
    for (int w = 0; w < windows; ++w) {
        int64_t sum = 0;
        int32_t mx = 0;
        bool exact = true; // every partial sum below 2^53, so the double sum equals it
        for (int i = w * W; i <= w * W + W; ++i) {
            sum += d[i];
            exact &= sum < (int64_t(1) << 53);
            mx = std::max(mx, TruncInt(v[i]));
        }
        double sumD = static_cast<double>(sum);
        if (!exact && !sequencing) {
            sumD = 0.0;
            for (int i = w * W; i <= w * W + W; ++i)
                sumD += static_cast<double>(d[i]);
        }
        activity[w] = sequencing ? static_cast<double>(sum) : sumD;
        highest[w] = mx;
    }
    ClWorkArray<double> sorted(activity);
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[windows / 2];
    const double p70 = sorted[TruncInt(windows * 0.7)];
    if (sequencing) {
        if (median <= 0.0)
            median = 1.0;
    } else if (median < 1.0) {
        return 0;
    }
    const double flatLimit =
        sequencing ? std::sqrt(static_cast<double>(static_cast<int64_t>(p70) / W)) : std::sqrt(p70 / W);

    ClWorkArray<St_Anchor> anchors;
    for (int g = 0; g < (windows + 1) / 2; ++g) {
        double runningMin = sequencing ? static_cast<double>(std::numeric_limits<int32_t>::max()) : 1e30;
        int picked = -1;
        for (int w = 2 * g; w < std::min(2 * g + 2, windows); ++w) {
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
        St_Anchor anchor{start, TruncInt(SegmentQuantile(v, picked * W, W + 1, 0.5f))};
        for (int o = -(W / 2); o <= W / 2 - 1; ++o) {
            const int i = start + o;
            if (i <= 1 || i >= n - 2)
                continue;
            const int32_t s = (std::abs(TruncInt(v[i - 2] - v[i])) + std::abs(TruncInt(v[i] - v[i + 2]))) / 2;
            if (s < flatLimit && anchor.level > v[i]) {
                anchor.position = i;
                anchor.level = TruncInt(v[i]);
            }
        }
        anchors.push_back(anchor);
    }
    if (anchors.empty())
        return 0;

    if (sequencing) {
        std::erase_if(anchors, [&](const St_Anchor &a) { return a.level >= q50; });
    } else {
        ClWorkArray<int32_t> levels;
        for (const St_Anchor &a : anchors)
            levels.push_back(a.level);
        const int64_t l70 = SegmentQuantileInt(levels.data(), 0, levels.Count(), 0.7f);
        for (int i = anchors.Count() - 1; i >= 0; --i) {
            const int64_t level = anchors[i].level;
            if ((l70 > 0 && level > 2 * l70) || (l70 < 0 && level < 2 * l70))
                anchors.erase(anchors.begin() + i);
        }
    }
    if (anchors.empty())
        return 0;

    const St_Anchor &first = anchors.front();
    for (int i = 0; i < first.position; ++i)
        v[i] -= static_cast<float>(first.level);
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
        const int32_t t = std::max(1, TruncInt(noise[std::min(j / 500, blocks - 1)]));
        if (!(v[j] > v[j - 2] && v[j] > v[j - 1] && v[j] >= v[j + 1] && v[j] >= v[j + 2] && v[j] > t))
            continue;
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
    if (trace == nullptr || count <= 0 || start < 0)
        return 0;
    if (start >= count)
        start = 1;
    if (start >= count)
        return 0;
    const float before = trace[start];
    if (FlatWindowBaseline(trace + start, count - start, window) == 0)
        return 0;
    const float diff = trace[start] - before;
    if (std::fabs(diff) > 0.01f)
        for (int32_t i = 0; i < start; ++i)
            trace[i] += diff;
    return 1;
}

int32_t WAVEMILL_CALL WavemillBaseLine(float *trace, int32_t count, int32_t window, int32_t unused)
{
    if (trace == nullptr || count <= 0)
        return 0;
    return AnchorBaseline(trace, count, window, true);
}

} // extern "C"
