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
#include <vector>

// Analysis type of the Identifiler runs.
constexpr int IdentifilerAnalysisType = 6;

// The four shared Identifiler runs, ladder first.
inline constexpr const char *IdentifilerRuns[] = {"Identifiler LADDER.fsa", "Positive Control.fsa",
                                                  "Negative Control.fsa", "MIX05case2_victim.fsa"};

// The first panel of a shared GeneMapper panel file with the bins of the bin file.
std::unique_ptr<ClPanel> LoadKitPanel(const std::string &panelFile, const std::string &binFile);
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

// The nine shared AFLP runs (one primer pair in the first dye, the 16-fragment
// standard in the fifth), in file-name order.
inline constexpr const char *AflpRuns[] = {
    "AFLP_A01_001_TS_SW_174CRAN5TH_1_AFLP_ONAB-6-5_Frag89.fsa",
    "AFLP_A01_001_TS_SW_174CRAN5TH_97_AFLP_QCJB-22-5_Frag90.fsa",
    "AFLP_A01_001_TS_SW_8CRAN2013REP_1_AFLP_ONGL-1-5_Frag102.fsa",
    "AFLP_A05_001_TS_SW_174CRAN5TH_129_AFLP_QCWA-1-5_Frag90.fsa",
    "AFLP_A10_002_TS_SW_174CRAN5TH_73_AFLP_QCER-19-5_Frag89.fsa",
    "AFLP_C01_005_TS_SW_8CRAN2013REP_3_AFLP_QCWM-2-5_Frag102.fsa",
    "AFLP_C02_006_TS_SW_174CRAN5TH_107_AFLP_QCMI-4-5_Frag90.fsa",
    "AFLP_D04_008_TS_SW_174CRAN5TH_124_AFLP_QCVD-5-5_Frag#90.fsa",
    "AFLP_E11_009_TS_SW_174CRAN5TH_85_AFLP_QCJB-4-5_Frag89.fsa",
};

// Those runs as loaded, in that order; throws when one does not load.
std::vector<std::unique_ptr<ClSample>> LoadAflpRuns();
