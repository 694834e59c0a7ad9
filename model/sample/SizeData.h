#pragma once
// Sizing layer: the raw-trace layer with the size-standard peaks; after sizing
// its traces have one column per tenth of a base pair.

#include "analysis/core/SizePoint.h"
#include "model/base/PeakRecords.h"
#include "model/sample/MatrixData.h"

#include <iosfwd>

class ClSizeStandard;

class ClSizeData : public ClMatrixData {
public:
    bool HasData() const override { return Traces.GetRowCount() > 0 && Traces.GetColCount() > 0; }
    // Empties the matrix and the size peaks; the standard peaks stay.
    void Clear() override
    {
        ClMatrixData::Clear();
        SizePeaks.Clear();
    }

    // Matches the standard, then maps the traces; false when either fails, the
    // traces then unchanged.
    bool CallSizes(const ClSizeStandard &standard, int dye, uint8_t method, std::vector<St_Point> &points,
                   int16_t &quality);
    // Matches the standard dye's peaks to the standard's sizes.
    bool MatchSizes(const ClSizeStandard &standard, int dye, std::vector<St_Point> &points, int16_t &quality);
    // Resamples every channel onto the size axis (one column per tenth of a
    // base pair) and maps the saturated records' position and flat top. False,
    // with the layer unchanged, when a channel cannot be resampled.
    bool MapScansToSizes(int dye, uint8_t method, const std::vector<St_Point> &points);

    // Takes the traces, range, saturation lists, size peaks and standard peaks.
    void CopySizeDataFrom(const ClSizeData &source);

    St_SizePeakTable SizePeaks;
    std::vector<int32_t> StandardPeaks; // scans of the standard-dye peaks of the last matching
};

// The matrix form, then the size-peak table (int32 count, 96-byte records).
// False on a damaged form; the layer is then unchanged.
bool ReadSizeData(std::istream &in, ClSizeData &layer);
void WriteSizeData(std::ostream &out, const ClSizeData &layer);
