/*
 * Groups a sample's allele peaks by panel marker, links size-standard fragments to peaks, and
 * reads and writes the layer. AllelePeaks holds the records, and the passing, marker and standard
 * lists hold only pointers into it, so they must be emptied before that table is cleared. Grouping
 * fills the passing list first, then the marker lists, then the active lists. Area recomputation
 * works from the passing list, so it depends on an earlier grouping.
 */
#include "model/sample/AlleleData.h"

#include "analysis/core/PeakFinding.h"
#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"

#include <cmath>
#include <istream>
#include <limits>

namespace {

// Adding 0.5 before the truncating cast rounds a positive size to the nearest tenth: 99.96 becomes
// 1000, not 999.
int Tenths(float bp) { return static_cast<int>(bp * 10 + 0.5f); }

} // namespace

void ClAlleleData::GroupPeaksByLocus()
{
    for (auto &list : MarkerPeaks)
        list.clear();
    PassingPeaks.clear();
    const auto limits = GetCurrentScoreLimits();
    // Without score limits each peak passes. With them, a peak at or above qcUndetermined needs a
    // sufficient score or the Confirmed flag.
    for (St_AllelePeak *p : AllelePeaks.GetVector())
        if (!limits || p->QualityClass < qcUndetermined || p->Score >= limits->RejectScore || p->Confirmed)
            PassingPeaks.push_back(p);
    if (!Panel) {
        MarkerPeaks.clear();
        ActiveMarkerPeaks.clear();
        return;
    }
    const int markers = Panel->Loci.GetCount();
    MarkerPeaks.assign(size_t(markers), {});
    std::vector<float> lower(static_cast<size_t>(markers)), upper(static_cast<size_t>(markers));
    for (int m = 0; m < markers; ++m)
        Panel->Loci.GetItem(m)->GetRange(lower[size_t(m)], upper[size_t(m)]);
    // Both range ends are inclusive, and the break gives a peak to the first matching marker in
    // panel order, so overlapping ranges never list it twice.
    for (St_AllelePeak *p : PassingPeaks)
        for (int m = 0; m < markers; ++m)
            if (Panel->Loci.GetItem(m)->DyeIndex == p->Dye && p->Size >= lower[size_t(m)] &&
                p->Size <= upper[size_t(m)]) {
                MarkerPeaks[size_t(m)].push_back(p);
                break;
            }
    // The strict comparison keeps the earlier peak when heights are equal. The tallest peak of a
    // marker becomes its own reference.
    for (auto &list : MarkerPeaks) {
        St_AllelePeak *tallest = nullptr;
        for (St_AllelePeak *p : list)
            if (!tallest || p->Height > tallest->Height)
                tallest = p;
        for (St_AllelePeak *p : list)
            p->ReferencePeak = tallest;
    }
    CollectActiveLocusPeaks();
}

// Keeps the marker indexes of MarkerPeaks, so entry m means the same marker in both lists. It
// reads only the Deleted flags and can be repeated after they change without regrouping.
void ClAlleleData::CollectActiveLocusPeaks()
{
    ActiveMarkerPeaks.assign(MarkerPeaks.size(), {});
    for (size_t m = 0; m < MarkerPeaks.size(); ++m)
        for (St_AllelePeak *p : MarkerPeaks[m])
            if (!p->Deleted)
                ActiveMarkerPeaks[m].push_back(p);
}

void ClAlleleData::LinkStandardPeaks(const ClSizeStandard *standard, int standardDye)
{
    StandardLinks.clear();
    if (!standard)
        return;
    const std::vector<float> &sizes = standard->Sizes;
    for (int32_t index : standard->DisabledList) {
        St_AllelePeak *link = nullptr;
        if (index >= 0 && size_t(index) < sizes.size()) {
            const int c = Tenths(sizes[size_t(index)]);
            // The window is 10 bp either way, cut at the neighbouring fragments. For 139.0 between
            // 100.0 and 145.0 it runs from 1290 up to but not including 1450.
            int low = c - 100, high = c + 100;
            if (index > 0)
                low = std::max(low, Tenths(sizes[size_t(index) - 1]));
            if (size_t(index) + 1 < sizes.size())
                high = std::min(high, Tenths(sizes[size_t(index) + 1]));
            int best = std::numeric_limits<int>::max();
            for (St_AllelePeak *p : AllelePeaks.GetVector())
                if (p->Dye == standardDye && p->Position >= low && p->Position < high &&
                    std::abs(p->Position - c) < best) {
                    best = std::abs(p->Position - c);
                    link = p;
                }
        }
        // A null is stored even for an index outside the size table, which keeps the links
        // parallel to DisabledList.
        StandardLinks.push_back(link);
    }
}

void ClAlleleData::RecomputeAreas(int dye)
{
    if (dye < 0 || dye >= Traces.GetRowCount())
        return;
    const float *row = Traces.GetRow(dye);
    std::vector<int> trace(row, row + Traces.GetColCount());
    for (size_t s = 0; s < trace.size(); ++s)
        trace[s] = static_cast<int>(row[s]);
    for (St_AllelePeak *p : PassingPeaks)
        if (p->Dye == dye)
            p->Area = static_cast<int32_t>(PeakArea(trace, p->Position, p->Start, p->End, 0.2f));
}

bool ReadAlleleData(std::istream &in, ClAlleleData &layer)
{
    // Both parts are read into locals first, so a failure in the second cannot leave the layer
    // half replaced.
    ClSizeData sized;
    St_AllelePeakTable peaks;
    if (!ReadSizeData(in, sized) || !ReadAllelePeakTable(in, peaks))
        return false;
    layer.Traces = sized.Traces;
    layer.DataStart = sized.DataStart;
    layer.DataEnd = sized.DataEnd;
    layer.SizePeaks.CopyFrom(sized.SizePeaks);
    // The pointer lists go before the peak table they point into. Reading does not refill them;
    // GroupPeaksByLocus has to run afterwards.
    layer.PassingPeaks.clear();
    layer.StandardLinks.clear();
    for (auto &list : layer.MarkerPeaks)
        list.clear();
    layer.ActiveMarkerPeaks.clear();
    layer.AllelePeaks.Clear();
    for (St_AllelePeak *p : peaks.GetVector())
        layer.AllelePeaks.AddCopy(p);
    return true;
}

void WriteAlleleData(std::ostream &out, const ClAlleleData &layer)
{
    WriteSizeData(out, layer);
    WriteAllelePeakTable(out, layer.AllelePeaks);
}
