#pragma once
// The project's side of the CODIS export: the records of its enabled samples.

#include "modules/forensic/codis/Cap2Codis.h"

#include <string>
#include <vector>

class ClSample;

// The run's start of the sample information; else the modification time of
// the run file, else of the project file, else the clock.
St_CodisDateTime CodisRunDate(const ClSample &sample, const std::string &projectFile);

// One record per sample, in order: the sample name cut to 63 characters, the
// run date, the sample's block and its called, not deleted peaks per marker.
// Each block gets the specimen number n + 1 and the run file's sample name.
std::vector<St_CodisImportCap> PrepareCodisImportCaps(const std::vector<ClSample *> &enabledSamples,
                                                      const std::string &projectFile);
