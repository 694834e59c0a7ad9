#pragma once
// The trace-comparison module: the compare stage after allele calling over
// the sample list's compare sets, and the pipeline's MLPA normalisation,
// MLPA comparison after a recalibration and plus-A steps.

#include <vector>

class ClMLPACompareSet;
class ClProject;
class ClSample;
class ClSampleArray;
class ClTraceCompareSet;
struct St_Module;
struct St_PipelineContext;

// The key of the compare sets among the sample list's results.
inline constexpr const char *TraceCompareResultKey = "TraceCompare";

// The sample list's compare sets, made on first use.
ClTraceCompareSet &GetTraceCompareSet(ClSampleArray &samples);
ClMLPACompareSet &GetMLPACompareSet(ClSampleArray &samples);
// The sets when the list has them, else null.
const ClTraceCompareSet *FindTraceCompareSet(const ClSampleArray &samples);

// The set's synthetic control takes the project's standard dye, size
// standard and processing options, which it is built with.
void HandProjectToSyntheticControl(ClTraceCompareSet &set, ClProject &project);

// The trace-comparison stage: every enabled sample compared with the chosen
// reference. False (after "No sample can be set as reference.") when no
// sample can be the reference; the set is then empty.
bool RunTraceCompareStage(ClProject &project);

// The pipeline's MLPA normalisation of a processed list (analysis type 3) and
// of the samples added to it.
void NormalizeMLPAProcessed(const St_PipelineContext &context);
void NormalizeMLPANewSamples(const St_PipelineContext &context);
// The recalibrated samples' units of the MLPA set in an MLPA project: their
// traces normalised again, their alleles called again and compared with the
// reference. Units holding peaks freed since they were built (as in the set
// a processing run leaves) first take their samples' allele peaks anew, and
// every unit is then compared again.
void CompareMLPARecalibrated(const St_PipelineContext &context);
// The plus-A statistics of the listed samples (analysis type 0); an exception
// is ignored.
void RunPlusAStep(const St_PipelineContext &context);

void RegisterTraceCompareModule(St_Module &module);
