/*
 * Turns one dye's fitted peaks or Curtain bounds into lines, marks and outlines in axis values,
 * and applies a dragged Curtain bound. Regions and bounds are integer points of 0.1 bp. The two
 * Build functions append to the drawing they are given without clearing it. After MoveCurtainBound
 * succeeds, the areas still belong to the old bounds until RecomputeCurtainAreas runs.
 */
#include "modules/trisomy/forms/QuantitativeDrawing.h"

#include <algorithm>
#include <cmath>

namespace {

// exp(-e) with e = (x - i)^2 / (2 w^2); false when e exceeds 5.
bool Term(double x, double w, int i, double &value)
{
    if (w <= 0)
        return false;
    // The cut at 5 lies about 3.16 widths from the centre: with w = 10, a distance of 31 gives 961
    // / 200 = 4.805 and counts, 32 gives 5.12 and does not.
    const double e = (x - i) * (x - i) * 0.5 / (w * w);
    if (e > 5)
        return false;
    value = std::exp(-e);
    return true;
}

} // namespace

void BuildFittedCurves(const St_QuantitativeAnalysis::St_DeconvolutedData &d, bool showComplex, bool showIndividual,
                       double axisMin, double axisMax, St_QuantitativeDrawing &out)
{
    const int lo = d.RegionStart, hi = d.RegionEnd;
    const size_t n = std::min({d.Positions.size(), d.FitHeights.size(), d.Widths.size()});
    if (lo >= hi || n == 0)
        return;
    if (showComplex)
        for (int i = lo; i < hi; ++i) {
            const double x = i * 0.1;
            if (x < axisMin)
                continue;
            if (x > axisMax)
                break;
            double y = 0, t = 0;
            for (size_t j = 0; j < n; ++j)
                if (Term(d.Positions[j], d.Widths[j], i, t))
                    y += d.FitHeights[j] * t;
            out.Complex.push_back({x, y});
        }
    if (showIndividual)
        for (size_t j = 0; j < n; ++j) {
            TQuantitativeLine line;
            for (int i = lo; i < hi; ++i) {
                const double x = i * 0.1;
                if (x < axisMin)
                    continue;
                if (x > axisMax)
                    break;
                double t = 0;
                if (Term(d.Positions[j], d.Widths[j], i, t))
                    line.push_back({x, d.FitHeights[j] * t});
            }
            // Pushed even when no point was kept, so an index in Individual is also the index of
            // the fitted peak.
            out.Individual.push_back(std::move(line));
        }
}

void BuildCurtainDrawing(const St_QuantitativeAnalysis::St_DeconvolutedData &d, const float *trace, int traceLength,
                         double axisMin, double axisMax, St_QuantitativeDrawing &out)
{
    const auto value = [&](int k) { return trace && k >= 0 && k < traceLength ? double(trace[k]) : 0.0; };
    for (const std::vector<int> *bounds : {&d.Starts, &d.Ends})
        for (size_t i = 0; i < bounds->size(); ++i) {
            const double x = (*bounds)[i] * 0.1;
            if (x < axisMin)
                continue;
            // Stopping here relies on the bounds being in ascending order.
            if (x > axisMax)
                break;
            out.Marks.push_back({{x, value((*bounds)[i])}, i % 2 == 0});
        }
    const int first = int(axisMin * 10), last = int(axisMax * 10);
    const size_t n = std::min(d.Starts.size(), d.Ends.size());
    for (size_t i = 0; i < n; ++i) {
        // Clips the peak to the shown points: bounds 1000 to 1050 on an axis from 101 to 104 bp
        // give a = 1010 and b = 1040.
        const int a = std::max(first, d.Starts[i]), b = std::min(last, d.Ends[i]);
        if (a > b)
            continue;
        St_QuantitativeDrawing::St_Area area;
        for (int k = a; k <= b; ++k)
            area.Outline.push_back({k * 0.1, value(k)});
        area.Outline.push_back({b * 0.1, 0});
        area.Outline.push_back({a * 0.1, 0});
        area.Even = i % 2 == 0;
        out.Areas.push_back(std::move(area));
    }
}

bool MoveCurtainBound(St_QuantitativeAnalysis::St_DeconvolutedData &d, int kind, int i, int c)
{
    const int n = int(std::min(d.Starts.size(), d.Ends.size()));
    if (i < 0 || i >= n)
        return false;
    const size_t k = size_t(i);
    // With its end at 200, a start may go to 198 but not 199; after a previous end at 90, it may
    // go down to 91.
    if (kind == 1 && (i == 0 || c - 1 >= d.Ends[k - 1]) && c + 1 < d.Ends[k]) {
        d.Starts[k] = c;
        return true;
    }
    if (kind == 2 && d.Starts[k] < c - 1 && (i == n - 1 || d.Starts[k + 1] >= c + 1)) {
        d.Ends[k] = c;
        return true;
    }
    return false;
}

void RecomputeCurtainAreas(St_QuantitativeAnalysis::St_DeconvolutedData &d, const std::vector<int> &trace)
{
    if (d.Starts.empty() && !d.Curtained)
        return;
    d.Areas.resize(d.Starts.size());
    for (size_t i = 0; i < d.Starts.size() && i < d.Ends.size(); ++i)
        d.Areas[i] = CurtainArea(trace, d.Starts[i], d.Ends[i]);
}
