#pragma once
// Spike detection bounds and the Hermite bridge that replaces a spike's core.

#include <cstdint>

namespace wavemill {

// Start and end scan of each candidate spike (positions ascending).
void FindSpikeBounds(const float *v, int n, const int32_t *candidates, int count, int32_t *starts, int32_t *ends);

// Piecewise cubic Hermite interpolation with three-point slopes; writes m
// values for the ascending queries q. False when it cannot compute them all.
bool HermiteResample(int knotCount, const float *x, const float *y, int queryCount, const float *q, float *output);

} // namespace wavemill
