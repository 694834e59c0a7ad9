#pragma once
// What the marker algorithms read of one sample's allele-call layer. The
// lists point into the sample's own tables; nothing here owns them.

#include "model/base/PeakRecords.h"
#include "wavemill/Matrix.h"

#include <vector>

class ClSample;

struct St_MarkerSample {
    // The sized traces: one row per dye, one column per point of 0.1 bp.
    const ClMatrix<float> *SizedTraces = nullptr;
    // The called allele peaks, in table order.
    std::vector<const St_AllelePeak *> AllelePeaks;
    // The allele peaks that pass the sample's quality filter, in table order.
    std::vector<const St_AllelePeak *> AcceptedPeaks;
    // Every peak detected in the non-standard dyes with its score.
    std::vector<const St_AllelePeak *> DetectedPeaks;
    // Median Gaussian sigma of the sample's peaks, in points.
    float TypicalPeakWidth = 0.0f;
};

// What the marker algorithms read of a sample: its allele-call layer's sized
// traces, allele peaks, passing peaks, candidate peaks and typical sigma.
// The view points into the sample and is valid while the layer is unchanged.
St_MarkerSample MarkerSampleOf(const ClSample &sample);
std::vector<St_MarkerSample> MarkerSamplesOf(const std::vector<ClSample *> &samples);
