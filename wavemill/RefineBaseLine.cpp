// Baseline refinement of sequencing channels anchored in the valleys between
// neighbouring peaks.
#include "wavemill/RefineBaseLine.h"

#include "wavemill/Baseline.h"
#include "wavemill/ExportGuard.h"
#include "wavemill/Toolfuncs.h"
#include "wavemill/WorkArray.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace wavemill {

// A valley: another channel crosses above channel u, and u's slope turns or
// flattens in between.
bool HasValleyBetween(float *const *channels, int channelCount, int n, int a, int b, int u)
{
    // The gap of at least 8 scans leaves both loops below something to visit and keeps v[i + 1]
    // inside the two peaks.
    if (u < 0 || u >= channelCount || b < a + 8 || a < 0 || b >= n)
        return false;
    const float *v = channels[u];
    // Mean of the two end heights. With ends of 300 and 500 it is 400, so a crossing channel must
    // exceed 200 as well as twice u's own value there.
    const int32_t level = TruncInt((v[a] + v[b]) / 2.0f);
    bool crossing = false;
    for (int c = 0; c < channelCount && !crossing; ++c)
        for (int s = a + 3; s < b - 3 && !crossing; ++s)
            if (channels[c][s] > 2.0f * v[s] && channels[c][s] > static_cast<float>(level / 2))
                crossing = true;
    if (!crossing)
        return false;
    int smallSteps = 0;
    int32_t previous = 0;
    for (int i = a + 2; i < b - 2; ++i) {
        const int32_t slope = TruncInt(v[i + 1] - v[i]);
        if (i > a + 2) {
            if (slope < previous)
                return true;
            // Falls have already returned, so this counts steps that stay level or rise slightly:
            // under 8 for a level of 400. For a level below 50 the integer limit is 0 and nothing
            // counts.
            if (slope - previous < level / 50)
                ++smallSteps;
        }
        previous = slope;
    }
    return smallSteps > 2;
}

// Tests each neighbouring pair of the original anchors against the straight line joining them,
// even when the left one was itself dropped.
ClWorkArray<int32_t> PruneAnchorsBelowLine(float *const *channels, int u, const ClWorkArray<int32_t> &anchors)
{
    const float *v = channels[u];
    ClWorkArray<int32_t> kept;
    if (anchors.empty())
        return kept;
    kept.push_back(anchors[0]);
    for (int j = 1; j < anchors.Count(); ++j) {
        const int from = anchors[j - 1], to = anchors[j];
        const int span = to - from;
        // The caller's list can repeat a scan or step backwards where searches overlap; such pairs
        // are skipped, which also avoids dividing by zero.
        if (span <= 0)
            continue;
        const float slope = (v[to] - v[from]) / static_cast<float>(span);
        int below = 0;
        for (int i = from + 1; i < to - 1; ++i)
            if (v[i] < v[from] + static_cast<float>(i - from) * slope)
                ++below;
        // For a span of 50, up to 9 points under the line keep the right anchor. From 10 on it is
        // dropped, or replaces the last kept one if it is the lower end.
        if (5 * below < span)
            kept.push_back(to);
        else if (v[from] > v[to] && !kept.empty())
            kept.back() = to;
    }
    return kept;
}

namespace {

// First scan of v[from .. to] (ascending, or descending when from > to) whose
// value is 0 or less, else the scan of the lowest value (the first of equal).
int LowPoint(const float *v, int from, int to)
{
    const int step = from <= to ? 1 : -1;
    int lowest = from;
    for (int i = from;; i += step) {
        if (v[i] <= 0.0f)
            return i;
        if (v[i] < v[lowest])
            lowest = i;
        if (i == to)
            break;
    }
    return lowest;
}

// Rewrites channel u in place: gathers anchor scans between peaks, thins them in three passes,
// then subtracts the line through the survivors. Every early return comes before the first write.
void RefineChannel(float *const *channels, int channelCount, int n, int u)
{
    float *v = channels[u];
    ClWorkArray<int32_t> peaks;
    if (FindChannelPeaks(channels, channelCount, n, u, peaks, false) <= 9)
        return;
    ClWorkArray<int32_t> anchors;
    for (int p = 0; p + 1 < peaks.Count(); ++p) {
        const int a = peaks[p], b = peaks[p + 1];
        // Peaks more than 40 scans apart are taken without the crossing test.
        if (b - a <= 40 && !HasValleyBetween(channels, channelCount, n, a, b, u))
            continue;
        int32_t depth = TruncInt(v[b]);
        if (v[a] < v[b])
            depth = TruncInt(v[a]);
        const int32_t thr = depth / 20;
        int left = -1;
        for (int e = a + 5; e < b - 5; ++e) {
            const int32_t g = std::abs(TruncInt(v[e + 1] - v[e]));
            // With a lower peak of 1000, thr is 50: a scan qualifies below 200 with a step under
            // 100, or below 333 with a step under 50 and at most 50 above either neighbour.
            if ((g < 2 * thr && static_cast<float>(depth / 5) > v[e]) ||
                (g < thr && static_cast<float>(depth / 3) > v[e] && v[e] <= static_cast<float>(thr) + v[e + 1] &&
                 v[e] <= static_cast<float>(thr) + v[e - 1])) {
                left = e;
                break;
            }
        }
        int right = -1;
        for (int f = b - 5; f > a + 5; --f) {
            const int32_t g = std::abs(TruncInt(v[f + 1] - v[f]));
            // Stricter than the left side: the second case allows no rise above either neighbour.
            if ((g < depth / 10 && static_cast<float>(depth / 5) > v[f]) ||
                (g < thr && static_cast<float>(depth / 3) > v[f] && v[f] <= v[f + 1] && v[f] <= v[f - 1])) {
                right = f;
                break;
            }
        }
        if (left < 0 || right < 0 || left >= right)
            continue;
        ClWorkArray<int32_t> valley;
        // One low per window of 15 scans either side of g. A low at 210 moves g to 241, whose
        // window starts at 226, so lows ascend and the loop always advances.
        for (int g = left; g < right + 3;) {
            int32_t low = 100000;
            int at = -1;
            for (int i = std::max(0, g - 15); i <= std::min(n - 1, g + 15); ++i) {
                if (v[i] < static_cast<float>(low)) {
                    low = TruncInt(v[i]);
                    at = i;
                }
            }
            if (at < 0)
                break;
            valley.push_back(at);
            g = at + 31;
        }
        if (valley.empty())
            continue;
        const int last = anchors.empty() ? 0 : anchors.back();
        // The stretch since the previous anchor is searched from both ends, because LowPoint stops
        // at the first value of 0 or less and so may find two different scans.
        if (last <= valley[0] - 1) {
            const int low = LowPoint(v, last, valley[0] - 1);
            anchors.push_back(low);
            if (valley[0] >= last + 1) {
                const int back = LowPoint(v, valley[0], last + 1);
                if (back > low)
                    anchors.push_back(back);
            }
        }
        anchors.insert(anchors.end(), valley.begin(), valley.end());
    }
    if (anchors.Count() <= 3)
        return;
    ClWorkArray<int32_t> kept = PruneAnchorsBelowLine(channels, u, anchors);
    // Pruning may have dropped the final anchor. If it did not, the spacing pass removes this
    // duplicate.
    kept.push_back(anchors.back());
    ClWorkArray<int32_t> spaced;
    int lastKept = -1000;
    for (int32_t a : kept) {
        // Leaves anchors strictly ascending and at least 11 scans apart, so e - s below is never
        // zero.
        if (a > lastKept + 10) {
            spaced.push_back(a);
            lastKept = a;
        }
    }
    ClWorkArray<int32_t> deep;
    for (int i = 0; i < spaced.Count(); ++i) {
        const int a = spaced[i];
        // The end anchors stay, which also guards the neighbour indices. Between neighbours of 10
        // and 20, an anchor at -70 stays but one at -120 goes, being under both -50 and -100.
        if (i == 0 || i == spaced.Count() - 1 ||
            v[a] >= static_cast<float>(-std::abs(TruncInt(5.0f * v[spaced[i - 1]]))) ||
            v[a] >= static_cast<float>(-std::abs(TruncInt(5.0f * v[spaced[i + 1]]))))
            deep.push_back(a);
    }
    const float firstLevel = v[deep.front()];
    // Copied first, since the tail loop overwrites the scan it comes from.
    const float lastLevel = v[deep.back()];
    for (int i = 0; i < deep.front(); ++i)
        v[i] -= firstLevel;
    for (int p = 0; p + 1 < deep.Count(); ++p) {
        const int s = deep[p], e = deep[p + 1];
        // v[s] becomes zero on the first pass, hence the copies; v[e] is still unmodified because
        // each segment stops short of its right anchor. Levels 20 at scan 100 and 40 at 200
        // subtract 30 at 150.
        const float ls = v[s], le = v[e];
        for (int i = s; i < e; ++i) {
            const float f = static_cast<float>(i - s) / static_cast<float>(e - s);
            v[i] -= f * le + (1.0f - f) * ls;
        }
    }
    for (int i = deep.back(); i < n; ++i)
        v[i] -= lastLevel;
}

} // namespace

} // namespace wavemill

using namespace wavemill;

extern "C" {

// Also returns 1 for a null table or non-positive sizes, so 1 does not show that anything was
// refined.
int32_t WAVEMILL_CALL WavemillRefineBaseLine(float **channels, int32_t channelCount, int32_t count)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        if (channels == nullptr || channelCount <= 0 || count <= 0)
            return 1;
        // Channels are corrected in turn, so the crossing test for a later channel reads the
        // already corrected earlier ones; the order affects the result.
        for (int u = 0; u < channelCount; ++u)
            RefineChannel(channels, channelCount, count, u);
        return 1;
    });
}

} // extern "C"
