/*
 * Fits existing markers to the sample curves in two ways. AdjustMarker moves a marker rigidly by
 * one offset, found by sliding a synthetic trace along the maximum curve; AdjustBinsToPeaks moves
 * bins one by one towards a scratch marker built by CreateMarkerFromPeaks. Sizes become curve
 * points at ten per size unit, and points beyond the curve read as 0, so windows may overhang its
 * ends.
 */
#include "panels/markers/MarkerAdjustment.h"

#include "model/base/PeakSites.h"
#include "panels/markers/MarkerCreation.h"

#include <cmath>

namespace {

// The curve's value at a point; points outside the curve count as 0.
float CurveAt(const float *curve, int count, int point)
{
    return point >= 0 && point < count ? curve[point] : 0.0f;
}

int PointOf(float size) { return TruncToInt32(size * 10.0f + 0.5f); }

} // namespace

bool AdjustMarker(ClLocus *marker, const std::vector<St_MarkerSample> &, const float *maximum, const float *,
                  int count, int searchRange)
{
    if (!marker)
        return false;
    if (marker->GetCount() == 0)
        return true;
    // The 1.4 margin leaves room for the 13-point tails: a single bin at 100.0 gives a template of
    // 28 points with its centre at index 14.
    const float lo = marker->GetItem(0)->Size - 1.4f;
    const float hi = marker->GetItem(marker->GetCount() - 1)->Size + 1.4f;
    const int n = std::max(0, TruncToInt32((hi - lo) * 10.0f + 0.5f));
    // A template longer than the curve and both search margins matches nothing.
    if (n > count + 2 * searchRange + 28)
        return true;
    std::vector<int> pattern(size_t(n), 0);
    auto add = [&](int i, int value) {
        if (i >= 0 && i < n)
            pattern[size_t(i)] += value;
    };
    for (const St_Allele *bin : marker->GetVector()) {
        const int centre = TruncToInt32((bin->Size - lo) * 10.0f + 0.5f);
        // A bin without a height still has to count in the match, so it gets a weight of 3000; 3
        // points from its centre the tail is then 1819.
        const int weight = bin->Height == 0 ? 3000 : bin->Height;
        add(centre, weight);
        for (int r = 1; r <= 13; ++r) {
            const int tail = TruncToInt32(std::exp(-0.5f * static_cast<float>(r * r) / 9.0f) * static_cast<float>(weight));
            add(centre - r, tail);
            add(centre + r, tail);
        }
    }
    // Shift searchRange is the unmoved position: with a range of 20, shift 23 means an offset of
    // +0.3.
    const int start = PointOf(lo) - searchRange;
    auto score = [&](int shift) {
        double sum = 0.0;
        for (int k = 0; k < n; ++k)
            sum += static_cast<double>(TruncToInt32(CurveAt(maximum, count, start + shift + k))) *
                   static_cast<double>(pattern[size_t(k)]);
        return sum;
    };
    // The zero shift wins every tie, so a window without signal moves nothing.
    int bestShift = searchRange;
    double bestScore = score(searchRange);
    for (int shift = 0; shift <= 2 * searchRange; ++shift) {
        const double value = score(shift);
        if (value > bestScore) {
            bestScore = value;
            bestShift = shift;
        }
    }
    const float offset = static_cast<float>(bestShift - searchRange) * 0.1f;
    for (St_Allele *bin : marker->GetVector())
        bin->Size += offset;
    marker->LowerBoundary += offset;
    marker->UpperBoundary += offset;
    return true;
}

bool AdjustBinsToPeaks(ClLocus *marker, const std::vector<St_MarkerSample> &samples, const float *maximum,
                       const float *average, int count, int analysisType)
{
    if (!marker)
        return false;
    ClLocus fresh(nullptr, 0, false);
    St_CreateMarkerOptions options;
    options.NucleotideRepeat = marker->n_NucleotideRepeats;
    // The widened range lets peaks just outside the marker take part as candidates.
    options.LowerBoundary = marker->LowerBoundary - 5.0f;
    options.UpperBoundary = marker->UpperBoundary + 5.0f;
    if (!CreateMarkerFromPeaks(&fresh, samples, maximum, average, count, marker->DyeIndex, options, analysisType,
                               false))
        return false;

    const int extra = fresh.GetCount() - marker->GetCount();
    if (extra > 0) {
        const int n = fresh.GetCount();
        std::vector<int> values(static_cast<size_t>(n)), index(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            values[size_t(k)] = TruncToInt32(CurveAt(maximum, count, PointOf(fresh.GetItem(k)->Size)));
        ShellSortWithIndex(values.data(), index.data(), n, true);
        // Pointers are gathered before anything is deleted, since the sorted indices refer to the
        // untouched bin order.
        std::vector<St_Allele *> weakest;
        for (int k = 0; k < extra; ++k)
            weakest.push_back(fresh.GetItem(index[size_t(k)]));
        for (St_Allele *bin : weakest)
            fresh.DeleteBin(bin);
    }

    // The left neighbour has already had its turn, the right one has not. With bins at 100 and
    // 104, the first has to stay below 102; once it sits at 101, the second searches above 102.5.
    // Bins in ascending order therefore cannot change places.
    for (int b = 0; b < marker->GetCount(); ++b) {
        St_Allele *bin = marker->GetItem(b);
        const float centre = bin->Size;
        float lower = centre - 2.0f, upper = centre + 2.0f;
        if (b > 0)
            lower = (marker->GetItem(b - 1)->Size + centre) / 2.0f;
        if (b + 1 < marker->GetCount())
            upper = (centre + marker->GetItem(b + 1)->Size) / 2.0f;
        const float reference = CurveAt(maximum, count, PointOf(centre));
        const St_Allele *match = nullptr;
        float best = 0.0f;
        for (const St_Allele *candidate : fresh.GetVector()) {
            if (candidate->Size <= lower)
                continue;
            // Ending the search here relies on ascending sizes in fresh.
            if (candidate->Size >= upper)
                break;
            const float value = CurveAt(maximum, count, PointOf(candidate->Size));
            // A peak under 200 has to beat the curve at the bin's present place: 150 wins over 120
            // but not over 180.
            if (value > best && (value >= 200.0f || value > reference)) {
                best = value;
                match = candidate;
            }
        }
        if (match)
            bin->Size += match->Size - centre;
    }
    return true;
}
