#pragma once
// Peaks of the size-standard dye on the scan axis: candidates, thinning,
// signal-to-noise and the centring of matched points.

#include "analysis/core/SizePoint.h"

#include <span>
#include <vector>

// Candidate standard peaks between first and last; expectedCount is the
// number of sizes of the standard. True when at least two remain.
bool FindStandardPeaks(std::span<const int> trace, int first, int last, std::vector<int> &positions,
                       std::vector<int> &heights, int expectedCount);

// Drops flat and weak candidates and keeps at most three per enabled size;
// returns the number removed.
int FilterStandardPeaks(std::span<const int> trace, std::vector<int> &positions, std::vector<int> &heights,
                        int enabledCount);

// Prominence of each peak over three times the local noise.
void EstimatePeakSignalToNoise(std::span<const int> trace, int first, int last, std::span<const int> positions,
                               std::vector<float> &ratios, int window, float noiseFloor);

// True when more than one peak in the middle 80 % of the range has a
// signal-to-noise ratio above 3.
bool HasEnoughStandardSignal(std::span<const int> trace, int first, int last, std::span<const int> positions);

// Moves each matched point onto the centroid of its peak's top.
void RefineStandardPeakCentres(std::span<const int> trace, std::vector<St_Point> &points);

// True when peaks of the other dyes at the middle of a flat top of dye add
// up to the level the flat top is missing.
bool HasCrossDyePeakAtFlatTop(const std::vector<std::vector<int>> &channels, int dye, int flatStart, int flatEnd,
                              int level);
