#pragma once
// The TILLING analysis of the nine shared AFLP runs as the tests run it.

#include "modules/tilling/core/Tilling.h"
#include "modules/tilling/core/TillingOption.h"

#include <string>

// The runs' options: the size standard of the file in the fifth dye, the
// range 60 to 480 bp of a 520 bp fragment; the other options stay.
void SetAflpTillingOptions(St_TillingOption &options, const std::string &standardFile);

// The model, which holds the runs, analysed with those options.
En_TillingRun AnalyseAflpTilling(ClTilling &model, const std::string &standardFile);
