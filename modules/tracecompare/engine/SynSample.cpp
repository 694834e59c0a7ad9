/*
 * Builds an artificial control sample out of a group of member samples. Build merges the members'
 * traces point by point, then redraws each dye that has panel bins as Gaussian peaks of the
 * members' middle heights and widths, calls alleles on the result and redraws the size standard's
 * dye with smoothed widths. BuildFromPeakList skips the merge and draws a given peak list, taking
 * only the widths from the members. Drawn traces use ten points per size unit. NeedsRebuild links
 * the two: changing the members sets it, a successful build clears it, and Build does nothing
 * while it is clear.
 */
#include "modules/tracecompare/engine/SynSample.h"

#include "analysis/core/DataFit.h"
#include "analysis/core/PeakFinding.h"
#include "settings/DataProcOption.h"
#include "model/base/PeakSites.h"
#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

const char *const SynMergeModeNames[3] = {"Median", "Average", "Max"};

namespace {

// Both ways of building call alleles with this type, whatever type the members were analysed with.
constexpr int AnalysisTypeMLPA = 3;

// Without options in the project, the shared defaults are used; they are static, so the returned
// reference outlives the call.
const St_DataProcOption &OptionsOf(const St_SynSampleProject &project)
{
    static const St_DataProcOption defaults;
    return project.Options ? *project.Options : defaults;
}

// The value at index trunc(n / 2) of the values sorted ascending; 0 without values.
float MiddleAscending(std::vector<float> values)
{
    if (values.empty())
        return 0.0f;
    // With an even count this takes the upper middle: 1, 2, 3, 4 gives 3. MedianOfRows takes the
    // lower one, so the two are not interchangeable.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The compare-exchange pairs of Batcher's odd-even merge sort of n values (n a power of two).
std::vector<std::pair<int, int>> MergeSortNetwork(int n)
{
    // The pairs must be applied in the order listed. For n = 4 they are (0,1), (2,3), (0,2),
    // (1,3), (1,2); for n = 1 there are none.
    std::vector<std::pair<int, int>> pairs;
    for (int p = 1; p < n; p += p)
        for (int k = p; k > 0; k /= 2)
            for (int j = k % p; j + k < n; j += k + k)
                for (int i = 0; i < k && i + j + k < n; ++i)
                    if ((i + j) / (p + p) == (i + j + k) / (p + p))
                        pairs.emplace_back(i + j, i + j + k);
    return pairs;
}

// Per point, the value at index trunc(n / 2) of the members' values sorted
// descending (0 beyond a member's end), the value std::nth_element gives:
// a block of points at a time is sorted by a sorting network, each point in
// its own lane, the members padded with +inf up to a power of two.
void MedianOfRows(const std::vector<const float *> &rows, const std::vector<int> &lengths, float *out, int columns)
{
    constexpr int Block = 64;
    const int n = int(rows.size());
    int width = 1;
    while (width < n)
        width += width;
    static thread_local std::vector<std::pair<int, int>> network;
    static thread_local int networkWidth = 0;
    // The network depends only on the padded width, so each thread keeps its last one; 5 to 8
    // members all share the network of 8.
    if (networkWidth != width) {
        network = MergeSortNetwork(width);
        networkWidth = width;
    }
    // Descending index n / 2 is ascending index n - 1 - n / 2; the padding sorts last.
    const int pick = n - 1 - n / 2;
    // Filled with infinity only once: sorting leaves the padding in the lanes from n up, and each
    // block rewrites lanes 0 to n - 1 in full, so the padding is still in place for the next
    // block.
    std::vector<float> lanes(size_t(width) * Block, std::numeric_limits<float>::infinity());
    for (int from = 0; from < columns; from += Block) {
        const int count = std::min(Block, columns - from);
        for (int k = 0; k < n; ++k) {
            float *lane = lanes.data() + size_t(k) * Block;
            // Points this member still has in the block: a length of 100 gives 36 in the block
            // from 64, and a length of 50 gives none. A missing row has length 0, so its null
            // pointer is not read.
            const int own = std::clamp(lengths[size_t(k)] - from, 0, count);
            if (own > 0)
                std::copy(rows[size_t(k)] + from, rows[size_t(k)] + from + own, lane);
            std::fill(lane + own, lane + Block, 0.0f);
        }
        for (const auto &[a, b] : network) {
            float *low = lanes.data() + size_t(a) * Block;
            float *high = lanes.data() + size_t(b) * Block;
            for (int c = 0; c < Block; ++c) {
                const float x = low[c], y = high[c];
                low[c] = std::min(x, y);
                high[c] = std::max(x, y);
            }
        }
        const float *picked = lanes.data() + size_t(pick) * Block;
        std::copy(picked, picked + count, out + from);
    }
}

} // namespace

ClSynSample::ClSynSample()
{
    Status.SizeCallScore = 100;
    Path = "Synthetic Control Sample";
}

// Members are pointed to, not owned: removing or clearing them deletes no sample. Without
// rejectDuplicates a sample may be listed twice and then weighs twice in every merge. A rejected
// duplicate leaves the built state valid.
bool ClSynSample::AddSample(ClSample *sample, bool rejectDuplicates)
{
    if (rejectDuplicates && std::find(Members.begin(), Members.end(), sample) != Members.end())
        return false;
    Members.push_back(sample);
    NeedsRebuild = true;
    return true;
}

// Drops only the first entry of a sample listed more than once. The rebuild is requested even when
// the sample is not a member.
bool ClSynSample::RemoveSample(ClSample *sample)
{
    NeedsRebuild = true;
    const auto it = std::find(Members.begin(), Members.end(), sample);
    if (it == Members.end())
        return false;
    Members.erase(it);
    return true;
}

// Empties the data and the member list; Project, Panel, Status and MatchedPoints keep their
// values.
void ClSynSample::Clear()
{
    RawData.Clear();
    SizeData.Clear();
    AlleleData.Clear();
    Members.clear();
    NeedsRebuild = true;
}

void ClSynSample::TakeProjectStandard()
{
    // The status holds the dye in one byte, so the value is limited before the cast; 300 becomes
    // 255 instead of wrapping to 44.
    Status.StandardDye = uint8_t(std::clamp(Project.StandardDye, 0, 255));
    SizeStandard = Project.SizeStandard;
}

// A dye counts as normalised only when more than half of the members have it so: 3 of 5 sets the
// flag, 2 of 4 does not.
void ClSynSample::TakeMemberNormalisation()
{
    for (size_t d = 0; d < std::size(Status.DyeFlags); ++d) {
        const auto normalised = std::count_if(Members.begin(), Members.end(),
                                              [d](const ClSample *m) { return m->Status.DyeFlags[d] != 0; });
        Status.DyeFlags[d] = 2 * size_t(normalised) > Members.size() ? 1 : 0;
    }
}

// Sizes the trace matrix before either kind of build and returns its column count, or -1 without
// members. The first member decides the panel and the number of dye rows, the longest member the
// number of columns; shorter members are treated as zero beyond their end.
int ClSynSample::PrepareMemberTraces()
{
    AlleleData.Traces.Reset();
    if (Members.empty()) {
        SizeData.Clear();
        AlleleData.Clear();
        return -1;
    }
    Panel = Members.front()->Panel;
    int columns = 0;
    for (const ClSample *m : Members)
        columns = std::max(columns, m->AlleleData.Traces.GetColCount());
    AlleleData.Traces.GetMatrix().Resize(Members.front()->AlleleData.Traces.GetRowCount(), columns, 0.0f);
    return columns;
}

// Returns true at once when nothing changed since the last success. On failure NeedsRebuild stays
// set, so the next call starts over.
bool ClSynSample::Build()
{
    if (!NeedsRebuild)
        return true;
    const int columns = PrepareMemberTraces();
    if (columns < 0)
        return false;
    CombineMemberTraces();
    TakeMemberNormalisation();
    // Runs after the merge because it replaces the merged row; a dye without bins in the panel
    // keeps the merged trace.
    for (int d = 0; d < AlleleData.Traces.GetRowCount(); ++d)
        SynthesizeDyeFromBins(d);
    TakeProjectStandard();
    AlleleData.DataStart = 0;
    AlleleData.DataEnd = columns;
    // The member with the highest positive size-call score lends its matched points and score;
    // among equals the first one listed wins. If no member has a positive score, the build fails.
    const ClSample *best = nullptr;
    for (const ClSample *m : Members)
        if (m->Status.SizeCallScore > 0 && (!best || m->Status.SizeCallScore > best->Status.SizeCallScore))
            best = m;
    if (!best)
        return false;
    MatchedPoints = best->MatchedPoints;
    Status.SizeCallScore = best->Status.SizeCallScore;
    return FinishBuild();
}

void ClSynSample::CombineMemberTraces()
{
    DynMatrix &out = AlleleData.Traces;
    // A single member needs no merging, so MergeMode plays no part here.
    if (Members.size() == 1) {
        out = Members.front()->AlleleData.Traces;
        return;
    }
    const size_t n = Members.size();
    std::vector<float> values(n);
    std::vector<const float *> rows(n);
    std::vector<int> lengths(n);
    for (int i = 0; i < out.GetRowCount(); ++i) {
        for (size_t k = 0; k < n; ++k) {
            const DynMatrix &t = Members[k]->AlleleData.Traces;
            // A member may have fewer dyes than the first one; its missing row gets length 0 and
            // adds zeros to the merge.
            rows[k] = i < t.GetRowCount() ? t.GetRow(i) : nullptr;
            lengths[k] = rows[k] ? t.GetColCount() : 0;
        }
        float *row = out.GetRow(i);
        if (MergeMode == smMedian) {
            MedianOfRows(rows, lengths, row, out.GetColCount());
            continue;
        }
        for (int j = 0; j < out.GetColCount(); ++j) {
            for (size_t k = 0; k < n; ++k)
                values[k] = j < lengths[k] ? rows[k][j] : 0.0f;
            float v = 0.0f;
            // The divisor is the full member count, so a member that has ended pulls the average
            // down: 100 and an ended trace give 50.
            if (MergeMode == smAverage) {
                for (float x : values)
                    v += x / float(n);
            } else {
                // The maximum starts from 0, so a point where all members are negative becomes 0.
                for (float x : values)
                    v = std::max(v, x);
            }
            row[j] = v;
        }
    }
}

// The order, loci as in the panel and then alleles as in the locus, is a contract: BinMedianWidths
// returns its widths in it and SynthesizeDyeFromPeakList pairs them by index. The pointers lead
// into the panel and last only as long as it does.
std::vector<const St_Allele *> ClSynSample::BinsOfDye(int dye) const
{
    std::vector<const St_Allele *> bins;
    if (!Panel)
        return bins;
    for (const ClLocus *locus : Panel->Loci.GetVector())
        if (locus->DyeIndex == dye)
            for (const St_Allele *bin : locus->GetVector())
                bins.push_back(bin);
    return bins;
}

// Estimates a peak's sigma in trace points from the samples between its bounds, both included. The
// result 0 means "no usable width" and makes callers pass over the peak; it covers peaks spanning
// fewer than 4 points, such as 10 to 13, and estimates that are not finite or not positive.
float PeakWidth(const float *trace, int length, const St_AllelePeak &peak)
{
    if (peak.End - peak.Start < 4)
        return 0.0f;
    std::vector<float> xs, ys;
    for (int x = std::max(0, peak.Start); x <= std::min(length - 1, peak.End); ++x) {
        xs.push_back(float(x));
        ys.push_back(trace[x]);
    }
    const float w = EstimatePeakSigma(xs.data(), ys.data(), int(xs.size()), float(peak.Position), float(peak.Height));
    return std::isfinite(w) && w > 0.0f ? w : 0.0f;
}

// Replaces the row of dye d by one Gaussian per panel bin. False means that the dye has no bins or
// no row, and the row is then left as it was.
bool ClSynSample::SynthesizeDyeFromBins(int d)
{
    const std::vector<const St_Allele *> bins = BinsOfDye(d);
    if (bins.empty() || d < 0 || d >= AlleleData.Traces.GetRowCount())
        return false;
    std::vector<float> binHeights(bins.size()), binWidths(bins.size());
    std::vector<float> heights, widths;
    for (size_t b = 0; b < bins.size(); ++b) {
        const float s = bins[b]->Size, low = s - bins[b]->Left_Binning, high = s + bins[b]->Right_Binning;
        heights.clear();
        widths.clear();
        for (const ClSample *m : Members) {
            const DynMatrix &t = m->AlleleData.Traces;
            float height = 0.0f, width = 0.0f;
            if (d < t.GetRowCount()) {
                for (const St_AllelePeak *p : m->AlleleData.AllelePeaks.GetVector()) {
                    if (p->Dye != d || p->Size < low)
                        continue;
                    // Ending the search here relies on the peaks of a dye being in ascending size.
                    // When several usable peaks fall into the bin, the last one counts.
                    if (p->Size > high)
                        break;
                    const float w = PeakWidth(t.GetRow(d), t.GetColCount(), *p);
                    if (w > 0.0f) {
                        height = float(p->Height);
                        width = w;
                    }
                }
            }
            // A member without a peak adds a height of 0 but no width. With peaks in 2 of 5
            // members the heights 0, 0, 0, 500, 600 give 0 and the bin stays flat; with 3 of 5, 0,
            // 0, 500, 600, 700 give 500.
            heights.push_back(height);
            if (width > 0.0f)
                widths.push_back(width);
        }
        binHeights[b] = MiddleAscending(heights);
        binWidths[b] = MiddleAscending(widths);
    }
    DynMatrix &traces = AlleleData.Traces;
    float *row = traces.GetRow(d);
    const int n = traces.GetColCount();
    std::fill(row, row + n, 0.0f);
    for (size_t b = 0; b < bins.size(); ++b) {
        const double w = binWidths[b];
        // No member had a usable peak in this bin; going on would divide by a width of zero.
        if (w < 0.00001)
            continue;
        // Ten points per size unit: a bin at 120.5 is centred on point 1205. Its peak is drawn
        // less than 100 points to either side, clipped to the row, and added so that neighbouring
        // bins overlap.
        const double centre = 10.0 * bins[b]->Size;
        const int first = std::max(0, int(std::floor(centre - 100.0)));
        const int last = std::min(n - 1, int(std::ceil(centre + 100.0)));
        for (int k = first; k <= last; ++k) {
            const double g = k - centre;
            if (std::fabs(g) < 100.0)
                row[k] += float(binHeights[b] * std::exp(-g * g / (2.0 * w * w)));
        }
    }
    return true;
}

// The allele call comes first because the size standard's redraw reads AllelePeaks. RawData is
// taken last, so that it holds the redrawn row too.
bool ClSynSample::FinishBuild()
{
    if (!CallAlleles(OptionsOf(Project), AnalysisTypeMLPA, nullptr, nullptr))
        return false;
    FitSizeStandardTrace(Status.StandardDye);
    RawData.Traces = AlleleData.Traces;
    NeedsRebuild = false;
    return true;
}

// Redraws the size standard's dye from its called peaks: each width is measured, smoothed by a
// quadratic over position, and used for a clean Gaussian. Without peaks in that dye the row stays
// as it is.
void ClSynSample::FitSizeStandardTrace(int d)
{
    DynMatrix &traces = AlleleData.Traces;
    if (d < 0 || d >= traces.GetRowCount())
        return;
    std::vector<const St_AllelePeak *> peaks;
    for (const St_AllelePeak *p : AlleleData.AllelePeaks.GetVector())
        if (p->Dye == d)
            peaks.push_back(p);
    if (peaks.empty())
        return;
    const int n = traces.GetColCount();
    float *row = traces.GetRow(d);
    std::vector<int> trace(static_cast<size_t>(n)), positions, starts, ends;
    for (int i = 0; i < n; ++i)
        trace[size_t(i)] = TruncToInt32(row[i]);
    for (const St_AllelePeak *p : peaks)
        positions.push_back(p->Position);
    FindPeakBounds(trace, positions, starts, ends, 3, 30);
    std::vector<double> widths(peaks.size(), 0.0), fitX, fitY;
    std::vector<float> xs, ys;
    for (size_t k = 0; k < peaks.size(); ++k) {
        xs.clear();
        ys.clear();
        // The end bound is exclusive here, unlike the one in PeakWidth.
        for (int x = std::max(0, starts[k]); x <= std::min(n - 1, ends[k] - 1); ++x) {
            xs.push_back(float(x));
            ys.push_back(row[x]);
        }
        const float w = EstimatePeakSigma(xs.data(), ys.data(), int(xs.size()), float(positions[k]),
                                          float(peaks[k]->Height));
        // An estimate that is not finite becomes 0, and only positive widths enter the fit.
        widths[k] = std::isfinite(w) ? w : 0.0;
        if (widths[k] > 0.0) {
            fitX.push_back(positions[k]);
            fitY.push_back(widths[k]);
        }
    }
    ClDataFiter curve;
    if (!fitX.empty() && curve.Fit(FitType_Quadric, fitX.data(), fitY.data(), int(fitX.size()))) {
        // The curve replaces every width, also those that could not be measured, so such peaks can
        // still be drawn.
        for (size_t k = 0; k < peaks.size(); ++k)
            widths[k] = curve.Evaluate(positions[k]);
    } else {
        // Without a curve all peaks share the middle width. Unmeasured widths count as 0 in it: 4,
        // 3, 0 gives 3.
        std::vector<double> sorted = widths;
        std::sort(sorted.begin(), sorted.end(), std::greater<double>());
        std::fill(widths.begin(), widths.end(), sorted[sorted.size() / 2]);
    }
    // A peak whose width is not positive is left out of the drawing.
    for (int p = 0; p < n; ++p) {
        double sum = 0.0;
        for (size_t k = 0; k < peaks.size(); ++k) {
            const double w = widths[k];
            if (!(w > 0.0))
                continue;
            const double dx = double(positions[k]) - p;
            const double q = dx * dx / (w * w);
            // Beyond q = 5 a peak adds less than 0.7 percent of its height and is dropped. With a
            // width of 4 that keeps distances up to 8 points (q = 4) and drops 9 (q = 5.06).
            if (q > 5.0) {
                // A peak too far to the right ends the sum, which relies on ascending positions;
                // one too far to the left is merely skipped.
                if (positions[k] >= p)
                    break;
                continue;
            }
            sum += peaks[k]->Height * std::exp(-q);
        }
        row[p] = float(sum);
    }
}

// Gives one width per bin in the order of BinsOfDye, 0 for a bin without usable peaks. Every
// usable peak in the bin counts, even several of one member, and the peaks need no particular
// order.
std::vector<float> ClSynSample::BinMedianWidths(int d) const
{
    std::vector<float> result;
    std::vector<float> widths;
    for (const St_Allele *bin : BinsOfDye(d)) {
        const float low = bin->Size - bin->Left_Binning, high = bin->Size + bin->Right_Binning;
        widths.clear();
        for (const ClSample *m : Members) {
            const DynMatrix &t = m->AlleleData.Traces;
            if (d >= t.GetRowCount())
                continue;
            for (const St_AllelePeak *p : m->AlleleData.AllelePeaks.GetVector())
                if (p->Dye == d && p->Size >= low && p->Size <= high) {
                    const float w = PeakWidth(t.GetRow(d), t.GetColCount(), *p);
                    if (w > 0.0f)
                        widths.push_back(w);
                }
        }
        result.push_back(MiddleAscending(widths));
    }
    return result;
}

void ClSynSample::SynthesizeDyeFromPeakList(int d, const std::vector<St_AllelePeak> &peaks,
                                            const std::vector<float> &widths)
{
    std::vector<const St_AllelePeak *> dyePeaks;
    for (const St_AllelePeak &p : peaks)
        if (p.Dye == d)
            dyePeaks.push_back(&p);
    // 3.5 points is the width of a peak that no bin supplies one for; all peaks keep it when the
    // widths do not match the bins in number.
    std::vector<float> peakWidths(dyePeaks.size(), 3.5f);
    const std::vector<const St_Allele *> bins = BinsOfDye(d);
    if (bins.size() == widths.size())
        for (size_t b = 0; b < bins.size(); ++b) {
            if (!(widths[b] > 0.001f))
                continue;
            // Bin and peak are paired by label, and only the first peak of that name in the dye
            // takes the bin's width.
            for (size_t k = 0; k < dyePeaks.size(); ++k)
                if (bins[b]->GetLabel() == dyePeaks[k]->AlleleName) {
                    peakWidths[k] = widths[b];
                    break;
                }
        }
    DynMatrix &traces = AlleleData.Traces;
    if (d < 0 || d >= traces.GetRowCount())
        return;
    float *row = traces.GetRow(d);
    // The whole row is overwritten, so a dye without listed peaks becomes zero. A peak reaches
    // less than three widths: at 3.5 that is 10 points to either side.
    for (int m = 0; m < traces.GetColCount(); ++m) {
        double sum = 0.0;
        for (size_t k = 0; k < dyePeaks.size(); ++k) {
            const double g = std::fabs(m - double(dyePeaks[k]->Position)) / peakWidths[k];
            if (g < 3.0)
                sum += dyePeaks[k]->Height * std::exp(-g * g);
        }
        row[m] = float(sum);
    }
}

// Draws equal peaks at the sizes of the sample's standard into its standard dye, replacing the
// row. Nothing is drawn without a standard, without that dye's row or with a width that is not
// positive.
void BuildSizeStandardTrace(ClSample &sample, float width, float height)
{
    DynMatrix &traces = sample.AlleleData.Traces;
    const int d = sample.Status.StandardDye;
    if (!sample.SizeStandard || d >= traces.GetRowCount() || width <= 0.0f)
        return;
    const ClSizeStandard &standard = *sample.SizeStandard;
    std::vector<int> centres;
    // A size is left out only when its flag is 0; sizes beyond the end of the flag list are used.
    // The centre is rounded to the nearest point, so 139.96 lands on 1400.
    for (size_t i = 0; i < standard.Sizes.size(); ++i)
        if (i >= standard.SIZESTDFLAG.size() || standard.SIZESTDFLAG[i] != 0)
            centres.push_back(TruncToInt32(standard.Sizes[i] * 10.0 + 0.5));
    float *row = traces.GetRow(d);
    for (int j = 0; j < traces.GetColCount(); ++j) {
        double sum = 0.0;
        for (int c : centres) {
            const double g = std::abs(c - j) / double(width);
            if (g < 3.0)
                sum += std::exp(-g * g);
        }
        row[j] = float(height * sum);
    }
}

// Replaces the member list and builds whether or not NeedsRebuild is set. After success Build
// returns at once and keeps these traces until the members change.
bool ClSynSample::BuildFromPeakList(const std::vector<ClSample *> &members, const std::vector<St_AllelePeak> &peaks)
{
    Members = members;
    const int columns = PrepareMemberTraces();
    if (columns < 0)
        return false;
    for (int d = 0; d < AlleleData.Traces.GetRowCount(); ++d)
        SynthesizeDyeFromPeakList(d, peaks, BinMedianWidths(d));
    TakeMemberNormalisation();
    // Must come before the next step, which reads the standard and its dye from this sample. That
    // step also overwrites what the loop above drew in the standard's row.
    TakeProjectStandard();
    BuildSizeStandardTrace(*this, 3.0f, 1000.0f);
    AlleleData.DataStart = 0;
    AlleleData.DataEnd = columns;
    MatchedPoints.clear();
    if (SizeStandard)
        for (size_t i = 0; i < SizeStandard->Sizes.size(); ++i)
            if (i >= SizeStandard->SIZESTDFLAG.size() || SizeStandard->SIZESTDFLAG[i] != 0) {
                // Uses the same flags and rounding as BuildSizeStandardTrace, so each point falls
                // on a drawn peak. Both coordinates are equal because the trace is already on the
                // size scale: size 75 gives (750, 750).
                const int v = TruncToInt32(SizeStandard->Sizes[i] * 10.0 + 0.5);
                MatchedPoints.push_back(St_Point(v, v));
            }
    Status.SizeCallScore = 100;
    if (!CallAlleles(OptionsOf(Project), AnalysisTypeMLPA, nullptr, nullptr))
        return false;
    RawData.Traces = AlleleData.Traces;
    NeedsRebuild = false;
    return true;
}
