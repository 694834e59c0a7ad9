/*
 * Computes tail probabilities and quantiles of Student's t and the normal distribution, and erfc.
 * The smallest degrees of freedom have direct formulas. For larger ones StudentTProbability turns
 * t into an equivalent normal deviate for NormalTwoTailProbability, and StudentTQuantile goes the
 * opposite way, starting from NormalQuantile unless p lies far in the tail.
 */
#include "analysis/core/Distributions.h"

#include <cmath>

namespace {

constexpr float kPi = 3.1415925f;
constexpr long double kErfPi = 3.14159265L;

} // namespace

float NormalTwoTailProbability(float z)
{
    const float d1 = 0.049867347f, d2 = 0.021141006f, d3 = 0.0032776264f;
    const float d4 = 0.0000380036f, d5 = 0.0000488906f, d6 = 0.000005383f;
    // The polynomial is 1 at z = 0, giving probability 1, and grows with z. It holds for z >= 0
    // only, so StudentTProbability passes an absolute value.
    const float poly = 1.0f + z * (d1 + z * (d2 + z * (d3 + z * (d4 + z * (d5 + z * d6)))));
    return std::pow(poly, -16.0f);
}

float StudentTProbability(int df, float t)
{
    if (df < 1)
        return -1.0f;
    const float a = std::fabs(t);
    const float s = t * t;
    switch (df) {
    case 1:
        return 1.0f - 2.0f * std::atan(a) / kPi;
    case 2:
        return 1.0f - a / std::sqrt(s + 2.0f);
    case 3: {
        const float r3 = std::sqrt(3.0f);
        return 1.0f - 2.0f * (std::atan(a / r3) + a * r3 / (s + 3.0f)) / kPi;
    }
    case 4:
        return 1.0f - a * (1.0f + 2.0f / (s + 4.0f)) / std::sqrt(s + 4.0f);
    default:
        break;
    }
    const float n = float(df);
    const float y = s / n;
    const float e = n - 0.5f;
    const float b = 48.0f * e * e;
    float z;
    // For small y the sum 1 + y loses digits in single precision, so a series replaces the
    // logarithm; at y = 0.04 its first omitted term is about 2e-8.
    if (y >= 0.04f)
        z = e * std::log(1.0f + y);
    else
        z = e * (y - y * y / 2.0f + y * y * y / 3.0f - y * y * y * y / 4.0f);
    // With df = 10 and t = 2, y is 0.4, z about 3.20, w about 1.79 and the probability about
    // 0.073.
    const float w = std::sqrt(z) * (1.0f + (z - (z * (z * (0.4f * z + 3.3f) + 24.0f) + 85.5f) /
                                                      (0.8f * z * z + 100.0f + b) + 3.0f) / b);
    return NormalTwoTailProbability(std::fabs(w));
}

float NormalQuantile(float q)
{
    // The upper range works from the tail 0.5 - q, which must stay above 0: q = 0.475 gives r of
    // about 1.92 and a result of about 1.96.
    if (q > 0.42f) {
        const float r = std::sqrt(-std::log(0.5f - q));
        const float c0 = -2.7871892f, c1 = -2.2979648f, c2 = 4.8501415f, c3 = 2.3212128f;
        const float d1 = 3.5438893f, d2 = 1.6370678f;
        return (((c3 * r + c2) * r + c1) * r + c0) / ((d2 * r + d1) * r + 1.0f);
    }
    const float r = q * q;
    const float a0 = 2.5066283f, a1 = -18.615f, a2 = 41.391197f, a3 = -25.441061f;
    const float b1 = -8.473511f, b2 = 23.083368f, b3 = -21.06224f, b4 = 3.130829f;
    return q * (((a3 * r + a2) * r + a1) * r + a0) / ((((b4 * r + b3) * r + b2) * r + b1) * r + 1.0f);
}

float StudentTQuantile(float p, int df)
{
    if (df <= 0)
        return -1.0f;
    if (df == 1) {
        const float h = p * kPi / 2.0f;
        return std::cos(h) / std::sin(h);
    }
    if (df == 2)
        return std::sqrt(2.0f / (p * (2.0f - p)) - 2.0f);
    const float n = float(df);
    const float a = 1.0f / (n - 0.5f);
    const float b = 48.0f / (a * a);
    float c = ((20700.0f * a / b - 98.0f) * a - 16.0f) * a + 96.36f;
    const float d = ((94.5f / (b + c) - 3.0f) / b + 1.0f) * std::sqrt(a * kPi / 2.0f) * n;
    float x = d * p;
    float y = std::pow(x, 2.0f / n);
    // A small p gives a small y and takes the tail expansion. Both branches leave t * t / n in y
    // for the final square root.
    if (y <= a + 0.05f) {
        y = ((1.0f / (((n + 6.0f) / (n * y) - 0.089f * d - 0.822f) * (n + 2.0f) * 3.0f) + 0.5f / (n + 4.0f)) * y -
             1.0f) * (n + 1.0f) / (n + 2.0f) + 1.0f / y;
    } else {
        // The deviate with p / 2 above it: p = 0.05 gives q = 0.475 and x of about 1.96.
        x = NormalQuantile((1.0f - p) / 2.0f);
        y = x * x;
        // Only df 3 and 4 get this correction, as 1 and 2 have already returned.
        if (n < 5.0f)
            c = c + 0.3f * (n - 4.5f) * (x + 0.6f);
        c = (((0.05f * d * x - 5.0f) * x - 7.0f) * x - 2.0f) * x + b + c;
        y = (((((0.4f * y + 6.3f) * y + 36.0f) * y + 94.5f) / c - y - 3.0f) / b + 1.0f) * x;
        y = a * y * y;
        // Subtracting 1 from exp(y) would lose digits for a small y; two series terms avoid that.
        if (y > 0.002f)
            y = std::exp(y) - 1.0f;
        else
            y = y + y * y / 2.0f;
    }
    return std::sqrt(n * y);
}

long double ComplementaryErrorFunction(float x)
{
    const long double v = x;
    long double result;
    if (v > 1.0L) {
        result = std::exp(-v * v) / v / std::sqrt(kErfPi) * (1.0L - 0.5L / (v * v));
    } else {
        const long double v3 = v * v * v;
        const long double v5 = v3 * v * v;
        const long double v7 = v5 * v * v;
        result = 1.0L - (v - v3 / 3.0L + v5 / 10.0L - v7 / 42.0L) * 2.0L / std::sqrt(kErfPi);
    }
    // At x = 6 the formula gives about 2e-17, which is raised to the floor.
    if (result <= 1e-15L)
        result = 1e-15L;
    return result;
}
