#pragma once
// Colour cross-talk (pull-up) estimation from the channels' own peaks; the
// peak record and drop measurement are shared with the sequencing variant.

#include "wavemill/WorkArray.h"

#include <cstdint>

namespace wavemill {

struct St_RefinePeak {
    int32_t scan = 0;
    int32_t height = 0;
    int32_t gapBefore = 0;
    int32_t gapAfter = 0;
    float leftDrop = 0.0f;
    float rightDrop = 0.0f;
};

using PeakList = ClWorkArray<St_RefinePeak>;

// Signal-to-noise score and flank bounds of each peak of an integer trace.
void ScoreChannelPeaks(const int32_t *t, int n, int from, int to, const PeakList &peaks, int noiseWindow,
                       ClWorkArray<float> &scores, ClWorkArray<int32_t> &starts, ClWorkArray<int32_t> &ends);

// Removes the lower of any two peaks closer than 2 * half, then sets both gaps
// of every peak to half.
void MergeClosePeaks(PeakList &peaks, int half);

// Keeps the peaks of at least the minimum height.
void SelectStrongPeaks(PeakList &peaks, int32_t minimumHeight);

// Drops from each peak's top to the trace window / 2 scans to either side.
void MeasurePeakDrops(const float *v, int n, PeakList &peaks, int window);

// Ratios of the other channel's rise at each reference peak to the peak's own
// drops; -1000 marks an invalid ratio.
void MeasureCrossTalk(const float *u, int n, const PeakList &peaks, int half, ClWorkArray<float> &left,
                      ClWorkArray<float> &right);

// Mean and variance after excluding, round by round, the value farthest from
// the mean (trunc(count * fraction + 0.5) rounds; none for two values or fewer).
void TrimmedMeanVariance(const float *values, int count, float fraction, double &variance, double &mean);

// The smallest of v[lo .. hi] as std::min_element finds it, up to the sign
// of a zero result: NaN when v[lo] is NaN, any other NaN passed over.
float LowestOf(const float *v, int lo, int hi);

// Whether any channel but k lies above channel k somewhere in lo .. hi.
bool AnyAbove(float *const *channels, int c, int k, int lo, int hi);

// One running sum of the step roughness: |g[z] - g[z-2]| for z = start + 2,
// start + 4, ... below n, added in that order in double, with g = u - f * v
// for a corrected channel and g = u for a plain one.
struct St_Roughness {
    const float *u = nullptr;
    const float *v = nullptr;
    float f = 0.0f;
    bool corrected = false;
    double sum = 0.0;
};

// Adds the steps of each item to its sum (start >= 0).
void SumRoughness(St_Roughness *items, int count, int start, int n);

// Channel i of every scan becomes the sum over j = 0 .. c-1, in that order and
// from 0, of factors[i * c + j] times the old channel j. allowAvx2 lets it use
// the AVX2 form when the processor has one (the results are the same).
void UnmixChannels(float *const *channels, int c, int n, const float *factors, bool allowAvx2);

// Shell sort with gaps count / 2, halved down to 1; reversed unless ascending.
void ShellSort(int32_t *values, int count, bool ascending);

} // namespace wavemill
