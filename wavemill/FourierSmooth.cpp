#include "wavemill/FourierSmooth.h"

#include "wavemill/ExportGuard.h"
#include "wavemill/Toolfuncs.h"
#include "wavemill/WorkArray.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "platform/cpu/WideVectors.h"
#if PLEXO_HAS_AVX2_FORMS
#include <immintrin.h>
#endif

namespace wavemill {

uint32_t ReverseBits(uint32_t value, int bitCount)
{
    uint32_t reversed = 0;
    for (int b = 0; b < bitCount; ++b) {
        reversed = (reversed << 1) | (value & 1u);
        value >>= 1;
    }
    return reversed;
}

namespace {

// Every kernel below does, per butterfly, t = w b (tRe = wRe bRe - wIm bIm,
// tIm = wRe bIm + wIm bRe), then b = a - t and a = a + t; the vector forms do
// the same operations in the same order for several butterflies at once, and
// two spans done in one pass over a block of 4m do what the two passes would.

// The butterflies of one span m over every block of 2m elements.
void ButterflySpan(St_ComplexF *x, int64_t n, int64_t m, const St_ComplexF *w)
{
    for (int64_t block = 0; block < n; block += 2 * m) {
        St_ComplexF *a = x + block;
        St_ComplexF *b = x + block + m;
        for (int64_t k = 0; k < m; ++k) {
            const float tRe = w[k].re * b[k].re - w[k].im * b[k].im;
            const float tIm = w[k].re * b[k].im + w[k].im * b[k].re;
            b[k].re = a[k].re - tRe;
            b[k].im = a[k].im - tIm;
            a[k].re += tRe;
            a[k].im += tIm;
        }
    }
}

#if defined(__SSE2__)

// The baseline forms, on vectors of two complex numbers.
namespace sse2 {

#define PLEXO_SPANS_FORM
using V = __m128;
constexpr int kFloats = 4;
constexpr int kLaneBin[kFloats] = {0, 1, 2, 3};
inline V Load(const float *p) { return _mm_loadu_ps(p); }
inline void Store(float *p, V v) { _mm_storeu_ps(p, v); }
inline V Add(V a, V b) { return _mm_add_ps(a, b); }
inline V Sub(V a, V b) { return _mm_sub_ps(a, b); }
inline V Mul(V a, V b) { return _mm_mul_ps(a, b); }
inline V Splat(float f) { return _mm_set1_ps(f); }
inline V RealParts(V a, V b) { return _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)); }
inline V ImagParts(V a, V b) { return _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)); }

// w b for two complex numbers at once; the sign mask turns the added wIm bIm
// of the real parts into the subtracted one.
inline __m128 Multiply(__m128 w, __m128 b)
{
    const __m128 negateRe = _mm_castsi128_ps(_mm_set_epi32(0, INT32_MIN, 0, INT32_MIN));
    const __m128 wRe = _mm_shuffle_ps(w, w, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128 wIm = _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 1, 1));
    const __m128 bSwapped = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_add_ps(_mm_mul_ps(wRe, b), _mm_xor_ps(_mm_mul_ps(wIm, bSwapped), negateRe));
}

// Spans 1 and 2 (n a multiple of 4), one block of four at a time.
void FirstSpans(St_ComplexF *x, int64_t n, const St_ComplexF *w)
{
    const __m128 w1 = _mm_setr_ps(w[0].re, w[0].im, w[0].re, w[0].im);
    const __m128 w2 = _mm_loadu_ps(reinterpret_cast<const float *>(w + 1));
    for (int64_t block = 0; block < n; block += 4) {
        float *p = reinterpret_cast<float *>(x + block);
        const __m128 v0 = _mm_loadu_ps(p), v1 = _mm_loadu_ps(p + 4);
        // Span 1: the pairs (x0, x1) and (x2, x3).
        const __m128 a = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(1, 0, 1, 0));
        const __m128 b = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 2, 3, 2));
        const __m128 t = Multiply(w1, b);
        const __m128 y02 = _mm_add_ps(a, t), y13 = _mm_sub_ps(a, t);
        // Span 2: the pairs (y0, y2) and (y1, y3).
        const __m128 c = _mm_shuffle_ps(y02, y13, _MM_SHUFFLE(1, 0, 1, 0));
        const __m128 d = _mm_shuffle_ps(y02, y13, _MM_SHUFFLE(3, 2, 3, 2));
        const __m128 u = Multiply(w2, d);
        _mm_storeu_ps(p, _mm_add_ps(c, u));
        _mm_storeu_ps(p + 4, _mm_sub_ps(c, u));
    }
}

// Transposes v (eight rows of four) and stores column l, one block of four
// complex numbers, at out + offset[l].
inline void StoreBlocks(__m128 (&v)[8], float *out, const int64_t (&offset)[4])
{
    _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
    _MM_TRANSPOSE4_PS(v[4], v[5], v[6], v[7]);
    for (int l = 0; l < 4; ++l) {
        _mm_storeu_ps(out + offset[l], v[l]);
        _mm_storeu_ps(out + offset[l] + 4, v[4 + l]);
    }
}

#include "wavemill/FourierSpans.inc"
#undef PLEXO_SPANS_FORM

} // namespace sse2

#else

namespace sse2 {

void FirstSpans(St_ComplexF *x, int64_t n, const St_ComplexF *w)
{
    ButterflySpan(x, n, 1, w);
    ButterflySpan(x, n, 2, w + 1);
}

void Span(St_ComplexF *x, int64_t n, int64_t m, const St_ComplexF *w) { ButterflySpan(x, n, m, w); }

void TwoSpans(St_ComplexF *x, int64_t n, int64_t m, const St_ComplexF *wm, const St_ComplexF *w2m)
{
    ButterflySpan(x, n, m, wm);
    ButterflySpan(x, n, 2 * m, w2m);
}

} // namespace sse2

#endif

#if PLEXO_HAS_AVX2_FORMS

// The AVX2 forms, on vectors of four complex numbers.
namespace avx2 {

#define PLEXO_SPANS_FORM __attribute__((target("avx2")))
using V = __m256;
constexpr int kFloats = 8;
// RealParts leaves the bins in the lane order 0, 1, 4, 5, 2, 3, 6, 7.
constexpr int kLaneBin[kFloats] = {0, 1, 4, 5, 2, 3, 6, 7};
PLEXO_SPANS_FORM inline V Load(const float *p) { return _mm256_loadu_ps(p); }
PLEXO_SPANS_FORM inline void Store(float *p, V v) { _mm256_storeu_ps(p, v); }
PLEXO_SPANS_FORM inline V Add(V a, V b) { return _mm256_add_ps(a, b); }
PLEXO_SPANS_FORM inline V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
PLEXO_SPANS_FORM inline V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
PLEXO_SPANS_FORM inline V Splat(float f) { return _mm256_set1_ps(f); }
PLEXO_SPANS_FORM inline V RealParts(V a, V b) { return _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)); }
PLEXO_SPANS_FORM inline V ImagParts(V a, V b) { return _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)); }

// w b for four complex numbers at once: addsub subtracts in the real and adds
// in the imaginary lanes.
PLEXO_SPANS_FORM inline __m256 Multiply(__m256 w, __m256 b)
{
    const __m256 wRe = _mm256_moveldup_ps(w);
    const __m256 wIm = _mm256_movehdup_ps(w);
    const __m256 bSwapped = _mm256_permute_ps(b, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm256_addsub_ps(_mm256_mul_ps(wRe, b), _mm256_mul_ps(wIm, bSwapped));
}

// Spans 1 and 2 (n a multiple of 8), two blocks of four at a time.
PLEXO_SPANS_FORM void FirstSpans(St_ComplexF *x, int64_t n, const St_ComplexF *w)
{
    const __m256 w1 = _mm256_setr_ps(w[0].re, w[0].im, w[0].re, w[0].im, w[0].re, w[0].im, w[0].re, w[0].im);
    const __m256 w2 = _mm256_setr_ps(w[1].re, w[1].im, w[2].re, w[2].im, w[1].re, w[1].im, w[2].re, w[2].im);
    for (int64_t block = 0; block < n; block += 8) {
        float *p = reinterpret_cast<float *>(x + block);
        const __m256 v0 = _mm256_loadu_ps(p), v1 = _mm256_loadu_ps(p + 8);
        // Lanes: (x0, x1 | x0', x1') and (x2, x3 | x2', x3').
        const __m256d low = _mm256_castps_pd(_mm256_permute2f128_ps(v0, v1, 0x20));
        const __m256d high = _mm256_castps_pd(_mm256_permute2f128_ps(v0, v1, 0x31));
        // Span 1: a = (x0, x2 | ...), b = (x1, x3 | ...).
        const __m256 a = _mm256_castpd_ps(_mm256_unpacklo_pd(low, high));
        const __m256 b = _mm256_castpd_ps(_mm256_unpackhi_pd(low, high));
        const __m256 t = Multiply(w1, b);
        const __m256d y02 = _mm256_castps_pd(_mm256_add_ps(a, t)), y13 = _mm256_castps_pd(_mm256_sub_ps(a, t));
        // Span 2: c = (y0, y1 | ...), d = (y2, y3 | ...).
        const __m256 c = _mm256_castpd_ps(_mm256_unpacklo_pd(y02, y13));
        const __m256 d = _mm256_castpd_ps(_mm256_unpackhi_pd(y02, y13));
        const __m256 u = Multiply(w2, d);
        const __m256 z01 = _mm256_add_ps(c, u), z23 = _mm256_sub_ps(c, u);
        _mm256_storeu_ps(p, _mm256_permute2f128_ps(z01, z23, 0x20));
        _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(z01, z23, 0x31));
    }
}

// Transposes the 8 x 8 floats of v and stores column l (one block of four
// complex numbers) at out + offset[l].
PLEXO_SPANS_FORM inline void StoreBlocks(const __m256 (&v)[8], float *out, const int64_t (&offset)[8])
{
    const __m256 t0 = _mm256_unpacklo_ps(v[0], v[1]), t1 = _mm256_unpackhi_ps(v[0], v[1]);
    const __m256 t2 = _mm256_unpacklo_ps(v[2], v[3]), t3 = _mm256_unpackhi_ps(v[2], v[3]);
    const __m256 t4 = _mm256_unpacklo_ps(v[4], v[5]), t5 = _mm256_unpackhi_ps(v[4], v[5]);
    const __m256 t6 = _mm256_unpacklo_ps(v[6], v[7]), t7 = _mm256_unpackhi_ps(v[6], v[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    _mm256_storeu_ps(out + offset[0], _mm256_permute2f128_ps(u0, u4, 0x20));
    _mm256_storeu_ps(out + offset[1], _mm256_permute2f128_ps(u1, u5, 0x20));
    _mm256_storeu_ps(out + offset[2], _mm256_permute2f128_ps(u2, u6, 0x20));
    _mm256_storeu_ps(out + offset[3], _mm256_permute2f128_ps(u3, u7, 0x20));
    _mm256_storeu_ps(out + offset[4], _mm256_permute2f128_ps(u0, u4, 0x31));
    _mm256_storeu_ps(out + offset[5], _mm256_permute2f128_ps(u1, u5, 0x31));
    _mm256_storeu_ps(out + offset[6], _mm256_permute2f128_ps(u2, u6, 0x31));
    _mm256_storeu_ps(out + offset[7], _mm256_permute2f128_ps(u3, u7, 0x31));
}

#include "wavemill/FourierSpans.inc"
#undef PLEXO_SPANS_FORM

} // namespace avx2

// The moves around the transforms of the block smoothing. They rely on the
// reversed index of r + t being that of r plus that of t, for r a multiple of
// 8 and t < 8.

// The complex numbers t = 0 .. 7, two in each of c01 .. c67, at base plus the
// reversed index of t.
__attribute__((target("avx2"))) inline void StoreReversed8(double *base, const uint32_t *reversed, __m128d c01,
                                                           __m128d c23, __m128d c45, __m128d c67)
{
    _mm_storel_pd(base, c01);
    _mm_storeh_pd(base + reversed[1], c01);
    _mm_storel_pd(base + reversed[2], c23);
    _mm_storeh_pd(base + reversed[3], c23);
    _mm_storel_pd(base + reversed[4], c45);
    _mm_storeh_pd(base + reversed[5], c45);
    _mm_storel_pd(base + reversed[6], c67);
    _mm_storeh_pd(base + reversed[7], c67);
}

// Puts the n values of re and im (n a multiple of 8) at their bit-reversed
// places in x.
__attribute__((target("avx2"))) void LoadReversedAvx2(const float *re, const float *im, St_ComplexF *x,
                                                      const uint32_t *reversed, int64_t n)
{
    double *out = reinterpret_cast<double *>(x);
    for (int64_t r = 0; r < n; r += 8) {
        double *base = out + reversed[r];
        const __m256 vRe = _mm256_loadu_ps(re + r), vIm = _mm256_loadu_ps(im + r);
        // (0, 1 | 4, 5) and (2, 3 | 6, 7) as complex numbers.
        const __m256d low = _mm256_castps_pd(_mm256_unpacklo_ps(vRe, vIm));
        const __m256d high = _mm256_castps_pd(_mm256_unpackhi_ps(vRe, vIm));
        const __m128d c01 = _mm256_castpd256_pd128(low), c45 = _mm256_extractf128_pd(low, 1);
        const __m128d c23 = _mm256_castpd256_pd128(high), c67 = _mm256_extractf128_pd(high, 1);
        StoreReversed8(base, reversed, c01, c23, c45, c67);
    }
}

// out at the bit-reversed place of i = (x_i * factor_i) * scale, factor holding
// each bin's factor twice (n a multiple of 8).
__attribute__((target("avx2"))) void ScaleReversedAvx2(const St_ComplexF *x, const float *factor, float scale,
                                                       St_ComplexF *out, const uint32_t *reversed, int64_t n)
{
    const __m256 scaleV = _mm256_set1_ps(scale);
    const float *in = reinterpret_cast<const float *>(x);
    double *o = reinterpret_cast<double *>(out);
    for (int64_t i = 0; i < n; i += 8) {
        double *base = o + reversed[i];
        const __m256d c0123 = _mm256_castps_pd(
            _mm256_mul_ps(_mm256_mul_ps(_mm256_loadu_ps(in + 2 * i), _mm256_loadu_ps(factor + 2 * i)), scaleV));
        const __m256d c4567 = _mm256_castps_pd(_mm256_mul_ps(
            _mm256_mul_ps(_mm256_loadu_ps(in + 2 * i + 8), _mm256_loadu_ps(factor + 2 * i + 8)), scaleV));
        const __m128d c01 = _mm256_castpd256_pd128(c0123), c23 = _mm256_extractf128_pd(c0123, 1);
        const __m128d c45 = _mm256_castpd256_pd128(c4567), c67 = _mm256_extractf128_pd(c4567, 1);
        StoreReversed8(base, reversed, c01, c23, c45, c67);
    }
}

// re[k], im[k] = x[k] for k in from .. to - 1.
__attribute__((target("avx2"))) void StoreSplitAvx2(const St_ComplexF *x, float *re, float *im, int64_t from,
                                                    int64_t to)
{
    int64_t k = from;
    for (; k + 8 <= to; k += 8) {
        const float *in = reinterpret_cast<const float *>(x + k);
        const __m256 a = _mm256_loadu_ps(in), b = _mm256_loadu_ps(in + 8);
        // Lanes (0, 1, 4, 5 | 2, 3, 6, 7), then put in order.
        const __m256d evens = _mm256_castps_pd(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256d odds = _mm256_castps_pd(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm256_storeu_ps(re + k, _mm256_castpd_ps(_mm256_permute4x64_pd(evens, _MM_SHUFFLE(3, 1, 2, 0))));
        _mm256_storeu_ps(im + k, _mm256_castpd_ps(_mm256_permute4x64_pd(odds, _MM_SHUFFLE(3, 1, 2, 0))));
    }
    for (; k < to; ++k) {
        re[k] = x[k].re;
        im[k] = x[k].im;
    }
}

#endif

// Distance of bin i (inside the damped band) from the band start, symmetric
// about n/2; bin n/2 takes the distance of n/2 - 1.
int64_t TaperDistance(int64_t i, int64_t n, int64_t bandStart)
{
    if (i < n / 2)
        return i - bandStart;
    if (i > n / 2)
        return n - bandStart - i;
    return n / 2 - 1 - bandStart;
}

float DistanceFactor(int64_t d)
{
    return static_cast<float>(std::exp(-static_cast<double>(d) * static_cast<double>(d) * 2.5e-5));
}

// The factors of the distances 0 .. count - 1: below 1024 (all that a block of
// 1024 needs) and, made when first needed, below 16 384 from tables made
// once; beyond, computed once into the caller's table.
const float *FactorTable(int64_t count, ClWorkArray<float> &factor)
{
    auto table = [](int size) {
        ClWorkArray<float> t(static_cast<size_t>(size));
        for (int k = 0; k < size; ++k)
            t[k] = DistanceFactor(k);
        return t;
    };
    static const ClWorkArray<float> kNear = table(1024);
    if (count <= kNear.Count())
        return kNear.data();
    static const ClWorkArray<float> kFar = table(16384);
    if (count <= kFar.Count())
        return kFar.data();
    if (count > factor.Count()) {
        const int64_t from = factor.Count();
        factor.resize(static_cast<size_t>(count));
        for (int64_t k = from; k < count; ++k)
            factor[k] = DistanceFactor(k);
    }
    return factor.data();
}

// The damped band: bins first .. end - 1, empty when first >= end.
struct St_TaperBand {
    int64_t first;
    int64_t end;
    int64_t maxDistance; // the largest |distance| in the band
};

St_TaperBand TaperBand(int64_t n, int64_t bandStart)
{
    St_TaperBand band{std::max<int64_t>(bandStart, 0), std::min<int64_t>(n - bandStart, n), 0};
    if (band.first >= band.end)
        return band;
    // The distance runs monotonically over each half, so its extremes lie at
    // the band's ends and at n/2.
    for (int64_t i : {band.first, band.end - 1, std::min(n / 2 - 1, band.end - 1), std::max(n / 2, band.first),
                      std::max(n / 2 + 1, band.first)}) {
        if (i < band.first || i >= band.end)
            continue;
        const int64_t d = TaperDistance(i, n, bandStart);
        band.maxDistance = std::max(band.maxDistance, d < 0 ? -d : d);
    }
    return band;
}

// Each bin's taper factor twice (for its real and imaginary part), 1 outside
// the band.
void TaperByBin(int64_t n, int64_t bandStart, float *twice, ClWorkArray<float> &factor)
{
    std::fill(twice, twice + 2 * n, 1.0f);
    const St_TaperBand band = TaperBand(n, bandStart);
    if (band.first >= band.end)
        return;
    const float *byDistance = FactorTable(band.maxDistance + 1, factor);
    for (int64_t i = band.first; i < band.end; ++i) {
        const int64_t d = TaperDistance(i, n, bandStart);
        twice[2 * i] = twice[2 * i + 1] = byDistance[d < 0 ? -d : d];
    }
}

// x at the bit-reversed place of r = (re_r, im_r) for r < count, n being the
// size of the transform.
void LoadReversed(const float *re, const float *im, St_ComplexF *x, const uint32_t *reversed, int64_t n,
                  int64_t count, EFourierPath path)
{
    int64_t r = 0;
#if PLEXO_HAS_AVX2_FORMS
    if (path == EFourierPath::Avx2 && n % 8 == 0) {
        r = count / 8 * 8;
        LoadReversedAvx2(re, im, x, reversed, r);
    }
#else
    (void)n;
    (void)path;
#endif
    for (; r < count; ++r)
        x[reversed[r]] = St_ComplexF{re[r], im[r]};
}

void ScaleReversed(const St_ComplexF *x, const float *factor, float scale, St_ComplexF *out,
                   const uint32_t *reversed, int64_t n, EFourierPath path)
{
#if PLEXO_HAS_AVX2_FORMS
    if (path == EFourierPath::Avx2 && n % 8 == 0)
        return ScaleReversedAvx2(x, factor, scale, out, reversed, n);
#endif
    for (int64_t i = 0; i < n; ++i)
        out[reversed[i]] = St_ComplexF{(x[i].re * factor[2 * i]) * scale, (x[i].im * factor[2 * i + 1]) * scale};
}

void StoreSplit(const St_ComplexF *x, float *re, float *im, int64_t from, int64_t to, EFourierPath path)
{
#if PLEXO_HAS_AVX2_FORMS
    if (path == EFourierPath::Avx2)
        return StoreSplitAvx2(x, re, im, from, to);
#endif
    int64_t k = from;
#if defined(__SSE2__)
    for (; k + 4 <= to; k += 4) {
        const float *in = reinterpret_cast<const float *>(x + k);
        const __m128 a = _mm_loadu_ps(in), b = _mm_loadu_ps(in + 4);
        _mm_storeu_ps(re + k, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(im + k, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
#endif
    for (; k < to; ++k) {
        re[k] = x[k].re;
        im[k] = x[k].im;
    }
}

} // namespace

EFourierPath BestFourierPath()
{
#if PLEXO_HAS_AVX2_FORMS
    return ProcessorHasAvx2() ? EFourierPath::Avx2 : EFourierPath::Baseline;
#else
    return EFourierPath::Baseline;
#endif
}

namespace {

// The twiddle factors of span m for each direction in plans (each may be
// null): w <- w + w * wp from w = 1, the two recurrences side by side.
void SpanTwiddles(int64_t m, St_FourierPlan *forward, St_FourierPlan *inverse)
{
    constexpr double kPi = 3.14159265358979;
    struct St_Chain {
        float wpRe, wpIm, wRe = 1.0f, wIm = 0.0f;
        St_ComplexF *out;
    };
    auto chain = [m](St_FourierPlan *plan) {
        const double theta = kPi / (static_cast<double>(plan->direction) * static_cast<double>(m));
        const double half = std::sin(0.5 * theta);
        return St_Chain{static_cast<float>(-2.0 * half * half), static_cast<float>(std::sin(theta)), 1.0f, 0.0f,
                        plan->twiddle.data() + (m - 1)};
    };
    auto step = [](St_Chain &c, int64_t k) {
        c.out[k] = St_ComplexF{c.wRe, c.wIm};
        const float nextRe = c.wRe + (c.wRe * c.wpRe - c.wIm * c.wpIm);
        const float nextIm = c.wIm + (c.wRe * c.wpIm + c.wIm * c.wpRe);
        c.wRe = nextRe;
        c.wIm = nextIm;
    };
    if (forward != nullptr && inverse != nullptr) {
        St_Chain f = chain(forward), i = chain(inverse);
        for (int64_t k = 0; k < m; ++k) {
            step(f, k);
            step(i, k);
        }
        return;
    }
    St_Chain c = chain(forward != nullptr ? forward : inverse);
    for (int64_t k = 0; k < m; ++k)
        step(c, k);
}

// A plan without its twiddle factors yet.
St_FourierPlan EmptyPlan(int64_t n, int direction)
{
    St_FourierPlan plan;
    plan.n = n;
    plan.direction = direction;
    if (n <= 0)
        return plan;
    // Bit reversal: the reversed index of 2r is that of r shifted down, of
    // 2r + 1 the same with the top bit set.
    plan.reversed.resize(static_cast<size_t>(n));
    uint32_t *reversed = plan.reversed.data();
    reversed[0] = 0;
    for (int64_t r = 1; r < n; ++r)
        reversed[r] = (reversed[r >> 1] >> 1) | ((r & 1) != 0 ? static_cast<uint32_t>(n >> 1) : 0u);
    plan.twiddle.resize(static_cast<size_t>(n - 1));
    return plan;
}

} // namespace

St_FourierPlan MakeFourierPlan(int64_t n, int direction)
{
    St_FourierPlan plan = EmptyPlan(n, direction);
    for (int64_t m = 1; m < n; m *= 2)
        SpanTwiddles(m, &plan, nullptr);
    return plan;
}

void MakeFourierPlans(int64_t n, St_FourierPlan &forward, St_FourierPlan &inverse)
{
    forward = EmptyPlan(n, 1);
    inverse.n = n;
    inverse.direction = -1;
    inverse.reversed = forward.reversed;
    inverse.twiddle.resize(forward.twiddle.size());
    for (int64_t m = 1; m < n; m *= 2)
        SpanTwiddles(m, &forward, &inverse);
}

std::shared_ptr<const St_FourierPlanPair> SharedFourierPlans(int64_t n)
{
    static std::mutex lock;
    static std::shared_ptr<const St_FourierPlanPair> last;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (last != nullptr && last->forward.n == n)
            return last;
    }
    auto made = std::make_shared<St_FourierPlanPair>();
    MakeFourierPlans(n, made->forward, made->inverse);
    const std::lock_guard<std::mutex> guard(lock);
    last = made;
    return made;
}

namespace {

// The spans from 4 on (n at least 4).
void LaterSpans(St_ComplexF *x, const St_FourierPlan &plan, EFourierPath path)
{
    const int64_t n = plan.n;
    const St_ComplexF *w = plan.twiddle.data();
    int64_t m = 4;
#if PLEXO_HAS_AVX2_FORMS
    if (path == EFourierPath::Avx2 && n % 8 == 0) {
        for (; 4 * m <= n; m *= 4)
            avx2::TwoSpans(x, n, m, w + m - 1, w + 2 * m - 1);
        if (m < n)
            avx2::Span(x, n, m, w + m - 1);
        return;
    }
#else
    (void)path;
#endif
    for (; 4 * m <= n; m *= 4)
        sse2::TwoSpans(x, n, m, w + m - 1, w + 2 * m - 1);
    if (m < n)
        sse2::Span(x, n, m, w + m - 1);
}

} // namespace

void FourierButterflies(St_ComplexF *x, const St_FourierPlan &plan, EFourierPath path)
{
    const int64_t n = plan.n;
    const St_ComplexF *w = plan.twiddle.data();
    if (n < 4) {
        if (n == 2)
            ButterflySpan(x, n, 1, w);
        return;
    }
#if PLEXO_HAS_AVX2_FORMS
    if (path == EFourierPath::Avx2 && n % 8 == 0)
        avx2::FirstSpans(x, n, w);
    else
        sse2::FirstSpans(x, n, w);
#else
    sse2::FirstSpans(x, n, w);
#endif
    LaterSpans(x, plan, path);
}

namespace {

// The forward transform of the n natural-order values re, im into x.
void ForwardOfSplit(const float *re, const float *im, St_ComplexF *x, const St_FourierPlan &plan, EFourierPath path)
{
#if PLEXO_HAS_AVX2_FORMS
    if (path == EFourierPath::Avx2 && plan.n % 32 == 0) {
        avx2::LoadFirstSpans(re, im, x, plan.reversed.data(), plan.n, plan.twiddle.data());
        return LaterSpans(x, plan, path);
    }
#endif
#if defined(__SSE2__)
    if (plan.n % 16 == 0) {
        sse2::LoadFirstSpans(re, im, x, plan.reversed.data(), plan.n, plan.twiddle.data());
        return LaterSpans(x, plan, path);
    }
#endif
    LoadReversed(re, im, x, plan.reversed.data(), plan.n, plan.n, path);
    FourierButterflies(x, plan, path);
}

// The inverse transform (plan) into x of the natural-order spectrum with each
// bin damped by its factor (given twice); the inverse's 1/n comes after the
// factor, as when the inverse scales its input.
void InverseOfTapered(const St_ComplexF *spectrum, const float *factor, St_ComplexF *x, const St_FourierPlan &plan,
                      EFourierPath path)
{
    const float scale = 1.0f / static_cast<float>(plan.n);
#if PLEXO_HAS_AVX2_FORMS
    if (path == EFourierPath::Avx2 && plan.n % 32 == 0) {
        avx2::ScaleFirstSpans(spectrum, factor, scale, x, plan.reversed.data(), plan.n, plan.twiddle.data());
        return LaterSpans(x, plan, path);
    }
#endif
#if defined(__SSE2__)
    if (plan.n % 16 == 0) {
        sse2::ScaleFirstSpans(spectrum, factor, scale, x, plan.reversed.data(), plan.n, plan.twiddle.data());
        return LaterSpans(x, plan, path);
    }
#endif
    ScaleReversed(spectrum, factor, scale, x, plan.reversed.data(), plan.n, path);
    FourierButterflies(x, plan, path);
}

} // namespace

void FourierTransform(St_ComplexF *x, const St_FourierPlan &plan, EFourierPath path)
{
    const int64_t n = plan.n;
    if (plan.direction == -1) {
        const float scale = 1.0f / static_cast<float>(n);
        for (int64_t i = 0; i < n; ++i) {
            x[i].re *= scale;
            x[i].im *= scale;
        }
    }
    const uint32_t *reversed = plan.reversed.data();
    for (int64_t r = 0; r < n; ++r) {
        const int64_t rr = reversed[r];
        if (r < rr)
            std::swap(x[r], x[rr]);
    }
    FourierButterflies(x, plan, path);
}

void FourierTransform(St_ComplexF *x, int64_t n, int direction)
{
    FourierTransform(x, MakeFourierPlan(n, direction), BestFourierPath());
}

void GaussianTaper(St_ComplexF *x, int64_t n, int64_t bandStart)
{
    ClWorkArray<float> factor;
    GaussianTaper(x, n, bandStart, factor);
}

void GaussianTaper(St_ComplexF *x, int64_t n, int64_t bandStart, ClWorkArray<float> &factor)
{
    const St_TaperBand band = TaperBand(n, bandStart);
    if (band.first >= band.end)
        return;
    const float *byDistance = FactorTable(band.maxDistance + 1, factor);
    for (int64_t i = band.first; i < band.end; ++i) {
        const int64_t d = TaperDistance(i, n, bandStart);
        const float f = byDistance[d < 0 ? -d : d];
        x[i].re *= f;
        x[i].im *= f;
    }
}

int32_t SmoothFastFFT(int32_t count, float *re, float *im, float fraction, float scale, int32_t mirror,
                      EFourierPath path)
{
    constexpr int32_t kBlock = 1024;
    if (re == nullptr || im == nullptr)
        return 0;
    if (count <= 9)
        return 1;
    const float third = 85.33333333333333f / scale;
    int64_t bandStart = TruncInt((1.0f - fraction) * 1024.0f * 0.5) - TruncInt(102.4f - third);
    if (fraction > 0.9f || bandStart < 50)
        bandStart = TruncInt(third * 0.5f);
    struct St_Plans {
        St_FourierPlan forward, inverse;
        St_Plans() { MakeFourierPlans(kBlock, forward, inverse); }
    };
    static const St_Plans plans;
    const St_FourierPlan &forward = plans.forward, &inverse = plans.inverse;

    // Between the transforms each bin is damped by its taper factor (1 outside
    // the band, which changes nothing) and then scaled by 1/n, as the inverse
    // transform scales its input; each factor is kept twice, for the real and
    // the imaginary part.
    ClWorkArray<float> taper(2 * kBlock), factor;
    TaperByBin(kBlock, bandStart, taper.data(), factor);

    // Each block is loaded before the block before it is written back, so it
    // reads the input in place, untouched: the block two before wrote up to
    // 128 scans past the start of the one before, and a last block of length
    // L > 128 with its mirrored tail of 1024 - L scans reaches back 1024 - 2 L
    // < 768 scans from its own start, which lies 896 past that one's start.
    ClWorkArray<St_ComplexF> spectrum(kBlock), smoothed(kBlock);
    ClWorkArray<float> lastRe(kBlock), lastIm(kBlock);
    St_ComplexF *s = spectrum.data();
    St_ComplexF *o = smoothed.data();
    // The forward transform of the block at p into the spectrum buffer.
    auto load = [&](int32_t p, bool last, int32_t length) {
        if (!last)
            return ForwardOfSplit(re + p, im + p, s, forward, path);
        for (int32_t k = 0; k < length; ++k) {
            lastRe[k] = re[p + k];
            lastIm[k] = im[p + k];
        }
        for (int32_t k = 0; length + k < kBlock; ++k) {
            const bool mirrored = mirror != 0 && k < count - 4;
            lastRe[length + k] = mirrored ? re[count - 1 - k] : 0.0f;
            lastIm[length + k] = mirrored ? im[count - 1 - k] : 0.0f;
        }
        ForwardOfSplit(lastRe.data(), lastIm.data(), s, forward, path);
    };
    int32_t p = 0;
    bool last = int64_t(p) + kBlock >= count;
    int32_t length = last ? count - p : kBlock;
    load(p, last, length);
    for (;;) {
        InverseOfTapered(s, taper.data(), o, inverse, path);
        const bool done = last;
        const int32_t written = p;
        const int32_t from = p == 0 ? 0 : 64, to = length;
        if (!done) {
            p += length - 128;
            last = int64_t(p) + kBlock >= count;
            length = last ? count - p : kBlock;
            load(p, last, length);
        }
        StoreSplit(o, re + written, im + written, from, to, path);
        if (done)
            break;
    }
    return 1;
}

} // namespace wavemill

using namespace wavemill;

extern "C" {

int32_t WAVEMILL_CALL FFTSmooth(int32_t count, float *re, float *im, float fraction, int32_t periodic)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        if (re == nullptr)
            return 0;
        if (count <= 0)
            return 1;
        int64_t n = 1;
        while (n < count)
            n *= 2;
        const int64_t bandStart = TruncInt((1.0f - fraction) * static_cast<float>(n) * 0.5);
        const std::shared_ptr<const St_FourierPlanPair> plans = SharedFourierPlans(n);
        const St_FourierPlan &forward = plans->forward, &inverse = plans->inverse;
        const EFourierPath path = BestFourierPath();
        // The padded trace goes straight to its bit-reversed places; between the
        // transforms each bin is damped by its taper factor (1 outside the band)
        // and then scaled by 1/n, as the inverse transform scales its input.
        ClWorkArray<St_ComplexF> spectrum(static_cast<size_t>(n)), smoothed(static_cast<size_t>(n));
        St_ComplexF *x = spectrum.data();
        St_ComplexF *o = smoothed.data();
        const uint32_t *reversed = forward.reversed.data();
        if (im != nullptr)
            LoadReversed(re, im, x, reversed, n, count, path);
        else
            for (int32_t i = 0; i < count; ++i)
                x[reversed[i]] = St_ComplexF{re[i], 0.0f};
        for (int64_t i = count; i < n; ++i)
            x[reversed[i]] = periodic ? x[reversed[i - count]] : St_ComplexF{0.0f, 0.0f};
        FourierButterflies(x, forward, path);
        ClWorkArray<float> taper(static_cast<size_t>(2 * n)), factor;
        TaperByBin(n, bandStart, taper.data(), factor);
        InverseOfTapered(x, taper.data(), o, inverse, path);
        if (im != nullptr)
            StoreSplit(o, re, im, 0, count, path);
        else
            for (int32_t i = 0; i < count; ++i)
                re[i] = o[i].re;
        return 1;
    });
}

int32_t WAVEMILL_CALL Smooth_FastFFT(int32_t count, float *re, float *im, float fraction, float scale,
                                     int32_t mirror)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        return SmoothFastFFT(count, re, im, fraction, scale, mirror, BestFourierPath());
    });
}

float WAVEMILL_CALL CalPeakSpace(float **channels, int32_t channelCount, int32_t unused, int32_t offset,
                                 int32_t length)
{
    return wavemill::GuardedExport(-1.0f, [&]() -> float {
        constexpr int kMaxTraces = 4;
        constexpr int kLowBin = 50;
        constexpr int kHighBin = 179;
        if (channels == nullptr || channelCount <= 0 || offset < 0 || length <= kHighBin + 1 ||
            (length & (length - 1)) != 0)
            return -1.0f;
        struct St_Record {
            float power;
            float ratio;
            int bin;
        };
        ClWorkArray<ClWorkArray<St_Record>> records(kMaxTraces);
        ClWorkArray<float> traceMax(kMaxTraces, 0.0f);
        ClWorkArray<St_ComplexF> buffer(static_cast<size_t>(length));
        const St_FourierPlan plan = MakeFourierPlan(length, 1);
        const EFourierPath path = BestFourierPath();
        ClWorkArray<float> power(kHighBin + 1, 0.0f);
        float globalMax = 0.0f;
        for (int t = 0; t < channelCount; ++t) {
            ClWorkArray<St_Record> &list = records[t];
            const float *trace = channels[t];
            for (int j = 0; j < length; ++j)
                buffer[plan.reversed[j]] = St_ComplexF{trace[offset + j], 0.0f};
            FourierButterflies(buffer.data(), plan, path);
            float largest = 0.0f;
            for (int k = kLowBin; k <= kHighBin; ++k) {
                power[k] = (buffer[k].re * buffer[k].re + buffer[k].im * buffer[k].im) * 1e-5f;
                largest = k == kLowBin ? power[k] : std::max(largest, power[k]);
            }
            traceMax[t] = largest;
            globalMax = std::max(globalMax, largest);
            for (int k = kLowBin + 1; k < kHighBin; ++k) {
                const float sharpness = 2.0f * power[k] - power[k - 1] - power[k + 1];
                if (power[k - 1] < power[k] && power[k + 1] < power[k] && power[k] > 0.5f * largest && sharpness > 0.0f)
                    list.push_back(St_Record{power[k], power[k] / sharpness, k});
            }
            std::stable_sort(list.begin(), list.end(),
                             [](const St_Record &a, const St_Record &b) { return a.ratio > b.ratio; });
        }
        float bestScore = 0.0f;
        int bestBin = 0;
        for (int t = 0; t < channelCount; ++t) {
            const ClWorkArray<St_Record> &list = records[t];
            if (list.empty() || !(list[0].power > 0.1f * globalMax))
                continue;
            const float score = list[0].power * list[0].ratio;
            if (score > bestScore) {
                bestScore = score;
                bestBin = list[0].bin;
            }
        }
        if (bestScore > 0.0f && bestBin > 0)
            return static_cast<float>(length) / static_cast<float>(bestBin);
        return -1.0f;
    });
}

} // extern "C"
