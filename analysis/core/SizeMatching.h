#pragma once
// Pairs the detected peaks of the size-standard dye with the enabled sizes of
// the standard and scores the match (0-100; -1 when the signal is too weak).
// Points are (scan, size in tenths of a base pair), strictly increasing.

#include "analysis/core/SizePoint.h"

#include <cstdint>
#include <span>
#include <vector>

class ClSizeStandard;

// Detection, matching, centring and extension below the first point. True
// when the score is above 0; peakPositions receives every surviving peak.
bool MatchSizeStandard(const ClSizeStandard &standard, std::span<const int> trace, int first, int last,
                       std::vector<int> &peakPositions, std::vector<St_Point> &points, int16_t &score);

// Matching of edited peaks (lenient mode); 0 without a standard or with fewer
// than two peaks.
int MatchPeaksToStandard(const ClSizeStandard *standard, std::span<const int> positions,
                         std::span<const int> heights, std::vector<St_Point> &points);

// The seeded anchor search; returns the best score, 0, or -1.
float MatchStandardCore(const ClSizeStandard &standard, std::span<const int> positions,
                        std::span<const int> heights, std::vector<St_Point> &points, bool strict);

// Walks up the sizes from the anchor pair (a, b) on peaks (i, j); returns the
// walk's score or -1.
float ExtendFromAnchorPair(std::span<const float> sizes, std::span<const int> positions,
                           std::span<const double> normalisedHeights, double referenceHeight, int a, int b, int i,
                           int j, std::vector<St_Point> &points, double &heightProduct, bool strict);

// Adds points for enabled sizes below the first point where a peak of similar
// sharpness lies near the prediction; returns the number added.
int ExtendMatchBelowFirstPoint(const ClSizeStandard &standard, std::span<const int> trace,
                               std::vector<St_Point> &points);

// Linearity of consecutive point triples, scaled by points found over expected.
int SizeMatchQuality(std::span<const St_Point> points, int expectedCount);

// The enabled sizes of the standard, in order.
std::vector<float> EnabledSizes(const ClSizeStandard &standard);
