// Allele calling of the allele layer: peak detection and filtering per dye,
// bin assignment, ladder calls and ladder matching.

#include "analysis/core/AlleleFilters.h"
#include "analysis/core/AllelePeaks.h"
#include "analysis/core/BinAssignment.h"
#include "analysis/core/PeakFinding.h"
#include "analysis/core/StandardPeaks.h"
#include "analysis/text/CommentTags.h"
#include "model/sample/AlleleData.h"
#include "moduleseam/AnalysisTypes.h"
#include "panels/model/Panel.h"
#include "settings/DataProcOption.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The filters' options out of the processing-option record.
St_AlleleFilterOptions FilterOptionsOf(const St_DataProcOption &o)
{
    // The record keeps its two clearing switches as values where anything but zero means on, so
    // they are compared with zero here and become true or false for the filters.
    St_AlleleFilterOptions f;
    f.nMaxIntensity = o.nMaxIntensity;
    f.DoPlusAPeakClear = o.DoPlusAPeakClear != 0;
    f.DoRepeatPeakClear = o.DoRepeatPeakClear != 0;
    f.LeftSuttterPercentage = o.LeftSuttterPercentage;
    f.RightSuttterPercentage = o.RightSuttterPercentage;
    f.nNeighborPercentage = o.nNeighborPercentage;
    f.nIntensity = o.nIntensity;
    return f;
}

// Upper bound for looking up a dye in the dyeFlags and dyeMask arrays. A trace row at index 5 or
// above counts as neither selected nor masked in, so the arrays are not read past their fifth
// entry.
constexpr int DyeCount = 5;

// Trace columns are tenths of a base pair, so this turns a size into a column index: 100.26 gives
// 1002.6, plus 0.5, cut to 1003. The cast truncates toward zero, so this is half-up rounding only
// for sizes that are not negative.
int RoundTenths(double bp) { return static_cast<int>(bp * 10 + 0.5); }

// The peak finding, scoring and bounds routines work on whole numbers, so they get this copy with
// the fractions cut off. The sigma estimates read the float row directly instead.
std::vector<int> TruncatedRow(const DynMatrix &m, int row)
{
    const float *values = m.GetRow(row);
    std::vector<int> out(static_cast<size_t>(m.GetColCount()));
    for (size_t s = 0; s < out.size(); ++s)
        out[s] = static_cast<int>(values[s]);
    return out;
}

// Puts a marker's range into the unit of a peak's Position, so both can be compared as integers:
// 100.0 to 150.5 bp becomes 1000 to 1505.
void LocusRangeTenths(ClLocus &locus, int &low, int &high)
{
    float lower = 0, upper = 0;
    locus.GetRange(lower, upper);
    low = RoundTenths(lower);
    high = RoundTenths(upper);
}

// The panel's marker ranges in base pairs, worked out on first use and kept
// for one call: the bins do not change while its peaks are called.
class ClLocusRanges {
public:
    explicit ClLocusRanges(ClPanel *panel) : m_panel(panel) {}

    // First marker of the dye whose range holds the size, and its index in
    // the panel; null when none does.
    ClLocus *Find(int dye, float size, int *index = nullptr)
    {
        if (!m_panel)
            return nullptr;
        // Filled in panel order, so an index into m_ranges is also the marker's index in the
        // panel. For a panel without markers the list stays empty and the search below finds
        // nothing.
        if (m_ranges.empty()) {
            for (ClLocus *locus : m_panel->Loci.GetVector()) {
                St_Range range{locus, 0, 0};
                locus->GetRange(range.lower, range.upper);
                m_ranges.push_back(range);
            }
        }
        for (size_t m = 0; m < m_ranges.size(); ++m) {
            const St_Range &r = m_ranges[m];
            // Both ends of the range belong to the marker. Where two markers of a dye overlap, the
            // one that comes first in the panel wins.
            if (r.locus->DyeIndex == dye && size >= r.lower && size <= r.upper) {
                // The index is written only on a hit; after a null result the caller's variable
                // still holds its old value.
                if (index)
                    *index = static_cast<int>(m);
                return r.locus;
            }
        }
        return nullptr;
    }

private:
    struct St_Range {
        ClLocus *locus;
        float lower, upper;
    };
    ClPanel *m_panel;
    std::vector<St_Range> m_ranges;
};

} // namespace

// What one call covers and with which settings.
struct ClAlleleData::St_CallScope {
    ClPanel *panel;
    int standardDye;
    // Held by reference, as the options are, so whatever builds a scope must keep both alive for
    // as long as the scope is used.
    const std::vector<int> &sizes;
    uint8_t sampleType;
    const St_DataProcOption &options;
    const uint8_t *dyeFlags;
    int analysisType;
    ClLocus *locus;
    const uint8_t *dyeMask;
    // The marker's range in trace columns, used by Covers. Whoever builds a scope with a marker
    // must fill these through LocusRangeTenths first; left at 0 and 0, Covers would accept almost
    // nothing. LimitPloidy does without them because it selects by marker pointer.
    int locusLow = 0, locusHigh = 0;

    // A marker takes precedence over the mask: with one given, only its dye is called and the mask
    // is not looked at. With neither, every dye is called.
    bool CallsDye(int dye) const
    {
        if (locus)
            return dye == locus->DyeIndex;
        if (dyeMask)
            return dye >= 0 && dye < DyeCount && dyeMask[dye];
        return true;
    }
    // Whether a peak lies in the called part.
    bool Covers(const St_AllelePeak &p) const
    {
        if (locus)
            return p.Dye == locus->DyeIndex && p.Position >= locusLow && p.Position <= locusHigh;
        return CallsDye(p.Dye);
    }
    bool IsFragment() const { return IsFragmentAnalysisType(analysisType); }
};

// Takes one standard peak as the sample for the whole trace and measures its width at 30 percent
// of its height. The result is -1 for an empty trace, otherwise 10 to 100 columns, with 10 also
// standing in wherever the peak cannot be measured.
int ClAlleleData::EstimatePeakWidth(const std::vector<int> &T, const std::vector<int> &S)
{
    if (T.empty())
        return -1;
    if (S.empty())
        return 10;
    const int n = static_cast<int>(T.size());
    // The entries of S are column positions in T. The peak 30 percent into the list is used: of 16
    // entries, 0.3 * 16 is 4.8, so S[4].
    const int a = S[size_t(0.3 * double(S.size()))];
    if (a < 0 || a >= n)
        return 10;
    // A peak of height 1005 gives the level 301. Each walk below goes outward until the trace
    // falls to that level.
    const int level = static_cast<int>(0.3 * T[size_t(a)]);
    int left = a;
    while (left > 0 && T[size_t(left)] > level && a - left <= 50)
        --left;
    // The walk may take one step beyond the limit of 50 before it stops, so the edge is pulled
    // back to exactly 50 columns.
    if (a - left > 50)
        left = a - 50;
    int right = a;
    while (right < n && T[size_t(right)] > level && right - a <= 50)
        ++right;
    // The right walk ran off the end of the trace without meeting the level, so the peak has no
    // measurable right edge.
    if (right >= n)
        return 10;
    if (right - a > 50)
        right = a + 50;
    // Edges 40 and 45 columns away give 85; edges 3 and 4 away would give 7 and are raised to 10.
    return right - left > 9 ? right - left : 10;
}

// Estimates a sigma around each standard peak and keeps the median as the measure for
// FindWidthFilteredCandidates. On false, TypicalSigma keeps its former value, so callers must
// check the result before relying on it.
bool ClAlleleData::EstimateTypicalSigma(int standardDye, const std::vector<int> &S, int width)
{
    const int n = Traces.GetColCount();
    if (standardDye < 0 || standardDye >= Traces.GetRowCount())
        return false;
    const float *F = Traces.GetRow(standardDye);
    // The window reaches this far to both sides of the peak and is cut at the ends of the trace: a
    // width of 21 gives 10, so up to 21 samples.
    const int h = width / 2;
    std::vector<float> sigmas, xs, ys;
    for (int s : S) {
        if (s < 0 || s >= n)
            continue;
        xs.clear();
        ys.clear();
        for (int x = std::max(0, s - h); x <= std::min(n - 1, s + h); ++x) {
            xs.push_back(float(x));
            ys.push_back(F[x]);
        }
        const float sigma = EstimatePeakSigma(xs.data(), ys.data(), int(xs.size()), float(s), F[s]);
        if (sigma > 0)
            sigmas.push_back(sigma);
    }
    if (sigmas.empty())
        return false;
    std::sort(sigmas.begin(), sigmas.end());
    // The median keeps a few badly shaped standard peaks from shifting the result. With an even
    // number of values it is the upper of the middle two: of four, the third smallest.
    TypicalSigma = sigmas[sigmas.size() / 2];
    return true;
}

// The new peak is made by and stays in AllelePeaks; the returned pointer is for filling in the
// rest. Names, quality class and Difference are not set here. Position is a trace column, so
// column 1503 gives a Size of 150.3 bp.
St_AllelePeak *ClAlleleData::NewPeak(int dye, int position, int height, float score, int start, int end,
                                     const std::vector<int> &trace)
{
    St_AllelePeak *p = AllelePeaks.New();
    p->Dye = dye;
    p->Position = position;
    p->Size = position * 0.1f;
    p->Height = height;
    p->Score = score;
    p->Start = start;
    p->End = end;
    p->Area = static_cast<int32_t>(PeakArea(trace, position, start, end, 0.2f));
    return p;
}

bool ClAlleleData::CallDyeAlleles(ClPanel *panel, int standardDye, const std::vector<int> &standardSizes,
                                  uint8_t sampleType, const St_DataProcOption &options, const uint8_t *dyeFlags,
                                  int analysisType, ClLocus *locus, const uint8_t *dyeMask)
{
    if (Traces.GetRowCount() == 0 || Traces.GetColCount() == 0)
        return false;
    Panel = panel;
    // The values follow the order in which the fields are declared, so reordering the fields means
    // changing each of these lists as well.
    St_CallScope scope{panel, standardDye, standardSizes, sampleType, options, dyeFlags, analysisType, locus, dyeMask};
    if (locus)
        LocusRangeTenths(*locus, scope.locusLow, scope.locusHigh);
    // This path looks for peaks where the panel expects them, so it needs neither a standard dye
    // nor a peak width and leaves before both are worked out. It also rebuilds the whole peak
    // list, whatever marker or mask was given.
    if (IsAnalysisType(analysisType, En_AnalysisType::SNPlex) && panel) {
        CallSnplex();
        return true;
    }
    const bool standardOk = standardDye >= 0 && standardDye < Traces.GetRowCount();
    const int width = standardOk ? EstimatePeakWidth(TruncatedRow(Traces, standardDye), standardSizes) : -1;
    // With a standard row the estimate is at least 10, so this ends the call when standardDye
    // names no row of the trace. The existing peaks are still untouched at this point.
    if (width <= 2)
        return false;
    // The order within the condition matters: the candidate filter compares with TypicalSigma,
    // which the estimate has just set.
    if (scope.IsFragment() && EstimateTypicalSigma(standardDye, standardSizes, width))
        FindWidthFilteredCandidates(scope, width);

    ForgetPeakLists();
    if (locus || dyeMask) {
        // A partial call replaces only the peaks it covers and keeps the others. They are
        // collected first and deleted afterwards, so the loop does not walk a list that is
        // changing under it.
        std::vector<St_AllelePeak *> doomed;
        for (St_AllelePeak *p : AllelePeaks.GetVector())
            if (scope.Covers(*p))
                doomed.push_back(p);
        for (St_AllelePeak *p : doomed)
            AllelePeaks.Delete(p);
    } else {
        AllelePeaks.Clear();
    }
    if (!CallPanelAlleles(scope, width))
        return false;
    // Marking comes before the ploidy limit because it changes scores and quality classes, and
    // LimitPloidy ranks and selects by both.
    if (!SaturatedPeaks.empty())
        MarkSaturatedPeaks(scope);
    // Duplicates go first, so that two peaks of one allele do not take up two places of the
    // ploidy.
    ResolveDuplicateAlleles(scope);
    if (scope.IsFragment() && sampleType != 1)
        LimitPloidy(scope, options.Ploidy);
    else if (IsAnalysisType(analysisType, En_AnalysisType::SNaPshot))
        DropCrossDyeDuplicates(AllelePeaks, standardDye, options.nNeighborPercentage);
    SortPeaksByDyeAndSize(AllelePeaks);
    GroupPeaksByLocus();
    return true;
}

namespace {
// Gives the scope's sizes reference something to refer to in the three entry points below, whose
// steps do not read the sizes.
const std::vector<int> NoSizes;
} // namespace

void ClAlleleData::MarkSaturatedPeaks(int standardDye, ClLocus *locus, const uint8_t *dyeMask)
{
    // Marking does not read the options; the default record is a named local because the scope
    // only refers to it.
    const St_DataProcOption options;
    St_CallScope scope{Panel, standardDye, NoSizes, 0, options, nullptr, 0, locus, dyeMask};
    if (locus)
        LocusRangeTenths(*locus, scope.locusLow, scope.locusHigh);
    MarkSaturatedPeaks(scope);
}

void ClAlleleData::ResolveDuplicateAlleles(int standardDye, ClLocus *locus, const uint8_t *dyeMask)
{
    const St_DataProcOption options;
    St_CallScope scope{Panel, standardDye, NoSizes, 0, options, nullptr, 0, locus, dyeMask};
    if (locus)
        LocusRangeTenths(*locus, scope.locusLow, scope.locusHigh);
    ResolveDuplicateAlleles(scope);
    // Peaks may have been deleted, so the lists drawn from them are emptied rather than left with
    // outdated entries.
    ForgetPeakLists();
}

void ClAlleleData::LimitPloidy(ClPanel *panel, const St_DataProcOption &options, ClLocus *locus,
                               const uint8_t *dyeMask)
{
    // The standard dye is passed as -1 and the marker range stays unset, since the ploidy limit
    // reads neither.
    St_CallScope scope{panel, -1, NoSizes, 0, options, nullptr, 0, locus, dyeMask};
    LimitPloidy(scope, options.Ploidy);
    ForgetPeakLists();
}

void ClAlleleData::ForgetPeakLists()
{
    PassingPeaks.clear();
    StandardLinks.clear();
    MarkerPeaks.clear();
    ActiveMarkerPeaks.clear();
}

bool ClAlleleData::CallPanelAlleles(const St_CallScope &scope, int width)
{
    const St_DataProcOption &o = scope.options;
    const int type = scope.analysisType;
    const int cols = Traces.GetColCount();
    const int first = std::max(0, DataStart);
    // A negative DataEnd means up to the last column; a larger one is cut to the trace. With 5000
    // columns, -1 and 6000 both give 5000.
    const int last = DataEnd < 0 ? cols : std::min(DataEnd, cols);
    const float minScore = MinimumPeakScore(type);
    ClLocusRanges ranges(scope.panel);
    std::vector<int> positions, heights, starts, ends;
    std::vector<float> scores, probabilities;
    for (int d = 0; d < Traces.GetRowCount(); ++d) {
        if (!scope.CallsDye(d))
            continue;
        const std::vector<int> T = TruncatedRow(Traces, d);
        bool found;
        // The standard dye has its own finder and no intensity threshold from the options. For the
        // other dyes, every type but 6 searches at 60 percent of nIntensity (101 gives 60), and
        // the filter further down receives the full nIntensity.
        if (d == scope.standardDye)
            found = FindStandardPeaks(T, first, last, positions, heights, 0);
        else
            found = FindAllelePeaks(T, first, last, positions, heights, width,
                                    type == 6 ? o.nIntensity : static_cast<int>(0.6 * o.nIntensity), o.nPercentage);
        if (!found || positions.empty())
            continue;
        const bool dyeSelected = scope.dyeFlags && d < DyeCount && scope.dyeFlags[d] == 1;
        FilterDyeAllelePeaks(FilterOptionsOf(o), type, scope.panel, d, dyeSelected, T, positions, heights);
        if (positions.empty())
            continue;
        // Scores and bounds are matched to positions by index, so they must be worked out after
        // the filter has finished changing the positions.
        ScorePeaks(T, first, last, positions, scores, probabilities);
        FindPeakBounds(T, positions, starts, ends, 3, 30);
        for (size_t k = 0; k < positions.size(); ++k) {
            if (scores[k] < minScore)
                continue;
            // The marker range is applied to single peaks here, so finding, filtering and scoring
            // have still seen the dye's whole trace.
            if (scope.locus && (positions[k] < scope.locusLow || positions[k] > scope.locusHigh))
                continue;
            St_AllelePeak *p = NewPeak(d, positions[k], heights[k], scores[k], starts[k], ends[k], T);
            if (d == scope.standardDye) {
                p->QualityClass = qcUnknown;
                p->Difference = 0;
                continue;
            }
            // Starting values for these two types, set before the bins are tried. A peak that lies
            // in no marker's range keeps them and stays undetermined, named "OL" unless the sample
            // type is 1.
            if ((type == 0 || type == 6) && scope.panel) {
                p->QualityClass = qcUndetermined;
                if (scope.sampleType != 1)
                    p->SetAlleleName("OL");
            }
            // With a single marker in scope the peak has already passed its range test, so no
            // search is needed.
            ClLocus *marker = scope.locus ? scope.locus : ranges.Find(d, p->Size);
            if (marker) {
                p->SetMarkerName(marker->MarkerTitle);
                AssignPeakToBin(*p, *marker, type);
            }
        }
    }
    return true;
}

void ClAlleleData::CallSnplex()
{
    // Panel must not be null here; CallDyeAlleles checks that before the call. For the first two
    // bins of each marker, the highest local maximum inside the bin's window becomes a passing
    // peak, with no minimum score.
    AllelePeaks.Clear();
    PassingPeaks.clear();
    const int cols = Traces.GetColCount();
    for (int d = 0; d < Traces.GetRowCount(); ++d) {
        const float *F = Traces.GetRow(d);
        const std::vector<int> T = TruncatedRow(Traces, d);
        std::vector<int> positions, heights;
        for (ClLocus *locus : Panel->Loci.GetVector()) {
            if (locus->DyeIndex != d)
                continue;
            for (int b = 0; b < std::min(2, locus->GetCount()); ++b) {
                const St_Allele *bin = locus->GetItem(b);
                // A bin at 50.0 bp with 0.5 on both sides gives columns 495 to 505. Clamping keeps
                // windows that reach beyond the trace within 0 to cols.
                const int lo = std::clamp(RoundTenths(bin->Size - bin->Left_Binning), 0, cols);
                const int hi = std::clamp(RoundTenths(bin->Size + bin->Right_Binning), 0, cols);
                int best = -1;
                // The test reads two samples to each side, hence the limits 2 and cols - 3. The
                // samples must rise to the top and fall after it, but the top may be two equal
                // samples wide, as in 3, 7, 9, 9, 4. Of equally high maxima the leftmost is kept.
                for (int p = std::max(lo, 2); p <= std::min(hi, cols - 3); ++p)
                    if (F[p] >= F[p - 1] && F[p - 1] > F[p - 2] && F[p] >= F[p + 1] && F[p + 1] > F[p + 2] &&
                        (best < 0 || F[p] > F[best]))
                        best = p;
                if (best >= 0) {
                    positions.push_back(best);
                    heights.push_back(static_cast<int>(F[best]));
                }
            }
        }
        if (positions.empty())
            continue;
        std::vector<int> starts, ends;
        std::vector<float> scores, probabilities;
        FindPeakBounds(T, positions, starts, ends, 3, 30);
        ScorePeaks(T, 0, cols, positions, scores, probabilities);
        for (size_t k = 0; k < positions.size(); ++k)
            NewPeak(d, positions[k], heights[k], scores[k], starts[k], ends[k], T)->QualityClass = qcPass;
    }
    SortPeaksByDyeAndSize(AllelePeaks);
    GroupPeaksByLocus();
}

void ClAlleleData::FindWidthFilteredCandidates(const St_CallScope &scope, int width)
{
    const St_DataProcOption &o = scope.options;
    CandidatePeaks.Clear();
    // One list per marker, at the marker's index in the panel, which is the index ranges.Find
    // reports. The lists point into CandidatePeaks, so both must be reset together.
    CandidateMarkerPeaks.assign(size_t(scope.panel ? scope.panel->Loci.GetCount() : 0), {});
    const int cols = Traces.GetColCount();
    const int first = std::max(0, DataStart);
    const int last = DataEnd < 0 ? cols : std::min(DataEnd, cols);
    ClLocusRanges ranges(scope.panel);
    std::vector<int> positions, heights, starts, ends;
    std::vector<float> scores, probabilities, xs, ys;
    for (int d = 0; d < Traces.GetRowCount(); ++d) {
        if (d == scope.standardDye)
            continue;
        const std::vector<int> T = TruncatedRow(Traces, d);
        const float *F = Traces.GetRow(d);
        if (!FindAllelePeaks(T, first, last, positions, heights, width, static_cast<int>(0.6 * o.nIntensity),
                             o.nPercentage))
            continue;
        ScorePeaks(T, first, last, positions, scores, probabilities);
        FindPeakBounds(T, positions, starts, ends, 3, 30);
        for (size_t k = 0; k < positions.size(); ++k) {
            if (scores[k] < 0)
                continue;
            xs.clear();
            ys.clear();
            for (int x = std::max(0, starts[k]); x <= std::min(cols - 1, ends[k]); ++x) {
                xs.push_back(float(x));
                ys.push_back(F[x]);
            }
            const float s = EstimatePeakSigma(xs.data(), ys.data(), int(xs.size()), float(positions[k]),
                                              F[positions[k]]);
            const float typical = TypicalSigma;
            // The limits are uneven: a peak may be up to 4 times wider than typical but only 1.7
            // times narrower. With a typical sigma of 4, a sigma of 2 is dropped, 3 and 16 are
            // kept, and 17 is dropped.
            if ((s < typical && typical / s > 1.7f) || (s > typical && s / typical > 4))
                continue;
            // Candidates go into their own list, apart from AllelePeaks, so this search leaves the
            // called alleles unchanged.
            St_AllelePeak *p = CandidatePeaks.New();
            p->Dye = d;
            p->Position = positions[k];
            p->Size = positions[k] * 0.1f;
            p->Height = heights[k];
            p->Start = starts[k];
            p->End = ends[k];
            p->Score = scores[k];
            p->Area = static_cast<int32_t>(PeakArea(T, positions[k], starts[k], ends[k], 0.2f));
            if (!scope.panel)
                continue;
            int m = 0;
            if (ClLocus *locus = ranges.Find(d, p->Size, &m)) {
                p->SetMarkerName(locus->MarkerTitle);
                AssignPeakToBin(*p, *locus, 1);
                CandidateMarkerPeaks[size_t(m)].push_back(p);
            }
        }
    }
}

void ClAlleleData::MarkSaturatedPeaks(const St_CallScope &scope)
{
    std::vector<St_AllelePeak *> &peaks = AllelePeaks.GetVector();
    for (size_t i = peaks.size(); i-- > 0;) {
        St_AllelePeak &p = *peaks[i];
        if (p.Dye == scope.standardDye || !scope.Covers(p))
            continue;
        // Brings the size back to a trace column, the unit of the saturated ranges. Both ends are
        // excluded: a range from 1000 to 1010 catches 1001 to 1009.
        const int at = RoundTenths(p.Size);
        for (const ST_SaturatePeak &r : SaturatedPeaks) {
            if (!(r.FlatStart < at && at < r.FlatEnd))
                continue;
            // Saturation in the peak's own dye casts doubt on the peak, so a pass drops to a
            // check. Saturation in another dye marks it as pullup and replaces its score with 1.1,
            // which a later LimitPloidy then ranks by.
            if (r.Dye == p.Dye) {
                AddCommentTag(p.Comment, r.Repair ? "SAT (Repaired)" : "SAT");
                if (p.QualityClass == qcPass)
                    p.QualityClass = qcCheck;
                p.QualityReasons.push_back(qrSaturateRepaired);
            } else {
                AddCommentTag(p.Comment, "SAT (Pullup)");
                p.Score = 1.1f;
                p.QualityReasons.push_back(qrSaturatePullup);
            }
        }
    }
}

void ClAlleleData::ResolveDuplicateAlleles(const St_CallScope &scope)
{
    // Only a deletion counts as progress, so the scan always ends.
    bool deleted = true;
    // Deleting a peak changes the list and ends the life of one of the two references, so the
    // inner loop stops at once and the scan starts again from the front.
    while (deleted) {
        deleted = false;
        std::vector<St_AllelePeak *> &peaks = AllelePeaks.GetVector();
        for (size_t i = 1; i < peaks.size() && !deleted; ++i) {
            St_AllelePeak &a = *peaks[i], &b = *peaks[i - 1];
            if (a.Dye == scope.standardDye || !scope.Covers(a))
                continue;
            // Only neighbours in the list are compared. They are duplicates when marker and allele
            // name both agree; unnamed and "OL" peaks are exempt, as neither stands for a
            // particular allele.
            if (std::strcmp(a.MarkerName, b.MarkerName) != 0 || a.AlleleName[0] == 0 ||
                std::strcmp(a.AlleleName, "OL") == 0 || std::strcmp(a.AlleleName, b.AlleleName) != 0)
                continue;
            // Areas of 80 and 100 are both large (80 >= 75), so the lower peak goes, and with
            // equal heights both stay. With 60 and 100 only the second is large, and the first is
            // deleted whatever the heights.
            const bool aLarge = a.Area >= 0.75 * b.Area, bLarge = b.Area >= 0.75 * a.Area;
            St_AllelePeak *doomed = nullptr;
            if (aLarge && bLarge) {
                if (a.Height != b.Height)
                    doomed = a.Height < b.Height ? &a : &b;
            } else {
                doomed = aLarge ? &b : &a;
            }
            if (doomed) {
                AllelePeaks.Delete(doomed);
                deleted = true;
            }
        }
    }
}

void ClAlleleData::LimitPloidy(const St_CallScope &scope, int ploidy)
{
    if (!scope.panel)
        return;
    const St_DataProcOption &o = scope.options;
    std::vector<St_AllelePeak *> doomed;
    for (ClLocus *locus : scope.panel->Loci.GetVector()) {
        // The marker is compared by pointer, so it has to be one of this panel's own markers.
        if (scope.locus ? locus != scope.locus : !scope.CallsDye(locus->DyeIndex))
            continue;
        std::vector<St_AllelePeak *> collected, called;
        for (St_AllelePeak *p : AllelePeaks.GetVector())
            if (std::strncmp(p->MarkerName, locus->MarkerTitle, sizeof p->MarkerName) == 0) {
                collected.push_back(p);
                if (p->QualityClass != qcUndetermined)
                    called.push_back(p);
            }
        const int bins = locus->GetCount(), calledCount = int(called.size());
        // A marker with at least 5 bins is left alone when nearly all of them are called. With 8
        // bins and ploidy 2, 7 called peaks stay as they are, while of 6 the weakest 4 become
        // undetermined.
        if ((bins < 5 || calledCount <= bins - 2) && calledCount > ploidy) {
            std::stable_sort(called.begin(), called.end(), [](const St_AllelePeak *x, const St_AllelePeak *y) {
                // A height of 10000 weighs as much as 1.0 of score: 0.9 with height 2000 ranks at
                // 1.1, below 0.8 with height 4000 at 1.2. The weakest come first, and those are
                // the ones lowered.
                return x->Score + 0.0001 * x->Height < y->Score + 0.0001 * y->Height;
            });
            for (int k = 0; k < calledCount - ploidy; ++k) {
                called[size_t(k)]->QualityClass = qcUndetermined;
                called[size_t(k)]->QualityReasons.push_back(qrBeyondPloidy);
            }
        }
        if (int(collected.size()) < ploidy)
            continue;
        // The maxima come only from peaks still determined after the ploidy limit, so a peak just
        // lowered can be removed in the same pass.
        float maxScore = 0;
        int maxHeight = 0;
        for (const St_AllelePeak *p : collected)
            if (p->QualityClass != qcUndetermined) {
                maxScore = std::max(maxScore, p->Score);
                maxHeight = std::max(maxHeight, int(p->Height));
            }
        // An undetermined peak goes when it falls short in either height or score. At 30 percent
        // and a maximum height of 1005 the height limit is 301, so 300 is removed and 301 stays.
        for (St_AllelePeak *p : collected)
            if (p->QualityClass == qcUndetermined &&
                (p->Height < static_cast<int>(o.OLFilter_MinHeightPercentage * 0.01 * maxHeight) ||
                 p->Score < o.OLFilter_MinScorePercentage * 0.01 * maxScore))
                doomed.push_back(p);
    }
    // Deleted only after the last marker, because the loops above walk AllelePeaks itself.
    for (St_AllelePeak *p : doomed)
        AllelePeaks.Delete(p);
}

bool ClAlleleData::CallWithLadder(ClPanel *panel, const std::vector<int> &standardSizes, int standardDye)
{
    // The old peaks are dropped before the panel is checked, so a call with a null panel returns
    // false and leaves an empty list.
    AllelePeaks.Clear();
    PassingPeaks.clear();
    StandardLinks.clear();
    Panel = panel;
    if (!panel)
        return false;
    const int cols = Traces.GetColCount();
    std::vector<int> one(1), starts, ends;
    std::vector<float> scores, probabilities;
    // Besides returning the score, this leaves the peak's bounds in starts[0] and ends[0]. The
    // NewPeak calls below read them, so no other scoreAt call may come between a score and its
    // peak.
    auto scoreAt = [&](const std::vector<int> &T, int position) {
        one[0] = position;
        FindPeakBounds(T, one, starts, ends, 3, 30);
        ScorePeaks(T, 0, cols, one, scores, probabilities);
        return scores.empty() ? 0.0f : scores[0];
    };
    for (int d = 0; d < Traces.GetRowCount(); ++d) {
        const std::vector<int> T = TruncatedRow(Traces, d);
        if (d == standardDye) {
            for (int s : standardSizes) {
                if (s < 0 || s >= cols)
                    continue;
                const float score = scoreAt(T, s);
                if (score >= 0.01f) {
                    St_AllelePeak *p = NewPeak(d, s, T[size_t(s)], score, starts[0], ends[0], T);
                    p->QualityClass = qcUnknown;
                    p->Difference = 0;
                }
            }
            continue;
        }
        for (ClLocus *locus : panel->Loci.GetVector()) {
            if (locus->DyeIndex != d)
                continue;
            for (St_Allele *bin : locus->GetVector()) {
                if (!IsLadderControlBin(*bin))
                    continue;
                const int c = RoundTenths(bin->Size);
                // A control bin centred this close to either end of the trace ends the work on its
                // marker: the break also leaves out the bins after it.
                if (c < 5 || c > cols - 5)
                    break;
                const int lo = std::max(0, RoundTenths(bin->Size - bin->Left_Binning));
                const int hi = std::min(cols, RoundTenths(bin->Size + bin->Right_Binning));
                int peak = c;
                // Looks for the highest sample strictly inside the window. For 120.0 bp with 0.5
                // on both sides, columns 1196 to 1204 are searched. The search starts from the
                // bin's centre and needs a higher sample to move, so a flat stretch keeps the
                // centre.
                for (int x = lo + 1; x < hi; ++x)
                    if (T[size_t(x)] > T[size_t(peak)])
                        peak = x;
                const float score = scoreAt(T, peak);
                if (score < 0.01f)
                    continue;
                St_AllelePeak *p = NewPeak(d, peak, T[size_t(peak)], score, starts[0], ends[0], T);
                // Signed distance from the bin's centre in base pairs: a peak at column 1203 for a
                // centre at 1200 gives 0.3.
                p->Difference = (peak - c) * 0.1f;
                AddCommentTag(p->Comment, "Ladder");
                p->SetAlleleName(bin->GetLabel().c_str());
                p->SetMarkerName(locus->MarkerTitle);
                p->QualityClass = qcPass;
            }
        }
    }
    SortPeaksByDyeAndSize(AllelePeaks);
    GroupPeaksByLocus();
    return true;
}

bool ClAlleleData::MatchLadder(ClPanel *panel, int standardDye)
{
    Panel = panel;
    UnmatchedLoci.clear();
    // Reset before any early return, so the flag is 1 only after a run in which each dye succeeded
    // and no marker was left unmatched.
    LadderMatched = 0;
    if (!panel)
        return false;
    for (int d = 0; d < Traces.GetRowCount(); ++d) {
        if (d == standardDye)
            continue;
        // The first dye that fails ends the run, and UnmatchedLoci then holds only what was
        // gathered up to there.
        if (!AdjustLociToLadder(TruncatedRow(Traces, d), d, *panel, &UnmatchedLoci))
            return false;
    }
    if (!UnmatchedLoci.empty())
        return false;
    LadderMatched = 1;
    return true;
}

bool ClAlleleData::MatchLadderPeaks(ClPanel *panel, int standardDye, std::vector<int> &positions,
                                    std::vector<int> &offsets, int window)
{
    // Both lists are emptied once and then handed to the collector for each dye except the
    // standard. After a false result they may hold the entries of the dyes done so far.
    // LadderMatched and UnmatchedLoci are not touched here.
    positions.clear();
    offsets.clear();
    Panel = panel;
    if (!panel)
        return false;
    for (int d = 0; d < Traces.GetRowCount(); ++d) {
        if (d == standardDye)
            continue;
        if (!CollectLadderBinOffsets(TruncatedRow(Traces, d), d, *panel, positions, offsets, window))
            return false;
    }
    return true;
}
