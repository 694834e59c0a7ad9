#pragma once
// Moving existing markers and bins onto the peaks of the samples shown.

#include "panels/markers/MarkerSample.h"
#include "panels/model/Panel.h"

#include <vector>

// Shifts the whole marker by the offset (within +-searchRange points) at which
// a synthetic trace of its bins best matches the maximum curve. A marker with
// no signal in its search window, or whose best score only ties the zero
// shift, stays where it is.
bool AdjustMarker(ClLocus *marker, const std::vector<St_MarkerSample> &samples, const float *maximum,
                  const float *average, int count, int searchRange);

// Moves each bin onto the best nearby bin of a fresh marker build.
bool AdjustBinsToPeaks(ClLocus *marker, const std::vector<St_MarkerSample> &samples, const float *maximum,
                       const float *average, int count, int analysisType);
