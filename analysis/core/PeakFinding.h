#pragma once
// Peak routines shared by sizing, calling and the analyses: local maxima,
// peak bounds, area, quality score, width and signal-to-noise estimates.
// A trace is one int per point; peak lists are parallel position / height
// arrays with positions ascending.

#include <cstddef>
#include <span>
#include <vector>

// Keeps, in order, those of the first count peaks for which keep(k) holds;
// both arrays end up holding just those.
template <class Keep>
void KeepPeaksIf(std::vector<int> &positions, std::vector<int> &heights, std::size_t count, Keep keep)
{
    std::size_t kept = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (!keep(k))
            continue;
        positions[kept] = positions[k];
        heights[kept] = heights[k];
        ++kept;
    }
    positions.resize(kept);
    heights.resize(kept);
}

// Local maxima (left strictly lower, right not higher) above minHeight in
// [max(first, 2), min(last, length - 2)).
bool FindPeaks(std::span<const int> trace, int first, int last, std::vector<int> &positions,
               std::vector<int> &heights, int minHeight);

// FindPeaks, then drops peaks below percent % of the third-highest peak.
bool FindPeaksByPercent(std::span<const int> trace, int first, int last, std::vector<int> &positions,
                        std::vector<int> &heights, int minHeight, float percent);

// Start and end point of every peak by the steepest slope toward its
// neighbours, at most width points away.
void FindPeakBounds(std::span<const int> trace, std::span<const int> positions, std::vector<int> &starts,
                    std::vector<int> &ends, int margin, int width);

// Area between the points where the trace falls under fraction x height.
float PeakArea(std::span<const int> trace, int position, int start, int end, float fraction);

// Trapezoid between the level crossing and the inner point; -1 when a == b or
// both lie above the level.
float EdgeSliceArea(float outer, float inner, float level);

// Score -10 log10(p) per peak (capped at 500) from its steepness against the
// local noise; p is an upper-tail Poisson probability. Both outputs are sized
// to the peak count.
void ScorePeaks(std::span<const int> trace, int first, int last, std::span<const int> positions,
                std::vector<float> &scores, std::vector<float> &probabilities);

// Interpolated upper-tail Poisson probability at a real x; -1 for x <= -1.
double PoissonUpperTail(double lambda, double x);
double Factorial(int n);

// Slope-based signal-to-noise ratio per peak, with the slope's start and end.
void EstimateSlopeSignalToNoise(std::span<const int> trace, int first, int last, std::span<const int> positions,
                                std::vector<float> &ratios, std::vector<int> &starts, std::vector<int> &ends,
                                int window, float noiseFloor);

// Gaussian sigma from the points right of the centre below the height; -1
// when it cannot be computed.
float EstimatePeakSigma(const float *xs, const float *ys, int count, float centre, float height);

// Of two peaks within distance, the lower goes (the earlier one on a tie).
void RemoveClosePeaks(std::vector<int> &positions, std::vector<int> &heights, int distance);

// Score below which allele calling drops a peak: -log10(0.8173) (about
// 0.0876) for analysis types 0 and 6, 0.05 for the others.
float MinimumPeakScore(int analysisType);

// Copies into window the values of the noise maxima at positions in [lo, hi]
// (positions ascending, values parallel).
void CopyNoiseWindow(std::span<const int> positions, std::span<const int> values, int lo, int hi,
                     std::vector<int> &window);

// The value at index k of the values in ascending order, k clamped to them
// (at least one value); reorders them.
int SelectAscending(std::vector<int> &values, int k);

// Number of positions in [lo, hi]; ascending says they ascend (a binary search then).
int PeaksBetween(std::span<const int> positions, bool ascending, int lo, int hi);

// Sorts the values ascending in place and returns the one at percent %.
float GetPercentile(std::span<float> values, float percent);
// The value GetPercentile returns, placed by a partial sort (the values are
// left reordered, not sorted).
float SelectPercentile(std::span<float> values, float percent);
