#pragma once
// The copy-number runs of runs/prt-cnv as an MS-MLPA project at stage 1:
// the GS600 LIZ standard, a panel of one marker per assay with one bin per
// assay peak (control bins for the fixed-copy locus), runs sized and called.

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"

#include <memory>
#include <string>

inline constexpr const char *PrtCnvRunFiles[7] = {
    "Multi_K1__230907PRT1-4test_A04_Dx.fsa", "Multi_K2__230907PRT1-4test_B04_Dx.fsa",
    "Multi_K3__230907PRT1-4test_C04_Dx.fsa", "Multi_K4__230907PRT1-4test_D04_Dx.fsa",
    "Multi_K5__230907PRT1-4test_E04_Dx.fsa", "Multi_K6__230907PRT1-4test_F04_Dx.fsa",
    "Multi_K7__230907PRT1-4test_G04_Dx.fsa",
};
inline constexpr int PrtCnvAnalysisType = 3; // MLPA

// Sites in panel order: prt1 140.8 151.0*, prt2 194.9* 198.0, prt3 228.2* 232.7,
// prt4 265.2* 268.4* 271.6* 277.4* 280.7 (* fixed-copy, control bins).
inline constexpr int PrtCnvSiteCount = 11;

std::unique_ptr<ClSizeStandard> MakeGS600Standard();
std::unique_ptr<ClPanel> MakePrtCnvPanel();
St_DataProcOption PrtCnvOptions();
// Loaded, sized and allele-called; throws when the run does not load or size.
std::unique_ptr<ClSample> LoadPrtCnvRun(const std::string &fileName, ClPanel *panel, ClSizeStandard *standard);
