/*
 * Pairs short, evenly spaced runs of bases with runs of trace peaks and reports a base and a peak
 * position from the middle of the match. MatchPivotBase finds the peaks, cuts both position lists
 * into blocks with SegmentBlocks, and takes the quotient of the two spacings as the expected
 * ratio. MatchBlocks then tries peak runs around nearby peak blocks, scores each with AlignBlock,
 * and discards pairs that break the order or the spacing. Matched pairs hold indices into the two
 * position arrays, not positions, so those arrays must stay unchanged throughout.
 */
#include "wavemill/BlockMatch.h"

#include "wavemill/ExportGuard.h"
#include "wavemill/Toolfuncs.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <cmath>

namespace wavemill {

// Picks windows of 2a gaps whose total is a local minimum, judged against the median total. A
// candidate needs a - 1 window sums on either side, so fewer than 4a - 1 entries yield no block:
// with a = 3 and 11 entries there are five sums, and only window 2 can be tested.
int SegmentBlocks(const int32_t *x, int count, BlockList &out, int a)
{
    const int w = 2 * a;
    if (w >= count || a < 1)
        return -1;
    ClWorkArray<int32_t> sums(static_cast<size_t>(count - w), 0);
    for (int j = 0; j < count - w; ++j) {
        int64_t s = 0;
        // The sum telescopes to x[j + w] - x[j], the distance covered by w gaps.
        for (int k = j; k < j + w; ++k)
            s += x[k + 1] - x[k];
        sums[j] = static_cast<int32_t>(s);
    }
    const int32_t median = SegmentQuantileInt(sums.data(), 0, sums.Count(), 0.5f);
    ClWorkArray<float> r(static_cast<size_t>(sums.Count()));
    for (int j = 0; j < sums.Count(); ++j)
        r[j] = static_cast<float>(sums[j]) / static_cast<float>(median);
    BlockList blocks;
    for (int j = a - 1; j <= count - w - a; ++j) {
        // A window of 1.5 times the median or more is too sparse for a block even where it is a
        // local minimum. Ties pass the comparison below, so in a perfectly even list the first
        // window tested is taken.
        bool lowest = r[j] < 1.5f;
        for (int k = j - a + 1; k <= j + a - 1 && lowest; ++k)
            if (!(r[j] <= r[k]))
                lowest = false;
        if (lowest) {
            St_PeakBlock block;
            block.start = j;
            block.length = w;
            blocks.push_back(block);
            // With the loop's own increment the next start lies at least a entries on, half a
            // block, so neighbouring blocks can overlap.
            j += a - 1;
        }
    }
    if (blocks.empty())
        return -1;
    for (St_PeakBlock &b : blocks) {
        b.startPos = x[b.start];
        // The block has w entries and therefore w - 1 gaps, one fewer than its window sum covers.
        b.span = x[b.start + w - 1] - x[b.start];
    }
    const float lo = static_cast<float>(blocks.front().startPos);
    const float hi = static_cast<float>(blocks.back().startPos + blocks.back().span);
    for (St_PeakBlock &b : blocks)
        b.relPos = hi > lo ? (static_cast<float>(b.startPos) - lo) / (hi - lo) : 0.0f;
    out = std::move(blocks);
    // Whole-number division: a median sum of 75 over six gaps gives 12, and a positive sum below w
    // gives 0, which MatchPivotBase refuses.
    return median / w;
}

namespace {

struct St_NearestPeak {
    double cost = 10000.0;
    int peak = -1;
};

// The peak j, from first to last (both included) in steps of step, whose
// distance(j) lies strictly inside the window about expected and comes
// nearest to it; the scan ends at the first distance past the window.
template <class Distance>
St_NearestPeak NearestPeak(int first, int last, int step, int32_t expected, double e, double tolLo, double tolHi,
                           Distance distance)
{
    // The tolerances are in base units; e converts them to trace units. Both limits are exclusive,
    // and equal costs keep the peak met first.
    const int32_t lo = TruncInt(expected - e * tolLo);
    const int32_t hi = TruncInt(expected + e * tolHi + 0.5);
    St_NearestPeak nearest;
    for (int j = first; step > 0 ? j <= last : j >= last; j += step) {
        const int32_t d = distance(j);
        if (d > lo && d < hi) {
            const double cost = std::abs(d - expected);
            if (cost < nearest.cost) {
                nearest.cost = cost;
                nearest.peak = j;
            }
        }
        // Relies on distance(j) growing along the scan, so that no later peak can fall back inside
        // the window.
        if (d > hi)
            break;
    }
    return nearest;
}

} // namespace

// Pins one end of the run (first base to first peak going Forward, last to last going Backward)
// and places the other bases one by one by their distance from that pin. The expected distance is
// the base distance times e, a local ratio that starts from the priors and can follow the peaks
// already placed. The pin is not counted, so six bases placed completely give a count of 5. An
// empty run returns count 0 and leaves map untouched.
St_AlignResult AlignBlock(const int32_t *B, int baseStart, int baseCount, const int32_t *P, int peakStart,
                          int peakCount, double priorA, double priorB, double tolerance, En_AlignDirection direction,
                          int32_t *map)
{
    St_AlignResult result;
    result.ratio = (priorA + priorB) / 2.0;
    if (baseCount <= 0 || peakCount <= 0)
        return result;
    const int c = baseStart + baseCount - 1;
    const int pe = peakStart + peakCount - 1;
    const double span = B[c] - B[baseStart];
    // Prior ratio at base i, sliding from priorA at the first base to priorB at the last. For a
    // single base span is zero, but then neither loop runs.
    auto interpolated = [&](int i) { return ((B[i] - B[baseStart]) * priorB + (B[c] - B[i]) * priorA) / span; };
    const bool equalPriors = std::fabs(priorB - priorA) < 1e-8;
    int last;
    double lastCost = 0.0, cur, sum = 0.0;
    int count = 0;
    if (direction == En_AlignDirection::Forward) {
        map[0] = peakStart;
        last = 0;
        cur = priorA;
        for (int k = 1; k < baseCount; ++k) {
            const int i = baseStart + k;
            double e = interpolated(i);
            // A ratio measured over one gap would follow the jitter of a single peak, so the prior
            // alone sets e until slot 2 or a later one is placed.
            if (last > 1) {
                const double w = static_cast<double>(P[map[last]] - P[peakStart]) / (B[baseStart + last] - B[baseStart]);
                const double dev = std::fabs(w / cur - 1.0);
                if (equalPriors) {
                    // The measured ratio replaces the current one only within 5 percent of it, so
                    // one misplaced peak cannot drag the rest along. With prior 10, cur 10 and w
                    // 10.2, x is 10.2 and e becomes 10.2 + 0.2 * 0.04 = 10.208.
                    const double x = dev < 0.05 ? w : cur;
                    e = x + (x - e) * 0.04;
                } else if (dev < 0.05) {
                    e = e + w - interpolated(i - 1);
                }
            }
            const int32_t expected = TruncInt((B[i] - B[baseStart]) * e);
            // Half the gap to the neighbouring base widens the window where bases are sparse.
            const double tolLo = std::max(tolerance, static_cast<double>((B[i] - B[i - 1]) / 2));
            const double tolHi = i < c ? std::max(tolerance, static_cast<double>((B[i + 1] - B[i]) / 2)) : tolerance;
            const auto [best, bestPeak] =
                NearestPeak(count == 0 ? peakStart + 1 : peakStart + count, pe, 1, expected, e, tolLo, tolHi,
                            [&](int j) { return P[j] - P[peakStart]; });
            map[k] = -1;
            if (bestPeak < 0)
                continue;
            const int32_t previous = map[last];
            // Peaks must rise with the bases. When two bases want the same peak, the closer one
            // has it and the earlier base loses its entry. A base that fails stays at -1 and does
            // not move last, so the next ones still measure from the last accepted peak.
            if (previous < bestPeak || (previous == bestPeak && best < lastCost)) {
                if (previous == bestPeak)
                    map[last] = -1;
                ++count;
                sum += best;
                map[k] = bestPeak;
                last = k;
                lastCost = best;
                cur = e;
            }
        }
    } else {
        map[baseCount - 1] = pe;
        last = baseCount - 1;
        cur = priorB;
        for (int k = 1; k < baseCount; ++k) {
            const int i = c - k;
            const int slot = baseCount - 1 - k;
            double e = interpolated(i);
            // At first last is the pin itself, at distance zero, which must not become the
            // divisor. Measuring therefore waits for two slots, or for one that lies more than 20
            // away.
            if (last < baseCount - 2 || B[c] - B[baseStart + last] > 20) {
                const double w = static_cast<double>(P[pe] - P[map[last]]) / (B[c] - B[baseStart + last]);
                const double dev = std::fabs(w / cur - 1.0);
                if (equalPriors) {
                    // Accepts the measured ratio more strictly than the forward pass (1.8 against
                    // 5 percent) but pushes further away from the prior (0.1 against 0.04).
                    // Unequal priors keep the interpolated e.
                    const double x = dev < 0.018 ? w : cur;
                    e = x + (x - e) * 0.1;
                }
            }
            const int32_t expected = TruncInt((B[c] - B[i]) * e);
            const double tolLo = i < c ? std::max(tolerance, static_cast<double>((B[i + 1] - B[i]) / 2)) : tolerance;
            // The neighbour may lie before the block, hence the test against 0 and not baseStart.
            const double tolHi = i > 0 ? std::max(tolerance, static_cast<double>((B[i] - B[i - 1]) / 2)) : tolerance;
            const auto [best, bestPeak] =
                NearestPeak(count == 0 ? pe - 1 : pe - count, peakStart, -1, expected, e, tolLo, tolHi,
                            [&](int j) { return P[pe] - P[j]; });
            map[slot] = -1;
            if (bestPeak < 0)
                continue;
            const int32_t previous = map[last];
            if (bestPeak < previous || (bestPeak == previous && best < lastCost)) {
                if (bestPeak == previous)
                    map[last] = -1;
                ++count;
                // Dividing by e gives the cost in base units, whereas the forward pass sums trace
                // units; a limit on meanCost therefore depends on the direction.
                sum += best / e;
                map[slot] = bestPeak;
                last = slot;
                lastCost = best;
                cur = e;
            }
        }
    }
    result.count = count;
    result.meanCost = count > 0 ? sum / count : 0.0;
    return result;
}

namespace {

// Ratio of the gap before a run of L entries at q to the gap after it.
double EdgeGapRatio(const int32_t *y, int q, int length)
{
    // Reads one entry on each side of the run, so q must be at least 1 and q + length a valid
    // index.
    return static_cast<double>(y[q] - y[q - 1]) / static_cast<double>(y[q + length] - y[q + length - 1]);
}

} // namespace

MatchedBlockList MatchBlocks(const BlockList &baseBlocks, const BlockList &peakBlocks, const int32_t *B,
                             const int32_t *P, int np, double r0)
{
    MatchedBlockList matched;
    const int baseBlockCount = baseBlocks.Count();
    const int peakBlockCount = peakBlocks.Count();
    // Surplus peak blocks widen the search upward: 10 base and 16 peak blocks give a reach of 6,
    // so base block 4 is tried against peak blocks 1 to 10.
    const int reach = std::max(3, peakBlockCount - baseBlockCount);
    ClWorkArray<int32_t> map, bestMap;
    for (int s = 0; s < baseBlockCount; ++s) {
        const St_PeakBlock &block = baseBlocks[s];
        const int L = block.length;
        const int h = L / 2;
        const double spacing = static_cast<double>(block.span) / (L - 1);
        const int firstCandidate = std::max(s - 3, 0);
        const int lastCandidate = std::min(s + reach, peakBlockCount - 1);
        St_AlignResult best;
        int bestBlock = -1;
        bestMap.clear();
        const double baseEdge = EdgeGapRatio(B, block.start, L);
        for (int f = firstCandidate; f <= lastCandidate; ++f) {
            const int t = peakBlocks[f].start;
            // The limits 1 and np - L - 1 leave a peak on either side of the run for EdgeGapRatio.
            int lo = std::max(1, t - h);
            int hi = std::min(np - L - 1, t + h);
            // Where the ranges of neighbouring candidates meet they are split at the midpoint, so
            // that no start is tried twice. Starts 10 and 14 with h = 3 would cover 7 to 13 and 11
            // to 17; they become 7 to 12 and 13 to 17.
            if (f > firstCandidate && peakBlocks[f - 1].start + h >= lo)
                lo = (peakBlocks[f - 1].start + t) / 2 + 1;
            if (f < lastCandidate && hi >= peakBlocks[f + 1].start - h)
                hi = (peakBlocks[f + 1].start + t) / 2;
            for (int o = lo; o <= hi; ++o) {
                const double ratio = (static_cast<double>(P[o + L - 1] - P[o]) / (L - 1)) / spacing;
                // The negated form also rejects a NaN ratio, which a zero span on both sides would
                // give.
                if (!(ratio >= 0.67 * r0 && ratio <= 1.33 * r0))
                    continue;
                map.assign(static_cast<size_t>(L), -1);
                const St_AlignResult r = AlignBlock(B, block.start, L, P, o, L, ratio, ratio, 0.3 * spacing,
                                                    En_AlignDirection::Forward, map.data());
                if (r.count < L - 1 || r.meanCost > 2.0)
                    continue;
                bool better = r.count > best.count;
                // Runs that get here all have the count L - 1, so later ones compete on their
                // surroundings: the run whose outer gaps compare most like those of the base block
                // wins. Base gaps of 24 and 12 give 2.0, so a run with 1.8 beats one with 1.2.
                if (!better && r.count == best.count && !bestMap.empty()) {
                    int bestFirst = -1;
                    for (int32_t m : bestMap)
                        if (m >= 0) {
                            bestFirst = m;
                            break;
                        }
                    if (bestFirst >= 1 && bestFirst + L <= np - 1)
                        better = std::fabs(EdgeGapRatio(P, o, L) - baseEdge) <
                                 std::fabs(EdgeGapRatio(P, bestFirst, L) - baseEdge);
                }
                if (better) {
                    best = r;
                    bestBlock = f;
                    bestMap = map;
                }
            }
        }
        if (bestBlock < 0 || best.count != L - 1)
            continue;
        St_MatchedBlock m;
        m.baseBlock = s;
        m.peakBlock = bestBlock;
        m.matchCount = best.count;
        m.meanCost = best.meanCost;
        m.ratio = best.ratio;
        m.priorRatio = best.ratio;
        for (int l = 0; l < L; ++l)
            if (bestMap[l] >= 0)
                m.AddPair(block.start + l, bestMap[l]);
        matched.push_back(std::move(m));
    }

    // Blocks must follow the peak order: of the first inverted pair counted
    // from the end, the later block goes.
    for (bool changed = true; changed && matched.Count() > 1;) {
        changed = false;
        for (int i = matched.Count() - 1; i >= 1; --i) {
            // Equal peak blocks are no inversion, and both stay. Peak blocks 2, 5, 3, 6 lose the
            // 3; the scan then restarts because the erasure creates new neighbours.
            if (matched[i].peakBlock < matched[i - 1].peakBlock) {
                matched.erase(matched.begin() + i);
                changed = true;
                break;
            }
        }
    }
    // Neighbouring blocks must agree on the spacing ratio across their gap.
    while (matched.Count() >= 2) {
        int inconsistent = -1;
        for (int k = 0; k + 1 < matched.Count() && inconsistent < 0; ++k) {
            const St_MatchedBlock &a = matched[k];
            const St_MatchedBlock &c = matched[k + 1];
            const St_PeakBlock &ab = baseBlocks[a.baseBlock];
            const St_PeakBlock &ap = peakBlocks[a.peakBlock];
            const int32_t bEnd = B[ab.start + ab.length];
            const int32_t bNext = B[baseBlocks[c.baseBlock].start];
            const int32_t pEnd = P[ap.start + ap.length];
            const int32_t pNext = P[peakBlocks[c.peakBlock].start];
            // A gap of 30 in the bases and 420 in the peaks gives 14; against a mean ratio of 10
            // that is 40 percent off and fails. Abutting base blocks leave no gap to divide by, so
            // their peak blocks must abut as well.
            if (bEnd != bNext) {
                const double g = static_cast<double>(pNext - pEnd) / (bNext - bEnd);
                const double hac = (a.ratio + c.ratio) / 2.0;
                if (std::fabs(g / hac - 1.0) > 0.3)
                    inconsistent = k;
            } else if (pEnd != pNext) {
                inconsistent = k;
            }
        }
        if (inconsistent < 0)
            break;
        const int pairs = matched.Count() - 1;
        // Drops the outer block of the pair: of six blocks, pairs 0 and 1 lose their first member
        // and later pairs their second. Each pass removes one block, so the loop ends.
        matched.erase(matched.begin() + (inconsistent < pairs / 2 ? inconsistent : inconsistent + 1));
    }
    return matched;
}

} // namespace wavemill

using namespace wavemill;

extern "C" {

// Returns the number of matched blocks, 0 when the peak search returns 0 or no block survives, and
// -1 on refusal. The ratio is written before the matching, so it can be set alongside a result of
// 0; the other outputs are written only when a block matches. pivotBase and firstBase receive
// indices into basePos, pivotPos a trace position.
int32_t WAVEMILL_CALL MatchPivotBase(const float *trace, int32_t n, const int32_t *basePos, const int32_t *baseCount,
                                     const float *baseTrace, int32_t reserved, int32_t *pivotBase, int32_t *pivotPos,
                                     int32_t *firstBase, float *ratio)
{
    return wavemill::GuardedExport(int32_t(-1), [&]() -> int32_t {
        if (trace == nullptr || basePos == nullptr || baseCount == nullptr)
            return -1;
        const int nb = *baseCount;
        if (nb < 7)
            return -1;
        ClWorkArray<int32_t> peaks(static_cast<size_t>(nb) + 100, 0);
        int32_t found = nb;
        if (PeakFindInNum(trace, n, peaks.data(), &found, 1, 1) == 0)
            return 0;
        if (found < 6)
            return -1;
        BlockList baseBlocks, peakBlocks;
        const int baseSpacing = SegmentBlocks(basePos, nb, baseBlocks, 3);
        const int peakSpacing = SegmentBlocks(peaks.data(), found, peakBlocks, 3);
        // Also stops a zero spacing, which would otherwise be the divisor of r0.
        if (baseSpacing < 1 || peakSpacing < 1)
            return -1;
        const float r0 = static_cast<float>(peakSpacing) / static_cast<float>(baseSpacing);
        *ratio = r0;
        const MatchedBlockList blocks = MatchBlocks(baseBlocks, peakBlocks, basePos, peaks.data(), found, r0);
        if (!blocks.empty()) {
            const St_MatchedBlock &middle = blocks[blocks.Count() / 2];
            *pivotBase = middle.bases[middle.bases.Count() / 2];
            *pivotPos = peaks[middle.peaks[middle.peaks.Count() / 2]];
            *firstBase = blocks[0].bases[0];
        }
        return blocks.Count();
    });
}

} // extern "C"
