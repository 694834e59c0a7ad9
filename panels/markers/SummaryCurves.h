#pragma once
// The average and maximum summary curves of a group of samples, one row per
// dye, and the candidate peaks found on them.

#include "model/base/PeakRecords.h"
#include "panels/markers/MarkerSample.h"
#include "wavemill/Matrix.h"

#include <vector>

// Rebuilds both curves from the samples' sized traces; the average curve of
// each row is scaled to the level of the maximum curve.
void BuildSummaryCurves(const std::vector<St_MarkerSample> &samples, ClMatrix<float> &average,
                        ClMatrix<float> &maximum);

// Candidate peaks of both rows in [first, last], in position order; every
// height is the maximum curve's value. True when at least one was found.
bool FindCurvePeaks(const float *average, const float *maximum, int count, int first, int last, int minHeight,
                    int distance, St_PeakTable &peaks);

// Drops peaks below fraction x the 90th percentile of the heights, which is
// returned (-1 for an empty table).
int RemoveMinorPeaks(St_PeakTable &peaks, float fraction);

// Drops peaks that lie in the shadow of a taller or much taller neighbour
// within the window.
void RemoveShadowedPeaks(St_PeakTable &peaks, int reference, float fraction, int window);

// Sorts the values ascending in place and returns the one at index
// trunc(percent x 0.01 x count); 0 for an empty array.
int IntPercentile(int *values, int count, float percent);
