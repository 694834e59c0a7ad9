/*
 * Computes what the LOH charts draw, without any widget. BuildLOHStatPlot turns a unit's locus
 * results into points, limit lines and axis ranges, and FindLOHStatPoint leads from a marker back
 * to its point through the record index stored in it. BuildLOHOverlay works separately and
 * prepares the reference's trace. Null units give empty results.
 */
#include "modules/instability/loh/LOHViews.h"

#include "model/sample/Sample.h"
#include "modules/instability/loh/LOHCompare.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <cmath>

TColorValue LOHOverlayColor()
{
    const float weight = 0.6f;
    // int() cuts the fraction off. As 0.6f lies slightly above 0.6, green and blue come to just
    // under 102 and end as 101.
    const auto mix = [&](int c1, int c2) { return int((1 - weight) * float(c1) + weight * float(c2)); };
    return MakeColor(mix(235, 255), mix(255, 0), mix(255, 0));
}

namespace {

// A dye outside the flags, negative ones included, counts as hidden, so the vector may be shorter
// than the number of dyes.
bool DyeShown(const std::vector<bool> &flags, int dye) { return dye >= 0 && size_t(dye) < flags.size() && flags[size_t(dye)]; }

} // namespace

St_LOHStatPlot BuildLOHStatPlot(const ClLOHCompareUnit *unit, const std::vector<bool> &dyeFlags,
                                const std::vector<ClLocus *> &markers)
{
    St_LOHStatPlot plot;
    if (!unit)
        return plot;
    plot.HasUnit = true;
    const St_LOHOption *option = unit->LOHOption;
    plot.Lower = option ? option->MinLOHRatio : 0.7f;
    plot.Upper = option ? option->MaxLOHRatio : 1.3f;
    // An upper limit of 1.3 gives a cap of 2.5, one of 2.0 a cap of 3.0, so the upper limit line
    // always stays below the cap.
    const float cap = std::max(plot.Upper + 1.0f, 2.5f);
    double top = 0, bottom = 999;
    for (int j = 0; j < unit->GetLocusDataCount(); ++j) {
        const St_LOHLocusData *record = unit->GetLocusData(j);
        ClLocus *locus = record->Locus;
        if (!locus || !DyeShown(dyeFlags, locus->DyeIndex) ||
            std::find(markers.begin(), markers.end(), locus) == markers.end())
            continue;
        const double y = std::min(record->LOHRatio, cap);
        // Every record that passes the filter widens the axis, even one that gets no point below.
        top = std::max(top, y);
        bottom = std::min(bottom, y);
        // Relies on the order of the LOH states: those up to lsNotInformative have no ratio to
        // show.
        if (record->LOHState > lsNotInformative) {
            float lower = 0, upper = 0;
            locus->GetRange(lower, upper);
            plot.Points.push_back({(double(lower) + double(upper)) / 2, y, j, record->LOHState == lsLOH});
        }
    }
    int32_t start = 0, end = 0;
    if (const ClSample *sample = unit->GetSample())
        sample->GetDataRange(start, end, 2);
    // Whole-number division drops the tenths: a start of 755 gives 75.
    plot.XMin = start / 10;
    plot.XMax = end / 10;
    // The axis takes in at least 0 to 2.5, plus a tenth of the span at both ends. Without any
    // record it runs from -0.25 to 2.75.
    bottom = std::min(bottom, 0.0);
    top = std::max(top, 2.5);
    const double span = top - bottom;
    plot.YMin = bottom - 0.1 * span;
    plot.YMax = top + 0.1 * span;
    return plot;
}

// Points are fewer than records, so the record is looked up first and then the point that names
// it; a marker whose record was filtered out gives -1.
int FindLOHStatPoint(const St_LOHStatPlot &plot, const ClLOHCompareUnit &unit, const ClLocus *marker)
{
    int record = -1;
    for (int j = 0; j < unit.GetLocusDataCount() && record < 0; ++j)
        if (unit.GetLocusData(j)->Locus == marker)
            record = j;
    if (record < 0)
        return -1;
    for (size_t k = 0; k < plot.Points.size(); ++k)
        if (plot.Points[k].Record == record)
            return int(k);
    return -1;
}

St_LOHOverlay BuildLOHOverlay(const ClLOHCompareUnit *unit, const std::vector<bool> &shownDyes, float shift,
                              bool normalise)
{
    St_LOHOverlay overlay;
    const ClSample *reference =
        unit && unit->GetReference() ? unit->GetReference()->GetReferenceSample() : nullptr;
    if (!reference)
        return overlay;
    const DynMatrix &m = reference->AlleleData.Traces;
    for (int d = 0; d < std::min(m.GetRowCount(), CompareDyeCount) && overlay.Dye < 0; ++d)
        if (DyeShown(shownDyes, d))
            overlay.Dye = d;
    if (overlay.Dye < 0)
        return overlay;
    const float factor = unit->PeakNormalization[overlay.Dye];
    // A factor of 1.04 leaves the trace as it is, one of 1.10 scales it.
    const bool scale = normalise && std::fabs(factor - 1.0f) > 0.05f;
    const float *row = m.GetRow(overlay.Dye);
    const int n = m.GetColCount();
    overlay.X.resize(size_t(n));
    overlay.Y.resize(size_t(n));
    for (int j = 0; j < n; ++j) {
        // Trace points are 0.1 bp apart: with a shift of 2, point 1000 is drawn at 98.
        overlay.X[size_t(j)] = j * 0.1 - shift;
        overlay.Y[size_t(j)] = scale ? double(row[j] * factor) : double(row[j]);
    }
    return overlay;
}
