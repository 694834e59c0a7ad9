// Moves base positions onto the maxima of a sequencing trace.
#include "wavemill/Toolfuncs.h"
#include "wavemill/ExportGuard.h"
#include "wavemill/WorkArray.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Index of the largest trace value in m-3 .. m+3, the lowest among equal ones.
int32_t Snap(const float *trace, int m)
{
    // Reads seven values without a bounds check; the caller ensures that m - 3 and m + 3 lie
    // inside the trace.
    int best = m - 3;
    for (int i = m - 2; i <= m + 3; ++i)
        if (trace[i] > trace[best])
            best = i;
    return best;
}

} // namespace

using namespace wavemill;

extern "C" {

// Works in two stages on basePos, in place. First all bases move by the one offset that brings
// most of them near a peak; then, from a well-matched anchor, each base is snapped to a local
// maximum on the way out to both ends. The result is the number of bases matched at that offset,
// or 0 for unusable input or a trace without peaks.
int32_t WAVEMILL_CALL BaseAdjust(const float *trace, int32_t n, int32_t reserved1, int32_t baseCount,
                                 int32_t reserved2, int32_t reserved3, int32_t *basePos)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        const int nb = baseCount;
        if (trace == nullptr || basePos == nullptr || nb <= 0 || n <= 0)
            return 0;
        int32_t *B = basePos;
        ClWorkArray<int32_t> peaks(static_cast<size_t>(std::max(n / 2, nb + 3)), 0);
        int32_t np = nb;
        // Without peaks there is nothing to line the bases up with.
        if (PeakFindInNum(trace, n, peaks.data(), &np, 1, 1) == 0)
            return 0;

        ClWorkArray<char> matched(static_cast<size_t>(nb), 0), bestMatched(static_cast<size_t>(nb), 0);
        ClWorkArray<int32_t> distance(static_cast<size_t>(nb), 0), bestDistance(static_cast<size_t>(nb), 0);
        ClWorkArray<int32_t> peakOf(static_cast<size_t>(nb), -1), bestPeakOf(static_cast<size_t>(nb), -1);
        int bestOffset = -30, bestCount = 0;
        int64_t bestTotal = 100000;
        for (int offset = -30; offset <= 28; offset += 2) {
            int count = 0;
            int64_t total = 0;
            for (int i = 0; i < nb; ++i) {
                const int64_t target = int64_t(B[i]) + offset;
                // Only this flag is reset for each offset. The distance and peak index of an
                // unmatched base may be left over from an earlier one, so they count only where
                // the flag is set.
                matched[i] = 0;
                // Peaks ascend: the first one within 4 scans is the match.
                for (int k = 0; k < np; ++k) {
                    const int64_t d = std::llabs(peaks[k] - target);
                    // A base at 100 with offset 6 aims at 106. Among peaks 98, 103 and 110, 98 is
                    // 8 away and passed over, and 103 matches at distance 3.
                    if (d < 5) {
                        matched[i] = 1;
                        distance[i] = static_cast<int32_t>(d);
                        peakOf[i] = k;
                        ++count;
                        total += d;
                        break;
                    }
                    // This peak is beyond the target and too far away, and later ones are farther
                    // still.
                    if (peaks[k] > target)
                        break;
                }
            }
            // More matches win, then the smaller total distance; on a full tie the lower offset
            // stays.
            if (count > bestCount || (count == bestCount && total < bestTotal)) {
                bestCount = count;
                bestTotal = total;
                bestOffset = offset;
                bestMatched = matched;
                bestDistance = distance;
                bestPeakOf = peakOf;
            }
        }
        for (int i = 0; i < nb; ++i)
            B[i] += bestOffset;

        int anchor = -1;
        int64_t anchorSum = 0;
        // Looks for four matched neighbours in the middle half and takes the second of the
        // closest-fitting four. With 100 bases, i runs from 25 to 74, giving an anchor from 26 to
        // 75.
        for (int i = nb / 4; i <= nb * 3 / 4 - 1 && i + 3 < nb; ++i) {
            if (!(bestMatched[i] && bestMatched[i + 1] && bestMatched[i + 2] && bestMatched[i + 3]))
                continue;
            const int64_t sum = int64_t(bestDistance[i]) + bestDistance[i + 1] + bestDistance[i + 2] + bestDistance[i + 3];
            if (anchor < 0 || sum < anchorSum) {
                anchor = i + 1;
                anchorSum = sum;
            }
        }
        if (anchor < 0) {
            // Without such a run, the matched base nearest the middle serves, the upper one first
            // at equal distance.
            const int h = nb / 2;
            for (int s = 0; s < h && anchor < 0; ++s) {
                if (bestMatched[h + s])
                    anchor = h + s;
                else if (bestMatched[h - s])
                    anchor = h - s;
            }
        }
        if (anchor < 0)
            return 0;

        const int32_t anchorPeak = peaks[bestPeakOf[anchor]];
        int32_t shift = anchorPeak - B[anchor];
        for (int i = anchor; i >= 0; --i) {
            const int64_t m = int64_t(B[i]) + shift;
            if (m - 3 < 0 || m + 3 >= n) {
                // Marks a base whose search window leaves the trace. The shift stays as it is for
                // the next base.
                B[i] = -1;
                continue;
            }
            const int32_t snapped = Snap(trace, static_cast<int>(m));
            // Must be taken before B[i] is overwritten. The correction carries over, so the walk
            // follows gradual drift: a base at 200 with shift 3 that snaps to 205 makes the shift
            // 5, and a next base at 188 is sought around 193.
            shift = snapped - B[i];
            B[i] = snapped;
        }
        shift = anchorPeak - B[anchor];
        for (int i = anchor + 1; i < nb; ++i) {
            const int64_t m = int64_t(B[i]) + shift;
            if (m + 3 >= n || m - 3 < 0) {
                B[i] = -1;
                continue;
            }
            const int32_t snapped = Snap(trace, static_cast<int>(m));
            shift = snapped - B[i];
            B[i] = snapped;
        }
        return bestCount;
    });
}

} // extern "C"
