#pragma once
// Numeric helpers shared by the library's processing steps, and the
// least-squares fits behind the fit exports.

#include "wavemill/WorkArray.h"

#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wavemill {

// Float-to-integer conversion toward zero; values outside the 32-bit range
// saturate, NaN gives 0.
inline int32_t TruncInt(double v)
{
#if defined(__SSE2__)
    // The hardware conversion gives INT32_MIN for every value it cannot hold;
    // only those take the checks below.
    const int32_t fast = _mm_cvttsd_si32(_mm_set_sd(v));
    if (fast != std::numeric_limits<int32_t>::min())
        return fast;
#endif
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    if (v != v)
        return 0;
    return static_cast<int32_t>(v);
}

#if defined(__SSE2__)
// Lane-wise integer abs, max and min (SSE2 has no such instructions for
// 32-bit lanes), and the extremes of the four lanes.
inline __m128i AbsInt32(__m128i x)
{
    const __m128i sign = _mm_srai_epi32(x, 31);
    return _mm_sub_epi32(_mm_xor_si128(x, sign), sign);
}

inline __m128i MaxInt32(__m128i a, __m128i b)
{
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
}

inline __m128i MinInt32(__m128i a, __m128i b)
{
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, b), _mm_andnot_si128(greater, a));
}

inline int32_t SmallestLane(__m128i x)
{
    x = MinInt32(x, _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2)));
    x = MinInt32(x, _mm_shuffle_epi32(x, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(x);
}

inline int32_t LargestLane(__m128i x)
{
    x = MaxInt32(x, _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2)));
    x = MaxInt32(x, _mm_shuffle_epi32(x, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(x);
}
#endif

// Sum of TruncInt of v[0 .. n-1].
inline int64_t SumTruncated(const float *v, int n)
{
    int64_t sum = 0;
    int i = 0;
#if defined(__SSE2__)
    // Four at a time while the hardware conversion holds every value, summed
    // in two 64-bit lanes.
    const __m128i special = _mm_set1_epi32(std::numeric_limits<int32_t>::min());
    __m128i lanes = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i t = _mm_cvttps_epi32(_mm_loadu_ps(v + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(t, special)) != 0)
            break;
        const __m128i sign = _mm_srai_epi32(t, 31);
        lanes = _mm_add_epi64(lanes, _mm_add_epi64(_mm_unpacklo_epi32(t, sign), _mm_unpackhi_epi32(t, sign)));
    }
    alignas(16) int64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(halves), lanes);
    sum = halves[0] + halves[1];
#endif
    for (; i < n; ++i)
        sum += TruncInt(v[i]);
    return sum;
}

// Whether the routines with an AVX2 form use it: the processor runs AVX2 code
// and the baseline is not forced (platform/cpu/WideVectors.h). Asked once; the
// build itself stays generic x86-64.
bool ProcessorHasAvx2();

// Element trunc(length * q) of the ascending sort of trace[start .. start+length-1];
// throws std::out_of_range("vector") when that index is outside the segment.
float SegmentQuantile(const float *trace, int start, int length, float q);
int32_t SegmentQuantileInt(const int32_t *values, int start, int length, float q);

struct St_FloatIndexSort {
    int32_t index;
    float value;
};

// Positions of the k largest values, ascending; empty for k <= 0, out of
// range for k above count.
ClWorkArray<int32_t> SelectLargestIndices(const float *values, int count, int k);

// Normal-equation solvers on a row table of order n. Elimination returns
// false at a zero pivot (a singular system); Gauss-Seidel returns false for a
// zero on the diagonal and when it stops at its sweep limit without converging.
bool GaussElimSolve(double **a, double *b, double *x, int n);
bool GaussSeidelSolve(double **a, double *b, double *x, int n);

// Least-squares polynomial of the given degree (1 to 3), coefficients in
// ascending powers. Returns 1, or 0 with the coefficients untouched when
// there are fewer than degree + 2 points or the system has no finite solution.
int PolyFitCore(const double *x, const double *y, int count, double *coefficients, int solver, int degree);
int PolyFitCore(const int32_t *x, const int32_t *y, int count, double *coefficients, int solver, int degree);

} // namespace wavemill
