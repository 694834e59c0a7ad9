#pragma once
// Pairing of regularly spaced runs of base positions with runs of trace peaks.

#include "wavemill/WorkArray.h"

#include <cstdint>

namespace wavemill {

// A run of consecutive, regularly spaced entries of one position list.
struct St_PeakBlock {
    int32_t start = 0;
    int32_t length = 0;
    int32_t startPos = 0;
    int32_t span = 0;
    float relPos = 0.0f;
};

struct St_AlignResult {
    int32_t count = 0;
    double meanCost = 0.0;
    double ratio = 0.0;
};

// A base block paired with trace peaks.
struct St_MatchedBlock {
    ClWorkArray<int32_t> bases;
    ClWorkArray<int32_t> peaks;
    double priorRatio = 0.0;
    int32_t baseBlock = -1;
    int32_t peakBlock = -1;
    int32_t matchCount = 0;
    double meanCost = 0.0;
    double ratio = 0.0;

    void AddPair(int32_t base, int32_t peak)
    {
        bases.push_back(base);
        peaks.push_back(peak);
    }
};

using BlockList = ClWorkArray<St_PeakBlock>;
using MatchedBlockList = ClWorkArray<St_MatchedBlock>;

enum class En_AlignDirection { Forward, Backward };

// Splits the positions into blocks of 2a entries of regular spacing; returns
// the median window spacing (median window sum / 2a), or -1 with out unchanged.
int SegmentBlocks(const int32_t *x, int count, BlockList &out, int a);

// Aligns bases baseStart .. baseStart+baseCount-1 to peaks peakStart ..
// peakStart+peakCount-1; map (baseCount entries) receives a peak index or -1.
St_AlignResult AlignBlock(const int32_t *basePos, int baseStart, int baseCount, const int32_t *peakPos,
                          int peakStart, int peakCount, double priorA, double priorB, double tolerance,
                          En_AlignDirection direction, int32_t *map);

// Matches every base block to peaks around the peak blocks, then drops blocks
// out of peak order and blocks inconsistent with their neighbours.
MatchedBlockList MatchBlocks(const BlockList &baseBlocks, const BlockList &peakBlocks, const int32_t *basePos,
                             const int32_t *peakPos, int peakCount, double expectedRatio);

} // namespace wavemill
