#pragma once
// The genetic records of pedigree persons, the kinship settings they read and
// the amelogenin sex call.

#include <cstdint>

class ClSample;

// 0 no call, 1 male, 2 female; the last "AMEL" marker of the panel decides.
uint8_t CallAmelogenin(const ClSample *sample);
