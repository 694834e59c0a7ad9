#pragma once
// Helpers of the data-range search: quiet points near candidate boundaries
// and the tallest peak of each trace segment.

#include <span>
#include <vector>

// Index of the lowest value strictly between low and high that is below the
// value at start, searching backward down to start - distance or forward up to
// (not including) start + distance; start when there is none.
int FindLowestBetween(std::span<const int> values, int start, int low, int high, int distance, bool backward);
int FindLowestAfter(std::span<const int> values, int start, int low, int high, int distance);

// False when one of the first values at or above level is more than twice the
// next later value above level (within the first half).
bool HasNoDominantEarlyValue(std::span<const int> values, int level, int count);

// Per segment of the peaks' range that holds a peak: its tallest peak (index,
// height, position), the segment number, the peak count and the mean height.
struct St_SegmentMaxima {
    std::vector<int> peakIndices;
    std::vector<int> heights;
    std::vector<int> positions;
    std::vector<int> segments;
    std::vector<int> peakCounts;
    std::vector<int> meanHeights;
    int segmentWidth = 0;
};

bool PickSegmentMaxima(std::span<const int> trace, std::span<const int> positions, std::span<const int> heights,
                       St_SegmentMaxima &out, int segmentCount);
