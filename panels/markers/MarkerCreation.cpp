/*
 * Turns peaks of the average and maximum curves into markers with bins. CreateMarkersForDye makes
 * one marker over the whole range for peak-type analyses, or else one per cluster reported by
 * FindMarkerRegions. CreateMarkerFromPeaks fills each of them; for fragment types it estimates the
 * repeat spacing, thins the peaks by it and lets FillRepeatBins complete the grid. Curve positions
 * are ten times the sizes and boundaries stored in markers.
 */
#include "panels/markers/MarkerCreation.h"

#include "moduleseam/AnalysisTypes.h"
#include "panels/markers/RepeatEstimation.h"
#include "panels/markers/SummaryCurves.h"
#include "model/base/PeakSites.h"
#include "platform/messages/Messages.h"

#include <algorithm>
#include <string>

St_CreateMarkerOptions g_CreateMarkerOptions;

namespace {

bool IsPeakPanelType(int type) { return type == 1 || type == 2 || type == 3 || type == 5; }

bool IsFragmentPanelType(int type) { return type == 0 || type == 4 || type == 6; }

uint16_t HeightAt(const float *curve, int count, int position)
{
    if (position < 0 || position >= count)
        return 0;
    // Clamping comes before the cast because 70000 would otherwise wrap to 4464.
    return static_cast<uint16_t>(std::clamp(TruncToInt32(curve[position]), 0, 65535));
}

St_Allele *AppendBin(ClLocus &marker, float size, float left, float right, bool withDefSize)
{
    St_Allele *bin = marker.New();
    bin->Size = size;
    if (withDefSize)
        bin->DefSize = size;
    bin->Left_Binning = left;
    bin->Right_Binning = right;
    return bin;
}

} // namespace

bool CreateMarkerFromPeaks(ClLocus *marker, const std::vector<St_MarkerSample> &samples, const float *maximum,
                           const float *average, int count, int dye, St_CreateMarkerOptions &options,
                           int analysisType, bool showMessage)
{
    if (!marker || samples.empty())
        return false;
    const int first = TruncToInt32(options.LowerBoundary * 10.0f + 0.5f);
    const int last = TruncToInt32(options.UpperBoundary * 10.0f + 0.5f);
    St_PeakTable peaks;
    // Failing here leaves the marker's old bins alone, since Clear comes later; a later failure
    // returns false with the marker already cleared.
    if (!FindCurvePeaks(average, maximum, count, first, last, options.MinPeakHeight, IsAnalysisType(analysisType, En_AnalysisType::MLPA) ? 30 : 8,
                        peaks)) {
        if (showMessage)
            ShowError("No allele peaks detected for new marker!");
        return false;
    }
    marker->Clear();

    if (IsPeakPanelType(analysisType)) {
        const int reference = RemoveMinorPeaks(peaks, 0.1f);
        if (reference == -1)
            return false;
        if (IsAnalysisType(analysisType, En_AnalysisType::MLPA))
            RemoveShadowedPeaks(peaks, reference, 0.3f, 45);
        else
            RemoveShadowedPeaks(peaks, reference, 0.4f, 6);
        marker->Reset((std::string(GetDyeName(dye)) + "1").c_str(), dye, true);
        for (const St_Peak *peak : peaks.GetVector()) {
            const float size = static_cast<float>(peak->Position) * 0.1f;
            // A peak from 1228 to 1241 with its top at 1234 becomes a bin at 123.4 reaching 0.6
            // left and 0.7 right, labelled 123; for MLPA both sides are 1.5.
            const float left = IsAnalysisType(analysisType, En_AnalysisType::MLPA) ? 1.5f : static_cast<float>(peak->Position - peak->Start) * 0.1f;
            const float right = IsAnalysisType(analysisType, En_AnalysisType::MLPA) ? 1.5f : static_cast<float>(peak->End - peak->Position) * 0.1f;
            St_Allele *bin = AppendBin(*marker, size, left, right, true);
            bin->Height = HeightAt(average, count, peak->Position);
            bin->SetLabel(std::to_string(TruncToInt32(size + 0.5f)));
        }
        return true;
    }
    if (!IsFragmentPanelType(analysisType))
        return true;

    // unit is the number of points per base pair. A repeat of 4 at 10.1 points gives a spacing of
    // 40; without a usable unit, 10 is assumed and the spacing is estimated directly.
    float unit = EstimateBasePairUnit(samples, first, last, dye);
    int spacing = 20;
    if (unit > 0.0f) {
        spacing = TruncToInt32(static_cast<float>(EstimateRepeatUnit(samples, first, last, dye, unit)) * unit + 0.5f);
    } else {
        unit = 10.0f;
        spacing = EstimateRepeatSpacing(samples, first, last, dye);
    }
    // Spacings under 7 points count as not found, marked by -1.
    if (spacing < 7)
        spacing = -1;
    if (options.AutoDetectNP) {
        // Spacing 40 at 10.1 points per base pair gives 3.96, rounded to 4. When no spacing was
        // found the option keeps its value, raised to 2 if lower.
        if (unit > 0.0f && spacing > 0)
            options.NucleotideRepeat = TruncToInt32(static_cast<float>(spacing) / unit + 0.5f);
        if (options.NucleotideRepeat < 2)
            options.NucleotideRepeat = 2;
    }
    // Thinning and grid both need a positive spacing, so the option supplies it: a repeat of 4
    // becomes 40 points.
    if (spacing == -1)
        spacing = options.NucleotideRepeat * 10;
    St_NeighbourRatioSummary summary;
    CollectNeighbourRatios(samples, first, last, summary, unit, dye);
    const int side = ChooseShoulderSide(summary);

    std::vector<St_Peak *> working(peaks.GetVector().begin(), peaks.GetVector().end());
    ThinPeaksBySpacing(working, spacing);
    marker->LowerBoundary = options.LowerBoundary;
    marker->UpperBoundary = options.UpperBoundary;
    marker->n_NucleotideRepeats = options.NucleotideRepeat;
    if (!working.empty()) {
        for (const St_Peak *peak : working) {
            St_Allele *bin = marker->New();
            bin->Size = bin->DefSize = static_cast<float>(peak->Position) * 0.1f;
            bin->Height = HeightAt(average, count, peak->Position);
        }
        FillRepeatBins(marker, spacing, side);
        // Labelling follows the grid so that the added bins get labels too.
        if (options.AutoLabel)
            LabelBinsBySize(marker);
    }
    return true;
}

void ThinPeaksBySpacing(std::vector<St_Peak *> &peaks, int spacing)
{
    if (spacing == 0)
        return;
    // Integer arithmetic: spacing 40 gives a gap of 32. The distance test expects peaks in
    // ascending position.
    const int gap = 4 * spacing / 5;
    for (bool removed = true; removed;) {
        std::vector<char> marked(peaks.size(), 0);
        for (size_t i = 0; i + 1 < peaks.size(); ++i) {
            if (marked[i])
                continue;
            // On equal heights the left peak stays. A peak already marked is skipped, so it cannot
            // remove its right neighbour; the next pass compares the survivors. At 100, 110 and
            // 125 with heights 80, 50 and 70 and a gap of 32, the first pass drops 110 and the
            // second 125.
            if (peaks[i + 1]->Position - peaks[i]->Position < gap)
                marked[peaks[i]->Height < peaks[i + 1]->Height ? i : i + 1] = 1;
        }
        removed = std::find(marked.begin(), marked.end(), 1) != marked.end();
        size_t kept = 0;
        for (size_t k = 0; k < peaks.size(); ++k)
            if (!marked[k])
                peaks[kept++] = peaks[k];
        peaks.resize(kept);
    }
}

bool FillRepeatBins(ClLocus *marker, int spacing, int shoulderSide)
{
    if (!marker || marker->GetCount() == 0)
        return false;
    const float unit = static_cast<float>(spacing) * 0.1f;
    const float left = shoulderSide == 1 ? 1.5f : 0.5f;
    const float right = shoulderSide == 2 ? 1.5f : 0.5f;
    for (St_Allele *bin : marker->GetVector()) {
        bin->Left_Binning = left;
        bin->Right_Binning = right;
    }
    // Neighbour distances and the two end sizes below need bins in ascending size.
    marker->SortBins();
    const float first = marker->GetItem(0)->Size;
    const float last = marker->GetItem(marker->GetCount() - 1)->Size;
    // Without a positive spacing there is no grid to lay out.
    if (unit > 0.0f) {
        // New sizes are collected first, because the loop reads the marker's count and neighbours
        // while it runs.
        std::vector<float> gaps;
        for (int p = 1; p < marker->GetCount(); ++p) {
            const float low = marker->GetItem(p - 1)->Size;
            const float diff = marker->GetItem(p)->Size - low;
            // The 0.2 accepts slightly short gaps: with a unit of 4, a distance of 11.5 counts as
            // 3 steps and gets bins at its thirds, while 11 counts as 2 and gets one in the
            // middle.
            const int k = TruncToInt32(diff / unit + 0.2f);
            for (int l = 1; l < k; ++l)
                gaps.push_back(low + static_cast<float>(l) * diff / static_cast<float>(k));
        }
        for (float size : gaps)
            AppendBin(*marker, size, left, right, false);
        // Steps go outwards from the end bins and stop short of the boundaries: from 100 with unit
        // 4 and a lower boundary of 90, bins appear at 96 and 92.
        for (float v = first - unit; v > marker->LowerBoundary; v -= unit)
            AppendBin(*marker, v, left, right, true);
        for (float v = last + unit; v < marker->UpperBoundary; v += unit)
            AppendBin(*marker, v, left, right, true);
    }
    marker->SortBins();
    marker->UpdateRange();
    return true;
}

void LabelBinsBySize(ClLocus *marker)
{
    if (!marker)
        return;
    for (St_Allele *bin : marker->GetVector())
        bin->SetLabel(std::to_string(TruncToInt32(bin->Size + 0.5f)));
}

bool FindMarkerRegions(const std::vector<St_MarkerSample> &samples, std::vector<int> &starts,
                       std::vector<int> &ends, int dye)
{
    if (samples.empty())
        return false;
    constexpr int width = 20;
    starts.clear();
    ends.clear();
    // Without a peak of the dye these start values remain, and even after padding hi is below lo,
    // so the function returns false.
    int lo = 100000, hi = 0;
    for (const St_MarkerSample &sample : samples)
        for (const St_AllelePeak *peak : sample.DetectedPeaks)
            if (peak->Dye == dye) {
                lo = std::min(lo, peak->Position);
                hi = std::max(hi, peak->Position);
            }
    lo = std::max(0, lo - 2 * width);
    hi += 2 * width;
    if (hi < lo)
        return false;
    // Peaks from 1000 to 1200 are padded to 960 and 1240, giving 15 segments of 20 points.
    const int segments = (hi - lo) / width + 1;
    std::vector<float> count(size_t(segments), 0.0f), top(size_t(segments), 0.0f);
    float highest = 0.0f;
    for (const St_MarkerSample &sample : samples)
        for (const St_AllelePeak *peak : sample.DetectedPeaks) {
            // Low-scoring peaks widen the range above but add nothing to the densities.
            if (peak->Dye != dye || peak->Score <= 10.0f)
                continue;
            const size_t s = size_t(std::min((peak->Position - lo) / width, segments - 1));
            count[s] += 1.0f;
            top[s] = std::max(top[s], static_cast<float>(peak->Height));
            highest = std::max(highest, top[s]);
        }
    auto at = [segments](const std::vector<float> &values, int l) {
        return l >= 0 && l < segments ? values[size_t(l)] : 0.0f;
    };
    auto whole = [&](int l) { return static_cast<float>(TruncToInt32(at(count, l))); };
    std::vector<float> counts(static_cast<size_t>(segments)), tops(static_cast<size_t>(segments));
    for (int l = 0; l < segments; ++l) {
        // Weighted neighbours smooth the counts: a lone peak adds 1 to its own segment and the two
        // beside it, and 0.5 to those two away.
        counts[size_t(l)] = count[size_t(l)] + whole(l - 1) + whole(l + 1) + 0.5f * (whole(l - 2) + whole(l + 2));
        int neighbours = 0;
        for (int d : {-2, -1, 1, 2})
            if (l + d >= 0 && l + d < segments && top[size_t(l + d)] != 0.0f)
                ++neighbours;
        tops[size_t(l)] = neighbours > 0 ? (top[size_t(l)] + at(top, l - 1) + at(top, l + 1) +
                                            0.5f * (at(top, l - 2) + at(top, l + 2))) /
                                               static_cast<float>(neighbours)
                                         : top[size_t(l)];
    }
    const float n = static_cast<float>(samples.size());
    bool inside = false;
    for (int l = 0; l < segments; ++l) {
        const bool dense = counts[size_t(l)] / n > 0.1f;
        if (!inside && dense) {
            starts.push_back(lo + l * width);
            inside = true;
        } else if (inside && !dense) {
            ends.push_back(lo + (l - 1) * width);
            inside = false;
        }
        // A region still open at the last segment is closed here, keeping starts and ends equally
        // long for the loops below.
        if (inside && l == segments - 1) {
            ends.push_back(lo + l * width);
            inside = false;
        }
    }
    auto quiet = [&](int j) {
        return counts[size_t(j)] / n <= 0.05f && (highest <= 0.0f || tops[size_t(j)] / highest <= 0.05f);
    };
    // Regions grow into segments that are not quiet, from left to right, so the previous end is
    // already final and the next start is not. An end at segment 10 facing a start at 14 can reach
    // 12, and that start can then reach 13.
    for (size_t m = 0; m < starts.size(); ++m) {
        for (int j = (starts[m] - lo) / width; j >= 0; --j) {
            if (quiet(j) || (m > 0 && lo + j * width - width < ends[m - 1]))
                break;
            starts[m] = std::max(lo, lo + j * width);
        }
        for (int j = (ends[m] - lo) / width; j < segments; ++j) {
            if (quiet(j) || (m + 1 < starts.size() && starts[m + 1] < lo + (j + 2) * width))
                break;
            ends[m] = std::min(hi, lo + j * width);
        }
    }
    return true;
}

bool CreateMarkersForDye(const std::vector<St_MarkerSample> &samples, const float *average, const float *maximum,
                         int count, int first, int last, int dye, ClPointerArray<ClLocus> &markers,
                         int analysisType, int minPeakHeight)
{
    markers.Clear();
    // One options object serves the whole run, so a repeat detected in one region is the fallback
    // for the next when that one yields no spacing.
    St_CreateMarkerOptions options;
    options.MinPeakHeight = minPeakHeight;
    if (IsAnalysisType(analysisType, En_AnalysisType::HID)) {
        options.NucleotideRepeat = 4;
        options.AutoDetectNP = 0;
    }
    if (IsPeakPanelType(analysisType)) {
        options.LowerBoundary = static_cast<float>(first) * 0.1f;
        options.UpperBoundary = static_cast<float>(last) * 0.1f;
        ClLocus *marker = markers.New();
        // The two curves go in here in the opposite order to this function's own parameters; both
        // are float pointers, so the compiler would not notice a swap.
        if (!CreateMarkerFromPeaks(marker, samples, maximum, average, count, dye, options, analysisType, false))
            markers.Delete(marker);
        return true;
    }
    std::vector<int> starts, ends;
    if (!FindMarkerRegions(samples, starts, ends, dye))
        return false;
    for (size_t i = 0; i < starts.size(); ++i) {
        ClLocus *marker = markers.New();
        if (IsAnalysisType(analysisType, En_AnalysisType::HID))
            marker->n_NucleotideRepeats = 4;
        // Numbers follow the regions, so one whose marker is dropped leaves a gap in the names.
        marker->Reset((std::string(GetDyeName(dye)) + "_" + std::to_string(i + 1)).c_str(), dye, true);
        marker->LowerBoundary = static_cast<float>(starts[i]) * 0.1f;
        marker->UpperBoundary = static_cast<float>(ends[i]) * 0.1f;
        options.LowerBoundary = marker->LowerBoundary;
        options.UpperBoundary = marker->UpperBoundary;
        options.AutoLabel = 1;
        if (!CreateMarkerFromPeaks(marker, samples, maximum, average, count, dye, options, analysisType, false))
            markers.Delete(marker);
    }
    return true;
}
