/*
 * Decides, marker by marker, how high a neighbour of a called allele may be before it counts as an
 * allele itself. CollectRecords gathers the neighbours' relative heights from all eligible
 * samples, PlusAThreshold turns the nearest ones into a limit per side, and RestorePeaks copies
 * neighbours above that limit into the sample's allele table. The records of a marker must be
 * complete before its first restoration, because the limits rest on all samples together. Loci are
 * matched by index, so each sample must have as many marker lists as the panel has loci.
 */
#include "modules/tracecompare/plusa/PlusAStatistics.h"

#include "analysis/core/BinAssignment.h"
#include "analysis/core/Interpolation.h"
#include "settings/DataProcOption.h"
#include "model/base/PeakSites.h"
#include "model/sample/Sample.h"
#include "panels/markers/RepeatEstimation.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char *FalsePlusAComment = "False Plus-A";
// Plus-A restoration belongs to the fragment analysis (type 0).
constexpr int FragmentAnalysisType = 0;

bool IsEligible(const ClSample &sample, int lociCount)
{
    // The count test keeps later indexing of MarkerPeaks by locus within bounds.
    return sample.ReferenceSample != &sample && int(sample.AlleleData.MarkerPeaks.size()) == lociCount;
}

// Returns null for a locus beyond the lists or with no candidates, so callers have one test for
// both. The pointer refers to the sample's own list.
const std::vector<St_AllelePeak *> *DetectedPeaks(const ClSample &sample, int locus)
{
    const auto &lists = sample.AlleleData.CandidateMarkerPeaks;
    if (locus >= int(lists.size()) || lists[size_t(locus)].empty())
        return nullptr;
    return &lists[size_t(locus)];
}

// Undetermined peaks and those named "OL" do not count as called alleles, neither for the
// statistics nor towards the ploidy.
bool IsCountedAllele(const St_AllelePeak &peak)
{
    return peak.GetQuality() != qcUndetermined && std::strcmp(peak.AlleleName, "OL") != 0;
}

// Needs a sorted, non-empty list, as size() - 1 would wrap on an empty one. With 10 values, 50
// percent picks index 5 and 84 percent index 8; the clamp matters at 100 percent.
float Percentile(const std::vector<float> &sorted, int percent)
{
    return sorted[std::min(sorted.size() * size_t(percent) / 100, sorted.size() - 1)];
}

// Steps 1 to 3 for one sample at one marker.
void CollectRecords(const ClSample &sample, int locus, const std::vector<St_AllelePeak *> &detected,
                    ClPointerArray<St_PlusAStat> &records)
{
    const int n = int(detected.size());
    std::vector<float> p(static_cast<size_t>(n)), h(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        p[size_t(k)] = float(detected[size_t(k)]->Position);
        h[size_t(k)] = float(detected[size_t(k)]->Height);
    }
    // The ratios below are formed from h as it stands after this call, not from the Height stored
    // in the peaks.
    DeconvolvePeakHeights(p.data(), h.data(), n, sample.AlleleData.TypicalSigma, true);
    // K holds indexes into detected and M the called peak behind each. They grow and change
    // together, so M.back() is valid whenever K is not empty.
    std::vector<int> K;
    std::vector<const St_AllelePeak *> M;
    for (const St_AllelePeak *t : sample.AlleleData.MarkerPeaks[size_t(locus)]) {
        if (!IsCountedAllele(*t))
            continue;
        for (int v = 0; v < n; ++v) {
            if (p[size_t(v)] != float(t->Position))
                continue;
            // Called peaks within 43 position units of the last one kept compete for a single
            // place. The later one wins just when its score is more than ten times higher: 10.5
            // replaces 1.0, while 9.0 is dropped.
            if (!K.empty() && std::abs(TruncToInt32(p[size_t(K.back())] - p[size_t(v)])) <= 43) {
                if (t->Score > 10.0f * M.back()->Score) {
                    K.back() = v;
                    M.back() = t;
                }
            } else {
                K.push_back(v);
                M.push_back(t);
            }
        }
    }
    // Accepts distances from 2 below to 3 above a multiple of ten. A distance of 12 gives d = 1
    // and passes; 16 gives d = 2 but is refused for its remainder 6.
    const auto inWindow = [](int u) {
        const int r = u % 10;
        return r == 8 || r == 9 || r == 0 || r == 1 || r == 2 || r == 3;
    };
    for (int a : K) {
        // The record is created before the height test, so an allele without a usable height still
        // counts, with all ratios 0.
        St_PlusAStat *record = records.New();
        record->Peak = detected[size_t(a)];
        const float top = h[size_t(a)];
        if (!(top > 0.0f))
            continue; // nothing to relate the neighbours to
        // Walks outward until the rounded distance exceeds 4, which relies on detected being
        // sorted by position. A neighbour 11 units away with height 300 beside a top of 1000 gives
        // Left[0] = 0.3. If two peaks fall into one slot, the farther one overwrites the nearer.
        for (int k = a - 1; k >= 0; --k) {
            const int u = TruncToInt32(p[size_t(a)] - p[size_t(k)] + 0.5f);
            const int d = TruncToInt32(u * 0.1 + 0.5);
            if (d > 4)
                break;
            if (d >= 1 && inWindow(u))
                record->Left[d - 1] = h[size_t(k)] / top;
        }
        for (int k = a + 1; k < n; ++k) {
            const int u = TruncToInt32(p[size_t(k)] - p[size_t(a)] + 0.5f);
            const int d = TruncToInt32(u * 0.1 + 0.5);
            if (d > 4)
                break;
            if (d >= 1 && inWindow(u))
                record->Right[d - 1] = h[size_t(k)] / top;
        }
    }
}

// Step 5 for one sample at one marker; returns the number of peaks added.
int RestorePeaks(ClSample &sample, const ClLocus &locus, int index, const std::vector<St_AllelePeak *> &detected,
                 float left, float right, int ploidy, int percentage)
{
    ClAlleleData &layer = sample.AlleleData;
    const St_AllelePeak *tallest = nullptr;
    // A holds the counted alleles; CL and CR hold the left and right neighbour of the same index,
    // null where there is none.
    std::vector<const St_AllelePeak *> A, CL, CR;
    for (const St_AllelePeak *t : layer.MarkerPeaks[size_t(index)]) {
        // The tallest peak is chosen before the filter, so a peak that is not counted can still
        // set the height floor E.
        if (!tallest || t->Height > tallest->Height)
            tallest = t;
        if (!IsCountedAllele(*t))
            continue;
        A.push_back(t);
        const St_AllelePeak *l = nullptr, *r = nullptr;
        for (size_t k = 0; k < detected.size(); ++k) {
            if (detected[k]->Position != t->Position)
                continue;
            const auto near = [&](const St_AllelePeak *q) {
                // 8 to 13 units is the same distance that fills Left[0] and Right[0] in
                // CollectRecords, the ratios from which the thresholds come.
                const int gap = std::abs(q->Position - t->Position);
                return gap >= 8 && gap <= 13;
            };
            if (k > 0 && near(detected[k - 1]))
                l = detected[k - 1];
            if (k + 1 < detected.size() && near(detected[k + 1]))
                r = detected[k + 1];
            break;
        }
        CL.push_back(l);
        CR.push_back(r);
    }
    // With as many alleles as the ploidy allows there is no room for another.
    if (int(A.size()) >= ploidy)
        return 0;
    // A neighbour must also exceed this share of the tallest peak: with 2000 and 30 percent, E is
    // 600.
    const int E = tallest ? TruncToInt32(double(tallest->Height) * percentage / 100.0) : 0;
    std::vector<const St_AllelePeak *> G;
    for (size_t i = 0; i < A.size(); ++i) {
        if (A[i]->Height <= 0)
            continue;
        const float height = float(A[i]->Height);
        // Both tests are strict. With an allele of 1000, a threshold of 0.2 and E = 200, a
        // neighbour of 250 passes with ratio 0.25.
        if (CL[i] && CL[i]->Height > E && float(CL[i]->Height) / height > left)
            G.push_back(CL[i]);
        if (CR[i] && CR[i]->Height > E && float(CR[i]->Height) / height > right)
            G.push_back(CR[i]);
    }
    // All or nothing: if the found neighbours do not all fit within the ploidy, none is added. At
    // ploidy 2, one allele with two high neighbours makes 3 and is left as it is.
    if (G.empty() || int(G.size() + A.size()) > ploidy)
        return 0;
    int added = 0;
    for (const St_AllelePeak *g : G) {
        if (ContainsEqualPeak(layer.AllelePeaks, *g))
            continue;
        // The bin, comment and score are set on the copy, which leaves the detected peak
        // unchanged.
        St_AllelePeak *copy = layer.AllelePeaks.AddCopy(g);
        AssignPeakToBin(*copy, locus, FragmentAnalysisType);
        copy->SetComment(FalsePlusAComment);
        copy->Score = 1.0f;
        ++added;
    }
    // The table has grown, so it is put in order before the peaks are grouped by locus again.
    SortPeaksByDyeAndSize(layer.AllelePeaks);
    layer.GroupPeaksByLocus();
    return added;
}

} // namespace

// Both lists come by value because they are sorted here. The limit is the median plus three times
// the distance to the 84th percentile: 0.05 and 0.15 give 0.35.
float PlusAThreshold(std::vector<float> all, std::vector<float> dominant, int recordCount)
{
    float threshold = 0.0f;
    if (!all.empty()) {
        std::sort(all.begin(), all.end());
        float mean = 0.0f;
        const float sd = std::sqrt(MeanAndVariance(all.data(), int(all.size()), mean));
        const float p50 = Percentile(all, 50), p84 = Percentile(all, 84);
        threshold = p50 + 3.0f * (p84 - p50);
        // The dominant ratios take over when all ratios scatter widely and enough dominant ones
        // exist: more than 20, or more than a tenth of the records if that is higher. 300 records
        // need at least 31.
        if (int(dominant.size()) > std::max(20, recordCount / 10) && sd > 0.8f * mean) {
            std::sort(dominant.begin(), dominant.end());
            const float d50 = Percentile(dominant, 50), d84 = Percentile(dominant, 84);
            threshold = d50 + 3.0f * (d84 - d50);
        } else if (p50 < 0.001f) {
            // If at least about half of the ratios are practically zero, the spread is disregarded
            // and the floor of 0.2 below applies.
            threshold = 0.0f;
        }
    }
    return std::max(threshold, 0.2f);
}

void ComputePlusAStatistics(const std::vector<ClSample *> &samples, const St_DataProcOption &options,
                            std::vector<St_PlusALocusResult> *results)
{
    // Cleared before the early return, so a run that does nothing leaves no results of an earlier
    // one.
    if (results)
        results->clear();
    if (samples.empty() || !samples.front() || !samples.front()->Panel)
        return;
    const ClPanel &panel = *samples.front()->Panel;
    const int lociCount = panel.Loci.GetCount();
    if (results)
        results->assign(size_t(lociCount), {});
    for (int L = 0; L < lociCount; ++L) {
        ClPointerArray<St_PlusAStat> records;
        for (ClSample *sample : samples)
            if (sample && IsEligible(*sample, lociCount))
                if (const std::vector<St_AllelePeak *> *detected = DetectedPeaks(*sample, L))
                    CollectRecords(*sample, L, *detected, records);
        const int N = records.GetCount();
        St_PlusALocusResult result;
        result.RecordCount = N;
        if (N > 0) {
            std::vector<float> all[2], dominant[2];
            for (const St_PlusAStat *r : records.GetVector()) {
                all[0].push_back(r->Left[0]);
                all[1].push_back(r->Right[0]);
                // The higher side alone enters its dominant list, and a tie goes right: 0.30 and
                // 0.05 add 0.30 to the left list. Records with both ratios at 0.01 or less enter
                // neither.
                if (r->Left[0] > 0.01f || r->Right[0] > 0.01f) {
                    if (r->Left[0] > r->Right[0])
                        dominant[0].push_back(r->Left[0]);
                    else
                        dominant[1].push_back(r->Right[0]);
                }
            }
            result.HasThresholds = true;
            result.LeftThreshold = PlusAThreshold(all[0], dominant[0], N);
            result.RightThreshold = PlusAThreshold(all[1], dominant[1], N);
            if (options.DoPlusAPeakClear) {
                const ClLocus &locus = *panel.Loci.GetItem(L);
                for (ClSample *sample : samples) {
                    if (!sample || !IsEligible(*sample, lociCount))
                        continue;
                    if (const std::vector<St_AllelePeak *> *detected = DetectedPeaks(*sample, L))
                        result.Restored += RestorePeaks(*sample, locus, L, *detected, result.LeftThreshold,
                                                        result.RightThreshold, panel.n_Ploidy,
                                                        options.nNeighborPercentage);
                }
            }
        }
        // Stored for markers without records too, so the index in results stays the panel's locus
        // index.
        if (results)
            (*results)[size_t(L)] = result;
    }
}
