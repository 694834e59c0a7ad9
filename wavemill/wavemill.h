/* wavemill: signal processing on caller-owned arrays (traces, channel sets, fits).
 * C-compatible declarations of the library's 24 exports. Counts, indices and
 * statuses are 32-bit integers; traces are 32-bit floats; fits use doubles.
 * Statuses: 1 success, 0 refusal, -1 where an export says so.
 * No error crosses the interface: when an export's work fails (an index
 * outside its work arrays, a matrix it cannot compute, exhausted memory) it
 * returns its refusal (-1 for MatchPivotBase, GaussFit_Float and CalPeakSpace,
 * else 0). The two spike removals, which have no status, then leave the trace
 * as it was; arrays that other exports rewrite in place may be partly
 * rewritten, so a caller that needs them keeps a copy.
 * The export names (wavemill.map), their signatures and these status
 * conventions are fixed for the callers that link the library: they are kept
 * as they are, also where they do not follow the program's own naming. */
#ifndef WAVEMILL_WAVEMILL_H
#define WAVEMILL_WAVEMILL_H

#include <stdint.h>

/* The standard calling convention of the 32-bit Windows interfaces; the
 * platform's C convention everywhere else. */
#if defined(_WIN32) && !defined(_WIN64)
#define WAVEMILL_CALL __stdcall
#else
#define WAVEMILL_CALL
#endif

#if defined(_WIN32)
#ifdef WAVEMILL_BUILDING
#define WAVEMILL_API __declspec(dllexport)
#else
#define WAVEMILL_API __declspec(dllimport)
#endif
#elif defined(WAVEMILL_BUILDING)
#define WAVEMILL_API __attribute__((visibility("default")))
#else
#define WAVEMILL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Scan range that carries signal; 0 for an absent trace or fewer than 30 scans. */
WAVEMILL_API int32_t WAVEMILL_CALL FindStartEnd(const float *trace, int32_t count, int32_t *start,
                                                int32_t *end, int32_t unused);
/* Baseline subtraction of a sequencing trace by flat-window anchors. */
WAVEMILL_API int32_t WAVEMILL_CALL WavemillBaseLine(float *trace, int32_t count, int32_t window,
                                                    int32_t unused);
/* Valley-anchored baseline refinement of every channel. */
WAVEMILL_API int32_t WAVEMILL_CALL WavemillRefineBaseLine(float **channels, int32_t channelCount,
                                                          int32_t count);
/* Colour, decay and height correction of sequencing channels. */
WAVEMILL_API int32_t WAVEMILL_CALL WavemillRefineMatrix(float **channels, int32_t channelCount,
                                                        int32_t count);
/* Spike removal; flags (optional, count entries) get 1 at every repaired spike. */
WAVEMILL_API void WAVEMILL_CALL RemoveSpike(float *trace, int32_t count, int32_t *flags);
/* Pivot base and spacing ratio from block matching; -1, 0 or the number of matched blocks. */
WAVEMILL_API int32_t WAVEMILL_CALL MatchPivotBase(const float *trace, int32_t n, const int32_t *basePos,
                                                  const int32_t *baseCount, const float *baseTrace,
                                                  int32_t reserved, int32_t *pivotBase, int32_t *pivotPos,
                                                  int32_t *firstBase, float *ratio);
/* Maps every base onto a trace peak; the number of consistently mapped bases, or 0. */
WAVEMILL_API int32_t WAVEMILL_CALL BaseMatch(const float *trace, int32_t n, const int32_t *basePos,
                                             const int32_t *baseCount, const float *baseTrace,
                                             int32_t reserved, int32_t *peakOfBase, float *ratio,
                                             int32_t *pivotBase, int32_t *pivotPos);
/* Moves base positions onto trace maxima; the number of bases matched at the best shift. */
WAVEMILL_API int32_t WAVEMILL_CALL BaseAdjust(const float *trace, int32_t n, int32_t reserved1,
                                              int32_t baseCount, int32_t reserved2, int32_t reserved3,
                                              int32_t *basePos);
/* FFT low-pass smoothing of two traces in overlapping 1024-scan blocks. */
WAVEMILL_API int32_t WAVEMILL_CALL Smooth_FastFFT(int32_t count, float *re, float *im, float fraction,
                                                  float scale, int32_t mirror);
/* Cubic least-squares fit with one outlier-rejecting refit; coefficients in ascending powers. */
WAVEMILL_API int32_t WAVEMILL_CALL CubeFit(const double *x, const double *y, int32_t count,
                                           double *coefficients, int32_t solver);
/* Fit of y = B*exp(k*x) + A with k fixed; result = {B, k, A}; 1, 0 or -1. */
WAVEMILL_API int32_t WAVEMILL_CALL ExpFit(const double *x, const double *y, int32_t count, double *result);
/* Positions of the wanted largest values, ascending; returns wanted. */
WAVEMILL_API int32_t WAVEMILL_CALL SelectBestData(const float *values, int32_t count, int32_t *indices,
                                                  int32_t wanted);
/* Re-calls the bases from four traces and merges them with the caller's calls. */
WAVEMILL_API int32_t WAVEMILL_CALL SimpBaseMatch(float **traces, int32_t channelCount, int32_t n,
                                                 const char *bases, const int32_t *basePos,
                                                 int32_t baseCount, char *outBases, int32_t *outPos,
                                                 int32_t *matchStart, int32_t *matchEnd);
/* Typical peak spacing in scans from the dominant frequency, or -1. */
WAVEMILL_API float WAVEMILL_CALL CalPeakSpace(float **channels, int32_t channelCount, int32_t unused,
                                              int32_t offset, int32_t length);
/* Straight-line fit that returns 1 unless its work fails. */
WAVEMILL_API int32_t WAVEMILL_CALL LineFit2(const double *x, const double *y, int32_t count,
                                            double *coefficients, int32_t solver);
/* Peaks of a trace, keeping the strongest wanted number; peakCount is in and out. */
WAVEMILL_API int32_t WAVEMILL_CALL PeakFindInNum(const float *trace, int32_t count, int32_t *peaks,
                                                 int32_t *peakCount, int32_t mode, int32_t widen);
/* Colour cross-talk (pull-up) correction of all channels in place. */
WAVEMILL_API int32_t WAVEMILL_CALL BXFrag_RefineMatrix(float **channels, int32_t channelCount, int32_t count,
                                                       int32_t start, int32_t window, int32_t minHeight,
                                                       int32_t dyeOrderCheck);
/* Baseline subtraction from a start scan on. */
WAVEMILL_API int32_t WAVEMILL_CALL BXFrag_BaseLine(float *trace, int32_t count, int32_t start,
                                                   int32_t window, int32_t unused);
/* Parabola fit y = c0 + c1*x + c2*x^2; at least 4 points. */
WAVEMILL_API int32_t WAVEMILL_CALL QuadraticFit_Float(const double *x, const double *y, int32_t count,
                                                      double *coefficients, int32_t solver);
/* Parabola fit on integer points; at least 4 points. */
WAVEMILL_API int32_t WAVEMILL_CALL QuadraticFit_Int(const int32_t *x, const int32_t *y, int32_t count,
                                                    double *coefficients, int32_t solver);
/* Gaussian fit around parameters[0]; writes {centre, sigma, height}; 1 or -1. */
WAVEMILL_API int32_t WAVEMILL_CALL GaussFit_Float(const double *x, const double *y, int32_t count,
                                                  double *parameters, double unused1, double unused2);
/* Straight-line fit y = c0 + c1*x; at least 3 points. */
WAVEMILL_API int32_t WAVEMILL_CALL LineFit_Float(const double *x, const double *y, int32_t count,
                                                 double *coefficients, int32_t solver);
/* Spike removal in place. */
WAVEMILL_API void WAVEMILL_CALL BXRemoveSpike(float *trace, int32_t count);
/* FFT low-pass smoothing of two traces padded to a power of two; im may be null. */
WAVEMILL_API int32_t WAVEMILL_CALL FFTSmooth(int32_t count, float *re, float *im, float fraction,
                                             int32_t periodic);

#ifdef __cplusplus
}
#endif

#endif
