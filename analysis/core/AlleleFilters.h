#pragma once
// Filters that remove chemistry artefacts from the allele peaks of one dye:
// stutter, plus-A partners, weak neighbours, weak peaks between loci, peaks
// below the minimum intensity and duplicates of one marker in two dyes.
// Positions are in points of 0.1 bp; each filter keeps the rest in order.

#include <span>
#include <vector>

// Analysis types 0, 4 and 6.
bool IsFragmentAnalysisType(int analysisType);

// Drops a peak whose value (height, or a sharpness from the trace) is below
// percentage % of a neighbour's within window points.
void DropWeakNeighbourPeaks(std::vector<int> &positions, std::vector<int> &heights, std::span<const int> trace,
                            int window, int percentage, bool useHeights);

// Marks peaks within window points right of a peak at most rightFraction of
// its height, then left of it at most leftFraction, inside [low, high].
void DropStutterInWindow(std::vector<int> &positions, std::vector<int> &heights, int low, int high, int window,
                         float leftFraction, float rightFraction);

// Removes stutter along chains of peaks one repeat (repeat bp, +-0.5 bp)
// apart inside [low, high].
void DropRepeatStutter(std::vector<int> &positions, std::vector<int> &heights, int low, int high, int repeat,
                       float leftFraction, float rightFraction);

// Removes the plus-A partners in runs of peaks at most distance bp apart.
void DropPlusAPeaks(std::vector<int> &positions, std::vector<int> &heights, float distance);
