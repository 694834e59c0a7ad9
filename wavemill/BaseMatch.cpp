// Maps every called base of a sequencing trace onto a trace peak.
#include "wavemill/BlockMatch.h"
#include "wavemill/ExportGuard.h"
#include "wavemill/Findpeak.h"
#include "wavemill/Toolfuncs.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <cmath>

namespace wavemill {

namespace {

// Finds the trace's peaks and splits those wider than one base into evenly
// spaced copies. kept: the peaks with at least one copy; expanded: the copies.
bool ExpandPeakList(const float *trace, int n, ClWorkArray<int32_t> &kept, ClWorkArray<int32_t> &expanded)
{
    // Each peak is measured at half its height; the average width then decides how many bases a
    // wide peak stands for. kept gets one position per surviving peak, expanded gets one per copy,
    // so expanded is the longer list when peaks have merged.
    ClWorkArray<int32_t> p;
    if (!FindLocalPeaks(trace, n, p, 1))
        return false;
    const int count = p.Count();
    ClWorkArray<int32_t> leftEdge(static_cast<size_t>(count)), width(static_cast<size_t>(count));
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const float half = static_cast<float>(TruncInt(trace[p[i]] * 0.5));
        // The walk to the left stops five scans after the previous peak, so a valley above half
        // height cannot merge two widths. If the neighbour is closer than that, the walk does not
        // start and the edge stays on the peak itself.
        const int leftLimit = i == 0 ? 0 : p[i - 1] + 5;
        const int rightLimit = i == count - 1 ? n : p[i + 1] - 5;
        int left = p[i];
        while (left > leftLimit && trace[left] > half)
            --left;
        int right = p[i];
        // For the last peak right may reach n, one past the trace; the limit is tested before
        // trace[right] is read.
        while (right < rightLimit && trace[right] > half)
            ++right;
        leftEdge[i] = left;
        width[i] = right - left;
        sum += width[i];
    }
    double mean = sum / count;
    // A unit below one scan would split a peak without end.
    const int32_t unit = std::max(1, TruncInt(mean * 4.0 / 3.0));
    if (mean < 5.0)
        mean = 6.0;
    // The lists have room for n / 2 positions.
    const int room = std::max(1, n / 2);
    kept.clear();
    expanded.clear();
    for (int i = 0; i < count; ++i) {
        // Peaks narrower than four scans are dropped as too thin for a base. With mean 12 and unit
        // 16, a width of 25 gives 13 / 16 + 1.2 = 2.01, so two copies, while a width of 24 gives
        // 1.95 and stays one.
        int copies = width[i] < 4 ? 0 : std::max(1, TruncInt((width[i] - mean) / unit + 1.2));
        if (copies == 0)
            continue;
        kept.push_back(p[i]);
        if (copies == 1) {
            if (expanded.Count() < room)
                expanded.push_back(p[i]);
            continue;
        }
        // The first copy sits half a mean width inside the left edge and the others follow one
        // unit apart. With left edge 100, mean 12 and unit 16, two copies land on 106 and 122.
        for (int k = 0; k < copies && expanded.Count() < room; ++k)
            expanded.push_back(TruncInt(leftEdge[i] + mean * 0.5 + static_cast<double>(unit) * k));
    }
    return !kept.empty();
}

// Takes the median distance over 2 * a steps and divides it by the number of steps, so a single
// missing or extra position hardly moves the result. x must be ascending. With a = 3 a median of
// 75 over six steps gives 12. Returns -1 when there are not more than 2 * a positions.
int EstimateSpacing(const int32_t *x, int count, int a)
{
    const int w = 2 * a;
    if (w >= count)
        return -1;
    ClWorkArray<int32_t> sums(static_cast<size_t>(count - w), 0);
    for (int j = 0; j < count - w; ++j)
        sums[j] = x[j + w] - x[j];
    return SegmentQuantileInt(sums.data(), 0, sums.Count(), 0.5f) / w;
}

// Unmaps interior bases whose local spacing ratio strays from ratio; returns
// the number of consistent interior bases.
int FilterSpacing(const int32_t *B, int32_t *map, int count, float ratio)
{
    // rate[d] is the step from the previous mapped base to d in scans per unit of B. map must
    // already hold scan positions here, not peak indexes.
    ClWorkArray<float> rate(static_cast<size_t>(count), 0.0f);
    int previous = -1;
    for (int d = 0; d < count; ++d) {
        if (map[d] < 0)
            continue;
        // The first mapped base has no predecessor, so it is given the expected ratio and passes
        // the test below.
        if (previous < 0) {
            rate[d] = ratio;
            previous = d;
        } else if (map[d] == map[previous]) {
            // Two bases on one peak would give a step of zero; the earlier base keeps the peak.
            map[d] = -1;
        } else {
            rate[d] = static_cast<float>(map[d] - map[previous]) / static_cast<float>(B[d] - B[previous]);
            previous = d;
        }
    }
    int consistent = 0;
    for (int d = 1; d <= count - 2; ++d) {
        if (map[d] <= 0)
            continue;
        // map changes during this pass, so a base whose left neighbour was unmapped a moment ago
        // counts as isolated if its right neighbour is unmapped too. The rates are not recomputed.
        // Both end bases are left untested.
        if (map[d - 1] < 0 && map[d + 1] < 0)
            map[d] = -1;
        else if (std::fabs(rate[d] / ratio - 1.0f) > 0.25f)
            map[d] = -1;
        else
            ++consistent;
    }
    return consistent;
}

// Integer mean base spacing of bases first .. last.
double GapTolerance(const int32_t *B, int first, int last) { return 0.3 * ((B[last] - B[first]) / (last - first)); }

} // namespace

} // namespace wavemill

using namespace wavemill;

extern "C" {

// Matches blocks of bases to blocks of peaks, fills the gaps by alignment, then filters by spacing
// and extends both flanks from reliable anchors. peakOfBase needs room for *baseCount entries and
// receives scan positions, -1 for an unmapped base. A return of 0 may come after ratio and the
// pivot have been written, so the caller must check the result before using them.
int32_t WAVEMILL_CALL BaseMatch(const float *trace, int32_t n, const int32_t *basePos, const int32_t *baseCount,
                                const float *baseTrace, int32_t reserved, int32_t *peakOfBase, float *ratio,
                                int32_t *pivotBase, int32_t *pivotPos)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        if (trace == nullptr || basePos == nullptr || baseCount == nullptr || peakOfBase == nullptr || ratio == nullptr ||
            pivotBase == nullptr || pivotPos == nullptr)
            return 0;
        const int nb = *baseCount;
        const int32_t *B = basePos;
        if (nb < 7)
            return 0;
        ClWorkArray<int32_t> kept, expanded;
        if (!ExpandPeakList(trace, n, kept, expanded))
            return 0;
        // Half of the extra copies estimates how many bases are hidden in merged peaks, so that
        // many fewer separate peaks are asked for. With 100 bases, 90 kept peaks and 110 copies
        // reserve is 10; 60 extra copies would give 30, which is capped at 20. It has to be
        // computed before the two lists are cut below.
        int reserve = (expanded.Count() - kept.Count()) / 2;
        if (reserve > 0.2 * nb)
            reserve = TruncInt(0.2 * nb);
        KeepStrongestPeaks(trace, n, expanded, nb, true);
        KeepStrongestPeaks(trace, n, kept, nb - reserve, true);
        if (kept.Count() < 7)
            return 0;

        BlockList baseBlocks, peakBlocks;
        const int baseSpacing = SegmentBlocks(B, nb, baseBlocks, 3);
        SegmentBlocks(kept.data(), kept.Count(), peakBlocks, 3);
        // The spacing comes from the expanded list, because a merged peak in kept counts once and
        // would make the spacing look too wide.
        const int expandedSpacing = EstimateSpacing(expanded.data(), expanded.Count(), 3);
        if (baseSpacing < 1 || expandedSpacing < 1)
            return 0;
        // Scans of the trace per unit of basePos: spacings of 12 and 10 give 1.2. This first
        // estimate guides the block matching and is replaced by the mean over the matched blocks.
        const float r0 = static_cast<float>(expandedSpacing) / static_cast<float>(baseSpacing);
        *ratio = r0;
        const MatchedBlockList blocks = MatchBlocks(baseBlocks, peakBlocks, B, kept.data(), kept.Count(), r0);
        if (blocks.empty())
            return 0;
        // The pivot is the middle pair of the middle block, far from the ends of the run. Block
        // peaks are indexes into kept, hence the lookup to get a scan position.
        const St_MatchedBlock &middle = blocks[blocks.Count() / 2];
        *pivotBase = middle.bases[middle.bases.Count() / 2];
        *pivotPos = kept[middle.peaks[middle.peaks.Count() / 2]];
        double priorSum = 0.0;
        for (const St_MatchedBlock &b : blocks)
            priorSum += b.priorRatio;
        *ratio = static_cast<float>(priorSum / blocks.Count());

        // Until the gaps are filled, map holds indexes into kept, not scan positions; the aligner
        // works on the same indexes.
        ClWorkArray<int32_t> map(static_cast<size_t>(nb), -1);
        for (const St_MatchedBlock &b : blocks)
            for (int i = 0; i < b.bases.Count(); ++i)
                map[b.bases[i]] = b.peaks[i];

        // Gaps before, between and after the matched blocks.
        const St_MatchedBlock &first = blocks.front();
        const St_MatchedBlock &lastBlock = blocks.back();
        const int h = first.bases.front();
        if (h > 0) {
            const int peakOfH = first.peaks.front();
            // The range includes base h and its peak, so the backward alignment starts from a pair
            // that is already matched.
            AlignBlock(B, 0, h + 1, kept.data(), 0, peakOfH + 1, first.priorRatio, first.priorRatio,
                       GapTolerance(B, 0, h), En_AlignDirection::Backward, map.data());
        }
        for (int k = 0; k + 1 < blocks.Count(); ++k) {
            const St_MatchedBlock &a = blocks[k];
            const St_MatchedBlock &c = blocks[k + 1];
            const int f = a.bases.back(), g = a.peaks.back();
            // Each gap range begins with the last pair of the left block and stops short of the
            // first pair of the right one. With f = 10 and the next block starting at base 14 the
            // length is 4: the known base 10 and the gap bases 11 to 13. A length of 1 means there
            // is nothing to fill.
            const int baseLength = c.bases.front() - f, peakLength = c.peaks.front() - g;
            if (baseLength > 1 && peakLength > 1)
                AlignBlock(B, f, baseLength, kept.data(), g, peakLength, a.priorRatio, c.priorRatio,
                           GapTolerance(B, f, f + baseLength - 1), En_AlignDirection::Forward, map.data() + f);
        }
        {
            // The tail has no block on its right, so the last block's ratio serves for both ends.
            const int f = lastBlock.bases.back(), g = lastBlock.peaks.back();
            const int baseLength = nb - f, peakLength = kept.Count() - g;
            if (baseLength > 1 && peakLength > 0)
                AlignBlock(B, f, baseLength, kept.data(), g, peakLength, lastBlock.priorRatio, lastBlock.priorRatio,
                           GapTolerance(B, f, nb - 1), En_AlignDirection::Forward, map.data() + f);
        }
        // From here on map holds scan positions, which the spacing filter and the anchor rates
        // need.
        for (int32_t &m : map)
            if (m >= 0)
                m = kept[m];

        // With fewer than 30 percent consistent bases, such as 29 of 100, the match is given up
        // before peakOfBase is touched.
        if (static_cast<float>(FilterSpacing(B, map.data(), nb, *ratio)) / static_cast<float>(nb) < 0.3f)
            return 0;

        // Anchors: the first run of three and the last run of four mapped bases.
        int t = -1;
        float leftRate = 0.0f;
        // Three neighbours in a row give a slope over two steps, steadier than a single one. The
        // search must start no later than the last base of the last block.
        for (int u = 0; u <= lastBlock.bases.back() && u + 2 < nb; ++u) {
            if (map[u] >= 0 && map[u + 1] >= 0 && map[u + 2] >= 0) {
                t = u;
                leftRate = static_cast<float>(map[u + 2] - map[u]) / static_cast<float>(B[u + 2] - B[u]);
                break;
            }
        }
        int v = -1;
        float rightRate = 0.0f;
        for (int w = nb - 1; w >= first.bases.front() && w >= 3; --w) {
            if (map[w] >= 0 && map[w - 1] >= 0 && map[w - 2] >= 0 && map[w - 3] >= 0) {
                // The anchor is one base inside the run, so its outermost base w is left to the
                // right flank step. The rate spans the two steps from w - 3 to w - 1.
                v = w - 1;
                rightRate = static_cast<float>(map[w - 1] - map[w - 3]) / static_cast<float>(B[w - 1] - B[w - 3]);
                break;
            }
        }
        if (t < 0 || v < 0 || v <= t)
            return 0;
        // Just the stretch between the anchors is copied, and it may still contain -1. Mappings
        // outside it are discarded and the flanks are matched afresh below.
        std::fill(peakOfBase, peakOfBase + nb, -1);
        for (int i = t; i <= v; ++i)
            peakOfBase[i] = map[i];

        // A flank base is a local maximum of the base-indexed signal.
        auto sampleAt = [&](int32_t position) { return baseTrace[position]; };
        if (t > 1 && baseTrace != nullptr) {
            // The search window ends five base units before the anchor and reaches back as far as
            // the bases do. With leftRate 1.2, B[t] = 105 and map[t] = 200, end is 194 and start
            // is 74. If B[t] is 5 or less the window has no length and is rejected below.
            const int end = map[t] - TruncInt(leftRate * 5.0f);
            const int start = std::max(0, end - TruncInt(leftRate * static_cast<float>(B[t] - 5)));
            ClWorkArray<int32_t> flank, flankBases;
            for (int i = 0; i < t; ++i) {
                const int32_t b = B[i];
                // The test below reads two samples on either side, so positions 0 and 1 cannot be
                // checked. baseTrace must extend two samples beyond the bases tested.
                if (b < 2)
                    continue;
                const float x = sampleAt(b);
                if (x >= sampleAt(b - 2) && x >= sampleAt(b - 1) && x >= sampleAt(b + 1) && x >= sampleAt(b + 2)) {
                    flank.push_back(b);
                    flankBases.push_back(i);
                }
            }
            ClWorkArray<int32_t> found;
            if (!flank.empty() && end - start > 0 && end <= n && FindLocalPeaks(trace + start, end - start, found, 0)) {
                // The peaks were found in a slice of the trace, so they are shifted back to
                // whole-trace positions before the anchor joins them.
                for (int32_t &f : found)
                    f += start;
                // The anchor pair goes to the end of both lists, which keeps them ascending and
                // gives the backward alignment its known starting pair. flankBases does not get
                // it, so the copy loop leaves the anchor alone.
                found.push_back(map[t]);
                flank.push_back(B[t]);
                ClWorkArray<int32_t> flankMap(flank.size(), -1);
                AlignBlock(flank.data(), 0, flank.Count(), found.data(), 0, found.Count(), leftRate, leftRate, 6.0,
                           En_AlignDirection::Backward, flankMap.data());
                for (int i = 0; i < flankBases.Count(); ++i)
                    if (flankMap[i] >= 0)
                        peakOfBase[flankBases[i]] = found[flankMap[i]];
            }
        }
        if (v < nb - 2 && baseTrace != nullptr) {
            ClWorkArray<int32_t> flank, flankBases;
            for (int i = v + 1; i < nb; ++i) {
                const int32_t b = B[i];
                if (b < 2)
                    continue;
                const float x = sampleAt(b);
                // Unlike on the left flank, the samples two away must be strictly lower, so a wide
                // flat top is not accepted.
                if (x > sampleAt(b - 2) && x > sampleAt(b + 2) && x >= sampleAt(b - 1) && x >= sampleAt(b + 1)) {
                    flank.push_back(b);
                    flankBases.push_back(i);
                }
            }
            if (!flank.empty()) {
                // About a tenth more peaks than flank bases are requested, so that the alignment
                // has some choice: 20 bases ask for 22 peaks.
                const int32_t wanted = TruncInt(flank.Count() * 1.1 + 0.5);
                const int start = map[v] + TruncInt(5.0f / rightRate + 0.5f);
                const int length = std::min(TruncInt(rightRate * static_cast<float>(flank.back() - B[v] - 5) + 10.0f),
                                            n - start - 1);
                ClWorkArray<int32_t> found(static_cast<size_t>(std::max(wanted, 0)) + 4, 0);
                // Passed in as the number wanted and read back as the number of peaks to use.
                int32_t count = wanted;
                if (start >= 0 && length > 0 && wanted > 0 &&
                    PeakFindInNum(trace + start, length, found.data(), &count, 0, 0) == 1) {
                    ClWorkArray<int32_t> peaks;
                    // Here the anchor pair comes first, since the alignment runs forward. Entry i
                    // of flankBases therefore corresponds to entry i + 1 of flankMap.
                    peaks.push_back(map[v]);
                    for (int i = 0; i < count; ++i)
                        peaks.push_back(found[i] + start);
                    ClWorkArray<int32_t> bases;
                    bases.push_back(B[v]);
                    bases.insert(bases.end(), flank.begin(), flank.end());
                    ClWorkArray<int32_t> flankMap(bases.size(), -1);
                    AlignBlock(bases.data(), 0, bases.Count(), peaks.data(), 0, peaks.Count(), rightRate, rightRate, 6.0,
                               En_AlignDirection::Forward, flankMap.data());
                    for (int i = 0; i < flankBases.Count(); ++i)
                        if (flankMap[i + 1] >= 0)
                            peakOfBase[flankBases[i]] = peaks[flankMap[i + 1]];
                }
            }
        }

        // Gap bases whose slope from the reference base strays from a quadratic
        // through the block bases lose their mapping.
        if (blocks.Count() >= 2) {
            // Slopes are measured from one reference base, the first one still mapped from the
            // start of the first block.
            int ref = first.bases.front();
            for (int i = first.bases.front(); i < lastBlock.bases.back(); ++i)
                if (peakOfBase[i] >= 0) {
                    ref = i;
                    break;
                }
            // The average rate from the reference to base i, not the local step. i must differ
            // from ref, or the divisor is zero.
            auto slopeOf = [&](int i) {
                return static_cast<double>(peakOfBase[i] - peakOfBase[ref]) / static_cast<double>(B[i] - B[ref]);
            };
            ClWorkArray<double> xs, slopes;
            int previous = -1;
            for (const St_MatchedBlock &b : blocks)
                for (int32_t i : b.bases) {
                    // Skips the reference and bases already covered by an earlier block, so the
                    // fit gets each base once and in ascending order.
                    if (i == ref || (previous >= 0 && i <= previous))
                        continue;
                    if (peakOfBase[i] >= 0) {
                        xs.push_back(peakOfBase[i]);
                        slopes.push_back(slopeOf(i));
                        previous = i;
                    }
                }
            ClWorkArray<int32_t> gapBases;
            for (int k = 0; k + 1 < blocks.Count(); ++k)
                for (int i = blocks[k].bases.back() + 1; i < blocks[k + 1].bases.front(); ++i)
                    if (peakOfBase[i] >= 0)
                        gapBases.push_back(i);
            double q[3];
            // The curve gives the slope as a function of scan position, fitted on block bases
            // alone, so doubtful gap bases cannot bend it towards themselves.
            if (!gapBases.empty() && PolyFitCore(xs.data(), slopes.data(), xs.Count(), q, 0, 2) == 1) {
                ClWorkArray<double> sorted(slopes);
                std::sort(sorted.begin(), sorted.end());
                // The two lowest slopes and the highest are left out, so that outliers do not
                // widen the tolerance. A spread of 0.2 allows a deviation of 0.007. With almost no
                // spread the tolerance would shrink to nothing, so the test is skipped.
                const double spread = sorted[sorted.Count() - 2] - sorted[2];
                if (std::fabs(spread) > 0.001)
                    for (int32_t i : gapBases) {
                        // The reference can itself be a gap base when the block bases before it
                        // have lost their mapping.
                        if (i == ref)
                            continue;
                        const double x = peakOfBase[i];
                        if (std::fabs(slopeOf(i) - (q[0] + q[1] * x + q[2] * x * x)) > 0.035 * std::fabs(spread))
                            peakOfBase[i] = -1;
                    }
            }
        }

        // Final pass: each interior base's spacing ratio against its block's.
        ClWorkArray<float> rate(static_cast<size_t>(nb), 0.0f);
        int previous = -1;
        for (int i = 0; i < nb; ++i) {
            if (peakOfBase[i] < 0)
                continue;
            // A step may span unmapped bases, as both differences then cover the same stretch. The
            // first mapped base gets -1, which fails the ratio test below unless it is base 0,
            // which is not tested.
            rate[i] = previous < 0 ? -1.0f
                                   : static_cast<float>(peakOfBase[i] - peakOfBase[previous]) /
                                         static_cast<float>(B[i] - B[previous]);
            previous = i;
        }
        int good = 0;
        int last = -1;
        for (int d = 1; d <= nb - 2; ++d) {
            double reference = first.priorRatio;
            for (int k = 0; k < blocks.Count(); ++k) {
                if (!(blocks[k].bases[blocks[k].matchCount - 1] < d))
                    continue;
                // In a gap between two blocks the reference is the mean of both ratios, such as
                // 1.25 between 1.2 and 1.3. Bases up to the end of the first block use that
                // block's ratio.
                if (k + 1 < blocks.Count() && d < blocks[k + 1].bases.front())
                    reference = (blocks[k].priorRatio + blocks[k + 1].priorRatio) / 2.0;
                else
                    reference = blocks[k].priorRatio;
            }
            if (peakOfBase[d] <= 0)
                continue;
            if (peakOfBase[d - 1] < 0 && peakOfBase[d + 1] < 0) {
                peakOfBase[d] = -1;
            } else if (std::fabs(rate[d] / reference - 1.0) > 0.2) {
                peakOfBase[d] = -1;
                if (last >= 0 && d - last > 2) {
                    peakOfBase[last] = -1;
                    --good;
                }
            } else {
                last = d;
                ++good;
            }
        }
        // The last base is outside the loop and so untested. It is cleared only now because base
        // nb - 2 looks at it as its right neighbour.
        peakOfBase[nb - 1] = -1;
        return good;
    });
}

} // extern "C"
