#pragma once
// Peak detectors shared by the library's steps.

#include "wavemill/WorkArray.h"

#include <cstdint>

namespace wavemill {

// Local maxima above a threshold (mode 0 or 3: mean level; 1: 60% quantile;
// -1: as 1, plus dips below it). Fills peaks and returns true when at least one
// point was found; leaves peaks alone otherwise, also for any other mode.
bool FindLocalPeaks(const float *v, int n, ClWorkArray<int32_t> &peaks, int mode);

// Keeps the wanted strongest peaks (three more with widen when more than
// wanted + 15 exist), in scan order.
void KeepStrongestPeaks(const float *v, int n, ClWorkArray<int32_t> &peaks, int wanted, bool widen);

// Whether scan s is a peak of at least minHeight over +-halfWidth, and unless
// skipShape, with steep flanks of a plausible width.
bool IsQualifiedPeak(const float *v, int n, int s, int halfWidth, float minHeight, bool skipShape);

// First and last qualified peak of v[0 .. length-1]; kind 0 both, 1 first, 2
// last. True when first and last differ.
bool FindSignalRange(const float *v, int length, int32_t &first, int32_t &last, int kind);

} // namespace wavemill
