#pragma once
// A module that lives in the tests only and uses every part of the module
// seam: the analysis type "Peak Count", its stage after allele calling that
// counts each sample's called peaks, the stage's view, its report grid on the
// generic report frame, a print form, an action in "Applications", a settings
// section and the per-sample chunk "PkCt" in project files.

#include "moduleseam/Module.h"

#include <string>
#include <vector>

class ClSample;

namespace peakcount {

inline constexpr int32_t AnalysisType = 40;
inline constexpr int32_t Stage = 3;
inline constexpr const char *ModuleName = "Peak Count";
inline constexpr const char *ResultKey = "PeakCount";
inline constexpr char ChunkTag[4] = {'P', 'k', 'C', 't'};
inline constexpr int ActionRight = 15; // "Comment Project", asked before the action runs

struct St_Result : ISampleResult {
    int32_t Peaks = -1; // -1 not counted
};

// The result of the sample, or null when it has none.
const St_Result *ResultOf(const ClSample &sample);

// The settings section "PeakCount".
struct St_Settings {
    int32_t MinimumPeaks = 1; // a sample with fewer is named in the report
};
St_Settings &Settings();

// What the action and the print form were last asked.
struct St_Calls {
    int ActionRuns = 0;
    int ActionStage = -1;
    int Prints = 0;
    std::vector<std::string> PrintedSamples;
};
St_Calls &Calls();

void RegisterPeakCountModule(St_Module &module);

} // namespace peakcount
