#pragma once
// Helpers of the valley-anchored baseline refinement.

#include "wavemill/WorkArray.h"

#include <cstdint>

namespace wavemill {

// Whether the stretch between peaks a and b of channel u dips like a valley.
bool HasValleyBetween(float *const *channels, int channelCount, int n, int a, int b, int u);

// Drops anchors whose stretch from the previous one lies too often below the
// straight line between them.
ClWorkArray<int32_t> PruneAnchorsBelowLine(float *const *channels, int u, const ClWorkArray<int32_t> &anchors);

} // namespace wavemill
