// Lane scores, ratio consistency, intensity normalisation and the
// control-probe adjustment of ClTraceCompareUnit.

#include "modules/tracecompare/engine/TraceCompareUnit.h"

#include "analysis/core/AllelePeaks.h"
#include "analysis/core/Cluster.h"
#include "analysis/core/PeakFinding.h"
#include "model/base/PeakSites.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The row as integers (truncated); with a range, only its points (and two on
// each side) are converted and the others are 0.
std::vector<int> IntegerTrace(const DynMatrix &traces, int row, int first = 0, int last = -1)
{
    const int n = traces.GetColCount();
    // The result has the full row length even for a partial range, so an index into it is still a
    // trace position. Points outside the range stay 0.
    std::vector<int> out(size_t(std::max(n, 0)));
    const float *r = traces.GetRow(row);
    // A negative last means the whole row. Otherwise the range grows by two points on each side
    // and is cut back to the row, so first 100 and last 200 convert points 98 to 202.
    const int from = std::max(0, first - 2), to = last < 0 ? n - 1 : std::min(n - 1, last + 2);
    for (int i = from; i <= to; ++i)
        out[size_t(i)] = TruncToInt32(r[i]);
    return out;
}

// The bins of a site tied to a bin; with controlOnly, only control bins.
bool UsableSite(const St_CompareSite &site, int dye, bool controlOnly)
{
    return site.Dye == dye && site.HasBin() && (!controlOnly || site.IsControlProbe());
}

// Both limits are allowed. NaN and infinity fail, so a curve that evaluates to nonsense is
// rejected here.
bool Within(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }

} // namespace

// Scores how tightly the ratios cluster, as the reciprocal of the spread between the lower and
// upper quartile. The caller's vector is sorted in place. An empty list gives 0.
float ConsistencyScore(std::vector<float> &values)
{
    const size_t n = values.size();
    if (n == 0)
        return 0.0f;
    std::sort(values.begin(), values.end());
    // Quartiles are picked by index without interpolation. With 8 values the indexes are 2, 4 and
    // 6; the cap at n - 1 keeps the index inside the list.
    const auto at = [&](double fraction) { return values[std::min(size_t(fraction * double(n)), n - 1)]; };
    const float q1 = at(0.25), median = at(0.5), q3 = at(0.75);
    // A median near zero or above 2 gives score 0, however narrow the spread is.
    if (median < 1e-6f || median > 2.0f)
        return 0.0f;
    // The 0.01 avoids division by zero and limits the score to about 100. Quartiles of 0.9 and 1.1
    // give 1 / 0.21, about 4.8.
    return 1.0f / (q3 - q1 + 0.01f);
}

void ClTraceCompareUnit::ComputeLaneScores()
{
    for (int d = 0; d < CompareDyeCount && d < ChannelCount(); ++d)
        ComputeLaneScore(d);
}

// Returns the part of the lane score that depends on the trace and the panel, not on the compare
// data, and reuses the cached entry while its inputs are unchanged. Sample, its Panel and the row
// d must exist; ComputeLaneScore checks this first. The reference points into the cache, so a
// later call for the same dye may rewrite what it refers to.
const St_LaneTraceScore &ClTraceCompareUnit::LaneTraceScore(int d)
{
    ClPanel &panel = *Sample->Panel;
    const ClAlleleData &layer = Sample->AlleleData;
    int start = layer.DataStart, end = layer.DataEnd;
    float smallest = 0.0f, largest = 0.0f;
    bool any = false;
    // Collects the locus ranges and bin limits of this dye. Comparing these values catches a panel
    // edited in place, which the panel's address alone would not show.
    std::vector<float> key;
    for (ClLocus *locus : panel.Loci.GetVector()) {
        if (locus->DyeIndex != d)
            continue;
        float lower, upper;
        locus->GetRange(lower, upper);
        key.push_back(lower);
        key.push_back(upper);
        for (const St_Allele *bin : locus->GetVector()) {
            key.push_back(bin->Size);
            key.push_back(bin->Left_Binning);
            key.push_back(bin->Right_Binning);
        }
        if (!any || lower < smallest)
            smallest = lower;
        if (!any || upper > largest)
            largest = upper;
        any = true;
    }
    if (any) {
        // Trace positions are tenths of a size unit. Loci covering 100.0 to 400.0 give 1000 and
        // 4000, and the 40 point margin makes the window 960 to 4040, still held within the data
        // range.
        const int lo = TruncToInt32(smallest * 10.0), hi = TruncToInt32(largest * 10.0);
        if (lo < hi) {
            start = std::max(start, lo - 40);
            end = std::min(end, hi + 40);
        }
    }
    // The points IntegerTrace converts.
    const int columns = layer.Traces.GetColCount();
    // This must match the range in IntegerTrace. The cached copy then covers the points the score
    // is computed from, and a change elsewhere in the row does not force a new computation.
    const int from = std::max(0, start - 2), to = end < 0 ? columns - 1 : std::min(columns - 1, end + 2);
    const float *row = layer.Traces.GetRow(d);
    const int count = std::max(0, to - from + 1);
    const float *first = count > 0 ? row + from : row, *last = first + count;
    St_LaneTraceScore &cache = LaneCache->Dyes[d];
    // The cheap comparisons come first and the trace last. The four-iterator form of std::equal
    // also compares lengths, so a cached trace of another length counts as different.
    if (cache.Valid && cache.Panel == &panel && cache.DataStart == layer.DataStart &&
        cache.DataEnd == layer.DataEnd && cache.Columns == columns && cache.First == start && cache.Last == end &&
        cache.PanelKey == key && std::equal(first, last, cache.Trace.begin(), cache.Trace.end()))
        return cache;
    // Start from an empty entry, because the peak lists below are filled by appending. Valid is
    // set last, after the lists are complete and sorted.
    cache = St_LaneTraceScore();
    cache.Panel = &panel;
    cache.DataStart = layer.DataStart;
    cache.DataEnd = layer.DataEnd;
    cache.Columns = columns;
    cache.First = start;
    cache.Last = end;
    cache.PanelKey = std::move(key);
    cache.Trace.assign(first, last);

    const std::vector<int> trace = IntegerTrace(layer.Traces, d, start, end);
    std::vector<int> positions, heights;
    FindPeaks(trace, start, end, positions, heights, 20);
    // Thins out peaks closer than 8 points by dropping the lower of each pair, or the left one on
    // a tie. Going from right to left keeps the index s valid after an erase. Positions 100, 105,
    // 110 with heights 50, 80, 60 first lose 110, then 100, and leave 105.
    for (int s = int(positions.size()) - 2; s >= 0; --s) {
        if (positions[size_t(s + 1)] - positions[size_t(s)] >= 8)
            continue;
        const size_t lower = heights[size_t(s)] <= heights[size_t(s + 1)] ? size_t(s) : size_t(s + 1);
        positions.erase(positions.begin() + std::ptrdiff_t(lower));
        heights.erase(heights.begin() + std::ptrdiff_t(lower));
    }
    std::vector<float> snr;
    if (!positions.empty()) {
        std::vector<int> starts, ends;
        EstimateSlopeSignalToNoise(trace, start, end, positions, snr, starts, ends, 250, 10);
    }
    std::vector<float> &inHeights = cache.InHeights, &inSnr = cache.InSnr;
    std::vector<char> marked(positions.size(), 0);
    int bins = 0;
    for (ClLocus *locus : panel.Loci.GetVector()) {
        if (locus->DyeIndex != d)
            continue;
        // Each bin contributes at most one entry, its tallest peak, but each peak inside the
        // window is marked. Lesser peaks in a bin therefore do not count as off-bin signal. A peak
        // lying in two overlapping bins can serve both.
        for (St_Allele *bin : locus->GetVector()) {
            ++bins;
            bool found = false;
            size_t slot = 0;
            for (size_t k = 0; k < positions.size(); ++k) {
                const float size = float(positions[k]) / 10.0f;
                if (size < bin->Size - bin->Left_Binning || size > bin->Size + bin->Right_Binning)
                    continue;
                marked[k] = 1;
                if (!found) {
                    inHeights.push_back(float(heights[k]));
                    inSnr.push_back(snr[k]);
                    slot = inHeights.size() - 1;
                    // The first peak found opens the bin's entry; a taller one found later
                    // overwrites height and signal-to-noise together.
                    found = true;
                } else if (float(heights[k]) > inHeights[slot]) {
                    inHeights[slot] = float(heights[k]);
                    inSnr[slot] = snr[k];
                }
            }
        }
    }
    for (size_t k = 0; k < positions.size(); ++k)
        if (!marked[k]) {
            cache.OffHeights.push_back(float(heights[k]));
            cache.OffSnr.push_back(snr[k]);
        }
    // Descending order lets ComputeLaneScore use an index as a rank. The lists are sorted
    // independently, so after this the same index in heights and signal-to-noise need not be the
    // same peak.
    for (auto *list : {&cache.InHeights, &cache.InSnr, &cache.OffHeights, &cache.OffSnr})
        std::sort(list->begin(), list->end(), std::greater<float>());
    cache.PeakCount = int(positions.size());
    cache.Bins = bins;
    cache.Valid = true;
    return cache;
}

// Combines the cached peak lists with the number of matched compare peaks. The score grows with
// signal over noise, levels off, and is scaled by the matched share of the bins.
void ClTraceCompareUnit::ComputeLaneScore(int d)
{
    if (d < 0 || d >= CompareDyeCount)
        return;
    // Clear the old score first, so that each early return below leaves 0 and not a value from an
    // earlier state.
    LaneScores[d] = 0.0f;
    if (!Sample || !Sample->Panel || d >= Sample->AlleleData.Traces.GetRowCount())
        return;
    const St_LaneTraceScore &t = LaneTraceScore(d);
    int m = 0;
    for (const St_CompareData *datum : CompareData.GetVector())
        if (datum->ComparePeak && datum->ComparePeak->GetDye() == d)
            ++m;
    const int i = int(t.InHeights.size()), o = int(t.OffHeights.size());
    if (t.Bins <= 0 || m <= 0 || i <= 0)
        return;
    const double b = t.Bins;
    const int mi = std::min(m, i);
    // Takes the signal at the rank of 75% of the bins, or the last usable rank if there are fewer
    // peaks. With 40 bins, 36 peaks give index 30 and 20 peaks give index 19.
    const int signalIndex = mi > 0.75 * b ? TruncToInt32(0.75 * b) : mi - 1;
    // Noise is read from the off-bin peaks at the rank of 25% of the bins, or at 80% of a shorter
    // list. With 40 bins, 15 off-bin peaks give index 10 and 5 give index 4. The index is used
    // only when the list is not empty.
    const int noiseIndex = o > 0.25 * b ? TruncToInt32(0.25 * b) : TruncToInt32(0.8 * o);
    const float floor = Option && Option->IsLuminex ? 5.0f : 1.0f;
    float signal = 1.0f, noise = 1.0f;
    // With extra peaks or unfilled bins the score compares signal-to-noise values inside and
    // outside the bins. A lane with nearly one peak per bin is judged by plain height against the
    // floor. For 40 bins, more than 44 peaks or fewer than 40 filled bins select the first way.
    if (double(t.PeakCount) > 1.1 * b || i < 0.99 * b) {
        signal = t.InSnr[size_t(signalIndex)];
        if (o > 0)
            noise = t.OffSnr[size_t(noiseIndex)];
    } else {
        signal = t.InHeights[size_t(signalIndex)];
        noise = floor;
    }
    // The floor keeps the divisor at 1 or more, so very weak off-bin peaks cannot inflate the
    // score.
    noise = std::max(noise, floor);
    // Signal at or below noise gives 0. A quotient of 11 gives k = 50 and 1 - exp(-0.5), about
    // 39.3 of 100; with 36 of 40 bins matched the score becomes about 35.4.
    const float k = std::max((signal / noise - 1.0f) * 5.0f, 0.0f);
    LaneScores[d] = float((1.0 - std::exp(-0.01 * k)) * 100.0 * m / b);
}

// One lane that reaches the limit is enough for the sample not to be low quality. Without options
// the limit is 10.
bool ClTraceCompareUnit::IsLowQuality() const
{
    const float limit = Option ? Option->MinLaneScore : 10.0f;
    for (float s : LaneScores)
        if (!(s < limit))
            return false;
    return true;
}

void ClTraceCompareUnit::UpdateValidity() { IsValidSample = !IsLowQuality() && Sample && Sample->IsSized(); }

void ClTraceCompareUnit::ScorePendingLanes()
{
    if (!LaneScoresPending)
        return;
    // The flag is cleared before the work, so later calls return at once until it is set again.
    // Validity is refreshed after the scores because it is derived from them.
    LaneScoresPending = false;
    ComputeLaneScores();
    UpdateValidity();
}

void ClTraceCompareUnit::ComputeConsistencyScores()
{
    if (!Sample)
        return;
    std::vector<float> values;
    for (int d = 0; d < CompareDyeCount && d < ChannelCount(); ++d) {
        values.clear();
        // Negative ratios are left out so that they do not shift the quartiles. A ratio of 0 still
        // counts.
        for (const St_CompareData *datum : CompareData.GetVector())
            if (datum->Site->Dye == d && datum->Ratio >= 0.0f)
                values.push_back(datum->Ratio);
        // The clamp keeps the score in the range of the 8-bit status field, and the fraction is
        // cut off: 4.8 is stored as 4. The class methods below compare these whole numbers.
        const float score = std::clamp(ConsistencyScore(values), 0.0f, 100.0f);
        Sample->Status.ConsistencyScores[d] = uint8_t(TruncToInt32(score));
    }
}

// The best dye decides: -1 if one is above GoodConsistency, else 0 if one is above
// FairConsistency, else 1. Without a sample the result is 1.
int ClTraceCompareUnit::ConsistencyClass() const
{
    if (!Sample)
        return 1;
    bool fair = false;
    for (int d = 0; d < CompareDyeCount; ++d) {
        const float score = Sample->Status.ConsistencyScores[d];
        if (score > Option->GoodConsistency)
            return -1;
        if (score > Option->FairConsistency)
            fair = true;
    }
    return fair ? 0 : 1;
}

// Classifies a single dye with the same codes. An unknown dye or a missing sample gives 1, and a
// score equal to either threshold falls in the middle class 0.
int ClTraceCompareUnit::DyeConsistencyClass(int d) const
{
    if (!Sample || d < 0 || d >= CompareDyeCount)
        return 1;
    const float score = Sample->Status.ConsistencyScores[d];
    if (score > Option->GoodConsistency)
        return -1;
    if (score < Option->FairConsistency)
        return 1;
    return 0;
}

void ClTraceCompareUnit::NormalizeToReference()
{
    IsUnnormalised = false;
    if (!Sample || !IsMLPACompareType(Option->CompareType))
        return;
    // This must run before the loop. It rescales the peaks and rows of all dyes, and the fits for
    // the other dyes are then made on those rescaled heights.
    NormalizeStandardDye();
    const int standard = Sample->Status.StandardDye;
    const ClSample *referenceSample = Reference ? Reference->GetReferenceSample() : nullptr;
    for (int d = 0; d < CompareDyeCount && d < ChannelCount(); ++d) {
        // The standard dye has had its own curve applied already; scaling it again would apply two
        // corrections.
        if (d == standard)
            continue;
        if (Option->NormalizeBy == 1) {
            // The reference sample is not fitted against itself, and its dye flags are left as
            // they were.
            if (Sample != referenceSample)
                Sample->Status.DyeFlags[d] = NormalizeDyeToReference(d) ? 1 : 0;
        } else {
            Sample->Status.DyeFlags[d] = NormalizeOnOwnCurve(d, true) ? 1 : 0;
        }
    }
}

void ClTraceCompareUnit::NormalizeOnOwnCurves(bool controlOnly)
{
    if (!Sample)
        return;
    const int standard = Sample->Status.StandardDye;
    for (int d = 0; d < CompareDyeCount && d < ChannelCount(); ++d)
        if (d != standard)
            Sample->Status.DyeFlags[d] = NormalizeOnOwnCurve(d, controlOnly) ? 1 : 0;
}

// Builds the points for a ratio curve: the size of a sample peak against reference height divided
// by sample height. The value is the factor that lifts the sample to the reference, so 1200
// against 800 gives 1.5. Several peaks in one site window each add a point.
void ClTraceCompareUnit::CollectRatioPoints(int d, bool controlOnly, std::vector<double> &x,
                                            std::vector<double> &y) const
{
    x.clear();
    y.clear();
    if (!Reference)
        return;
    for (const St_CompareSite *site : Reference->Sites.GetVector()) {
        if (!UsableSite(*site, d, controlOnly) || !site->ReferencePeak)
            continue;
        const float low = site->GetLow(), high = site->GetHigh();
        for (const St_ComparePeak *c : ComparePeaks.GetVector()) {
            const float s = c->GetSize();
            // The window limits themselves are excluded. Heights of zero or less are skipped
            // because the height is the divisor.
            if (c->GetDye() != d || !(low < s && s < high) || c->Height <= 0.0f)
                continue;
            x.push_back(s);
            y.push_back(double(site->ReferencePeak->Height) / double(c->Height));
        }
    }
}

// Fits one curve through all ratio points of the dye and needs at least four. True says that there
// were enough points; the callers test the curve's end values before scaling anything.
bool ClTraceCompareUnit::FitRatioCurve(int d, bool controlOnly, int modelType)
{
    if (d < 0 || d >= CompareDyeCount)
        return false;
    std::vector<double> x, y;
    CollectRatioPoints(d, controlOnly, x, y);
    if (x.size() <= 3)
        return false;
    NormFits[d].Fit(modelType, x.data(), y.data(), int(x.size()));
    return true;
}

namespace {

struct St_Track {
    // Indexes into the x and y lists of ratio points, not the values themselves.
    std::vector<size_t> points;
    // The ratio level at which the track is expected in the next bin.
    float position = 0.0f;
    // Size of the cluster joined last; a small one is not trusted for extrapolation.
    int lastCount = 0;
};

float Median(std::vector<float> values)
{
    if (values.empty())
        return 0.0f;
    return GetPercentile(values, 50.0f);
}

} // namespace

// Looks for two separate ratio levels running along the size axis and fits the final curve to the
// one with more points. It splits the sizes into bins, clusters the ratios in each, and links
// clusters into two tracks outward from the fullest bin. False means no clear pair was found;
// NormFits is then untouched, and NormalizeDyeToReference falls back to FitRatioCurve.
bool ClTraceCompareUnit::FitRatioCurveByTracks(int d, bool controlOnly, int modelType)
{
    if (d < 0 || d >= CompareDyeCount)
        return false;
    std::vector<double> x, y;
    CollectRatioPoints(d, controlOnly, x, y);
    const size_t n = x.size();
    if (n <= 3)
        return false;
    const double minX = *std::min_element(x.begin(), x.end());
    const double maxX = *std::max_element(x.begin(), x.end());
    // One bin per ten points, held between 4 and 8: 25 points give 4 bins, 60 give 6.
    const int r = std::min(std::max(int(n / 10), 4), 8);
    const double width = (maxX - minX) / r;
    // One bin when every point has the same size.
    const int binCount = width > 1e-6 ? r : 1;
    std::vector<std::vector<size_t>> bins(static_cast<size_t>(binCount));
    for (size_t j = 0; j < n; ++j) {
        // The largest size would fall into index binCount, one past the end, so it is clamped into
        // the last bin.
        const int b = binCount == 1 ? 0 : std::clamp(TruncToInt32((x[j] - minX) / width), 0, binCount - 1);
        bins[size_t(b)].push_back(j);
    }
    // Two clusters per bin: members and medians.
    const float seeds[2] = {0.5f, 2.0f};
    struct St_BinClusters {
        std::vector<size_t> members[2];
        float median[2] = {0.5f, 2.0f};
    };
    std::vector<St_BinClusters> clusters(static_cast<size_t>(binCount));
    for (int b = 0; b < binCount; ++b) {
        const std::vector<size_t> &points = bins[size_t(b)];
        if (points.empty())
            continue;
        std::vector<float> values;
        for (size_t j : points)
            values.push_back(float(y[j]));
        const int fixed[2] = {0, 0};
        ClClusterPanel panel(seeds, fixed, 2);
        std::vector<int> assignment;
        // If clustering fails, all points of the bin go to the first cluster and the bin is still
        // used.
        if (!panel.KMeans(values.data(), int(values.size()), assignment))
            assignment.assign(values.size(), 0);
        St_BinClusters &c = clusters[size_t(b)];
        for (size_t k = 0; k < points.size(); ++k)
            c.members[assignment[k] == 1 ? 1 : 0].push_back(points[k]);
        // An empty cluster keeps its seed as its median.
        const auto medianOf = [&](const std::vector<size_t> &members, int k) {
            std::vector<float> v;
            for (size_t j : members)
                v.push_back(float(y[j]));
            return v.empty() ? seeds[k] : Median(v);
        };
        // Clusters whose medians differ by less than 0.4 are treated as one level: 0.9 and 1.2 are
        // merged. The emptied second cluster goes back to its seed of 2.0 in the loop below.
        if (!c.members[0].empty() && !c.members[1].empty() &&
            std::fabs(medianOf(c.members[0], 0) - medianOf(c.members[1], 1)) < 0.4f) {
            c.members[0].insert(c.members[0].end(), c.members[1].begin(), c.members[1].end());
            c.members[1].clear();
        }
        for (int k = 0; k < 2; ++k)
            c.median[k] = medianOf(c.members[k], k);
    }
    // Start where the evidence is largest; on a tie the leftmost bin wins.
    int g = 0;
    for (int b = 1; b < binCount; ++b)
        if (bins[size_t(b)].size() > bins[size_t(g)].size())
            g = b;
    St_Track start[2];
    for (int k = 0; k < 2; ++k) {
        start[k].position = clusters[size_t(g)].median[k];
        start[k].lastCount = int(clusters[size_t(g)].members[k].size());
        start[k].points = clusters[size_t(g)].members[k];
    }
    St_Track tracks[2] = {start[0], start[1]};
    // Extends both tracks by one bin. Each non-empty cluster joins the track whose expected
    // position is nearest, with ties going to track 0, so both clusters may join the same track.
    // Positions are updated after both assignments, so the order of the clusters does not matter.
    const auto walk = [&](St_Track (&state)[2], int b) {
        const St_BinClusters &c = clusters[size_t(b)];
        int given[2] = {-1, -1}; // per cluster, its track
        for (int k = 0; k < 2; ++k) {
            if (c.members[k].empty())
                continue;
            const int t = std::fabs(state[1].position - c.median[k]) < std::fabs(state[0].position - c.median[k])
                              ? 1
                              : 0;
            given[k] = t;
            state[t].points.insert(state[t].points.end(), c.members[k].begin(), c.members[k].end());
        }
        for (int t = 0; t < 2; ++t) {
            int best = -1;
            for (int k = 0; k < 2; ++k)
                if (given[k] == t &&
                    (best < 0 ||
                     std::fabs(c.median[k] - state[t].position) < std::fabs(c.median[best] - state[t].position)))
                    best = k;
            if (best < 0)
                continue;
            // Projects the trend ahead by adding the median's distance from the expected position:
            // expected 1.0 and found 1.1 gives 1.2 for the next bin. If the previous cluster had
            // fewer than 3 points, the median is taken as it is.
            state[t].position = state[t].lastCount < 3 ? c.median[best] : 2.0f * c.median[best] - state[t].position;
            state[t].lastCount = int(c.members[best].size());
        }
    };
    for (int b = g + 1; b < binCount; ++b)
        walk(tracks, b);
    // The walk to the left begins again from the starting positions but without the starting
    // points. Those are already in tracks and would otherwise be counted twice after joining.
    St_Track back[2] = {start[0], start[1]};
    back[0].points.clear();
    back[1].points.clear();
    for (int b = g - 1; b >= 0; --b)
        walk(back, b);
    for (int t = 0; t < 2; ++t)
        tracks[t].points.insert(tracks[t].points.end(), back[t].points.begin(), back[t].points.end());
    const int a = tracks[0].points.size() >= tracks[1].points.size() ? 0 : 1;
    const St_Track &A = tracks[a], &B = tracks[1 - a];
    // The smaller track must have at least 5 points and a fifth of the larger one's count. Against
    // 30 points it needs 6.
    if (!(B.points.size() > 4 && double(B.points.size()) >= 0.2 * double(A.points.size())))
        return false;
    // Fits a quadratic to one track and returns the root mean square distance of its points from
    // the curve as sd.
    const auto fitTrack = [&](const St_Track &track, ClDataFiter &fit, double &sd) {
        std::vector<double> tx, ty;
        for (size_t j : track.points) {
            tx.push_back(x[j]);
            ty.push_back(y[j]);
        }
        if (!fit.Fit(FitType_Quadric, tx.data(), ty.data(), int(tx.size())))
            return false;
        double sum = 0.0;
        for (size_t k = 0; k < tx.size(); ++k) {
            const double e = fit.Evaluate(tx[k]) - ty[k];
            sum += e * e;
        }
        sd = std::sqrt(sum / double(tx.size()));
        return true;
    };
    ClDataFiter fitA, fitB;
    double sdA = 0.0, sdB = 0.0;
    if (!fitTrack(A, fitA, sdA) || !fitTrack(B, fitB, sdB))
        return false;
    // The gap is the smallest distance between the two curves at 20 evenly spaced sizes, so tracks
    // that cross or touch at one of them are rejected.
    double gap = 1e300;
    for (int k = 1; k <= 20; ++k) {
        const double s = minX + k * (maxX - minX) / 20.0;
        gap = std::min(gap, std::fabs(fitA.Evaluate(s) - fitB.Evaluate(s)));
    }
    // The tracks must stay at least 0.3 apart and also by 0.75 of their combined scatter. With
    // deviations of 0.2 and 0.25 the scatter asks for about 0.34.
    if (!(gap >= 0.3 && 0.75 * (sdA + sdB) <= gap))
        return false;
    std::vector<double> tx, ty;
    for (size_t j : A.points) {
        tx.push_back(x[j]);
        ty.push_back(y[j]);
    }
    // The quadratic fits served only to tell the tracks apart; the stored curve uses the requested
    // model and the points of the larger track.
    NormFits[d].Fit(modelType, tx.data(), ty.data(), int(tx.size()));
    return true;
}

// Fits the sample's own intensity trend, with no reference heights involved. The curve is fitted
// to square roots of heights, so a user must square its value, as NormalizeOnOwnCurve does.
bool ClTraceCompareUnit::FitOwnCurve(int d, bool controlOnly, int modelType)
{
    if (!Sample || !Reference || d < 0 || d >= CompareDyeCount || d >= Sample->AlleleData.Traces.GetRowCount())
        return false;
    std::vector<double> x, y;
    if (controlOnly || !Option->IsByAllSignal()) {
        const std::vector<St_ComparePeak *> &peaks = ComparePeaks.GetVector();
        size_t next = 0;
        for (const St_CompareSite *site : Reference->Sites.GetVector()) {
            if (!UsableSite(*site, d, controlOnly))
                continue;
            const float low = site->GetLow(), high = site->GetHigh();
            for (size_t k = next; k < peaks.size(); ++k) {
                const float s = peaks[k]->GetSize();
                if (peaks[k]->GetDye() != d || !(low < s && s < high))
                    continue;
                x.push_back(s);
                y.push_back(std::sqrt(double(peaks[k]->Height)));
                // Takes the first peak inside the window, not the tallest, and starts the next
                // site after it, so that one peak cannot supply two points.
                next = k + 1;
                break;
            }
        }
    } else {
        // In this mode peaks are found in the trace itself, and each site takes the tallest one in
        // its window. Positions are compared with Low and High in tenths and converted to size
        // units for the fit.
        const ClAlleleData &layer = Sample->AlleleData;
        const std::vector<int> trace = IntegerTrace(layer.Traces, d);
        std::vector<int> positions, heights;
        FindAllelePeaks(trace, layer.DataStart, layer.DataEnd, positions, heights, 10, 20, 0);
        size_t next = 0;
        for (const St_CompareSite *site : Reference->Sites.GetVector()) {
            if (!UsableSite(*site, d, false))
                continue;
            int best = -1;
            for (size_t k = next; k < positions.size(); ++k)
                if (positions[k] >= site->Low && positions[k] <= site->High &&
                    (best < 0 || heights[k] > heights[size_t(best)]))
                    best = int(k);
            if (best < 0)
                continue;
            x.push_back(positions[size_t(best)] / 10.0);
            y.push_back(std::sqrt(double(std::max(heights[size_t(best)], 0))));
            next = size_t(best) + 1;
        }
    }
    if (x.empty())
        return false;
    // With one or two points a constant is fitted, because the requested model would have too
    // little to rest on.
    return NormFits[d].Fit(x.size() > 2 ? modelType : FitType_Const, x.data(), y.data(), int(x.size()));
}

namespace {

// Smallest and largest size (tenths) of the reference's sites of the dye.
bool SiteSpan(const St_CompareReference *reference, int d, int &lo, int &hi)
{
    // The outputs are written only if the dye has a site, so the caller must check the result
    // before using lo and hi.
    bool any = false;
    if (!reference)
        return false;
    for (const St_CompareSite *site : reference->Sites.GetVector()) {
        if (site->Dye != d)
            continue;
        lo = any ? std::min(lo, site->Size) : site->Size;
        hi = any ? std::max(hi, site->Size) : site->Size;
        any = true;
    }
    return any;
}

} // namespace

// Divides out the sample's own trend so that a peak lying on the curve ends at
// CompareIntensityUnit. New heights and the new row are prepared in copies and written back at the
// end, so a failure on the way leaves peaks and trace as they were.
bool ClTraceCompareUnit::NormalizeOnOwnCurve(int d, bool controlOnly)
{
    if (!FitOwnCurve(d, controlOnly, FitType_Exp))
        return false;
    int lo = 0, hi = 0;
    if (!SiteSpan(Reference, d, lo, hi))
        return false;
    const ClDataFiter &curve = NormFits[d];
    const double e = curve.Evaluate(lo / 10.0), h = curve.Evaluate(hi / 10.0);
    // Tested before the division, since the curve value is squared and used as a divisor.
    if (!std::isfinite(e) || !std::isfinite(h) || e < 1e-10 || h < 1e-10)
        return false;
    const double fe = CompareIntensityUnit / (e * e), fh = CompareIntensityUnit / (h * h);
    if (!Within(fe, 0.001, 1000.0) || !Within(fh, 0.001, 1000.0))
        return false;
    std::vector<std::pair<St_ComparePeak *, double>> heights;
    for (St_ComparePeak *c : ComparePeaks.GetVector()) {
        if (c->GetDye() != d)
            continue;
        const double v = curve.Evaluate(c->GetSize());
        // The squared curve value is the expected height. At a curve value of 30 that is 900, so a
        // peak of 1800 becomes twice CompareIntensityUnit.
        const double height = double(c->Height) * CompareIntensityUnit / (v * v);
        // One peak outside the accepted range cancels the whole dye, not just that peak.
        if (!Within(height, 1.0, 200000.0))
            return false;
        heights.emplace_back(c, height);
    }
    DynMatrix &traces = Sample->AlleleData.Traces;
    std::vector<float> row(traces.GetRow(d), traces.GetRow(d) + traces.GetColCount());
    for (int p = 0; p < traces.GetColCount(); ++p) {
        double factor;
        // Beyond the outermost sites the end factors are held constant, so the exponential curve
        // is not extrapolated over the trace.
        if (p <= lo)
            factor = fe;
        else if (p >= hi)
            factor = fh;
        else {
            const double v = curve.Evaluate(p / 10.0);
            factor = CompareIntensityUnit / (v * v);
        }
        const double value = double(row[size_t(p)]) * factor;
        if (!std::isfinite(value))
            return false;
        row[size_t(p)] = float(std::min(value, 32000.0));
    }
    for (auto &[c, height] : heights)
        c->Height = float(height);
    std::copy(row.begin(), row.end(), traces.GetRow(d));
    return true;
}

bool ClTraceCompareUnit::NormalizeDyeToReference(int d)
{
    if (!Sample || d < 0 || d >= ChannelCount())
        return false;
    // The fit with two tracks is tried first; the fit through all points runs only if no clear
    // pair of tracks was found.
    if (!FitRatioCurveByTracks(d, false, FitType_Exp) && !FitRatioCurve(d, false, FitType_Exp))
        return false;
    int lo = 0, hi = 0;
    if (!SiteSpan(Reference, d, lo, hi))
        return false;
    const ClDataFiter &curve = NormFits[d];
    const double e = curve.Evaluate(lo / 10.0), h = curve.Evaluate(hi / 10.0);
    // Both end factors must lie between 0.1 and 20 before anything is changed, because the scaling
    // below works in place.
    if (!Within(e, 0.1, 20.0) || !Within(h, 0.1, 20.0))
        return false;
    for (St_ComparePeak *c : ComparePeaks.GetVector())
        if (c->GetDye() == d)
            c->Height = float(c->Height * curve.Evaluate(c->GetSize()));
    DynMatrix &traces = Sample->AlleleData.Traces;
    float *row = traces.GetRow(d);
    for (int p = 0; p < traces.GetColCount(); ++p) {
        const double factor = p <= lo ? e : p >= hi ? h : curve.Evaluate(p / 10.0);
        row[p] = float(row[p] * factor);
    }
    return true;
}

bool ClTraceCompareUnit::NormalizeStandardDye()
{
    if (!Sample)
        return false;
    const int standard = Sample->Status.StandardDye;
    // FitRatioCurve also rejects a standard dye outside the valid range, so NormFits is not
    // indexed with it further down.
    if (!FitRatioCurve(standard, false, FitType_Exp))
        return false;
    DynMatrix &traces = Sample->AlleleData.Traces;
    const int n = traces.GetColCount();
    const ClDataFiter &curve = NormFits[standard];
    // The curve is applied to whole rows here, not held constant outside the sites, so it is
    // tested at the first and last trace point.
    if (!Within(curve.Evaluate(0.0), 0.1, 20.0) || !Within(curve.Evaluate((n - 1) / 10.0), 0.1, 20.0))
        return false;
    // There is no dye test: the standard dye's curve corrects peaks and rows of all channels
    // alike, which keeps heights and traces on the same scale.
    for (St_ComparePeak *c : ComparePeaks.GetVector())
        c->Height = float(c->Height * curve.Evaluate(c->GetSize()));
    for (int d = 0; d < traces.GetRowCount(); ++d) {
        float *row = traces.GetRow(d);
        for (int p = 0; p < n; ++p)
            row[p] = float(row[p] * curve.Evaluate(p / 10.0));
    }
    return true;
}

// Divides the dye's ratios by a curve fitted elsewhere, and returns 1 if that was done, else 0.
// Unless forced, the control probes must first lie close enough to the curve.
int ClTraceCompareUnit::ApplyControlAdjustment(int d, const ClDataFiter &curve, bool force)
{
    if (d < 0 || d >= CompareDyeCount || !DyeOnReferenceScale(d))
        return 0;
    ControlFits[d] = curve;
    const ClDataFiter &copy = ControlFits[d];
    if (!copy.GetModel())
        return 0;
    if (!force) {
        std::vector<double> v;
        // Distance of each control ratio from the curve on a log2 scale, so double and half count
        // equally. A ratio of 2 against a curve value of 1 gives 1.
        for (const St_CompareData *datum : CompareData.GetVector())
            if (datum->Site->Dye == d && datum->ComparePeak && datum->Site->IsControlProbe())
                v.push_back(std::fabs(
                    std::log2(datum->Ratio / (std::fabs(copy.Evaluate(datum->Site->GetSize())) + 1e-6))));
        // The standard error is taken around zero, which is perfect agreement. Five values of 0.2
        // give 0.1, above the limit of 0.05. Two or fewer values give 0 and therefore pass.
        const auto standardError = [](const std::vector<double> &values, size_t count) {
            if (count <= 2)
                return 0.0;
            double sum = 0.0;
            for (size_t k = 0; k < count; ++k)
                sum += values[k] * values[k];
            return std::sqrt(sum / double(count - 1)) / std::sqrt(double(count));
        };
        const size_t n = v.size();
        if (standardError(v, n) > 0.05) {
            // A second try without the worst outliers: the closest 80% are kept, but at least four
            // where that many exist. Ten values leave 8; four values would leave 3 and are kept
            // whole.
            std::sort(v.begin(), v.end());
            size_t k = size_t(TruncToInt32(0.8 * double(n) + 0.5));
            if (k < 4)
                k = std::min(n, size_t(4));
            if (k > 2 && standardError(v, k) > 0.05)
                return 0;
        }
    }
    AdjustByControl = true;
    DyeAdjusted[d] = true;
    // The ratio is overwritten, so another call would divide the adjusted values again;
    // RemoveControlAdjustment restores the starting point. The small constant prevents division by
    // zero.
    for (St_CompareData *datum : CompareData.GetVector())
        if (datum->Site->Dye == d && datum->ComparePeak)
            datum->Ratio = float(datum->Ratio / (std::fabs(copy.Evaluate(datum->Site->GetSize())) + 1e-6));
    // Called after the loop, when all ratios of the dye have their new values.
    OnDyeRatiosAdjusted(d);
    return 1;
}

bool ClTraceCompareUnit::RemoveControlAdjustment(int d)
{
    if (d < 0 || d >= CompareDyeCount)
        return true;
    AdjustByControl = false;
    DyeAdjusted[d] = false;
    const bool onScale = DyeOnReferenceScale(d);
    // Ratios are computed afresh from the peaks instead of multiplied back, so no rounding remains
    // from the adjustment. A dye not on the reference scale gets RatioNoValue.
    for (St_CompareData *datum : CompareData.GetVector())
        if (datum->Site->Dye == d)
            datum->Ratio =
                onScale ? PeakRatio(*Option, datum->ComparePeak, datum->Site->ReferencePeak) : RatioNoValue;
    ControlFits[d].Reset();
    OnDyeRatiosReset(d);
    return true;
}
