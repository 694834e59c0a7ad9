#pragma once
// The difference histogram under a compared sample's trace: the left-axis
// range by compare type and one bar per comparison site, placed on the
// trace's base-pair axis. The chart frame paints the layout after each draw.

#include "analysis/core/ColorArithmetic.h"

#include <vector>

class ClTraceCompareUnit;
struct St_CompareData;

// What the histogram is drawn over: the trace chart's base-pair window and
// plot width, the histogram's plot rectangle, the shown dyes (one per series)
// and the left-axis range it has now.
struct St_HistogramFrame {
    double XMin = 0.0;
    double XMax = 0.0;
    int TracePlotWidth = 0;
    int PlotLeft = 0;
    int PlotTop = 0;
    int PlotWidth = 0;
    int PlotHeight = 0;
    std::vector<bool> ShownDyes;
    double AxisBottom = -1.2;
    double AxisTop = 1.2;
};

struct St_HistogramBar {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0; // the zero line; above Top for a value below zero
    TColorValue Colour = 0;
    bool ControlProbe = false; // black, "C" drawn over it
};

struct St_HistogramLayout {
    bool Drawn = false;
    double AxisBottom = 0.0;
    double AxisTop = 0.0;
    int ZeroY = 0;
    std::vector<St_HistogramBar> Bars;
};

// Whether the record gets a bar: its compare peak (if any) is not deleted, its
// dye is shown and its site lies in the base-pair window.
bool IsHistogramRecordShown(const St_CompareData &record, const St_HistogramFrame &frame);

// The left-axis range of the compare type over the shown records; a type
// outside 0 to 3 keeps the frame's range.
void DifferenceHistogramRange(int compareType, const std::vector<const St_CompareData *> &shown, double &bottom,
                              double &top);

// Nothing drawn without a unit, its reference, a plot area or an axis span.
St_HistogramLayout LayoutDifferenceHistogram(const ClTraceCompareUnit *unit, const St_HistogramFrame &frame);
