/*
 * Works out plot layout, scroll positions, list rows, reference choices and trace curves as plain
 * values that a window can apply. Nothing is kept between calls: results go out through return
 * values or the caller's own variables, and the sample and unit pointers in them come straight
 * from the set that was passed in.
 */
#include "modules/tracecompare/mlpa/MLPAWindowModel.h"

#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <cstdio>

int ClampPlotGridCount(int value) { return std::clamp(value, 1, 5); }

bool ArrangePlotGrid(int n, int maxColumns, int maxRows, int width, int height, std::vector<St_PlotCell> &cells)
{
    cells.clear();
    const int columns = std::min(maxColumns, n);
    if (columns < 1 || maxRows < 1)
        return false;
    // Rounds up: 7 plots in 3 columns need (7 + 2) / 3 = 3 rows.
    const int rowsNeeded = (n + columns - 1) / columns;
    if (rowsNeeded < 1)
        return false;
    // Rows past maxRows keep this height and fall below the client area: 600 pixels with 5 rows
    // needed and 2 allowed give 300 each.
    const int h = height / std::min(rowsNeeded, maxRows);
    if (h < 10 || width < 10)
        return false;
    // Multiplying before dividing keeps the rounding from adding up along a row: 101 pixels in 3
    // columns start at 0, 33 and 67.
    for (int i = 0; i < n; ++i)
        cells.push_back({width * (i % columns) / columns, h * (i / columns), width / columns, h});
    return true;
}

int ScrollForPlot(int k, int top, int plotHeight, int clientHeight, int maxColumns, int maxRows, int position)
{
    const int row = k / std::max(1, maxColumns);
    const int half = plotHeight / 2;
    if (maxRows == 1)
        return plotHeight * row;
    // With a client height of 600 and a plot height of 300, a top of 450 or more scrolls.
    if (top >= clientHeight - half)
        return plotHeight * row;
    if (top + half <= 0)
        return plotHeight * (row - 1);
    return position;
}

// A current dye of -1 leads to dye 0.
int NextDye(int current, int dyeCount) { return dyeCount > 0 ? (current + 1) % dyeCount : -1; }

std::vector<St_MLPASampleEntry> BuildSampleEntries(const ClTraceCompareSet &set, int dye)
{
    std::vector<St_MLPASampleEntry> entries;
    const ClSample *reference = set.GetReferenceSample();
    for (int i = 0; i < set.GetUnitCount(); ++i) {
        ClTraceCompareUnit *unit = set.GetUnit(i);
        St_MLPASampleEntry entry;
        entry.Number = std::to_string(i + 1) + (unit->GetSample() == reference ? "#" : "");
        entry.Name = unit->GetSample() ? unit->GetSample()->GetDisplayName(false) : std::string();
        char score[32];
        std::snprintf(score, sizeof score, "%.2f", dye >= 0 && dye < CompareDyeCount ? unit->LaneScores[dye] : 0.0f);
        entry.Score = score;
        entry.Grey = !unit->IsValidSample;
        entry.Unit = unit;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ClSample *> ReferenceChoices(ClTraceCompareSet &set)
{
    std::vector<ClSample *> choices;
    for (int i = 0; i < set.GetUnitCount(); ++i)
        if (ClTraceCompareUnit *unit = set.GetUnit(i); unit->IsValidSample && unit->GetSample())
            choices.push_back(unit->GetSample());
    choices.push_back(&set.SyntheticSample);
    return choices;
}

bool BuildReferenceCurve(const ClTraceCompareUnit &unit, int dye, float shift, std::vector<double> &x,
                         std::vector<double> &y)
{
    const ClSample *reference = unit.GetReference() ? unit.GetReference()->GetReferenceSample() : nullptr;
    if (!reference)
        return false;
    const DynMatrix &m = reference->AlleleData.Traces;
    // The dye indexes both a trace row and ControlFits, so the smaller count bounds it.
    if (dye < 0 || dye >= std::min(m.GetRowCount(), CompareDyeCount))
        return false;
    int lo = 0, hi = 0;
    unit.GetPeakPositionRange(dye, lo, hi);
    lo = std::max(0, lo);
    hi = std::min(hi, m.GetColCount());
    const ClDataFiter &fit = unit.ControlFits[dye];
    const bool model = fit.GetModel() != nullptr;
    // Columns are tenths of a base pair, so column 1234 is evaluated at 123.4.
    const double fLo = model ? fit.Evaluate(lo * 0.1) : 1.0;
    const double fHi = model ? fit.Evaluate(hi * 0.1) : 1.0;
    x.clear();
    y.clear();
    const float *row = m.GetRow(dye);
    for (int j = 0; j < m.GetColCount(); ++j) {
        // The end values are held flat outside the peaks, so the fit is not extrapolated; without
        // a model the trace keeps its own height.
        const double factor = j <= lo ? fLo : j >= hi ? fHi : model ? fit.Evaluate(j * 0.1) : 1.0;
        x.push_back(j * 0.1 - shift);
        y.push_back(row[j] * factor);
    }
    return true;
}

bool MarkerRangeOfDyes(ClPanel &panel, const bool shown[5], float &from, float &to)
{
    // -1 marks a bound that is not set yet.
    from = to = -1;
    for (ClLocus *locus : panel.Loci.GetVector()) {
        if (locus->DyeIndex < 0 || locus->DyeIndex >= 5 || !shown[locus->DyeIndex])
            continue;
        float low = 0, high = 0;
        locus->GetRange(low, high);
        // A locus from 100 to 200 counts as 95 to 205.
        const float margin = (high - low) * 0.05f;
        low -= margin;
        high += margin;
        if (from < 0 || from > low)
            from = low;
        if (to < 0 || to < high)
            to = high;
    }
    return to >= 0 && to > from;
}
