#pragma once
// What the quantitative chart draws over the trace of its dye, in axis values
// (bp, trace value): the fitted Gaussians and their sum, the Curtain bounds
// and the hatched Curtain areas; and the rule by which a dragged bound moves.

#include "modules/trisomy/model/QuantitativeAnalysis.h"

#include <vector>

struct St_QuantitativePoint {
    double X = 0; // bp
    double Y = 0;
};
using TQuantitativeLine = std::vector<St_QuantitativePoint>;

struct St_QuantitativeDrawing {
    TQuantitativeLine Complex;                // the sum of the fitted Gaussians
    std::vector<TQuantitativeLine> Individual; // one per fitted peak
    struct St_Mark {
        St_QuantitativePoint At;
        bool Even = true; // red for an even bound, blue for an odd one
    };
    std::vector<St_Mark> Marks; // the starts, then the ends
    struct St_Area {
        TQuantitativeLine Outline; // the trace from a to b, then the baseline back
        bool Even = true;          // forward hatch for an even peak, backward for an odd one
    };
    std::vector<St_Area> Areas;
};

// The Gaussians of the region: the sum when showComplex, each one when
// showIndividual, over the points of the region inside [axisMin, axisMax] bp;
// a term counts only where its exponent is at most 5.
void BuildFittedCurves(const St_QuantitativeAnalysis::St_DeconvolutedData &d, bool showComplex, bool showIndividual,
                       double axisMin, double axisMax, St_QuantitativeDrawing &out);
// The bound marks and the areas between the starts and ends inside the shown range.
void BuildCurtainDrawing(const St_QuantitativeAnalysis::St_DeconvolutedData &d, const float *trace, int traceLength,
                         double axisMin, double axisMax, St_QuantitativeDrawing &out);

// Moves start (kind 1) or end (kind 2) bound i to point c when it keeps at
// least one point to the neighbouring peak and two to its own other bound;
// false, leaving it, otherwise.
bool MoveCurtainBound(St_QuantitativeAnalysis::St_DeconvolutedData &d, int kind, int i, int c);
// Curtain areas from the current bounds, on the dye's integer trace.
void RecomputeCurtainAreas(St_QuantitativeAnalysis::St_DeconvolutedData &d, const std::vector<int> &trace);
