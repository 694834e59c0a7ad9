#pragma once
// Sizing layer: the raw-trace layer with the size-standard peaks; after sizing
// its traces have one column per tenth of a base pair.

#include "model/base/PeakRecords.h"
#include "model/sample/MatrixData.h"

class ClSizeData : public ClMatrixData {
public:
    bool HasData() const override { return Traces.GetRowCount() > 0 && Traces.GetColCount() > 0; }
    // Empties the matrix and the size peaks; the standard peaks stay.
    void Clear() override
    {
        ClMatrixData::Clear();
        SizePeaks.Clear();
    }

    St_SizePeakTable SizePeaks;
    std::vector<int32_t> StandardPeaks; // scans of the standard-dye peaks of the last matching
};
