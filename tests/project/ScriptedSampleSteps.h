#pragma once
// Sample steps that follow a script per sample (by file name) and count what
// was called, so the pipeline's order, counting and messages can be checked.

#include "app/project/SampleSteps.h"

#include <map>
#include <string>
#include <vector>

class ClScriptedSampleSteps : public ClSampleSteps {
public:
    struct St_Script {
        bool Sizes = true;
        bool SizeThrows = false;
        bool Calls = true;
        bool CallThrows = false;
        bool Refines = false;
        bool Normalizes = false;
        float FitError = 1.0f;
        float Level = 0.0f;
        bool CancelAfterCall = false; // presses Cancel once its alleles are called
        bool CancelOnProcess = false; // presses Cancel when its raw data are processed
        std::vector<std::string> UnmatchedLoci{}; // loci its ladder match leaves unmatched
    };

    ClScriptedSampleSteps();
    ~ClScriptedSampleSteps() override;

    // Script of the sample whose display name (without prefixes) is the key.
    std::map<std::string, St_Script> Scripts;
    int ProcessCalls = 0;
    int SizeCalls = 0;
    int AlleleCalls = 0;
    int LadderMatches = 0;
    int Remeasured = 0;
    std::map<std::string, int> AlleleCallsBySample;
    std::vector<int> NormalizedDyes;

    void ProcessRawData(ClSample &sample, const St_DataProcOption &options, uint8_t stage) override;
    bool CallSizes(ClSample &sample, const St_DataProcOption &options, bool keepOldCalibration) override;
    std::vector<bool> KeepAnswers; // the keep choice handed to each size call
    bool MatchLadder(ClSample &sample) override;
    bool CallAlleles(ClSample &sample, const St_DataProcOption &options, int analysisType, ClLocus *marker,
                     const uint8_t *dyeSelection) override;
    void SubtractBaseline(ClMatrixData &) override {}
    bool RefineSizeMatch(ClSample &sample, const St_DataProcOption &options, const std::vector<float> &sizes,
                         const std::vector<float> &referenceHeights, int alignMethod) override;
    void RefreshAlleleLists(ClSample &) override {}
    // Positions and offsets from LadderPeaks by display name; none for others.
    bool MatchLadderPeaks(ClSample &sample, const ClPanel &panel, int standardDye, int window,
                          std::vector<int> &positions, std::vector<int> &offsets) override;
    std::map<std::string, std::pair<std::vector<int>, std::vector<int>>> LadderPeaks;
    // Processing copies the raw traces to the sized layer.
    bool CopyRawToSized = false;
    bool NormalizeDyeIntensity(ClSample &sample, uint8_t stage, int dye, float &fitError, float &level) override;
    void RemeasureAlleleAreas(ClSample &, int) override { ++Remeasured; }
    // A small record of its own: path, raw traces, matched points, the status
    // block; the group keys as the "GRUP" chunk of a grouped sample.
    bool WriteToStream(std::ostream &stream, const ClSample &sample) override;
    bool ReadFromStream(std::istream &stream, ClSample &sample) override;
    bool WriteChunk(std::ostream &stream, const ClSample &sample, const char (&tag)[4]) override;
    bool ReadChunk(std::istream &stream, ClSample &sample, const char (&tag)[4], int32_t offset) override;
    bool FailWrites = false;

private:
    St_Script ScriptOf(const ClSample &sample) const;
    ClSampleSteps *m_previous;
};
