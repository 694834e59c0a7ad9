#pragma once
// A simple base caller for four-dye sequencing traces (channel order "ACGT").

#include "wavemill/WorkArray.h"

#include <cstdint>

namespace wavemill {

// Channel of a base letter: A 0, C 1, G 2, anything else 3.
int ChannelOfLetter(char letter);

// Calls the bases outward from a clear peak in the middle of the run; writes at
// most capacity letters and positions and sets capacity to the number written.
void CallBases(float *const *traces, int channelCount, int n, char *letters, int32_t *positions, int &capacity,
               int64_t spacing);

} // namespace wavemill
