#pragma once
// Radix-2 Fourier transform and the Gaussian taper behind the FFT smoothing
// exports and the peak-spacing estimate.

#include "wavemill/WorkArray.h"

#include <cstdint>

namespace wavemill {

struct St_ComplexF {
    float re;
    float im;
};

// The value with its lowest bitCount bits in reverse order.
uint32_t ReverseBits(uint32_t value, int bitCount);

// In place; n a power of two. Direction +1: X_k = sum x_j e^(+2 pi i jk/n);
// direction -1: the inverse, scaled by 1/n.
void FourierTransform(St_ComplexF *buffer, int64_t n, int direction);

// Damps bins bandStart .. n - bandStart - 1 by e^(-dist^2 * 2.5e-5), dist being
// the distance from the band start (symmetric about n/2).
void GaussianTaper(St_ComplexF *buffer, int64_t n, int64_t bandStart);
// The same with the table of factors by distance kept by the caller, so that
// blocks of one trace share it; the table grows as needed.
void GaussianTaper(St_ComplexF *buffer, int64_t n, int64_t bandStart, ClWorkArray<float> &factor);

} // namespace wavemill
