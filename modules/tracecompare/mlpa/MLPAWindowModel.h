#pragma once
// The arithmetic and the lists of the MLPA analysis window, without widgets:
// the grid of plots and how a plot is scrolled into view, the dye cycle, the
// sample list's entries and the reference choices.

#include <string>
#include <vector>

class ClPanel;
class ClSample;
class ClTraceCompareSet;
class ClTraceCompareUnit;

// The stored grid counts ("RegressChartCol", "RegressChartRow") brought into
// the 1..5 the display settings offer.
int ClampPlotGridCount(int value);

struct St_PlotCell {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The cells of n plots, at most maxColumns to a row and maxRows rows visible
// in a client area of width x height; false (no cells) when there is nothing
// to place or a cell would be under 10 pixels.
bool ArrangePlotGrid(int n, int maxColumns, int maxRows, int width, int height, std::vector<St_PlotCell> &cells);

// The scroll position that brings plot k into view: its row at the top when
// more than half of it lies below the visible area, as the second row when
// more than half lies above, always its row with one visible row; else the
// position stays. top is the plot's top relative to the visible area.
int ScrollForPlot(int k, int top, int plotHeight, int clientHeight, int maxColumns, int maxRows, int position);

// The dye after current, back to 0 after the last; -1 without dyes.
int NextDye(int current, int dyeCount);

// One line of the sample list.
struct St_MLPASampleEntry {
    std::string Number; // from 1; "#" appended for the reference
    std::string Name;
    std::string Score; // the unit's lane score of the dye, 2 decimals
    bool Grey = false; // the unit is hidden (not valid)
    ClTraceCompareUnit *Unit = nullptr;
};
std::vector<St_MLPASampleEntry> BuildSampleEntries(const ClTraceCompareSet &set, int dye);

// The reference choices: the samples of the valid units in unit order, then
// always the synthetic control sample.
std::vector<ClSample *> ReferenceChoices(ClTraceCompareSet &set);

// The MLPA trace chart's reference curve for the unit: the reference
// sample's allele-stage trace of dye (10 points per base pair) scaled by the
// unit's control-probe curve of the dye inside the range of its peaks and by
// the curve's end values outside, shifted left by shift bp. False (curve
// untouched) without a reference sample or for a dye the trace lacks.
bool BuildReferenceCurve(const ClTraceCompareUnit &unit, int dye, float shift, std::vector<double> &x,
                         std::vector<double> &y);

// The range of the panel's loci of the shown dyes, each widened by 5 % of
// its span; false when no locus has a shown dye.
bool MarkerRangeOfDyes(ClPanel &panel, const bool shown[5], float &from, float &to);
