// Ladder ranking against a panel and the typical size-standard sample.
#include "analysis/core/SizeMatching.h"
#include "app/project/ProgressModel.h"
#include "app/project/SampleArray.h"
#include "app/project/SampleSteps.h"
#include "model/base/PeakSites.h"
#include "panels/model/Panel.h"
#include "settings/DataProcOption.h"

#include <cmath>
#include <cstdlib>

namespace {

// The panel's bins in the ladder order: dyes ascending without the standard
// dye, markers of a dye in panel order, bins in order.
std::vector<St_Allele *> BinsInLadderOrder(const ClPanel &panel, int dyeCount, int standardDye)
{
    // Entry b of this list is paired with entry b of every ladder's positions in
    // AdjustPanelFromLadders, so a change of order here would move the wrong bins.
    std::vector<St_Allele *> bins;
    for (int dye = 0; dye < dyeCount; ++dye) {
        if (dye == standardDye)
            continue;
        for (const ClLocus *locus : panel.Loci.GetVector())
            if (locus->DyeIndex == dye)
                for (St_Allele *bin : locus->GetVector())
                    bins.push_back(bin);
    }
    return bins;
}

} // namespace

// Moves each bin of the panel to the mean of the ladder peaks inside its window, then reports how
// far each ladder lies from the new centre. Positions and distances are whole tenths of the unit
// of bin.Size. The panel is changed in place, and the number of bins handled is limited by the
// first ladder's length.
int ClSampleArray::AdjustPanelFromLadders(ClPanel *panel, const std::vector<std::vector<int>> &positions,
                                          std::vector<std::vector<int>> &distances)
{
    distances.clear();
    const std::size_t ladders = positions.size();
    if (ladders == 0 || !panel)
        return DyeCount;
    const std::size_t binCount = positions[0].size();
    distances.assign(ladders, std::vector<int>(binCount, 0));
    const std::vector<St_Allele *> bins = BinsInLadderOrder(*panel, DyeCount, StandardDye);
    for (std::size_t b = 0; b < bins.size() && b < binCount; ++b) {
        St_Allele &bin = *bins[b];
        // For Size 120.25 and 0.5 on both sides the window is 1197 to 1207. Of the positions 1198,
        // 1203 and 1230 the first two count; their integer mean is 1200, so Size becomes 120.0 and
        // the distances are 2, 3 and 30.
        const int lo = static_cast<int>((bin.Size - bin.Left_Binning) * 10.0f);
        const int hi = static_cast<int>((bin.Size + bin.Right_Binning) * 10.0f);
        int sum = 0;
        int count = 0;
        for (const std::vector<int> &ladder : positions)
            if (b < ladder.size() && ladder[b] >= lo && ladder[b] <= hi) {
                sum += ladder[b];
                ++count;
            }
        // A bin that no ladder hits keeps its Size, and distances are then measured from that old
        // centre.
        if (count > 0)
            bin.Size = static_cast<float>(sum / count) * 0.1f;
        const int centre = static_cast<int>(bin.Size * 10.0f);
        for (std::size_t l = 0; l < ladders; ++l)
            distances[l][b] = b < positions[l].size() ? std::abs(positions[l][b] - centre) : 0;
    }
    return DyeCount;
}

// Ranks the candidate ladders by how closely their peaks fit the panel and returns the sample
// index of the first, or -1 if none matched or there is no panel. The full order stays in
// LadderRanking. With adjust set, the panel's bins are moved and the ladders ranked again against
// them.
int ClSampleArray::FindBestLadder(ClPanel *panel, const std::vector<int> &candidates, bool adjust, int span)
{
    LadderRanking.clear();
    ClSampleSteps *steps = GetSampleSteps();
    if (!panel)
        return -1;
    ClProgressModel &progress = *ProgressDlg;
    const int base = progress.Position();
    std::vector<int> matchedIndex;
    std::vector<std::vector<int>> matchedPositions;
    std::vector<float> scores;
    for (int c : candidates) {
        if (c < 0 || c >= GetCount())
            continue;
        std::vector<int> positions;
        std::vector<int> offsets;
        if (!steps->MatchLadderPeaks(*GetItem(c), *panel, StandardDye, 10, positions, offsets))
            continue;
        // Squaring makes one large offset weigh more than several small ones: a single 4 adds 16,
        // as much as four offsets of 2.
        float score = 0.0f;
        for (int offset : offsets)
            score += static_cast<float>(offset * offset);
        // These three lists grow together, so one slot describes one ladder; candidates skipped
        // above have no slot.
        matchedIndex.push_back(c);
        matchedPositions.push_back(std::move(positions));
        scores.push_back(score);
    }
    const int n = static_cast<int>(scores.size());
    std::vector<int> order(scores.size());
    SortFloatsWithIndex(scores.data(), order.data(), n, true);
    std::vector<std::vector<int>> rankedPositions;
    // order holds slots, not sample indices. Both lists are filled in the same order, so
    // distances[l] later belongs to LadderRanking[l].
    for (int k : order) {
        LadderRanking.push_back(matchedIndex[k]);
        rankedPositions.push_back(matchedPositions[k]);
    }
    if (n > 0 && adjust) {
        // The event is placed at 90% of the caller's span: base 20 and span 50 give 65.
        progress.AddEvent("Adjusting panel...", static_cast<int>(0.9f * static_cast<float>(span) + static_cast<float>(base)));
        std::vector<std::vector<int>> distances;
        AdjustPanelFromLadders(panel, rankedPositions, distances);
        std::vector<float> adjusted;
        for (const std::vector<int> &ladder : distances) {
            float score = 0.0f;
            for (int distance : ladder) {
                // The cap keeps one stray peak from deciding the rank: a distance of 30 adds 100,
                // not 900.
                const int d = std::min(distance, 10);
                score += static_cast<float>(d * d);
            }
            adjusted.push_back(score);
        }
        std::vector<int> again(adjusted.size());
        SortFloatsWithIndex(adjusted.data(), again.data(), n, true);
        // again refers to places in the present LadderRanking, so the new order is built aside
        // before it replaces the old one.
        std::vector<int32_t> reranked;
        for (int k : again)
            reranked.push_back(LadderRanking[k]);
        LadderRanking = std::move(reranked);
        progress.EndEvent(true);
    }
    return LadderRanking.empty() ? -1 : LadderRanking.front();
}

// Returns the position in the given list of a score typical of the first third after sorting, or
// -1. The sort works on a copy and keeps scores[k] and index[k] paired.
int PickTypicalScore(const std::vector<int> &given)
{
    std::vector<int> scores = given;
    const int processed = static_cast<int>(scores.size());
    std::vector<int> index(scores.size());
    ShellSortWithIndex(scores.data(), index.data(), processed, false);
    // With one or two scores the third is empty, and the first after sorting is taken.
    const int t = processed / 3;
    if (t == 0)
        return processed > 0 ? index[0] : -1;
    float mean = 0.0f;
    for (int k = 0; k < t; ++k)
        mean += static_cast<float>(scores[k]);
    mean /= static_cast<float>(t);
    float squares = 0.0f;
    for (int k = 0; k < t; ++k)
        squares += (static_cast<float>(scores[k]) - mean) * (static_cast<float>(scores[k]) - mean);
    // If the first third is 90, 84 and 81, the mean is 85 and the spread is sqrt(42) / 3, about
    // 2.16. The limit is then 3.16, so 90 is passed over and 84 chosen. The added 1 lets equal
    // scores pass, whose spread is 0. Scores far apart, such as 100 and 0, can leave none within
    // the limit.
    const float spread = std::sqrt(squares) / static_cast<float>(t);
    for (int k = 0; k < t; ++k)
        if (std::fabs(static_cast<float>(scores[k]) - mean) < spread + 1.0f)
            return index[k];
    return -1;
}

ClSample *ClSampleArray::FindTypicalStandardMatch(const ClSizeStandard &standard, int dye)
{
    return FindTypicalMatch(standard, dye, false);
}

ClSample *ClSampleArray::FindTypicalStandardMatchQuiet(const ClSizeStandard &standard, int dye)
{
    return FindTypicalMatch(standard, dye, true);
}

// Processes every sample with the given standard, scores the match and returns the sample with a
// typical score; null if cancelled or none qualifies. The work is done on the samples themselves,
// and only their SizeStandard pointer is put back. The quiet form neither reports progress here
// nor checks for cancelling.
ClSample *ClSampleArray::FindTypicalMatch(const ClSizeStandard &standard, int dye, bool quiet)
{
    ClSampleSteps *steps = GetSampleSteps();
    const St_DataProcOption options = StandardMatchOptions();
    ClProgressModel &progress = *ProgressDlg;
    if (!quiet) {
        progress.Start("Data processing...", true);
        progress.Show();
    }
    const int n = GetCount();
    std::vector<int> scores;
    bool cancelled = false;
    for (int i = 0; i < n; ++i) {
        // Cancelling is noticed only between samples; the check after the loop catches a cancel
        // during the last one.
        if (!quiet && progress.IsCancelled()) {
            cancelled = true;
            break;
        }
        ClSample &sample = *GetItem(i);
        const int pos = (i + 1) * 100 / n;
        const int step = 100 / n;
        if (!quiet)
            progress.AddEvent(sample.GetDisplayName(true), pos);
        // The given standard may belong to the library: the sample's own
        // standard is put back after the match.
        ClSizeStandard *own = sample.SizeStandard;
        sample.SizeStandard = const_cast<ClSizeStandard *>(&standard);
        steps->ProcessRawData(sample, options, StageSized);
        sample.SizeStandard = own;
        if (!quiet)
            progress.SetPosition(pos + step / 3);
        ClSizeData &layer = sample.SizeData;
        const ClMatrix<float> &traces = layer.Traces.GetMatrix();
        bool matched = false;
        // A dye without a trace row counts as no match instead of ending the search.
        if (dye >= 0 && dye < traces.GetRowCount()) {
            std::vector<int> trace(static_cast<std::size_t>(traces.GetColCount()));
            for (int s = 0; s < traces.GetColCount(); ++s)
                trace[s] = static_cast<int>(traces.GetRow(dye)[s]);
            matched = MatchSizeStandard(standard, trace, layer.DataStart, layer.DataEnd, layer.StandardPeaks,
                                        sample.MatchedPoints, sample.Status.SizeCallScore);
        }
        // Every sample adds exactly one score, 0 when unmatched, so that the picked position is
        // also the sample's index.
        scores.push_back(matched ? sample.Status.SizeCallScore : 0);
        if (!quiet) {
            progress.SetPosition(pos + step * 3 / 4);
            progress.EndEvent(true);
            progress.SetPosition(pos + step);
        }
    }
    if (!quiet && !cancelled && progress.IsCancelled())
        cancelled = true;
    if (cancelled) {
        progress.Close();
        progress.EndEvent(false, "\nUser canceled");
        return nullptr;
    }
    const int picked = PickTypicalScore(scores);
    ClSample *result = picked >= 0 ? GetItem(picked) : nullptr;
    if (!quiet) {
        progress.Close();
        if (scores.size() >= 3) {
            progress.AddEvent("Done.", 100);
            progress.AddElapsedTime();
            progress.ShowEventLog();
        }
    }
    return result;
}
