#include "wavemill/FourierSmooth.h"

#include "wavemill/Toolfuncs.h"
#include "wavemill/WorkArray.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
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

// The butterflies of one span m over every block of 2m elements. The vector
// form does the same operations in the same order, two k at a time.
void ButterflySpan(St_ComplexF *x, int64_t n, int64_t m, const St_ComplexF *w)
{
#if defined(__SSE2__)
    if (m % 2 == 0) {
        const __m128 negateRe = _mm_castsi128_ps(_mm_set_epi32(0, INT32_MIN, 0, INT32_MIN));
        for (int64_t block = 0; block < n; block += 2 * m) {
            float *a = reinterpret_cast<float *>(x + block);
            float *b = reinterpret_cast<float *>(x + block + m);
            const float *wk = reinterpret_cast<const float *>(w);
            for (int64_t k = 0; k < 2 * m; k += 4) {
                const __m128 wv = _mm_loadu_ps(wk + k);
                const __m128 bv = _mm_loadu_ps(b + k);
                const __m128 av = _mm_loadu_ps(a + k);
                const __m128 wRe = _mm_shuffle_ps(wv, wv, _MM_SHUFFLE(2, 2, 0, 0));
                const __m128 wIm = _mm_shuffle_ps(wv, wv, _MM_SHUFFLE(3, 3, 1, 1));
                const __m128 bSwapped = _mm_shuffle_ps(bv, bv, _MM_SHUFFLE(2, 3, 0, 1));
                // (wRe bRe - wIm bIm, wRe bIm + wIm bRe) for both k.
                const __m128 t =
                    _mm_add_ps(_mm_mul_ps(wRe, bv), _mm_xor_ps(_mm_mul_ps(wIm, bSwapped), negateRe));
                _mm_storeu_ps(b + k, _mm_sub_ps(av, t));
                _mm_storeu_ps(a + k, _mm_add_ps(av, t));
            }
        }
        return;
    }
    if (m == 1 && n % 4 == 0) {
        // Two blocks of two at a time: the pairs (a0, b0) and (a1, b1).
        const __m128 negateRe = _mm_castsi128_ps(_mm_set_epi32(0, INT32_MIN, 0, INT32_MIN));
        const __m128 wRe = _mm_set1_ps(w[0].re), wIm = _mm_set1_ps(w[0].im);
        for (int64_t block = 0; block < n; block += 4) {
            float *p = reinterpret_cast<float *>(x + block);
            const __m128 first = _mm_loadu_ps(p), second = _mm_loadu_ps(p + 4);
            const __m128 av = _mm_shuffle_ps(first, second, _MM_SHUFFLE(1, 0, 1, 0));
            const __m128 bv = _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 2, 3, 2));
            const __m128 bSwapped = _mm_shuffle_ps(bv, bv, _MM_SHUFFLE(2, 3, 0, 1));
            const __m128 t = _mm_add_ps(_mm_mul_ps(wRe, bv), _mm_xor_ps(_mm_mul_ps(wIm, bSwapped), negateRe));
            const __m128 sum = _mm_add_ps(av, t), difference = _mm_sub_ps(av, t);
            _mm_storeu_ps(p, _mm_shuffle_ps(sum, difference, _MM_SHUFFLE(1, 0, 1, 0)));
            _mm_storeu_ps(p + 4, _mm_shuffle_ps(sum, difference, _MM_SHUFFLE(3, 2, 3, 2)));
        }
        return;
    }
#endif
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

} // namespace

void FourierTransform(St_ComplexF *x, int64_t n, int direction)
{
    if (direction == -1) {
        const float scale = 1.0f / static_cast<float>(n);
        for (int64_t i = 0; i < n; ++i) {
            x[i].re *= scale;
            x[i].im *= scale;
        }
    }
    // Bit-reversal permutation: rr runs through the reversed indices by a
    // reversed increment.
    for (int64_t r = 0, rr = 0; r < n; ++r) {
        if (r < rr)
            std::swap(x[r], x[rr]);
        int64_t bit = n >> 1;
        while (bit > 0 && (rr & bit) != 0) {
            rr ^= bit;
            bit >>= 1;
        }
        rr |= bit;
    }
    constexpr double kPi = 3.14159265358979;
    // The twiddle factors of a span come from the recurrence w <- w + w * wp;
    // they are kept for the span so that the butterflies run block by block.
    std::vector<St_ComplexF> twiddle(static_cast<size_t>(std::max<int64_t>(n / 2, 1)));
    for (int64_t m = 1; m < n; m *= 2) {
        const double theta = kPi / (static_cast<double>(direction) * static_cast<double>(m));
        const double half = std::sin(0.5 * theta);
        const float wpRe = static_cast<float>(-2.0 * half * half);
        const float wpIm = static_cast<float>(std::sin(theta));
        float wRe = 1.0f;
        float wIm = 0.0f;
        for (int64_t k = 0; k < m; ++k) {
            twiddle[static_cast<size_t>(k)] = St_ComplexF{wRe, wIm};
            const float nextRe = wRe + (wRe * wpRe - wIm * wpIm);
            const float nextIm = wIm + (wRe * wpIm + wIm * wpRe);
            wRe = nextRe;
            wIm = nextIm;
        }
        ButterflySpan(x, n, m, twiddle.data());
    }
}

void GaussianTaper(St_ComplexF *x, int64_t n, int64_t bandStart)
{
    ClWorkArray<float> factor;
    GaussianTaper(x, n, bandStart, factor);
}

void GaussianTaper(St_ComplexF *x, int64_t n, int64_t bandStart, ClWorkArray<float> &factor)
{
    const int64_t first = std::max<int64_t>(bandStart, 0);
    const int64_t end = std::min<int64_t>(n - bandStart, n);
    if (first >= end)
        return;
    // The factor depends on the distance only; each distance is computed once.
    auto factorAt = [&](int64_t dist) {
        const int64_t d = dist < 0 ? -dist : dist;
        if (d >= factor.Count()) {
            const int64_t from = factor.Count();
            factor.resize(static_cast<size_t>(d + 1));
            for (int64_t k = from; k <= d; ++k)
                factor[k] = static_cast<float>(std::exp(-static_cast<double>(k) * static_cast<double>(k) * 2.5e-5));
        }
        return factor[d];
    };
    for (int64_t i = first; i < end; ++i) {
        int64_t dist;
        if (i < n / 2)
            dist = i - bandStart;
        else if (i > n / 2)
            dist = n - bandStart - i;
        else
            dist = n / 2 - 1 - bandStart;
        const float f = factorAt(dist);
        x[i].re *= f;
        x[i].im *= f;
    }
}

} // namespace wavemill

using namespace wavemill;

extern "C" {

int32_t WAVEMILL_CALL FFTSmooth(int32_t count, float *re, float *im, float fraction, int32_t periodic)
{
    if (re == nullptr)
        return 0;
    if (count <= 0)
        return 1;
    int64_t n = 1;
    while (n < count)
        n *= 2;
    const int64_t bandStart = TruncInt((1.0f - fraction) * static_cast<float>(n) * 0.5);
    ClWorkArray<St_ComplexF> buffer(static_cast<size_t>(n));
    for (int32_t i = 0; i < count; ++i)
        buffer[i] = St_ComplexF{re[i], im != nullptr ? im[i] : 0.0f};
    for (int64_t i = count; i < n; ++i)
        buffer[i] = periodic ? buffer[i - count] : St_ComplexF{0.0f, 0.0f};
    FourierTransform(buffer.data(), n, 1);
    GaussianTaper(buffer.data(), n, bandStart);
    FourierTransform(buffer.data(), n, -1);
    for (int32_t i = 0; i < count; ++i) {
        re[i] = buffer[i].re;
        if (im != nullptr)
            im[i] = buffer[i].im;
    }
    return 1;
}

int32_t WAVEMILL_CALL Smooth_FastFFT(int32_t count, float *re, float *im, float fraction, float scale,
                                     int32_t mirror)
{
    constexpr int32_t kBlock = 1024;
    if (re == nullptr || im == nullptr)
        return 0;
    if (count <= 9)
        return 1;
    const ClWorkArray<float> inRe(re, re + count);
    const ClWorkArray<float> inIm(im, im + count);
    const float third = 85.33333333333333f / scale;
    int64_t bandStart = TruncInt((1.0f - fraction) * 1024.0f * 0.5) - TruncInt(102.4f - third);
    if (fraction > 0.9f || bandStart < 50)
        bandStart = TruncInt(third * 0.5f);
    ClWorkArray<St_ComplexF> buffer(kBlock);
    ClWorkArray<float> factor;
    int32_t p = 0;
    for (;;) {
        const bool last = int64_t(p) + kBlock >= count;
        const int32_t length = last ? count - p : kBlock;
        for (int32_t k = 0; k < length; ++k)
            buffer[k] = St_ComplexF{inRe[p + k], inIm[p + k]};
        for (int32_t k = 0; length + k < kBlock; ++k) {
            if (mirror != 0 && k < count - 4)
                buffer[length + k] = St_ComplexF{inRe[count - 1 - k], inIm[count - 1 - k]};
            else
                buffer[length + k] = St_ComplexF{0.0f, 0.0f};
        }
        FourierTransform(buffer.data(), kBlock, 1);
        GaussianTaper(buffer.data(), kBlock, bandStart, factor);
        FourierTransform(buffer.data(), kBlock, -1);
        for (int32_t k = p == 0 ? 0 : 64; k < length; ++k) {
            re[p + k] = buffer[k].re;
            im[p + k] = buffer[k].im;
        }
        if (last)
            break;
        p += length - 128;
    }
    return 1;
}

float WAVEMILL_CALL CalPeakSpace(float **channels, int32_t channelCount, int32_t unused, int32_t offset,
                                 int32_t length)
{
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
    ClWorkArray<float> power(kHighBin + 1, 0.0f);
    float globalMax = 0.0f;
    for (int t = 0; t < channelCount; ++t) {
        ClWorkArray<St_Record> &list = records[t];
        const float *trace = channels[t];
        for (int j = 0; j < length; ++j)
            buffer[j] = St_ComplexF{trace[offset + j], 0.0f};
        FourierTransform(buffer.data(), length, 1);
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
}

} // extern "C"
