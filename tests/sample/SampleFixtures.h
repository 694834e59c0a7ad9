#pragma once
// Test support for the sample analysis: the Identifiler panel with its bins
// through the GeneMapper import, the 16-fragment size standard and the road of
// one real run from its file to called alleles.

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"
#include "settings/DataProcOption.h"

#include <memory>
#include <string>

// Analysis type of the Identifiler runs.
constexpr int IdentifilerAnalysisType = 6;

// The four shared Identifiler runs, ladder first.
inline constexpr const char *IdentifilerRuns[] = {"Identifiler LADDER.fsa", "Positive Control.fsa",
                                                  "Negative Control.fsa", "MIX05case2_victim.fsa"};

// The kit's panel; the bins the ladder carries (not "virtual") are control bins.
std::unique_ptr<ClPanel> LoadIdentifilerPanel();
// 35 50 75 100 139 150 160 200 250 300 340 350 400 450 490 500, all enabled.
std::unique_ptr<ClSizeStandard> MakeIdentifilerStandard();
St_DataProcOption IdentifilerOptions();

// A real run of the Identifiler folder, loaded with its sample type.
std::unique_ptr<ClSample> LoadRun(const std::string &fileName, uint8_t sampleType, ClPanel *panel,
                                  ClSizeStandard *standard);

// Processing, size calling and (on success) allele calling, as the sample
// list runs them. Returns the size call's result.
bool AnalyseSample(ClSample &sample, const St_DataProcOption &options, int analysisType);

// The reference ladder's pass: processing, size calling and ladder matching
// (which moves the panel's bins onto its peaks), then the reset.
bool MatchReferenceLadder(ClSample &ladder, const St_DataProcOption &options);
