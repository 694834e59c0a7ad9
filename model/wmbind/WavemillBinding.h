#pragma once
// The program's calls into the wavemill library. Each wrapper takes the
// argument list of its export and returns the export's result. When an export
// that rewrites arrays in place refuses (its work failed: an index outside its
// work arrays, a matrix it cannot compute, exhausted memory; or it refused its
// input), the wrapper puts those arrays back as they were.

#include <cstdint>

namespace wmbind {

// Refusal: 0.
int32_t FFTSmooth(int32_t count, float *re, float *im, float fraction, int32_t periodic);
int32_t Smooth_FastFFT(int32_t count, float *re, float *im, float fraction, float scale, int32_t mirror);
int32_t BXFrag_BaseLine(float *trace, int32_t count, int32_t start, int32_t window, int32_t unused);
int32_t BXFrag_RefineMatrix(float **channels, int32_t channelCount, int32_t count, int32_t start,
                            int32_t window, int32_t minHeight, int32_t dyeOrderCheck);
int32_t LineFit_Float(const double *x, const double *y, int32_t count, double *coefficients, int32_t solver);
int32_t QuadraticFit_Float(const double *x, const double *y, int32_t count, double *coefficients,
                           int32_t solver);
int32_t QuadraticFit_Int(const int32_t *x, const int32_t *y, int32_t count, double *coefficients,
                         int32_t solver);
// Refusal: -1.
int32_t GaussFit_Float(const double *x, const double *y, int32_t count, double *parameters, double unused1,
                       double unused2);
// The export has no result: always 1 (a failed removal leaves the trace as it was).
int32_t BXRemoveSpike(float *trace, int32_t count);

} // namespace wmbind
