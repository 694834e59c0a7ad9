#pragma once
// The per-sample analysis and storage steps that the sample list and the
// project file drive. By default they are the sample model's own; tests
// install scripted ones to steer the pipeline.

#include <cstdint>
#include <iosfwd>
#include <vector>

class ClLocus;
class ClMatrixData;
class ClPanel;
class ClSample;
struct St_DataProcOption;

class ClSampleSteps {
public:
    virtual ~ClSampleSteps() = default;

    virtual void ProcessRawData(ClSample &sample, const St_DataProcOption &options, uint8_t stage) = 0;
    // keepOldCalibration: the run's answer for a sample that has a calibration.
    virtual bool CallSizes(ClSample &sample, const St_DataProcOption &options, bool keepOldCalibration) = 0;
    // Fits the sample's panel to the ladder.
    virtual bool MatchLadder(ClSample &sample) = 0;
    virtual bool CallAlleles(ClSample &sample, const St_DataProcOption &options, int analysisType, ClLocus *marker,
                             const uint8_t *dyeSelection) = 0;
    virtual void SubtractBaseline(ClMatrixData &layer) = 0;
    // Re-sizes the sample when nearby standard-dye peaks improve the match.
    virtual bool RefineSizeMatch(ClSample &sample, const St_DataProcOption &options, const std::vector<float> &sizes,
                                 const std::vector<float> &referenceHeights, int alignMethod) = 0;
    virtual void RefreshAlleleLists(ClSample &sample) = 0;
    // Peaks of the allele layer nearest to every bin of the panel (dyes
    // ascending without the standard dye, markers in panel order, bins in
    // order): a position per bin in tenths of a base pair (-1 none) and its
    // offset (the window when none). False when no bin has a peak.
    virtual bool MatchLadderPeaks(ClSample &sample, const ClPanel &panel, int standardDye, int window,
                                  std::vector<int> &positions, std::vector<int> &offsets) = 0;

    // Height-trend correction of one dye of a layer: done, with the fit error
    // and the sum of the corrected intensities over the data range.
    virtual bool NormalizeDyeIntensity(ClSample &sample, uint8_t stage, int dye, float &fitError, float &level) = 0;
    // Areas of the dye's allele peaks measured again on its trace.
    virtual void RemeasureAlleleAreas(ClSample &sample, int dye) = 0;

    // The sample record of project files. The reader checks every count
    // against the bytes left in the stream and returns false on a short or
    // damaged record.
    virtual bool WriteToStream(std::ostream &stream, const ClSample &sample) = 0;
    virtual bool ReadFromStream(std::istream &stream, ClSample &sample) = 0;
    // Writes the chunk of the tag; false (nothing written) when it has no content.
    virtual bool WriteChunk(std::ostream &stream, const ClSample &sample, const char (&tag)[4]) = 0;
    // Reads the chunk of the tag at the absolute offset; false when damaged.
    virtual bool ReadChunk(std::istream &stream, ClSample &sample, const char (&tag)[4], int32_t offset) = 0;
};

// Installs steps (null: the sample model's own again); returns the previous
// ones (null for the model's).
ClSampleSteps *SetSampleSteps(ClSampleSteps *steps);
// The installed steps, else the sample model's own; never null.
ClSampleSteps *GetSampleSteps();
