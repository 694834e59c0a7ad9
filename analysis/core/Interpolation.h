#pragma once
// Scan-to-size calibration curves and small averaging routines.

#include <vector>

// Piecewise cubic Hermite curve through (X, Y), slopes from the parabola through
// each known point and its neighbours. Queries must be ascending and inside
// [X[0], X[n-1]]; 3 to 1000000 points and queries. False on degenerate input.
bool CubicSizeInterpolation(int n, const double *X, const double *Y, int m, const double *Q, double *out);

// CubicSizeInterpolation over one set of knots X and queries Q for many sets
// of integer knot values (the dyes of a trace): the segment of each query and
// the spacings are worked out once. Evaluate gives the same values, bit for
// bit, as CubicSizeInterpolation with the values converted to double.
class ClCubicCurvePlan {
public:
    // False where CubicSizeInterpolation would fail for any values.
    bool Prepare(int n, const double *X, int m, const double *Q);
    // Y holds n values, out receives m. False when not prepared.
    bool Evaluate(const int *Y, double *out) const;

private:
    bool m_ready = false;
    // Three knots or a query in a near-zero segment: the general routine.
    bool m_general = false;
    int m_n = 0, m_m = 0;
    std::vector<double> m_X, m_Q;
    // Per knot pair: X[j + 1] - X[j] and X[j + 2] - X[j].
    std::vector<double> m_step, m_step2;
    // Per query: its segment and its offset in it.
    std::vector<int> m_segment;
    std::vector<double> m_offset;
};

// Local Southern: per query the mean of two exact three-point fits of
// (x - L0)(y - M0) = c, with a straight line for collinear triples. Extrapolates
// with the end triples. Y must be as long as X and out at least as long as Q
// (a shorter vector throws std::out_of_range).
bool LocalSouthern(const std::vector<double> &X, const std::vector<double> &Y, const std::vector<double> &Q,
                   std::vector<double> &out);

// Mean summed in double precision; 0 when count <= 0.
float MeanOfFloats(const float *values, int count);

// Sample variance (n - 1); writes the mean. 0 for fewer than two values.
float MeanAndVariance(const float *values, int count, float &mean);

double Log2(double value);
