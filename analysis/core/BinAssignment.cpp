/*
 * Links peaks to the allele bins of a panel, for samples and for ladders. AssignPeakToBin and
 * FindPeakInBin match sample peaks with bins. For ladders, FindLadderPeaks collects the peaks of a
 * dye; AdjustLociToLadder then moves the bins onto them, while CollectLadderBinOffsets only
 * reports the shifts and leaves the panel alone. Bin sizes are in base pairs and positions in
 * tenths of one, so sizes are multiplied by 10 before any comparison.
 */
#include "analysis/core/BinAssignment.h"

#include "moduleseam/AnalysisTypes.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

int Rounded(float v)
{
    return int(v + 0.5f);
}

int Truncated(float v)
{
    // Drops the fraction, so 1203.9 becomes 1203 where Rounded gives 1204. The ladder search and
    // FindPeakInBin use this form and AssignPeakToBin the rounded one, so their bin edges can
    // differ by a point.
    return int(v);
}

// Window of a locus of the ladder search: 2 bp beyond its first and last bins.
void LadderWindow(const ClLocus &locus, int &low, int &high)
{
    // The locus must have at least one bin, and its bins must be in ascending size for the first
    // and last to mark its ends.
    low = Truncated(locus.GetItem(0)->Size * 10 - 20);
    high = Truncated(locus.GetItem(locus.GetCount() - 1)->Size * 10 + 20);
}

// The ladder peaks inside [low, high].
void PeaksInside(std::span<const int> positions, std::span<const int> heights, int low, int high,
                 std::vector<int> &pos, std::vector<int> &h)
{
    pos.clear();
    h.clear();
    for (size_t k = 0; k < positions.size(); ++k) {
        if (positions[k] >= low && positions[k] <= high) {
            pos.push_back(positions[k]);
            h.push_back(heights[k]);
        }
    }
}

} // namespace

int AssignPeakToBin(St_AllelePeak &peak, const ClLocus &locus, int analysisType)
{
    int inBins = 0;
    int bestDistance = 0;
    const St_Allele *best = nullptr;
    // All bins are visited even after a hit, because the number of bins holding the peak decides
    // the quality class. The bin with the nearest centre gives the name, and on a tie the earlier
    // one wins. A bin of 120 with 0.5 on both sides covers 1195 to 1205, ends included.
    for (const St_Allele *bin : locus.GetVector()) {
        const int low = Rounded((bin->Size - bin->Left_Binning) * 10);
        const int high = Rounded((bin->Size + bin->Right_Binning) * 10);
        if (peak.Position < low || peak.Position > high)
            continue;
        ++inBins;
        const int distance = std::abs(peak.Position - Rounded(bin->Size * 10));
        if (best == nullptr || distance < bestDistance) {
            best = bin;
            bestDistance = distance;
        }
    }
    // Outside all bins the peak's Difference is left as it was. Reasons are appended here and
    // below, so a repeated call on the same peak adds them again.
    if (best == nullptr) {
        peak.QualityClass = qcUndetermined;
        peak.SetAlleleName(IsAnalysisType(analysisType, En_AnalysisType::FragmentAnimal) ? "OL" : nullptr);
        peak.QualityReasons.push_back(qrOutOfBin);
        return peak.QualityClass;
    }
    if (inBins == 1) {
        peak.QualityClass = qcPass;
    } else {
        peak.QualityClass = qcCheck;
        peak.QualityReasons.push_back(qrBinConflict);
    }
    // The distance is stored without a sign and in base pairs: 3 points become 0.3.
    peak.Difference = float(bestDistance) * 0.1f;
    peak.SetAlleleName(best->GetLabel().c_str());
    return peak.QualityClass;
}

St_AllelePeak *FindPeakInBin(const St_Allele &bin, const std::vector<St_AllelePeak *> &peaks, int dye)
{
    const int low = Truncated((bin.Size - bin.Left_Binning) * 10);
    const int high = Truncated((bin.Size + bin.Right_Binning) * 10);
    for (St_AllelePeak *peak : peaks) {
        if (peak == nullptr || peak->Dye != dye || peak->Position < low)
            continue;
        // The first peak of the dye at or above the lower edge settles the result, so peaks of one
        // dye must come in ascending position. If several lie in the bin, the leftmost is
        // returned, not the tallest or nearest.
        return peak->Position <= high ? peak : nullptr;
    }
    return nullptr;
}

bool FindLadderPeaks(const ClPanel &panel, std::span<const int> trace, int dye, std::vector<int> &positions,
                     std::vector<int> &heights, int minHeight)
{
    positions.clear();
    heights.clear();
    const int n = int(trace.size());
    struct St_Window {
        int low, high, maximum;
    };
    std::vector<St_Window> windows;
    for (const ClLocus *locus : panel.Loci.GetVector()) {
        // This test comes before the dye check, so a locus without bins in any dye ends the
        // search. LadderWindow could not read its first and last bin.
        if (locus->GetCount() == 0)
            return false;
        if (locus->DyeIndex != dye)
            continue;
        int low, high;
        LadderWindow(*locus, low, high);
        low = std::max(0, low);
        high = std::min(n - 1, high);
        if (low > n - 1 || high < 0)
            return false;
        int maximum = 0;
        for (int r = low; r < high; ++r)
            maximum = std::max(maximum, trace[size_t(r)]);
        windows.push_back({low, high, maximum});
    }

    for (int r = 1; r < n - 1; ++r) {
        const St_Window *window = nullptr;
        // Where windows overlap, the first in panel order supplies the maximum.
        for (const St_Window &w : windows) {
            if (w.low < r && r < w.high) {
                window = &w;
                break;
            }
        }
        const int v = trace[size_t(r)];
        // Besides the fixed limits a peak must exceed 3 % of the highest point in its window: with
        // a maximum of 2000 it needs more than 60.
        if (window == nullptr || v <= minHeight || v <= 20 || v <= 0.03 * window->maximum)
            continue;
        // The strict comparison on the left and the loose one on the right report a flat top once,
        // at its first point.
        if (trace[size_t(r - 1)] < v && v >= trace[size_t(r + 1)])
            positions.push_back(r);
    }

    // Of two peaks less than 1.5 bp apart the lower goes if it is under 70 % of the other: 600
    // beside 1000 is dropped, 800 beside 1000 stays. Each removal creates new neighbours, so the
    // check starts over.
    for (size_t k = 0; k + 1 < positions.size();) {
        const int left = trace[size_t(positions[k])], right = trace[size_t(positions[k + 1])];
        if (positions[k + 1] - positions[k] >= 15) {
            ++k;
            continue;
        }
        size_t drop = positions.size();
        if (right >= 0.7 * left) {
            if (left < 0.7 * right)
                drop = k;
        } else {
            drop = k + 1;
        }
        if (drop == positions.size()) {
            ++k;
            continue;
        }
        positions.erase(positions.begin() + long(drop));
        k = 0;
    }
    // Heights are read only now, so they match the positions that survived.
    for (int p : positions)
        heights.push_back(trace[size_t(p)]);
    return !positions.empty();
}

bool SnapBinsToLadderPeaks(std::span<const int> positions, std::span<const int> heights,
                           std::vector<int> &binPositions)
{
    const int n = int(std::min(positions.size(), heights.size()));
    if (n <= 1)
        return false;
    // The mean gap between ladder peaks is the reach of the search around each bin. Six peaks from
    // 1000 to 1200 give 40.
    const int D = (positions[size_t(n - 1)] - positions[0]) / (n - 1);
    if (D <= 0)
        return false;
    std::vector<int> chosen(binPositions.size());
    int next = 0;
    for (size_t b = 0; b < binPositions.size(); ++b) {
        const int centre = binPositions[b];
        int best = -1;
        double bestWeight = 0;
        for (int k = next; k < n; ++k) {
            const int p = positions[size_t(k)];
            if (p <= centre - D)
                continue;
            if (p >= centre + D)
                break;
            // The weight falls in a straight line to zero at distance D. With D = 40, a peak of
            // 800 at 10 points weighs 600 and beats one of 2000 at 35 points, which weighs 250.
            const double weight = heights[size_t(k)] * (1.0 - std::abs(p - centre) / double(D));
            if (best < 0 || weight > bestWeight) {
                best = k;
                bestWeight = weight;
            }
        }
        if (best < 0)
            return false;
        chosen[b] = positions[size_t(best)];
        // Starting after the chosen peak gives each peak to one bin at most and keeps the bins in
        // order.
        next = best + 1;
    }
    // The caller's positions are replaced only once every bin has a peak; on failure they stay
    // unchanged.
    binPositions = chosen;
    return true;
}

bool MatchBinsToLadderPeaks(std::span<const int> positions, std::span<const int> heights,
                            std::span<const int> centres, std::span<const int> lows, std::span<const int> highs,
                            std::vector<int> &matchedPositions, std::vector<int> &offsets, int window)
{
    const int n = int(std::min(positions.size(), heights.size()));
    bool all = true;
    int next = 0;
    for (size_t b = 0; b < centres.size(); ++b) {
        const int c = centres[b];
        // A window of zero or more applies equally to both sides; a negative one selects the bin's
        // own bounds. Bounds are exclusive, so a bin without given bounds matches nothing.
        const int low = window >= 0 ? c - window : (b < lows.size() ? lows[b] : c);
        const int high = window >= 0 ? c + window : (b < highs.size() ? highs[b] : c);
        int best = -1;
        double bestWeight = 0;
        for (int k = next; k < n; ++k) {
            const int p = positions[size_t(k)];
            if (p <= low)
                continue;
            if (p >= high)
                break;
            // Height is divided by distance plus one, which favours near peaks strongly: 800 at 1
            // point weighs 400, 900 at 2 points only 300.
            const double weight = heights[size_t(k)] / double(std::abs(p - c) + 1);
            if (best < 0 || weight > bestWeight) {
                best = k;
                bestWeight = weight;
            }
        }
        // A bin without a peak still adds an entry to both lists, so they stay in step with the
        // bins, and the next bin searches from the same peak. The position -1 is what tells a miss
        // apart, since the offset then just repeats the window.
        if (best < 0) {
            matchedPositions.push_back(-1);
            offsets.push_back(window);
            all = false;
            continue;
        }
        matchedPositions.push_back(positions[size_t(best)]);
        offsets.push_back(positions[size_t(best)] - c);
        next = best + 1;
    }
    return all;
}

bool AdjustLociToLadder(std::span<const int> trace, int dye, ClPanel &panel, std::vector<std::string> *unmatched)
{
    std::vector<int> positions, heights;
    if (!FindLadderPeaks(panel, trace, dye, positions, heights, 10))
        return false;
    std::vector<int> pos, h, bins;
    for (ClLocus *locus : panel.Loci.GetVector()) {
        if (!locus->Enabled || locus->DyeIndex != dye || locus->GetCount() == 0)
            continue;
        int low, high;
        LadderWindow(*locus, low, high);
        PeaksInside(positions, heights, low, high, pos, h);
        bins.clear();
        for (const St_Allele *bin : locus->GetVector())
            bins.push_back(Truncated(bin->Size * 10));
        // A locus is moved as a whole or not at all. If it has fewer peaks than bins, or one bin
        // finds no partner, its sizes stay and its title is reported, but the function still
        // returns true.
        if (int(pos.size()) < locus->GetCount() || !SnapBinsToLadderPeaks(pos, h, bins)) {
            if (unmatched)
                unmatched->push_back(locus->GetMarkerTitle());
            continue;
        }
        // Only the centres move; the widths of the bins to either side are kept.
        for (int b = 0; b < locus->GetCount(); ++b)
            locus->GetItem(b)->Size = float(bins[size_t(b)]) * 0.1f;
    }
    return true;
}

bool CollectLadderBinOffsets(std::span<const int> trace, int dye, const ClPanel &panel,
                             std::vector<int> &matchedPositions, std::vector<int> &offsets, int window)
{
    std::vector<int> positions, heights;
    if (!FindLadderPeaks(panel, trace, dye, positions, heights, 10))
        return false;
    std::vector<int> pos, h, centres, lows, highs;
    for (const ClLocus *locus : panel.Loci.GetVector()) {
        if (!locus->Enabled || locus->DyeIndex != dye || locus->GetCount() == 0)
            continue;
        int low, high;
        LadderWindow(*locus, low, high);
        PeaksInside(positions, heights, low, high, pos, h);
        centres.clear();
        lows.clear();
        highs.clear();
        for (const St_Allele *bin : locus->GetVector()) {
            centres.push_back(Truncated(bin->Size * 10));
            lows.push_back(Truncated((bin->Size - bin->Left_Binning) * 10));
            highs.push_back(Truncated((bin->Size + bin->Right_Binning) * 10));
        }
        // Results are appended locus by locus in panel order. A caller that wants only this dye's
        // entries must pass empty lists. Bins without a peak do not change the return value.
        MatchBinsToLadderPeaks(pos, h, centres, lows, highs, matchedPositions, offsets, window);
    }
    return true;
}

int BuildSnapShotLocusPairs(const ClPanel &panel, ClPointerArray<St_SnapShotLocusPair> &pairs)
{
    pairs.Clear();
    const std::vector<ClLocus *> &loci = panel.Loci.GetVector();
    for (size_t i = 0; i < loci.size(); ++i) {
        const ClLocus &a = *loci[i];
        const size_t n = std::strlen(a.MarkerTitle);
        if (a.GetCount() != 1 || n == 0)
            continue;
        for (size_t j = i + 1; j < loci.size(); ++j) {
            const ClLocus &b = *loci[j];
            // Only loci with a single bin are paired, by titles that agree up to the last
            // character of the first title.
            if (b.GetCount() != 1 || std::strncmp(a.MarkerTitle, b.MarkerTitle, n - 1) != 0)
                continue;
            auto *pair = new St_SnapShotLocusPair;
            pair->first = loci[i];
            pair->second = loci[j];
            pairs.Add(pair);
            // Each locus opens one pair at most, with the next match after it. The partner is not
            // set aside, so three matching loci give the pairs 1-2 and 2-3.
            break;
        }
    }
    return pairs.GetCount();
}
