#pragma once
// Quantitative peak analysis of one dye of a sample's allele-stage trace:
// "Curtain" areas cut at the valleys, "Deconvolute" heights of overlapping
// Gaussians of one common width, and the choice of the best peak series.

#include <cstdint>
#include <vector>

class ClSample;
struct St_AllelePeak;

// The options of one quantitative window; not stored.
struct St_QuantitativeOption {
    int PeakCount = 11;          // most peaks a selected series may hold
    float PeakSpace = 3.0f;      // bases between neighbouring peaks of a series
    uint8_t AnalysisMethod = 0;  // 0 Curtain, 1 Deconvolute
    uint8_t DoNormalize = 0;     // stored only
    uint8_t ShowIndividual = 1;  // draw each fitted Gaussian
    uint8_t ShowComplex = 1;     // draw the sum of the fitted Gaussians
    float PeakBoundary = 0.15f;  // Curtain threshold, a fraction of the peak's height
};

constexpr int QuantitativeDyeCount = 5;

// The results of one sample, per dye 0 .. 4.
struct St_QuantitativeAnalysis {
    struct St_DeconvolutedData {
        int RegionStart = 0; // exclusive bounds (positions) of the analysed peaks
        int RegionEnd = 0;
        std::vector<int> Positions;  // Deconvolute
        std::vector<int> FitHeights; // Deconvolute: heights freed of the neighbours' tails
        std::vector<int> Starts;     // Curtain: first point of each area
        std::vector<int> Ends;       // Curtain: end point of each area
        std::vector<int> Valleys;    // Curtain: n + 1 valley points
        std::vector<St_AllelePeak *> Peaks; // the analysed peaks, the sample's
        std::vector<float> Widths;   // Deconvolute: Gaussian sigma in points
        std::vector<float> Areas;    // Curtain
        bool Deconvoluted = false;   // positions, fit heights and widths match Peaks
        bool Curtained = false;      // starts, ends, valleys and areas match Peaks
    };

    explicit St_QuantitativeAnalysis(ClSample *s) : sample(s) {}

    ClSample *sample; // not owned
    St_DeconvolutedData data[QuantitativeDyeCount];
};

// Runs the option's method on the peaks of the dye inside the dye's region.
// A dye outside 0 .. 4 is not analysed. Deconvolute leaves the dye not
// deconvoluted when no peak gives a width estimate.
void AnalyzeDyePeaks(ClSample *sample, St_QuantitativeAnalysis *analysis, const St_QuantitativeOption *option,
                     int dye);

// Start, end and valleys of each peak: where the trace first drops below
// boundary x its height, within 40 points and 3 points short of a neighbour,
// cut back to the lowest point between neighbours.
void FindCurtainBounds(const std::vector<int> &trace, int regionStart, int regionEnd, const std::vector<int> &positions,
                       const std::vector<int> &heights, std::vector<int> &starts, std::vector<int> &ends,
                       std::vector<int> &valleys, float boundary);

// Replaces the observed heights by the peaks' own heights, the observed ones
// less the Gaussian tails of the nearest neighbours (a fixed number of
// Gauss-Seidel sweeps).
void DeconvoluteHeights(const float *positions, float *heights, const float *widths, int n);

// Marks every listed peak deleted except those of the best series at the
// spacing (whole bases, one base of tolerance) within [from, to].
void SelectPeakSeries(const std::vector<St_AllelePeak *> &peaks, int peakCount, int spacing, int from, int to);

// Sum over k in [start, end) of (T[k] + T[k + 1]) / 2, each term an integer
// division; points outside the trace count nothing.
float CurtainArea(const std::vector<int> &trace, int start, int end);
// width x fit height x sqrt(2 pi) x 0.1 (points to base pairs), truncated.
int GaussianArea(float width, int fitHeight);
// The dye's row of the allele-stage trace, each value truncated; empty
// without that row.
std::vector<int> IntegerTrace(const ClSample &sample, int dye);
