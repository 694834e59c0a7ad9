#pragma once
// Baseline estimation from quiet windows, and the per-channel peak list with
// block-noise thresholds used by the sequencing passes.

#include "wavemill/WorkArray.h"

#include <cstdint>

namespace wavemill {

// Subtracts the baseline through the flattest windows of width W; 1, or 0 with
// the trace unchanged.
int FlatWindowBaseline(float *v, int n, int window);

// Peaks of channel u (n scans) above its block noise, pruned against the other
// channels; returns the height threshold (q80 with high set, else q33; 10 when
// the channel has too few scans or peaks).
int FindChannelPeaks(float *const *channels, int channelCount, int n, int u, ClWorkArray<int32_t> &peaks,
                     bool high);

} // namespace wavemill
