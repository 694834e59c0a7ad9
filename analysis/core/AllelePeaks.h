#pragma once
// Candidate allele peaks of one dye on the 0.1 bp axis, cleaned of peaks
// below the tallest, merged close pairs, valley points and shoulders.
// Distances are in points (tenths of a base pair).

#include <span>
#include <vector>

// Normal and split tops with a minimum width and prominence, then the four
// cleaning steps for peak width w.
bool FindAllelePeaks(std::span<const int> trace, int first, int last, std::vector<int> &positions,
                     std::vector<int> &heights, int width, int minHeight, int percentage);

// Removes the peaks of [first, last] below percentage % of the height at
// place min(5, referencePercentage x count / 100) of the range's heights.
void DropPeaksBelowTopPercent(std::vector<int> &positions, std::vector<int> &heights, int first, int last,
                              int percentage, int referencePercentage);

// Merges peaks closer than 0.7 w into one at their weighted centre.
void MergeClosePeaks(std::span<const int> trace, std::vector<int> &positions, std::vector<int> &heights, int width);

// Removes peaks that sit in the valley between two higher neighbours.
void DropDipPeaks(std::span<const int> trace, std::vector<int> &positions, std::vector<int> &heights, int width);

// Removes shoulders of a higher neighbour; returns the number of peaks left.
int DropShoulderPeaks(std::span<const int> trace, std::vector<int> &positions, std::vector<int> &heights,
                      int width);
