#pragma once
// Scan-to-size calibration curves and small averaging routines.

#include <vector>

// Piecewise cubic Hermite curve through (X, Y), slopes from the parabola through
// each known point and its neighbours. Queries must be ascending and inside
// [X[0], X[n-1]]; 3 to 1000000 points and queries. False on degenerate input.
bool CubicSizeInterpolation(int n, const double *X, const double *Y, int m, const double *Q, double *out);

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
