#pragma once
// Allele layer: the traces on the size axis with the allele peaks, their
// grouping per marker and the links of the size standard's fragments.

#include "model/sample/SizeData.h"

class ClPanel;

class ClAlleleData : public ClSizeData {
public:
    ClAlleleData() = default;
    // The pointer lists point into this layer's own tables, so a layer is not copied.
    ClAlleleData(const ClAlleleData &) = delete;
    ClAlleleData &operator=(const ClAlleleData &) = delete;

    // Resets the matrix, empties the allele peaks, the passing peaks and the
    // standard links, and clears the panel; the size peaks, the marker lists
    // and the candidate peaks stay.
    void Clear() override
    {
        ClMatrixData::Clear();
        AllelePeaks.Clear();
        PassingPeaks.clear();
        StandardLinks.clear();
        Panel = nullptr;
    }

    ClPanel *Panel = nullptr; // panel of the last call, not owned
    St_AllelePeakTable AllelePeaks;
    std::vector<St_AllelePeak *> PassingPeaks;  // into AllelePeaks
    std::vector<St_AllelePeak *> StandardLinks; // per enabled standard fragment; null where none
    std::vector<std::vector<St_AllelePeak *>> MarkerPeaks;       // per marker of the panel
    std::vector<std::vector<St_AllelePeak *>> ActiveMarkerPeaks; // the same without deleted peaks
    St_AllelePeakTable CandidatePeaks;
    std::vector<std::vector<St_AllelePeak *>> CandidateMarkerPeaks;
    float TypicalSigma = 0.0f;
    uint8_t LadderMatched = 0;
};
