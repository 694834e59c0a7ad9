/*
 * Thins the peaks of one dye, held as two parallel lists of positions and heights that must stay
 * equal in length and ascending in position. FilterDyeAllelePeaks runs the list filters in a fixed
 * order, and each later filter judges only what the earlier ones left. The filters share one
 * pattern: cut both lists to the shorter length, fill an array of marks by index, then hand it to
 * RemoveMarked, so indices stay valid while peaks are compared. DropCrossDyeDuplicates stands
 * apart: it works on a table holding several dyes and deletes whole records from it.
 */
#include "analysis/core/AlleleFilters.h"

#include "analysis/core/AllelePeaks.h"
#include "analysis/core/PeakFinding.h"
#include "moduleseam/AnalysisTypes.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The marks need an entry for every position and must be rebuilt after each removal, because the
// indices shift.
void RemoveMarked(std::vector<int> &positions, std::vector<int> &heights, const std::vector<char> &marked)
{
    KeepPeaksIf(positions, heights, positions.size(), [&](size_t k) { return !marked[k]; });
}

// Grows a chain of peaks spaced by whole repeats from peak q, upward
// (step +1) or downward (step -1) through the list.
std::vector<int> RepeatChain(const std::vector<int> &positions, const std::vector<int> &heights, int q, int step,
                             int spacing)
{
    // Member k is sought around spacing * k from q itself, not from the previous member, so small
    // deviations do not add up along the chain. With a 2 bp repeat (spacing 20) and q at 1000, the
    // next member lies in 1016 to 1024 and the one after in 1036 to 1044.
    const int count = int(positions.size());
    std::vector<int> chain{q};
    for (int k = 1;; ++k) {
        const int lastMember = chain.back();
        int joined = -1;
        for (int j = lastMember; j >= 0 && j < count; j += step) {
            const int distance = std::abs(positions[j] - positions[q]);
            // The distance from q grows along the ascending list, so the first peak past the
            // window ends the search for this member.
            if (distance >= spacing * k + 5)
                break;
            // A member must be above 95 % of the one before it, so a chain runs towards equal or
            // rising heights and ends where they fall. The first fitting peak is taken, even if a
            // higher one follows in the window.
            if (distance > spacing * k - 5 && heights[j] > 0.95 * heights[lastMember]) {
                joined = j;
                break;
            }
        }
        if (joined < 0)
            return chain;
        chain.push_back(joined);
    }
}

void MarkChainStutter(const std::vector<int> &chain, const std::vector<int> &heights, float fraction,
                      std::vector<char> &marked)
{
    // Each member is judged against the next one farther from the start, so the last member gets
    // no mark here. With fraction 0.81, a peak of 700 followed by one of 1000 is marked, as 700 is
    // below 810.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        if (heights[chain[i]] < fraction * heights[chain[i + 1]])
            marked[chain[i]] = 1;
    }
}

int Rounded(float v)
{
    // The cast cuts towards zero, so adding a half rounds to the nearest whole number for values
    // of zero and above.
    return int(v + 0.5f);
}

// Marker names that agree but for their last character (one-character names
// must be equal), of the same length.
bool SameMarkerInAnotherDye(const St_AllelePeak &a, const St_AllelePeak &b)
{
    // Only names are compared here; the caller has to check that the dyes differ. Peaks without a
    // marker name match nothing.
    const size_t n = std::strlen(a.MarkerName);
    if (n == 0 || std::strlen(b.MarkerName) != n)
        return false;
    return std::strncmp(a.MarkerName, b.MarkerName, n == 1 ? 1 : n - 1) == 0;
}

} // namespace

bool IsFragmentAnalysisType(int analysisType)
{
    return IsAnalysisType(analysisType, En_AnalysisType::FragmentAnimal) || IsAnalysisType(analysisType, En_AnalysisType::FragmentPlant) ||
           IsAnalysisType(analysisType, En_AnalysisType::HID);
}

void DropWeakNeighbourPeaks(std::vector<int> &positions, std::vector<int> &heights, std::span<const int> trace,
                            int window, int percentage, bool useHeights)
{
    const int count = int(std::min(positions.size(), heights.size()));
    const int n = int(trace.size());
    // A value of 0 stays for a peak outside the trace when sharpness is used, so any neighbour
    // with a positive value can outweigh it.
    std::vector<double> value(size_t(count), 0.0);
    for (int k = 0; k < count; ++k) {
        if (useHeights) {
            value[k] = heights[k];
            continue;
        }
        const int x = positions[k];
        if (x < 0 || x >= n)
            continue;
        // Sharpness is how far the trace falls to both sides within 3 points, divided by the span
        // in whole numbers. A top of 1000 with 400 and 500 at the sides gives (2000 - 900) / 6 =
        // 183. Near the ends of the trace the span shrinks.
        const int lo = std::max(0, x - 3), hi = std::min(n - 1, x + 3);
        if (lo < hi)
            value[k] = (2 * trace[x] - trace[lo] - trace[hi]) / (hi - lo);
    }
    const double f = percentage * 0.01;
    std::vector<char> dropped(size_t(count), 0);
    // This pass compares each peak with those to its right and the next pass with those to its
    // left. Both stop at the first peak beyond the window, which relies on ascending positions. A
    // dropped peak still counts as a neighbour, since removal waits until the end.
    for (int q = 0; q + 1 < count; ++q) {
        for (int r = q + 1; r < count && positions[r] <= positions[q] + window; ++r) {
            if (value[q] < f * value[r] || (value[q] < value[r] && dropped[r])) {
                dropped[q] = 1;
                break;
            }
        }
    }
    for (int r = count - 1; r >= 1; --r) {
        for (int s = r - 1; s >= 0 && positions[s] >= positions[r] - window; --s) {
            if (value[r] < f * value[s] || (value[r] < value[s] && dropped[s])) {
                dropped[r] = 1;
                break;
            }
        }
    }
    positions.resize(size_t(count));
    heights.resize(size_t(count));
    RemoveMarked(positions, heights, dropped);
}

void DropStutterInWindow(std::vector<int> &positions, std::vector<int> &heights, int low, int high, int window,
                         float leftFraction, float rightFraction)
{
    const int count = int(std::min(positions.size(), heights.size()));
    std::vector<char> marked(size_t(count), 0);
    const auto inRange = [&](int k) { return positions[k] >= low && positions[k] <= high; };
    // Peaks are taken from left to right, and a marked one no longer serves as a reference, so
    // stutter cannot remove further peaks. At 40 % a peak of 1000 gives level 400: a right
    // neighbour of 400 is marked and one of 401 stays.
    for (int p = 0; p + 1 < count; ++p) {
        if (!inRange(p) || marked[p])
            continue;
        const int limit = std::min(positions[p] + window, high);
        const int level = int(heights[p] * rightFraction);
        for (int r = p + 1; r < count && positions[r] <= limit; ++r) {
            if (!marked[r] && heights[r] <= level)
                marked[r] = 1;
        }
    }
    // The marks of the first pass carry over, so a peak found to be right stutter is not used as a
    // reference here either.
    for (int q = count - 1; q >= 1; --q) {
        if (!inRange(q) || marked[q])
            continue;
        const int limit = std::max(positions[q] - window, low);
        const int level = int(heights[q] * leftFraction);
        for (int s = q - 1; s >= 0 && positions[s] >= limit; --s) {
            if (!marked[s] && heights[s] <= level)
                marked[s] = 1;
        }
    }
    positions.resize(size_t(count));
    heights.resize(size_t(count));
    RemoveMarked(positions, heights, marked);
}

void DropRepeatStutter(std::vector<int> &positions, std::vector<int> &heights, int low, int high, int repeat,
                       float leftFraction, float rightFraction)
{
    positions.resize(std::min(positions.size(), heights.size()));
    heights.resize(positions.size());
    // The repeat is in base pairs and positions are in tenths of one, hence the factor 10.
    const int spacing = 10 * repeat;
    std::vector<char> marked(positions.size(), 0);
    for (int q = 0; q < int(positions.size()); ++q) {
        // The range limits only where a chain starts; its later members may lie outside. A marked
        // peak starts no chain but can still be a member of another.
        if (positions[q] < low || positions[q] > high || marked[q])
            continue;
        MarkChainStutter(RepeatChain(positions, heights, q, +1, spacing), heights, leftFraction, marked);
    }
    // Peaks found on the left side of higher ones go before the downward pass, so its chains
    // cannot run through them.
    RemoveMarked(positions, heights, marked);

    // The removal shifted the indices, so the marks start afresh at the new length.
    marked.assign(positions.size(), 0);
    for (int r = int(positions.size()) - 1; r >= 0; --r) {
        if (positions[r] < low || positions[r] > high)
            continue;
        MarkChainStutter(RepeatChain(positions, heights, r, -1, spacing), heights, rightFraction, marked);
    }
    RemoveMarked(positions, heights, marked);
}

void DropPlusAPeaks(std::vector<int> &positions, std::vector<int> &heights, float distance)
{
    const int count = int(std::min(positions.size(), heights.size()));
    // The distance becomes whole points: 1.4 bp gives 14.
    const int d = int(distance * 10 + 0.5f);
    std::vector<char> marked(size_t(count), 0);
    for (int runStart = 0; runStart < count;) {
        int runEnd = runStart;
        // A run is linked by the gaps between neighbours, so it can be much longer than d as a
        // whole.
        while (runEnd + 1 < count && positions[runEnd + 1] - positions[runEnd] <= d)
            ++runEnd;
        if (runEnd > runStart) {
            int M = runStart;
            for (int k = runStart + 1; k <= runEnd; ++k) {
                if (heights[k] > heights[M])
                    M = k;
            }
            // From the tallest peak outward, peaks are taken in pairs of a leader and its outer
            // partner, and the partner goes unless it is higher. With heights 200, 500, 300, 1000
            // the 1000 removes the 300, then the 500 removes the 200, leaving 500 and 1000.
            for (int lead = M; lead > runStart; lead -= 2) {
                if (heights[lead] >= heights[lead - 1])
                    marked[lead - 1] = 1;
            }
            for (int lead = M; lead + 1 <= runEnd; lead += 2) {
                if (heights[lead] >= heights[lead + 1])
                    marked[lead + 1] = 1;
            }
        }
        runStart = runEnd + 1;
    }
    positions.resize(size_t(count));
    heights.resize(size_t(count));
    RemoveMarked(positions, heights, marked);
}

void ApplyMinIntensityWithPloidy(const ClPanel *panel, int dye, std::vector<int> &positions,
                                 std::vector<int> &heights, int minimum, int analysisType)
{
    const int count = int(std::min(positions.size(), heights.size()));
    positions.resize(size_t(count));
    heights.resize(size_t(count));
    std::vector<char> marked(size_t(count), 0), inLocus(size_t(count), 0);
    // Without a panel or for other analysis types no peak is flagged as inside a locus, so the
    // plain minimum at the end applies to all.
    if (panel != nullptr && IsFragmentAnalysisType(analysisType)) {
        const int ploidy = panel->n_Ploidy;
        std::vector<int> members;
        for (const ClLocus *locus : panel->Loci.GetVector()) {
            if (locus->DyeIndex != dye)
                continue;
            const int low = Rounded(locus->LowerBoundary * 10), high = Rounded(locus->UpperBoundary * 10);
            members.clear();
            int strong = 0;
            for (int k = 0; k < count; ++k) {
                if (positions[k] < low || positions[k] > high)
                    continue;
                members.push_back(k);
                inLocus[k] = 1;
                if (heights[k] >= minimum)
                    ++strong;
            }
            for (size_t a = 0; a < members.size(); ++a) {
                const int k = members[a];
                // Height order: the locus's peaks above this one, an earlier equal one counting as above.
                int order = 0;
                // Counting an earlier equal peak as above gives every member a different rank, so
                // exactly ploidy members rank below the limit even when heights tie.
                for (size_t b = 0; b < members.size(); ++b) {
                    const int other = heights[members[b]];
                    if (other > heights[k] || (other == heights[k] && b < a))
                        ++order;
                }
                // With no strong peak the locus is emptied. With fewer strong peaks than the
                // ploidy, weak ones fill the open places: for ploidy 2, minimum 100 and heights
                // 500, 80, 60 the 80 stays and the 60 goes. Otherwise the minimum decides alone.
                // Marks are only added, so a peak in two overlapping loci goes if either rejects
                // it.
                if (strong == 0)
                    marked[k] = 1;
                else if (strong < ploidy)
                    marked[k] |= int(members.size()) > ploidy && order >= ploidy;
                else
                    marked[k] |= heights[k] < minimum;
            }
        }
    }
    for (int k = 0; k < count; ++k) {
        if (!inLocus[k] && heights[k] < minimum)
            marked[k] = 1;
    }
    RemoveMarked(positions, heights, marked);
}

void DropInterLocusPeaks(const ClPanel *panel, std::vector<int> &positions, std::vector<int> &heights, int dye)
{
    if (panel == nullptr)
        return;
    const int count = int(std::min(positions.size(), heights.size()));
    positions.resize(size_t(count));
    heights.resize(size_t(count));
    std::vector<const ClLocus *> loci;
    for (const ClLocus *locus : panel->Loci.GetVector()) {
        // Loci without bins are left out because the sort below reads the first bin of each.
        if (locus->DyeIndex == dye && locus->GetCount() > 0)
            loci.push_back(locus);
    }
    if (loci.empty() || count == 0)
        return;
    // Neighbours in this order enclose a gap, which the loop over pairs of edges depends on.
    std::stable_sort(loci.begin(), loci.end(),
                     [](const ClLocus *a, const ClLocus *b) { return a->GetItem(0)->Size < b->GetItem(0)->Size; });

    struct St_LocusEdge {
        int low, high;
        int first = -1, last = -1; // outer peaks, -1 when none
    };
    std::vector<St_LocusEdge> edges;
    long long sum = 0;
    int summed = 0;
    for (const ClLocus *locus : loci) {
        St_LocusEdge e{int(locus->LowerBoundary * 10), int(locus->UpperBoundary * 10)};
        for (int k = 0; k < count; ++k) {
            // Each outer peak is tested against one boundary only. If a locus holds no peak, first
            // becomes the next peak above it and last the nearest one below it.
            if (e.first < 0 && positions[k] > locus->LowerBoundary * 10)
                e.first = k;
            if (positions[k] < locus->UpperBoundary * 10)
                e.last = k;
        }
        // A peak that is both first and last enters the mean twice.
        for (int k : {e.first, e.last}) {
            if (k >= 0) {
                sum += heights[k];
                ++summed;
            }
        }
        edges.push_back(e);
    }
    const long long A = summed > 0 ? sum / summed : 0;

    std::vector<char> marked(size_t(count), 0);
    for (int k = 0; k < count; ++k) {
        const int p = positions[k];
        // Before the first locus there is no left edge to draw a line from, so half the mean
        // height of the outer peaks is the limit. Peaks after the last locus are not judged.
        if (p < edges.front().low) {
            marked[k] = heights[k] < A * 0.5;
            continue;
        }
        for (size_t g = 0; g + 1 < edges.size(); ++g) {
            const St_LocusEdge &left = edges[g], &right = edges[g + 1];
            if (!(p > left.high && p < right.low))
                continue;
            // The limit is half the height of a straight line between the outer peaks on both
            // sides of the gap. From 1000 at 2000 to 600 at 2400 the line is 900 at 2100, so a
            // peak there needs 450. If either outer peak is missing, the limit stays 0 and nothing
            // goes.
            double limit = 0;
            if (left.last >= 0 && right.first >= 0) {
                const double x0 = positions[left.last], x1 = positions[right.first];
                const double y0 = heights[left.last], y1 = heights[right.first];
                const double line = x1 != x0 ? y0 + (y1 - y0) * (p - x0) / (x1 - x0) : (y0 + y1) / 2;
                limit = line / 2;
            }
            if (heights[k] < limit)
                marked[k] = 1;
        }
    }
    RemoveMarked(positions, heights, marked);
}

void DropCrossDyeDuplicates(St_AllelePeakTable &table, int standardDye, int percentage)
{
    const std::vector<St_AllelePeak *> peaks = table.GetVector();
    std::vector<char> grouped(peaks.size(), 0);
    std::vector<St_AllelePeak *> doomed;
    std::vector<size_t> group;
    for (size_t i = 0; i < peaks.size(); ++i) {
        const St_AllelePeak &opener = *peaks[i];
        if (grouped[i] || opener.Dye == standardDye)
            continue;
        group.assign(1, i);
        grouped[i] = 1;
        for (size_t j = i + 1; j < peaks.size(); ++j) {
            const St_AllelePeak &other = *peaks[j];
            // Members must differ in dye from the opener, not from each other, so two peaks of one
            // dye can share a group.
            if (grouped[j] || other.Dye == standardDye || other.Dye == opener.Dye ||
                !SameMarkerInAnotherDye(opener, other))
                continue;
            group.push_back(j);
            grouped[j] = 1;
        }
        if (group.size() < 2)
            continue;
        size_t tallest = group[0];
        for (size_t k : group) {
            if (peaks[k]->Height > peaks[tallest]->Height)
                tallest = k;
        }
        // The product is formed in 64 bits so it cannot overflow an int. At 25 % and a tallest
        // peak of 1000, a member of 249 goes and one of 250 stays.
        const long long limit = (long long)percentage * peaks[tallest]->Height / 100;
        for (size_t k : group) {
            if (k != tallest && peaks[k]->Height < limit)
                doomed.push_back(peaks[k]);
        }
    }
    // Deletion waits until all groups are settled. A peak joins one group at most, so it is listed
    // once at most.
    for (St_AllelePeak *peak : doomed)
        table.Delete(peak);
}

void FilterDyeAllelePeaks(const St_AlleleFilterOptions &options, int analysisType, const ClPanel *panel, int dye,
                          bool dyeSelected, std::span<const int> trace, std::vector<int> &positions,
                          std::vector<int> &heights)
{
    positions.resize(std::min(positions.size(), heights.size()));
    heights.resize(positions.size());
    const bool fragment = IsFragmentAnalysisType(analysisType);
    const float left = options.LeftSuttterPercentage / 100.0f;
    const float right = options.RightSuttterPercentage / 100.0f;
    const int traceEnd = int(trace.size());

    // Too high peaks go first so that they cannot act as the reference in the relative filters
    // that follow. A peak exactly at the maximum stays.
    if (options.nMaxIntensity > 0) {
        std::vector<char> tooHigh(positions.size());
        for (size_t k = 0; k < positions.size(); ++k)
            tooHigh[k] = heights[k] > options.nMaxIntensity;
        RemoveMarked(positions, heights, tooHigh);
    }
    if (options.DoPlusAPeakClear && !IsAnalysisType(analysisType, En_AnalysisType::SNaPshot) && !IsAnalysisType(analysisType, En_AnalysisType::FragmentPlant) &&
        !IsAnalysisType(analysisType, En_AnalysisType::HID))
        DropPlusAPeaks(positions, heights, 1.4f);
    // The fractions apply per base pair of shift for most types: at a 2 bp spacing 90 % becomes
    // 0.81 and 40 % becomes 0.16. The locus loop below follows the same rule with the locus's own
    // repeat, so 4 bp gives about 0.656 and 0.026.
    if (options.DoRepeatPeakClear) {
        if (IsAnalysisType(analysisType, En_AnalysisType::MLPA))
            DropStutterInWindow(positions, heights, 0, traceEnd, 30, left, right);
        else if (IsAnalysisType(analysisType, En_AnalysisType::FragmentPlant))
            DropRepeatStutter(positions, heights, 0, traceEnd, 2, left, right);
        else
            DropRepeatStutter(positions, heights, 0, traceEnd, 2, left * left, right * right);
    }
    if (panel != nullptr && (!IsAnalysisType(analysisType, En_AnalysisType::MLPA) || dyeSelected)) {
        for (const ClLocus *locus : panel->Loci.GetVector()) {
            if (locus->DyeIndex != dye)
                continue;
            const int low = Rounded(locus->LowerBoundary * 10), high = Rounded(locus->UpperBoundary * 10);
            if (options.DoRepeatPeakClear) {
                const int r = locus->n_NucleotideRepeats;
                if (IsAnalysisType(analysisType, En_AnalysisType::FragmentPlant))
                    DropRepeatStutter(positions, heights, low, high, r, left, right);
                else
                    DropRepeatStutter(positions, heights, low, high, r, std::pow(left, float(r)),
                                      std::pow(right, float(r)));
            }
            // Reference 0 measures against the tallest peak of the locus. Reference 5 does the
            // same below 20 peaks and moves to a lower place only in fuller loci.
            DropPeaksBelowTopPercent(positions, heights, low, high, options.nNeighborPercentage,
                                     IsAnalysisType(analysisType, En_AnalysisType::MLPA) ? 5 : 0);
        }
    }
    if (fragment && panel != nullptr)
        DropInterLocusPeaks(panel, positions, heights, dye);
    // The window of 50 points is 5 bp. Fragment types compare heights, the others the sharpness
    // read from the trace.
    DropWeakNeighbourPeaks(positions, heights, trace, 50, options.nNeighborPercentage, fragment);
    // The minimum comes last so that the ploidy ranking counts only peaks that passed the other
    // filters.
    ApplyMinIntensityWithPloidy(panel, dye, positions, heights, options.nIntensity, analysisType);
}
