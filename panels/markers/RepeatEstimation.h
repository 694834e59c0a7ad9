#pragma once
// Estimates of a fragment marker's structure from the peaks that samples show
// inside its range in one dye: points per base pair, repeat length and the
// side of a consistent shoulder peak.

#include "panels/markers/MarkerSample.h"

#include <vector>

// Height ratios of a main peak's neighbours 1 to 6 bp to the left and right
// (entry k - 1 for offset k).
struct St_RatioStat {
    float Left[6] = {};
    float Right[6] = {};
};

// Statistics of the neighbour ratios per offset (entry k - 1 for offset k).
struct St_NeighbourRatioSummary {
    float LeftMean[6] = {};
    float LeftDeviation[6] = {};
    float RightMean[6] = {};
    float RightDeviation[6] = {};
    float LeftMedian[6] = {};
    float RightMedian[6] = {};
};

int Gcd(int a, int b);

// Points per base pair (8.0 to 12.0) from the distances of the allele peaks
// to the tallest peak of each sample; -1 when there are none.
float EstimateBasePairUnit(const std::vector<St_MarkerSample> &samples, int first, int last, int dye);

// Repeat length in bp from the steps between neighbouring accepted peaks; -1
// when there are none.
int EstimateRepeatUnit(const std::vector<St_MarkerSample> &samples, int first, int last, int dye, float unit);

// Repeat spacing in points from a histogram of peak distances; 0 when too
// short to tell, -1 when there are no distances.
int EstimateRepeatSpacing(const std::vector<St_MarkerSample> &samples, int first, int last, int dye);

// Removes from each height the Gaussian tails of its two neighbours; sigma <= 0
// leaves the heights unchanged. With cutOffWeights a neighbour whose weight
// exponent g^2 / (2 sigma^2) reaches 50 counts as 0.
void DeconvolvePeakHeights(const float *positions, float *heights, int count, float sigma, bool cutOffWeights = false);

bool CollectNeighbourRatios(const std::vector<St_MarkerSample> &samples, int first, int last,
                            St_NeighbourRatioSummary &summary, float unit, int dye);

// 0 no shoulder, 1 left, 2 right.
int ChooseShoulderSide(const St_NeighbourRatioSummary &summary);
