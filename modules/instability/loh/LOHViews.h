#pragma once
// What the LOH charts draw, headless: the ratio plot of one unit (a point per
// marker with a ratio, the two limit lines, the axis ranges) and the control's
// trace laid over the sample's chart.

#include "analysis/core/ColorArithmetic.h"

#include <vector>

class ClLocus;
class ClLOHCompareUnit;
struct St_LOHLocusData;

// The overlay's colour: 0.4 of RGB(235, 255, 255) and 0.6 of red, RGB(247, 101, 101).
TColorValue LOHOverlayColor();

struct St_LOHStatPoint {
    double X = 0, Y = 0;
    int Record = -1; // index in the unit's locus results
    bool IsLOH = false;
};

struct St_LOHStatPlot {
    std::vector<St_LOHStatPoint> Points;
    bool HasUnit = false;
    double XMin = 0, XMax = 0; // bottom axis, bp
    double YMin = 0, YMax = 0; // left axis
    float Lower = 0, Upper = 0; // the limit lines from XMin to XMax
};

// Points of the records whose marker is among markers and whose dye is shown
// (dyeFlags by dye), the ratio capped at max(upper + 1, 2.5).
St_LOHStatPlot BuildLOHStatPlot(const ClLOHCompareUnit *unit, const std::vector<bool> &dyeFlags,
                                const std::vector<ClLocus *> &markers);
// The point of the first record of the marker, or -1.
int FindLOHStatPoint(const St_LOHStatPlot &plot, const ClLOHCompareUnit &unit, const ClLocus *marker);

struct St_LOHOverlay {
    int Dye = -1; // -1: nothing drawn
    std::vector<double> X, Y;
};
// The reference sample's allele-layer trace of the first shown dye (dyes 0
// to 4), shifted left by shift bp and, with normalisation and the unit's
// factor more than 0.05 off 1, scaled by the factor.
St_LOHOverlay BuildLOHOverlay(const ClLOHCompareUnit *unit, const std::vector<bool> &shownDyes, float shift,
                              bool normalise);
