#include "wavemill/Toolfuncs.h"

#include "model/base/Matrix.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace wavemill {

namespace {

// Index trunc(length * q) of a segment of the given length, checked.
template <class T>
T QuantileOf(ClWorkArray<T> &work, int length, float q)
{
    const int32_t at = TruncInt(static_cast<float>(length) * q);
    if (at < 0 || at >= work.Count())
        throw std::out_of_range("vector");
    std::nth_element(work.begin(), work.begin() + at, work.end());
    return work[at];
}

// The element of rank at (0-based) of v[0 .. count-1], none of them NaN:
// the one with fewer than at + 1 smaller and more than at not larger values.
float RankSelect(const float *v, int count, int at)
{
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

// The same by a radix select on order-preserving keys of the bit patterns.
float RadixSelect(const float *v, int count, int at)
{
    auto keyOf = [](float f) {
        const uint32_t u = std::bit_cast<uint32_t>(f);
        return (u & 0x80000000u) != 0 ? ~u : u | 0x80000000u;
    };
    std::vector<uint32_t> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        keys[static_cast<size_t>(i)] = keyOf(v[i]);
    // Digit by digit from the top; after each the keys that still match the
    // prefix are moved to the front.
    uint32_t prefix = 0, mask = 0;
    size_t left = keys.size();
    int rank = at;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Four partial histograms, so that runs of one digit do not wait on
        // each other's increments.
        int partial[4][256] = {};
        size_t i = 0;
        for (; i + 4 <= left; i += 4)
            for (int h = 0; h < 4; ++h)
                ++partial[h][(keys[i + size_t(h)] >> shift) & 0xFFu];
        for (; i < left; ++i)
            ++partial[0][(keys[i] >> shift) & 0xFFu];
        int histogram[256];
        for (int b = 0; b < 256; ++b)
            histogram[b] = partial[0][b] + partial[1][b] + partial[2][b] + partial[3][b];
        uint32_t digit = 0;
        while (rank >= histogram[digit])
            rank -= histogram[digit++];
        prefix |= digit << shift;
        mask |= 0xFFu << shift;
        size_t kept = 0;
        for (size_t j = 0; j < left; ++j) {
            keys[kept] = keys[j];
            kept += (keys[j] & mask) == prefix;
        }
        left = kept;
    }
    return std::bit_cast<float>((prefix & 0x80000000u) != 0 ? prefix & 0x7FFFFFFFu : ~prefix);
}

} // namespace

float SegmentQuantile(const float *trace, int start, int length, float q)
{
    // Without NaN the value of a rank is unique up to the sign of a zero, so
    // a selection of its own is used unless the result is zero; otherwise the
    // standard selection decides, as always.
    const int32_t at = TruncInt(static_cast<float>(length) * q);
    if (length > 0 && at >= 0 && at < length) {
        const float *v = trace + start;
        bool nan = false;
        for (int i = 0; i < length; ++i)
            nan |= v[i] != v[i];
        if (!nan) {
            const float value = length <= 64 ? RankSelect(v, length, at) : RadixSelect(v, length, at);
            if (value != 0.0f)
                return value;
        }
    }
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
    std::nth_element(pairs.begin(), pairs.begin() + (count - k), pairs.end(),
                     [&](const St_FloatIndexSort &a, const St_FloatIndexSort &b) {
                         return key(a.value) < key(b.value);
                     });
    positions.reserve(static_cast<size_t>(k));
    for (int i = count - k; i < count; ++i)
        positions.push_back(pairs[i].index);
    std::sort(positions.begin(), positions.end());
    return positions;
}

void GaussElimSolve(double **a, double *b, double *x, int n)
{
    for (int i = 0; i < n; ++i) {
        int pivot = -1;
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(a[j][i]) > std::fabs(a[i][i]))
                pivot = j;
        if (pivot >= 0) {
            for (int k = i; k < n; ++k)
                std::swap(a[i][k], a[pivot][k]);
            std::swap(b[i], b[pivot]);
        }
        for (int j = i + 1; j < n; ++j) {
            if (std::fabs(a[j][i]) < 1e-15)
                continue;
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
        x[i] = sum / a[i][i];
    }
}

bool GaussSeidelSolve(double **a, double *b, double *x, int n)
{
    constexpr int kSweepLimit = 1000001;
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
    double s[7] = {};
    double t[4] = {};
    for (int i = 0; i < count; ++i) {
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
    double solution[4];
    if (solver == 0) {
        GaussElimSolve(rows, b, solution, order);
    } else if (!GaussSeidelSolve(rows, b, solution, order)) {
        return 0;
    }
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
    if (wanted <= 0)
        return wanted;
    const ClWorkArray<int32_t> positions = SelectLargestIndices(values, count, wanted);
    std::copy(positions.begin(), positions.end(), indices);
    return wanted;
}

int32_t WAVEMILL_CALL LineFit_Float(const double *x, const double *y, int32_t count, double *coefficients,
                                    int32_t solver)
{
    return PolyFitCore(x, y, count, coefficients, solver, 1);
}

int32_t WAVEMILL_CALL LineFit2(const double *x, const double *y, int32_t count, double *coefficients,
                               int32_t solver)
{
    PolyFitCore(x, y, count, coefficients, solver, 1);
    return 1;
}

int32_t WAVEMILL_CALL QuadraticFit_Float(const double *x, const double *y, int32_t count, double *coefficients,
                                         int32_t solver)
{
    return PolyFitCore(x, y, count, coefficients, solver, 2);
}

int32_t WAVEMILL_CALL QuadraticFit_Int(const int32_t *x, const int32_t *y, int32_t count, double *coefficients,
                                       int32_t solver)
{
    return PolyFitCore(x, y, count, coefficients, solver, 2);
}

int32_t WAVEMILL_CALL CubeFit(const double *x, const double *y, int32_t count, double *coefficients,
                              int32_t solver)
{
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
        residual[i] = std::fabs(y[i] - fitted) / range;
        mean += residual[i];
        largest = std::max(largest, residual[i]);
    }
    mean /= count;
    if (largest < 0.03 || largest / mean - 1.0 < 0.1)
        return 1;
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
    return PolyFitCore(keptX.data(), keptY.data(), keptX.Count(), coefficients, solver, 3);
}

int32_t WAVEMILL_CALL ExpFit(const double *x, const double *y, int32_t count, double *result)
{
    if (count < 3)
        return -1;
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
    if (std::fabs(det) < 1e-10f)
        return 0;
    const float a = (sumY * sumO2 - sumOY * sumO) / det;
    const float b = (n * sumOY - sumY * sumO) / det;
    result[0] = b;
    result[1] = rate;
    result[2] = a;
    return 1;
}

int32_t WAVEMILL_CALL GaussFit_Float(const double *x, const double *y, int32_t count, double *parameters,
                                     double unused1, double unused2)
{
    const double centre = parameters[0];
    ClWorkArray<double> u;
    ClWorkArray<double> v;
    for (int i = 0; i < count; ++i) {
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
    if (a > 10.8 || b > 0.0 || std::fabs(b) < 0.0001)
        return -1;
    const double sigma = std::sqrt(-1.0 / (2.0 * b));
    if (sigma < 1.0)
        return -1;
    parameters[0] = centre;
    parameters[1] = sigma;
    parameters[2] = std::exp(a);
    return 1;
}

} // extern "C"
