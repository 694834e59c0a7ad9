/*
 * Selects quantiles and largest values from sample arrays, and fits polynomials, a fixed-rate
 * exponential and a Gaussian by least squares. Quantiles go through a quadratic rank count for
 * short segments or a radix select on integer keys for longer ones, with a standard selection on a
 * copy as the fallback. The polynomial and Gaussian fits meet in one routine that builds normal
 * equations and hands them to a chosen solver, and the cubic fit may run it twice to drop
 * outliers. The exported functions at the end run their bodies inside GuardedExport, since the
 * helpers can throw.
 */
#include "wavemill/Toolfuncs.h"

#include "wavemill/Matrix.h"
#include "platform/cpu/WideVectors.h"
#include "wavemill/ExportGuard.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wavemill {

bool ProcessorHasAvx2()
{
    // A function-local static is initialised once, even with several threads arriving together, so
    // the detection does not repeat on later calls.
    static const bool has = DetectWideVectors();
    return has;
}

namespace {

// Index trunc(length * q) of a segment of the given length, checked.
template <class T>
T QuantileOf(ClWorkArray<T> &work, int length, float q)
{
    // The product is taken in float before truncation: length 10 with q 0.25 gives 2.5 and so
    // index 2. With q = 1 the index equals length, which is outside the segment and throws below.
    const int32_t at = TruncInt(static_cast<float>(length) * q);
    if (at < 0 || at >= work.Count())
        throw std::out_of_range("vector");
    // Only the element at this position is guaranteed to be in its sorted place afterwards. The
    // work array is reordered, so callers pass a copy.
    std::nth_element(work.begin(), work.begin() + at, work.end());
    return work[at];
}

// The element of rank at (0-based) of v[0 .. count-1], none of them NaN:
// the one with fewer than at + 1 smaller and more than at not larger values.
float RankSelect(const float *v, int count, int at)
{
    // Duplicates share a span of ranks. In {3, 1, 3} the value 3 has one smaller and three not
    // larger values, so it answers for ranks 1 and 2. The cost grows with the square of count,
    // hence the use for short segments only.
    for (int i = 0; i < count; ++i) {
        int less = 0, notLarger = 0;
        for (int j = 0; j < count; ++j) {
            less += v[j] < v[i];
            notLarger += v[j] <= v[i];
        }
        if (less <= at && at < notLarger)
            return v[i];
    }
    return v[0]; // not reached without NaN
}

// Order-preserving keys of the bit patterns of floats, and back.
inline uint32_t KeyOf(float f)
{
    // Negative values have every bit flipped, the others only the sign bit.
    const uint32_t u = std::bit_cast<uint32_t>(f);
    // The arithmetic shift spreads the sign bit into all ones or all zeros. So 1.0f (0x3F800000)
    // becomes 0xBF800000 and -1.0f (0xBF800000) becomes 0x407FFFFF, which compare correctly as
    // unsigned numbers. Negative zero lands at 0x7FFFFFFF, directly below positive zero at
    // 0x80000000.
    const uint32_t negative = static_cast<uint32_t>(std::bit_cast<int32_t>(u) >> 31);
    return u ^ (negative | 0x80000000u);
}

#if defined(__SSE2__)
// Must give the same keys as KeyOf lane by lane, because RadixSelect mixes both within one
// segment.
inline __m128i KeysOf4(const float *v)
{
    const __m128i u = _mm_castps_si128(_mm_loadu_ps(v));
    return _mm_xor_si128(u, _mm_or_si128(_mm_srai_epi32(u, 31), _mm_set1_epi32(static_cast<int32_t>(0x80000000u))));
}
#endif

inline float FloatOfKey(uint32_t key)
{
    // A set top bit marks a value that was not negative, so clearing it is enough; the other keys
    // had every bit flipped and are flipped back.
    return std::bit_cast<float>((key & 0x80000000u) != 0 ? key & 0x7FFFFFFFu : ~key);
}

// The key of rank `rank` of keys[0 .. count-1], which agree above bit
// shift + bits: digit by digit down to bit 0, the keys that keep matching moved
// to the front after each digit.
uint32_t SelectKey(uint32_t *keys, size_t count, int rank, int shift, int bits)
{
    // Needs rank < count and at most 11 bits per digit, the size of the histogram. Starting at
    // shift 10 with 11 bits, the first pass reads bits 10 to 20 and the second bits 0 to 9.
    while (true) {
        // A few keys are settled by direct counting, which is cheaper than clearing and scanning a
        // histogram. The comparison covers whole keys, so it is valid at any digit.
        if (count <= 16) {
            for (size_t i = 0; i < count; ++i) {
                int less = 0, notLarger = 0;
                for (size_t j = 0; j < count; ++j) {
                    less += keys[j] < keys[i];
                    notLarger += keys[j] <= keys[i];
                }
                if (less <= rank && rank < notLarger)
                    return keys[i];
            }
        }
        const uint32_t digitMask = (1u << bits) - 1u;
        int32_t histogram[2048] = {};
        for (size_t i = 0; i < count; ++i)
            ++histogram[(keys[i] >> shift) & digitMask];
        uint32_t digit = 0;
        // Skipping the lower digits leaves rank relative to the keys of the chosen digit. With
        // counts 2, 0, 5 and rank 3, digit 2 is chosen and rank becomes 1.
        while (rank >= histogram[digit])
            rank -= histogram[digit++];
        size_t kept = 0;
        for (size_t j = 0; j < count; ++j) {
            const uint32_t key = keys[j];
            // The key is written unconditionally and kept moves on only for a match, which avoids
            // a branch. Since kept never exceeds j, no unread key is overwritten.
            keys[kept] = key;
            kept += ((key >> shift) & digitMask) == digit;
        }
        count = kept;
        // After the digit at bit 0 the remaining keys agree in every bit, so the first one is the
        // answer.
        if (shift == 0)
            return keys[0];
        bits = std::min(shift, 11);
        // The next digit ends right where this one began; near bit 0 it is narrowed to the bits
        // that are left.
        shift -= bits;
    }
}

// The element of rank at of v[0 .. count-1] by a radix select on the keys:
// the top 11 bits counted straight from the values, then only the keys of the
// bucket that holds the rank copied out. False when a value is NaN (the
// buckets at both ends of the key range hold NaN and the infinities, so only
// those send the values through a NaN check).
bool RadixSelect(const float *v, int count, int at, float &result)
{
    constexpr int kTopShift = 21;
    constexpr int kBuckets = 1 << (32 - kTopShift);
    // Four histograms, so that runs of one bucket do not wait on each other's
    // increments; 16-bit counts while the segment is short enough for them.
    std::unique_ptr<int32_t[]> counts(new int32_t[kBuckets]);
    int32_t *total = counts.get();
    // Generic over the counter type, so the 16-bit and 32-bit tables share one body. It ends by
    // merging the four tables into total, which is uninitialised until then.
    auto count4 = [&](auto *table) {
        int i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= count; i += 4) {
            alignas(16) uint32_t top[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(top), _mm_srli_epi32(KeysOf4(v + i), kTopShift));
            ++table[top[0]];
            ++table[kBuckets + top[1]];
            ++table[2 * kBuckets + top[2]];
            ++table[3 * kBuckets + top[3]];
        }
#endif
        for (; i < count; ++i)
            ++table[KeyOf(v[i]) >> kTopShift];
        for (int b = 0; b < kBuckets; ++b)
            total[b] = static_cast<int32_t>(table[b]) + static_cast<int32_t>(table[kBuckets + b]) +
                       static_cast<int32_t>(table[2 * kBuckets + b]) + static_cast<int32_t>(table[3 * kBuckets + b]);
    };
    // Even if every value falls into one counter, it reaches at most 65535, which 16 bits still
    // hold.
    if (count < 65536) {
        std::unique_ptr<uint16_t[]> tables(new uint16_t[4 * kBuckets]());
        count4(tables.get());
    } else {
        std::unique_ptr<int32_t[]> tables(new int32_t[4 * kBuckets]());
        count4(tables.get());
    }
    // A bucket number consists of the sign, the 8 exponent bits and 2 mantissa bits, so each
    // exponent fills four buckets. Positive infinity has key 0xFF800000, bucket 2044, and negative
    // infinity has key 0x007FFFFF, bucket 3; NaN lies in the same four buckets at either end.
    int edge = 0;
    for (int b = 0; b < 4; ++b)
        edge += total[b] + total[kBuckets - 1 - b];
    if (edge != 0) {
        bool nan = false;
        for (int k = 0; k < count; ++k)
            nan |= v[k] != v[k];
        if (nan)
            return false;
    }
    int rank = at;
    uint32_t bucket = 0;
    // Terminates because at is below count, which the caller has checked. Afterwards rank counts
    // within the bucket.
    while (rank >= total[bucket])
        rank -= total[bucket++];
    const size_t inBucket = static_cast<size_t>(total[bucket]);
    // One spare element, because the scalar loop below writes each key before it knows whether it
    // matches, and so may write just past the last one kept.
    std::unique_ptr<uint32_t[]> keys(new uint32_t[inBucket + 1]);
    size_t kept = 0;
    int k = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(static_cast<int32_t>(bucket));
    for (; k + 4 <= count; k += 4) {
        const __m128i key = KeysOf4(v + k);
        unsigned match = static_cast<unsigned>(
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_srli_epi32(key, kTopShift), wanted))));
        if (match == 0)
            continue;
        alignas(16) uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes), key);
        // Each set bit is a matching lane; match &= match - 1 clears the lowest one, so the lanes
        // are taken in order.
        for (; match != 0; match &= match - 1)
            keys[kept++] = lanes[std::countr_zero(match)];
    }
#endif
    for (; k < count; ++k) {
        const uint32_t key = KeyOf(v[k]);
        keys[kept] = key;
        kept += (key >> kTopShift) == bucket;
    }
    // The top 11 bits are already equal in all kept keys, so the search continues with the 11 bits
    // starting at bit 10.
    result = FloatOfKey(SelectKey(keys.get(), kept, rank, 10, 11));
    return true;
}

} // namespace

float SegmentQuantile(const float *trace, int start, int length, float q)
{
    // Without NaN the value of a rank is unique up to the sign of a zero, so
    // a selection of its own is used unless the result is zero; otherwise the
    // standard selection decides, as always.
    const int32_t at = TruncInt(static_cast<float>(length) * q);
    // An index outside the segment skips the fast paths and reaches QuantileOf, which throws.
    if (length > 0 && at >= 0 && at < length) {
        const float *v = trace + start;
        if (length <= 64) {
            bool nan = false;
            for (int i = 0; i < length; ++i)
                nan |= v[i] != v[i];
            if (!nan) {
                const float value = RankSelect(v, length, at);
                // The two zeros compare equal as floats but have different keys, so the fast
                // selections could return a zero of another sign than nth_element would.
                if (value != 0.0f)
                    return value;
            }
        } else {
            float value = 0.0f;
            if (RadixSelect(v, length, at, value) && value != 0.0f)
                return value;
        }
    }
    // A negative length becomes an empty copy, for which every index is out of range. The copy
    // also keeps the caller's trace in its order.
    ClWorkArray<float> work(trace + start, trace + start + std::max(length, 0));
    return QuantileOf(work, length, q);
}

int32_t SegmentQuantileInt(const int32_t *values, int start, int length, float q)
{
    ClWorkArray<int32_t> work(values + start, values + start + std::max(length, 0));
    return QuantileOf(work, length, q);
}

ClWorkArray<int32_t> SelectLargestIndices(const float *values, int count, int k)
{
    ClWorkArray<int32_t> positions;
    if (k <= 0)
        return positions;
    if (k > count)
        throw std::out_of_range("vector");
    ClWorkArray<St_FloatIndexSort> pairs(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        pairs[i] = St_FloatIndexSort{i, values[i]};
    // NaN orders below every number, so the ordering stays strict and weak.
    auto key = [](float v) { return v != v ? -std::numeric_limits<float>::infinity() : v; };
    // Leaves the k largest in the last k places, in no particular order. For k equal to count the
    // middle iterator is the end and every pair is taken. Among values tied at the boundary, which
    // index gets in is not specified.
    std::nth_element(pairs.begin(), pairs.begin() + (count - k), pairs.end(),
                     [&](const St_FloatIndexSort &a, const St_FloatIndexSort &b) {
                         return key(a.value) < key(b.value);
                     });
    positions.reserve(static_cast<size_t>(k));
    for (int i = count - k; i < count; ++i)
        positions.push_back(pairs[i].index);
    // Sorting restores ascending positions: {5, 1, 4} with k = 2 gives 0 and 2.
    std::sort(positions.begin(), positions.end());
    return positions;
}

// Works in place: both a and b are overwritten, so a caller that still needs the system must keep
// a copy.
bool GaussElimSolve(double **a, double *b, double *x, int n)
{
    for (int i = 0; i < n; ++i) {
        int pivot = -1;
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(a[j][i]) > std::fabs(a[i][i]))
                pivot = j;
        if (pivot >= 0) {
            // Columns left of i are not read again, so they need no swap.
            for (int k = i; k < n; ++k)
                std::swap(a[i][k], a[pivot][k]);
            std::swap(b[i], b[pivot]);
        }
        for (int j = i + 1; j < n; ++j) {
            // Such an entry counts as already eliminated, which also keeps the division below away
            // from zero.
            if (std::fabs(a[j][i]) < 1e-15)
                continue;
            // Row j is scaled up to row i and then reduced by it. For 2x + y = 3 and x + 3y = 5, f
            // is 2 and the second row becomes 5y = 7, giving y = 1.4 and x = 0.8. Column i itself
            // is not cleared, because back substitution reads only the upper triangle.
            const double f = a[i][i] / a[j][i];
            for (int k = i + 1; k < n; ++k)
                a[j][k] = a[j][k] * f - a[i][k];
            b[j] = b[j] * f - b[i];
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (int k = i + 1; k < n; ++k)
            sum -= a[i][k] * x[k];
        // On a zero pivot the elements of x after i have already been written, so x is unusable
        // after a false return.
        if (a[i][i] == 0.0)
            return false;
        x[i] = sum / a[i][i];
    }
    return true;
}

bool GaussSeidelSolve(double **a, double *b, double *x, int n)
{
    constexpr int kSweepLimit = 1000001;
    for (int i = 0; i < n; ++i)
        if (a[i][i] == 0.0)
            return false;
    // The starting guess is 100, 1, 0.01, 0.0001, shrinking with the power that each coefficient
    // belongs to.
    for (int i = 0; i < n; ++i)
        x[i] = i == 0 ? 100.0 : x[i - 1] * 0.01;
    double largest = 0.0;
    int sweeps = 0;
    do {
        largest = 0.0;
        for (int j = 0; j < n; ++j) {
            double sum = b[j];
            for (int k = 0; k < n; ++k)
                if (k != j)
                    sum -= a[j][k] * x[k];
            const double e = sum / a[j][j];
            const double change = std::fabs(e - x[j]);
            if (change > largest)
                largest = change;
            // Stored at once, so later rows of the same sweep already use the new value.
            // Convergence means that no unknown moved by 1e-7 or more in a whole sweep.
            x[j] = e;
        }
        ++sweeps;
    } while (largest >= 1e-7 && sweeps < kSweepLimit);
    return largest < 1e-7;
}

namespace {

template <class X>
int PolyFit(const X *x, const X *y, int count, double *coefficients, int solver, int degree)
{
    if (degree < 1 || degree > 3 || count < degree + 2)
        return 0;
    const int order = degree + 1;
    // Power sums of x up to exponent 2 * degree, seven for a cubic; t holds the sums of x^m * y.
    double s[7] = {};
    double t[4] = {};
    for (int i = 0; i < count; ++i) {
        // Converted before multiplying, so the integer overload cannot overflow in the powers.
        const double xi = static_cast<double>(x[i]);
        const double yi = static_cast<double>(y[i]);
        double power = 1.0;
        for (int m = 0; m <= 2 * degree; ++m) {
            s[m] += power;
            if (m <= degree)
                t[m] += power * yi;
            power *= xi;
        }
    }
    ClMatrix<double> normal(order, order);
    double b[4];
    for (int r = 0; r < order; ++r) {
        // Entry (r, c) depends only on r + c. For x = 0, 1, 2 and y = 1, 3, 5 the rows are 3 3 | 9
        // and 3 5 | 13, which solve to 1 + 2x.
        for (int c = 0; c < order; ++c)
            normal.At(r, c) = s[r + c];
        b[r] = t[r];
    }
    double **rows = normal.GetData();
    // Each equation is divided by its first element; a row whose first element
    // is 0 (x symmetric about 0) is already in a usable form and stays as it is.
    for (int r = 0; r < order; ++r) {
        const double first = rows[r][0];
        if (first == 0.0)
            continue;
        b[r] /= first;
        for (int c = degree; c >= 0; --c)
            rows[r][c] /= first;
    }
    // Solved into a local array, so the caller's coefficients stay untouched on every failure
    // path.
    double solution[4];
    // Solver 0 selects elimination; any other value selects Gauss-Seidel.
    if (solver == 0) {
        if (!GaussElimSolve(rows, b, solution, order))
            return 0;
    } else if (!GaussSeidelSolve(rows, b, solution, order)) {
        return 0;
    }
    // Neither solver tests for this itself. In Gauss-Seidel a NaN change compares false and does
    // not raise largest, so the sweep can end as if converged.
    for (int r = 0; r < order; ++r)
        if (!std::isfinite(solution[r]))
            return 0;
    for (int r = 0; r < order; ++r)
        coefficients[r] = solution[r];
    return 1;
}

} // namespace

int PolyFitCore(const double *x, const double *y, int count, double *coefficients, int solver, int degree)
{
    return PolyFit(x, y, count, coefficients, solver, degree);
}

int PolyFitCore(const int32_t *x, const int32_t *y, int count, double *coefficients, int solver, int degree)
{
    return PolyFit(x, y, count, coefficients, solver, degree);
}

} // namespace wavemill

using namespace wavemill;

extern "C" {

int32_t WAVEMILL_CALL SelectBestData(const float *values, int32_t count, int32_t *indices, int32_t wanted)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        // A negative wanted is returned unchanged, and indices is not written.
        if (wanted <= 0)
            return wanted;
        const ClWorkArray<int32_t> positions = SelectLargestIndices(values, count, wanted);
        // Runs only after the selection has succeeded, so a wanted above count leaves indices
        // unwritten. The caller provides room for wanted entries.
        std::copy(positions.begin(), positions.end(), indices);
        return wanted;
    });
}

int32_t WAVEMILL_CALL LineFit_Float(const double *x, const double *y, int32_t count, double *coefficients,
                                    int32_t solver)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        return PolyFitCore(x, y, count, coefficients, solver, 1);
    });
}

int32_t WAVEMILL_CALL LineFit2(const double *x, const double *y, int32_t count, double *coefficients,
                               int32_t solver)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        // The result is dropped: 1 is returned even when there are fewer than three points, and
        // the coefficients then keep what the caller had in them.
        PolyFitCore(x, y, count, coefficients, solver, 1);
        return 1;
    });
}

int32_t WAVEMILL_CALL QuadraticFit_Float(const double *x, const double *y, int32_t count, double *coefficients,
                                         int32_t solver)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        return PolyFitCore(x, y, count, coefficients, solver, 2);
    });
}

int32_t WAVEMILL_CALL QuadraticFit_Int(const int32_t *x, const int32_t *y, int32_t count, double *coefficients,
                                       int32_t solver)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        return PolyFitCore(x, y, count, coefficients, solver, 2);
    });
}

int32_t WAVEMILL_CALL CubeFit(const double *x, const double *y, int32_t count, double *coefficients,
                              int32_t solver)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        // Success implies at least five points, which the extremes and the mean below rely on.
        if (PolyFitCore(x, y, count, coefficients, solver, 3) == 0)
            return 0;
        const double lowest = *std::min_element(y, y + count);
        const double highest = *std::max_element(y, y + count);
        const double range = highest - lowest;
        if (range < 0.00001)
            return 1;
        ClWorkArray<double> residual(static_cast<size_t>(count));
        double mean = 0.0;
        double largest = 0.0;
        for (int i = 0; i < count; ++i) {
            const double xi = x[i];
            const double fitted =
                coefficients[0] + coefficients[1] * xi + coefficients[2] * xi * xi + coefficients[3] * xi * xi * xi;
            // Residuals are fractions of the range of y, so the thresholds below do not depend on
            // its scale.
            residual[i] = std::fabs(y[i] - fitted) / range;
            mean += residual[i];
            largest = std::max(largest, residual[i]);
        }
        mean /= count;
        // Keeps the first fit when its worst residual is small or hardly above the mean. The first
        // test also protects the division: once largest is at least 0.03, mean is above zero.
        if (largest < 0.03 || largest / mean - 1.0 < 0.1)
            return 1;
        // The cut lies two thirds of the way from mean to largest: 0.02 and 0.08 give 0.06. With
        // 0.05 and 0.5 it would be 0.35, and the cap lowers it to 0.1.
        double cut = mean + 2.0 * (largest - mean) / 3.0;
        if (mean < 0.1 && cut > 0.1)
            cut = 0.1;
        ClWorkArray<double> keptX;
        ClWorkArray<double> keptY;
        for (int i = 0; i < count; ++i) {
            if (residual[i] < cut) {
                keptX.push_back(x[i]);
                keptY.push_back(y[i]);
            }
        }
        // If fewer than five points survive or the refit fails, this returns 0 while coefficients
        // still hold the first fit.
        return PolyFitCore(keptX.data(), keptY.data(), keptX.Count(), coefficients, solver, 3);
    });
}

int32_t WAVEMILL_CALL ExpFit(const double *x, const double *y, int32_t count, double *result)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        if (count < 3)
            return -1;
        // The rate is fixed, so y = b * exp(rate * x) + a is linear in b and a and needs no
        // iteration. The sums are kept in float; a wider type would change the results.
        const float rate = -0.0015f;
        float n = 0.0f, sumO = 0.0f, sumO2 = 0.0f, sumY = 0.0f, sumOY = 0.0f;
        for (int i = 0; i < count; ++i) {
            const float o = static_cast<float>(std::exp(static_cast<double>(rate) * x[i]));
            const float yi = static_cast<float>(y[i]);
            n += 1.0f;
            sumO += o;
            sumO2 += o * o;
            sumY += yi;
            sumOY += o * yi;
        }
        const float det = n * sumO2 - sumO * sumO;
        // The determinant vanishes when all x are equal, for example 3 * 3 - 3 * 3 for three
        // points at x = 0. The result array is left untouched here and for too few points.
        if (std::fabs(det) < 1e-10f)
            return 0;
        const float a = (sumY * sumO2 - sumOY * sumO) / det;
        const float b = (n * sumOY - sumY * sumO) / det;
        result[0] = b;
        result[1] = rate;
        result[2] = a;
        return 1;
    });
}

int32_t WAVEMILL_CALL GaussFit_Float(const double *x, const double *y, int32_t count, double *parameters,
                                     double unused1, double unused2)
{
    return wavemill::GuardedExport(int32_t(-1), [&]() -> int32_t {
        // The centre is an input and is not fitted, so the caller must set parameters[0]
        // beforehand.
        const double centre = parameters[0];
        ClWorkArray<double> u;
        ClWorkArray<double> v;
        for (int i = 0; i < count; ++i) {
            // With u = (x - centre)^2, the logarithm of a Gaussian is the line ln y = a + b * u.
            // The threshold keeps the logarithm defined and drops the faint tails.
            if (y[i] > 0.001) {
                u.push_back((x[i] - centre) * (x[i] - centre));
                v.push_back(std::log(y[i]));
            }
        }
        double line[2];
        if (PolyFitCore(u.data(), v.data(), u.Count(), line, 0, 1) == 0)
            return -1;
        const double a = line[0];
        const double b = line[1];
        // Limits the height exp(a) to about 49000 and requires a falling line, so the root below
        // is real. A slope smaller than 0.0001 would mean a sigma above about 70.7.
        if (a > 10.8 || b > 0.0 || std::fabs(b) < 0.0001)
            return -1;
        // Follows from b = -1 / (2 * sigma^2): a slope of -0.02 gives sigma 5. The parameters are
        // written only after this last check, so a failed fit leaves them as they were.
        const double sigma = std::sqrt(-1.0 / (2.0 * b));
        if (sigma < 1.0)
            return -1;
        parameters[0] = centre;
        parameters[1] = sigma;
        parameters[2] = std::exp(a);
        return 1;
    });
}

} // extern "C"
