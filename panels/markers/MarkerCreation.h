#pragma once
// Building markers and their bins from the candidate peaks of the samples'
// summary curves.

#include "model/base/PeakRecords.h"
#include "model/base/PointerArray.h"
#include "panels/markers/MarkerSample.h"
#include "panels/model/Panel.h"

#include <cstdint>
#include <vector>

struct St_CreateMarkerOptions {
    int32_t MinPeakHeight = 100;
    uint8_t AutoDetectNP = 1;
    uint8_t AutoBin = 1;
    uint8_t AutoLabel = 1;
    uint8_t FixBinWidth = 0;
    float BinWidth = 0.5f;
    int32_t StartRepeatNum = 0;
    int32_t NucleotideRepeat = 2;
    float LowerBoundary = 0.0f;
    float UpperBoundary = 0.0f;
};

// The options of the Create Marker dialog and the panel editor; they keep
// their values between uses.
extern St_CreateMarkerOptions g_CreateMarkerOptions;

// Fills the marker's bins from the candidate peaks inside the options' range.
// SnaPshot, AFLP, MLPA and SNPlex types (1, 2, 3, 5) get one bin per peak;
// fragment types (0, 4, 6) a repeat grid. Writes a detected repeat back into
// the options. "No allele peaks detected for new marker!" when asked to show it.
bool CreateMarkerFromPeaks(ClLocus *marker, const std::vector<St_MarkerSample> &samples, const float *maximum,
                           const float *average, int count, int dye, St_CreateMarkerOptions &options,
                           int analysisType, bool showMessage);

// Builds all markers of one dye; markers whose creation fails are dropped.
bool CreateMarkersForDye(const std::vector<St_MarkerSample> &samples, const float *average, const float *maximum,
                         int count, int first, int last, int dye, ClPointerArray<ClLocus> &markers,
                         int analysisType, int minPeakHeight);

// Ranges (point indices) where the samples' detected peaks of the dye cluster.
bool FindMarkerRegions(const std::vector<St_MarkerSample> &samples, std::vector<int> &starts,
                       std::vector<int> &ends, int dye);

// Of two peaks closer than 4/5 of the spacing the lower goes, until none are.
void ThinPeaksBySpacing(std::vector<St_Peak *> &peaks, int spacing);

// Lays the bins onto a regular grid of the spacing (points), filling gaps and
// extending to the marker's boundaries; false for a marker without bins.
bool FillRepeatBins(ClLocus *marker, int spacing, int shoulderSide);

// Every bin's label becomes its size rounded to whole base pairs.
void LabelBinsBySize(ClLocus *marker);
