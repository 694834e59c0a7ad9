#pragma once
// The copy-number runs of runs/prt-cnv as an MLPA project at the allele stage:
// the GS600 LIZ standard, the panel of one bin per assay peak with the
// fixed-copy peaks as control probes, internal-control-probe normalisation.

class ClProject;

// Sites of the panel in order (see tests/msmlpa/PrtCnvRuns.h).
inline constexpr int PrtCnvPrt2Variable = 3;  // prt2 198.0 bp
inline constexpr int PrtCnvPrt4Variable = 10; // prt4 280.7 bp
inline constexpr int PrtCnvK6 = 5;            // the run index of K6

// The seven runs in order, repeated up to count runs; false when a run does
// not load or the processing fails. Processed as another analysis type than
// MLPA, the runs keep their traces as read (not normalised).
bool LoadPrtCnvMLPAProject(ClProject &project, int count = 7, int analysisType = 3);
