#pragma once
// Raw-trace layer of a sample: the channels-by-scans trace matrix, the range
// of usable scans and the saturated peaks found in it. The sized and allele
// layers derive from it.

#include "model/base/Matrix.h"

#include <cstdint>
#include <vector>

// A saturated peak (kept in memory only).
struct ST_SaturatePeak {
    uint8_t Keep = 0;   // survives the conflict rules; only such records are stored
    uint8_t Repair = 0; // the top is to be rebuilt
    int32_t Position = 0; // scan of the top (after sizing: position on the size axis)
    int32_t Height = 0;
    int32_t FlatStart = 0;
    int32_t FlatEnd = 0;
    int32_t RepairStart = 0;
    int32_t RepairEnd = 0;
    int32_t Dye = 0;
    int32_t RebuiltHeight = 0;
    int32_t Kind = 0; // 0 split top, 1 flat top, 2 domed top confirmed by pull-up
    int32_t PeakStart = 0;
    int32_t PeakEnd = 0;
};

// The pull-up under a saturated peak in one other channel (kept in memory only).
struct ST_PeakUnderSaturate {
    int32_t FlatStart = 0;
    int32_t FlatEnd = 0;
    int32_t Channel = 0;
    uint8_t Shown = 0;
    int32_t Value = 0;
    int32_t RepairStart = 0;
    int32_t RepairEnd = 0;
    int32_t Centre = 0;
};

class ClMatrixData {
public:
    ClMatrixData() = default;
    ClMatrixData(const ClMatrixData &) = default;
    ClMatrixData &operator=(const ClMatrixData &) = default;
    virtual ~ClMatrixData() = default;

    virtual bool HasData() const { return true; }
    // Empties the trace matrix; the range and the saturation lists stay.
    virtual void Clear() { Traces.Reset(); }

    // Channel i is multiplied by factors[i] for i below both the channel count
    // and count; returns the smaller of the two.
    int ScaleChannels(const float *factors, int count);

    DynMatrix Traces;          // one row per dye channel, one column per scan
    int32_t DataStart = -1;    // first scan of usable data
    int32_t DataEnd = -1;      // end of the usable data
    std::vector<ST_SaturatePeak> SaturatedPeaks;
    std::vector<ST_PeakUnderSaturate> PeaksUnderSaturation;
};
