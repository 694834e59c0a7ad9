/*
 * Aligns the bins of all loci of one dye with peaks found on the average and maximum curves, then
 * moves each locus by its own straight line. Bins and peaks are first thinned to the strong ones
 * and their gaps divided by the median gap, so that wide gaps can be recognised on both sides as
 * anchors. Anchors that agree on a common line are kept, and the other bins are paired step by
 * step from the last settled pair. The panel is written only after the last failing exit, so a
 * false result leaves it untouched.
 */
#include "panels/markers/PanelMatching.h"

#include "analysis/core/DataFit.h"
#include "analysis/core/Interpolation.h"
#include "analysis/core/PeakFinding.h"
#include "model/base/PeakSites.h"
#include "panels/markers/SummaryCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Limits on the absolute log2 of a ratio, so that too large and too small count alike: log2(1.25)
// accepts ratios between 0.8 and 1.25, both ends excluded.
const float AnchorTolerance = static_cast<float>(Log2(1.5));
const float GapTolerance = static_cast<float>(Log2(1.25));
const float HeightTolerance = static_cast<float>(Log2(1.8));

int Percentile(std::vector<int> values, float percent)
{
    return IntPercentile(values.data(), static_cast<int>(values.size()), percent);
}

struct St_Match {
    float gapError = 0.0f;
    float heightError = 0.0f;
};

// Errors of pairing a bin with a peak. Without stored bin heights (median 0)
// the height ratio is undefined and does not reject.
bool Qualifies(float peakGap, float binGap, float peakRel, float binRel, St_Match &match)
{
    // Both gaps must be in the same unit, here bp. For a bin gap of 4.0 a peak gap of 3.8 gives
    // |log2(0.95)|, about 0.07, and passes; 5.2 gives about 0.38 and fails against 0.32.
    match.gapError = static_cast<float>(std::fabs(Log2(peakGap / binGap)));
    match.heightError = static_cast<float>(std::fabs(Log2(peakRel / binRel)));
    return match.gapError < GapTolerance && (std::isnan(match.heightError) || match.heightError < HeightTolerance);
}

} // namespace

bool MatchPanelToSamples(ClPanel *panel, int dye, const std::vector<St_MarkerSample> &samples,
                         const float *maximum, const float *average, int count, int searchRange)
{
    if (!panel || samples.empty())
        return false;
    std::vector<ClLocus *> loci;
    panel->GetLociOfDye(dye, loci);
    std::vector<St_Allele *> bins;
    float lowE = 10000.0f, highE = 0.0f;
    for (ClLocus *locus : loci) {
        float low, high;
        locus->GetBinExtent(low, high);
        lowE = std::min(lowE, low);
        highE = std::max(highE, high);
        for (St_Allele *bin : locus->GetVector())
            bins.push_back(bin);
    }
    if (bins.empty())
        return false;

    std::vector<int> binHeights;
    for (const St_Allele *bin : bins)
        binHeights.push_back(bin->Height);
    const float binCut = static_cast<float>(Percentile(binHeights, 95.0f)) * 0.2f;
    std::erase_if(bins, [binCut](const St_Allele *bin) { return static_cast<float>(bin->Height) < binCut; });
    // Bins on the same size count once; the taller stays, the earlier on a tie.
    for (size_t f = bins.size(); f-- > 1;) {
        if (std::fabs(bins[f]->Size - bins[f - 1]->Size) < 0.01f) {
            const size_t drop = bins[f]->Height > bins[f - 1]->Height ? f - 1 : f;
            bins.erase(bins.begin() + static_cast<std::ptrdiff_t>(drop));
        }
    }
    if (bins.size() <= 3)
        return false;

    // One bp is ten curve points, while searchRange is already in points: bins from 100.0 to 300.0
    // with a range of 50 search points 950 to 3050.
    const int first = std::max(0, TruncToInt32(lowE * 10.0f + 0.5f - static_cast<float>(searchRange)));
    const int last = std::min(count - 1, TruncToInt32(static_cast<float>(searchRange) + highE * 10.0f + 0.5f));
    St_PeakTable table;
    if (!FindCurvePeaks(average, maximum, count, first, last, 50, 6, table))
        return false;
    std::vector<int> peakHeights;
    for (St_Peak *peak : table.GetVector()) {
        // The table arrives with heights of the maximum curve; the cut and the relative heights
        // below work on the average curve instead.
        peak->Height = TruncToInt32(average[peak->Position]);
        peakHeights.push_back(peak->Height);
    }
    const float peakCut = static_cast<float>(Percentile(peakHeights, 95.0f)) * 0.2f;
    std::vector<const St_Peak *> peaks;
    for (const St_Peak *peak : table.GetVector())
        if (static_cast<float>(peak->Height) > peakCut)
            peaks.push_back(peak);
    if (peaks.size() <= 2)
        return false;

    const int peakGapCount = static_cast<int>(peaks.size()) - 1;
    std::vector<float> peakGaps(static_cast<size_t>(peakGapCount));
    for (int i = 0; i < peakGapCount; ++i)
        peakGaps[size_t(i)] = static_cast<float>(peaks[size_t(i + 1)]->Position - peaks[size_t(i)]->Position);
    std::vector<float> copy = peakGaps;
    const float peakGapMedian = GetPercentile(copy, 50.0f);
    for (float &gap : peakGaps)
        gap /= peakGapMedian;
    const int binGapCount = static_cast<int>(bins.size()) - 1;
    std::vector<float> binGaps(static_cast<size_t>(binGapCount));
    // The floor of 1 point keeps the median above zero for the division below, even where the next
    // bin does not lie higher.
    for (int i = 0; i < binGapCount; ++i)
        binGaps[size_t(i)] = std::max(1.0f, (bins[size_t(i + 1)]->Size - bins[size_t(i)]->Size) * 10.0f + 0.5f);
    copy = binGaps;
    const float binGapMedian = GetPercentile(copy, 50.0f);
    for (float &gap : binGaps)
        gap /= binGapMedian;

    std::vector<int> heights;
    for (const St_Peak *peak : peaks)
        heights.push_back(peak->Height);
    const float hp = static_cast<float>(Percentile(heights, 50.0f));
    if (hp < 1.0f)
        return false;
    std::vector<int> keptBinHeights;
    for (const St_Allele *bin : bins)
        keptBinHeights.push_back(bin->Height);
    const float hb = static_cast<float>(Percentile(keptBinHeights, 50.0f));

    // Candidate gaps: the K largest, and every further one above mean + 3 sd.
    std::vector<float> sorted = binGaps;
    std::vector<int> order(static_cast<size_t>(binGapCount));
    ShellSortWithIndex(sorted.data(), order.data(), binGapCount, false);
    float mean = 0.0f;
    const float variance = MeanAndVariance(binGaps.data(), binGapCount, mean);
    const float outlier = 3.0f * std::sqrt(variance) + mean;
    // A dye with 6 loci has 5 gaps between neighbouring loci, so k is 5. With few loci it is still
    // 3, as the line fit below needs at least three anchors.
    const int k = std::min(std::max(3, static_cast<int>(loci.size()) - 1), binGapCount);
    std::vector<int> candidates;
    for (int i = 0; i < binGapCount; ++i)
        if (i < k || sorted[size_t(i)] > outlier)
            candidates.push_back(order[size_t(i)]);
    std::sort(candidates.begin(), candidates.end());

    struct St_Anchor {
        int bin, peak;
    };
    std::vector<St_Anchor> anchors;
    for (int x : candidates) {
        const float c = binGaps[size_t(x)];
        // The gap is placed by its left bin. Among the peaks within searchRange of it, the widest
        // normalised gap within a factor of 1.5 of the bin gap wins, the leftmost on a tie; a bin
        // gap of 2.0 accepts peak gaps between about 1.33 and 3.0.
        const int left = TruncToInt32(bins[size_t(x)]->Size * 10.0f);
        int choice = -1;
        for (int y = 0; y < peakGapCount; ++y) {
            const int position = peaks[size_t(y)]->Position;
            if (position < left - searchRange)
                continue;
            if (position > left + searchRange)
                break;
            if ((choice < 0 || peakGaps[size_t(y)] > peakGaps[size_t(choice)]) &&
                std::fabs(Log2(peakGaps[size_t(y)] / c)) < AnchorTolerance)
                choice = y;
        }
        if (choice >= 0)
            anchors.push_back({x, choice});
    }
    if (anchors.empty())
        return false;
    {
        std::vector<float> xs, ys;
        for (const St_Anchor &anchor : anchors) {
            xs.push_back(bins[size_t(anchor.bin)]->Size);
            ys.push_back(static_cast<float>(peaks[size_t(anchor.peak)]->Position) * 0.1f);
        }
        std::vector<int16_t> keep(anchors.size(), 0);
        float coefficients[2] = {0.0f, 0.0f};
        // This common line only sorts out anchors that disagree with the others; the corrections
        // at the end are fitted per locus.
        if (IterativeLinearFit(xs.data(), ys.data(), keep.data(), static_cast<int>(anchors.size()), coefficients,
                               3.0f) <= 2)
            return false;
        std::vector<St_Anchor> kept;
        for (size_t i = 0; i < anchors.size(); ++i)
            if (keep[i] == 1)
                kept.push_back(anchors[i]);
        anchors = kept;
    }

    std::vector<int> assigned(bins.size(), -1);
    // With a median bin height of 0, a bin without a stored height has no
    // relative height (NaN) and pairs on its gap alone; a stored one is infinite.
    auto binRel = [&](int m) {
        const float height = static_cast<float>(bins[size_t(m)]->Height);
        if (hb != 0.0f)
            return height / hb;
        return height == 0.0f ? std::numeric_limits<float>::quiet_NaN()
                              : std::copysign(std::numeric_limits<float>::infinity(), height);
    };
    auto peakRel = [&](int o) { return static_cast<float>(peaks[size_t(o)]->Height) / hp; };
    // Seeks a partner for bin m by comparing distances to an already paired bin and peak. The
    // first qualifying peak is the one nearest to the reference, and a later one replaces it only
    // when both errors are smaller. With a NaN height error that comparison is false, so the
    // nearest stays.
    auto pairStep = [&](int m, int refBin, int refPeak, int from, int to, int step) {
        const float binGap = std::fabs(bins[size_t(refBin)]->Size - bins[size_t(m)]->Size);
        int taken = -1;
        St_Match best;
        for (int o = from; step < 0 ? o >= to : o <= to; o += step) {
            const float peakGap =
                static_cast<float>(std::abs(peaks[size_t(refPeak)]->Position - peaks[size_t(o)]->Position)) * 0.1f;
            St_Match match;
            if (!Qualifies(peakGap, binGap, peakRel(o), binRel(m), match))
                continue;
            if (taken < 0 || (match.gapError < best.gapError && match.heightError < best.heightError)) {
                taken = o;
                best = match;
            }
        }
        return taken;
    };
    St_Anchor previous{-1, -1};
    for (const St_Anchor &anchor : anchors) {
        assigned[size_t(anchor.bin)] = anchor.peak;
        St_Anchor reference = anchor;
        // Walks left towards the previous anchor. Each new pair becomes the reference, so a
        // changing stretch is followed locally, and its peak bounds the next search, which keeps
        // bins and peaks in the same order.
        for (int m = anchor.bin - 1; m > previous.bin; --m) {
            const int o = pairStep(m, reference.bin, reference.peak, reference.peak - 1, previous.peak + 1, -1);
            if (o >= 0) {
                assigned[size_t(m)] = o;
                reference = {m, o};
            }
        }
        previous = anchor;
    }
    {
        St_Anchor reference = anchors.back();
        for (int m = reference.bin + 1; m < static_cast<int>(bins.size()); ++m) {
            const int o = pairStep(m, reference.bin, reference.peak, reference.peak + 1,
                                   static_cast<int>(peaks.size()) - 1, 1);
            if (o >= 0) {
                assigned[size_t(m)] = o;
                reference = {m, o};
            }
        }
    }

    // A locus without pairs or with a failed fit keeps its sizes, and the result is still true.
    for (ClLocus *locus : loci) {
        std::vector<double> xs, ys;
        for (size_t m = 0; m < bins.size(); ++m) {
            if (bins[m]->Locus != locus || assigned[m] < 0)
                continue;
            xs.push_back(bins[m]->Size);
            ys.push_back(static_cast<double>(peaks[size_t(assigned[m])]->Position) * 0.1);
        }
        double slope = 1.0, offset = 0.0;
        if (xs.empty())
            continue;
        // One pair can only give a shift. Two give the exact line: 100.0 to 100.5 and 104.0 to
        // 104.7 yield a slope of 1.05 and an offset of -4.5.
        if (xs.size() == 1) {
            offset = ys[0] - xs[0];
        } else if (xs.size() == 2) {
            slope = (ys[0] - ys[1]) / (xs[0] - xs[1]);
            offset = ys[0] - xs[0] * slope;
        } else {
            ClLinearFit line;
            if (!line.Fit(xs.data(), ys.data(), static_cast<int>(xs.size())))
                continue;
            offset = line.a0;
            slope = line.a1;
        }
        // The line moves all bins of the locus, also those left out of the pairing, and both
        // boundaries, so that they keep their places relative to each other.
        for (St_Allele *bin : locus->GetVector())
            bin->Size = static_cast<float>(bin->Size * slope + offset);
        locus->LowerBoundary = static_cast<float>(locus->LowerBoundary * slope + offset);
        locus->UpperBoundary = static_cast<float>(locus->UpperBoundary * slope + offset);
    }
    return true;
}
