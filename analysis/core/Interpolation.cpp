#include "analysis/core/Interpolation.h"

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

// Value of the hyperbola through three points at q, or the line through the
// first two when they are collinear.
bool EvaluateSouthernTriple(const std::vector<double> &X, const std::vector<double> &Y, int i0, int i1, int i2,
                            double q, double &value)
{
    const double x0 = X.at(i0), x1 = X.at(i1), x2 = X.at(i2);
    const double y0 = Y.at(i0), y1 = Y.at(i1), y2 = Y.at(i2);
    const double D = std::sqrt((y0 * x2) * (y0 * x2) + (y1 * x2) * (y1 * x2) + (y1 * x0) * (y1 * x0) +
                               (x1 * y0) * (x1 * y0) + (x1 * y2) * (x1 * y2) + (x0 * y2) * (x0 * y2));
    const double E = -y0 * x2 + x2 * y1 - y1 * x0 + y0 * x1 - x1 * y2 + x0 * y2;
    if (D > 1e-8 && std::fabs(E / D) > 1e-6) {
        const double c = -(x1 - x2) * (x0 - x2) * (x0 - x1) * (y1 - y2) * (y0 - y2) * (y0 - y1) / (E * E);
        const double M0 = -(y0 * y1 * x0 - y0 * y2 * x0 + y0 * y2 * x2 - y0 * y1 * x1 + y1 * y2 * x1 - y1 * y2 * x2) / E;
        const double L0 = (x0 * x1 * y0 - x0 * x1 * y1 + x1 * x2 * y1 - x1 * x2 * y2 + x0 * x2 * y2 - x0 * x2 * y0) / E;
        if (std::fabs(q - L0) <= 1e-6)
            return false;
        value = c / (q - L0) + M0;
        return true;
    }
    if (std::fabs(x1 - x0) < 1e-6)
        return false;
    value = y0 + (y1 - y0) * (q - x0) / (x1 - x0);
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
    for (int j = 0; j <= n - 2; ++j) {
        const double h = X[j + 1] - X[j];
        if (std::fabs(h) < 1e-8)
            return false;
        const bool last = j == n - 2;
        double d0, d1;
        if (j == 0) {
            if (!DistinctTriple(X, 0, 1, 2))
                return false;
            d0 = Chord(X, Y, 0, 1) + Chord(X, Y, 0, 2) - Chord(X, Y, 1, 2);
            d1 = Chord(X, Y, 0, 1) + Chord(X, Y, 1, 2) - Chord(X, Y, 0, 2);
        } else if (last) {
            const int a = n - 3, b = n - 2, c = n - 1;
            if (!DistinctTriple(X, a, b, c))
                return false;
            d0 = Chord(X, Y, a, b) + Chord(X, Y, b, c) - Chord(X, Y, a, c);
            d1 = Chord(X, Y, a, c) + Chord(X, Y, b, c) - Chord(X, Y, a, b);
        } else {
            if (!DistinctTriple(X, j - 1, j, j + 1) || !DistinctTriple(X, j, j + 1, j + 2))
                return false;
            d0 = Chord(X, Y, j - 1, j) + Chord(X, Y, j, j + 1) - Chord(X, Y, j - 1, j + 1);
            d1 = Chord(X, Y, j, j + 1) + Chord(X, Y, j + 1, j + 2) - Chord(X, Y, j, j + 2);
        }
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
    for (size_t p = 0; p < Q.size(); ++p) {
        const double q = Q[p];
        int k = n - 1;
        for (int s = 1; s < n; ++s) {
            if (X[s] > q) {
                k = s;
                break;
            }
        }
        double v[2];
        for (int t = 0; t < 2; ++t) {
            int first;
            if (t == 0)
                first = k - 2 < 0 ? k - 1 : k - 2;
            else
                first = k + 1 > n - 1 ? k - 2 : k - 1;
            if (!EvaluateSouthernTriple(X, Y, first, first + 1, first + 2, q, v[t]))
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
