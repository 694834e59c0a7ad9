#pragma once
// Size assignment around standard peaks the user fixed by hand, and the
// measurement of a peak inserted by hand.

#include "model/base/PeakRecords.h"

#include <span>
#include <vector>

// Detects the standard peaks again, merges the fixed points (assigned size
// >= 0) into them and assigns the other sizes; the results replace positions
// and assigned. Nothing changes when no peaks are found.
void RematchStandardWithFixedPoints(std::span<const int> trace, int first, int last, std::span<const float> sizes,
                                    std::vector<int> &positions, std::vector<float> &assigned,
                                    bool heightWeighting);

// Fills the sizes between assigned peaks, finds a second anchor next to a
// single one and extends the assignment beyond the outermost anchors.
// Unassigned peaks have size -1.
void RefitStandardAssignment(std::span<const float> sizes, std::vector<int> &positions,
                             std::vector<float> &assigned, std::vector<int> &heights, bool heightWeighting);

// Measures the peak at its position (height, score, bounds, area) and marks
// it inserted and confirmed. 0 when the position lies outside the trace.
int BuildManualPeak(St_AllelePeak &peak, std::span<const int> trace, int first, int last);
int BuildManualPeak(St_AllelePeak &peak, std::span<const float> trace, int first, int last);
