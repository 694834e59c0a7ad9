#pragma once
// ClSynSample: a synthetic control sample built from member samples: their
// allele-stage traces merged point by point, the dyes with panel bins redrawn
// as Gaussian peaks at the bins, the size-standard dye redrawn from its own
// peaks, then allele-called like any sample.

#include "model/sample/Sample.h"

#include <cstdint>
#include <string>
#include <vector>

struct St_Allele;
struct St_DataProcOption;

// What a synthetic sample takes from its project.
struct St_SynSampleProject {
    int StandardDye = 4;
    ClSizeStandard *SizeStandard = nullptr;   // not owned
    const St_DataProcOption *Options = nullptr; // null: the default options
};

enum En_SynMergeMode : uint8_t { smMedian = 0, smAverage = 1, smMax = 2 };
extern const char *const SynMergeModeNames[3];

class ClSynSample : public ClSample {
public:
    ClSynSample();
    ~ClSynSample() override = default;

    // False when rejectDuplicates and the sample is already a member.
    bool AddSample(ClSample *sample, bool rejectDuplicates);
    bool RemoveSample(ClSample *sample);
    void Clear();
    virtual bool Build();
    bool BuildFromPeakList(const std::vector<ClSample *> &members, const std::vector<St_AllelePeak> &peaks);
    bool FinishBuild();

    void CombineMemberTraces();
    bool SynthesizeDyeFromBins(int dye);
    void FitSizeStandardTrace(int dye);
    std::vector<float> BinMedianWidths(int dye) const;
    void SynthesizeDyeFromPeakList(int dye, const std::vector<St_AllelePeak> &peaks, const std::vector<float> &widths);

    uint8_t MergeMode = smMedian;
    std::vector<ClSample *> Members; // not owned
    bool NeedsRebuild = true;
    St_SynSampleProject Project;

private:
    std::vector<const St_Allele *> BinsOfDye(int dye) const;
    void TakeProjectStandard();
    // Per dye, the normalisation flag of the members' majority: the scale the
    // merged trace is on.
    void TakeMemberNormalisation();
    // Empties the traces; with members, takes the first one's panel and sizes
    // the traces to the longest member, all zero, and gives their column
    // count; -1 without members.
    int PrepareMemberTraces();
};

// Gaussian width (points) of the peak on the trace; 0 when it is narrower than
// 4 points or cannot be estimated.
float PeakWidth(const float *trace, int length, const St_AllelePeak &peak);

// The standard dye redrawn as Gaussians of the width and height at the enabled fragments.
void BuildSizeStandardTrace(ClSample &sample, float width, float height);
