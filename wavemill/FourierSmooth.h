#pragma once
// Radix-2 Fourier transform and the Gaussian taper behind the FFT smoothing
// exports and the peak-spacing estimate.

#include "wavemill/WorkArray.h"

#include <cstdint>
#include <memory>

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

// The butterfly code: the baseline build's (SSE2 on x86-64) or AVX2, both with
// the same operations per element in the same order, so the same bits.
enum class EFourierPath { Baseline, Avx2 };
// AVX2 where the processor and the system support it.
EFourierPath BestFourierPath();

// What a transform of one size and direction needs besides its data: the
// twiddle factors of every span, made by the transform's float recurrence, and
// the bit-reversed index of every index.
struct St_FourierPlan {
    int64_t n = 0;
    int direction = 1;
    ClWorkArray<St_ComplexF> twiddle; // span m at m - 1 .. 2m - 2
    ClWorkArray<uint32_t> reversed;
};
St_FourierPlan MakeFourierPlan(int64_t n, int direction);
// Both directions' plans at once (the same factors, made side by side).
void MakeFourierPlans(int64_t n, St_FourierPlan &forward, St_FourierPlan &inverse);
struct St_FourierPlanPair {
    St_FourierPlan forward, inverse;
};
// The plans of size n, shared between threads and kept for the last size
// asked for.
std::shared_ptr<const St_FourierPlanPair> SharedFourierPlans(int64_t n);

// The butterflies alone, on data already in bit-reversed order (and scaled by
// 1/n for the inverse).
void FourierButterflies(St_ComplexF *buffer, const St_FourierPlan &plan, EFourierPath path);
// FourierTransform by a plan, on the given path.
void FourierTransform(St_ComplexF *buffer, const St_FourierPlan &plan, EFourierPath path);

// Damps bins bandStart .. n - bandStart - 1 by e^(-dist^2 * 2.5e-5), dist being
// the distance from the band start (symmetric about n/2).
void GaussianTaper(St_ComplexF *buffer, int64_t n, int64_t bandStart);
// The same with the table of factors by distance kept by the caller, so that
// blocks of one trace share it; the table grows as needed (distances below
// 16 384 come from tables made once for all).
void GaussianTaper(St_ComplexF *buffer, int64_t n, int64_t bandStart, ClWorkArray<float> &factor);

// The Smooth_FastFFT export on the given path.
int32_t SmoothFastFFT(int32_t count, float *re, float *im, float fraction, float scale, int32_t mirror,
                      EFourierPath path);

} // namespace wavemill
