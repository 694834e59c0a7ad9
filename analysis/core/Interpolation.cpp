#include "analysis/core/Interpolation.h"

#include <algorithm>
#include <cmath>

namespace {

const double kInvLn2 = 1.0 / std::log(2.0);

// Slope of the chord between points a and b.
double Chord(const double *X, const double *Y, int a, int b)
{
    return (Y[b] - Y[a]) / (X[b] - X[a]);
}

bool DistinctTriple(const double *X, int a, int b, int c)
{
    return X[a] != X[b] && X[a] != X[c] && X[b] != X[c];
}

// The hyperbola (x - L0)(y - M0) = c through three points, or the line
// through the first two when they are collinear.
struct St_SouthernTriple {
    bool computed = false;
    bool hyperbolic = false;
    double c = 0, M0 = 0, L0 = 0; // hyperbola
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // line
    bool usable = true;
};

St_SouthernTriple FitSouthernTriple(const std::vector<double> &X, const std::vector<double> &Y, int i0)
{
    St_SouthernTriple t;
    t.computed = true;
    const double x0 = X.at(i0), x1 = X.at(i0 + 1), x2 = X.at(i0 + 2);
    const double y0 = Y.at(i0), y1 = Y.at(i0 + 1), y2 = Y.at(i0 + 2);
    const double D = std::sqrt((y0 * x2) * (y0 * x2) + (y1 * x2) * (y1 * x2) + (y1 * x0) * (y1 * x0) +
                               (x1 * y0) * (x1 * y0) + (x1 * y2) * (x1 * y2) + (x0 * y2) * (x0 * y2));
    const double E = -y0 * x2 + x2 * y1 - y1 * x0 + y0 * x1 - x1 * y2 + x0 * y2;
    if (D > 1e-8 && std::fabs(E / D) > 1e-6) {
        t.hyperbolic = true;
        t.c = -(x1 - x2) * (x0 - x2) * (x0 - x1) * (y1 - y2) * (y0 - y2) * (y0 - y1) / (E * E);
        t.M0 = -(y0 * y1 * x0 - y0 * y2 * x0 + y0 * y2 * x2 - y0 * y1 * x1 + y1 * y2 * x1 - y1 * y2 * x2) / E;
        t.L0 = (x0 * x1 * y0 - x0 * x1 * y1 + x1 * x2 * y1 - x1 * x2 * y2 + x0 * x2 * y2 - x0 * x2 * y0) / E;
        return t;
    }
    if (std::fabs(x1 - x0) < 1e-6) {
        t.usable = false;
        return t;
    }
    t.x0 = x0;
    t.y0 = y0;
    t.x1 = x1;
    t.y1 = y1;
    return t;
}

bool EvaluateSouthernTriple(const St_SouthernTriple &t, double q, double &value)
{
    if (!t.usable)
        return false;
    if (t.hyperbolic) {
        if (std::fabs(q - t.L0) <= 1e-6)
            return false;
        value = t.c / (q - t.L0) + t.M0;
        return true;
    }
    value = t.y0 + (t.y1 - t.y0) * (q - t.x0) / (t.x1 - t.x0);
    return true;
}

} // namespace

bool CubicSizeInterpolation(int n, const double *X, const double *Y, int m, const double *Q, double *out)
{
    if (n < 3 || m < 3 || n > 1000000 || m > 1000000)
        return false;
    out[0] = Y[0];
    out[m - 1] = Y[n - 1];
    int i = 0;
    // The slope at X[j + 1] of segment j is the slope at the start of segment
    // j + 1 (the same parabola), and each chord serves two segments.
    double carriedSlope = 0, carriedChord = 0;
    for (int j = 0; j <= n - 2; ++j) {
        const double h = X[j + 1] - X[j];
        if (std::fabs(h) < 1e-8)
            return false;
        const bool last = j == n - 2;
        double d0, d1;
        if (j == 0) {
            if (!DistinctTriple(X, 0, 1, 2))
                return false;
            const double s01 = Chord(X, Y, 0, 1), s02 = Chord(X, Y, 0, 2), s12 = Chord(X, Y, 1, 2);
            d0 = s01 + s02 - s12;
            d1 = s01 + s12 - s02;
            carriedChord = s12;
        } else if (last) {
            const int a = n - 3, b = n - 2, c = n - 1;
            if (!DistinctTriple(X, a, b, c))
                return false;
            d0 = carriedSlope;
            d1 = Chord(X, Y, a, c) + Chord(X, Y, b, c) - Chord(X, Y, a, b);
        } else {
            if (!DistinctTriple(X, j - 1, j, j + 1) || !DistinctTriple(X, j, j + 1, j + 2))
                return false;
            d0 = carriedSlope;
            const double next = Chord(X, Y, j + 1, j + 2);
            d1 = carriedChord + next - Chord(X, Y, j, j + 2);
            carriedChord = next;
        }
        carriedSlope = d1;
        // Most segments hold no query: their coefficients are not needed.
        if (i > m - 1 || !(Q[i] <= X[j + 1] || last))
            continue;
        const double h2 = h * h, h3 = h2 * h;
        const double a3 = (d1 * h + d0 * h + 2 * Y[j] - 2 * Y[j + 1]) / h3;
        const double a2 = (Y[j + 1] - Y[j] - d0 * h - a3 * h3) / h2;
        while (i <= m - 1 && (Q[i] <= X[j + 1] || last)) {
            if (std::fabs(X[j] - X[j + 1]) <= 0.0001) {
                out[i] = Y[j];
            } else {
                const double t = Q[i] - X[j];
                out[i] = ((a3 * t + a2) * t + d0) * t + Y[j];
            }
            if (Q[i] < X[j] || Q[i] > X[j + 1])
                return false;
            ++i;
        }
    }
    return true;
}

bool LocalSouthern(const std::vector<double> &X, const std::vector<double> &Y, const std::vector<double> &Q,
                   std::vector<double> &out)
{
    const int n = int(X.size());
    if (n <= 2 || Q.empty())
        return false;
    const bool ascending = std::is_sorted(X.begin(), X.end());
    // Each triple is fitted once, when a query first needs it.
    std::vector<St_SouthernTriple> triples(size_t(n - 2));
    for (size_t p = 0; p < Q.size(); ++p) {
        const double q = Q[p];
        int k = n - 1;
        if (ascending) {
            const auto above = std::upper_bound(X.begin() + 1, X.end(), q);
            if (above != X.end())
                k = int(above - X.begin());
        } else {
            for (int s = 1; s < n; ++s) {
                if (X[s] > q) {
                    k = s;
                    break;
                }
            }
        }
        double v[2];
        for (int t = 0; t < 2; ++t) {
            int first;
            if (t == 0)
                first = k - 2 < 0 ? k - 1 : k - 2;
            else
                first = k + 1 > n - 1 ? k - 2 : k - 1;
            St_SouthernTriple &triple = triples[size_t(first)];
            if (!triple.computed)
                triple = FitSouthernTriple(X, Y, first);
            if (!EvaluateSouthernTriple(triple, q, v[t]))
                return false;
        }
        out.at(p) = (v[0] + v[1]) * 0.5;
    }
    return true;
}

float MeanOfFloats(const float *values, int count)
{
    if (count <= 0)
        return 0.0f;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += values[i];
    return float(sum / count);
}

float MeanAndVariance(const float *values, int count, float &mean)
{
    if (count <= 0) {
        mean = 0.0f;
        return 0.0f;
    }
    mean = MeanOfFloats(values, count);
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const double d = double(values[i]) - double(mean);
        sum += d * d;
    }
    return count >= 2 ? float(sum / (count - 1)) : 0.0f;
}

double Log2(double value)
{
    return std::log(value) * kInvLn2;
}
