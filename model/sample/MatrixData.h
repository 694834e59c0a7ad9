#pragma once
// Raw-trace layer of a sample: the channels-by-scans trace matrix, the range
// of usable scans and the saturated peaks found in it. The sized and allele
// layers derive from it.

#include "wavemill/Matrix.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

class ClSizeStandard;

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

    // FFT smoothing of the channels in pairs; an odd last channel is paired
    // with zeros. percent is the damped share of the spectrum.
    void SmoothData(int percent, bool fast);
    // Spike removal of every channel from the data start on.
    void RemoveSpikes();
    void SubtractBaseline();
    // Colour (pull-up) refinement of all channels through the library.
    void RefineMatrix(bool flag);
    // Every value halved once when any value exceeds the limit.
    void HalveIfAbove(float limit);
    // Manual pull-up removal: with full, the traces become inverse(coefficients)
    // x traces (XMatrixComputeError leaves them unchanged); otherwise the other
    // channels, weighted by the first row of coefficients, are subtracted from
    // the dye within the data range.
    void RemovePullUp(int dye, const ClMatrix<float> &coefficients, bool full);
    // Data start from the standard dye's peaks; data end = scan count.
    void FindDataStart(int standardDye, const ClSizeStandard *standard);

    // Detection and repair of saturated peaks; the second form also hands the
    // caller every candidate record and every record under saturation.
    void RepairSaturation(int standardDye);
    void RepairSaturation(int standardDye, std::vector<ST_SaturatePeak> &saturated,
                          std::vector<ST_PeakUnderSaturate> &under);

    // Takes the traces, range and saturation lists of another layer.
    void CopyMatrixDataFrom(const ClMatrixData &source);

    DynMatrix Traces;          // one row per dye channel, one column per scan
    int32_t DataStart = -1;    // first scan of usable data
    int32_t DataEnd = -1;      // end of the usable data
    std::vector<ST_SaturatePeak> SaturatedPeaks;
    std::vector<ST_PeakUnderSaturate> PeaksUnderSaturation;
};

// Start of usable data from the standard dye's peak list (positions in scan
// order with their heights) on its integer trace T.
int EstimateDataStart(const std::vector<int> &trace, const std::vector<int> &positions,
                      const std::vector<int> &heights, int sizeCount);

// Rebuilds the clipped top of one saturated record in its window from the
// pull-up under it (records of other channels with their centre inside the
// window); a window near either end or too few points for the fit clear the
// repair flag and leave the trace.
void RebuildSaturatedTop(DynMatrix &traces, ST_SaturatePeak &record, const std::vector<ST_PeakUnderSaturate> &under);

// Project-stream form, little-endian: int32 rows, int32 columns, rows x
// columns uint16 values, int32 data start, int32 data end. The reader checks
// the dimensions against the bytes left in the stream before allocating; on
// a damaged form it returns false and leaves the layer unchanged.
bool ReadMatrixData(std::istream &in, ClMatrixData &layer);
// Values are rounded and clamped to 0..65535.
void WriteMatrixData(std::ostream &out, const ClMatrixData &layer);
