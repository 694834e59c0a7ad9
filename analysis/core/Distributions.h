#pragma once
// Closed-form approximations of the Student t and normal distributions,
// in single precision.

// Two-tailed P(|T| > |t|) with df degrees of freedom; -1 when df < 1.
float StudentTProbability(int df, float t);

// t >= 0 with P(|T| > t) = p (two-tailed); -1 when df <= 0.
float StudentTQuantile(float p, int df);

// Standard normal quantile of P, given q = P - 0.5 (0 <= q < 0.5).
float NormalQuantile(float q);

// P(|Z| > z) for z >= 0.
float NormalTwoTailProbability(float z);

// erfc(x), never below 1e-15.
long double ComplementaryErrorFunction(float x);
