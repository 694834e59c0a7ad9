#pragma once
// Correction of all markers of one dye at once: the panel's bin pattern is
// recognised among the peaks of the summary curves by its largest gaps, and
// every marker gets its own straight-line size correction.

#include "panels/markers/MarkerSample.h"
#include "panels/model/Panel.h"

#include <vector>

// True when the dye's markers were corrected; nothing changes otherwise.
bool MatchPanelToSamples(ClPanel *panel, int dye, const std::vector<St_MarkerSample> &samples,
                         const float *maximum, const float *average, int count, int searchRange);
