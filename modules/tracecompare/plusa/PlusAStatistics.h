#pragma once
// Plus-A statistics: per marker and over the samples of a run, the heights of
// the peaks 1 to 4 bp left and right of each called allele relative to it,
// the thresholds derived from them, and the restoration into the peak table
// of neighbour peaks too high to be a shadow ("False Plus-A").

#include "model/base/PointerArray.h"

#include <vector>

class ClSample;
struct St_AllelePeak;
struct St_DataProcOption;

// One called allele of one sample and its neighbours' height ratios
// (entry d - 1 for d bp; 0 when there is none).
struct St_PlusAStat {
    St_AllelePeak *Peak = nullptr; // the detected peak, not owned
    float Left[4] = {};
    float Right[4] = {};
};

// What one marker gave: its record count, thresholds and restored peaks.
struct St_PlusALocusResult {
    int RecordCount = 0;
    bool HasThresholds = false; // false for a marker without records
    float LeftThreshold = 0.0f;
    float RightThreshold = 0.0f;
    int Restored = 0;
};

// The statistics over the samples and, with "DoPlusAPeakClear", the
// restoration. Nothing happens for an empty list or a first sample without a
// panel; ladders (linked to themselves) and samples of another marker layout
// are skipped; a marker without records is left alone. The results per panel
// marker go to results when given.
void ComputePlusAStatistics(const std::vector<ClSample *> &samples, const St_DataProcOption &options,
                            std::vector<St_PlusALocusResult> *results = nullptr);

// The threshold of one side from all first-neighbour ratios and the dominant
// ones; at least 0.2.
float PlusAThreshold(std::vector<float> all, std::vector<float> dominant, int recordCount);
