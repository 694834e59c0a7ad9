#pragma once
// Redraws a trace from the scan axis onto the size axis, one point per tenth
// of a base pair, through the matched size-standard points.

#include "analysis/core/SizePoint.h"

#include <span>
#include <vector>

// Calibration curve selector: 1 piecewise cubic, anything else Local Southern.
enum : int { SizeAlign_LocalSouthern = 0, SizeAlign_Cubic = 1 };

// Replaces the trace by its resampled form. With three or more points the
// sizes come from the selected curve and the intensities from the cubic
// curve. Two rising points map linearly; one point only shifts the trace and
// reports failure. Fails, leaving the trace as it was, for traces shorter than
// 10 points, no points, points outside the trace or a failed interpolation.
bool ResampleToSizeAxis(std::span<const St_Point> points, std::vector<int> &trace, int method);
